/*
===============================================================================

	tool_redirect: runs a program with its standard input or output on a
	file, as a shell's "<", ">" and ">>" would, for the command cases that
	must also run where there is no shell (the Windows build under Wine).

	  tool_redirect [--stdin FILE] [--stdout FILE] [--append] -- PROGRAM ARG...

	The exit status is the program's, or 125 when it could not be run.
	Arguments are passed as they are (none of the cases' holds a blank).

===============================================================================
*/
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#ifdef _WIN32
#include <io.h>
#include <process.h>
#else
#include <unistd.h>
#endif

namespace {

int Usage() {
	std::fprintf( stderr, "usage: tool_redirect [--stdin FILE] [--stdout FILE] [--append] -- PROGRAM ARG...\n" );
	return 125;
}

// file opened as descriptor fd of this process (and so of the program)
bool OpenAs( const char * file, int flags, int fd ) {
#ifdef _WIN32
	const int opened = _open( file, flags | _O_BINARY, _S_IREAD | _S_IWRITE );
	if ( opened < 0 || _dup2( opened, fd ) != 0 ) {
		return false;
	}
	if ( ( flags & _O_APPEND ) != 0 ) {
		_lseek( fd, 0, SEEK_END );
	}
	_close( opened );
#else
	const int opened = open( file, flags, 0666 );
	if ( opened < 0 || dup2( opened, fd ) < 0 ) {
		return false;
	}
	close( opened );
#endif
	return true;
}

}

int main( int argc, char ** argv ) {
	const char * in = nullptr;
	const char * out = nullptr;
	bool append = false;
	int i = 1;
	for ( ; i < argc && std::strcmp( argv[i], "--" ) != 0; i++ ) {
		if ( std::strcmp( argv[i], "--stdin" ) == 0 && i + 1 < argc ) {
			in = argv[++i];
		} else if ( std::strcmp( argv[i], "--stdout" ) == 0 && i + 1 < argc ) {
			out = argv[++i];
		} else if ( std::strcmp( argv[i], "--append" ) == 0 ) {
			append = true;
		} else {
			return Usage();
		}
	}
	if ( i + 1 >= argc ) {
		return Usage();
	}
	if ( in != nullptr && !OpenAs( in, O_RDONLY, 0 ) ) {
		std::fprintf( stderr, "tool_redirect: cannot open %s: %s\n", in, std::strerror( errno ) );
		return 125;
	}
	if ( out != nullptr && !OpenAs( out, O_WRONLY | O_CREAT | ( append ? O_APPEND : O_TRUNC ), 1 ) ) {
		std::fprintf( stderr, "tool_redirect: cannot open %s: %s\n", out, std::strerror( errno ) );
		return 125;
	}
	std::vector<char *> args( argv + i + 1, argv + argc );
	args.push_back( nullptr );
#ifdef _WIN32
	const intptr_t status = _spawnv( _P_WAIT, args[0], args.data() );
	if ( status < 0 ) {
		std::fprintf( stderr, "tool_redirect: cannot run %s: %s\n", args[0], std::strerror( errno ) );
		return 125;
	}
	return static_cast<int>( status );
#else
	execv( args[0], args.data() );
	std::fprintf( stderr, "tool_redirect: cannot run %s: %s\n", args[0], std::strerror( errno ) );
	return 125;
#endif
}
