# The author's path from the page to a checked movie, on a map of the
# author's own: the page's exports must be byte for byte what `tarnwick
# maze` writes for the same map and options; a session that reads the
# exported lists file as the movie does (readLists) and moves the camera
# with the call Copy camera gives must return the quads of the page's view
# at that pose, and so must the Windows line Copy camera gives.
#   cmake -DDRIVER= -DTARNWICK= -DMAP= -DWORK_DIR= -P AuthorPath.cmake
cmake_minimum_required( VERSION 3.25 )

file( REMOVE_RECURSE ${WORK_DIR} )
file( MAKE_DIRECTORY ${WORK_DIR}/page )
set( name my-maze.txt )
file( COPY_FILE ${MAP} ${WORK_DIR}/${name} )
set( width 800 )
set( height 500 )
set( failed "" )

function( run )
	execute_process( COMMAND ${ARGN} WORKING_DIRECTORY ${WORK_DIR} RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err )
	if ( NOT code EQUAL 0 )
		message( FATAL_ERROR "${ARGN}\n  exit ${code}: ${err}" )
	endif()
	set( out "${out}" PARENT_SCOPE )
endfunction()

# the page: a pose off the cells' middles and between the axes, snapped by Copy camera
run( ${DRIVER} ${name} ${name} 4.371234 2.618765 47.34567 ${width} ${height} page )
file( STRINGS ${WORK_DIR}/page/camera.txt camera )
list( GET camera 0 call )
list( GET camera 1 render )
list( GET camera 2 windows )
if ( NOT call MATCHES "^newViewAndPos\\(gView, [-0-9.]+, 0\\.0, 0\\.0, [0-9.]+, [0-9.]+, 50\\.0\\)$" )
	string( APPEND failed "the movie's call: ${call}\n" )
endif()
if ( NOT render MATCHES "^tarnwick render ${name} --pos 4\\.3712,2\\.6188 --heading 47\\.35 --fov 60\\.0 --rays 128 --size ${width}x${height}$" )
	string( APPEND failed "the render command: ${render}\n" )
endif()

# the exports against the compiler, for the same map and options
string( REGEX REPLACE "^tarnwick render [^ ]+ " "" options "${render}" )
separate_arguments( options UNIX_COMMAND "${options}" )
foreach ( format lingo:lists.txt json:lists.json session:view.ls )
	string( REPLACE ":" ";" format ${format} )
	list( GET format 0 flag )
	list( GET format 1 file )
	set( extra )
	if ( flag STREQUAL "session" )
		set( extra ${options} )
	endif()
	run( ${TARNWICK} maze ${name} --${flag} ${extra} -o compiled-${file} )
	file( READ ${WORK_DIR}/page/${file} exported )
	file( READ ${WORK_DIR}/compiled-${file} compiled )
	if ( NOT exported STREQUAL compiled )
		string( APPEND failed "page's ${file} differs from tarnwick maze --${flag}\n" )
	endif()
endforeach()

# the movie's reading of the exported lists, and the copied call
file( READ ${WORK_DIR}/page/records.txt page )
file( WRITE ${WORK_DIR}/page/check.ls
"-- what the movie reads, and where Copy camera put it
m = readLists(\"lists.txt\")
p = m[#projection]
s = m[#start]
gView = new(xtra \"Tarnwick\", p[#alpha], p[#near], p[#far], s[#phi], 0.0, 0.0, s[#a], s[#b], s[#h])
gView.setPortParameters(${width} / 2.0, ${height} / 2.0, ${width} / 2.0)
gView.setModelVertices(m[#vertices])
gView.setQuadDB(m[#quads])
gView.setGridParameters(m[#dimx], m[#dimy], m[#verticesScale], getProp(m, #numRaysPerView))
gView.setGridLookUpTable(m[#grid])
${call}
put gView.getQuadList()
" )
run( ${TARNWICK} run --exact --check-leaks page/check.ls )
if ( NOT out STREQUAL page )
	string( APPEND failed "the session on the exported lists gives\n${out}the page's view\n${page}" )
endif()

# the Windows line, as cmd.exe runs it: the compiler's session at the pose, then run
string( REGEX REPLACE "^tarnwick\\.exe maze (.*) -o view\\.ls && tarnwick\\.exe run --exact view\\.ls$" "\\1" line "${windows}" )
if ( line STREQUAL windows )
	string( APPEND failed "the Windows line: ${windows}\n" )
else()
	separate_arguments( line UNIX_COMMAND "${line}" )
	run( ${TARNWICK} maze ${line} -o view.ls )
	run( ${TARNWICK} run --exact view.ls )
	if ( NOT out STREQUAL page )
		string( APPEND failed "the Windows line's session gives\n${out}the page's view\n${page}" )
	endif()
endif()

if ( failed )
	message( FATAL_ERROR "${failed}" )
endif()
list( LENGTH page n )
message( STATUS "${call}: the exported lists, the session and the Windows line give the page's quads" )
