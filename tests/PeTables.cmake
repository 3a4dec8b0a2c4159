# What the export checks of the module and of the C interface's DLL read
# from `objdump -p`: the exported names and the imported DLLs, and the rule
# that a DLL of ours imports only the system's own DLLs (no MinGW runtime
# beside it). Included by tests/binding/CheckModuleFile.cmake and
# tests/core/CheckViewLibrary.cmake.

# the [Ordinal/Name Pointer] table's names and the "DLL Name:" lines of text
function( pe_tables text namesOut importsOut )
	string( REPLACE "\n" ";" lines "${text}" )
	set( names "" )
	set( imports "" )
	set( inNames OFF )
	foreach ( line IN LISTS lines )
		if ( line MATCHES "\\[Ordinal/Name Pointer\\] Table" )
			set( inNames ON )
		elseif ( inNames AND line MATCHES "^[ \t]*\\[ *[0-9]+\\] (.+)$" )
			list( APPEND names "${CMAKE_MATCH_1}" )
		elseif ( inNames )
			set( inNames OFF )
		endif()
		if ( line MATCHES "DLL Name: (.+)$" )
			list( APPEND imports "${CMAKE_MATCH_1}" )
		endif()
	endforeach()
	list( SORT names )
	set( ${namesOut} "${names}" PARENT_SCOPE )
	set( ${importsOut} "${imports}" PARENT_SCOPE )
endfunction()

# the imports that are not the system's own DLLs
function( pe_foreign_imports imports out )
	set( foreign "" )
	foreach ( dll IN LISTS imports )
		string( TOLOWER "${dll}" lower )
		if ( NOT lower MATCHES "^(kernel32|msvcrt|user32|advapi32|ntdll|ucrtbase)\\.dll$" AND NOT lower MATCHES "^api-ms-win-" )
			list( APPEND foreign "${dll}" )
		endif()
	endforeach()
	set( ${out} "${foreign}" PARENT_SCOPE )
endfunction()
