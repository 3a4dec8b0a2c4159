# cmake -DFIRST=cmd;args -DSECOND=cmd;args -P CompareRuns.cmake
# Runs both commands; each must succeed, and their standard outputs must be
# identical. Both outputs are printed, so that the log shows the hashes.
foreach ( side FIRST SECOND )
	execute_process( COMMAND ${${side}} RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err )
	message( "${side}: ${${side}}\n${out}${err}" )
	if ( NOT code EQUAL 0 )
		message( FATAL_ERROR "${side} failed with ${code}" )
	endif()
	set( out_${side} "${out}" )
endforeach()
if ( NOT out_FIRST STREQUAL out_SECOND )
	message( FATAL_ERROR "the outputs differ" )
endif()
