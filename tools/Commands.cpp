/*
===============================================================================

	The tool subcommands of tarnwick:

		maze [MAP]		compile a maze map into the plug-in's lists
		render [MAP]	draw what the camera sees, through the real module
		walk [MAP]		an animated walk through the maze
		cast [FOLDER]	the starter cast's pictures, as BMP files

	With no MAP each uses the built-in sample maze; "-" is standard input.
	A build without Cairo (the Windows program) has render and walk only to
	say where the preview is: the walk page.
	Exit codes: command/Exit.h. Each command gives back its code and
	reason; the program prints the reason.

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
void RegisterMissingPicture( CLI::App & app, const char * name, command::Outcome & outcome ) {
	CLI::App * command = app.add_subcommand( name, std::string( "not in this build (it needs Cairo): the walk page web/index.html previews a maze" ) );
	command->allow_extras();
	const std::string message = std::string( "not in this build, which has no Cairo; to see a maze as a camera sees it, open the walk page web/index.html "
											 "(beside tarnwick.exe in the release zip) in a browser, or use the Linux build's tarnwick " ) +
		name;
	command->callback( [message, &outcome]() { outcome = command::BadInput( message ); } );
}

}
#endif

void RegisterCommands( CLI::App & app, command::Outcome & outcome ) {
	RegisterMazeCommand( app, outcome );
	RegisterCastCommand( app, outcome );
#ifdef TARNWICK_HAVE_CAIRO
	RegisterRenderCommand( app, outcome );
	RegisterWalkCommand( app, outcome );
#else
	RegisterMissingPicture( app, "render", outcome );
	RegisterMissingPicture( app, "walk", outcome );
#endif
}

}
