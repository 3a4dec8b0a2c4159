# Installs the 32-bit Windows build into a fresh prefix (what the zip
# holds), compiles examples/embed/embed.c against include/ and the DLL's
# import library lib/libtarnwick_view.dll.a, puts tarnwick_view.dll beside
# it, runs it under Wine and compares its output with expected.txt.
#   cmake -DBUILD= -DSOURCE= -DWORK= -DCC= -DEMULATOR= -P EmbedTestWin32.cmake
file( REMOVE_RECURSE ${WORK} )
set( prefix ${WORK}/prefix )
execute_process( COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${prefix} RESULT_VARIABLE rc OUTPUT_QUIET )
if ( NOT rc EQUAL 0 )
	message( FATAL_ERROR "install into ${prefix} failed" )
endif()
foreach ( f tarnwick_view.dll lib/libtarnwick_view.dll.a include/tarnwick/TarnwickView.h )
	if ( NOT EXISTS ${prefix}/${f} )
		message( FATAL_ERROR "the package has no ${f}" )
	endif()
endforeach()
set( exe ${WORK}/embed.exe )
execute_process(
	COMMAND ${CC} -std=c89 -pedantic -Wall -Wextra -Werror -D__USE_MINGW_ANSI_STDIO=1 -I${prefix}/include
		${SOURCE}/embed.c -o ${exe} -L${prefix}/lib -ltarnwick_view
	RESULT_VARIABLE rc OUTPUT_VARIABLE log ERROR_VARIABLE log )
if ( NOT rc EQUAL 0 )
	message( FATAL_ERROR "compiling the example against the import library failed:\n${log}" )
endif()
file( COPY ${prefix}/tarnwick_view.dll DESTINATION ${WORK} )
execute_process( COMMAND ${EMULATOR} ${exe} WORKING_DIRECTORY ${WORK} RESULT_VARIABLE rc OUTPUT_VARIABLE actual ERROR_VARIABLE err )
string( REPLACE "\r\n" "\n" actual "${actual}" )
file( READ ${SOURCE}/expected.txt expected )
if ( NOT rc EQUAL 0 OR NOT actual STREQUAL expected )
	file( WRITE ${WORK}/actual.txt "${actual}" )
	message( FATAL_ERROR "the example exited ${rc} (${err}); output in ${WORK}/actual.txt" )
endif()
