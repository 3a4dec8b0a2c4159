# core/ as a source drop-in: a copy of the folder alone, under a name of the
# player's choosing, taken by the player's own CMake project with
# add_subdirectory; the player's program (here the embedding example) links
# the static and the shared library by their package names, and each gives
# the example's output.
#   cmake -DCORE=core/ -DEXAMPLE=examples/embed -DWORK= -DGENERATOR= -P DropInTest.cmake
file( REMOVE_RECURSE ${WORK} )
file( MAKE_DIRECTORY ${WORK}/player/third_party )
file( COPY ${CORE}/ DESTINATION ${WORK}/player/third_party/tarnwick-view )
file( COPY ${EXAMPLE}/embed.c ${EXAMPLE}/SampleMaze.h DESTINATION ${WORK}/player )
file( WRITE ${WORK}/player/CMakeLists.txt [=[
cmake_minimum_required( VERSION 3.16 )
project( player C CXX )
add_subdirectory( third_party/tarnwick-view )
foreach ( kind tarnwick_view tarnwick_view_static )
	add_executable( player_${kind} embed.c )
	target_link_libraries( player_${kind} PRIVATE TarnwickView::${kind} )
	set_target_properties( player_${kind} PROPERTIES C_STANDARD 90 C_STANDARD_REQUIRED ON C_EXTENSIONS OFF )
endforeach()
]=] )
set( build ${WORK}/build )
execute_process( COMMAND ${CMAKE_COMMAND} -S ${WORK}/player -B ${build} -G ${GENERATOR} -DCMAKE_BUILD_TYPE=Release
	RESULT_VARIABLE rc OUTPUT_VARIABLE log ERROR_VARIABLE log )
if ( NOT rc EQUAL 0 )
	message( FATAL_ERROR "configuring the player with core/ as a drop-in failed:\n${log}" )
endif()
execute_process( COMMAND ${CMAKE_COMMAND} --build ${build} RESULT_VARIABLE rc OUTPUT_VARIABLE log ERROR_VARIABLE log )
if ( NOT rc EQUAL 0 )
	message( FATAL_ERROR "building the player with core/ as a drop-in failed:\n${log}" )
endif()
file( READ ${EXAMPLE}/expected.txt expected )
foreach ( kind tarnwick_view tarnwick_view_static )
	execute_process( COMMAND ${build}/player_${kind} RESULT_VARIABLE rc OUTPUT_VARIABLE actual ERROR_VARIABLE err )
	if ( NOT rc EQUAL 0 OR NOT actual STREQUAL expected )
		file( WRITE ${WORK}/${kind}.actual.txt "${actual}" )
		message( FATAL_ERROR "the player linking ${kind} exited ${rc} (${err}); output in ${WORK}/${kind}.actual.txt" )
	endif()
endforeach()
