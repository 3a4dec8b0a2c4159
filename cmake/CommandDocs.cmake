# The man page and the bash completion of tarnwick, made from the program's
# own help at build time, so that they say what the program does:
#   cmake -DTARNWICK=path/to/tarnwick -DVERSION=1.0.0 -DOUT=dir -P CommandDocs.cmake
# writes OUT/tarnwick.1, a man page (a synopsis per command, its usage line
# of --help; each command's options as tagged paragraphs, which man wraps to
# the terminal; the exit status) and OUT/tarnwick.bash, the completion: the
# commands, each command's options, and after an option its values: the
# words of a {a,b} type, nothing for a number, file names for a TEXT.

cmake_minimum_required( VERSION 3.25 )

function( help_of out )
	execute_process( COMMAND ${TARNWICK} help ${ARGN} OUTPUT_VARIABLE text RESULT_VARIABLE code )
	if ( NOT code STREQUAL "0" )
		message( FATAL_ERROR "tarnwick help ${ARGN} failed (${code})" )
	endif()
	set( ${out} "${text}" PARENT_SCOPE )
endfunction()

# text as roff: backslashes and minus signs escaped, no line taken for a request
function( roff out text )
	string( REPLACE "\\" "\\e" text "${text}" )
	string( REPLACE "-" "\\-" text "${text}" )
	string( REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" text "${text}" )
	set( ${out} "${text}" PARENT_SCOPE )
endfunction()

# the first line of VAR into OUT, the rest left in VAR (not a list: CMake
# joins list elements between brackets, and the help has "[map]")
macro( pop_line var out )
	string( FIND "${${var}}" "\n" at_ )
	if ( at_ EQUAL -1 )
		set( ${out} "${${var}}" )
		set( ${var} "" )
	else()
		string( SUBSTRING "${${var}}" 0 ${at_} ${out} )
		math( EXPR at_ "${at_} + 1" )
		string( SUBSTRING "${${var}}" ${at_} -1 ${var} )
	endif()
endmacro()

help_of( top )
# the commands: the lines under "Commands:" of the program's help, "  NAME  what it does"
string( FIND "${top}" "\nCommands:\n" at )
if ( at EQUAL -1 )
	message( FATAL_ERROR "no commands in the help of tarnwick:\n${top}" )
endif()
string( SUBSTRING "${top}" ${at} -1 rest )
string( REGEX MATCHALL "\n  [a-z]+ +[^\n]+" lines "${rest}" )
set( commands "" )
foreach ( line ${lines} )
	string( REGEX MATCH "^\n  ([a-z]+) +(.*)$" _ "${line}" )
	list( APPEND commands ${CMAKE_MATCH_1} )
endforeach()
pop_line( top description )

set( synopsis "" )
set( sections "" )
set( completion "" )
foreach ( command ${commands} )
	help_of( help ${command} )
	set( rest "${help}" )
	pop_line( rest what )
	roff( what "${what}" )
	string( APPEND sections ".SS \"tarnwick ${command}\"\n${what}\n" )
	set( options "" )
	set( words "" )
	set( numbers "" )
	while ( NOT rest STREQUAL "" )
		pop_line( rest line )
		if ( line MATCHES "^Usage: (.*)$" )
			roff( usage "${CMAKE_MATCH_1}" )
			string( APPEND synopsis "${usage}\n.br\n" )
		elseif ( line MATCHES "^(Positionals|Options):$" )
			string( APPEND sections ".PP\n${CMAKE_MATCH_1}:\n" )
		elseif ( line MATCHES "^  ([^ ]+)( ([^ ]+))?( REQUIRED)?( +(.*))?$" )
			# "  -o,--output TEXT=view.png   image file ..."; a long name has its text on the next line
			set( names "${CMAKE_MATCH_1}" )
			set( type "${CMAKE_MATCH_3}" )
			set( required "${CMAKE_MATCH_4}" )
			set( text "${CMAKE_MATCH_6}" )
			if ( text STREQUAL "" AND rest MATCHES "^      +([^\n]*)" )
				set( text "${CMAKE_MATCH_1}" )
				pop_line( rest _ )
			endif()
			roff( tag "${names}" )
			roff( typeText "${type}${required}" )
			roff( text "${text}" )
			string( APPEND sections ".TP\n\\fB${tag}\\fR ${typeText}\n${text}\n" )
			if ( names MATCHES "^-" )
				string( REPLACE "," ";" names "${names}" )
				list( APPEND options ${names} )
				list( JOIN names "|" alternatives )
				string( REGEX REPLACE "=.*$" "" type "${type}" )
				if ( type MATCHES ":\\{(.*)\\}$" )
					string( REPLACE "," " " values "${CMAKE_MATCH_1}" )
					string( APPEND words "\t\t\t\t${alternatives}) COMPREPLY=( \$( compgen -W '${values}' -- \"\$cur\" ) ); return ;;\n" )
				elseif ( NOT type STREQUAL "" AND NOT type STREQUAL "TEXT" )
					list( APPEND numbers ${alternatives} )
				endif()
			endif()
		elseif ( NOT line STREQUAL "" AND NOT line MATCHES "^Exit status" )
			roff( line "${line}" )
			string( APPEND sections "${line}\n" )
		endif()
	endwhile()
	list( JOIN options " " options )
	list( JOIN numbers "|" numbers )
	string( APPEND completion "\t\t${command})\n\t\t\toptions='${options}'\n\t\t\tcase \$prev in\n${words}" )
	if ( numbers )
		string( APPEND completion "\t\t\t\t${numbers}) COMPREPLY=(); return ;;\n" )
	endif()
	string( APPEND completion "\t\t\tesac ;;\n" )
endforeach()

roff( description "${description}" )
set( page ".TH TARNWICK 1 \"\" \"tarnwick ${VERSION}\" \"User Commands\"\n" )
string( APPEND page ".SH NAME\ntarnwick \\- session runner and tools for the Tarnwick plug-in\n" )
string( APPEND page ".SH SYNOPSIS\n.nf\n${synopsis}.fi\n" )
string( APPEND page ".SH DESCRIPTION\n${description}\n.PP\nEvery command takes \\-h, \\-\\-help and \\-V, \\-\\-version; \\fBtarnwick help\\fR \\fICOMMAND\\fR is \\fBtarnwick\\fR \\fICOMMAND\\fR \\-\\-help.\n" )
string( APPEND page ".SH COMMANDS\n${sections}" )
string( APPEND page ".SH \"EXIT STATUS\"\n0 done; 1 the job failed at run time; 2 bad input or usage; 3 run \\-\\-check\\-leaks found something alive.\n" )
string( APPEND page ".SH FILES\nThe plug-in module is loaded from the folder of the program unless \\-\\-module names another.\n" )
file( WRITE ${OUT}/tarnwick.1 "${page}" )

list( JOIN commands " " commandWords )
file( WRITE ${OUT}/tarnwick.bash "# bash completion of tarnwick, made from its help at build time
_tarnwick() {
	local cur=\${COMP_WORDS[COMP_CWORD]} prev=\${COMP_WORDS[COMP_CWORD-1]} options
	if [ \"\$COMP_CWORD\" -eq 1 ]; then
		COMPREPLY=( \$( compgen -W '${commandWords} --help --version' -- \"\$cur\" ) )
		return
	fi
	case \${COMP_WORDS[1]} in
		help) COMPREPLY=( \$( compgen -W '${commandWords}' -- \"\$cur\" ) ); return ;;
${completion}		*) return ;;
	esac
	if [[ \$cur == -* ]]; then
		COMPREPLY=( \$( compgen -W \"\$options\" -- \"\$cur\" ) )
	else
		COMPREPLY=( \$( compgen -f -- \"\$cur\" ) )
	fi
}
complete -o filenames -F _tarnwick tarnwick
" )
