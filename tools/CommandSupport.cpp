/*
===============================================================================

	Options and loading shared by the tool commands.

===============================================================================
*/
#include "CommandSupport.h"

#include "MazeText.h"
#include "OutputFile.h"
#include "SampleMaze.h"

#include "command/OptionValue.h"

#include <CLI/CLI.hpp>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <utility>

namespace tools {

using command::BadInput;
using command::Done;
using command::Failed;
using command::Outcome;

namespace {

// a bound as the texts write it: 180, 0.001, 1e-38, 1e9, 2147483647
std::string BoundText( double v ) {
	char text[32];
	// 2147483647 is whole, below 1e10 and no multiple of 1e9, so it is printed in full, where %g
	// would round it to 2.14748e+09. 1e9 itself goes to %g and is shortened below.
	if ( v == std::floor( v ) && std::fabs( v ) < 1e10 && std::fmod( v, 1e9 ) != 0.0 ) {
		std::snprintf( text, sizeof( text ), "%.0f", v );  // whole, and no power of ten written short
	} else {
		std::snprintf( text, sizeof( text ), "%g", v );
	}
	std::string s = text;
	const size_t e = s.find( 'e' );
	if ( e != std::string::npos ) {	 // 1e+09 as 1e9, 1e-38 as it is
		std::string exponent = s.substr( e + 1 );
		const bool negative = exponent[0] == '-';
		// Drops the sign and the leading zeros, so "+09" becomes "9"; a minus is put back from the
		// flag taken above, which is why the flag is read first.
		exponent.erase( 0, exponent.find_first_not_of( "+-0" ) );
		s = s.substr( 0, e + 1 ) + ( negative ? "-" : "" ) + exponent;
	}
	return s;
}

CLI::Validator StrictNumber() {
	return CLI::Validator( command::BlankValueProblem, "" );
}

}

// The first matching row wins. A row whose name does not start with two dashes also matches as an
// ending: a row "-member" would serve "--floor-member". Null means no row fits.
const OptionRange * FindRange( const std::string & option ) {
	for ( const OptionRange & r : kOptionRanges ) {
		const std::string name = r.option;
		if ( option == name || ( name[1] != '-' && option.size() > name.size() && option.compare( option.size() - name.size(), name.size(), name ) == 0 ) ) {
			return &r;
		}
	}
	return nullptr;
}

// For option names fixed in the code, where a missing row is a programming mistake: it aborts with
// a message, so callers need no null test. Use FindRange where a name may have no row.
const OptionRange & RangeOf( const std::string & option ) {
	const OptionRange * r = FindRange( option );
	if ( r == nullptr ) {
		std::fprintf( stderr, "tarnwick: %s has no row in the range table\n", option.c_str() );
		std::abort();
	}
	return *r;
}

std::string RangePhrase( const OptionRange & r ) {
	const std::string lo = BoundText( r.lo );
	const std::string hi = BoundText( r.hi );
	switch ( r.form ) {
		case RangeForm::Whole:
			// A nonzero pair is the character between two numbers: bounds 1 and 100 with 'x' read
			// "whole numbers from 1x1 to 100x100".
			return r.pair != 0 ? "whole numbers from " + lo + r.pair + lo + " to " + hi + r.pair + hi : "from " + lo + " to " + hi;
		case RangeForm::FromBelow:
			return "from " + lo + " to below " + hi;
		case RangeForm::SizeBelow:
			return "a finite number below " + hi + " in size";
		case RangeForm::Finite:
			return r.pair != 0 ? "two finite numbers" : "a finite number";
	}
	return std::string();
}

// NaN is refused in each form, since comparisons with it are false and isfinite rejects it.
// FromBelow leaves out its upper bound: with 0 and 360, 0 passes and 360 does not.
bool InRange( const OptionRange & r, double v ) {
	switch ( r.form ) {
		case RangeForm::Whole:
			return v >= r.lo && v <= r.hi && v == std::floor( v );
		case RangeForm::FromBelow:
			return v >= r.lo && v < r.hi;
		case RangeForm::SizeBelow:
			return std::fabs( v ) < r.hi;
		case RangeForm::Finite:
			return std::isfinite( v );
	}
	return false;
}

std::string RangeError( const OptionRange & r ) {
	return std::string( r.option ) + " must be " + RangePhrase( r );
}

namespace {

// The help text takes its range from the same table that InRange is given later, so the two cannot
// drift apart. Only the StrictNumber check is attached here; the range is tested after parsing. An
// option without a row aborts as soon as it is registered.
template<typename T>
CLI::Option * AddNumber( CLI::App * cmd, const std::string & option, T & value, const std::string & help ) {
	return cmd->add_option( option, value, help + " (" + RangePhrase( RangeOf( option ) ) + ")" )->check( StrictNumber() );
}

}

CLI::Option * AddNumberOption( CLI::App * cmd, const std::string & option, double & value, const std::string & help ) {
	return AddNumber( cmd, option, value, help );
}

CLI::Option * AddNumberOption( CLI::App * cmd, const std::string & option, int & value, const std::string & help ) {
	return AddNumber( cmd, option, value, help );
}

CLI::Option * AddNumberOption( CLI::App * cmd, const std::string & option, std::string & value, const std::string & help ) {
	// a pair: its type says its form, so that it reads as numbers and not as a name
	return AddNumber( cmd, option, value, help )->type_name( RangeOf( option ).pair == ',' ? "X,Y" : "WxH" );
}

void AddMazeOptions( CLI::App * cmd, MazeArgs & args ) {
	// The option pointer is kept because its count tells a map that was left out, which means the
	// sample, from one given as an empty name, which is refused.
	args.mapOption = cmd->add_option( "map", args.mapFile, "maze map (text; - for standard input); the built-in sample when left out" );
	AddNumberOption( cmd, "--scale", args.maze.verticesScale, "model units per cell, verticesScale" )->capture_default_str();
	AddNumberOption( cmd, "--height", args.maze.roofHeight, "model y of the roof" )->capture_default_str();
	for ( const MemberKind & k : MemberKinds() ) {
		AddNumberOption( cmd, std::string( "--" ) + k.name + "-member", RefOf( args.maze.members, k ), std::string( "member reference of " ) + k.help )
			->capture_default_str();
	}
}

CLI::Option * AddOutputOptions( CLI::App * cmd, MazeArgs & args, std::string & output, const std::string & help ) {
	CLI::Option * o = cmd->add_option( "-o,--output", output, help )->capture_default_str();
	cmd->add_flag( "--force", args.force, "replace a read-only output (it keeps its mode)" );
	cmd->add_flag( "-q,--quiet", args.quiet, "no summary and no progress on standard error" );
	return o;
}

void AddViewOptions( CLI::App * cmd, ViewArgs & args, const char * defaultSize, bool placed ) {
	// Must be set before --size is added: capture_default_str records the value the variable holds
	// at that moment.
	args.size = defaultSize;
	// A command that is not placed gets no --pos or --heading, and headingOption is left
	// untouched. That is why ResolveView tests it for null, but uses eyeOption, which is set on
	// both paths, directly.
	if ( placed ) {
		AddNumberOption( cmd, "--pos", args.pos, "camera position X,Y in grid cells; default: the middle of the start cell" );
		args.headingOption = AddNumberOption( cmd, "--heading", args.heading, "camera heading, degrees clockwise from north; default: the start's" );
	}
	AddNumberOption( cmd, "--fov", args.view.fov, "horizontal field of view, degrees" )->capture_default_str();
	AddNumberOption( cmd, "--rays", args.view.rays, "rays per view, numRaysPerView" )->capture_default_str();
	args.sizeOption = AddNumberOption( cmd, "--size", args.size, "image size WxH, also the stage mapping" )->capture_default_str();
	args.eyeOption = AddNumberOption( cmd, "--eye", args.view.eye, "camera height; default: half the roof height" );
}

namespace {

// Splits at the first separator, so "1,2,3" leaves "2,3" as the second half and is refused. On
// failure x may already have been overwritten. "nan" and "inf" do parse, so callers must follow
// with InRange.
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
		// std::stod stops quietly at the first character it cannot use, so the counts are compared
		// with the lengths: "480px" uses 3 of 5 characters and is refused. Text with no number, or
		// one too large, throws and ends in the catch.
		return n1 == first.size() && n2 == second.size() && !first.empty() && !second.empty();
	} catch ( ... ) {
		return false;
	}
}

bool ResolveView( ViewArgs & args, std::string & why ) {
	double w = 0.0;
	double h = 0.0;
	const OptionRange & size = RangeOf( "--size" );
	if ( !ParsePair( args.size, size.pair, w, h ) ) {
		why = "--size must be WxH, e.g. 640x480";
		return false;
	}
	// in range as doubles first: only then are they converted
	if ( !InRange( size, w ) || !InRange( size, h ) ) {
		why = RangeError( size );
		return false;
	}
	args.view.width = static_cast<int>( w );
	args.view.height = static_cast<int>( h );
	const OptionRange & pos = RangeOf( "--pos" );
	if ( !args.pos.empty() ) {
		if ( !ParsePair( args.pos, pos.pair, args.view.posX, args.view.posY ) ) {
			why = "--pos must be X,Y in grid cells, e.g. 2.5,3.5";
			return false;
		}
		args.view.hasPosition = true;
	}
	args.view.hasHeading = args.headingOption != nullptr && args.headingOption->count() > 0;
	args.view.heading = args.heading;
	args.view.hasEye = args.eyeOption->count() > 0;
	// Position, field of view and rays are checked whether given or not, so their defaults must
	// lie in range too. Heading and eye count only when given. The first value out of range
	// decides the message.
	const std::pair<bool, std::pair<const char *, double>> checked[] = {
		{ true, { "--pos", args.view.posX } },
		{ true, { "--pos", args.view.posY } },
		{ args.view.hasHeading, { "--heading", args.view.heading } },
		{ args.view.hasEye, { "--eye", args.view.eye } },
		{ true, { "--fov", args.view.fov } },
		{ true, { "--rays", static_cast<double>( args.view.rays ) } },
	};
	for ( const auto & [given, option] : checked ) {
		if ( given && !InRange( RangeOf( option.first ), option.second ) ) {
			why = RangeError( RangeOf( option.first ) );
			return false;
		}
	}
	return true;
}

}

bool ReadMapFile( const std::string & path, std::string & text, std::string & why ) {
	const bool standardInput = path == "-";
	std::error_code ec;
	// Asked beforehand because on some systems fopen opens a directory without complaint and only
	// the read fails. The error_code form keeps the test from throwing.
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
		// Cleared before each read so that an old error is not reported as this one; if fread sets
		// nothing, the message falls back to "read error".
		errno = 0;
		const size_t n = std::fread( buf, 1, sizeof( buf ), f );
		text.append( buf, n );
		// Tested after each block, so an endless standard input is stopped at most one 64 KB block
		// past the limit.
		if ( text.size() > kMaxMapBytes ) {
			why = "cannot read " + name + ": larger than a map can be (" + std::to_string( kMaxMapBytes ) + " bytes)";
			ok = false;
			break;
		}
		// A short count means either the end or an error, and ferror tells them apart. After an
		// error, text still holds what was read so far.
		if ( n < sizeof( buf ) ) {
			if ( std::ferror( f ) ) {
				why = "cannot read " + name + ": " + ( errno != 0 ? std::strerror( errno ) : "read error" );
				ok = false;
			}
			break;
		}
	}
	if ( !standardInput ) {
		std::fclose( f );
	}
	return ok;
}

namespace {

Outcome CheckViewOptions( const MazeArgs & mazeArgs, ViewArgs & viewArgs ) {
	// a positive normal number in the module's single precision
	for ( const auto & [option, value] : { std::pair( "--scale", mazeArgs.maze.verticesScale ), std::pair( "--height", mazeArgs.maze.roofHeight ) } ) {
		if ( !InRange( RangeOf( option ), value ) ) {
			return BadInput( RangeError( RangeOf( option ) ) );
		}
	}
	if ( mazeArgs.mapOption != nullptr && mazeArgs.mapOption->count() > 0 && mazeArgs.mapFile.empty() ) {
		return BadInput( "the map name is empty" );
	}
	std::string why;
	if ( !ResolveView( viewArgs, why ) ) {
		return BadInput( why );
	}
	return Done();
}

// The command name and the force flag are set before CheckOutputs is called, the order CastCommand
// keeps as well. The map file goes along as an input, so the check knows both sides.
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
	// Without a map argument the built-in text takes the place of a file, then passes through the
	// same parser and compiler.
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

// Runs from cheap to costly: options, then outputs, then the map, so a bad option is reported
// without waiting for a map on standard input. Each step runs only if the one before gave code 0.
// After a failure the output parameters may be partly filled.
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
	// Floors before converting, as a plain cast rounds toward zero and would put -0.5 in cell 0
	// instead of -1. A solid cell earns only a warning, which is printed even with --quiet, and
	// the command goes on.
	if ( !map.isOpen( MapColumn( static_cast<int>( std::floor( x ) ) ), MapRow( map, static_cast<int>( std::floor( y ) ) ) ) ) {
		std::cerr << "tarnwick " << command << ": warning: the camera at (" << FormatNumber( x ) << ", " << FormatNumber( y ) << ") stands in a solid cell\n";
	}
	return Done();
}

CLI::Validator NonEmpty( const std::string & what ) {
	// Captures the name by value, since the validator outlives this call. An empty result tells
	// CLI11 that the value is accepted.
	return CLI::Validator( [what]( const std::string & s ) { return s.empty() ? what + " is empty" : std::string(); }, "" );
}

std::string StreamName( const std::string & output ) {
	return output == "-" ? "standard output" : output;
}

void Summary( const MazeArgs & args, const std::string & text ) {
	if ( !args.quiet ) {
		std::cerr << text << "\n";
	}
}

// Zero takes the plural as well: 0 gives "0 pictures", 1 gives "1 picture". Pass plural for nouns
// that do not simply add an s.
std::string Counted( long long n, const char * noun, const char * plural ) {
	return std::to_string( n ) + " " + ( n == 1 ? noun : plural != nullptr ? plural
																		   : std::string( noun ) + "s" );
}

// The sample is no file, so it yields an empty list. A map of "-" is listed just as it was given.
std::vector<std::string> InputsOf( const MazeArgs & args ) {
	if ( args.mapOption == nullptr || args.mapOption->count() == 0 ) {
		return {};
	}
	return { args.mapFile };
}

}
