# examples/embed/SampleMaze.h is what make-sample.py makes of today's
# compiler output for the sample maze. Called by ctest:
#   cmake -DTARNWICK= -DSOURCE=examples -DWORK= -P EmbedDataTest.cmake
find_program( PYTHON NAMES python3 REQUIRED )
file( MAKE_DIRECTORY ${WORK} )
execute_process( COMMAND ${TARNWICK} maze ${SOURCE}/sample-maze.txt --json -o ${WORK}/sample.json RESULT_VARIABLE rc )
if ( NOT rc EQUAL 0 )
	message( FATAL_ERROR "tarnwick maze failed" )
endif()
execute_process( COMMAND ${PYTHON} ${SOURCE}/embed/make-sample.py INPUT_FILE ${WORK}/sample.json OUTPUT_FILE ${WORK}/SampleMaze.h RESULT_VARIABLE rc )
file( READ ${WORK}/SampleMaze.h made )
file( READ ${SOURCE}/embed/SampleMaze.h committed )
if ( NOT rc EQUAL 0 OR NOT made STREQUAL committed )
	message( FATAL_ERROR "examples/embed/SampleMaze.h is not what make-sample.py makes now: see ${WORK}/SampleMaze.h" )
endif()
