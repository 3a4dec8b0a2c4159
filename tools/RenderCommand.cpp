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

#include <iostream>
#include <memory>

namespace tools {

namespace {

struct RenderCommand {
	MazeArgs maze;
	ViewArgs view;
	RenderArgs render;
	std::string output = "view.png";
	std::string records;

	int Run() {
		MazeMap map;
		MazeModel model;
		std::string name;
		ViewSetup setup;
		if ( int code = LoadView( "render", maze, view, map, model, name, setup ) ) {
			return code;
		}
		std::string why;
		PictureFormat format;
		const std::vector<std::string> inputs = InputsOf( maze );
		if ( !FormatOfOutput( "render", output, format, why ) || !CheckOutputTarget( output, inputs, why ) ||
			( !records.empty() && !CheckOutputTarget( records, inputs, why ) ) ) {
			std::cerr << "tarnwick render: " << why << "\n";
			return kExitBadInput;
		}
		if ( output == "-" && records == "-" ) {
			std::cerr << "tarnwick render: the picture and the records cannot both go to standard output\n";
			return kExitBadInput;
		}

		ViewSession session;
		std::vector<QuadRecord> quads;
		if ( !OpenSession( session, render, model, setup, why ) || !session.QueryQuads( quads, why ) ) {
			std::cerr << "tarnwick render: " << why << "\n";
			return kExitFailed;
		}
		if ( !records.empty() && !WriteWholeFile( records, RecordsTranscriptLine( quads ) + "\n", inputs, why ) ) {
			std::cerr << "tarnwick render: " << why << "\n";
			return kExitFailed;
		}

		const Palette palette( maze.maze.members );
		PaintStats stats;
		OutputFile picture;
		const bool written = picture.Open( output, inputs, why ) &&
			WritePicture(
				format, setup.width, setup.height, [&]( cairo_t * cr ) {
					DrawFrame( cr, map, model, setup, quads, palette, render.inset, render.clip, stats );
				},
				picture, why ) &&
			picture.Commit( why );
		if ( !written ) {
			std::cerr << "tarnwick render: " << why << "\n";
			return kExitFailed;
		}
		if ( !session.Close( why ) ) {
			std::cerr << "tarnwick render: " << why << "\n";
			return kExitFailed;
		}

		// with the records on standard output the summary goes to standard error
		std::ostream & summary = records == "-" || output == "-" ? std::cerr : std::cout;
		summary << "wrote " << output << ": " << setup.width << " x " << setup.height << ", camera at (" << FormatNumber( setup.gridX() ) << ", " << FormatNumber( setup.gridY() ) << ") heading " << FormatNumber( setup.headingDegrees() ) << "; " << quads.size() << " quads returned, " << stats.drawn << " drawn, " << stats.behind << " left out with a corner behind the camera";
		if ( stats.offStage > 0 ) {
			summary << ", " << stats.offStage << " left out too far off the stage";
		}
		if ( stats.clipped > 0 ) {
			summary << ", " << stats.clipped << " of the drawn cut at the near plane";
		}
		summary << "\n";
		return 0;
	}
};

}

void RegisterRenderCommand( CLI::App & app, int & exitCode ) {
	auto renderCommand = std::make_shared<RenderCommand>();
	CLI::App * render = app.add_subcommand( "render", "Render what the camera sees, through the real module, to " + FormatNameList( "render" ) );
	AddMazeOptions( render, renderCommand->maze );
	AddViewOptions( render, renderCommand->view, "640x480", true );
	render->add_option( "-o,--output", renderCommand->output, "image file: " + OutputFormatList( "render" ) + "; - for " + StandardOutputFormat( "render" ).name + " to standard output" )->capture_default_str();
	render->add_flag( "--map", renderCommand->render.inset, "add a top-down inset: grid, camera, rays, cells that came back" );
	render->add_flag_callback(
		"--clip", [renderCommand]() { renderCommand->render.clip = true; }, "cut quads with a corner behind the camera at the near plane, from the model (the default)" );
	render->add_flag_callback(
		"--no-clip", [renderCommand]() { renderCommand->render.clip = false; }, "draw the raw records: leave quads with a corner behind the camera out" );
	render->add_option( "--records", renderCommand->records, "also write the quad records, as tarnwick run --exact prints them (- for standard output)" );
	render->add_option( "--module", renderCommand->render.module, "the plug-in module to load (default: the one beside the program)" );
	render->callback( [renderCommand, &exitCode]() { exitCode = renderCommand->Run(); } );
}

}
