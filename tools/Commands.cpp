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
#include <vector>

namespace tools {

#ifndef TARNWICK_HAVE_CAIRO
namespace {

// render's arguments as the line that writes the same view's session and runs it: the map and the
// options of the view and the model kept, those of the picture and its files left out
std::string SessionLine( const std::vector<std::string> & args ) {
	static const char * const kKept[] = { "--pos", "--heading", "--fov", "--rays", "--size", "--eye", "--scale", "--height" };
	static const char * const kDropped[] = { "-o", "--output", "--records", "--module" };
	const auto among = []( const std::string & name, const auto & names ) {
		for ( const char * n : names ) {
			if ( name == n ) {
				return true;
			}
		}
		return false;
	};
	const auto word = []( const std::string & a ) { return a.find_first_of( " \t&|<>^\"" ) == std::string::npos ? a : "\"" + a + "\""; };
	std::string line = "tarnwick.exe maze";
	for ( size_t i = 0; i < args.size(); i++ ) {
		const std::string & a = args[i];
		if ( a.size() < 2 || a[0] != '-' ) {
			line.append( " " ).append( word( a ) );	 // the map
			continue;
		}
		const size_t equals = a.find( '=' );
		const std::string name = a.substr( 0, equals );
		const bool kept = among( name, kKept ) || ( name.size() > 7 && name.compare( name.size() - 7, 7, "-member" ) == 0 );
		const bool takesValue = equals == std::string::npos && ( kept || among( name, kDropped ) );
		if ( kept ) {
			line.append( " " ).append( word( a ) );
			if ( takesValue && i + 1 < args.size() ) {
				line.append( " " ).append( word( args[i + 1] ) );
			}
		}
		if ( takesValue ) {
			i++;
		}
	}
	return line.append( " --session -o view.ls && tarnwick.exe run --exact view.ls" );
}

// render and walk where they are not built (the Windows program): say what gives the same view here
void RegisterMissingPicture( CLI::App & app, const char * name, command::Outcome & outcome ) {
	CLI::App * command = app.add_subcommand( name, std::string( "not in this build (it needs Cairo): the walk page web\\index.html previews a maze" ) );
	command->allow_extras();
	const bool render = std::string( name ) == "render";
	command->callback( [command, render, &outcome]() {
		std::string message = "not in this build, which has no Cairo; ";
		if ( render ) {
			message.append( "the records of the same view: " ).append( SessionLine( command->remaining() ) ).append( "; its picture: " );
		} else {
			message.append( "to walk a maze: " );
		}
		message.append( "open the walk page web\\index.html beside tarnwick.exe in a browser (its Copy camera gives such a line for the view it shows)" );
		outcome = command::BadInput( message );
	} );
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
