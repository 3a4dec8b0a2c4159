# The man page and the completion made by CommandDocs.cmake, as a user meets
# them: the page set by nroff at 80 columns has no longer line, its synopsis
# is each command's usage line of --help, it has a section per command; the
# completion completes the commands (help among them), an option, an
# option's words, nothing after a number, and file names after a file.
#   cmake -DTARNWICK= -DDOCS=dir -P CommandDocsTest.cmake
set( failed "" )
find_program( GROFF groff REQUIRED )	# groff-base, as man sets pages
execute_process( COMMAND ${GROFF} -man -rLL=80n -Tascii -P-cbu ${DOCS}/tarnwick.1 OUTPUT_VARIABLE page RESULT_VARIABLE code )
if ( NOT code EQUAL 0 )
	string( APPEND failed "groff failed on tarnwick.1\n" )
endif()
string( REGEX MATCHALL "[^\n]+" lines "${page}" )
foreach ( line IN LISTS lines )
	string( LENGTH "${line}" n )
	if ( n GREATER 80 )
		string( APPEND failed "a line of ${n} columns: ${line}\n" )
	endif()
endforeach()
foreach ( command run maze cast render walk help )
	execute_process( COMMAND ${TARNWICK} help ${command} OUTPUT_VARIABLE help )
	string( REGEX MATCH "Usage: ([^\n]*)" _ "${help}" )
	string( FIND "${page}" "SYNOPSIS\n" at )
	string( SUBSTRING "${page}" ${at} 400 synopsis )
	string( FIND "${synopsis}" "       ${CMAKE_MATCH_1}\n" found )
	if ( found EQUAL -1 )
		string( APPEND failed "the synopsis has no line '${CMAKE_MATCH_1}' as tarnwick help ${command} says\n" )
	endif()
	string( FIND "${page}" "\n   tarnwick ${command}\n" found )
	if ( found EQUAL -1 )
		string( APPEND failed "no section for tarnwick ${command}\n" )
	endif()
endforeach()

# word... | what the completion offers for the last word
set( cases
	"he|help"
	"walk --no-c|--no-clip"
	"run --door |host c"
	"run --fp-env round|round-down round-up"
	"render --fov |"
	"render --size |"
	"walk --delay |"
	"run --stage |" )
foreach ( c IN LISTS cases )
	string( REPLACE "|" ";" c "${c}" )
	list( GET c 0 words )
	list( LENGTH c n )
	set( expected "" )
	if ( n GREATER 1 )
		list( GET c 1 expected )
	endif()
	execute_process( COMMAND bash -c "source '${DOCS}/tarnwick.bash'; COMP_WORDS=(tarnwick ${words}); [[ '${words}' == *' ' ]] && COMP_WORDS+=(''); COMP_CWORD=$(( \${#COMP_WORDS[@]} - 1 )); _tarnwick; echo \"\${COMPREPLY[*]}\""
		WORKING_DIRECTORY ${DOCS} OUTPUT_VARIABLE offered OUTPUT_STRIP_TRAILING_WHITESPACE )
	if ( NOT offered STREQUAL expected )
		string( APPEND failed "completing 'tarnwick ${words}' offers '${offered}', not '${expected}'\n" )
	endif()
endforeach()
execute_process( COMMAND bash -c "source '${DOCS}/tarnwick.bash'; COMP_WORDS=(tarnwick render -o tarnwick.); COMP_CWORD=3; _tarnwick; echo \"\${COMPREPLY[*]}\""
	WORKING_DIRECTORY ${DOCS} OUTPUT_VARIABLE offered OUTPUT_STRIP_TRAILING_WHITESPACE )
if ( NOT offered MATCHES "tarnwick.1" )
	string( APPEND failed "completing 'tarnwick render -o tarnwick.' offers '${offered}', not the files\n" )
endif()
if ( failed )
	message( FATAL_ERROR "the man page and completion:\n${failed}" )
endif()
