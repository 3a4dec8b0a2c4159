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
#include "OutputFile.h"

#include <CLI/CLI.hpp>

#include <iostream>
#include <memory>

namespace tools {

namespace {

struct MazeCommand {
	MazeArgs maze;
	ViewArgs view;
	bool lingo = false;
	bool session = false;
	bool json = false;
	std::string output = "-";

	int Run() {
		if ( lingo + session + json > 1 ) {
			std::cerr << "tarnwick maze: give one of --lingo, --session and --json\n";
			return kExitBadInput;
		}
		std::string why;
		if ( !CheckOutputTarget( output, InputsOf( maze ), why ) ) {
			std::cerr << "tarnwick maze: " << why << "\n";
			return kExitBadInput;
		}
		MazeMap map;
		MazeModel model;
		std::string name;
		ViewSetup setup;
		if ( int code = LoadView( "maze", maze, view, map, model, name, setup ) ) {
			return code;
		}
		std::string text;
		if ( session ) {
			text = MazeAsSession( model, setup, name );
		} else if ( json ) {
			text = MazeAsJson( model, setup, maze.maze.members );
		} else {
			text = MazeAsLingo( model, setup, maze.maze.members );
		}
		if ( !WriteWholeFile( output, text, InputsOf( maze ), why ) ) {
			std::cerr << "tarnwick maze: " << why << "\n";
			return kExitFailed;
		}
		if ( output != "-" ) {
			std::cerr << "wrote " << output << ": " << model.dimx << " x " << model.dimy << " cells, " << model.vertices.size() << " vertices, " << model.quads.size() << " quads (" << model.wallCount() << " walls)\n";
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
	maze->add_flag( "--lingo", mazeCommand->lingo, "script literals a movie reads with value() (the default)" );
	maze->add_flag( "--session", mazeCommand->session, "a session script for tarnwick run" );
	maze->add_flag( "--json", mazeCommand->json, "JSON" );
	maze->add_option( "-o,--output", mazeCommand->output, "output file, - for standard output" )->capture_default_str();
	maze->callback( [mazeCommand, &exitCode]() { exitCode = mazeCommand->Run(); } );
}

}
