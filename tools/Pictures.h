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
#include "Textures.h"
#include "ViewSession.h"
#include "ViewSetup.h"

#include <cairo.h>

#include <functional>
#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace tools {

struct RenderArgs {
	std::string module;
	bool inset = false;
	bool clip = true;	   // cut quads with a corner behind the camera at the near plane (--no-clip: the raw records)
	bool flat = false;	   // colours, no pictures (--flat)
	std::string textures;  // a folder of the author's pictures, named by member kind (--textures)
};

// the starter cast on the members' references, with each picture a folder holds in place of its
// kind's (NAME.png or NAME.bmp, NAME a member kind: floor, roof, north, ...); folder empty for
// the starter cast alone; false with why for a folder that cannot be read or holds none of them,
// or a picture that cannot be read; read gets the files read, which the command's outputs must not be
bool LoadTextures( const std::string & folder, const MemberRefs & members, TextureSet & out, std::vector<std::string> & read, std::string & why );
// the options a picture command takes for them: --flat and --textures (with the commands, RenderCommand.cpp)
void AddTextureOptions( CLI::App * cmd, RenderArgs & args );

// every picture a command writes, as one table: a new format is a row here
// and, when no existing one fits, its surface maker and encoder
enum class PictureFormat {
	Png,
	Svg,
	Gif,
	PngFrames
};

// a surface of width by height pixels for one picture; a stream surface sends its bytes to write as it is finished
using SurfaceMaker = cairo_surface_t * (*)( cairo_write_func_t write, void * closure, int width, int height );
// a drawn surface encoded to write
using PictureEncoder = cairo_status_t ( * )( cairo_surface_t * surface, cairo_write_func_t write, void * closure );

cairo_surface_t * MakeImageSurface( cairo_write_func_t write, void * closure, int width, int height );	// pixels, for an encoder
cairo_surface_t * MakeSvgSurface( cairo_write_func_t write, void * closure, int width, int height );	// sizes in pixels

// clang-format off
struct OutputFormat {
	PictureFormat	format;
	const char *	command;		// the command that writes it
	const char *	name;			// of the format, for help texts: "PNG"
	const char *	suffix;			// of the output name, in lower case
	bool			numbered;		// one file per frame, the name with %d
	const char *	what;			// for help and errors
	SurfaceMaker	makeSurface;	// what a picture is drawn on; null: frames the command writes (GIF)
	PictureEncoder	encode;			// null: the surface writes itself
};

constexpr OutputFormat kOutputFormats[] = {
	{ PictureFormat::Png,		"render",	"PNG",	".png",	false,	"a .png",								MakeImageSurface,	cairo_surface_write_to_png_stream },
	{ PictureFormat::Svg,		"render",	"SVG",	".svg",	false,	"a .svg",								MakeSvgSurface,		nullptr },
	{ PictureFormat::Gif,		"walk",		"GIF",	".gif",	false,	"a .gif",								nullptr,			nullptr },
	{ PictureFormat::PngFrames,	"walk",		"PNG",	".png",	true,	"numbered PNGs like frames/%03d.png",	MakeImageSurface,	cairo_surface_write_to_png_stream }
};
// clang-format on

const OutputFormat & FormatRow( PictureFormat format );
// the format "-" writes for command: its first row that is not numbered
const OutputFormat & StandardOutputFormat( const char * command );
// "PNG or SVG": the names of a command's formats, each once, in row order
std::string FormatNameList( const char * command );

// the format of an output for command: formatName's ("png", "svg") where it is given and
// the name agrees; by the name's suffix; and for an output written through ("-", a device,
// a FIFO) formatName's or the command's first format. False with why
bool FormatOfOutput( const char * command, const std::string & output, const std::string & formatName, PictureFormat & format, std::string & why );
// "a .png or .svg file" style list of a command's formats
std::string OutputFormatList( const char * command );

class OutputFile;

// the picture drawn by draw, of width by height pixels, in a format of one file a picture, to out
bool WritePicture( PictureFormat format, int width, int height, const std::function<void( cairo_t * )> & draw,
	OutputFile & out, std::string & why );
// an image surface's pixels as PNG to out
bool WritePng( cairo_surface_t * image, OutputFile & out, std::string & why );

bool OpenSession( ViewSession & session, const RenderArgs & args, const MazeModel & model, const ViewSetup & setup, std::string & why );
// textures: null for the colours alone
void DrawFrame( cairo_t * cr, const MazeMap & map, const MazeModel & model, const ViewSetup & setup,
	const std::vector<QuadRecord> & records, const Palette & palette, bool inset, bool clip, PaintStats & stats,
	const TextureSet * textures = nullptr );

}

#endif
