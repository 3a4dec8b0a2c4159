# The tarnwick commands as a user runs them, careless or hostile: one table
# of cases, each a command line, its exit status, a pattern its standard
# error must match (and one for standard output), and a file that must be
# byte for byte what it was before. Called by ctest:
#   cmake -DEMULATOR= -DTARNWICK= -DMODULE= -DRENDER=ON|OFF -DNATIVE=ON|OFF -DWINDOWS=ON|OFF -DWORK_DIR= -P ToolCommands.cmake
# NATIVE cases need a POSIX shell (ulimit, /dev/full, pipes) and run only
# natively without sanitizers; RENDER cases only where the renderer is built;
# ROOT cases only as root (they also play an ordinary user, nobody, through
# setpriv); WINDOWS cases only in the Windows build.

cmake_minimum_required( VERSION 3.25 )		# @T@ and @M@ below are placeholders, not variables

file( REMOVE_RECURSE ${WORK_DIR} )
file( MAKE_DIRECTORY ${WORK_DIR} )
set( failed "" )

set( root OFF )
if ( NATIVE )
	execute_process( COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE )
	if ( uid STREQUAL "0" )
		set( root ON )
	endif()
endif()

# the files the cases start from
foreach ( old old.txt old.png old.svg old.gif )
	file( WRITE ${WORK_DIR}/${old} "the user's old file\n" )
endforeach()
file( WRITE ${WORK_DIR}/unknown.txt "####\n#.q#\n####\n" )
file( WRITE ${WORK_DIR}/border.txt "; no way out\n####\n#...\n####\n" )
file( WRITE ${WORK_DIR}/ragged.txt "#####\n#...#\n###\n" )
file( MAKE_DIRECTORY ${WORK_DIR}/folder ${WORK_DIR}/rocast ${WORK_DIR}/own ${WORK_DIR}/bad ${WORK_DIR}/badpng )
file( COPY ${CMAKE_CURRENT_LIST_DIR}/../../examples/starter-cast/north.bmp DESTINATION ${WORK_DIR}/own )
file( COPY_FILE ${CMAKE_CURRENT_LIST_DIR}/../../docs/images/sample.png ${WORK_DIR}/own/floor.png )
file( WRITE ${WORK_DIR}/bad/north.bmp "not a picture\n" )
file( WRITE ${WORK_DIR}/badpng/roof.png "not a picture\n" )
file( WRITE ${WORK_DIR}/rocast/north.bmp "the user's read-only picture\n" )
file( CHMOD ${WORK_DIR}/rocast/north.bmp PERMISSIONS OWNER_READ GROUP_READ WORLD_READ )
file( WRITE ${WORK_DIR}/ro.txt "the user's read-only file\n" )
file( WRITE ${WORK_DIR}/ro-forced.txt "the user's read-only file\n" )
file( CHMOD ${WORK_DIR}/ro.txt ${WORK_DIR}/ro-forced.txt PERMISSIONS OWNER_READ GROUP_READ WORLD_READ )
if ( root )
	# a folder of nobody's with a file of its own (read-only) and one of root's it may write;
	# a folder nobody may not write, with a file it may
	file( MAKE_DIRECTORY ${WORK_DIR}/nobody ${WORK_DIR}/closed )
	file( WRITE ${WORK_DIR}/nobody/theirs.txt "nobody's read-only file\n" )
	file( WRITE ${WORK_DIR}/nobody/roots.txt "root's file\n" )
	file( WRITE ${WORK_DIR}/closed/open.txt "a file anyone may write\n" )
	execute_process( COMMAND sh -c "chown 65534:65534 nobody nobody/theirs.txt && chmod 444 nobody/theirs.txt && chmod 666 nobody/roots.txt closed/open.txt" WORKING_DIRECTORY ${WORK_DIR} )
endif()
file( READ ${CMAKE_CURRENT_LIST_DIR}/../../examples/sample-maze.txt sample )
file( WRITE ${WORK_DIR}/m.txt "${sample}" )
file( WRITE ${WORK_DIR}/f02.png "${sample}" )
file( WRITE ${WORK_DIR}/one.ls "put 1\n" )
string( REPEAT "; a comment line of a map that is far too large to be read whole\n" 20000 huge )
file( WRITE ${WORK_DIR}/huge.txt "${huge}" )
# 256 x 256, the largest map: a solid border round one open room
string( REPEAT "#" 256 border )
string( REPEAT "." 254 inner )
set( big "${border}\n#>${inner}\n" )
string( SUBSTRING "${inner}" 1 253 inner1 )
string( REPEAT "#.${inner1}#\n" 253 rows )
file( WRITE ${WORK_DIR}/big.txt "${border}\n#>${inner1}#\n${rows}${border}\n" )

# tarnwick_case( NAME EXIT code [ERR regex] [OUT regex] [KEEP file] [NOFILE path] [MAKES path] [THEN shell-test]
#                [STDIN file] [STDOUT file [APPEND]] [OLD file]... [LIVE] [SHELL] [NEEDS RENDER|NORENDER|NATIVE|ROOT|WINDOWS]... ARGS ... )
# SHELL: ARGS is one shell command line, in which @T@ is the program, @M@ the module option
# and @NOBODY@ runs what follows as the user nobody; THEN: a shell command that must succeed afterwards.
# STDIN and STDOUT put the program's standard input or output on a file, as "<", ">" and ">>"
# would, without a shell (through tool_redirect), so that such cases run under Wine too; OLD makes a
# file last written in 2000 and LIVE a temporary file of a process that lives while the program runs.
function( tarnwick_case name )
	cmake_parse_arguments( C "SHELL;APPEND;LIVE" "EXIT;ERR;OUT;KEEP;NOFILE;MAKES;THEN;STDIN;STDOUT" "ARGS;NEEDS;OLD" ${ARGN} )
	if ( "RENDER" IN_LIST C_NEEDS AND NOT RENDER )
		return()
	endif()
	if ( "NORENDER" IN_LIST C_NEEDS AND RENDER )
		return()
	endif()
	if ( ( "NATIVE" IN_LIST C_NEEDS OR "ROOT" IN_LIST C_NEEDS OR C_SHELL OR C_THEN ) AND NOT NATIVE )
		return()
	endif()
	if ( "ROOT" IN_LIST C_NEEDS AND NOT root )
		return()
	endif()
	if ( "WINDOWS" IN_LIST C_NEEDS AND NOT WINDOWS )
		return()
	endif()
	if ( C_KEEP )
		file( READ ${WORK_DIR}/${C_KEEP} before HEX )
	endif()
	if ( C_SHELL )
		string( REPLACE "@T@" "${TARNWICK}" line "${C_ARGS}" )
		string( REPLACE "@M@" "--module ${MODULE}" line "${line}" )
		string( REPLACE "@NOBODY@" "setpriv --reuid=65534 --regid=65534 --clear-groups" line "${line}" )
		execute_process( COMMAND sh -c "${line}" WORKING_DIRECTORY ${WORK_DIR}
			OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE code )
	else()
		set( args ${C_ARGS} )
		list( TRANSFORM args REPLACE "^@M@$" "--module;${MODULE}" )
		set( redirect "" )
		if ( C_STDIN )
			list( APPEND redirect --stdin ${C_STDIN} )
		endif()
		if ( C_STDOUT )
			list( APPEND redirect --stdout ${C_STDOUT} )
		endif()
		if ( C_APPEND )
			list( APPEND redirect --append )
		endif()
		foreach( old IN LISTS C_OLD )
			list( APPEND redirect --old ${old} )
		endforeach()
		if ( C_LIVE )
			list( APPEND redirect --live-temporary )
		endif()
		if ( redirect )
			set( redirect ${REDIRECT} ${redirect} -- )
		endif()
		execute_process( COMMAND ${EMULATOR} ${redirect} ${TARNWICK} ${args} WORKING_DIRECTORY ${WORK_DIR}
			OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE code )
	endif()
	string( REPLACE "${MODULE}" "MODULE" err "${err}" )
	set( why "" )
	if ( NOT code STREQUAL "${C_EXIT}" )
		string( APPEND why "exit ${code}, expected ${C_EXIT}; " )
	endif()
	if ( DEFINED C_ERR AND NOT err MATCHES "${C_ERR}" )
		string( APPEND why "standard error does not match '${C_ERR}'; " )
	endif()
	if ( DEFINED C_OUT AND NOT out MATCHES "${C_OUT}" )
		string( APPEND why "standard output does not match '${C_OUT}'; " )
	endif()
	if ( C_KEEP )
		file( READ ${WORK_DIR}/${C_KEEP} after HEX )
		if ( NOT before STREQUAL after )
			string( APPEND why "${C_KEEP} was changed; " )
		endif()
		file( GLOB litter ${WORK_DIR}/${C_KEEP}.* )
		if ( litter )
			string( APPEND why "temporary files left: ${litter}; " )
		endif()
	endif()
	if ( C_NOFILE AND EXISTS ${WORK_DIR}/${C_NOFILE} )
		string( APPEND why "${C_NOFILE} was made; " )
	endif()
	if ( C_MAKES AND NOT EXISTS ${WORK_DIR}/${C_MAKES} )
		string( APPEND why "${C_MAKES} was not made; " )
	endif()
	if ( C_THEN )
		execute_process( COMMAND sh -c "${C_THEN}" WORKING_DIRECTORY ${WORK_DIR} OUTPUT_VARIABLE thenOut ERROR_VARIABLE thenErr RESULT_VARIABLE thenCode )
		if ( NOT thenCode STREQUAL "0" )
			string( APPEND why "afterwards '${C_THEN}' failed: ${thenOut}${thenErr}; " )
		endif()
	endif()
	file( GLOB_RECURSE litter LIST_DIRECTORIES false ${WORK_DIR}/.tw* ${WORK_DIR}/*/.tw* )
	if ( litter )
		string( APPEND why "temporary files left: ${litter}; " )
		file( REMOVE ${litter} )
	endif()
	if ( why )
		string( SUBSTRING "${err}" 0 600 err )
		set( failed "${failed}${name}: ${why}\n  standard error: ${err}\n" PARENT_SCOPE )
	endif()
endfunction()

# ---- bad maps and bad inputs: exit 2, the file named ----
tarnwick_case( map-unknown EXIT 2 ERR "^tarnwick maze: unknown.txt:2:3: unknown character 'q' \\(a cell is one of [^)]*\\)\n$" OUT "^$" ARGS maze unknown.txt )
tarnwick_case( map-border EXIT 2 ERR "^tarnwick maze: border.txt:3:4: open cell on the border \\(the border must be solid '#'\\)\n$" ARGS maze border.txt )
tarnwick_case( map-ragged EXIT 2 ERR "^tarnwick maze: ragged.txt:3:4: row of 3 cells; the first row \\(line 1\\) has 5\n$" ARGS maze ragged.txt )
tarnwick_case( map-missing EXIT 2 ERR "^tarnwick maze: cannot read missing.txt: No such file or directory\n$" ARGS maze missing.txt )
tarnwick_case( map-folder EXIT 2 ERR "^tarnwick maze: cannot read folder: Is a directory\n$" ARGS maze folder )
tarnwick_case( map-empty-name EXIT 2 ERR "^tarnwick maze: the map name is empty\n$" SHELL ARGS "exec @T@ maze ''" )
tarnwick_case( map-too-large EXIT 2 ERR "^tarnwick maze: cannot read huge.txt: larger than a map can be \\(1048576 bytes\\)\n$" ARGS maze huge.txt )
tarnwick_case( map-stdin EXIT 0 OUT "^.#dimx: 15, #dimy: 11, " STDIN m.txt ARGS maze - )
tarnwick_case( script-folder EXIT 2 ERR "^tarnwick run: cannot read folder: Is a directory\n$" ARGS run folder )
tarnwick_case( script-missing EXIT 2 ERR "^tarnwick run: cannot read missing.ls: No such file or directory\n$" ARGS run missing.ls )

# ---- the program's own conventions ----
tarnwick_case( version EXIT 0 OUT "^tarnwick 1\\.0\\.0\n$" ARGS --version )
tarnwick_case( version-short EXIT 0 OUT "^tarnwick 1\\.0\\.0\n$" ARGS -V )
tarnwick_case( version-of-command EXIT 0 OUT "^tarnwick 1\\.0\\.0\n$" ARGS maze --version )
tarnwick_case( no-command EXIT 2 ERR "^tarnwick: a command is required\ncommands:\n  run .*maze .*Run 'tarnwick COMMAND --help'" )
tarnwick_case( unknown-option EXIT 2 ERR "^tarnwick: unknown option '--bogus'\ncommands:\n" ARGS --bogus )
tarnwick_case( unknown-command EXIT 2 ERR "^tarnwick: unknown command 'frob'\ncommands:\n" ARGS frob )
tarnwick_case( help EXIT 0 OUT "Usage: tarnwick .*Exit status: 0 done; 1 the job failed at run time; 2 bad input or usage; 3 run --check-leaks" ARGS help )
tarnwick_case( command-usage EXIT 2 ERR "^tarnwick maze: .*Run 'tarnwick maze --help'" ARGS maze --no-such-option )
tarnwick_case( one-form EXIT 2 ERR "^tarnwick maze: give one of --lingo, --session and --json\n$" ARGS maze --lingo --json )
tarnwick_case( sample-lingo EXIT 0 OUT "^.#dimx: 15, #dimy: 11, #verticesScale: 100.0, .*#members: .#floor: 1, #roof: 2, #north: 3, #east: 4, #south: 5, #west: 6, #marked: 7, #exit: 8..*#grid: ...:." ARGS maze )	# brackets would split the list
tarnwick_case( runtime-error-line EXIT 1 OUT "^-- error: variable not set: nothing\n$" ERR "^tarnwick run: standard input:1: error: variable not set: nothing\n$" SHELL ARGS "echo 'put nothing' | @T@ run @M@ -" )
tarnwick_case( render-elsewhere EXIT 2 ERR "^tarnwick render: not in this build, which has no Cairo; the records of the same view: tarnwick\\.exe maze m\\.txt --pos 2\\.5,10\\.5 --heading -90 --exit-member 17 --session -o view\\.ls && tarnwick\\.exe run --exact view\\.ls; its picture: open the walk page web.index\\.html" NEEDS NORENDER ARGS render m.txt --pos 2.5,10.5 -o x.png --map --records r.txt --heading -90 --exit-member 17 )
tarnwick_case( walk-elsewhere EXIT 2 ERR "^tarnwick walk: not in this build, .*open the walk page web.index\\.html" NEEDS NORENDER ARGS walk )
tarnwick_case( module-by-name EXIT 1 ERR "^tarnwick run: cannot load module libm.so.6: .*\\./libm.so.6" NEEDS NATIVE ARGS run --module libm.so.6 one.ls )

# ---- numbers out of range: exit 2 before any work ----
tarnwick_case( frames-per-move EXIT 2 ERR "^tarnwick walk: --frames-per-move must be from 1 to 1000\n$" NOFILE walk.gif NEEDS RENDER ARGS walk --frames-per-move 100000000 )
tarnwick_case( frames-per-turn EXIT 2 ERR "^tarnwick walk: --frames-per-turn must be from 1 to 1000\n$" NOFILE walk.gif NEEDS RENDER ARGS walk --frames-per-turn 2147483647 )
tarnwick_case( delay EXIT 2 ERR "^tarnwick walk: --delay must be from 0 to 65535\n$" NEEDS RENDER ARGS walk --delay 70000 )
tarnwick_case( eye-nan EXIT 2 ERR "^tarnwick render: --eye must be a finite number" NOFILE view.png NEEDS RENDER ARGS render --eye nan )
tarnwick_case( eye-nan-maze EXIT 2 ERR "^tarnwick maze: --eye must be a finite number" ARGS maze --eye nan )
tarnwick_case( pos-inf EXIT 2 ERR "^tarnwick maze: --pos must be two finite numbers\n$" ARGS maze --pos inf,3 )
tarnwick_case( scale-single EXIT 2 ERR "^tarnwick render: --scale must be from 1e-38 to below 1e9\n$" NEEDS RENDER ARGS render --scale 1e-300 )
tarnwick_case( size EXIT 2 ERR "^tarnwick render: --size must be whole numbers from 2x2 to 8192x8192\n$" NEEDS RENDER ARGS render --size 9000x10 )
tarnwick_case( solid-camera EXIT 0 ERR "^tarnwick render: warning: the camera at \\(1.5, 1.5\\) stands in a solid cell\nwrote solid.png: " NEEDS RENDER ARGS render --pos 1.5,1.5 -o solid.png @M@ )
# quads with a corner behind the camera: cut at the near plane unless --no-clip asks for the raw records
tarnwick_case( clip-by-default EXIT 0 ERR "4 quads returned, 4 drawn, 0 left out with a corner behind the camera, 3 of the drawn cut at the near plane\n$" NEEDS RENDER ARGS render --pos 4.5,10.25 --heading 135 -o cut.png @M@ )
tarnwick_case( no-clip EXIT 0 ERR "4 quads returned, 1 drawn, 3 left out with a corner behind the camera\n$" NEEDS RENDER ARGS render --pos 4.5,10.25 --heading 135 --no-clip -o raw.png @M@ )

# ---- nothing lost: a failed write leaves the old file, an input is never an output ----
tarnwick_case( maze-over-input EXIT 2 ERR "^tarnwick maze: cannot write m.txt: it is an input of this command\n$" KEEP m.txt ARGS maze m.txt -o m.txt )
tarnwick_case( maze-over-input-path EXIT 2 ERR "it is an input of this command" KEEP m.txt ARGS maze m.txt -o ./folder/../m.txt )
tarnwick_case( records-over-input EXIT 2 ERR "^tarnwick render: cannot write m.txt: it is an input of this command\n$" KEEP m.txt NEEDS RENDER ARGS render m.txt --records m.txt @M@ )
tarnwick_case( maze-full EXIT 1 ERR "^tarnwick maze: cannot write old.txt: File too large\n$" KEEP old.txt SHELL ARGS "ulimit -f 1; exec @T@ maze --json -o old.txt" )
tarnwick_case( png-full EXIT 1 ERR "^tarnwick render: cannot write old.png: File too large\n$" KEEP old.png NEEDS RENDER SHELL ARGS "ulimit -f 1; exec @T@ render -o old.png @M@" )
tarnwick_case( svg-full EXIT 1 ERR "^tarnwick render: cannot write old.svg: File too large\n$" KEEP old.svg NEEDS RENDER SHELL ARGS "ulimit -f 1; exec @T@ render -o old.svg @M@" )
tarnwick_case( records-full EXIT 1 ERR "^tarnwick render: cannot write old.txt: File too large\n$" KEEP old.txt NEEDS RENDER SHELL ARGS "ulimit -f 1; exec @T@ render --records old.txt -o view.png @M@" )
tarnwick_case( gif-full EXIT 1 ERR "tarnwick walk: cannot write old.gif: .*File too large\n$" KEEP old.gif NEEDS RENDER SHELL ARGS "ulimit -f 1; exec @T@ walk --max-moves 2 -o old.gif @M@" )
tarnwick_case( run-stdout-full EXIT 1 ERR "^tarnwick run: cannot write standard output: No space left on device\n$" SHELL ARGS "@T@ maze --session -o - | @T@ run @M@ - > /dev/full" )
tarnwick_case( maze-stdout-full EXIT 1 ERR "^tarnwick maze: cannot write standard output: No space left on device\n$" SHELL ARGS "exec @T@ maze > /dev/full" )
tarnwick_case( maze-no-folder EXIT 2 ERR "^tarnwick maze: cannot write newdir/m.txt: No such file or directory\n$" NOFILE newdir ARGS maze -o newdir/m.txt )
tarnwick_case( render-no-folder EXIT 2 ERR "^tarnwick render: cannot write newdir/x.png: No such file or directory\n$" NOFILE newdir NEEDS RENDER ARGS render -o newdir/x.png )
tarnwick_case( walk-no-folder EXIT 2 ERR "^tarnwick walk: cannot write newdir/w.gif: No such file or directory\n$" NOFILE newdir NEEDS RENDER ARGS walk -o newdir/w.gif )
tarnwick_case( frames-no-folder EXIT 2 ERR "^tarnwick walk: cannot write newdir/f00.png: No such file or directory\n$" NOFILE newdir NEEDS RENDER ARGS walk -o newdir/f%02d.png )

# ---- no uncaught exception: too little memory is a clean failure ----
tarnwick_case( memory-maze EXIT 1 ERR "^tarnwick maze: out of memory\n$" SHELL ARGS "ulimit -v 30000; exec @T@ maze big.txt --session -o big.ls" )
tarnwick_case( memory-run EXIT 1 ERR "^tarnwick run: out of memory\n$" SHELL ARGS "@T@ maze big.txt --session -o big.ls 2>/dev/null && ulimit -v 60000 && exec @T@ run @M@ big.ls > /dev/null" )
tarnwick_case( memory-walk EXIT 1 ERR "tarnwick walk: out of memory\n$" NEEDS RENDER SHELL ARGS "ulimit -v 60000; exec @T@ walk big.txt --size 64x48 --max-moves 3 -o big.gif @M@" )
tarnwick_case( memory-render EXIT 1 ERR "^tarnwick render: (out of memory|cannot draw the picture: out of memory)\n$" NEEDS RENDER SHELL ARGS "ulimit -v 60000; exec @T@ render --size 8192x8192 -o big.png @M@" )

# ---- pictures and their conventions ----
tarnwick_case( png-to-pipe EXIT 0 OUT "^.PNG" ERR "^wrote standard output: 640 x 480" NEEDS RENDER ARGS render -o - @M@ )
tarnwick_case( gif-to-pipe EXIT 0 OUT "^GIF89a" ERR "wrote standard output: 1 frame of 32 x 24" NEEDS RENDER ARGS walk --max-moves 0 --frames-per-turn 1 --size 32x24 -o - @M@ )
tarnwick_case( svg-in-pixels EXIT 0 NEEDS RENDER ARGS render --size 800x600 -o view.svg @M@ )
if ( RENDER )
	file( READ ${WORK_DIR}/view.svg svg LIMIT 400 )
	if ( NOT svg MATCHES "width=\"800px\" height=\"600px\"" )
		string( APPEND failed "svg-in-pixels: the picture is not 800 x 600 px: ${svg}\n" )
	endif()
endif()
tarnwick_case( one-frame EXIT 0 OUT "^$" ERR "wrote one.gif: 1 frame of 64 x 48; " NEEDS RENDER ARGS walk --max-moves 0 --size 64x48 -o one.gif @M@ )
tarnwick_case( frames EXIT 0 NEEDS RENDER ARGS walk --max-moves 1 --frames-per-move 2 --size 64x48 -o folder/f%02d.png @M@ )
if ( RENDER AND ( NOT EXISTS ${WORK_DIR}/folder/f00.png OR NOT EXISTS ${WORK_DIR}/folder/f02.png ) )
	string( APPEND failed "frames: folder/f00.png .. f02.png not written\n" )
endif()
tarnwick_case( gif EXIT 0 NEEDS RENDER ARGS walk --max-moves 3 --size 64x48 -o walk.gif @M@ )
if ( RENDER )
	file( READ ${WORK_DIR}/walk.gif head LIMIT 6 HEX )
	if ( NOT head STREQUAL "474946383961" )
		string( APPEND failed "gif: walk.gif is no GIF\n" )
	endif()
endif()
foreach ( command maze cast render walk run )
	execute_process( COMMAND ${EMULATOR} ${TARNWICK} ${command} --help OUTPUT_VARIABLE help RESULT_VARIABLE code )
	if ( help MATCHES "{false}|Excludes:|Needs:" )
		string( APPEND failed "${command} --help: ${help}\n" )
	endif()
endforeach()

# ---- pictures on the quads: the starter cast, or an author's folder of them ----
tarnwick_case( textures-no-folder EXIT 2 ERR "^tarnwick render: --textures: nowhere is no folder\n$" NOFILE view.png NEEDS RENDER ARGS render --textures nowhere @M@ )
tarnwick_case( textures-none EXIT 2 ERR "^tarnwick render: --textures: folder holds no picture named by a member kind \\(floor, roof, north, east, south, west, marked, exit, each .png or .bmp\\)\n$" NEEDS RENDER ARGS render --textures folder @M@ )
tarnwick_case( textures-damaged EXIT 2 ERR "^tarnwick walk: --textures: cannot read bad/north.bmp: not a BMP file\n$" NOFILE bad.gif NEEDS RENDER ARGS walk --textures bad -o bad.gif @M@ )
tarnwick_case( textures-png-damaged EXIT 2 ERR "^tarnwick render: --textures: cannot read badpng/roof.png: " NEEDS RENDER ARGS render --textures badpng -o badpng.png @M@ )
tarnwick_case( textures-and-flat EXIT 2 ERR "^tarnwick render: give one of --flat and --textures\n$" NEEDS RENDER ARGS render --flat --textures own @M@ )
tarnwick_case( textures-own EXIT 0 ERR "^wrote own.png: 640 x 480" NEEDS RENDER ARGS render --textures own -o own.png @M@ )
tarnwick_case( textures-walk EXIT 0 ERR "wrote own.gif: 5 frames of 64 x 48" NEEDS RENDER ARGS walk --textures own --max-moves 1 --size 64x48 -o own.gif @M@ )
tarnwick_case( textures-over-output EXIT 2 ERR "^tarnwick render: cannot write own/floor.png: it is an input of this command\n$" KEEP own/floor.png NEEDS RENDER ARGS render --textures own -o own/floor.png @M@ )
tarnwick_case( svg-flat EXIT 0 THEN "grep -q '<path' flat.svg && ! grep -q '<image' flat.svg" NEEDS RENDER ARGS render -o flat.svg @M@ )
tarnwick_case( flat EXIT 0 ERR "^wrote flat.png: 640 x 480" NEEDS RENDER ARGS render --flat -o flat.png @M@ )

# ---- the starter cast: the files examples/ ships, byte for byte, in every build ----
tarnwick_case( cast-no-folder EXIT 2 ERR "^tarnwick cast: cannot write into nowhere: no such folder\n$" NOFILE nowhere ARGS cast nowhere )
tarnwick_case( cast-over-read-only EXIT 2 ERR "^tarnwick cast: cannot write rocast[/\\\\]north.bmp: .*--force" KEEP rocast/north.bmp NOFILE rocast/floor.bmp ARGS cast rocast )
file( MAKE_DIRECTORY ${WORK_DIR}/cast )
execute_process( COMMAND ${EMULATOR} ${TARNWICK} cast cast WORKING_DIRECTORY ${WORK_DIR} ERROR_VARIABLE err RESULT_VARIABLE code )
file( GLOB shipped RELATIVE ${CMAKE_CURRENT_LIST_DIR}/../../examples/starter-cast ${CMAKE_CURRENT_LIST_DIR}/../../examples/starter-cast/*.bmp )
file( GLOB written RELATIVE ${WORK_DIR}/cast ${WORK_DIR}/cast/* )
if ( NOT code EQUAL 0 OR NOT err MATCHES "^wrote 8 pictures of 128 x 128 into cast: floor.bmp, roof.bmp, north.bmp, east.bmp, south.bmp, west.bmp, marked.bmp, exit.bmp\n$" OR NOT shipped STREQUAL written )
	string( APPEND failed "cast: exit ${code}, said ${err}, wrote ${written}, examples/starter-cast has ${shipped}\n" )
endif()
foreach ( picture ${shipped} )
	file( SHA256 ${CMAKE_CURRENT_LIST_DIR}/../../examples/starter-cast/${picture} want )
	file( SHA256 ${WORK_DIR}/cast/${picture} got )
	if ( NOT want STREQUAL got )
		string( APPEND failed "cast: ${picture} is not the one examples/starter-cast ships\n" )
	endif()
endforeach()

# ---- one tool chain: the compiler's session gives the records the renderer drew ----
if ( RENDER )
	foreach ( map m.txt big.txt )
		if ( map STREQUAL "big.txt" AND NOT NATIVE )
			continue()
		endif()
		execute_process( COMMAND ${EMULATOR} ${TARNWICK} maze ${map} --session --pos 7.5,3.5 --heading 10 -o view.ls
			WORKING_DIRECTORY ${WORK_DIR} ERROR_VARIABLE err RESULT_VARIABLE code )
		execute_process( COMMAND ${EMULATOR} ${TARNWICK} run --exact --check-leaks view.ls --module ${MODULE}
			WORKING_DIRECTORY ${WORK_DIR} OUTPUT_VARIABLE transcript ERROR_VARIABLE err2 RESULT_VARIABLE code2 )
		execute_process( COMMAND ${EMULATOR} ${TARNWICK} render ${map} --pos 7.5,3.5 --heading 10 --map -o view.png --records records.txt --module ${MODULE}
			WORKING_DIRECTORY ${WORK_DIR} OUTPUT_VARIABLE out ERROR_VARIABLE err3 RESULT_VARIABLE code3 )
		file( READ ${WORK_DIR}/records.txt records )
		if ( NOT code STREQUAL "0" OR NOT code2 STREQUAL "0" OR NOT code3 STREQUAL "0" OR NOT transcript STREQUAL records OR NOT records MATCHES "^-- \\[\\[#ID: " )
			string( APPEND failed "chain ${map}: maze exit ${code}, run exit ${code2}, render exit ${code3}: ${err}${err2}${err3}\n" )
		endif()
	endforeach()
endif()

# ---- every kind of output: written through, or replaced in its own folder ----
tarnwick_case( out-fifo EXIT 0 ERR "^wrote fifo: " THEN "test -p fifo && grep -q dimx fifo.out" SHELL ARGS "rm -f fifo; mkfifo fifo; cat fifo > fifo.out & @T@ maze -o fifo; wait" )
tarnwick_case( out-link-to-dev-null EXIT 0 THEN "test -L null-link && test -c /dev/null" SHELL ARGS "ln -sf /dev/null null-link; exec @T@ maze -q -o null-link" )
tarnwick_case( out-dev-null-nobody EXIT 0 THEN "test -c /dev/null" NEEDS ROOT SHELL ARGS "exec @NOBODY@ @T@ maze -q -o /dev/null" )
tarnwick_case( out-device-root EXIT 0 THEN "test -c device && test \"$(stat -c %t,%T device)\" = 1,3" NEEDS ROOT SHELL ARGS "rm -f device; mknod device c 1 3 && exec @T@ maze -q -o device" )
tarnwick_case( out-dev-stdout EXIT 0 OUT "^.#dimx: 15" ERR "^wrote /dev/stdout: " SHELL ARGS "@T@ maze -o /dev/stdout | cat" )
tarnwick_case( out-dev-fd EXIT 0 THEN "grep -q dimx fd3.txt" SHELL ARGS "exec @T@ maze -q -o /dev/fd/3 3> fd3.txt" )
tarnwick_case( out-dev-fd-closed EXIT 2 ERR "^tarnwick maze: cannot write /dev/fd/7: Bad file descriptor\n$" SHELL ARGS "exec @T@ maze -o /dev/fd/7 7>&-" )
tarnwick_case( out-process EXIT 0 THEN "test \"$(cat wc.txt)\" -gt 10000" SHELL ARGS "exec bash -c '@T@ maze -q -o >(wc -c > wc.txt); wait $!'" )
tarnwick_case( out-link EXIT 0 THEN "test -L link.txt && grep -q dimx linked.txt" SHELL ARGS "echo old > linked.txt; ln -sf linked.txt link.txt; exec @T@ maze -q -o link.txt" )
tarnwick_case( out-link-dangling EXIT 0 THEN "test -L dangling.txt && grep -q dimx made.txt" SHELL ARGS "rm -f made.txt; ln -sf made.txt dangling.txt; exec @T@ maze -q -o dangling.txt" )
tarnwick_case( out-link-other-folder EXIT 0 THEN "test -L away.txt && grep -q dimx folder/target.txt" SHELL ARGS "ln -sf folder/target.txt away.txt; exec @T@ maze -q -o away.txt" )
tarnwick_case( out-link-loop EXIT 2 ERR "^tarnwick maze: cannot write loop-a: Too many levels of symbolic links\n$" SHELL ARGS "ln -sf loop-b loop-a; ln -sf loop-a loop-b; exec @T@ maze -o loop-a" )
tarnwick_case( out-folder EXIT 2 ERR "^tarnwick maze: cannot write folder: Is a directory\n$" ARGS maze -o folder )
tarnwick_case( out-long-name-255 EXIT 0 THEN "test -f aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa.txt" ARGS maze -q -o aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa.txt )
tarnwick_case( out-nul EXIT 0 NEEDS WINDOWS ARGS maze -q -o NUL )
tarnwick_case( out-con EXIT 0 NEEDS WINDOWS ARGS maze -q -o CON )

# ---- Windows names as Windows reads them: \\?\ is a plain file, \\.\ a device, device names with extensions ----
string( REPLACE "/" "\\" verbatim "\\\\?\\Z:${WORK_DIR}" )
tarnwick_case( out-verbatim-nul EXIT 0 MAKES nul.txt NEEDS WINDOWS ARGS maze -q -o ${verbatim}\\nul.txt )
tarnwick_case( verbatim-over-input EXIT 2 ERR "it is an input of this command\n$" KEEP m.txt NEEDS WINDOWS ARGS maze m.txt -o ${verbatim}\\m.txt )
tarnwick_case( verbatim-input EXIT 2 ERR "^tarnwick maze: cannot write m.txt: it is an input of this command\n$" KEEP m.txt NEEDS WINDOWS ARGS maze ${verbatim}\\m.txt -o m.txt )
tarnwick_case( out-nul-extension EXIT 0 NOFILE nul.log NEEDS WINDOWS ARGS maze -q -o nul.log )
tarnwick_case( out-device-nul EXIT 0 NEEDS WINDOWS ARGS maze -q -o \\\\.\\NUL )
foreach ( device COM1 aux.txt LPT1 prn.log com9 CONIN$ \\\\.\\COM1 \\\\.\\PhysicalDrive0 )
	string( MAKE_C_IDENTIFIER "${device}" label )
	tarnwick_case( out-device-refused-${label} EXIT 2 ERR "^tarnwick maze: cannot write .*: it is (a serial port|a printer port|the console's input|a device), not a file\n$" NEEDS WINDOWS ARGS maze -q -o ${device} )
endforeach()

# ---- modes and owners ----
tarnwick_case( mode-special-bits EXIT 0 THEN "test \"$(stat -c %a suid.txt)\" = 755 && test \"$(stat -c %a sgid.txt)\" = 775" SHELL ARGS "echo x > suid.txt; chmod 4755 suid.txt; echo x > sgid.txt; chmod 3775 sgid.txt; @T@ maze -q -o suid.txt && exec @T@ maze -q -o sgid.txt" )
tarnwick_case( mode-new-umask EXIT 0 THEN "test \"$(stat -c %a umask.txt)\" = 640" SHELL ARGS "rm -f umask.txt; umask 027; exec @T@ maze -q -o umask.txt" )
tarnwick_case( mode-read-only EXIT 2 ERR "^tarnwick maze: cannot write ro.txt: it is read-only \\(--force replaces it\\)\n$" KEEP ro.txt ARGS maze -o ro.txt )
tarnwick_case( mode-read-only-forced EXIT 0 THEN "grep -q dimx ro-forced.txt && test \"$(stat -c %a ro-forced.txt)\" = 444" ARGS maze -q --force -o ro-forced.txt )
tarnwick_case( mode-read-only-nobody EXIT 2 ERR "cannot write nobody/theirs.txt: it is read-only" KEEP nobody/theirs.txt NEEDS ROOT SHELL ARGS "exec @NOBODY@ @T@ maze -o nobody/theirs.txt" )
tarnwick_case( owner-kept EXIT 0 THEN "test \"$(stat -c %u:%g owned.txt)\" = 65534:65534" NEEDS ROOT SHELL ARGS "echo x > owned.txt; chown 65534:65534 owned.txt; exec @T@ maze -q -o owned.txt" )
tarnwick_case( owner-not-kept EXIT 0 ERR "^tarnwick maze: note: the new nobody/roots.txt belongs to uid 65534 and gid 65534: its owner \\(uid 0, gid 0\\) could not be kept\n$" THEN "test \"$(stat -c %u:%a nobody/roots.txt)\" = 65534:666" NEEDS ROOT SHELL ARGS "exec @NOBODY@ @T@ maze -q -o nobody/roots.txt" )
tarnwick_case( closed-folder-in-place EXIT 0 ERR "^tarnwick maze: note: closed/open.txt is written in place: its folder cannot be written" THEN "grep -q dimx closed/open.txt && test \"$(stat -c %u closed/open.txt)\" = 0" NEEDS ROOT SHELL ARGS "exec @NOBODY@ @T@ maze -q -o closed/open.txt" )
tarnwick_case( closed-folder-new EXIT 2 ERR "^tarnwick maze: cannot write closed/new.txt: Permission denied\n$" NOFILE closed/new.txt NEEDS ROOT SHELL ARGS "exec @NOBODY@ @T@ maze -q -o closed/new.txt" )
# a permission failure is exit 2 however it is found: the folder unwritable, or not even searchable
tarnwick_case( unsearchable-folder EXIT 2 ERR "^tarnwick maze: cannot write hidden/x.txt: Permission denied\n$" NEEDS ROOT SHELL ARGS "mkdir -p hidden && chmod 700 hidden && exec @NOBODY@ @T@ maze -q -o hidden/x.txt" )
tarnwick_case( closed-folder-frames EXIT 2 ERR "^tarnwick walk: cannot write closed/f00.png: Permission denied\n$" NOFILE closed/f00.png NEEDS ROOT RENDER SHELL ARGS "exec @NOBODY@ @T@ walk --max-moves 1 --size 32x24 -q -o closed/f%02d.png @M@" )

# ---- nothing widened: a replaced file keeps its ACL and extended attributes ----
set( keeps_attributes "getfacl -cp @F@ | grep -qx user:nobody:rw- && getfacl -cp @F@ | grep -qx group:nogroup:--- && test \"$(getfattr --only-values -n user.origin @F@)\" = kept && grep -q dimx @F@" )
string( REPLACE "@F@" "acl.txt" then "${keeps_attributes}" )
tarnwick_case( acl-xattr-kept EXIT 0 THEN "${then}" NEEDS NATIVE SHELL
	ARGS "echo x > acl.txt; setfacl -m u:nobody:rw,g:nogroup:- acl.txt && setfattr -n user.origin -v kept acl.txt && exec @T@ maze -q -o acl.txt" )
string( REPLACE "@F@" "nobody/acl.txt" then "${keeps_attributes}" )
tarnwick_case( acl-xattr-kept-nobody EXIT 0 THEN "${then}" NEEDS ROOT SHELL
	ARGS "echo x > nobody/acl.txt; chown nobody:nogroup nobody/acl.txt && setfacl -m u:nobody:rw,g:nogroup:- nobody/acl.txt && setfattr -n user.origin -v kept nobody/acl.txt && exec @NOBODY@ @T@ maze -q -o nobody/acl.txt" )

# ---- another process's descriptor is written through, at its end, never replaced ----
tarnwick_case( out-proc-other-fd EXIT 0 THEN "head -n 1 procfd.txt | grep -qx 'first line' && grep -q dimx procfd.txt && test \"$(cat procfd.ino)\" = \"$(stat -c %i procfd.txt)\"" NEEDS NATIVE SHELL
	ARGS "echo 'first line' > procfd.txt; stat -c %i procfd.txt > procfd.ino; sleep 60 >> procfd.txt & p=$!; ln -sf /proc/$p/fd/1 procfd-link; @T@ maze -q -o /proc/$p/fd/1 && @T@ maze -q -o procfd-link; r=$?; kill $p; exit $r" )
tarnwick_case( out-proc-thread-self EXIT 0 THEN "grep -q dimx ts.txt" NEEDS NATIVE SHELL ARGS "exec @T@ maze -q -o /proc/thread-self/fd/3 3> ts.txt" )
tarnwick_case( out-proc-own-pid EXIT 0 THEN "grep -q dimx own.txt" NEEDS NATIVE SHELL ARGS "exec sh -c 'exec @T@ maze -q -o /proc/$$/fd/3' 3> own.txt" )
tarnwick_case( same-proc-fd-input EXIT 2 ERR "^tarnwick maze: cannot write /proc/[0-9]+/fd/3: it is an input of this command\n$" KEEP m.txt NEEDS NATIVE SHELL
	ARGS "sleep 60 3< m.txt & p=$!; @T@ maze m.txt -o /proc/$p/fd/3; r=$?; kill $p; exit $r" )

# ---- one FIFO is one output ----
tarnwick_case( same-fifo-twice EXIT 2 ERR "^tarnwick render: cannot write fifo2: it is the same file as fifo-link.png, another output of this command\n$" NEEDS RENDER NATIVE SHELL
	ARGS "rm -f fifo2; mkfifo fifo2; ln -sf fifo2 fifo-link.png; exec timeout 20 @T@ render --records fifo2 -o fifo-link.png @M@" )

# ---- a file mounted over its name is written in place ----
tarnwick_case( out-bind-mount EXIT 0 ERR "^tarnwick maze: note: bound.txt is written in place: it is a mount point, which cannot be replaced, so a failure would leave it incomplete\n$" THEN "grep -q dimx bind-source.txt && ! grep -q dimx bound.txt" NEEDS ROOT SHELL
	ARGS "echo source > bind-source.txt; echo target > bound.txt; mount --bind bind-source.txt bound.txt || exit 9; @T@ maze -q -o bound.txt; r=$?; umount bound.txt; exit $r" )

# ---- a temporary file of a killed run: removed when its process is gone and it is older than the run ----
tarnwick_case( stale-temporary EXIT 0 ERR "^tarnwick maze: note: removed \\./\\.tw4194305-AbCdEf, a temporary file left by an earlier run that was stopped\n$" THEN "test ! -e .tw4194305-AbCdEf && test -e .tw1-AbCdEf && test -e .twnotours && rm .tw1-AbCdEf .twnotours" NEEDS NATIVE SHELL
	ARGS "printf x > .tw4194305-AbCdEf; printf x > .tw1-AbCdEf; printf x > .twnotours; touch -d 2000-01-01 .tw4194305-AbCdEf .tw1-AbCdEf .twnotours; exec @T@ maze -q -o stale.txt" )
# the same without a shell, so under Wine too: a number no process has natively (pid_max is at most
# 4194304), nor under Wine, against the driver's own, alive while the program runs (it fails when its file goes)
tarnwick_case( stale-temporary-no-shell EXIT 0 ERR "^tarnwick maze: note: removed \\.[/\\\\]\\.tw4194304-AbCdEf, a temporary file left by an earlier run that was stopped\n$"
	NOFILE .tw4194304-AbCdEf OLD .tw4194304-AbCdEf LIVE ARGS maze -q -o stale-no-shell.txt )

# ---- a signal leaves neither the target nor a temporary file (the case checks for .tw*) ----
foreach ( sig TERM HUP INT )
	tarnwick_case( signal-${sig} EXIT 0 NOFILE sig.gif NEEDS RENDER SHELL
		ARGS "exec bash -c 'set -m; @T@ walk big.txt --max-moves 100000 -q -o sig.gif @M@ & sleep 1; kill -${sig} $!; wait $!; test $? -gt 128'" )
endforeach()
tarnwick_case( signal-frames EXIT 0 THEN "test -z \"$(ls -A sigframes)\"" NEEDS RENDER SHELL
	ARGS "mkdir -p sigframes; exec bash -c 'set -m; @T@ walk big.txt --max-moves 100000 -q -o sigframes/f%06d.png @M@ & sleep 1; kill -TERM $!; wait $!; test $? -gt 128 && rm -f sigframes/f*.png'" )

# ---- the same file twice, by any name, is refused before any work ----
tarnwick_case( same-records-picture EXIT 2 ERR "^tarnwick render: cannot write x.png: it is the same file as x.png, another output of this command\n$" NOFILE x.png NEEDS RENDER ARGS render m.txt --records x.png -o x.png @M@ )
tarnwick_case( same-records-picture-names EXIT 2 ERR "^tarnwick render: cannot write \\./y.png: it is the same file as folder/\\.\\./y.png, another output" NOFILE y.png NEEDS RENDER ARGS render --records ./y.png -o folder/../y.png @M@ )
tarnwick_case( same-stdin EXIT 2 ERR "^tarnwick maze: cannot write m.txt: it is the standard input of this command\n$" KEEP m.txt STDIN m.txt ARGS maze - -o m.txt )
tarnwick_case( same-stdout-append EXIT 2 ERR "^tarnwick maze: cannot write standard output: it is an input of this command\n$" KEEP m.txt STDOUT m.txt APPEND ARGS maze m.txt -o - )
tarnwick_case( same-stdin-stdout EXIT 2 ERR "^tarnwick maze: cannot write standard output: it is the standard input of this command\n$" KEEP m.txt STDIN m.txt STDOUT m.txt APPEND ARGS maze - -o - )
tarnwick_case( same-stdin-records EXIT 2 ERR "^tarnwick render: cannot write m.txt: it is the standard input of this command\n$" KEEP m.txt NOFILE x.png NEEDS RENDER STDIN m.txt ARGS render - --records m.txt -o x.png @M@ )
tarnwick_case( same-hard-link EXIT 2 ERR "^tarnwick maze: cannot write m-hard.txt: it is an input of this command\n$" KEEP m.txt SHELL ARGS "rm -f m-hard.txt; ln m.txt m-hard.txt; exec @T@ maze m.txt -o m-hard.txt" )
tarnwick_case( same-symlink EXIT 2 ERR "^tarnwick maze: cannot write m-link.txt: it is an input of this command\n$" KEEP m.txt SHELL ARGS "ln -sf m.txt m-link.txt; exec @T@ maze m.txt -o m-link.txt" )
tarnwick_case( same-frame EXIT 2 ERR "^tarnwick walk: cannot write f02.png: it is an input of this command\n$" KEEP f02.png NOFILE f00.png NEEDS RENDER ARGS walk f02.png --size 32x24 -o f%02d.png @M@ )
# every frame is checked before the first is written: a later one linked to the map, or in a missing folder
tarnwick_case( same-frame-link EXIT 2 ERR "^tarnwick walk: cannot write lf03.png: it is an input of this command\n$" KEEP m.txt NOFILE lf00.png NEEDS RENDER NATIVE SHELL
	ARGS "ln -sf m.txt lf03.png; exec @T@ walk m.txt --max-moves 2 --frames-per-move 4 --size 32x24 -o lf%02d.png @M@" )
tarnwick_case( frame-folder-missing EXIT 2 ERR "^tarnwick walk: cannot write fr1/x.png: No such file or directory\n$" NOFILE fr0/x.png NEEDS RENDER NATIVE SHELL
	ARGS "mkdir -p fr0; exec @T@ walk --max-moves 2 --size 32x24 -o fr%d/x.png @M@" )
tarnwick_case( same-stdout-twice EXIT 2 ERR "^tarnwick render: the picture and the records cannot both go to standard output\n$" NEEDS RENDER ARGS render -o - --records - @M@ )

# ---- bounds: checked as numbers before any conversion, the option named, before input is read ----
foreach ( size nanxnan infxinf 1e300x2 2147483648x2 -5x-5 2.5x4 )
	tarnwick_case( size-${size} EXIT 2 ERR "^tarnwick maze: --size must be whole numbers from 2x2 to 8192x8192\n$" ARGS maze --session --size ${size} )
endforeach()
tarnwick_case( size-form EXIT 2 ERR "^tarnwick maze: --size must be WxH, e.g. 640x480\n$" ARGS maze --session --size 1e400x2 )
foreach ( scale 1e-39 1e-45 0 -1 1e9 nan )
	tarnwick_case( scale-${scale} EXIT 2 ERR "^tarnwick maze: --scale must be from 1e-38 to below 1e9\n$" ARGS maze --scale ${scale} )
endforeach()
tarnwick_case( height-tiny EXIT 2 ERR "^tarnwick maze: --height must be from 1e-38 to below 1e9\n$" ARGS maze --height 1e-39 )
foreach ( fov 1e-320 0 180 nan -1 )
	tarnwick_case( fov-${fov} EXIT 2 ERR "^tarnwick maze: --fov must be from 0.001 to below 180\n$" ARGS maze --fov ${fov} )
endforeach()
tarnwick_case( heading-huge EXIT 2 ERR "^tarnwick maze: --heading must be a finite number below 1e9 in size\n$" ARGS maze --heading 1e300 )
tarnwick_case( pos-outside EXIT 2 ERR "^tarnwick maze: --pos: camera position must lie within the grid" ARGS maze --pos 100,100 )
tarnwick_case( rays-zero EXIT 2 ERR "^tarnwick maze: --rays must be from 1 to 100000\n$" ARGS maze --rays 0 )
tarnwick_case( options-before-input EXIT 2 ERR "^tarnwick maze: --size must be whole numbers" SHELL ARGS "exec @T@ maze --session --size 0x0 - < /dev/zero" )
tarnwick_case( fp-env-before-input EXIT 2 ERR "^tarnwick run: --fp-env: no floating-point environment \"bogus\"" SHELL ARGS "exec @T@ run --fp-env bogus - < /dev/zero" )
foreach ( stage 0x0 0x480 640x0 )
	tarnwick_case( stage-${stage} EXIT 2 ERR "^tarnwick run: --stage: must be WxH, two whole numbers other than 0" ARGS run --stage ${stage} one.ls )
endforeach()
# one rule for every number's value: empty, or with a blank before or after it, refused with the option named
foreach ( option "maze --scale" "maze --height" "maze --floor-member" "maze --exit-member" "maze --pos" "maze --heading" "maze --fov"
		"maze --rays" "maze --size" "maze --eye" "walk --frames-per-move" "walk --frames-per-turn" "walk --max-moves" "walk --delay"
		"run --stage" "run --fail-alloc" "run --fail-value" "run --hollow-conversion" )
	string( REPLACE " " ";" words "${option}" )
	list( GET words 0 command )
	list( GET words 1 name )
	set( needs "" )
	set( script "" )
	if ( command STREQUAL "walk" )
		set( needs NEEDS RENDER )
	elseif ( command STREQUAL "run" )
		set( script one.ls )
	endif()
	tarnwick_case( blank-value${name} EXIT 2 ERR "^tarnwick ${command}: ${name}: the value is empty\n" ${needs} SHELL ARGS "exec @T@ ${command} ${name} '' ${script}" )
	foreach ( padded " 1" "1 " "	2" )
		string( MAKE_C_IDENTIFIER "${padded}" label )
		tarnwick_case( padded-value${name}${label} EXIT 2 ERR "^tarnwick ${command}: ${name}: '${padded}' has a blank before or after it\n" ${needs} ARGS ${command} ${name} "${padded}" ${script} )
	endforeach()
endforeach()
# an option a form does not use is refused; a name that says no format takes --format's, or PNG
tarnwick_case( maze-size-lingo EXIT 2 ERR "^tarnwick maze: --size sets the stage of --session; --lingo has none\n" ARGS maze --size 800x600 )
tarnwick_case( maze-size-json EXIT 2 ERR "^tarnwick maze: --size sets the stage of --session; --json has none\n" ARGS maze --json --size 800x600 )
tarnwick_case( maze-size-session EXIT 0 OUT "setPortParameters\\(400.0, 300.0, 400.0\\)" ARGS maze --session --size 800x600 )
tarnwick_case( render-dev-null EXIT 0 ERR "^wrote /dev/null: 640 x 480" NEEDS RENDER NATIVE ARGS render -o /dev/null )
tarnwick_case( render-format-stdout EXIT 0 OUT "^<\\?xml" NEEDS RENDER ARGS render -q --format svg -o - )
tarnwick_case( render-format-device EXIT 0 OUT "^<\\?xml" NEEDS RENDER NATIVE ARGS render -q --format SVG -o /dev/stdout )
tarnwick_case( render-format-disagrees EXIT 2 ERR "^tarnwick render: -o disagrees.png names PNG and --format svg\n" NOFILE disagrees.png NEEDS RENDER ARGS render --format svg -o disagrees.png )
tarnwick_case( render-format-unknown EXIT 2 ERR "^tarnwick render: --format: 'gif' is not one of png, svg\n" NEEDS RENDER ARGS render --format gif )
tarnwick_case( walk-dev-null EXIT 0 NEEDS RENDER NATIVE ARGS walk -q --max-moves 1 -o /dev/null )

# the argument library's remaining complaints in the program's words
tarnwick_case( option-twice EXIT 2 ERR "^tarnwick maze: --fov: given more than once\n" ARGS maze --fov 3 --fov 4 )
tarnwick_case( option-twice-run EXIT 2 ERR "^tarnwick run: --door: given more than once\n" ARGS run --door c --door host one.ls )
tarnwick_case( door-word EXIT 2 ERR "^tarnwick run: --door: 'z' is not one of host, c\n" ARGS run --door z one.ls )
tarnwick_case( module-empty-run EXIT 2 ERR "^tarnwick run: --module: the module name is empty\n" SHELL ARGS "exec @T@ run --module '' one.ls" )
tarnwick_case( module-empty-render EXIT 2 ERR "^tarnwick render: --module: the module name is empty\n" NEEDS RENDER SHELL ARGS "exec @T@ render --module ''" )

# ---- a leading byte-order mark ----
tarnwick_case( bom-map EXIT 0 OUT "^.#dimx: 15, " SHELL ARGS "printf '\\357\\273\\277' > bom.txt; cat m.txt >> bom.txt; exec @T@ maze bom.txt" )
tarnwick_case( bom-map-error EXIT 2 ERR "^tarnwick maze: bom-bad.txt:2:3: unknown character 'q'" SHELL ARGS "printf '\\357\\273\\277####\\n#.q#\\n####\\n' > bom-bad.txt; exec @T@ maze bom-bad.txt" )
tarnwick_case( bom-script EXIT 0 OUT "^-- 1\n$" SHELL ARGS "printf '\\357\\273\\277put 1\\n' > bom.ls; exec @T@ run @M@ bom.ls" )

# ---- standard output: every write checked ----
foreach ( args "--help" "--version" "help" "help maze" "maze --help" "run --help" )
	string( REPLACE " " "-" label "${args}" )
	tarnwick_case( stdout-full${label} EXIT 1 ERR "^tarnwick( maze| run)?: cannot write standard output: " SHELL ARGS "exec @T@ ${args} > /dev/full" )
endforeach()

# ---- one way of speaking ----
tarnwick_case( help-run-usage EXIT 0 OUT "Usage: tarnwick run \\[OPTIONS\\] FILE" ARGS help run )
tarnwick_case( help-unknown EXIT 2 ERR "^tarnwick: unknown command 'frob'\n" ARGS help frob )
tarnwick_case( cli-conversion EXIT 2 ERR "^tarnwick maze: --rays: 'abc' is not a valid value\nRun 'tarnwick maze --help'" ARGS maze --rays abc )
tarnwick_case( cli-extra EXIT 2 ERR "^tarnwick maze: unexpected argument 'b.txt'\n" ARGS maze a.txt b.txt )
tarnwick_case( cli-missing-value EXIT 2 ERR "^tarnwick maze: --size needs a value\n" ARGS maze --size )
tarnwick_case( cli-required EXIT 2 ERR "^tarnwick run: FILE is required\n" ARGS run )
tarnwick_case( cli-validator EXIT 2 ERR "^tarnwick run: --fail-alloc: must be a count from 1 to 18446744073709551615\n" ARGS run --fail-alloc 0 one.ls )
tarnwick_case( map-stdin-name EXIT 2 ERR "^tarnwick maze: standard input:2:3: unknown character 'q'" STDIN unknown.txt ARGS maze - )
tarnwick_case( script-stdin-name EXIT 2 ERR "^tarnwick run: standard input:1:1: syntax error: " SHELL ARGS "echo 'x ]' | exec @T@ run @M@ -" )
tarnwick_case( summary-on-stderr EXIT 0 OUT "^$" ERR "^wrote s.txt: 15 x 11 cells, 268 vertices, 270 quads \\(132 walls\\)\n$" ARGS maze -o s.txt )
tarnwick_case( quiet EXIT 0 OUT "^$" ERR "^$" ARGS maze -q -o q.txt )
tarnwick_case( heading-rounded EXIT 0 OUT "^$" ERR "^wrote h.png: 640 x 480, camera at \\(2.5, 10.5\\) heading 60; " NEEDS RENDER ARGS render --heading 420 -o h.png @M@ )
tarnwick_case( plural-one EXIT 0 ERR "; 1 quad returned, " NEEDS RENDER ARGS render --pos 7.5,4.5 --heading 90 --fov 0.01 --rays 1 -o one.png @M@ )
tarnwick_case( walk-quiet EXIT 0 ERR "^$" NEEDS RENDER ARGS walk --max-moves 1 --size 32x24 -q -o quiet.gif @M@ )

# ---- a reader that goes away: one message, whichever command writes ----
foreach ( command "walk --max-moves 30 --size 64x48 -q" "render --size 640x480" )
	string( REGEX MATCH "^[a-z]+" label "${command}" )
	tarnwick_case( broken-pipe-${label} EXIT 1 ERR "^tarnwick ${label}: cannot write standard output: Broken pipe\n$" NEEDS RENDER SHELL
		ARGS "exec bash -c 'trap \"\" PIPE; @T@ ${command} -o - @M@ | head -c 1 > /dev/null; exit $\{PIPESTATUS[0]\}'" )
endforeach()

# ---- walk -o - streams: the first bytes come long before the walk could end ----
tarnwick_case( walk-streams EXIT 0 OUT "^GIF89a$" NEEDS RENDER SHELL ARGS "timeout 60 @T@ walk big.txt --max-moves 100000 -q -o - @M@ | head -c 6" )

if ( failed )
	message( FATAL_ERROR "${failed}" )
endif()
