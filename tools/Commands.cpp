/*
===============================================================================

	The tool subcommands of tarnwick:

		maze [MAP]		compile a maze map into the plug-in's lists
		render [MAP]	draw what the camera sees, through the real module
		walk [MAP]		an animated walk through the maze

	With no MAP each uses the built-in sample maze. Exit codes: 0 done; 1 a
	file could not be read or written or the module failed; 2 a bad map or
	bad option values.

===============================================================================
*/
#include "Commands.h"

namespace tools {

void RegisterCommands( CLI::App & app, int & exitCode ) {
	RegisterMazeCommand( app, exitCode );
#ifdef TARNWICK_HAVE_CAIRO
	RegisterRenderCommand( app, exitCode );
	RegisterWalkCommand( app, exitCode );
#endif
}

}
