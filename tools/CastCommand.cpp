/*
===============================================================================

	`tarnwick cast [FOLDER]`: the starter cast (StarterCast.h) written into
	a folder as BMP files named by member kind (floor.bmp, roof.bmp,
	north.bmp, ...), for an author to import into the movie's cast.

===============================================================================
*/
#include "Commands.h"

#include "BmpFile.h"
#include "CommandSupport.h"
#include "MazeCells.h"
#include "OutputFile.h"
#include "StarterCast.h"

#include <CLI/CLI.hpp>

#include <filesystem>
#include <memory>

namespace tools {

using command::BadInput;
using command::Done;
using command::Failed;
using command::Outcome;

namespace {

// Writes one bitmap per member kind into an existing folder and reports how it went as an Outcome.
// Registration binds the command-line options straight to the fields here, and the callback calls
// Run once they are parsed. Run builds the whole list of paths and has it checked before a second
// pass over the same kinds writes the pictures, so a refused path stops the command before the
// first write. A bad folder or path comes back as bad input, a write error as a failure.
struct CastCommand {
	std::string folder = ".";
	bool force = false;
	bool quiet = false;

	Outcome Run() {
		std::error_code ec;
		if ( !std::filesystem::is_directory( folder, ec ) ) {
			return BadInput( "cannot write into " + folder + ": no such folder" );
		}
		std::vector<std::string> paths;
		std::string names;
		for ( const MemberKind & kind : MemberKinds() ) {
			paths.push_back( ( std::filesystem::path( folder ) / ( std::string( kind.name ) + ".bmp" ) ).string() );
			names += names.empty() ? "" : ", ";
			names += std::string( kind.name ) + ".bmp";
		}
		SetOutputCommand( "cast" );
		SetForceOutputs( force );
		std::string why;
		if ( !CheckOutputs( paths, {}, why ) ) {
			return BadInput( why );
		}
		// The index pairs each path with its kind, so both loops must walk MemberKinds() in the
		// same order.
		size_t i = 0;
		for ( const MemberKind & kind : MemberKinds() ) {
			CastImage image;
			StarterImage( kind.name, image );
			if ( !WriteWholeFile( paths[i++], BmpBytes( image ), {}, why ) ) {
				return Failed( why );
			}
		}
		if ( !quiet ) {
			MazeArgs args;
			Summary( args, "wrote " + Counted( static_cast<long long>( paths.size() ), "picture" ) + " of " + std::to_string( kStarterCastSide ) + " x " + std::to_string( kStarterCastSide ) + " into " + folder + ": " + names );
		}
		return Done();
	}
};

}

void RegisterCastCommand( CLI::App & app, command::Outcome & outcome ) {
	// Shared and captured by value, since the options refer to its fields and the callback runs
	// after this function has returned.
	auto castCommand = std::make_shared<CastCommand>();
	CLI::App * cast = app.add_subcommand( "cast", "Write the starter cast: a BMP picture for every member kind, named by it (floor.bmp, north.bmp, ...)" );
	cast->add_option( "folder", castCommand->folder, "the folder to write into (it must exist)" )->capture_default_str();
	cast->add_flag( "--force", castCommand->force, "replace read-only pictures (they keep their mode)" );
	cast->add_flag( "-q,--quiet", castCommand->quiet, "no summary on standard error" );
	cast->callback( [castCommand, &outcome]() { outcome = castCommand->Run(); } );
}

}
