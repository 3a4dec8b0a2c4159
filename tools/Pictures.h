/*
===============================================================================

	What the picture commands (render, walk) share: the module session
	they draw from, one frame drawn from its records, and the output
	formats they write, as one table.

===============================================================================
*/
#ifndef TOOLS_PICTURES_H
#define TOOLS_PICTURES_H

#include "MazeMap.h"
#include "MazeModel.h"
#include "QuadPainter.h"
#include "ViewSession.h"
#include "ViewSetup.h"

#include <cairo.h>

#include <functional>
#include <string>
#include <vector>

namespace tools {

struct RenderArgs {
	std::string module;
	bool inset = false;
	bool clip = true;  // cut quads with a corner behind the camera at the near plane (--no-clip: the raw records)
};

// every picture a command writes, as one table: a new format is a row here and a case in WritePicture
enum class PictureFormat {
	Png,
	Svg,
	Gif,
	PngFrames
};

struct OutputFormat {
	PictureFormat format;
	const char * command;  // the command that writes it
	const char * suffix;   // of the output name, in lower case
	bool numbered;		   // one file per frame, the name with %d
	const char * what;	   // for help and errors
};

constexpr OutputFormat kOutputFormats[] = {
	{ PictureFormat::Png, "render", ".png", false, "a .png" },
	{ PictureFormat::Svg, "render", ".svg", false, "a .svg" },
	{ PictureFormat::Gif, "walk", ".gif", false, "a .gif" },
	{ PictureFormat::PngFrames, "walk", ".png", true, "numbered PNGs like frames/%03d.png" }
};

// the format of an output name for command ("-": its first format, to standard output); false with why
bool FormatOfOutput( const char * command, const std::string & output, PictureFormat & format, std::string & why );
// "a .png or .svg file" style list of a command's formats
std::string OutputFormatList( const char * command );

class OutputFile;

// the picture drawn by draw, of width by height pixels, in a single-picture format, to out
bool WritePicture( PictureFormat format, int width, int height, const std::function<void( cairo_t * )> & draw,
	OutputFile & out, std::string & why );
// an image surface's pixels as PNG to out
bool WritePng( cairo_surface_t * image, OutputFile & out, std::string & why );

bool OpenSession( ViewSession & session, const RenderArgs & args, const MazeModel & model, const ViewSetup & setup, std::string & why );
void DrawFrame( cairo_t * cr, const MazeMap & map, const MazeModel & model, const ViewSetup & setup,
	const std::vector<QuadRecord> & records, const Palette & palette, bool inset, bool clip, PaintStats & stats );

}

#endif
