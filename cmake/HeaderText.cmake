# The text of a C header with its comments taken out, so that a name in a
# comment counts for nothing; web/HeaderFacts.cmake and js/ViewHeaderFacts.cmake
# read their facts from it.
#   tarnwick_header_text( FILE VAR )
function( tarnwick_header_text file out )
	file( READ ${file} text )
	string( REGEX REPLACE "/\\*([^*]|\\*+[^*/])*\\*+/" "" text "${text}" )
	string( REGEX REPLACE "//[^\n]*" "" text "${text}" )
	set( ${out} "${text}" PARENT_SCOPE )
endfunction()
