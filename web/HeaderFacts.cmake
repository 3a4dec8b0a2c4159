# What the page needs to know of web/PageInterface.h, read from the header
# itself so that nothing is written twice:
#   tarnwick_web_exports( VAR )     the exported functions: every
#                                   "PageCode PageNAME(" declaration, with a leading _
#   tarnwick_web_layout_js( FILE )  every kPage constant of the header's enums as
#                                   one JavaScript object, TarnwickLayout
set( TARNWICK_WEB_HEADER ${CMAKE_CURRENT_LIST_DIR}/PageInterface.h )

include( ${PROJECT_SOURCE_DIR}/cmake/HeaderText.cmake )

function( tarnwick_web_exports out )
	tarnwick_header_text( ${TARNWICK_WEB_HEADER} text )
	string( REGEX MATCHALL "PageCode[ \t]+Page[A-Za-z0-9]+[ \t]*\\(" decls "${text}" )
	set( names )
	foreach ( d ${decls} )
		string( REGEX REPLACE "PageCode[ \t]+(Page[A-Za-z0-9]+).*" "_\\1" name "${d}" )
		list( APPEND names ${name} )
	endforeach()
	if ( NOT names )
		message( FATAL_ERROR "no PageCode functions found in ${TARNWICK_WEB_HEADER}" )
	endif()
	set( ${out} ${names} PARENT_SCOPE )
endfunction()

function( tarnwick_web_layout_js file )
	tarnwick_header_text( ${TARNWICK_WEB_HEADER} text )
	string( REGEX MATCHALL "kPage[A-Za-z0-9]+[ \t]*=[ \t]*-?[0-9]+" pairs "${text}" )
	set( body "" )
	foreach ( p ${pairs} )
		string( REGEX REPLACE "kPage([A-Za-z0-9]+)[ \t]*=[ \t]*(-?[0-9]+)" "\t\\1: \\2,\n" line "${p}" )
		string( APPEND body "${line}" )
	endforeach()
	file( CONFIGURE OUTPUT ${file} CONTENT
"/* Made at build time from PageInterface.h (web/HeaderFacts.cmake): the codes,
   record, shape, inset and colour layouts of the page's C interface. */
'use strict';
const TarnwickLayout = Object.freeze( {
${body}} );
" @ONLY )
endfunction()
