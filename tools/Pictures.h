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

#include <string>
#include <vector>

namespace tools {

struct RenderArgs {
	std::string			module;
	bool				inset = false;
	bool				clip = false;		// cut quads with a corner behind the camera from the model
};

bool		OpenSession( ViewSession & session, const RenderArgs & args, const MazeModel & model, const ViewSetup & setup, std::string & why );
void		DrawFrame( cairo_t * cr, const MazeMap & map, const MazeModel & model, const ViewSetup & setup,
				const std::vector<QuadRecord> & records, const Palette & palette, bool inset, bool clip, PaintStats & stats );

}

#endif
