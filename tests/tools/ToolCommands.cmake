# The tool commands as a user runs them. Called by ctest:
#   cmake -DEMULATOR= -DTARNWICK= -DMODULE= -DRENDER=ON|OFF -DWORK_DIR= -P ToolCommands.cmake
# Bad maps are refused with "FILE:LINE:COL: what" and exit 2; the default
# output is the built-in sample as script literals; where the renderer is
# built, the compiler's session script run by `tarnwick run --exact` prints
# exactly the records the renderer drew.

file( REMOVE_RECURSE ${WORK_DIR} )
file( MAKE_DIRECTORY ${WORK_DIR} )
set( failed "" )

function( tarnwick_tool outVar errVar codeVar )
	execute_process(
		COMMAND ${EMULATOR} ${TARNWICK} ${ARGN}
		WORKING_DIRECTORY ${WORK_DIR}
		OUTPUT_VARIABLE out
		ERROR_VARIABLE err
		RESULT_VARIABLE code )
	set( ${outVar} "${out}" PARENT_SCOPE )
	set( ${errVar} "${err}" PARENT_SCOPE )
	set( ${codeVar} "${code}" PARENT_SCOPE )
endfunction()

# name, map text, expected standard error
set( bad_names unknown border ragged )
set( bad_unknown_map "####\n#.q#\n####\n" )
set( bad_unknown_err "unknown.txt:2:3: unknown character 'q' (a cell is one of # . : X S ^ > v <)\n" )
set( bad_border_map "; no way out\n####\n#...\n####\n" )
set( bad_border_err "border.txt:3:4: open cell on the border (the border must be solid '#')\n" )
set( bad_ragged_map "#####\n#...#\n###\n" )
set( bad_ragged_err "ragged.txt:3:4: row of 3 cells; the first row (line 1) has 5\n" )
foreach ( name ${bad_names} )
	string( REPLACE "\\n" "\n" text "${bad_${name}_map}" )
	file( WRITE ${WORK_DIR}/${name}.txt "${text}" )
	string( REPLACE "\\n" "\n" want "${bad_${name}_err}" )
	tarnwick_tool( out err code maze ${name}.txt )
	if ( NOT code STREQUAL "2" OR NOT err STREQUAL want OR NOT out STREQUAL "" )
		string( APPEND failed "maze ${name}.txt: exit ${code}, standard error:\n${err}expected exit 2 and:\n${want}" )
	endif()
endforeach()

tarnwick_tool( out err code maze missing.txt )
if ( NOT code STREQUAL "1" OR NOT err MATCHES "^tarnwick: cannot read missing.txt" )
	string( APPEND failed "maze missing.txt: exit ${code}, standard error: ${err}\n" )
endif()

tarnwick_tool( out err code maze )
if ( NOT code STREQUAL "0" OR NOT out MATCHES "^\\[#dimx: 15, #dimy: 11, #verticesScale: 100.0, .*#grid: \\[\\[\\[:\\]" )
	string( APPEND failed "maze (the sample): exit ${code}, output begins: ${out}\n" )
endif()

if ( RENDER )
	tarnwick_tool( out err code maze --session --pos 7.5,3.5 --heading 10 -o view.ls )
	if ( NOT code STREQUAL "0" )
		string( APPEND failed "maze --session: exit ${code}: ${err}\n" )
	endif()
	tarnwick_tool( transcript err code run --exact --check-leaks view.ls --module ${MODULE} )
	if ( NOT code STREQUAL "0" )
		string( APPEND failed "run view.ls: exit ${code}: ${err}\n" )
	endif()
	tarnwick_tool( out err code render --pos 7.5,3.5 --heading 10 --map -o view.png --records records.txt --module ${MODULE} )
	if ( NOT code STREQUAL "0" OR NOT out MATCHES "quads returned" OR NOT EXISTS ${WORK_DIR}/view.png )
		string( APPEND failed "render: exit ${code}: ${out}${err}\n" )
	endif()
	file( READ ${WORK_DIR}/records.txt records )
	if ( NOT transcript STREQUAL records OR NOT records MATCHES "^-- \\[\\[#ID: " )
		string( APPEND failed "the session's transcript differs from the records the renderer drew:\n${transcript}\n${records}\n" )
	endif()

	tarnwick_tool( out err code render -o view.svg --module ${MODULE} )
	if ( NOT code STREQUAL "0" OR NOT EXISTS ${WORK_DIR}/view.svg )
		string( APPEND failed "render -o view.svg: exit ${code}: ${err}\n" )
	endif()
	tarnwick_tool( out err code walk --max-moves 3 --size 64x48 -o walk.gif --module ${MODULE} )
	file( READ ${WORK_DIR}/walk.gif head LIMIT 6 HEX )
	if ( NOT code STREQUAL "0" OR NOT head STREQUAL "474946383961" )
		string( APPEND failed "walk: exit ${code}: ${err}\n" )
	endif()
	tarnwick_tool( out err code walk --max-moves 1 --frames-per-move 2 --size 64x48 -o frames/f%02d.png --module ${MODULE} )
	if ( NOT code STREQUAL "0" OR NOT EXISTS ${WORK_DIR}/frames/f00.png OR NOT EXISTS ${WORK_DIR}/frames/f02.png )
		string( APPEND failed "walk to frames: exit ${code}: ${err}\n" )
	endif()
endif()

if ( failed )
	message( FATAL_ERROR "${failed}" )
endif()
