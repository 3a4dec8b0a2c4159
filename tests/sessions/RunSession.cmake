# Runs one session script and compares its transcript, standard error and
# exit status with what is expected. Called by ctest:
#   cmake -DEMULATOR= -DRUNNER= -DMODULE= -DSCRIPT= -DEXPECTED= [-DDOOR=host|c] -DACTUAL_DIR= -P RunSession.cmake
# The script is run from its own folder and named without its folder, so
# that the file names in diagnostics are the same on every platform.

get_filename_component( scriptDir ${SCRIPT} DIRECTORY )
get_filename_component( scriptName ${SCRIPT} NAME )
get_filename_component( base ${SCRIPT} NAME_WE )
get_filename_component( expectedDir ${EXPECTED} DIRECTORY )

file( STRINGS ${SCRIPT} argLines REGEX "^-- args:" )
file( STRINGS ${SCRIPT} exitLines REGEX "^-- exit:" )
set( args )
foreach ( line ${argLines} )
	string( REGEX REPLACE "^-- args:[ \t]*" "" line "${line}" )
	separate_arguments( lineArgs UNIX_COMMAND "${line}" )
	list( APPEND args ${lineArgs} )
endforeach()

set( actualBase ${base} )
if ( DOOR AND NOT DOOR STREQUAL "host" )
	list( APPEND args --door ${DOOR} )
	set( actualBase ${base}.${DOOR} )
endif()

file( READ ${EXPECTED} expectedOut )
if ( exitLines )
	list( GET exitLines 0 exitLine )
	string( REGEX REPLACE "^-- exit:[ \t]*([0-9]+).*" "\\1" expectedExit "${exitLine}" )
elseif ( expectedOut MATCHES "(^|\n)-- error: " )
	set( expectedExit 1 )
else()
	set( expectedExit 0 )
endif()

set( expectedErr "" )
if ( EXISTS ${expectedDir}/${base}.err )
	file( READ ${expectedDir}/${base}.err expectedErr )
endif()

execute_process(
	COMMAND ${EMULATOR} ${RUNNER} run ${scriptName} --module ${MODULE} --check-leaks ${args}
	WORKING_DIRECTORY ${scriptDir}
	OUTPUT_VARIABLE actualOut
	ERROR_VARIABLE actualErr
	RESULT_VARIABLE actualExit )

# the module's path is the build's own: diagnostics name it MODULE
string( REPLACE "${MODULE}" "MODULE" actualErr "${actualErr}" )

set( failed "" )
if ( NOT actualOut STREQUAL expectedOut )
	file( WRITE ${ACTUAL_DIR}/${actualBase}.actual.out "${actualOut}" )
	string( APPEND failed "standard output differs from ${EXPECTED}: see ${ACTUAL_DIR}/${actualBase}.actual.out\n" )
endif()
if ( NOT actualErr STREQUAL expectedErr )
	string( APPEND failed "standard error differs:\n--- expected\n${expectedErr}--- actual\n${actualErr}" )
endif()
if ( NOT actualExit STREQUAL expectedExit )
	string( APPEND failed "exit status ${actualExit}, expected ${expectedExit}\n" )
endif()
if ( failed )
	message( FATAL_ERROR "${scriptName}:\n${failed}" )
endif()
