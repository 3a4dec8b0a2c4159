/*
===============================================================================

	The tool subcommands of the tarnwick program (maze compiler, preview
	renderer, walk-through), added to the program's command line by main.

===============================================================================
*/
#ifndef TOOLS_COMMANDS_H
#define TOOLS_COMMANDS_H

namespace CLI {
class App;
}

namespace tools {

// adds the tool subcommands to app; each sets its own callback and exit code holder
void RegisterCommands( CLI::App & app, int & exitCode );

// one command each (render and walk only where Cairo is)
void RegisterMazeCommand( CLI::App & app, int & exitCode );
void RegisterRenderCommand( CLI::App & app, int & exitCode );
void RegisterWalkCommand( CLI::App & app, int & exitCode );

}

#endif
