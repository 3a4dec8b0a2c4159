# The win32 build's tests run under Wine, all in one prefix of the build's
# own (wine-prefix in the build folder) with one wineserver that stays up
# between them. The test wine.start makes the prefix once and starts the
# server; wine.stop ends it. Every other test of the build requires that
# fixture, so that ctest runs them after the prefix exists and under -j no
# two of them race to create it.
if ( NOT TARNWICK_WIN32 )
	return()
endif()

set( TARNWICK_WINEPREFIX ${PROJECT_BINARY_DIR}/wine-prefix )
add_test( NAME wine.start COMMAND ${PROJECT_SOURCE_DIR}/cmake/wine-server start )
add_test( NAME wine.stop COMMAND ${PROJECT_SOURCE_DIR}/cmake/wine-server stop )
set_tests_properties( wine.start PROPERTIES FIXTURES_SETUP wine
	ENVIRONMENT_MODIFICATION WINEPREFIX=set:${TARNWICK_WINEPREFIX} )
set_tests_properties( wine.stop PROPERTIES FIXTURES_CLEANUP wine
	ENVIRONMENT_MODIFICATION WINEPREFIX=set:${TARNWICK_WINEPREFIX} )

include( ${CMAKE_CURRENT_LIST_DIR}/Folders.cmake )

# Test properties can be set only in a test's own folder, but ctest reads
# the folders in order, depth first: a folder added after every other one
# (include this file last) whose test file, written when the whole project
# is known, sets them for every test read before it. At the end of the
# top-level folder a deferred check stops the configuration when a folder
# was added after this one: its tests would have no prefix.
if ( NOT CMAKE_CURRENT_SOURCE_DIR STREQUAL PROJECT_SOURCE_DIR )
	message( FATAL_ERROR "cmake/WineTests.cmake belongs at the end of the top-level CMakeLists.txt, not in ${CMAKE_CURRENT_SOURCE_DIR}" )
endif()
set( TARNWICK_WINE_TESTS_DIR ${PROJECT_BINARY_DIR}/wine-tests )
file( CONFIGURE OUTPUT ${TARNWICK_WINE_TESTS_DIR}/src/CMakeLists.txt
	CONTENT "set_property( DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${TARNWICK_WINE_TESTS_DIR}/RequireWine.cmake )\n" @ONLY )
add_subdirectory( ${TARNWICK_WINE_TESTS_DIR}/src ${TARNWICK_WINE_TESTS_DIR}/build )

function( tarnwick_require_wine )
	get_property( folders DIRECTORY ${PROJECT_SOURCE_DIR} PROPERTY SUBDIRECTORIES )
	list( FIND folders ${TARNWICK_WINE_TESTS_DIR}/src at )
	list( LENGTH folders count )
	math( EXPR last "${count} - 1" )
	if ( NOT at EQUAL last )
		list( SUBLIST folders ${at} -1 after )
		list( REMOVE_AT after 0 )
		list( JOIN after ", " after )
		message( FATAL_ERROR "cmake/WineTests.cmake must be the last include of the top-level CMakeLists.txt: "
			"the tests of ${after}, added after it, would run without the Wine prefix" )
	endif()
	tarnwick_below( ${PROJECT_SOURCE_DIR} TESTS tests )
	list( REMOVE_ITEM tests wine.start wine.stop )
	set( text "" )
	foreach ( t ${tests} )
		string( APPEND text "set_tests_properties( [=[${t}]=] PROPERTIES FIXTURES_REQUIRED wine "
			"ENVIRONMENT_MODIFICATION [=[WINEPREFIX=set:${TARNWICK_WINEPREFIX}]=] )\n" )
	endforeach()
	file( CONFIGURE OUTPUT ${TARNWICK_WINE_TESTS_DIR}/RequireWine.cmake CONTENT "${text}" @ONLY )
endfunction()
cmake_language( DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL tarnwick_require_wine )
