/*
===============================================================================

	`tarnwick maze [MAP]`: the map compiled into the plug-in's lists, as
	script literals (--lingo, the default), a session script for
	`tarnwick run` (--session) or JSON (--json).

===============================================================================
*/
#include "Commands.h"

#include "CommandSupport.h"
#include "MazeText.h"

#include <CLI/CLI.hpp>

#include <iostream>
#include <memory>

namespace tools {

namespace {

struct MazeCommand {
	MazeArgs			maze;
	ViewArgs			view;
	bool				lingo = false;
	bool				session = false;
	bool				json = false;
	std::string			output;

	int Run() {
		MazeMap map;
		MazeModel model;
		std::string name;
		ViewSetup setup;
		if ( int code = LoadView( "maze", maze, view, map, model, name, setup ) ) {
			return code;
		}
		std::string why;
		std::string text;
		if ( session ) {
			text = MazeAsSession( model, setup, name );
		} else if ( json ) {
			text = MazeAsJson( model, setup, maze.maze.members );
		} else {
			text = MazeAsLingo( model, setup, maze.maze.members );
		}
		if ( !WriteText( output, text, why ) ) {
			std::cerr << "tarnwick maze: " << why << "\n";
			return kExitFailed;
		}
		if ( !output.empty() && output != "-" ) {
			std::cerr << "wrote " << output << ": " << model.dimx << " x " << model.dimy << " cells, " << model.vertices.size() <<
				" vertices, " << model.quads.size() << " quads (" << model.wallCount() << " walls)\n";
		}
		return 0;
	}
};

}

void RegisterMazeCommand( CLI::App & app, int & exitCode ) {
	auto mazeCommand = std::make_shared<MazeCommand>();
	CLI::App * maze = app.add_subcommand( "maze", "Compile a maze map into the vertex list, quad database and grid lists" );
	AddMazeOptions( maze, mazeCommand->maze );
	AddViewOptions( maze, mazeCommand->view, "640x480", true );
	CLI::Option * lingo = maze->add_flag( "--lingo", mazeCommand->lingo, "script literals a movie reads with value() (the default)" );
	CLI::Option * session = maze->add_flag( "--session", mazeCommand->session, "a session script for tarnwick run" );
	CLI::Option * json = maze->add_flag( "--json", mazeCommand->json, "JSON" );
	lingo->excludes( session )->excludes( json );
	session->excludes( json );
	maze->add_option( "-o,--output", mazeCommand->output, "output file (default: standard output)" );
	maze->callback( [mazeCommand, &exitCode]() { exitCode = mazeCommand->Run(); } );

}

}
