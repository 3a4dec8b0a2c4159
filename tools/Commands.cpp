/*
===============================================================================

	The tool subcommands of tarnwick:

		maze [MAP]		compile a maze map into the plug-in's lists
		render [MAP]	draw what the camera sees, through the real module
		walk [MAP]		an animated walk through the maze

	With no MAP each uses the built-in sample maze; "-" is standard input.
	Exit codes: 0 done; 1 the job failed at run time (an output could not
	be written, the module failed); 2 bad input or usage (a bad map or
	option value, an input that cannot be read).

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
