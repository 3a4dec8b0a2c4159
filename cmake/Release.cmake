# The release: what `cmake --install` puts where, and the archive CPack makes
# of it (cpack --config build/<preset>/CPackConfig.cmake; scripts/release.sh
# makes both):
#   32-bit Windows  tarnwick-VERSION-win32.zip: tarnwick.exe at the top with
#                   the plug-in in Xtras/Pellavon.x32 (the folder an author
#                   copies as it is), beside them the authors' README.txt,
#                   the licence, the changelog, docs/, examples/ (with
#                   starter-cast/, the BMP pictures `tarnwick cast` writes) and web/
#                   (the walk page, where there is one)
#   natively        tarnwick-VERSION-linux-x86_64.tar.gz: bin/tarnwick and
#                   bin/Pellavon.so, share/doc/tarnwick/ with the same texts,
#                   share/tarnwick/web/ with the web page where there is one;
#                   the view object's C interface: include/tarnwick/TarnwickView.h,
#                   lib/libtarnwick_view.so (and .a), lib/pkgconfig/tarnwick-view.pc
#                   (and tarnwick-view-static.pc) and the CMake package
#                   lib/cmake/TarnwickView, the man page
#                   share/man/man1/tarnwick.1 and the bash completion
#                   share/bash-completion/completions/tarnwick
#   (Windows)       beside tarnwick.exe tarnwick_view.dll, in lib/ its import
#                   library libtarnwick_view.dll.a, the static library
#                   libtarnwick_view_static.a, tarnwick_view.def (the exports, for
#                   toolchains that make their own import library) and pkgconfig/,
#                   and include/tarnwick/TarnwickView.h
#   (both, from the WebAssembly build where there is one) the ES package
#                   tarnwick-view/ and the standalone tarnwick_view.wasm: in the
#                   zip js/tarnwick-view/ and wasm/, in the tar.gz
#                   share/tarnwick/js/tarnwick-view/ and share/tarnwick/wasm/
# The program loads the module beside it, or from Xtras/ beside it.
# Binaries are stripped; the archives name no user or group (owner 0). The version is the project's, as everywhere else.
# The test release.package makes the archive, unpacks it and runs what came
# out of it.

include( ${PROJECT_SOURCE_DIR}/cmake/SymbolTools.cmake )	# nm for the stripped-binary check

if ( TARNWICK_WIN32 )
	set( TARNWICK_RELEASE_PLATFORM win32 )
	set( TARNWICK_RELEASE_BIN . )
	set( TARNWICK_RELEASE_MODULE Xtras )
	set( TARNWICK_RELEASE_DOC . )
	set( TARNWICK_RELEASE_WEB web )
	set( TARNWICK_RELEASE_JS js )
	set( TARNWICK_RELEASE_WASM wasm )
	set( TARNWICK_RELEASE_TEXT .txt )			# opens in Notepad
	set( CPACK_GENERATOR ZIP )
else()
	string( TOLOWER "${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR}" TARNWICK_RELEASE_PLATFORM )
	set( TARNWICK_RELEASE_BIN bin )
	set( TARNWICK_RELEASE_MODULE bin )
	set( TARNWICK_RELEASE_DOC share/doc/tarnwick )
	set( TARNWICK_RELEASE_WEB share/tarnwick/web )
	set( TARNWICK_RELEASE_JS share/tarnwick/js )
	set( TARNWICK_RELEASE_WASM share/tarnwick/wasm )
	set( TARNWICK_RELEASE_TEXT "" )
	set( CPACK_GENERATOR TGZ )
endif()
set( TARNWICK_RELEASE_NAME tarnwick-${PROJECT_VERSION}-${TARNWICK_RELEASE_PLATFORM} )
set( TARNWICK_RELEASE_LICENCE LICENSE${TARNWICK_RELEASE_TEXT} )

# the built walk page (build/wasm/page: index.html, its scripts and style,
# and tarnwick-page.js with the WebAssembly inside) for web/ of the zip and
# share/tarnwick/web of the tar.gz; scripts/release.sh builds it and names
# its files here
set( TARNWICK_RELEASE_WEB_FILES "" CACHE STRING "built files of the web page for the native archive" )
# the WebAssembly build's js/ folder (build/wasm/js): the ES package
# tarnwick-view/ and the standalone tarnwick_view.wasm; scripts/release.sh
# builds it and names it here
set( TARNWICK_RELEASE_JS_DIR "" CACHE PATH "the WebAssembly build's js/ folder for the archives" )

install( TARGETS tarnwick RUNTIME DESTINATION ${TARNWICK_RELEASE_BIN} )
install( TARGETS Pellavon LIBRARY DESTINATION ${TARNWICK_RELEASE_MODULE} RUNTIME DESTINATION ${TARNWICK_RELEASE_MODULE} )

# README.txt's list of files: names padded to its column
set( TARNWICK_RELEASE_LICENCE_ROW "${TARNWICK_RELEASE_LICENCE}" )
string( LENGTH "${TARNWICK_RELEASE_LICENCE_ROW}" n )
while ( n LESS 20 )
	string( APPEND TARNWICK_RELEASE_LICENCE_ROW " " )
	math( EXPR n "${n} + 1" )
endwhile()
# the C interface of the view object
install( FILES ${PROJECT_SOURCE_DIR}/core/TarnwickView.h DESTINATION include/tarnwick )
# the exports as a module-definition file, from the header's declarations
file( STRINGS ${PROJECT_SOURCE_DIR}/core/TarnwickView.h declared REGEX "^TNW_API " )
set( def "; The exports of tarnwick_view.dll, for toolchains that make their own import library\nLIBRARY tarnwick_view.dll\nEXPORTS\n" )
foreach ( line IN LISTS declared )
	if ( line MATCHES "TNW_CALL (Tnw[A-Za-z0-9]+)\\(" )
		string( APPEND def "\t${CMAKE_MATCH_1}\n" )
	endif()
endforeach()
file( CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/release/tarnwick_view.def CONTENT "${def}" )
set( TARNWICK_VIEW_DEF ${PROJECT_BINARY_DIR}/release/tarnwick_view.def CACHE INTERNAL "" )
# pkg-config: tarnwick-view links the shared library (its import library on
# Windows), tarnwick-view-static the static one, by its path, so that no
# linker can take the shared one instead
if ( TARNWICK_WIN32 )
	set( TARNWICK_VIEW_STATIC_FILE libtarnwick_view_static.a )
	set( TARNWICK_VIEW_STATIC_LIBS "-static -lstdc++" )	# the C++ runtime too, so no DLL of it is needed
else()
	set( TARNWICK_VIEW_STATIC_FILE libtarnwick_view.a )
	set( TARNWICK_VIEW_STATIC_LIBS "-lstdc++ -lm" )
endif()
configure_file( ${PROJECT_SOURCE_DIR}/cmake/tarnwick-view.pc.in ${PROJECT_BINARY_DIR}/release/tarnwick-view.pc @ONLY )
configure_file( ${PROJECT_SOURCE_DIR}/cmake/tarnwick-view-static.pc.in ${PROJECT_BINARY_DIR}/release/tarnwick-view-static.pc @ONLY )
install( FILES ${PROJECT_BINARY_DIR}/release/tarnwick-view.pc ${PROJECT_BINARY_DIR}/release/tarnwick-view-static.pc
	DESTINATION lib/pkgconfig )
if ( TARNWICK_WIN32 )
	install( TARGETS tarnwick_view RUNTIME DESTINATION ${TARNWICK_RELEASE_BIN} ARCHIVE DESTINATION lib )
	install( TARGETS tarnwick_view_static ARCHIVE DESTINATION lib )
	install( FILES ${TARNWICK_VIEW_DEF} DESTINATION lib )
else()
	include( CMakePackageConfigHelpers )
	install( TARGETS tarnwick_view tarnwick_view_static EXPORT TarnwickViewTargets
		LIBRARY DESTINATION lib ARCHIVE DESTINATION lib RUNTIME DESTINATION bin )
	install( EXPORT TarnwickViewTargets NAMESPACE TarnwickView:: DESTINATION lib/cmake/TarnwickView )
	configure_package_config_file( ${PROJECT_SOURCE_DIR}/cmake/TarnwickViewConfig.cmake.in
		${PROJECT_BINARY_DIR}/release/TarnwickViewConfig.cmake INSTALL_DESTINATION lib/cmake/TarnwickView )
	write_basic_package_version_file( ${PROJECT_BINARY_DIR}/release/TarnwickViewConfigVersion.cmake
		VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion )
	install( FILES ${PROJECT_BINARY_DIR}/release/TarnwickViewConfig.cmake ${PROJECT_BINARY_DIR}/release/TarnwickViewConfigVersion.cmake
		DESTINATION lib/cmake/TarnwickView )
endif()
if ( TARNWICK_RELEASE_JS_DIR )
	install( DIRECTORY ${TARNWICK_RELEASE_JS_DIR}/tarnwick-view DESTINATION ${TARNWICK_RELEASE_JS} )
	install( FILES ${TARNWICK_RELEASE_JS_DIR}/tarnwick_view.wasm DESTINATION ${TARNWICK_RELEASE_WASM} )
endif()

configure_file( ${PROJECT_SOURCE_DIR}/release/README.txt.in ${PROJECT_BINARY_DIR}/release/README.txt @ONLY )
install( FILES ${PROJECT_BINARY_DIR}/release/README.txt DESTINATION ${TARNWICK_RELEASE_DOC} )
install( FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${TARNWICK_RELEASE_DOC} RENAME ${TARNWICK_RELEASE_LICENCE} )
install( FILES ${PROJECT_SOURCE_DIR}/CHANGELOG.md DESTINATION ${TARNWICK_RELEASE_DOC} )
install( DIRECTORY ${PROJECT_SOURCE_DIR}/docs/ DESTINATION ${TARNWICK_RELEASE_DOC}/docs
	FILES_MATCHING PATTERN "*.md" PATTERN "*.png" PATTERN "bench.png" EXCLUDE )
install( DIRECTORY ${PROJECT_SOURCE_DIR}/examples/ DESTINATION ${TARNWICK_RELEASE_DOC}/examples )

if ( TARNWICK_RELEASE_WEB_FILES )
	install( FILES ${TARNWICK_RELEASE_WEB_FILES} DESTINATION ${TARNWICK_RELEASE_WEB} )
endif()
if ( NOT TARNWICK_WIN32 AND TARNWICK_COMMAND_DOCS )
	install( FILES ${TARNWICK_COMMAND_DOCS}/tarnwick.1 DESTINATION share/man/man1 )
	install( FILES ${TARNWICK_COMMAND_DOCS}/tarnwick.bash DESTINATION share/bash-completion/completions RENAME tarnwick )
endif()

set( CPACK_PACKAGE_NAME tarnwick )
set( CPACK_PACKAGE_VENDOR "the Tarnwick developers" )
set( CPACK_PACKAGE_VERSION ${PROJECT_VERSION} )
set( CPACK_PACKAGE_DESCRIPTION_SUMMARY "Tarnwick: a maze view plug-in for movies, and its tools" )
set( CPACK_PACKAGE_FILE_NAME ${TARNWICK_RELEASE_NAME} )
set( CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE )
set( CPACK_STRIP_FILES ON )
set( CPACK_ARCHIVE_COMPONENT_INSTALL OFF )
# packed again with owner and group 0 and no names, and only then summed
set( CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/ReleaseRepack.cmake )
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
		"-DWEB=${TARNWICK_RELEASE_WEB_FILES}"
		"-DJS=${TARNWICK_RELEASE_JS_DIR}"
		"-DRENDER=${TARNWICK_HAVE_CAIRO}"
		"-DNM=${TARNWICK_NM}"
		"-DEMULATOR=${TARNWICK_RELEASE_EMULATOR}"
		"-DEXPECTED=${PROJECT_SOURCE_DIR}/tests/sessions/examples/first-view.out"
		-P ${PROJECT_SOURCE_DIR}/cmake/ReleaseTest.cmake )
set_tests_properties( release.package PROPERTIES LABELS release )

# the embedding example, built against the installed package in a fresh
# prefix, once through find_package and once through pkg-config (for
# Windows: against the DLL's import library, run under Wine); its output
# must be examples/embed/expected.txt
if ( TARNWICK_WIN32 )
	add_test( NAME example.embed
		COMMAND ${CMAKE_COMMAND}
			"-DBUILD=${PROJECT_BINARY_DIR}"
			"-DSOURCE=${PROJECT_SOURCE_DIR}/examples/embed"
			"-DWORK=${PROJECT_BINARY_DIR}/embed-test"
			"-DCC=${CMAKE_C_COMPILER}"
			"-DDLLTOOL=${CMAKE_DLLTOOL}"
			"-DEMULATOR=${TARNWICK_RELEASE_EMULATOR}"
			-P ${PROJECT_SOURCE_DIR}/cmake/EmbedTestWin32.cmake )
	set_tests_properties( example.embed PROPERTIES LABELS release )
elseif ( NOT TARNWICK_SANITIZE )	# a sanitized library needs the sanitizer's runtime in the program
	add_test( NAME example.embed
		COMMAND ${CMAKE_COMMAND}
			"-DBUILD=${PROJECT_BINARY_DIR}"
			"-DSOURCE=${PROJECT_SOURCE_DIR}/examples/embed"
			"-DWORK=${PROJECT_BINARY_DIR}/embed-test"
			"-DGENERATOR=${CMAKE_GENERATOR}"
			-P ${PROJECT_SOURCE_DIR}/cmake/EmbedTest.cmake )
	set_tests_properties( example.embed PROPERTIES LABELS release )
	add_test( NAME example.embed.data
		COMMAND ${CMAKE_COMMAND}
			"-DTARNWICK=$<TARGET_FILE:tarnwick>"
			"-DSOURCE=${PROJECT_SOURCE_DIR}/examples"
			"-DWORK=${PROJECT_BINARY_DIR}/embed-data-test"
			-P ${PROJECT_SOURCE_DIR}/cmake/EmbedDataTest.cmake )
endif()
