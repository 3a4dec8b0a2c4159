/*
===============================================================================

	tarnwick: the project's command line. `run` plays a session script
	against the plug-in; the tool subcommands are added by tools/.

===============================================================================
*/
#include "runner/RunCommand.h"

#include "tools/Commands.h"

#include <CLI/CLI.hpp>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#endif

int main( int argc, char ** argv ) {
#ifdef _WIN32
	// transcripts end their lines with "\n" alone, as natively
	_setmode( _fileno( stdout ), _O_BINARY );
	_setmode( _fileno( stderr ), _O_BINARY );
#endif
	CLI::App app( "Tarnwick: session runner and tools for the Tarnwick plug-in", "tarnwick" );
	app.require_subcommand( 1 );
	app.allow_windows_style_options( false );		// "/path/to/script.ls" is a file, not an option
	int exitCode = 0;
	runner::RegisterRunCommand( app, exitCode );
	tools::RegisterCommands( app, exitCode );
	try {
		app.parse( argc, argv );
	} catch ( const CLI::ParseError & e ) {
		// --help is a success; every other misuse of the command line is exit 2
		return app.exit( e ) == 0 ? 0 : 2;
	}
	return exitCode;
}
