# The seed corpora of the fuzzers are made by fuzz_seeds from every session
# script of the conformance suite and of examples/, and nothing else:
#   cmake -DSEEDS=<fuzz_seeds> -DSOURCE=<repository> -DOUT=<folder> -P Seeds.cmake
#       makes them in OUT and checks that fuzz/corpus/ holds exactly those
#       files, byte for byte (the test fuzz_corpus)
#   cmake -DSEEDS=<fuzz_seeds> -DSOURCE=<repository> -DUPDATE=ON -P Seeds.cmake
#       makes them afresh in fuzz/corpus/ (scripts/fuzz-seeds.sh)

cmake_minimum_required( VERSION 3.25 )

file( GLOB scripts ${SOURCE}/tests/sessions/*.ls ${SOURCE}/examples/*.ls )
list( SORT scripts )
set( corpus ${SOURCE}/fuzz/corpus )
if ( UPDATE )
	set( OUT ${corpus} )
endif()

foreach ( h fuzz_calls fuzz_session )
	file( REMOVE_RECURSE ${OUT}/${h} )
	file( MAKE_DIRECTORY ${OUT}/${h} )
endforeach()
execute_process( COMMAND ${SEEDS} ${OUT}/fuzz_calls ${OUT}/fuzz_session ${scripts}
	RESULT_VARIABLE status ERROR_VARIABLE err )
if ( NOT status EQUAL 0 )
	message( FATAL_ERROR "fuzz_seeds failed (${status}):\n${err}" )
endif()
if ( UPDATE )
	return()
endif()

set( failed "" )
foreach ( h fuzz_calls fuzz_session )
	file( GLOB made RELATIVE ${OUT}/${h} ${OUT}/${h}/* )
	file( GLOB kept RELATIVE ${corpus}/${h} ${corpus}/${h}/* )
	foreach ( f ${made} )
		if ( NOT f IN_LIST kept )
			string( APPEND failed "  fuzz/corpus/${h}/${f} is missing\n" )
		else()
			file( SHA256 ${OUT}/${h}/${f} a )
			file( SHA256 ${corpus}/${h}/${f} b )
			if ( NOT a STREQUAL b )
				string( APPEND failed "  fuzz/corpus/${h}/${f} differs\n" )
			endif()
		endif()
	endforeach()
	foreach ( f ${kept} )
		if ( NOT f IN_LIST made )
			string( APPEND failed "  fuzz/corpus/${h}/${f} comes from no session script\n" )
		endif()
	endforeach()
endforeach()
if ( failed )
	message( FATAL_ERROR "the seed corpora are not those of today's session scripts:\n${failed}"
		"remake them with scripts/fuzz-seeds.sh" )
endif()
