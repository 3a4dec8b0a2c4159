/*
===============================================================================

	Options and loading shared by the tool commands.

===============================================================================
*/
#include "CommandSupport.h"

#include "MazeText.h"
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

void AddMazeOptions( CLI::App * cmd, MazeArgs & args ) {
	args.mapOption = cmd->add_option( "map", args.mapFile, "maze map (text; - for standard input); the built-in sample when left out" );
	cmd->add_option( "--scale", args.maze.verticesScale, "model units per cell, verticesScale (positive in single precision, below 1e9)" )->capture_default_str();
	cmd->add_option( "--height", args.maze.roofHeight, "model y of the roof (positive in single precision, below 1e9)" )->capture_default_str();
	for ( const MemberKind & k : MemberKinds() ) {
		cmd->add_option( std::string( "--" ) + k.name + "-member", RefOf( args.maze.members, k ),
			   std::string( "member reference of " ) + k.help )
			->capture_default_str();
	}
}

void AddViewOptions( CLI::App * cmd, ViewArgs & args, const char * defaultSize, bool placed ) {
	args.size = defaultSize;
	if ( placed ) {
		cmd->add_option( "--pos", args.pos, "camera position X,Y in grid cells (default: the middle of the start cell)" );
		args.headingOption = cmd->add_option( "--heading", args.heading, "camera heading, degrees clockwise from north (default: the start's)" );
	}
	cmd->add_option( "--fov", args.view.fov, "horizontal field of view, degrees (between 0 and 180)" )->capture_default_str();
	cmd->add_option( "--rays", args.view.rays, "rays per view, numRaysPerView (1 to " + std::to_string( kMaxRays ) + ")" )->capture_default_str();
	cmd->add_option( "--size", args.size, "image size WxH, also the stage mapping (" + std::to_string( kMinImageSide ) + " to " + std::to_string( kMaxImageSide ) + " each way)" )->capture_default_str();
	args.eyeOption = cmd->add_option( "--eye", args.view.eye, "camera height, finite (default: half the roof height)" );
}

namespace {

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
		return n1 == first.size() && n2 == second.size() && !first.empty() && !second.empty();
	} catch ( ... ) {
		return false;
	}
}

bool ResolveView( ViewArgs & args, std::string & why ) {
	double w = 0.0;
	double h = 0.0;
	if ( !ParsePair( args.size, 'x', w, h ) || w != static_cast<int>( w ) || h != static_cast<int>( h ) ) {
		why = "--size must be WxH, e.g. 640x480";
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
	args.view.hasHeading = args.headingOption != nullptr && args.headingOption->count() > 0;
	args.view.heading = args.heading;
	args.view.hasEye = args.eyeOption->count() > 0;
	if ( !std::isfinite( args.view.posX ) || !std::isfinite( args.view.posY ) ) {
		why = "--pos must be two finite numbers";
		return false;
	}
	if ( args.view.hasEye && !( std::fabs( args.view.eye ) < 1e9 ) ) {
		why = "--eye must be a finite number below 1e9 in size";
		return false;
	}
	return true;
}

}

bool ReadMapFile( const std::string & path, std::string & text, std::string & why ) {
	const bool standardInput = path == "-";
	std::error_code ec;
	if ( !standardInput && std::filesystem::is_directory( path, ec ) ) {
		why = "cannot read " + path + ": " + std::strerror( EISDIR );
		return false;
	}
	FILE * f = standardInput ? stdin : std::fopen( path.c_str(), "rb" );
	if ( f == nullptr ) {
		why = "cannot read " + path + ": " + std::strerror( errno );
		return false;
	}
	text.clear();
	char buf[65536];
	bool ok = true;
	while ( true ) {
		errno = 0;
		const size_t n = std::fread( buf, 1, sizeof( buf ), f );
		text.append( buf, n );
		if ( text.size() > kMaxMapBytes ) {
			why = "cannot read " + path + ": larger than a map can be (" + std::to_string( kMaxMapBytes ) + " bytes)";
			ok = false;
			break;
		}
		if ( n < sizeof( buf ) ) {
			if ( std::ferror( f ) ) {
				why = "cannot read " + path + ": " + ( errno != 0 ? std::strerror( errno ) : "read error" );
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

// a double that stays a positive finite number in the module's single precision
bool PositiveInSingle( double v ) {
	return std::isfinite( v ) && v > 0.0 && v < 1e9 && static_cast<float>( v ) > 0.0f;
}

// the map and its compiled model; the exit code on failure
int LoadMaze( const char * command, const MazeArgs & args, MazeMap & map, MazeModel & model, std::string & name ) {
	if ( !PositiveInSingle( args.maze.verticesScale ) || !PositiveInSingle( args.maze.roofHeight ) ) {
		std::cerr << "tarnwick " << command << ": --scale and --height must be positive numbers from 1e-38 to below 1e9\n";
		return kExitBadInput;
	}
	std::string text;
	const bool sample = args.mapOption == nullptr || args.mapOption->count() == 0;
	if ( sample ) {
		name = "sample";
		text = SampleMazeText();
	} else {
		name = args.mapFile;
		std::string why;
		if ( args.mapFile.empty() ) {
			std::cerr << "tarnwick " << command << ": the map name is empty\n";
			return kExitBadInput;
		}
		if ( !ReadMapFile( args.mapFile, text, why ) ) {
			std::cerr << "tarnwick " << command << ": " << why << "\n";
			return kExitBadInput;
		}
	}
	MapError err;
	if ( !ParseMazeMap( text, map, err ) ) {
		std::cerr << FormatMapError( sample ? "<sample>" : args.mapFile == "-" ? "<stdin>"
																			   : args.mapFile,
						 err )
				  << "\n";
		return kExitBadInput;
	}
	CompileMaze( map, args.maze, model );
	return 0;
}

}

int LoadView( const char * command, const MazeArgs & mazeArgs, ViewArgs & viewArgs, MazeMap & map, MazeModel & model,
	std::string & name, ViewSetup & setup ) {
	if ( int code = LoadMaze( command, mazeArgs, map, model, name ) ) {
		return code;
	}
	std::string why;
	if ( !ResolveView( viewArgs, why ) || !MakeViewSetup( map, model, viewArgs.view, setup, why ) ) {
		std::cerr << "tarnwick " << command << ": " << why << "\n";
		return kExitBadInput;
	}
	const double x = setup.gridX();
	const double y = setup.gridY();
	if ( !map.isOpen( MapColumn( static_cast<int>( std::floor( x ) ) ), MapRow( map, static_cast<int>( std::floor( y ) ) ) ) ) {
		std::cerr << "tarnwick " << command << ": warning: the camera at (" << FormatNumber( x ) << ", " << FormatNumber( y ) << ") stands in a solid cell\n";
	}
	return 0;
}

std::vector<std::string> InputsOf( const MazeArgs & args ) {
	if ( args.mapOption == nullptr || args.mapOption->count() == 0 ) {
		return {};
	}
	return { args.mapFile };
}

}
