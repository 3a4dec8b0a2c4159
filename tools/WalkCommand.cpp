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
#include <cstring>
#include <cstdio>
#include <memory>
#include <utility>

namespace tools {

using command::BadInput;
using command::Done;
using command::Failed;
using command::Outcome;

namespace {

// a failed write to the GIF's stream says what every output says of it ("cannot write
// standard output: Broken pipe"); any other failure keeps the writer's words
std::string GifFailure( const GifWriter & gif, const std::string & output, const std::string & why ) {
	return "cannot write " + StreamName( output ) + ": " + ( gif.writeError() != 0 ? std::string( std::strerror( gif.writeError() ) ) : why );
}

// "frames/%03d.png" with the frame number; only %d, %0Nd and %% are allowed
bool FramePath( const std::string & pattern, int64_t frame, std::string & out ) {
	out.clear();
	// Counts the frame numbers put in; %% is plain text and does not count.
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
		// Stopping once width reaches 100 keeps it below 1000 however many digits follow, so it
		// cannot overflow; the test below then refuses anything over 12.
		while ( j < pattern.size() && pattern[j] >= '0' && pattern[j] <= '9' && width < 100 ) {
			width = width * 10 + ( pattern[j] - '0' );
			j++;
		}
		if ( j >= pattern.size() || pattern[j] != 'd' || width > 12 ) {
			return false;
		}
		std::string digits = std::to_string( frame );
		// The width is a minimum: with %03d frame 7 becomes 007 and frame 1234 stays 1234.
		if ( static_cast<int>( digits.size() ) < width ) {
			digits.insert( 0, width - digits.size(), '0' );
		}
		out += digits;
		conversions++;
		// Leaves i on the d, which the loop's own step then passes.
		i = j;
	}
	// Without a number every frame would go to the same name, and a second one is refused as well.
	return conversions == 1;
}

// a frame file that is one of the named inputs, found before any frame is written: each
// number written in an input's name is tried as a frame of the walk
bool FramesClearOfInputs( const std::string & pattern, int64_t total, const std::vector<std::string> & inputs, std::string & why ) {
	for ( const std::string & input : inputs ) {
		if ( input == "-" ) {
			continue;  // each frame is checked against standard input as it is opened
		}
		// Every run of up to 12 digits is tried from every start, as the pattern's own text may
		// have digits next to the number. For in012.png that is 0, 01, 012, 1, 12 and 2. Twelve
		// digits fit easily in an int64_t.
		for ( size_t i = 0; i < input.size(); i++ ) {
			int64_t n = 0;
			for ( size_t j = i; j < input.size() && j < i + 12 && input[j] >= '0' && input[j] <= '9'; j++ ) {
				n = n * 10 + ( input[j] - '0' );
				std::string path;
				// The cheap test comes first: a number at or past total is no frame of this walk
				// and can overwrite nothing.
				if ( n < total && FramePath( pattern, n, path ) && !CheckOutputTarget( path, { input }, why ) ) {
					return false;
				}
			}
		}
	}
	return true;
}

void Progress( int64_t done, int64_t total ) {
	static const bool terminal = isatty( fileno( stderr ) ) != 0;
	// Away from a terminal only the finished bar is printed, so a log gets one line and not one
	// for each frame.
	if ( !terminal && done != total ) {
		return;
	}
	const int width = 30;
	// Rounded down, so the bar is full only at the end: 50 of 200 frames gives 7 marks and 23
	// dashes. A total of zero counts as full and avoids the division.
	const int filled = total > 0 ? static_cast<int>( done * width / total ) : width;
	std::string bar( filled, '#' );
	bar.append( width - filled, '-' );
	// On a terminal the carriage return draws each bar over the last; the line ends only when done
	// reaches total.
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
	// Hundredths of a second for each GIF frame; 8 is 12.5 frames a second.
	int delay = 8;
	std::string output = "walk.gif";

	// Options, output name, maze, textures and clashes with the inputs are all checked before the
	// module is opened or an output is written. From then on a failure is reported as Failed and
	// no longer as BadInput.
	Outcome Run() {
		const std::pair<const char *, int> given[] = {
			{ "--frames-per-move", walk.framesPerMove }, { "--frames-per-turn", walk.framesPerTurn }, { "--max-moves", walk.maxMoves }, { "--delay", delay }
		};
		for ( const auto & [option, value] : given ) {
			if ( !InRange( RangeOf( option ), value ) ) {
				return BadInput( RangeError( RangeOf( option ) ) );
			}
		}
		std::string why;
		PictureFormat format = PictureFormat::Gif;
		std::string path;
		if ( !FormatOfOutput( "walk", output, std::string(), format, why ) ) {
			return BadInput( why );
		}
		const bool frames = format == PictureFormat::PngFrames;
		// Whether a pattern is valid does not depend on the frame number, so a trial with frame 0
		// settles it for the whole walk. The path it makes also stands for the output in the
		// checks below.
		if ( frames && !FramePath( output, 0, path ) ) {
			return BadInput( "-o must name " + OutputFormatList( "walk" ) );
		}
		MazeMap map;
		MazeModel model;
		std::string name;
		ViewSetup setup;
		Outcome loaded = LoadView( "walk", maze, view, { frames ? path : output }, map, model, name, setup );
		if ( loaded.code != 0 ) {
			return loaded;
		}
		std::vector<std::string> inputs = InputsOf( maze );
		TextureSet textures;
		if ( render.flat && !render.textures.empty() ) {
			return BadInput( "give one of --flat and --textures" );
		}
		// The order matters: the output is checked again with inputs as LoadTextures leaves it.
		if ( !render.flat && ( !LoadTextures( render.textures, maze.maze.members, textures, inputs, why ) || !CheckOutputs( { frames ? path : output }, inputs, why ) ) ) {
			return BadInput( why );
		}
		WalkPlanner planner( map, walk );
		const int64_t total = planner.frameCount();
		// Needs the planner's total, as only numbers below it will be written.
		if ( frames && !FramesClearOfInputs( output, total, inputs, why ) ) {
			return BadInput( why );
		}

		ViewSession session;
		if ( !OpenSession( session, render, model, setup, why ) ) {
			return Failed( why );
		}
		// the GIF goes out through the output's own stream as the frames are made
		OutputFile animation;
		GifWriter gif;
		// The file is opened first because the GIF writer works on its stream. With numbered
		// frames neither is opened, and each frame gets a file of its own in the loop.
		const bool opened = frames || ( animation.Open( output, inputs, why ) && gif.Open( animation.file(), setup.width, setup.height, why ) );
		if ( !opened ) {
			return Failed( why );
		}

		const Palette palette( maze.maze.members );
		// One surface and one context serve all the frames.
		cairo_surface_t * surface = cairo_image_surface_create( CAIRO_FORMAT_ARGB32, setup.width, setup.height );
		cairo_t * cr = cairo_create( surface );
		int64_t behind = 0;
		int64_t clipped = 0;
		bool failed = false;
		CameraPose pose;
		// failed is tested first, so the planner does not move on after a frame that went wrong.
		for ( int64_t i = 0; !failed && planner.Next( pose ); i++ ) {
			PlaceCamera( setup, pose.x, pose.y, pose.heading );
			std::vector<QuadRecord> quads;
			// The camera moves first, since the quads are those seen from where it stands.
			if ( !session.MoveCamera( setup, why ) || !session.QueryQuads( quads, why ) ) {
				failed = true;
				break;
			}
			PaintStats stats;
			// A null texture set makes the painter fall back on the palette's flat colours.
			DrawFrame( cr, map, model, setup, quads, palette, render.inset, render.clip, stats, render.flat ? nullptr : &textures );
			behind += stats.behind;
			clipped += stats.clipped;
			// Cairo may hold drawing back, so it must be flushed before the surface's memory is
			// read directly.
			cairo_surface_flush( surface );
			if ( frames ) {
				// The result can be ignored, as the pattern has already passed with frame 0.
				FramePath( output, i, path );
				OutputFile frame;
				// A frame is committed only after its PNG was written in full, and the first step
				// that fails leaves its reason in why.
				failed = !frame.Open( path, inputs, why ) || !WritePng( surface, frame, why ) || !frame.Commit( why );
			} else {
				const uint32_t * pixels = reinterpret_cast<const uint32_t *>( cairo_image_surface_get_data( surface ) );
				// Cairo counts the stride in bytes, AddFrame in 32-bit pixels.
				const int stride = cairo_image_surface_get_stride( surface ) / 4;
				if ( !gif.AddFrame( pixels, stride, delay, why ) ) {
					why = GifFailure( gif, output, why );
					failed = true;
				}
			}
			if ( !maze.quiet ) {
				Progress( i + 1, total );
			}
		}
		// The loop is left by break or by its condition, not by return, so a failed walk releases
		// these too.
		cairo_destroy( cr );
		cairo_surface_destroy( surface );
		// The writer closes before the file is committed, as it works on the file's stream. After
		// a failure neither is called.
		if ( !failed && !frames ) {
			if ( !gif.Close( why ) ) {
				why = GifFailure( gif, output, why );
				failed = true;
			} else if ( !animation.Commit( why ) ) {
				failed = true;
			}
		}
		std::string closeWhy;
		// The session is closed after a failure as well, but its complaint is reported only when
		// nothing went wrong before, so the first cause is the one shown.
		if ( !session.Close( closeWhy ) && !failed ) {
			why = closeWhy;
			failed = true;
		}
		if ( failed ) {
			if ( !maze.quiet && isatty( fileno( stderr ) ) ) {
				std::fputc( '\n', stderr );	 // off the progress bar's line
			}
			return Failed( why );
		}
		// The quad counts are summed over the frames: one quad cut in ten frames counts as ten.
		std::string summary = "wrote " + StreamName( output ) + ": " + Counted( total, "frame" ) + " of " + std::to_string( setup.width ) + " x " + std::to_string( setup.height ) + "; ";
		if ( render.clip ) {
			summary += Counted( clipped, "quad" ) + " with a corner behind the camera cut from the model";
		} else {
			summary += Counted( behind, "quad" ) + " left out with a corner behind the camera";
		}
		Summary( maze, summary );
		return Done();
	}
};

}

void RegisterWalkCommand( CLI::App & app, command::Outcome & outcome ) {
	// Shared with the callbacks below, because the parser fills the fields and calls Run after
	// this function has returned.
	auto walkCommand = std::make_shared<WalkCommand>();
	CLI::App * walk = app.add_subcommand( "walk", "Render a walk through the maze, keeping to the left-hand wall, to an animated GIF" );
	AddMazeOptions( walk, walkCommand->maze );
	AddViewOptions( walk, walkCommand->view, "320x240", false );
	AddOutputOptions( walk, walkCommand->maze, walkCommand->output, OutputFormatList( "walk" ) + "; - for the " + StandardOutputFormat( "walk" ).name + " to standard output, as the frames are made" );
	walk->add_flag( "--map", walkCommand->render.inset, "add the top-down inset to every frame" );
	// Set before parsing, as the two flags change it only when they are given.
	walkCommand->render.clip = true;
	walk->add_flag_callback(
		"--clip", [walkCommand]() { walkCommand->render.clip = true; }, "cut quads with a corner behind the camera from the model (the default)" );
	walk->add_flag_callback(
		"--no-clip", [walkCommand]() { walkCommand->render.clip = false; }, "leave quads with a corner behind the camera out" );
	AddTextureOptions( walk, walkCommand->render );
	AddNumberOption( walk, "--frames-per-move", walkCommand->walk.framesPerMove, "frames from one cell to the next" )->capture_default_str();
	AddNumberOption( walk, "--frames-per-turn", walkCommand->walk.framesPerTurn, "frames per quarter turn" )->capture_default_str();
	AddNumberOption( walk, "--max-moves", walkCommand->walk.maxMoves, "the most cells the walk moves" )->capture_default_str();
	AddNumberOption( walk, "--delay", walkCommand->delay, "GIF frame delay, hundredths of a second" )->capture_default_str();
	walk->add_option( "--module", walkCommand->render.module, "the plug-in module to load (default: the one beside the program)" )->check( NonEmpty( "the module name" ) );
	// outcome is held by reference, so the caller must keep it alive until parsing is over.
	walk->callback( [walkCommand, &outcome]() { outcome = walkCommand->Run(); } );
}

}
