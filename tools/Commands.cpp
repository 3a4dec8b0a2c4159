/*
===============================================================================

	The tool subcommands of tarnwick:

		maze [MAP]		compile a maze map into the plug-in's lists
		render [MAP]	draw what the camera sees, through the real module
		walk [MAP]		an animated walk through the maze

	With no MAP each uses the built-in sample maze. Exit codes: 0 done; 1 a
	file could not be read or written or the module failed; 2 a bad map or
	bad option values.

===============================================================================
*/
#include "Commands.h"

#include "MazeMap.h"
#include "MazeModel.h"
#include "MazeText.h"
#include "SampleMaze.h"
#include "ViewSession.h"
#include "ViewSetup.h"
#include "WalkPath.h"

#ifdef TARNWICK_HAVE_CAIRO
#include "GifWriter.h"
#include "QuadPainter.h"
#include <cairo-svg.h>
#include <unistd.h>
#endif

#include "standin/Module.h"

#include <CLI/CLI.hpp>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>

namespace tools {

namespace {

constexpr int kExitFailed = 1;
constexpr int kExitBadInput = 2;

// what every tool takes: the map and how it is compiled
struct MazeArgs {
	std::string			mapFile;			// empty: the built-in sample
	MazeOptions			maze;
};

// what the tools that set up a camera take
struct ViewArgs {
	std::string			pos;				// "X,Y" in grid cells
	double				heading = 0.0;
	std::string			size;				// "WxH"
	ViewOptions			view;
	CLI::Option *		headingOption = nullptr;
	CLI::Option *		eyeOption = nullptr;
};

void AddMazeOptions( CLI::App * cmd, MazeArgs & args ) {
	cmd->add_option( "map", args.mapFile, "maze map (text); the built-in sample when left out" );
	cmd->add_option( "--scale", args.maze.verticesScale, "model units per cell (verticesScale)" )->capture_default_str();
	cmd->add_option( "--height", args.maze.roofHeight, "model y of the roof" )->capture_default_str();
	MemberRefs & m = args.maze.members;
	cmd->add_option( "--floor-member", m.floor, "member reference of floors" )->capture_default_str();
	cmd->add_option( "--roof-member", m.roof, "member reference of roofs" )->capture_default_str();
	cmd->add_option( "--north-member", m.north, "member reference of walls on a cell's north side" )->capture_default_str();
	cmd->add_option( "--east-member", m.east, "member reference of walls on a cell's east side" )->capture_default_str();
	cmd->add_option( "--south-member", m.south, "member reference of walls on a cell's south side" )->capture_default_str();
	cmd->add_option( "--west-member", m.west, "member reference of walls on a cell's west side" )->capture_default_str();
	cmd->add_option( "--marked-member", m.marked, "member reference of ':' floors" )->capture_default_str();
	cmd->add_option( "--exit-member", m.exit, "member reference of 'X' floors" )->capture_default_str();
}

// placed: the command takes a camera position and heading (the walk makes its own)
void AddViewOptions( CLI::App * cmd, ViewArgs & args, const char * defaultSize, bool placed ) {
	args.size = defaultSize;
	if ( placed ) {
		cmd->add_option( "--pos", args.pos, "camera position X,Y in grid cells (default: the middle of the start cell)" );
		args.headingOption = cmd->add_option( "--heading", args.heading, "camera heading, degrees clockwise from north (default: the start's)" );
	}
	cmd->add_option( "--fov", args.view.fov, "horizontal field of view, degrees" )->capture_default_str();
	cmd->add_option( "--rays", args.view.rays, "rays per view (numRaysPerView)" )->capture_default_str();
	cmd->add_option( "--size", args.size, "image size WxH; also the stage mapping" )->capture_default_str();
	args.eyeOption = cmd->add_option( "--eye", args.view.eye, "camera height (default: half the roof height)" );
}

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
	return true;
}

bool ReadFile( const std::string & path, std::string & text, std::string & why ) {
	std::ifstream in( path, std::ios::binary );
	if ( !in ) {
		why = "cannot read " + path + ": " + std::strerror( errno );
		return false;
	}
	std::ostringstream s;
	s << in.rdbuf();
	text = s.str();
	return true;
}

bool WriteText( const std::string & path, const std::string & text, std::string & why ) {
	if ( path.empty() || path == "-" ) {
		std::cout << text;
		std::cout.flush();
		return static_cast<bool>( std::cout );
	}
	std::ofstream out( path, std::ios::binary );
	out << text;
	out.close();
	if ( !out ) {
		why = "cannot write " + path;
		return false;
	}
	return true;
}

// the map and its compiled model; the exit code on failure
int LoadMaze( const MazeArgs & args, MazeMap & map, MazeModel & model, std::string & name ) {
	if ( !( args.maze.verticesScale > 0.0 ) || !( args.maze.verticesScale < 1e9 ) ||
			!( args.maze.roofHeight > 0.0 ) || !( args.maze.roofHeight < 1e9 ) ) {
		std::cerr << "tarnwick: --scale and --height must be positive numbers below 1e9\n";
		return kExitBadInput;
	}
	std::string text;
	if ( args.mapFile.empty() ) {
		name = "sample";
		text = SampleMazeText();
	} else {
		name = args.mapFile;
		std::string why;
		if ( !ReadFile( args.mapFile, text, why ) ) {
			std::cerr << "tarnwick: " << why << "\n";
			return kExitFailed;
		}
	}
	MapError err;
	if ( !ParseMazeMap( text, map, err ) ) {
		std::cerr << FormatMapError( args.mapFile.empty() ? "<sample>" : args.mapFile, err ) << "\n";
		return kExitBadInput;
	}
	CompileMaze( map, args.maze, model );
	return 0;
}

// the map, its model and the camera set-up of a command; the exit code on failure
int LoadView( const char * command, const MazeArgs & mazeArgs, ViewArgs & viewArgs, MazeMap & map, MazeModel & model,
		std::string & name, ViewSetup & setup ) {
	if ( int code = LoadMaze( mazeArgs, map, model, name ) ) {
		return code;
	}
	std::string why;
	if ( !ResolveView( viewArgs, why ) || !MakeViewSetup( map, model, viewArgs.view, setup, why ) ) {
		std::cerr << "tarnwick " << command << ": " << why << "\n";
		return kExitBadInput;
	}
	return 0;
}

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

#ifdef TARNWICK_HAVE_CAIRO

struct RenderArgs {
	std::string			module;
	bool				inset = false;
	bool				clip = false;		// cut quads with a corner behind the camera from the model
};

bool OpenSession( ViewSession & session, const RenderArgs & args, const MazeModel & model, const ViewSetup & setup, std::string & why ) {
	const std::string path = args.module.empty() ? standin::DefaultModulePath() : args.module;
	return session.Open( path, why ) && session.Load( model, setup, why );
}

void DrawFrame( cairo_t * cr, const MazeMap & map, const MazeModel & model, const ViewSetup & setup,
		const std::vector<QuadRecord> & records, const Palette & palette, bool inset, bool clip, PaintStats & stats ) {
	PaintView( cr, records, setup, palette, stats, clip ? &model : nullptr );
	if ( inset ) {
		PaintInset( cr, map, model, setup, records, palette );
	}
}

bool EndsWith( const std::string & s, const char * suffix ) {
	const size_t n = std::strlen( suffix );
	if ( s.size() < n ) {
		return false;
	}
	for ( size_t i = 0; i < n; i++ ) {
		if ( std::tolower( static_cast<unsigned char>( s[s.size() - n + i] ) ) != suffix[i] ) {
			return false;
		}
	}
	return true;
}

struct RenderCommand {
	MazeArgs			maze;
	ViewArgs			view;
	RenderArgs			render;
	std::string			output = "view.png";
	std::string			records;

	int Run() {
		MazeMap map;
		MazeModel model;
		std::string name;
		ViewSetup setup;
		if ( int code = LoadView( "render", maze, view, map, model, name, setup ) ) {
			return code;
		}
		std::string why;
		const bool svg = EndsWith( output, ".svg" );
		if ( !svg && !EndsWith( output, ".png" ) ) {
			std::cerr << "tarnwick render: -o must name a .png or .svg file\n";
			return kExitBadInput;
		}

		ViewSession session;
		std::vector<QuadRecord> quads;
		if ( !OpenSession( session, render, model, setup, why ) || !session.QueryQuads( quads, why ) ) {
			std::cerr << "tarnwick render: " << why << "\n";
			return kExitFailed;
		}
		if ( !records.empty() && !WriteText( records, RecordsTranscriptLine( quads ) + "\n", why ) ) {
			std::cerr << "tarnwick render: " << why << "\n";
			return kExitFailed;
		}

		const Palette palette( maze.maze.members );
		PaintStats stats;
		cairo_surface_t * surface = svg ? cairo_svg_surface_create( output.c_str(), setup.width, setup.height )
			: cairo_image_surface_create( CAIRO_FORMAT_ARGB32, setup.width, setup.height );
		cairo_t * cr = cairo_create( surface );
		DrawFrame( cr, map, model, setup, quads, palette, render.inset, render.clip, stats );
		cairo_destroy( cr );
		cairo_status_t status = cairo_surface_status( surface );
		if ( status == CAIRO_STATUS_SUCCESS && !svg ) {
			status = cairo_surface_write_to_png( surface, output.c_str() );
		}
		cairo_surface_finish( surface );
		if ( status == CAIRO_STATUS_SUCCESS ) {
			status = cairo_surface_status( surface );
		}
		cairo_surface_destroy( surface );
		if ( status != CAIRO_STATUS_SUCCESS ) {
			std::cerr << "tarnwick render: cannot write " << output << ": " << cairo_status_to_string( status ) << "\n";
			return kExitFailed;
		}
		if ( !session.Close( why ) ) {
			std::cerr << "tarnwick render: " << why << "\n";
			return kExitFailed;
		}

		// with the records on standard output the summary goes to standard error
		std::ostream & summary = records == "-" ? std::cerr : std::cout;
		summary << "wrote " << output << ": " << setup.width << " x " << setup.height << ", camera at (" <<
			FormatNumber( setup.gridX() ) << ", " << FormatNumber( setup.gridY() ) << ") heading " <<
			FormatNumber( setup.headingDegrees() ) << "; " << quads.size() << " quads returned, " << stats.drawn << " drawn, " <<
			stats.behind << " left out with a corner behind the camera";
		if ( stats.offStage > 0 ) {
			summary << ", " << stats.offStage << " left out too far off the stage";
		}
		if ( stats.clipped > 0 ) {
			summary << ", " << stats.clipped << " of the drawn cut from the model (--clip)";
		}
		summary << "\n";
		return 0;
	}
};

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

void Progress( int64_t done, int64_t total ) {
	static const bool terminal = isatty( fileno( stderr ) ) != 0;
	if ( !terminal && done != total ) {
		return;
	}
	const int width = 30;
	const int filled = total > 0 ? static_cast<int>( done * width / total ) : width;
	std::string bar( filled, '#' );
	bar.append( width - filled, '-' );
	std::fprintf( stderr, "%swalk [%s] %3d%% %lld/%lld frames%s", terminal ? "\r" : "", bar.c_str(),
		total > 0 ? static_cast<int>( done * 100 / total ) : 100, static_cast<long long>( done ), static_cast<long long>( total ),
		done == total ? "\n" : "" );
	std::fflush( stderr );
}

struct WalkCommand {
	MazeArgs			maze;
	ViewArgs			view;
	RenderArgs			render;
	WalkOptions			walk;
	int					delay = 8;
	std::string			output = "walk.gif";

	int Run() {
		MazeMap map;
		MazeModel model;
		std::string name;
		ViewSetup setup;
		if ( int code = LoadView( "walk", maze, view, map, model, name, setup ) ) {
			return code;
		}
		std::string why;
		const bool frames = output.find( '%' ) != std::string::npos;
		std::string path;
		if ( frames ? !FramePath( output, 0, path ) || !EndsWith( output, ".png" ) : !EndsWith( output, ".gif" ) ) {
			std::cerr << "tarnwick walk: -o must name a .gif file or a numbered .png sequence like frames/%03d.png\n";
			return kExitBadInput;
		}
		if ( !CheckWalkOptions( walk, why ) ) {
			std::cerr << "tarnwick walk: " << why << "\n";
			return kExitBadInput;
		}
		WalkPlanner planner( map, walk );

		ViewSession session;
		if ( !OpenSession( session, render, model, setup, why ) ) {
			std::cerr << "tarnwick walk: " << why << "\n";
			return kExitFailed;
		}
		const std::filesystem::path parent = std::filesystem::path( frames ? path : output ).parent_path();
		std::error_code ec;
		if ( !parent.empty() ) {
			std::filesystem::create_directories( parent, ec );
		}
		GifWriter gif;
		if ( !frames && !gif.Open( output, setup.width, setup.height, why ) ) {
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
				if ( cairo_surface_write_to_png( surface, path.c_str() ) != CAIRO_STATUS_SUCCESS ) {
					why = "cannot write " + path;
					failed = kExitFailed;
				}
			} else {
				const uint32_t * pixels = reinterpret_cast<const uint32_t *>( cairo_image_surface_get_data( surface ) );
				const int stride = cairo_image_surface_get_stride( surface ) / 4;
				if ( !gif.AddFrame( pixels, stride, delay, why ) ) {
					failed = kExitFailed;
				}
			}
			Progress( i + 1, total );
		}
		cairo_destroy( cr );
		cairo_surface_destroy( surface );
		if ( failed == 0 && !frames && !gif.Close( why ) ) {
			failed = kExitFailed;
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
		std::cout << "wrote " << output << ": " << total << " frames of " << setup.width << " x " << setup.height << "; ";
		if ( render.clip ) {
			std::cout << clipped << " quads with a corner behind the camera cut from the model\n";
		} else {
			std::cout << behind << " quads left out with a corner behind the camera\n";
		}
		return 0;
	}
};

#endif

}

void RegisterCommands( CLI::App & app, int & exitCode ) {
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

#ifdef TARNWICK_HAVE_CAIRO
	auto renderCommand = std::make_shared<RenderCommand>();
	CLI::App * render = app.add_subcommand( "render", "Render what the camera sees, through the real module, to PNG or SVG" );
	AddMazeOptions( render, renderCommand->maze );
	AddViewOptions( render, renderCommand->view, "640x480", true );
	render->add_option( "-o,--output", renderCommand->output, "image file, .png or .svg" )->capture_default_str();
	render->add_flag( "--map", renderCommand->render.inset, "add a top-down inset: grid, camera, rays, cells that came back" );
	render->add_flag( "--clip", renderCommand->render.clip, "draw quads with a corner behind the camera cut from the model instead of leaving them out" );
	render->add_option( "--records", renderCommand->records, "also write the quad records, as tarnwick run --exact prints them (- for standard output)" );
	render->add_option( "--module", renderCommand->render.module, "the plug-in module to load (default: the one beside the program)" );
	render->callback( [renderCommand, &exitCode]() { exitCode = renderCommand->Run(); } );

	auto walkCommand = std::make_shared<WalkCommand>();
	CLI::App * walk = app.add_subcommand( "walk", "Render a walk through the maze, keeping to the left-hand wall, to an animated GIF" );
	AddMazeOptions( walk, walkCommand->maze );
	AddViewOptions( walk, walkCommand->view, "320x240", false );
	walk->add_option( "-o,--output", walkCommand->output, "a .gif file, or numbered PNGs like frames/%03d.png" )->capture_default_str();
	walk->add_flag( "--map", walkCommand->render.inset, "add the top-down inset to every frame" );
	walkCommand->render.clip = true;
	walk->add_flag( "--clip,!--no-clip", walkCommand->render.clip, "cut quads with a corner behind the camera from the model (default), or leave them out" );
	walk->add_option( "--frames-per-move", walkCommand->walk.framesPerMove, "frames from one cell to the next" )->capture_default_str();
	walk->add_option( "--frames-per-turn", walkCommand->walk.framesPerTurn, "frames per quarter turn" )->capture_default_str();
	walk->add_option( "--max-moves", walkCommand->walk.maxMoves, "the most cells the walk moves" )->capture_default_str();
	walk->add_option( "--delay", walkCommand->delay, "GIF frame delay, hundredths of a second" )->capture_default_str();
	walk->add_option( "--module", walkCommand->render.module, "the plug-in module to load (default: the one beside the program)" );
	walk->callback( [walkCommand, &exitCode]() { exitCode = walkCommand->Run(); } );
#endif
}

}
