# The release: what `cmake --install` puts where, and the archive CPack makes
# of it (cpack --config build/<preset>/CPackConfig.cmake; scripts/release.sh
# makes both):
#   32-bit Windows  tarnwick-VERSION-win32.zip: Pellavon.x32 and tarnwick.exe
#                   at the top, beside them the authors' README.txt, the
#                   licence, the changelog, docs/ and examples/
#   natively        tarnwick-VERSION-linux-x86_64.tar.gz: bin/tarnwick and
#                   bin/Pellavon.so, share/doc/tarnwick/ with the same texts,
#                   share/tarnwick/web/ with the web page where there is one,
#                   the man page share/man/man1/tarnwick.1 and the bash
#                   completion share/bash-completion/completions/tarnwick
# The program loads the module beside it, so the two always share a folder.
# Binaries are stripped. The version is the project's, as everywhere else.
# The test release.package makes the archive, unpacks it and runs what came
# out of it.

if ( TARNWICK_WIN32 )
	set( TARNWICK_RELEASE_PLATFORM win32 )
	set( TARNWICK_RELEASE_BIN . )
	set( TARNWICK_RELEASE_DOC . )
	set( TARNWICK_RELEASE_TEXT .txt )			# opens in Notepad
	set( CPACK_GENERATOR ZIP )
else()
	string( TOLOWER "${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR}" TARNWICK_RELEASE_PLATFORM )
	set( TARNWICK_RELEASE_BIN bin )
	set( TARNWICK_RELEASE_DOC share/doc/tarnwick )
	set( TARNWICK_RELEASE_TEXT "" )
	set( CPACK_GENERATOR TGZ )
endif()
set( TARNWICK_RELEASE_NAME tarnwick-${PROJECT_VERSION}-${TARNWICK_RELEASE_PLATFORM} )
set( TARNWICK_RELEASE_LICENCE LICENSE${TARNWICK_RELEASE_TEXT} )

# the built walk page (build/wasm/page: index.html, its script and style,
# and tarnwick-core.js with the WebAssembly inside) for share/tarnwick/web;
# scripts/release.sh builds it and names its files here
set( TARNWICK_RELEASE_WEB_FILES "" CACHE STRING "built files of the web page for the native archive" )

install( TARGETS tarnwick RUNTIME DESTINATION ${TARNWICK_RELEASE_BIN} )
install( TARGETS Pellavon LIBRARY DESTINATION ${TARNWICK_RELEASE_BIN} RUNTIME DESTINATION ${TARNWICK_RELEASE_BIN} )

configure_file( ${PROJECT_SOURCE_DIR}/release/README.txt.in ${PROJECT_BINARY_DIR}/release/README.txt @ONLY )
install( FILES ${PROJECT_BINARY_DIR}/release/README.txt DESTINATION ${TARNWICK_RELEASE_DOC} )
install( FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${TARNWICK_RELEASE_DOC} RENAME ${TARNWICK_RELEASE_LICENCE} )
install( FILES ${PROJECT_SOURCE_DIR}/CHANGELOG.md DESTINATION ${TARNWICK_RELEASE_DOC} )
install( DIRECTORY ${PROJECT_SOURCE_DIR}/docs/ DESTINATION ${TARNWICK_RELEASE_DOC}/docs
	FILES_MATCHING PATTERN "*.md" PATTERN "*.png" PATTERN "bench.png" EXCLUDE )
install( DIRECTORY ${PROJECT_SOURCE_DIR}/examples/ DESTINATION ${TARNWICK_RELEASE_DOC}/examples )

if ( NOT TARNWICK_WIN32 )
	if ( TARNWICK_RELEASE_WEB_FILES )
		install( FILES ${TARNWICK_RELEASE_WEB_FILES} DESTINATION share/tarnwick/web )
	endif()
	if ( TARNWICK_COMMAND_DOCS )
		install( FILES ${TARNWICK_COMMAND_DOCS}/tarnwick.1 DESTINATION share/man/man1 )
		install( FILES ${TARNWICK_COMMAND_DOCS}/tarnwick.bash DESTINATION share/bash-completion/completions RENAME tarnwick )
	endif()
endif()

set( CPACK_PACKAGE_NAME tarnwick )
set( CPACK_PACKAGE_VENDOR "the Tarnwick developers" )
set( CPACK_PACKAGE_VERSION ${PROJECT_VERSION} )
set( CPACK_PACKAGE_DESCRIPTION_SUMMARY "Tarnwick: a maze view plug-in for movies, and its tools" )
set( CPACK_PACKAGE_FILE_NAME ${TARNWICK_RELEASE_NAME} )
set( CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE )
set( CPACK_STRIP_FILES ON )
set( CPACK_ARCHIVE_COMPONENT_INSTALL OFF )
set( CPACK_PACKAGE_CHECKSUM SHA256 )
include( CPack )

# make the archive, unpack it, and run the unpacked program: the example
# session (under Wine for Windows) must give its transcript, and natively
# `tarnwick render` must draw the sample maze
set( TARNWICK_RELEASE_EMULATOR "" )
if ( CMAKE_CROSSCOMPILING AND CMAKE_CROSSCOMPILING_EMULATOR )
	set( TARNWICK_RELEASE_EMULATOR "${CMAKE_CROSSCOMPILING_EMULATOR}" )
endif()
add_test( NAME release.package
	COMMAND ${CMAKE_COMMAND}
		"-DCPACK=${CMAKE_CPACK_COMMAND}"
		"-DCONFIG=${PROJECT_BINARY_DIR}/CPackConfig.cmake"
		"-DWORK=${PROJECT_BINARY_DIR}/release-test"
		"-DNAME=${TARNWICK_RELEASE_NAME}"
		"-DVERSION=${PROJECT_VERSION}"
		"-DWIN32=${TARNWICK_WIN32}"
		"-DRENDER=${TARNWICK_HAVE_CAIRO}"
		"-DNM=${CMAKE_NM}"
		"-DEMULATOR=${TARNWICK_RELEASE_EMULATOR}"
		"-DEXPECTED=${PROJECT_SOURCE_DIR}/tests/sessions/examples/first-view.out"
		-P ${PROJECT_SOURCE_DIR}/cmake/ReleaseTest.cmake )
set_tests_properties( release.package PROPERTIES LABELS release )
