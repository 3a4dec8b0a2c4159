/*
===============================================================================

	Drawing what a view object returned: the output quad records painted far
	to near (ascending #depth, a larger #depth being nearer), each filled
	with its member reference's picture laid on in perspective (Textures.h)
	or, without one, its colour and an outline, darkened with distance;
	and a top-down inset of the maze with the camera, its rays, the cells
	whose floor or roof came back and the walls that came back.

	Pictures are painted pixel by pixel into an image of the stage, and
	each shape is filled from it through its path, so Cairo smooths the
	edges; a drawing that is no image (SVG) gets the colours.

	What is painted, and in which order, is NearClip.h's list: with the
	model the view object was given, a quad with a corner behind the camera
	is cut at the near plane and drawn from the model's vertices; without
	it such a record is left out and counted.

===============================================================================
*/
#ifndef TOOLS_QUADPAINTER_H
#define TOOLS_QUADPAINTER_H

#include "MazeModel.h"
#include "NearClip.h"
#include "Textures.h"
#include "ViewSession.h"
#include "ViewPaint.h"
#include "ViewSetup.h"

#include <cairo.h>

#include <vector>

namespace tools {

struct PaintStats {
	int drawn = 0;
	int behind = 0;	   // left out: a corner behind the camera
	int offStage = 0;  // left out: a corner too far off the stage
	int clipped = 0;   // drawn cut from the model instead
};

// clipModel: null to leave out what cannot be drawn from its record (the raw records);
// textures: null for the colours alone
void PaintView( cairo_t * cr, const std::vector<QuadRecord> & quads, const ViewSetup & setup, const Palette & palette,
	PaintStats & stats, const MazeModel * clipModel = nullptr, const TextureSet * textures = nullptr );
void PaintInset( cairo_t * cr, const MazeMap & map, const MazeModel & model, const ViewSetup & setup,
	const std::vector<QuadRecord> & quads, const Palette & palette );

}

#endif
