/*
===============================================================================

	The tool subcommands of the tarnwick program (maze compiler, preview
	renderer, walk-through, starter cast), added to the program's command line by main.

===============================================================================
*/
#ifndef TOOLS_COMMANDS_H
#define TOOLS_COMMANDS_H

#include "command/Exit.h"

namespace CLI {
class App;
}

namespace tools {

// adds the tool subcommands to app; the one that runs stores how it ended in outcome
void RegisterCommands( CLI::App & app, command::Outcome & outcome );

// one command each (render and walk only where Cairo is)
void RegisterMazeCommand( CLI::App & app, command::Outcome & outcome );
void RegisterCastCommand( CLI::App & app, command::Outcome & outcome );
void RegisterRenderCommand( CLI::App & app, command::Outcome & outcome );
void RegisterWalkCommand( CLI::App & app, command::Outcome & outcome );

}

#endif
