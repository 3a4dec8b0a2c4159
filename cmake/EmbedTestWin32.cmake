# Installs the 32-bit Windows build into a fresh prefix (what the zip
# holds) and compiles examples/embed/embed.c against include/ three ways:
# with the DLL's import library lib/libtarnwick_view.dll.a, with an import
# library made from lib/tarnwick_view.def by dlltool (as another toolchain
# makes its own), and with the static library lib/libtarnwick_view_static.a
# (TNW_STATIC, the flags of tarnwick-view-static.pc). Each runs under Wine,
# the first two with tarnwick_view.dll beside them, the static one in a
# folder without it; each output must be expected.txt.
#   cmake -DBUILD= -DSOURCE= -DWORK= -DCC= -DDLLTOOL= -DEMULATOR= -P EmbedTestWin32.cmake
file( REMOVE_RECURSE ${WORK} )
set( prefix ${WORK}/prefix )
execute_process( COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${prefix} RESULT_VARIABLE rc OUTPUT_QUIET )
if ( NOT rc EQUAL 0 )
	message( FATAL_ERROR "install into ${prefix} failed" )
endif()
foreach ( f tarnwick_view.dll lib/libtarnwick_view.dll.a lib/libtarnwick_view_static.a lib/tarnwick_view.def
		lib/pkgconfig/tarnwick-view-static.pc include/tarnwick/TarnwickView.h )
	if ( NOT EXISTS ${prefix}/${f} )
		message( FATAL_ERROR "the package has no ${f}" )
	endif()
endforeach()
execute_process( COMMAND ${DLLTOOL} -d ${prefix}/lib/tarnwick_view.def -l ${WORK}/libfromdef.dll.a
	RESULT_VARIABLE rc OUTPUT_VARIABLE log ERROR_VARIABLE log )
if ( NOT rc EQUAL 0 )
	message( FATAL_ERROR "dlltool could not make an import library of tarnwick_view.def:\n${log}" )
endif()
# the static flags as the .pc gives them
file( STRINGS ${prefix}/lib/pkgconfig/tarnwick-view-static.pc libs REGEX "^Libs: " )
string( REGEX REPLACE "^Libs: \\$\\{libdir\\}/[^ ]+ " "" static_libs "${libs}" )
separate_arguments( static_libs UNIX_COMMAND "${static_libs}" )
file( READ ${SOURCE}/expected.txt expected )
foreach ( way import def static )
	set( dir ${WORK}/${way} )
	file( MAKE_DIRECTORY ${dir} )
	if ( way STREQUAL "import" )
		set( link -L${prefix}/lib -ltarnwick_view )
	elseif ( way STREQUAL "def" )
		set( link ${WORK}/libfromdef.dll.a )
	else()
		set( link -DTNW_STATIC=1 ${prefix}/lib/libtarnwick_view_static.a ${static_libs} )
	endif()
	execute_process(
		COMMAND ${CC} -std=c89 -pedantic -Wall -Wextra -Werror -D__USE_MINGW_ANSI_STDIO=1 -I${prefix}/include
			${SOURCE}/embed.c -o ${dir}/embed.exe ${link}
		RESULT_VARIABLE rc OUTPUT_VARIABLE log ERROR_VARIABLE log )
	if ( NOT rc EQUAL 0 )
		message( FATAL_ERROR "compiling the example (${way}) failed:\n${log}" )
	endif()
	if ( NOT way STREQUAL "static" )
		file( COPY ${prefix}/tarnwick_view.dll DESTINATION ${dir} )
	endif()
	execute_process( COMMAND ${EMULATOR} ${dir}/embed.exe WORKING_DIRECTORY ${dir} RESULT_VARIABLE rc OUTPUT_VARIABLE actual ERROR_VARIABLE err )
	string( REPLACE "\r\n" "\n" actual "${actual}" )
	if ( NOT rc EQUAL 0 OR NOT actual STREQUAL expected )
		file( WRITE ${dir}/actual.txt "${actual}" )
		message( FATAL_ERROR "the example (${way}) exited ${rc} (${err}); output in ${dir}/actual.txt" )
	endif()
endforeach()
