/*
===============================================================================

	How the preview renderer paints what a view object returned, without
	Cairo: the colour of each member reference and map cell, the light a
	quad gets from its distance, which records cannot be drawn from their
	corners, the paint order (ascending #depth, far to near) and the ends
	of the sweep's rays for the inset. The page draws exactly this list.

===============================================================================
*/
#ifndef WEB_PAINTRULES_H
#define WEB_PAINTRULES_H

#include "TarnwickWeb.h"

#include "MazeModel.h"
#include "ViewSession.h"
#include "ViewSetup.h"

#include <vector>

namespace web {

struct Rgb {
	double					r, g, b;
};

const TwColour *	ColourTable( int & count );			// member references of the default MemberRefs, then cell kinds
Rgb					MemberColour( int membRef );		// grey for a reference the table does not name
Rgb					BackgroundColour();

bool		CornerBehindCamera( const tools::QuadRecord & quad, const tools::ViewSetup & setup );
double		MeanDistance( const tools::QuadRecord & quad, const tools::ViewSetup & setup );

// TW_SHAPE_SIZE doubles per drawable record, far to near; leftOut counts the others
void		PaintList( const std::vector<tools::QuadRecord> & quads, const tools::ViewSetup & setup, std::vector<double> & out, int & leftOut );
// the end of one ray, in grid cells, walked through the model's walls
void		RayEnd( const tools::MazeModel & model, double gridX, double gridY, double angle, double & endX, double & endY );
// x0, y0, x1, y1, ... for every ray of the setup's sweep
void		RayEnds( const tools::MazeModel & model, const tools::ViewSetup & setup, std::vector<double> & out );

}

#endif
