/*
===============================================================================

	tarnwick: the project's command line. `run` plays a session script
	against the plug-in (runner/); `maze`, `render` and `walk` are the
	tools (tools/).

	One rule for exit codes, kept by every command: command/Exit.h. A
	command gives back its code and reason, and the reason is printed
	here, once, as "tarnwick CMD: reason"; the argument library's
	complaints are reworded into the same style. Every diagnostic begins
	"tarnwick CMD: "; a write error on standard output (help and version
	included) is one too. Nothing is thrown out of main: a failed
	allocation is reported and exits 1.

===============================================================================
*/
#include "command/Exit.h"
#include "runner/RunCommand.h"
#include "tools/Commands.h"
#include "tools/OutputFile.h"

#include "TarnwickVersion.h"

#include <CLI/CLI.hpp>

#include <cctype>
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

using command::kExitRule;
constexpr int kExitUsage = command::kExitBadInput;

std::string LowerFirst( std::string s ) {
	if ( s.size() > 1 && std::isupper( static_cast<unsigned char>( s[0] ) ) && !std::isupper( static_cast<unsigned char>( s[1] ) ) ) {
		s[0] = static_cast<char>( std::tolower( static_cast<unsigned char>( s[0] ) ) );
	}
	return s;
}

bool StartsWith( const std::string & s, const char * prefix ) {
	return s.compare( 0, std::strlen( prefix ), prefix ) == 0;
}

// the argument library's complaint in the program's words: lower case, the option named first
std::string Reworded( const CLI::Error & e ) {
	const std::string what = e.what();
	if ( StartsWith( what, "Could not convert: " ) ) {
		const std::string rest = what.substr( std::strlen( "Could not convert: " ) );
		const size_t eq = rest.find( " = " );
		if ( eq != std::string::npos ) {
			return rest.substr( 0, eq ) + ": '" + rest.substr( eq + 3 ) + "' is not a valid value";
		}
	}
	if ( StartsWith( what, "The value " ) && what.find( " is not an allowed value for " ) != std::string::npos ) {
		const size_t at = what.find( " is not an allowed value for " );
		return what.substr( at + std::strlen( " is not an allowed value for " ) ) + ": '" + what.substr( 10, at - 10 ) + "' is not an allowed value";
	}
	for ( const char * extras : { "The following argument was not expected: ", "The following arguments were not expected: " } ) {
		if ( StartsWith( what, extras ) ) {
			const std::string args = what.substr( std::strlen( extras ) );
			return ( !args.empty() && args[0] == '-' ? "unknown option '" : "unexpected argument '" ) + args + "'";
		}
	}
	// "--fov: At Most 1 required but received 2": an option given more often than it is taken
	const size_t most = what.find( ": At Most " );
	if ( most != std::string::npos && what.find( " required but received " ) != std::string::npos ) {
		const std::string times = what.substr( most + std::strlen( ": At Most " ), what.find( ' ', most + std::strlen( ": At Most " ) ) - most - std::strlen( ": At Most " ) );
		return what.substr( 0, most ) + ( times == "1" ? ": given more than once" : ": given more than " + times + " times" );
	}
	// "--door: z not in {host,c}": a value that is none of the option's words
	const size_t notIn = what.find( " not in {" );
	if ( notIn != std::string::npos && what.find( ": " ) < notIn && what.back() == '}' ) {
		const size_t colon = what.find( ": " );
		std::string words = what.substr( notIn + std::strlen( " not in {" ) );
		words.pop_back();
		for ( size_t at = words.find( ',' ); at != std::string::npos; at = words.find( ',', at + 2 ) ) {
			words.replace( at, 1, ", " );
		}
		return what.substr( 0, colon ) + ": '" + what.substr( colon + 2, notIn - colon - 2 ) + "' is not one of " + words;
	}
	if ( what.find( " required " ) != std::string::npos && what.find( " missing" ) != std::string::npos ) {
		return what.substr( 0, what.find( ':' ) ) + " needs a value";
	}
	if ( e.get_name() == "ArgumentMismatch" && what.find( ": " ) != std::string::npos ) {
		return what.substr( 0, what.find( ": " ) ) + ": " + LowerFirst( what.substr( what.find( ": " ) + 2 ) );
	}
	if ( e.get_name() == "ValidationError" && what.find( ": " ) != std::string::npos ) {
		return what.substr( 0, what.find( ": " ) ) + ": " + LowerFirst( what.substr( what.find( ": " ) + 2 ) );
	}
	return LowerFirst( what );
}

// standard output flushed after help or version; the exit code
int Flushed( int code, const std::string & prefix ) {
	std::string why;
	if ( !tools::FlushStandardOutput( why ) ) {
		std::cerr << prefix << why << "\n";
		return command::kExitFailed;
	}
	return code;
}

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
	app.set_help_flag( "-h,--help", "print this help and exit" );
	app.set_version_flag( "-V,--version", "tarnwick " TARNWICK_VERSION_STRING, "print the version and exit" );
	app.footer( kExitRule );
	// the argument library says "subcommand"; the program says "command" everywhere
	app.get_formatter()->label( "SUBCOMMAND", "COMMAND" );
	app.get_formatter()->label( "SUBCOMMANDS", "COMMANDS" );
	command::Outcome outcome;
	runner::RegisterRunCommand( app, outcome );
	tools::RegisterCommands( app, outcome );
	// listed with the others; its words are turned into COMMAND --help below, before parsing
	CLI::App * help = app.add_subcommand( "help", "Print the help of tarnwick, or of one command" );
	help->add_option( "COMMAND", "the command whose options to print" );
	for ( CLI::App * sub : app.get_subcommands( []( const CLI::App * ) { return true; } ) ) {
		sub->group( "Commands" );
		sub->footer( kExitRule );
		sub->set_help_flag( "-h,--help", "print this help and exit" );
		sub->set_version_flag( "-V,--version", "tarnwick " TARNWICK_VERSION_STRING, "print the version and exit" );
	}
	const std::string unknown = UnknownFirst( app, argc, argv );
	if ( !unknown.empty() ) {
		std::cerr << unknown << "\n"
				  << CommandList( app );
		return kExitUsage;
	}
	// "tarnwick help [COMMAND]" is "tarnwick [COMMAND] --help", so that its usage line names the program
	std::vector<char *> args( argv, argv + argc );
	char helpFlag[] = "--help";
	if ( std::string( argv[1] ) == "help" ) {
		args.erase( args.begin() + 1 );
		if ( args.size() > 2 ) {
			args.resize( 2 );
		}
		args.push_back( helpFlag );
		if ( args.size() == 3 && UnknownFirst( app, 2, args.data() ).size() > 0 ) {
			std::cerr << "tarnwick: unknown command '" << args[1] << "'\n"
					  << CommandList( app );
			return kExitUsage;
		}
		argc = static_cast<int>( args.size() );
		argv = args.data();
	}
	try {
		app.parse( argc, argv );
	} catch ( const CLI::ParseError & e ) {
		const std::vector<CLI::App *> chosen = app.get_subcommands();
		const std::string prefix = chosen.empty() ? "tarnwick: " : "tarnwick " + chosen[0]->get_name() + ": ";
		// --help and --version are a success, when they could be written; every other misuse of the command line is exit 2
		if ( e.get_exit_code() == 0 ) {
			return Flushed( app.exit( e ), prefix );
		}
		std::cerr << prefix << Reworded( e ) << "\n";
		if ( chosen.empty() ) {
			std::cerr << CommandList( app );
		} else {
			std::cerr << "Run 'tarnwick " << chosen[0]->get_name() << " --help' for its options.\n";
		}
		return kExitUsage;
	}
	const std::vector<CLI::App *> chosen = app.get_subcommands();
	const std::string prefix = "tarnwick " + ( chosen.empty() ? std::string() : chosen[0]->get_name() ) + ": ";
	if ( !outcome.why.empty() ) {
		std::cerr << prefix << outcome.why << "\n";
	}
	// a command that failed has said why; a write error it did not see is reported here
	std::string why;
	if ( ( outcome.code == command::kExitDone || outcome.code == command::kExitLeaks ) && !tools::FlushStandardOutput( why ) ) {
		std::cerr << prefix << why << "\n";
		return command::kExitFailed;
	}
	return outcome.code;
}

}

int main( int argc, char ** argv ) {
	// the prefix of a failure that escapes a command
	std::string prefix = "tarnwick";
	for ( const char * command : { "run", "maze", "cast", "render", "walk" } ) {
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
