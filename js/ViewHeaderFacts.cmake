# What JavaScript needs to know of core/TarnwickView.h, read from the header
# itself so that nothing is written twice:
#   tarnwick_view_exports( VAR )         the exported functions: every
#                                        "TNW_API ... TNW_CALL TnwNAME(" declaration
#   tarnwick_view_facts_mjs( FILE )      an ES module of the header's facts: its
#                                        codes (kTnw* defines), TNW_* numbers, the
#                                        functions, and the layout of each record
#                                        in 32-bit WebAssembly (offset, type, count)
#   tarnwick_view_layout_check( FILE )   a C++ header of static_asserts that the
#                                        compiler lays the records out as FILE of
#                                        tarnwick_view_facts_mjs says
# A record is laid out as C does on a 32-bit target: each field at the next
# multiple of its alignment, the record padded to its largest alignment.
set( TARNWICK_VIEW_HEADER ${PROJECT_SOURCE_DIR}/core/TarnwickView.h )
set( TARNWICK_VIEW_RECORDS TnwVertex TnwQuadDef TnwCell TnwGrid TnwQuad )

include( ${PROJECT_SOURCE_DIR}/cmake/HeaderText.cmake )

function( tarnwick_view_exports out )
	tarnwick_header_text( ${TARNWICK_VIEW_HEADER} text )
	string( REGEX MATCHALL "TNW_CALL[ \t]+Tnw[A-Za-z0-9]+[ \t]*\\(" decls "${text}" )
	set( names )
	foreach ( d ${decls} )
		string( REGEX REPLACE "TNW_CALL[ \t]+(Tnw[A-Za-z0-9]+).*" "\\1" name "${d}" )
		list( APPEND names ${name} )
	endforeach()
	if ( NOT names )
		message( FATAL_ERROR "no TNW_CALL functions found in ${TARNWICK_VIEW_HEADER}" )
	endif()
	set( ${out} ${names} PARENT_SCOPE )
endfunction()

# the fields of one record as a list of NAME:TYPE:COUNT:OFFSET, and its size
function( tarnwick_view_record text record out_fields out_bytes )
	if ( NOT text MATCHES "typedef struct ${record}[ \t\n]*{([^}]*)}[ \t\n]*${record}[ \t\n]*;" )
		message( FATAL_ERROR "no record ${record} in ${TARNWICK_VIEW_HEADER}" )
	endif()
	string( REGEX MATCHALL "[A-Za-z0-9_]+[ \t]+[A-Za-z0-9_]+(\\[[0-9]+\\])*[ \t]*;" decls "${CMAKE_MATCH_1}" )
	set( offset 0 )
	set( largest 1 )
	set( fields )
	foreach ( d ${decls} )
		string( REGEX MATCH "^([A-Za-z0-9_]+)[ \t]+([A-Za-z0-9_]+)" _ "${d}" )
		set( ctype ${CMAKE_MATCH_1} )
		set( name ${CMAKE_MATCH_2} )
		set( count 1 )
		string( REGEX MATCHALL "\\[[0-9]+\\]" dims "${d}" )
		foreach ( dim ${dims} )
			string( REGEX REPLACE "[][]" "" dim "${dim}" )
			math( EXPR count "${count} * ${dim}" )
		endforeach()
		if ( ctype STREQUAL "TnwInt32" )
			set( type i32 )
			set( size 4 )
		elseif ( ctype STREQUAL "TnwUint32" )
			set( type u32 )
			set( size 4 )
		elseif ( ctype STREQUAL "float" )
			set( type f32 )
			set( size 4 )
		elseif ( ctype STREQUAL "double" )
			set( type f64 )
			set( size 8 )
		else()
			message( FATAL_ERROR "${record}.${name}: no layout for the type ${ctype}" )
		endif()
		math( EXPR offset "(${offset} + ${size} - 1) / ${size} * ${size}" )
		list( APPEND fields "${name}:${type}:${count}:${offset}" )
		math( EXPR offset "${offset} + ${size} * ${count}" )
		if ( size GREATER largest )
			set( largest ${size} )
		endif()
	endforeach()
	if ( NOT fields )
		message( FATAL_ERROR "${record} in ${TARNWICK_VIEW_HEADER} has no fields" )
	endif()
	math( EXPR offset "(${offset} + ${largest} - 1) / ${largest} * ${largest}" )
	set( ${out_fields} ${fields} PARENT_SCOPE )
	set( ${out_bytes} ${offset} PARENT_SCOPE )
endfunction()

function( tarnwick_view_facts_mjs file )
	tarnwick_header_text( ${TARNWICK_VIEW_HEADER} text )
	set( codes "" )
	string( REGEX MATCHALL "#define[ \t]+kTnw[A-Za-z0-9]+[ \t]+\\(?[ \t]*-?[0-9]+" defs "${text}" )
	foreach ( d ${defs} )
		string( REGEX REPLACE "#define[ \t]+(kTnw[A-Za-z0-9]+)[ \t]+\\(?[ \t]*(-?[0-9]+)" "\t\\1: \\2,\n" line "${d}" )
		string( APPEND codes "${line}" )
	endforeach()
	set( numbers "" )
	string( REGEX MATCHALL "#define[ \t]+TNW_[A-Z0-9_]+[ \t]+[0-9]+" defs "${text}" )
	foreach ( d ${defs} )
		string( REGEX REPLACE "#define[ \t]+(TNW_[A-Z0-9_]+)[ \t]+([0-9]+)" "\t\\1: \\2,\n" line "${d}" )
		string( APPEND numbers "${line}" )
	endforeach()
	tarnwick_view_exports( names )
	list( JOIN names "', '" names )
	set( records "" )
	foreach ( record ${TARNWICK_VIEW_RECORDS} )
		tarnwick_view_record( "${text}" ${record} fields bytes )
		string( APPEND records "\t${record}: Object.freeze( { bytes: ${bytes}, fields: Object.freeze( {\n" )
		foreach ( f ${fields} )
			string( REPLACE ":" ";" f "${f}" )
			list( GET f 0 name )
			list( GET f 1 type )
			list( GET f 2 count )
			list( GET f 3 offset )
			string( APPEND records "\t\t${name}: Object.freeze( { offset: ${offset}, type: '${type}', count: ${count} } ),\n" )
		endforeach()
		string( APPEND records "\t} ) } ),\n" )
	endforeach()
	file( CONFIGURE OUTPUT ${file} CONTENT
"// Generated at build time from core/TarnwickView.h (js/ViewHeaderFacts.cmake):
// the C interface's codes and numbers, its functions, and the layout of its
// records in 32-bit WebAssembly (byte offsets; count values of the type).
export const codes = Object.freeze( {
@codes@} );
export const numbers = Object.freeze( {
@numbers@} );
export const functions = Object.freeze( [ '@names@' ] );
export const layouts = Object.freeze( {
@records@} );
" @ONLY )
endfunction()

function( tarnwick_view_layout_check file )
	tarnwick_header_text( ${TARNWICK_VIEW_HEADER} text )
	set( checks "" )
	foreach ( record ${TARNWICK_VIEW_RECORDS} )
		tarnwick_view_record( "${text}" ${record} fields bytes )
		string( APPEND checks "static_assert( sizeof( ${record} ) == ${bytes}, \"${record}: ${bytes} bytes\" );\n" )
		foreach ( f ${fields} )
			string( REPLACE ":" ";" f "${f}" )
			list( GET f 0 name )
			list( GET f 3 offset )
			string( APPEND checks "static_assert( offsetof( ${record}, ${name} ) == ${offset}, \"${record}.${name} at ${offset}\" );\n" )
		endforeach()
	endforeach()
	file( CONFIGURE OUTPUT ${file} CONTENT
"// Generated at build time from core/TarnwickView.h (js/ViewHeaderFacts.cmake):
// the records where the JavaScript reads them.
#include <cstddef>
@checks@" @ONLY )
endfunction()
