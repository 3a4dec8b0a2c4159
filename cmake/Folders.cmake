# tarnwick_below( DIR PROPERTY OUT ): a directory property (TESTS,
# BUILDSYSTEM_TARGETS, ...) of a folder and of every folder below it, in
# the order the folders were added. Included by the files that look at the
# whole project once it is known (cmake/LinkAlone.cmake, cmake/WineTests.cmake).
include_guard( GLOBAL )

function( tarnwick_below dir property out )
	get_property( items DIRECTORY ${dir} PROPERTY ${property} )
	get_property( subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES )
	foreach ( sub ${subdirs} )
		tarnwick_below( ${sub} ${property} more )
		list( APPEND items ${more} )
	endforeach()
	set( ${out} ${items} PARENT_SCOPE )
endfunction()
