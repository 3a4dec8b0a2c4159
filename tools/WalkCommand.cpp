/*
===============================================================================

	`tarnwick walk [MAP]`: a walk through the maze keeping the left hand on
	the wall, rendered frame by frame through the real module to an
	animated GIF or to numbered PNGs, with a progress bar.

===============================================================================
*/
#include "Commands.h"

#include "CommandSupport.h"
#include "GifWriter.h"
#include "MazeText.h"
#include "OutputFile.h"
#include "Pictures.h"
#include "WalkPath.h"

#include <CLI/CLI.hpp>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <iostream>
#include <memory>
#include <utility>

namespace tools {

namespace {

// "frames/%03d.png" with the frame number; only %d, %0Nd and %% are allowed
bool FramePath( const std::string & pattern, int64_t frame, std::string & out ) {
	out.clear();
	int conversions = 0;
	for ( size_t i = 0; i < pattern.size(); i++ ) {
		if ( pattern[i] != '%' ) {
			out += pattern[i];
			continue;
		}
		if ( i + 1 < pattern.size() && pattern[i + 1] == '%' ) {
			out += '%';
			i++;
			continue;
		}
		size_t j = i + 1;
		int width = 0;
		while ( j < pattern.size() && pattern[j] >= '0' && pattern[j] <= '9' && width < 100 ) {
			width = width * 10 + ( pattern[j] - '0' );
			j++;
		}
		if ( j >= pattern.size() || pattern[j] != 'd' || width > 12 ) {
			return false;
		}
		std::string digits = std::to_string( frame );
		if ( static_cast<int>( digits.size() ) < width ) {
			digits.insert( 0, width - digits.size(), '0' );
		}
		out += digits;
		conversions++;
		i = j;
	}
	return conversions == 1;
}

// a numeric option of the walk and its range, checked before any work
struct WalkRange {
	const char * option;
	const char * help;
	int lo, hi;
};

constexpr WalkRange kFramesPerMove = { "--frames-per-move", "frames from one cell to the next", 1, kMaxFramesPerMove };
constexpr WalkRange kFramesPerTurn = { "--frames-per-turn", "frames per quarter turn", 1, kMaxFramesPerTurn };
constexpr WalkRange kMaxMoves = { "--max-moves", "the most cells the walk moves", 0, 100000 };
constexpr WalkRange kDelay = { "--delay", "GIF frame delay, hundredths of a second", 0, 65535 };

std::string RangeHelp( const WalkRange & r ) {
	return std::string( r.help ) + " (" + std::to_string( r.lo ) + " to " + std::to_string( r.hi ) + ")";
}

// "1 frame", "2 frames"
std::string Counted( int64_t n, const char * noun ) {
	return std::to_string( n ) + " " + noun + ( n == 1 ? "" : "s" );
}

void Progress( int64_t done, int64_t total ) {
	static const bool terminal = isatty( fileno( stderr ) ) != 0;
	if ( !terminal && done != total ) {
		return;
	}
	const int width = 30;
	const int filled = total > 0 ? static_cast<int>( done * width / total ) : width;
	std::string bar( filled, '#' );
	bar.append( width - filled, '-' );
	std::fprintf( stderr, "%swalk [%s] %3d%% %lld/%lld frame%s%s", terminal ? "\r" : "", bar.c_str(),
		total > 0 ? static_cast<int>( done * 100 / total ) : 100, static_cast<long long>( done ), static_cast<long long>( total ),
		total == 1 ? "" : "s", done == total ? "\n" : "" );
	std::fflush( stderr );
}

struct WalkCommand {
	MazeArgs maze;
	ViewArgs view;
	RenderArgs render;
	WalkOptions walk;
	int delay = 8;
	std::string output = "walk.gif";

	int Run() {
		const std::pair<const WalkRange &, int> given[] = {
			{ kFramesPerMove, walk.framesPerMove }, { kFramesPerTurn, walk.framesPerTurn }, { kMaxMoves, walk.maxMoves }, { kDelay, delay }
		};
		for ( const auto & [r, value] : given ) {
			if ( value < r.lo || value > r.hi ) {
				std::cerr << "tarnwick walk: " << r.option << " must be from " << r.lo << " to " << r.hi << "\n";
				return kExitBadInput;
			}
		}
		MazeMap map;
		MazeModel model;
		std::string name;
		ViewSetup setup;
		if ( int code = LoadView( "walk", maze, view, map, model, name, setup ) ) {
			return code;
		}
		std::string why;
		PictureFormat format = PictureFormat::Gif;
		std::string path;
		const std::vector<std::string> inputs = InputsOf( maze );
		if ( !FormatOfOutput( "walk", output, format, why ) ) {
			std::cerr << "tarnwick walk: " << why << "\n";
			return kExitBadInput;
		}
		const bool frames = format == PictureFormat::PngFrames;
		if ( frames && !FramePath( output, 0, path ) ) {
			std::cerr << "tarnwick walk: -o must name " << OutputFormatList( "walk" ) << "\n";
			return kExitBadInput;
		}
		if ( !CheckOutputTarget( frames ? path : output, inputs, why ) ) {
			std::cerr << "tarnwick walk: " << why << "\n";
			return kExitBadInput;
		}
		WalkPlanner planner( map, walk );

		ViewSession session;
		if ( !OpenSession( session, render, model, setup, why ) ) {
			std::cerr << "tarnwick walk: " << why << "\n";
			return kExitFailed;
		}
		OutputFile animation;
		GifWriter gif;
		const bool opened = frames || ( animation.Open( output, inputs, why ) && ( animation.toStandardOutput() ? gif.Open( setup.width, setup.height ) : gif.Open( animation.path(), setup.width, setup.height, why ) ) );
		if ( !opened ) {
			std::cerr << "tarnwick walk: " << why << "\n";
			return kExitFailed;
		}

		const Palette palette( maze.maze.members );
		cairo_surface_t * surface = cairo_image_surface_create( CAIRO_FORMAT_ARGB32, setup.width, setup.height );
		cairo_t * cr = cairo_create( surface );
		int64_t behind = 0;
		int64_t clipped = 0;
		int failed = 0;
		const int64_t total = planner.frameCount();
		CameraPose pose;
		for ( int64_t i = 0; failed == 0 && planner.Next( pose ); i++ ) {
			PlaceCamera( setup, pose.x, pose.y, pose.heading );
			std::vector<QuadRecord> quads;
			if ( !session.MoveCamera( setup, why ) || !session.QueryQuads( quads, why ) ) {
				failed = kExitFailed;
				break;
			}
			PaintStats stats;
			DrawFrame( cr, map, model, setup, quads, palette, render.inset, render.clip, stats );
			behind += stats.behind;
			clipped += stats.clipped;
			cairo_surface_flush( surface );
			if ( frames ) {
				FramePath( output, i, path );
				OutputFile frame;
				if ( !frame.Open( path, inputs, why ) || !WritePng( surface, frame, why ) || !frame.Commit( why ) ) {
					failed = kExitFailed;
				}
			} else {
				const uint32_t * pixels = reinterpret_cast<const uint32_t *>( cairo_image_surface_get_data( surface ) );
				const int stride = cairo_image_surface_get_stride( surface ) / 4;
				if ( !gif.AddFrame( pixels, stride, delay, why ) ) {
					why = "cannot write " + output + ": " + why;
					failed = kExitFailed;
				}
			}
			Progress( i + 1, total );
		}
		cairo_destroy( cr );
		cairo_surface_destroy( surface );
		if ( failed == 0 && !frames ) {
			if ( !gif.Close( why ) ) {
				why = "cannot write " + output + ": " + why;
				failed = kExitFailed;
			} else if ( !animation.Write( gif.bytes().data(), gif.bytes().size(), why ) || !animation.Commit( why ) ) {
				failed = kExitFailed;  // in memory for standard output; nothing left to write for a file
			}
		}
		std::string closeWhy;
		if ( !session.Close( closeWhy ) && failed == 0 ) {
			why = closeWhy;
			failed = kExitFailed;
		}
		if ( failed != 0 ) {
			std::cerr << "\ntarnwick walk: " << why << "\n";
			return failed;
		}
		std::ostream & summary = output == "-" ? std::cerr : std::cout;
		summary << "wrote " << output << ": " << Counted( total, "frame" ) << " of " << setup.width << " x " << setup.height << "; ";
		if ( render.clip ) {
			summary << Counted( clipped, "quad" ) << " with a corner behind the camera cut from the model\n";
		} else {
			summary << Counted( behind, "quad" ) << " left out with a corner behind the camera\n";
		}
		return 0;
	}
};

}

void RegisterWalkCommand( CLI::App & app, int & exitCode ) {
	auto walkCommand = std::make_shared<WalkCommand>();
	CLI::App * walk = app.add_subcommand( "walk", "Render a walk through the maze, keeping to the left-hand wall, to an animated GIF" );
	AddMazeOptions( walk, walkCommand->maze );
	AddViewOptions( walk, walkCommand->view, "320x240", false );
	walk->add_option( "-o,--output", walkCommand->output, OutputFormatList( "walk" ) + "; - for the " + StandardOutputFormat( "walk" ).name + " to standard output" )->capture_default_str();
	walk->add_flag( "--map", walkCommand->render.inset, "add the top-down inset to every frame" );
	walkCommand->render.clip = true;
	walk->add_flag_callback(
		"--clip", [walkCommand]() { walkCommand->render.clip = true; }, "cut quads with a corner behind the camera from the model (the default)" );
	walk->add_flag_callback(
		"--no-clip", [walkCommand]() { walkCommand->render.clip = false; }, "leave quads with a corner behind the camera out" );
	walk->add_option( kFramesPerMove.option, walkCommand->walk.framesPerMove, RangeHelp( kFramesPerMove ) )->capture_default_str();
	walk->add_option( kFramesPerTurn.option, walkCommand->walk.framesPerTurn, RangeHelp( kFramesPerTurn ) )->capture_default_str();
	walk->add_option( kMaxMoves.option, walkCommand->walk.maxMoves, RangeHelp( kMaxMoves ) )->capture_default_str();
	walk->add_option( kDelay.option, walkCommand->delay, RangeHelp( kDelay ) )->capture_default_str();
	walk->add_option( "--module", walkCommand->render.module, "the plug-in module to load (default: the one beside the program)" );
	walk->callback( [walkCommand, &exitCode]() { exitCode = walkCommand->Run(); } );
}

}
