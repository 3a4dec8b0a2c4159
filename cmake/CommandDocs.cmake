# The man page and the bash completion of tarnwick, made from the program's
# own help at build time, so that they say what the program does:
#   cmake -DTARNWICK=path/to/tarnwick -DVERSION=1.0.0 -DOUT=dir -P CommandDocs.cmake
# writes OUT/tarnwick.1 (every command's help, and the exit status) and
# OUT/tarnwick.bash (the commands and each command's options).

cmake_minimum_required( VERSION 3.25 )

function( help_of out )
	execute_process( COMMAND ${TARNWICK} help ${ARGN} OUTPUT_VARIABLE text RESULT_VARIABLE code )
	if ( NOT code STREQUAL "0" )
		message( FATAL_ERROR "tarnwick help ${ARGN} failed (${code})" )
	endif()
	set( ${out} "${text}" PARENT_SCOPE )
endfunction()

# text as lines of roff: backslashes and minus signs escaped, no line taken for a request
function( roff out text )
	string( REPLACE "\\" "\\e" text "${text}" )
	string( REPLACE "-" "\\-" text "${text}" )
	string( REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" text "${text}" )
	set( ${out} "${text}" PARENT_SCOPE )
endfunction()

help_of( top )
# the commands: the lines under "commands:" of the program's help, "  NAME  what it does"
string( REGEX MATCHALL "\n  [a-z]+ +[^\n]+" lines "${top}" )
set( commands "" )
set( summary "" )
foreach ( line ${lines} )
	string( REGEX MATCH "^\n  ([a-z]+) +(.*)$" _ "${line}" )
	list( APPEND commands ${CMAKE_MATCH_1} )
	roff( what "${CMAKE_MATCH_2}" )
	string( APPEND summary ".TP\n.B ${CMAKE_MATCH_1}\n${what}\n" )
endforeach()
if ( NOT commands )
	message( FATAL_ERROR "no commands in the help of tarnwick:\n${top}" )
endif()

set( page ".TH TARNWICK 1 \"\" \"tarnwick ${VERSION}\" \"User Commands\"\n" )
string( APPEND page ".SH NAME\ntarnwick \\- session runner and tools for the Tarnwick plug-in\n" )
string( APPEND page ".SH SYNOPSIS\n.B tarnwick\n.I COMMAND\n[\\fIOPTIONS\\fR] [\\fIFILE\\fR]\n.br\n.B tarnwick help\n[\\fICOMMAND\\fR]\n" )
string( APPEND page ".SH COMMANDS\n${summary}" )
set( completion "" )
foreach ( command ${commands} )
	help_of( help ${command} )
	roff( text "${help}" )
	string( APPEND page ".SH \"TARNWICK ${command}\"\n.nf\n${text}.fi\n" )
	# every option the help names: "  -o,--output TEXT" gives -o and --output
	string( REGEX MATCHALL "\n  +-[-a-zA-Z0-9,]+" names "${help}" )
	set( options "" )
	foreach ( name ${names} )
		string( STRIP "${name}" name )
		string( REPLACE "," ";" name "${name}" )
		list( APPEND options ${name} )
	endforeach()
	list( JOIN options " " options )
	string( APPEND completion "\t\t${command}) options='${options}' ;;\n" )
endforeach()
string( APPEND page ".SH \"EXIT STATUS\"\n0 done; 1 the job failed at run time; 2 bad input or usage; 3 run \\-\\-check\\-leaks found something alive.\n" )
string( APPEND page ".SH FILES\nThe plug-in module is loaded from the folder of the program unless \\-\\-module names another.\n" )
file( WRITE ${OUT}/tarnwick.1 "${page}" )

list( JOIN commands " " commandWords )
file( WRITE ${OUT}/tarnwick.bash "# bash completion of tarnwick, made from its help at build time
_tarnwick() {
	local cur=\${COMP_WORDS[COMP_CWORD]} options
	if [ \"\$COMP_CWORD\" -eq 1 ]; then
		COMPREPLY=( \$( compgen -W '${commandWords} help --help --version' -- \"\$cur\" ) )
		return
	fi
	case \${COMP_WORDS[1]} in
${completion}		help) COMPREPLY=( \$( compgen -W '${commandWords}' -- \"\$cur\" ) ); return ;;
		*) return ;;
	esac
	if [[ \$cur == -* ]]; then
		COMPREPLY=( \$( compgen -W \"\$options\" -- \"\$cur\" ) )
	else
		COMPREPLY=( \$( compgen -f -- \"\$cur\" ) )
	fi
}
complete -o filenames -F _tarnwick tarnwick
" )
