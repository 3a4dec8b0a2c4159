/*
===============================================================================

	The conformance suite under one floating-point environment, in one
	process: every session script given is run as `tarnwick run SCRIPT
	--module MODULE --check-leaks ARGS --fp-env ENV` would run it (its own
	options from its "-- args:" lines), and its transcript, standard error
	and exit status must be what RunSession.cmake expects of the default
	run: NAME.out byte for byte, NAME.err or nothing, the "-- exit:" status
	or 1 with an error line and 0 without. One process for the whole suite
	keeps a run under Wine to one start.

	session_envs ENV MODULE SCRIPT EXPECTED [SCRIPT EXPECTED ...]

===============================================================================
*/
#include "runner/RunCommand.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace {

bool ReadText( const std::filesystem::path & path, std::string & text ) {
	std::ifstream in( path, std::ios::binary );
	if ( !in ) {
		return false;
	}
	std::ostringstream s;
	s << in.rdbuf();
	text = s.str();
	return true;
}

// the lines of text that begin with prefix, without it
std::vector<std::string> Directives( const std::string & text, const std::string & prefix ) {
	std::vector<std::string> found;
	std::istringstream lines( text );
	std::string line;
	while ( std::getline( lines, line ) ) {
		if ( line.compare( 0, prefix.size(), prefix ) == 0 ) {
			found.push_back( line.substr( prefix.size() ) );
		}
	}
	return found;
}

std::vector<std::string> Words( const std::string & text ) {
	std::vector<std::string> words;
	std::istringstream in( text );
	std::string w;
	while ( in >> w ) {
		words.push_back( w );
	}
	return words;
}

void ReplaceAll( std::string & text, const std::string & from, const std::string & to ) {
	for ( size_t at = text.find( from ); !from.empty() && at != std::string::npos; at = text.find( from, at + to.size() ) ) {
		text.replace( at, from.size(), to );
	}
}

// runs one script from its own folder; false with the differences in why
bool RunOne( const std::string & env, const std::string & module, const std::filesystem::path & script,
	const std::filesystem::path & expectedOut, std::string & why ) {
	std::string text;
	std::string expected;
	if ( !ReadText( script, text ) || !ReadText( expectedOut, expected ) ) {
		why = "cannot read the script or its transcript";
		return false;
	}
	std::string expectedErr;
	std::filesystem::path errPath = expectedOut;
	errPath.replace_extension( ".err" );
	ReadText( errPath, expectedErr );
	int expectedExit = expected.find( "-- error: " ) == 0 || expected.find( "\n-- error: " ) != std::string::npos ? 1 : 0;
	const std::vector<std::string> exits = Directives( text, "-- exit:" );
	if ( !exits.empty() ) {
		expectedExit = std::stoi( exits[0] );
	}

	std::vector<std::string> args = { "tarnwick", "run", script.filename().string(), "--module", module, "--check-leaks" };
	for ( const std::string & line : Directives( text, "-- args:" ) ) {
		for ( const std::string & w : Words( line ) ) {
			args.push_back( w );
		}
	}
	args.push_back( "--fp-env" );
	args.push_back( env );

	const std::filesystem::path before = std::filesystem::current_path();
	std::filesystem::current_path( script.parent_path() );
	std::ostringstream out;
	std::ostringstream err;
	std::streambuf * coutBuf = std::cout.rdbuf( out.rdbuf() );
	std::streambuf * cerrBuf = std::cerr.rdbuf( err.rdbuf() );
	int exitCode = 0;
	{
		CLI::App app( "tarnwick", "tarnwick" );
		app.require_subcommand( 1 );
		app.allow_windows_style_options( false );
		command::Outcome outcome;
		runner::RegisterRunCommand( app, outcome );
		std::vector<const char *> argv;
		for ( const std::string & a : args ) {
			argv.push_back( a.c_str() );
		}
		try {
			app.parse( static_cast<int>( argv.size() ), argv.data() );
			exitCode = outcome.code;
			if ( !outcome.why.empty() ) {
				err << "tarnwick run: " << outcome.why << "\n";	 // as the program prints it
			}
		} catch ( const CLI::ParseError & e ) {
			exitCode = app.exit( e, out, err ) == 0 ? 0 : 2;
		}
	}
	std::cout.rdbuf( coutBuf );
	std::cerr.rdbuf( cerrBuf );
	std::filesystem::current_path( before );

	std::string actualErr = err.str();
	ReplaceAll( actualErr, module, "MODULE" );
	why.clear();
	if ( out.str() != expected ) {
		why += " transcript differs;";
	}
	if ( actualErr != expectedErr ) {
		why += " standard error differs: " + actualErr;
	}
	if ( exitCode != expectedExit ) {
		why += " exit status " + std::to_string( exitCode ) + ", expected " + std::to_string( expectedExit ) + ";";
	}
	return why.empty();
}

}

int main( int argc, char ** argv ) {
#ifdef _WIN32
	_setmode( _fileno( stdout ), _O_BINARY );
	_setmode( _fileno( stderr ), _O_BINARY );
#endif
	if ( argc < 5 || ( argc - 3 ) % 2 != 0 ) {
		std::fprintf( stderr, "usage: session_envs ENV MODULE SCRIPT EXPECTED [SCRIPT EXPECTED ...]\n" );
		return 2;
	}
	const std::string env = argv[1];
	const std::string module = std::filesystem::absolute( argv[2] ).string();
	int sessions = 0;
	int failed = 0;
	for ( int i = 3; i + 1 < argc; i += 2 ) {
		std::string why;
		sessions++;
		if ( !RunOne( env, module, std::filesystem::absolute( argv[i] ), std::filesystem::absolute( argv[i + 1] ), why ) ) {
			failed++;
			std::printf( "%s under %s:%s\n", argv[i], env.c_str(), why.c_str() );
		}
	}
	std::printf( "%d sessions under %s, %d differ\n", sessions, env.c_str(), failed );
	return failed == 0 ? 0 : 1;
}
