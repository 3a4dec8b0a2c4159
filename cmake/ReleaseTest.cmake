# Makes the release archive with CPack, unpacks it, and checks what came
# out: the files an author needs are there, the binaries are stripped, the
# unpacked program loads the module beside it and gives the example
# session's transcript, and natively its renderer draws the sample maze.
#   cmake -DCPACK= -DCONFIG= -DWORK= -DNAME= -DVERSION= -DWIN32=ON|OFF -DRENDER=ON|OFF
#         -DWEB=FILES -DJS=DIR -DNM= -DEMULATOR= -DEXPECTED= -P ReleaseTest.cmake

function( fail why )
	message( FATAL_ERROR "release archive ${NAME}: ${why}" )
endfunction()

file( REMOVE_RECURSE ${WORK} )
file( MAKE_DIRECTORY ${WORK}/unpacked )
execute_process( COMMAND ${CPACK} --config ${CONFIG} -B ${WORK}
	OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE status )
if ( WIN32 )
	set( archive ${WORK}/${NAME}.zip )
else()
	set( archive ${WORK}/${NAME}.tar.gz )
endif()
if ( NOT status EQUAL 0 OR NOT EXISTS ${archive} )
	fail( "cpack made no ${archive}:\n${out}" )
endif()
execute_process( COMMAND ${CMAKE_COMMAND} -E tar xf ${archive} WORKING_DIRECTORY ${WORK}/unpacked RESULT_VARIABLE status )
if ( NOT status EQUAL 0 )
	fail( "cannot unpack ${archive}" )
endif()

set( top ${WORK}/unpacked/${NAME} )
if ( WIN32 )
	set( bin ${top} )
	set( doc ${top} )
	set( program ${bin}/tarnwick.exe )
	set( module ${top}/Xtras/Pellavon.x32 )
	set( web ${top}/web )
	set( licence LICENSE.txt )
else()
	set( bin ${top}/bin )
	set( doc ${top}/share/doc/tarnwick )
	set( program ${bin}/tarnwick )
	set( module ${bin}/Pellavon.so )
	set( web ${top}/share/tarnwick/web )
	set( licence LICENSE )
	set( extras ${top}/share/man/man1/tarnwick.1 ${top}/share/bash-completion/completions/tarnwick )
endif()
foreach ( f ${program} ${module} ${doc}/README.txt ${doc}/${licence} ${doc}/CHANGELOG.md
		${doc}/docs/movie-authors.md ${doc}/docs/maze-format.md ${doc}/docs/session-format.md
		${doc}/examples/first-view.ls ${doc}/examples/sample-maze.txt ${doc}/examples/starter-cast/floor.bmp
		${doc}/examples/starter-cast/exit.bmp ${extras} )
	if ( NOT EXISTS ${f} )
		file( RELATIVE_PATH f ${WORK}/unpacked ${f} )
		fail( "${f} is missing" )
	endif()
endforeach()

# the C interface for a packager; on Windows the static library, the
# module-definition file and pkg-config's files too
set( view_files ${top}/include/tarnwick/TarnwickView.h ${top}/lib/pkgconfig/tarnwick-view.pc ${top}/lib/pkgconfig/tarnwick-view-static.pc )
if ( WIN32 )
	list( APPEND view_files ${top}/tarnwick_view.dll ${top}/lib/libtarnwick_view.dll.a ${top}/lib/libtarnwick_view_static.a
		${top}/lib/tarnwick_view.def )
endif()
# the ES package and the standalone module, when the build was given them
if ( JS AND WIN32 )
	set( js ${top}/js/tarnwick-view )
	list( APPEND view_files ${top}/wasm/tarnwick_view.wasm )
elseif ( JS )
	set( js ${top}/share/tarnwick/js/tarnwick-view )
	list( APPEND view_files ${top}/share/tarnwick/wasm/tarnwick_view.wasm )
endif()
if ( JS )
	foreach ( f package.json TarnwickView.mjs TarnwickView.d.mts TarnwickViewFacts.mjs tarnwick-view-wasm.mjs tarnwick_view.wasm )
		list( APPEND view_files ${js}/${f} )
	endforeach()
endif()
foreach ( f ${view_files} )
	if ( NOT EXISTS ${f} )
		file( RELATIVE_PATH f ${WORK}/unpacked ${f} )
		fail( "${f} is missing" )
	endif()
endforeach()

# the walk page, when the build was given it
foreach ( f ${WEB} )
	get_filename_component( name ${f} NAME )
	if ( NOT EXISTS ${web}/${name} )
		file( RELATIVE_PATH w ${WORK}/unpacked ${web} )
		fail( "${w}/${name} of the walk page is missing" )
	endif()
endforeach()

# no user or group names: tar entries owned by 0/0, no Unix owner fields in the zip
if ( WIN32 )
	find_program( ZIPINFO zipinfo )
	if ( ZIPINFO )
		execute_process( COMMAND ${ZIPINFO} -v ${archive} OUTPUT_VARIABLE listing )
		if ( listing MATCHES "Unix UID/GID|UID/GID" )
			fail( "the zip records Unix owners" )
		endif()
	endif()
else()
	find_program( TAR tar )
	execute_process( COMMAND ${TAR} tvzf ${archive} --numeric-owner OUTPUT_VARIABLE listing )
	string( REGEX MATCHALL "\n[-dl][^ ]+ +[^ ]+" owners "\n${listing}" )
	foreach ( o ${owners} )
		if ( NOT o MATCHES " 0/0$" )
			fail( "an entry is owned by${o}, not 0/0" )
		endif()
	endforeach()
endif()

# README.txt's list of files in two columns: each name ends before the texts' column (22)
file( READ ${doc}/README.txt readme )
string( REGEX REPLACE ".*What is in this archive\n-+\n\n" "" list "${readme}" )
string( REGEX REPLACE "\n\n.*" "" list "${list}" )
string( REPLACE ";" "," list "${list}" )	# a CMake list of the rows
string( REPLACE "\n" ";" list "${list}" )
foreach ( row ${list} )
	string( SUBSTRING "${row}" 0 22 head )
	string( SUBSTRING "${row}" 22 1 first )
	if ( NOT head MATCHES "^  ([^ ]+ +| +)$" OR first STREQUAL " " OR first STREQUAL "" )
		fail( "README.txt: a row out of its columns: '${row}'" )
	endif()
endforeach()

# README.txt gives the sizes of the binaries as packed
file( READ ${doc}/README.txt readme )
foreach ( f ${program} ${module} )
	file( SIZE ${f} bytes )
	get_filename_component( name ${f} NAME )
	if ( NOT readme MATCHES "${name} [0-9]+ KB \\(${bytes} bytes\\)" )
		fail( "README.txt does not give ${name}'s size, ${bytes} bytes" )
	endif()
endforeach()

# both Windows binaries carry a version resource with the maker and the copyright
if ( WIN32 )
	foreach ( f ${program} ${module} )
		file( READ ${f} hex HEX )
		foreach ( key CompanyName LegalCopyright FileVersion )
			string( HEX "${key}" h )
			string( REGEX REPLACE "(..)" "\\100" h "${h}" )	# UTF-16LE
			string( FIND "${hex}" "${h}" at )
			if ( at EQUAL -1 )
				fail( "${f} has no ${key} in its version resource" )
			endif()
		endforeach()
	endforeach()
endif()

# a stripped binary has no symbol table left
foreach ( f ${program} ${module} )
	execute_process( COMMAND ${NM} ${f} OUTPUT_VARIABLE out ERROR_VARIABLE err )
	if ( NOT err MATCHES "no symbols" )
		fail( "${f} is not stripped" )
	endif()
endforeach()

# the program says the version the archive is named for
execute_process( COMMAND ${EMULATOR} ${program} --version
	OUTPUT_VARIABLE said ERROR_VARIABLE err RESULT_VARIABLE status )
if ( NOT status EQUAL 0 OR NOT said STREQUAL "tarnwick ${VERSION}\n" )
	fail( "the unpacked program's --version (exit ${status}) says '${said}', not 'tarnwick ${VERSION}'" )
endif()

# the program finds the module beside it: no --module
execute_process( COMMAND ${EMULATOR} ${program} run first-view.ls
	WORKING_DIRECTORY ${doc}/examples
	OUTPUT_VARIABLE actual ERROR_VARIABLE err RESULT_VARIABLE status )
file( READ ${EXPECTED} expected )
if ( NOT status EQUAL 0 OR NOT actual STREQUAL expected )
	file( WRITE ${WORK}/first-view.actual.out "${actual}" )
	fail( "the unpacked program's transcript of examples/first-view.ls (exit ${status}) differs from ${EXPECTED}: "
		"see ${WORK}/first-view.actual.out\n${err}" )
endif()

if ( RENDER )
	execute_process( COMMAND ${program} render sample-maze.txt -o ${WORK}/sample.png
		WORKING_DIRECTORY ${doc}/examples
		OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status )
	set( signature "" )
	if ( EXISTS ${WORK}/sample.png )
		file( READ ${WORK}/sample.png signature LIMIT 8 HEX )
	endif()
	if ( NOT status EQUAL 0 OR NOT signature STREQUAL "89504e470d0a1a0a" )
		fail( "the unpacked `tarnwick render` made no PNG of the sample maze (exit ${status}):\n${out}${err}" )
	endif()
endif()
message( STATUS "${archive}: complete, stripped, runs" )
