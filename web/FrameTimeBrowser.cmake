# cmake -DNATIVE=cmd;args -DBROWSER=cmd;args -P FrameTimeBrowser.cmake
# Runs web_frame_time natively and in the browser (frame_time_browser.py)
# with the same arguments; each must succeed and time the same map over the
# same number of frames ("MAP: N frames, R rounds"), so that the browser's
# figure is of the same walk as the native one.
foreach ( side NATIVE BROWSER )
	execute_process( COMMAND ${${side}} RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err )
	message( "${side}: ${${side}}\n${out}${err}" )
	if ( NOT code EQUAL 0 )
		message( FATAL_ERROR "${side} failed with ${code}" )
	endif()
	if ( NOT out MATCHES "^([^\n]*: [0-9]+ frames, [0-9]+ rounds), median frame [0-9.]+ us, spread [0-9.]+ %\n$" )
		message( FATAL_ERROR "${side} printed no frame time" )
	endif()
	set( walk_${side} "${CMAKE_MATCH_1}" )
endforeach()
if ( NOT walk_NATIVE STREQUAL walk_BROWSER )
	message( FATAL_ERROR "the walks differ: '${walk_NATIVE}' natively, '${walk_BROWSER}' in the browser" )
endif()
