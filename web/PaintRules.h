/*
===============================================================================

	What the page draws, as lists: the renderer's colours as a table, its
	paint list (the drawable records far to near, cut at the near plane
	where a corner is behind the camera, each with its lit fill and
	outline) and the ends of the sweep's rays, all by the rules of
	tools/ViewPaint.h.

===============================================================================
*/
#ifndef WEB_PAINTRULES_H
#define WEB_PAINTRULES_H

#include "PageInterface.h"

#include "tools/MazeModel.h"
#include "tools/ViewPaint.h"
#include "tools/ViewSession.h"
#include "tools/ViewSetup.h"

#include <vector>

namespace web {

// member references of the default MemberRefs, then the map cell kinds
const PageColour * ColourTable( int & count );

// kPageShapeSize doubles per drawable record, far to near (NearClip.h's order; clipModel null for the
// raw records); leftOut counts the others
void PaintList( const std::vector<tools::QuadRecord> & quads, const tools::ViewSetup & setup, const tools::MazeModel * clipModel,
	std::vector<double> & out, int & leftOut );
// x0, y0, x1, y1, ... for every ray of the setup's sweep
void RayEnds( const tools::MazeModel & model, const tools::ViewSetup & setup, std::vector<double> & out );

}

#endif
