/*
===============================================================================

	tarnwick: the project's command line. `run` plays a session script
	against the plug-in (runner/); `maze`, `render` and `walk` are the
	tools (tools/).

	One rule for exit codes, kept by every command:
		0	done
		1	the job failed at run time (a file could not be written, the
			module failed, an error line in a session)
		2	bad input or usage (a bad option, map or script, an input
			that cannot be read)
		3	run --check-leaks found something alive

	Every diagnostic begins "tarnwick CMD: "; a write error on standard
	output is one too. Nothing is thrown out of main: a failed allocation
	is reported and exits 1.

===============================================================================
*/
#include "runner/RunCommand.h"
#include "tools/Commands.h"
#include "tools/OutputFile.h"

#include "TarnwickVersion.h"

#include <CLI/CLI.hpp>

#include <csignal>
#include <cstring>
#include <exception>
#include <iostream>
#include <new>
#include <string>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#endif

namespace {

constexpr int kExitUsage = 2;

const char * const kExitRule =
	"Exit status: 0 done; 1 the job failed at run time; 2 bad input or usage; 3 run --check-leaks found something alive.";

std::string CommandList( const CLI::App & app ) {
	std::string s = "commands:\n";
	for ( const CLI::App * sub : app.get_subcommands( []( const CLI::App * ) { return true; } ) ) {
		std::string name = sub->get_name();
		name.resize( name.size() < 8 ? 8 : name.size(), ' ' );
		s += "  " + name + sub->get_description() + "\n";
	}
	return s + "Run 'tarnwick COMMAND --help' for the options of a command.\n";
}

// the first argument when it is no command and no top-level option: its message, else empty
std::string UnknownFirst( const CLI::App & app, int argc, char ** argv ) {
	if ( argc < 2 ) {
		return "tarnwick: a command is required";
	}
	const std::string first = argv[1];
	if ( first == "-h" || first == "--help" || first == "-V" || first == "--version" || first == "help" ) {
		return std::string();
	}
	if ( !first.empty() && first[0] == '-' ) {
		return "tarnwick: unknown option '" + first + "'";
	}
	for ( const CLI::App * sub : app.get_subcommands( []( const CLI::App * ) { return true; } ) ) {
		if ( sub->get_name() == first ) {
			return std::string();
		}
	}
	return "tarnwick: unknown command '" + first + "'";
}

int Main( int argc, char ** argv ) {
	CLI::App app( "Tarnwick: session runner and tools for the Tarnwick plug-in", "tarnwick" );
	app.require_subcommand( 1 );
	app.allow_windows_style_options( false );  // "/path/to/script.ls" is a file, not an option
	app.set_version_flag( "-V,--version", "tarnwick " TARNWICK_VERSION_STRING );
	app.footer( kExitRule );
	int exitCode = 0;
	runner::RegisterRunCommand( app, exitCode );
	tools::RegisterCommands( app, exitCode );
	for ( CLI::App * sub : app.get_subcommands( []( const CLI::App * ) { return true; } ) ) {
		sub->footer( kExitRule );
		sub->set_version_flag( "-V,--version", "tarnwick " TARNWICK_VERSION_STRING );
	}
	const std::string unknown = UnknownFirst( app, argc, argv );
	if ( !unknown.empty() ) {
		std::cerr << unknown << "\n"
				  << CommandList( app );
		return kExitUsage;
	}
	if ( std::string( argv[1] ) == "help" ) {
		// "tarnwick help [COMMAND]" is "tarnwick [COMMAND] --help"
		std::string command = argc > 2 ? argv[2] : "";
		for ( CLI::App * sub : app.get_subcommands( []( const CLI::App * ) { return true; } ) ) {
			if ( sub->get_name() == command ) {
				std::cout << sub->help();
				return 0;
			}
		}
		std::cout << app.help();
		return 0;
	}
	try {
		app.parse( argc, argv );
	} catch ( const CLI::ParseError & e ) {
		// --help and --version are a success; every other misuse of the command line is exit 2
		if ( e.get_exit_code() == 0 ) {
			return app.exit( e );
		}
		const std::vector<CLI::App *> chosen = app.get_subcommands();
		const std::string prefix = chosen.empty() ? "tarnwick: " : "tarnwick " + chosen[0]->get_name() + ": ";
		std::cerr << prefix << e.what() << "\n";
		if ( chosen.empty() ) {
			std::cerr << CommandList( app );
		} else {
			std::cerr << "Run 'tarnwick " << chosen[0]->get_name() << " --help' for its options.\n";
		}
		return kExitUsage;
	}
	// a command that failed has said why; a write error it did not see is reported here
	std::string why;
	if ( ( exitCode == 0 || exitCode == 3 ) && !tools::FlushStandardOutput( why ) ) {
		const std::vector<CLI::App *> chosen = app.get_subcommands();
		std::cerr << "tarnwick " << ( chosen.empty() ? std::string() : chosen[0]->get_name() ) << ": " << why << "\n";
		return 1;
	}
	return exitCode;
}

}

int main( int argc, char ** argv ) {
	// the prefix of a failure that escapes a command
	std::string prefix = "tarnwick";
	for ( const char * command : { "run", "maze", "render", "walk" } ) {
		if ( argc > 1 && std::strcmp( argv[1], command ) == 0 ) {
			prefix += std::string( " " ) + command;
		}
	}
#ifdef _WIN32
	// transcripts end their lines with "\n" alone, as natively
	_setmode( _fileno( stdout ), _O_BINARY );
	_setmode( _fileno( stderr ), _O_BINARY );
	_setmode( _fileno( stdin ), _O_BINARY );
#else
	// a file size limit makes a write fail with its reason instead of ending the program
	std::signal( SIGXFSZ, SIG_IGN );
#endif
	try {
		return Main( argc, argv );
	} catch ( const std::bad_alloc & ) {
		std::cerr << prefix << ": out of memory\n";
	} catch ( const std::exception & e ) {
		std::cerr << prefix << ": " << e.what() << "\n";
	}
	return 1;
}
