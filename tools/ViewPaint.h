/*
===============================================================================

	The renderer's rules that need no drawing library: the colour of each
	member reference (Palette) and map cell, the light a quad gets from its
	distance, which records cannot be drawn from their corners, and the
	rays of the sweep for the inset. The Cairo painter and the browser page
	both paint by these.

	A record with a corner behind the camera cannot be drawn: the module
	gives such a corner as [0.0, 0.0] and adds 1000000.0 to the depth sum
	for it, so its #depth is at least viewScale * 250000 less the other
	corners' depths. A record with a corner too far off the stage is not
	drawn either.

===============================================================================
*/
#ifndef TOOLS_VIEWPAINT_H
#define TOOLS_VIEWPAINT_H

#include "MazeCells.h"
#include "MazeMap.h"
#include "MazeModel.h"
#include "ViewSession.h"
#include "ViewSetup.h"

#include <utility>
#include <vector>

namespace tools {

// member reference to colour; the kinds of a MemberRefs get the colours of MazeCells.h
class Palette {
public:
	Palette() = default;  // no colours: each reference a made-up one
	explicit Palette( const MemberRefs & members );
	void set( int membRef, const Rgb & colour );  // the first colour given a reference stays
	Rgb colourOf( int membRef ) const;			  // a made-up colour for an unknown reference
	static Rgb background();
private:
	std::vector<std::pair<int, Rgb>> entries;
};

Rgb MapCellColour( MazeCell cell );	 // the inset's cell, before its 0.9 opacity

bool CornerBehindCamera( const QuadRecord & quad, const ViewSetup & setup );
bool CornersOnStage( const QuadRecord & quad );	 // every corner near enough the stage to draw
// distance of the quad in front of the camera, from its #depth
double MeanDistance( const QuadRecord & quad, const ViewSetup & setup );
// the fill of a quad at that distance: its colour in the light
Rgb LitColour( const Rgb & colour, double distance, const ViewSetup & setup );

// the angle of ray i of the sweep, from the left edge of the view clockwise; and where it ends
double RayAngle( const ViewSetup & setup, int i );
void RayEnd( const MazeModel & model, double gridX, double gridY, double angle, double & endX, double & endY );

}

#endif
