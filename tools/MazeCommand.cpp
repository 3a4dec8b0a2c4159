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

#include <memory>

namespace tools {

using command::BadInput;
using command::Done;
using command::Failed;
using command::Outcome;

namespace {

// Turns a maze map into text in one of three forms and writes it to a file or standard output. The
// option parser fills the fields, then the callback set by RegisterMazeCommand calls Run, so Run
// sees finished options. Run refuses conflicting options before it loads anything, has LoadView
// fill the map, model, name and camera set-up, picks one formatter and writes the whole text at
// once. A step that fails ends the run with its own outcome.
struct MazeCommand {
	MazeArgs maze;
	ViewArgs view;
	bool lingo = false;
	bool session = false;
	bool json = false;
	std::string output = "-";

	Outcome Run() {
		// The flags add up as integers: --session with --json gives 2 and is refused, while no
		// flag at all gives 0 and falls through to the Lingo form below.
		if ( lingo + session + json > 1 ) {
			return BadInput( "give one of --lingo, --session and --json" );
		}
		// the lists and JSON carry no stage: only the session script maps the view to one
		if ( !session && view.sizeOption->count() > 0 ) {
			return BadInput( std::string( "--size sets the stage of --session; " ) + ( json ? "--json" : "--lingo" ) + " has none" );
		}
		MazeMap map;
		MazeModel model;
		std::string name;
		ViewSetup setup;
		Outcome loaded = LoadView( "maze", maze, view, { output }, map, model, name, setup );
		if ( loaded.code != 0 ) {
			return loaded;
		}
		std::string text;
		if ( session ) {
			text = MazeAsSession( model, setup, name );
		} else if ( json ) {
			text = MazeAsJson( model, setup, maze.maze.members );
		} else {
			text = MazeAsLingo( model, setup, maze.maze.members );
		}
		std::string why;
		if ( !WriteWholeFile( output, text, InputsOf( maze ), why ) ) {
			return Failed( why );
		}
		if ( output != "-" ) {
			Summary( maze, "wrote " + StreamName( output ) + ": " + std::to_string( model.dimx ) + " x " + std::to_string( model.dimy ) + " cells, " + Counted( static_cast<long long>( model.vertices.size() ), "vertex", "vertices" ) + ", " + Counted( static_cast<long long>( model.quads.size() ), "quad" ) + " (" + Counted( static_cast<long long>( model.wallCount() ), "wall" ) + ")" );
		}
		return Done();
	}
};

}

void RegisterMazeCommand( CLI::App & app, command::Outcome & outcome ) {
	// The callback's copy of the shared pointer keeps this object alive after the function
	// returns, since the options write into its fields during parsing. outcome is held by
	// reference and must live as long.
	auto mazeCommand = std::make_shared<MazeCommand>();
	CLI::App * maze = app.add_subcommand( "maze", "Compile a maze map into the vertex list, quad database and grid lists" );
	AddMazeOptions( maze, mazeCommand->maze );
	AddViewOptions( maze, mazeCommand->view, "640x480", true );
	// sizeOption starts out null, so this has to come after AddViewOptions.
	mazeCommand->view.sizeOption->description( "the stage a --session script maps the view to, WxH (" + RangePhrase( RangeOf( "--size" ) ) + ")" );
	maze->add_flag( "--lingo", mazeCommand->lingo, "script literals a movie reads with value() (the default)" );
	maze->add_flag( "--session", mazeCommand->session, "a session script for tarnwick run" );
	maze->add_flag( "--json", mazeCommand->json, "JSON" );
	AddOutputOptions( maze, mazeCommand->maze, mazeCommand->output, "output file, - for standard output" );
	maze->callback( [mazeCommand, &outcome]() { outcome = mazeCommand->Run(); } );
}

}
