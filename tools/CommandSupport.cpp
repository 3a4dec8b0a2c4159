/*
===============================================================================

	Options and loading shared by the tool commands.

===============================================================================
*/
#include "CommandSupport.h"

#include "MazeText.h"
#include "OutputFile.h"
#include "SampleMaze.h"

#include <CLI/CLI.hpp>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>

namespace tools {

using command::BadInput;
using command::Done;
using command::Failed;
using command::Outcome;

// The options are bound to fields of args, which parsing fills in later, so args has to stay in
// place until the command line has been parsed. mapOption is kept because its count tells a map
// that was given from one left out.
void AddMazeOptions( CLI::App * cmd, MazeArgs & args ) {
	args.mapOption = cmd->add_option( "map", args.mapFile, "maze map (text; - for standard input); the built-in sample when left out" );
	cmd->add_option( "--scale", args.maze.verticesScale, "model units per cell, verticesScale (from 1e-38 to below 1e9)" )->capture_default_str();
	cmd->add_option( "--height", args.maze.roofHeight, "model y of the roof (from 1e-38 to below 1e9)" )->capture_default_str();
	// One option per member kind, named from the table: a kind called "wall" would give
	// --wall-member. RefOf picks the field of args that the option writes to.
	for ( const MemberKind & k : MemberKinds() ) {
		cmd->add_option( std::string( "--" ) + k.name + "-member", RefOf( args.maze.members, k ),
			   std::string( "member reference of " ) + k.help )
			->capture_default_str();
	}
}

// The default shown in the help is the value output holds at this moment, so the caller sets it
// before calling. The option is returned so that the caller can add to it, for example a
// validator.
CLI::Option * AddOutputOptions( CLI::App * cmd, MazeArgs & args, std::string & output, const std::string & help ) {
	CLI::Option * o = cmd->add_option( "-o,--output", output, help )->capture_default_str();
	cmd->add_flag( "--force", args.force, "replace a read-only output (it keeps its mode)" );
	cmd->add_flag( "-q,--quiet", args.quiet, "no summary and no progress on standard error" );
	return o;
}

// Has to run before ResolveView, which uses eyeOption without testing it. When placed is false,
// headingOption stays null and pos stays empty, and ResolveView takes both as not given.
void AddViewOptions( CLI::App * cmd, ViewArgs & args, const char * defaultSize, bool placed ) {
	// Set before --size is added, since capture_default_str reads the value at that point.
	args.size = defaultSize;
	if ( placed ) {
		cmd->add_option( "--pos", args.pos, "camera position X,Y in grid cells (default: the middle of the start cell)" );
		args.headingOption = cmd->add_option( "--heading", args.heading, "camera heading, degrees clockwise from north (default: the start's)" );
	}
	cmd->add_option( "--fov", args.view.fov, "horizontal field of view, degrees (from 0.001 to below 180)" )->capture_default_str();
	cmd->add_option( "--rays", args.view.rays, "rays per view, numRaysPerView (1 to " + std::to_string( kMaxRays ) + ")" )->capture_default_str();
	cmd->add_option( "--size", args.size, "image size WxH, also the stage mapping (" + std::to_string( kMinImageSide ) + " to " + std::to_string( kMaxImageSide ) + " each way)" )->capture_default_str();
	args.eyeOption = cmd->add_option( "--eye", args.view.eye, "camera height, finite (default: half the roof height)" );
}

namespace {

// Splits at the first separator and wants a whole number on each side. "640x480" splits at index 3
// into "640" and "480", both used up entirely. x may already be written when the second half
// fails, so callers use the numbers only after true.
bool ParsePair( const std::string & text, char separator, double & x, double & y ) {
	const size_t at = text.find( separator );
	if ( at == std::string::npos ) {
		return false;
	}
	try {
		size_t n1 = 0;
		size_t n2 = 0;
		const std::string first = text.substr( 0, at );
		const std::string second = text.substr( at + 1 );
		x = std::stod( first, &n1 );
		y = std::stod( second, &n2 );
		// stod stops quietly at the first character it cannot use: "480px" gives 480 with n2 = 3
		// out of 5, and is refused here.
		return n1 == first.size() && n2 == second.size() && !first.empty() && !second.empty();
	} catch ( ... ) {
		// stod throws on text without a number, an empty half included, and on a value outside the
		// range of double. All of these count as a malformed pair.
		return false;
	}
}

// a double that stays a positive normal number in the module's single precision
bool PositiveInSingle( double v ) {
	// NaN fails both comparisons and infinity the second, so neither gets through.
	return v >= 1e-38 && v < 1e9;
}

// Turns the texts and option counts into args.view and checks the ranges, stopping at the first
// fault with its reason in why. After a false return args.view may be half filled.
bool ResolveView( ViewArgs & args, std::string & why ) {
	double w = 0.0;
	double h = 0.0;
	if ( !ParsePair( args.size, 'x', w, h ) ) {
		why = "--size must be WxH, e.g. 640x480";
		return false;
	}
	// in range as doubles first: only then are they converted
	if ( !( w >= kMinImageSide && w <= kMaxImageSide && h >= kMinImageSide && h <= kMaxImageSide ) || w != std::floor( w ) || h != std::floor( h ) ) {
		why = "--size must be whole numbers from " + std::to_string( kMinImageSide ) + "x" + std::to_string( kMinImageSide ) + " to " +
			std::to_string( kMaxImageSide ) + "x" + std::to_string( kMaxImageSide );
		return false;
	}
	args.view.width = static_cast<int>( w );
	args.view.height = static_cast<int>( h );
	if ( !args.pos.empty() ) {
		if ( !ParsePair( args.pos, ',', args.view.posX, args.view.posY ) ) {
			why = "--pos must be X,Y in grid cells, e.g. 2.5,3.5";
			return false;
		}
		args.view.hasPosition = true;
	}
	// Goes by whether the option was given, not by its value: --heading 0 is a real choice,
	// although 0 is also what the field starts with.
	args.view.hasHeading = args.headingOption != nullptr && args.headingOption->count() > 0;
	args.view.heading = args.heading;
	args.view.hasEye = args.eyeOption->count() > 0;
	// Needed because stod reads "nan" and "inf" as numbers, so ParsePair lets them through.
	if ( !std::isfinite( args.view.posX ) || !std::isfinite( args.view.posY ) ) {
		why = "--pos must be two finite numbers";
		return false;
	}
	// The negated comparison refuses NaN too. The value is tested only when given, as is the eye
	// height below.
	if ( args.view.hasHeading && !( std::fabs( args.view.heading ) < 1e9 ) ) {
		why = "--heading must be a finite number below 1e9 in size";
		return false;
	}
	if ( args.view.hasEye && !( std::fabs( args.view.eye ) < 1e9 ) ) {
		why = "--eye must be a finite number below 1e9 in size";
		return false;
	}
	if ( !( args.view.fov >= 0.001 && args.view.fov < 180.0 ) ) {
		why = "--fov must be from 0.001 to below 180";
		return false;
	}
	if ( args.view.rays < 1 || args.view.rays > kMaxRays ) {
		why = "--rays must be from 1 to " + std::to_string( kMaxRays );
		return false;
	}
	return true;
}

}

// Reads all of the input into text and returns false with a reason in why. After a failed or
// oversized read, text still holds the part read so far, so callers use it only on true.
bool ReadMapFile( const std::string & path, std::string & text, std::string & why ) {
	const bool standardInput = path == "-";
	std::error_code ec;
	// On some platforms a directory can be opened and only the read fails, so it is refused by
	// name beforehand. The error_code form does not throw; for a missing path it gives false, and
	// fopen below reports the reason.
	if ( !standardInput && std::filesystem::is_directory( path, ec ) ) {
		why = "cannot read " + path + ": " + std::strerror( EISDIR );
		return false;
	}
	const std::string name = standardInput ? std::string( "standard input" ) : path;
	FILE * f = standardInput ? stdin : std::fopen( path.c_str(), "rb" );
	if ( f == nullptr ) {
		why = "cannot read " + name + ": " + std::strerror( errno );
		return false;
	}
	text.clear();
	char buf[65536];
	bool ok = true;
	while ( true ) {
		// Cleared before each read so that an old error is not reported as the cause of this one.
		// If it is still 0 after a failure, the message falls back to "read error".
		errno = 0;
		const size_t n = std::fread( buf, 1, sizeof( buf ), f );
		text.append( buf, n );
		// Checked after every block, so an endless input is stopped with at most one buffer, 65536
		// bytes, held beyond the limit.
		if ( text.size() > kMaxMapBytes ) {
			why = "cannot read " + name + ": larger than a map can be (" + std::to_string( kMaxMapBytes ) + " bytes)";
			ok = false;
			break;
		}
		// A short block means end of input or an error, and ferror tells them apart. An input of
		// exactly 65536 bytes fills the first block, and a second read returning 0 ends the loop.
		if ( n < sizeof( buf ) ) {
			if ( std::ferror( f ) ) {
				why = "cannot read " + name + ": " + ( errno != 0 ? std::strerror( errno ) : "read error" );
				ok = false;
			}
			break;
		}
	}
	// Standard input was not opened here, so it is left open.
	if ( !standardInput ) {
		std::fclose( f );
	}
	return ok;
}

namespace {

// Looks at option values only and opens no file. On success viewArgs.view has been filled by
// ResolveView, which MakeViewSetup relies on later.
Outcome CheckViewOptions( const MazeArgs & mazeArgs, ViewArgs & viewArgs ) {
	if ( !PositiveInSingle( mazeArgs.maze.verticesScale ) ) {
		return BadInput( "--scale must be from 1e-38 to below 1e9" );
	}
	if ( !PositiveInSingle( mazeArgs.maze.roofHeight ) ) {
		return BadInput( "--height must be from 1e-38 to below 1e9" );
	}
	// An empty mapFile is normal when the option was left out and the sample is used; it is a
	// mistake only when the option was given.
	if ( mazeArgs.mapOption != nullptr && mazeArgs.mapOption->count() > 0 && mazeArgs.mapFile.empty() ) {
		return BadInput( "the map name is empty" );
	}
	std::string why;
	if ( !ResolveView( viewArgs, why ) ) {
		return BadInput( why );
	}
	return Done();
}

// The command name and --force are handed to the output code before the check and stay set there,
// even when the check then refuses.
Outcome CheckCommandOutputs( const char * command, const MazeArgs & mazeArgs, const std::vector<std::string> & outputs ) {
	SetOutputCommand( command );
	SetForceOutputs( mazeArgs.force );
	std::string why;
	if ( !CheckOutputs( outputs, InputsOf( mazeArgs ), why ) ) {
		return BadInput( why );
	}
	return Done();
}

// the map and its compiled model
Outcome LoadMaze( const MazeArgs & args, MazeMap & map, MazeModel & model, std::string & name ) {
	std::string text;
	// The same test as in InputsOf. The two have to agree, or the outputs would be checked against
	// a different input from the one read here.
	const bool sample = args.mapOption == nullptr || args.mapOption->count() == 0;
	if ( sample ) {
		name = "sample";
		text = SampleMazeText();
	} else {
		name = args.mapFile;
		std::string why;
		if ( !ReadMapFile( args.mapFile, text, why ) ) {
			return BadInput( why );
		}
	}
	MapError err;
	if ( !ParseMazeMap( text, map, err ) ) {
		return BadInput( FormatMapError( sample ? "<sample>" : args.mapFile == "-" ? "standard input"
																				   : args.mapFile,
			err ) );
	}
	CompileMaze( map, args.maze, model );
	return Done();
}

}

// Runs in a fixed order: option ranges, outputs, map, camera. A wrong option or output is thus
// reported before the map is read, which matters for standard input, as it cannot be read again. A
// code of 0 means go on; any other outcome is returned as it is, and the out parameters are
// complete only on success.
Outcome LoadView( const char * command, const MazeArgs & mazeArgs, ViewArgs & viewArgs, const std::vector<std::string> & outputs,
	MazeMap & map, MazeModel & model, std::string & name, ViewSetup & setup ) {
	Outcome checked = CheckViewOptions( mazeArgs, viewArgs );
	if ( checked.code == 0 ) {
		checked = CheckCommandOutputs( command, mazeArgs, outputs );
	}
	if ( checked.code != 0 ) {
		return checked;
	}
	Outcome loaded = LoadMaze( mazeArgs, map, model, name );
	if ( loaded.code != 0 ) {
		return loaded;
	}
	std::string why;
	if ( !MakeViewSetup( map, model, viewArgs.view, setup, why ) ) {
		// what is left to refuse once the options are in range is where --pos stands
		return BadInput( why.rfind( "camera position", 0 ) == 0 ? "--pos: " + why : why );
	}
	const double x = setup.gridX();
	const double y = setup.gridY();
	// floor and not a plain cast, which rounds toward zero: -0.5 belongs to cell -1, while a cast
	// would give 0. A camera in a solid cell is only warned about, even with --quiet, and the
	// command goes on.
	if ( !map.isOpen( MapColumn( static_cast<int>( std::floor( x ) ) ), MapRow( map, static_cast<int>( std::floor( y ) ) ) ) ) {
		std::cerr << "tarnwick " << command << ": warning: the camera at (" << FormatNumber( x ) << ", " << FormatNumber( y ) << ") stands in a solid cell\n";
	}
	return Done();
}

// In CLI11 an empty string from the validator means accepted, and other text is the error message.
// The text is captured by copy because the validator is used after this call has returned.
CLI::Validator NonEmpty( const std::string & what ) {
	return CLI::Validator( [what]( const std::string & s ) { return s.empty() ? what + " is empty" : std::string(); }, "" );
}

std::string StreamName( const std::string & output ) {
	return output == "-" ? "standard output" : output;
}

// Goes to standard error, so it does not mix with output written to standard output.
void Summary( const MazeArgs & args, const std::string & text ) {
	if ( !args.quiet ) {
		std::cerr << text << "\n";
	}
}

// Only exactly 1 takes the singular, so 0 gives "0 frames". With a plural given, 2 and "entry",
// "entries" give "2 entries"; without one an s is added.
std::string Counted( long long n, const char * noun, const char * plural ) {
	return std::to_string( n ) + " " + ( n == 1 ? noun : plural != nullptr ? plural
																		   : std::string( noun ) + "s" );
}

// The built-in sample is not a file, so the outputs then have no input to keep clear of. Standard
// input is passed on as "-".
std::vector<std::string> InputsOf( const MazeArgs & args ) {
	if ( args.mapOption == nullptr || args.mapOption->count() == 0 ) {
		return {};
	}
	return { args.mapFile };
}

}
