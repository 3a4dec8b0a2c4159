# Checks that the module's own functions in the built 32-bit module do no x87
# arithmetic and no x87 rounding conversion: their floating point is SSE2's,
# under the control word the module sets. The runtime linked into the module
# (formatting, start-up) is not the module's own and is not looked at.
# What the x87 unit may still do in them is what the calling convention asks:
# a float or double result travels in st(0), loaded there by the callee (fld,
# flds, fldl, fld1, fldz) and stored by the caller at its own width (fsts,
# fstps, fstl, fstpl) or popped (fstp %st(N)): all exact. Built with
# -mfpmath=sse, the compiler moves nothing else through the x87 unit.
# cmake -DNM=<nm> -DOBJDUMP=<objdump> -DMODULE=<file> "-DOBJECTS=<objects>" -P CheckNoX87.cmake

set( allowed fld fldl flds fld1 fldz fsts fstps fstl fstpl )

set( own "" )
foreach ( object IN LISTS OBJECTS )
	if ( NOT object MATCHES "\\.(obj|o)$" )
		continue()
	endif()
	execute_process( COMMAND ${NM} --defined-only "${object}" OUTPUT_VARIABLE out RESULT_VARIABLE rc )
	if ( NOT rc EQUAL 0 )
		message( FATAL_ERROR "${NM} failed on ${object}" )
	endif()
	string( REGEX MATCHALL "[0-9a-fA-F]+ [tT] [^\n]+" symbols "${out}" )
	foreach ( line IN LISTS symbols )
		string( REGEX REPLACE "^[0-9a-fA-F]+ [tT] " "" name "${line}" )
		list( APPEND own "${name}" )
	endforeach()
endforeach()
list( LENGTH own ownCount )
if ( ownCount LESS 20 )
	message( FATAL_ERROR "only ${ownCount} functions found in the module's objects" )
endif()

execute_process( COMMAND ${OBJDUMP} -d --no-show-raw-insn "${MODULE}" OUTPUT_VARIABLE dis RESULT_VARIABLE rc )
if ( NOT rc EQUAL 0 )
	message( FATAL_ERROR "${OBJDUMP} -d failed on ${MODULE}" )
endif()
string( REPLACE ";" "," dis "${dis}" )
string( REPLACE "\n" ";" lines "${dis}" )

set( current "" )
set( isOwn FALSE )
set( checked 0 )
set( failures "" )
foreach ( line IN LISTS lines )
	if ( line MATCHES "^[0-9a-f]+ <(.+)>:$" )
		set( current "${CMAKE_MATCH_1}" )
		list( FIND own "${current}" at )
		if ( at GREATER -1 )
			set( isOwn TRUE )
			math( EXPR checked "${checked} + 1" )
		else()
			set( isOwn FALSE )
		endif()
	elseif ( isOwn AND line MATCHES "^ *[0-9a-f]+:\t(f[a-z0-9]*)[ \t]*(.*)$" )
		set( op "${CMAKE_MATCH_1}" )
		set( operand "${CMAKE_MATCH_2}" )
		list( FIND allowed "${op}" ok )
		if ( ok EQUAL -1 AND NOT ( op STREQUAL "fstp" AND operand MATCHES "^%st" ) )
			string( APPEND failures "  ${current}: ${op} ${operand}\n" )
		endif()
	endif()
endforeach()

if ( checked LESS 20 )
	message( FATAL_ERROR "only ${checked} of the module's functions found in the disassembly of ${MODULE}" )
endif()
if ( failures )
	message( FATAL_ERROR "x87 arithmetic or conversion in the module's own code:\n${failures}" )
endif()
message( STATUS "${checked} functions of the module checked: no x87 arithmetic or conversion" )
