# Installs the build into a fresh prefix, builds examples/embed against it
# with find_package and with pkg-config, each linking the shared and the
# static library, runs each with no LD_LIBRARY_PATH and compares its output
# with examples/embed/expected.txt; a static program needs no
# libtarnwick_view.so (readelf -d names none). Called by ctest:
#   cmake -DBUILD= -DSOURCE= -DWORK= -DGENERATOR= -P EmbedTest.cmake
file( REMOVE_RECURSE ${WORK} )
set( prefix ${WORK}/prefix )
execute_process( COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${prefix} RESULT_VARIABLE rc OUTPUT_QUIET )
if ( NOT rc EQUAL 0 )
	message( FATAL_ERROR "install into ${prefix} failed" )
endif()
file( READ ${SOURCE}/expected.txt expected )
find_program( READELF NAMES readelf REQUIRED )
foreach ( way cmake pkg-config cmake-static pkg-config-static )
	set( build ${WORK}/${way} )
	execute_process(
		COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${build} -G ${GENERATOR} -DEMBED_WITH=${way} -DCMAKE_PREFIX_PATH=${prefix}
		RESULT_VARIABLE rc OUTPUT_VARIABLE log ERROR_VARIABLE log )
	if ( NOT rc EQUAL 0 )
		message( FATAL_ERROR "configuring the example with ${way} failed:\n${log}" )
	endif()
	execute_process( COMMAND ${CMAKE_COMMAND} --build ${build} RESULT_VARIABLE rc OUTPUT_VARIABLE log ERROR_VARIABLE log )
	if ( NOT rc EQUAL 0 )
		message( FATAL_ERROR "building the example with ${way} failed:\n${log}" )
	endif()
	execute_process( COMMAND ${READELF} -d ${build}/embed OUTPUT_VARIABLE dynamic )
	if ( way MATCHES "static$" AND dynamic MATCHES "libtarnwick_view" )
		message( FATAL_ERROR "the example built with ${way} needs the shared library:\n${dynamic}" )
	elseif ( NOT way MATCHES "static$" AND NOT dynamic MATCHES "NEEDED[^\n]*libtarnwick_view\\.so" )
		message( FATAL_ERROR "the example built with ${way} does not link the shared library:\n${dynamic}" )
	endif()
	execute_process( COMMAND ${CMAKE_COMMAND} -E env --unset=LD_LIBRARY_PATH ${build}/embed
		RESULT_VARIABLE rc OUTPUT_VARIABLE actual ERROR_VARIABLE err )
	if ( NOT rc EQUAL 0 OR NOT actual STREQUAL expected )
		file( WRITE ${WORK}/${way}.actual.txt "${actual}" )
		message( FATAL_ERROR "the example built with ${way} exited ${rc} (${err}); output in ${WORK}/${way}.actual.txt" )
	endif()
endforeach()
