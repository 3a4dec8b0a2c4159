/*
===============================================================================

	`tarnwick render [MAP]`: what the camera sees, through the real module,
	to one of its picture formats (Pictures.h), optionally with the quad records the module returned.

===============================================================================
*/
#include "Commands.h"

#include "CommandSupport.h"
#include "MazeText.h"
#include "OutputFile.h"
#include "Pictures.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <memory>
#include <vector>

namespace tools {

using command::BadInput;
using command::Done;
using command::Failed;
using command::Outcome;

namespace {

// a heading as a person reads it: at most six decimals, no trailing zeros
std::string RoundedDegrees( double degrees ) {
	// Six decimals are always printed, so the trimming of zeros stops at the point at the latest
	// and never eats into whole numbers: 90 goes from 90.000000 to 90. and then 90, and 22.5 keeps
	// its half.
	char text[64];
	std::snprintf( text, sizeof( text ), "%.6f", degrees );
	std::string s = text;
	while ( s.back() == '0' ) {
		s.pop_back();
	}
	if ( s.back() == '.' ) {
		s.pop_back();
	}
	// A tiny negative heading such as -0.0000001 rounds to -0.000000 and is trimmed to -0, which
	// is shown as 0.
	return s == "-0" ? "0" : s;
}

// The options of one render call: the parser writes them into these fields, then Run reads them,
// so the initial values here are the defaults for options not given.
struct RenderCommand {
	MazeArgs maze;
	ViewArgs view;
	RenderArgs render;
	std::string output = "view.png";
	std::string records;
	std::string format;	 // empty: by the output's name

	// Checks come first and end in BadInput; the module is then queried before any output is
	// opened, so a view that cannot be had leaves existing files as they were. What fails from the
	// session onwards ends in Failed.
	Outcome Run() {
		PictureFormat pictureFormat;
		std::string why;
		if ( !FormatOfOutput( "render", output, format, pictureFormat, why ) ) {
			return BadInput( why );
		}
		if ( output == "-" && records == "-" ) {
			return BadInput( "the picture and the records cannot both go to standard output" );
		}
		// Every name the command will write, gathered early so that both LoadView and the later
		// check get the same list; an empty records name means none were asked for.
		std::vector<std::string> outputs = { output };
		if ( !records.empty() ) {
			outputs.push_back( records );
		}
		MazeMap map;
		MazeModel model;
		std::string name;
		ViewSetup setup;
		Outcome loaded = LoadView( "render", maze, view, outputs, map, model, name, setup );
		if ( loaded.code != 0 ) {
			return loaded;
		}
		std::vector<std::string> inputs = InputsOf( maze );
		TextureSet textures;
		if ( render.flat && !render.textures.empty() ) {
			return BadInput( "give one of --flat and --textures" );
		}
		// Loading the pictures adds their files to inputs, so the outputs have to be checked again
		// against the longer list. The order matters: checked before loading, an output could name
		// one of the pictures just read. With --flat nothing is loaded and both steps are skipped.
		if ( !render.flat && ( !LoadTextures( render.textures, maze.maze.members, textures, inputs, why ) || !CheckOutputs( outputs, inputs, why ) ) ) {
			return BadInput( why );
		}

		ViewSession session;
		std::vector<QuadRecord> quads;
		if ( !OpenSession( session, render, model, setup, why ) || !session.QueryQuads( quads, why ) ) {
			return Failed( why );
		}
		// The transcript holds the records as the module returned them, before any cutting or
		// leaving out by the painter.
		if ( !records.empty() && !WriteWholeFile( records, RecordsTranscriptLine( quads ) + "\n", inputs, why ) ) {
			return Failed( why );
		}

		const Palette palette( maze.maze.members );
		PaintStats stats;
		OutputFile picture;
		// Each step runs only if the one before succeeded, so a picture that could not be drawn or
		// encoded is never committed, and why holds the reason of the step that failed.
		const bool written = picture.Open( output, inputs, why ) &&
			WritePicture(
				pictureFormat, setup.width, setup.height, [&]( cairo_t * cr ) {
					// Drawing fills stats, so the counts in the summary can be read only after
					// WritePicture has run. Null textures select the members' colours.
					DrawFrame( cr, map, model, setup, quads, palette, render.inset, render.clip, stats, render.flat ? nullptr : &textures );
				},
				picture, why ) &&
			picture.Commit( why );
		if ( !written ) {
			return Failed( why );
		}
		// Closed after the picture is committed; a close that fails still makes the whole command
		// fail, and no summary is printed.
		if ( !session.Close( why ) ) {
			return Failed( why );
		}

		std::string summary = "wrote " + StreamName( output ) + ": " + std::to_string( setup.width ) + " x " + std::to_string( setup.height ) + ", camera at (" +
			FormatNumber( setup.gridX() ) + ", " + FormatNumber( setup.gridY() ) + ") heading " + RoundedDegrees( setup.headingDegrees() ) + "; " +
			Counted( static_cast<long long>( quads.size() ), "quad" ) + " returned, " + std::to_string( stats.drawn ) + " drawn, " +
			std::to_string( stats.behind ) + " left out with a corner behind the camera";
		// The rarer counts are named only when they are not zero; the cut quads are among the
		// drawn ones, not in addition to them.
		if ( stats.offStage > 0 ) {
			summary += ", " + std::to_string( stats.offStage ) + " left out too far off the stage";
		}
		if ( stats.clipped > 0 ) {
			summary += ", " + std::to_string( stats.clipped ) + " of the drawn cut at the near plane";
		}
		Summary( maze, summary );
		return Done();
	}
};

}

// The options write straight into args, so it must live until the command line has been parsed.
void AddTextureOptions( CLI::App * cmd, RenderArgs & args ) {
	cmd->add_flag( "--flat", args.flat, "fill the quads with their members' colours, no pictures (SVG always has the colours)" );
	std::string kinds;
	// The help text takes its names from the table of member kinds, so a new kind shows up there
	// by itself.
	for ( const MemberKind & kind : MemberKinds() ) {
		kinds += ( kinds.empty() ? "" : ", " ) + std::string( kind.name );
	}
	cmd->add_option( "--textures", args.textures, "a folder of pictures that replace the starter cast's, named by member kind: " + kinds + " (.png or .bmp)" )
		->check( NonEmpty( "the folder name" ) );
}

void RegisterRenderCommand( CLI::App & app, command::Outcome & outcome ) {
	// Shared, because parsing happens after this function has returned: the options refer to its
	// fields, and the copies held by the callbacks keep it alive until then.
	auto renderCommand = std::make_shared<RenderCommand>();
	CLI::App * render = app.add_subcommand( "render", "Render what the camera sees, through the real module, to " + FormatNameList( "render" ) );
	AddMazeOptions( render, renderCommand->maze );
	AddViewOptions( render, renderCommand->view, "640x480", true );
	AddOutputOptions( render, renderCommand->maze, renderCommand->output, "image file: " + OutputFormatList( "render" ) + "; - for " + StandardOutputFormat( "render" ).name + " to standard output" );
	std::vector<std::string> formatNames;
	// The accepted names come from the format table, the suffix without its dot: .png gives png
	// and .svg gives svg, while the rows of walk are passed over. A new row for render is thus
	// accepted without a change here.
	for ( const OutputFormat & f : kOutputFormats ) {
		if ( std::string( f.command ) == "render" && !f.numbered ) {
			formatNames.push_back( f.suffix + 1 );
		}
	}
	render->add_option( "--format", renderCommand->format, "picture format: " + FormatNameList( "render" ) + "; default: by the output's name, " + StandardOutputFormat( "render" ).name + " where the name says none (-, a device, a FIFO)" )
		->check( CLI::IsMember( formatNames, CLI::ignore_case ) );
	render->add_flag( "--map", renderCommand->render.inset, "add a top-down inset: grid, camera, rays, cells that came back" );
	// Both flags set the one field, which is true from the start, so --clip only spells out the
	// default.
	render->add_flag_callback(
		"--clip", [renderCommand]() { renderCommand->render.clip = true; }, "cut quads with a corner behind the camera at the near plane, from the model (the default)" );
	render->add_flag_callback(
		"--no-clip", [renderCommand]() { renderCommand->render.clip = false; }, "draw the raw records: leave quads with a corner behind the camera out" );
	AddTextureOptions( render, renderCommand->render );
	render->add_option( "--records", renderCommand->records, "also write the quad records, as tarnwick run --exact prints them (- for standard output)" );
	render->add_option( "--module", renderCommand->render.module, "the plug-in module to load (default: the one beside the program)" )->check( NonEmpty( "the module name" ) );
	// Runs once the command line is parsed and render was chosen; the result goes out through
	// outcome, held by reference, so the caller's variable must outlive the parsing.
	render->callback( [renderCommand, &outcome]() { outcome = renderCommand->Run(); } );
}

}
