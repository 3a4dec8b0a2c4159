/*
===============================================================================

	The tool subcommands of tarnwick:

		maze [MAP]		compile a maze map into the plug-in's lists
		render [MAP]	draw what the camera sees, through the real module
		walk [MAP]		an animated walk through the maze

	With no MAP each uses the built-in sample maze; "-" is standard input.
	A build without Cairo (the Windows program) has render and walk only to
	say where the preview is: the walk page.
	Exit codes: 0 done; 1 the job failed at run time (an output could not
	be written, the module failed); 2 bad input or usage (a bad map or
	option value, an input that cannot be read).

===============================================================================
*/
#include "Commands.h"

#include <CLI/CLI.hpp>

#include <iostream>
#include <string>

namespace tools {

#ifndef TARNWICK_HAVE_CAIRO
namespace {

// render and walk where they are not built (the Windows program): say where the preview is
void RegisterMissingPicture( CLI::App & app, const char * name, int & exitCode ) {
	CLI::App * command = app.add_subcommand( name, std::string( "not in this build (it needs Cairo): the walk page web/index.html previews a maze" ) );
	command->allow_extras();
	const std::string message = std::string( "tarnwick " ) + name +
		": not in this build, which has no Cairo; to see a maze as a camera sees it, open the walk page web/index.html "
		"(beside tarnwick.exe in the release zip) in a browser, or use the Linux build's tarnwick " +
		name + "\n";
	command->callback( [message, &exitCode]() {
		std::cerr << message;
		exitCode = 2;
	} );
}

}
#endif

void RegisterCommands( CLI::App & app, int & exitCode ) {
	RegisterMazeCommand( app, exitCode );
#ifdef TARNWICK_HAVE_CAIRO
	RegisterRenderCommand( app, exitCode );
	RegisterWalkCommand( app, exitCode );
#else
	RegisterMissingPicture( app, "render", exitCode );
	RegisterMissingPicture( app, "walk", exitCode );
#endif
}

}
