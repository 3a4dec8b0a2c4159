/*
===============================================================================

	The tool subcommands of tarnwick:

		maze [MAP]		compile a maze map into the plug-in's lists
		render [MAP]	draw what the camera sees, through the real module
		walk [MAP]		an animated walk through the maze

	With no MAP each uses the built-in sample maze; "-" is standard input.
	Exit codes: command/Exit.h. Each command gives back its code and
	reason; the program prints the reason.

===============================================================================
*/
#include "Commands.h"

namespace tools {

void RegisterCommands( CLI::App & app, command::Outcome & outcome ) {
	RegisterMazeCommand( app, outcome );
#ifdef TARNWICK_HAVE_CAIRO
	RegisterRenderCommand( app, outcome );
	RegisterWalkCommand( app, outcome );
#endif
}

}
