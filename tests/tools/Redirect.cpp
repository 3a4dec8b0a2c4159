/*
===============================================================================

	tool_redirect: runs a program with its standard input or output on a
	file, as a shell's "<", ">" and ">>" would, for the command cases that
	must also run where there is no shell (the Windows build under Wine).

	  tool_redirect [--stdin FILE] [--stdout FILE] [--append] [--old FILE]...
	                [--live-temporary] -- PROGRAM ARG...

	--old makes FILE, last written on 1 January 2000. --live-temporary makes
	such a file named as the tools name their temporary files,
	".tw<pid>-AbCdEf", for this process, which lives while the program runs:
	the program must leave it, and it is removed afterwards.

	The exit status is the program's, or 125 when it could not be run or
	removed the live process's file.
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
#include <sys/utime.h>
#else
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>
#endif

namespace {

int Usage() {
	std::fprintf( stderr, "usage: tool_redirect [--stdin FILE] [--stdout FILE] [--append] [--old FILE]... [--live-temporary] -- PROGRAM ARG...\n" );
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

// FILE made, last written on 1 January 2000 (well before the program starts)
bool MakeOld( const char * file ) {
	FILE * made = std::fopen( file, "wb" );
	if ( made == nullptr || std::fputs( "x", made ) < 0 || std::fclose( made ) != 0 ) {
		return false;
	}
#ifdef _WIN32
	struct _utimbuf times = { 946684800, 946684800 };
	return _utime( file, &times ) == 0;
#else
	const struct utimbuf times = { 946684800, 946684800 };
	return utime( file, &times ) == 0;
#endif
}

}

int main( int argc, char ** argv ) {
	const char * in = nullptr;
	const char * out = nullptr;
	bool append = false;
	bool live = false;
	std::vector<const char *> old;
	int i = 1;
	for ( ; i < argc && std::strcmp( argv[i], "--" ) != 0; i++ ) {
		if ( std::strcmp( argv[i], "--stdin" ) == 0 && i + 1 < argc ) {
			in = argv[++i];
		} else if ( std::strcmp( argv[i], "--stdout" ) == 0 && i + 1 < argc ) {
			out = argv[++i];
		} else if ( std::strcmp( argv[i], "--append" ) == 0 ) {
			append = true;
		} else if ( std::strcmp( argv[i], "--old" ) == 0 && i + 1 < argc ) {
			old.push_back( argv[++i] );
		} else if ( std::strcmp( argv[i], "--live-temporary" ) == 0 ) {
			live = true;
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
	const std::string temporary = ".tw" + std::to_string( _getpid() ) + "-AbCdEf";
#else
	const std::string temporary = ".tw" + std::to_string( getpid() ) + "-AbCdEf";
#endif
	if ( live ) {
		old.push_back( temporary.c_str() );
	}
	for ( const char * file : old ) {
		if ( !MakeOld( file ) ) {
			std::fprintf( stderr, "tool_redirect: cannot make %s: %s\n", file, std::strerror( errno ) );
			return 125;
		}
	}
#ifdef _WIN32
	const intptr_t spawned = _spawnv( _P_WAIT, args[0], args.data() );
	if ( spawned < 0 ) {
		std::fprintf( stderr, "tool_redirect: cannot run %s: %s\n", args[0], std::strerror( errno ) );
		return 125;
	}
	int status = static_cast<int>( spawned );
#else
	if ( !live ) {
		execv( args[0], args.data() );
		std::fprintf( stderr, "tool_redirect: cannot run %s: %s\n", args[0], std::strerror( errno ) );
		return 125;
	}
	const pid_t child = fork();
	if ( child == 0 ) {
		execv( args[0], args.data() );
		std::fprintf( stderr, "tool_redirect: cannot run %s: %s\n", args[0], std::strerror( errno ) );
		_exit( 125 );
	}
	int waited = 0;
	if ( child < 0 || waitpid( child, &waited, 0 ) != child ) {
		std::fprintf( stderr, "tool_redirect: cannot run %s: %s\n", args[0], std::strerror( errno ) );
		return 125;
	}
	int status = WIFEXITED( waited ) ? WEXITSTATUS( waited ) : 128 + WTERMSIG( waited );
#endif
	if ( live && std::remove( temporary.c_str() ) != 0 ) {
		std::fprintf( stderr, "tool_redirect: %s was removed while its process ran\n", temporary.c_str() );
		status = 125;
	}
	return status;
}
