# One scene of the second host against the runner's transcript. Called by ctest:
#   cmake -DEMULATOR= -DHOST2= -DRUNNER= -DMODULE= -DSCENE= -DNAME= -DWORK= -P RunHost2.cmake
# Leaves host2.NAME.ls, .out (the runner's) and .txt (host2's records) in WORK.

set( base ${WORK}/host2.${NAME} )
execute_process( COMMAND ${EMULATOR} ${HOST2} --script ${SCENE}
	OUTPUT_FILE ${base}.ls RESULT_VARIABLE rc )
if ( NOT rc EQUAL 0 )
	message( FATAL_ERROR "host2 --script ${SCENE} failed: ${rc}" )
endif()
execute_process( COMMAND ${EMULATOR} ${RUNNER} run --exact --no-player --check-leaks --module ${MODULE} host2.${NAME}.ls
	WORKING_DIRECTORY ${WORK}
	OUTPUT_FILE ${base}.out ERROR_VARIABLE runnerErr RESULT_VARIABLE rc )
if ( NOT rc EQUAL 0 AND NOT rc EQUAL 1 )
	message( FATAL_ERROR "tarnwick run exited ${rc} on scene ${NAME}:\n${runnerErr}" )
endif()
execute_process( COMMAND ${EMULATOR} ${HOST2} ${MODULE} ${SCENE} ${base}.out
	OUTPUT_FILE ${base}.txt ERROR_VARIABLE hostErr RESULT_VARIABLE rc )
file( READ ${base}.txt records )
string( REGEX MATCH "host2: scene [^\n]*" summary "${records}" )
message( "${summary}" )
if ( NOT rc EQUAL 0 )
	message( FATAL_ERROR "the second host found a difference or a misuse (${base}.txt):\n${hostErr}\n${records}" )
endif()
