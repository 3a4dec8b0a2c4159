/*
===============================================================================

	Drawing what a view object returned: the output quad records painted far
	to near (ascending #depth, a larger #depth being nearer), each filled
	with its member reference's colour, darkened with distance, and
	outlined; and a top-down inset of the maze with the camera, its rays,
	the cells whose floor or roof came back and the walls that came back.

	A record with a corner behind the camera cannot be drawn: the module
	gives such a corner as [0.0, 0.0] and adds 1000000.0 to the depth sum
	for it, so its #depth is at least viewScale * 250000 less the other
	corners' depths. Such records are left out and counted, and so are
	records with a corner too far off the stage to draw; unless the model
	the view object was given is passed in, in which case their quads are
	cut at a plane just in front of the camera and drawn from the model's
	vertices (a movie that keeps the vertex list can do the same).

===============================================================================
*/
#ifndef TOOLS_QUADPAINTER_H
#define TOOLS_QUADPAINTER_H

#include "MazeModel.h"
#include "ViewSession.h"
#include "ViewSetup.h"

#include <cairo.h>

#include <utility>
#include <vector>

namespace tools {

// member reference to colour; the kinds of a MemberRefs get the colours of MazeCells.h
class Palette {
public:
							Palette() = default;						// no colours: each reference a made-up one
	explicit				Palette( const MemberRefs & members );
	void					set( int membRef, const Rgb & colour );		// the first colour given a reference stays
	Rgb						colourOf( int membRef ) const;		// a made-up colour for an unknown reference
	static Rgb				background();
private:
	std::vector<std::pair<int, Rgb>> entries;
};

struct PaintStats {
	int						drawn = 0;
	int						behind = 0;			// left out: a corner behind the camera
	int						offStage = 0;		// left out: a corner too far off the stage
	int						clipped = 0;		// drawn cut from the model instead
};

bool		CornerBehindCamera( const QuadRecord & quad, const ViewSetup & setup );
// distance of the quad in front of the camera, from its #depth
double		MeanDistance( const QuadRecord & quad, const ViewSetup & setup );

// clipModel: null to leave out what cannot be drawn from its record
void		PaintView( cairo_t * cr, const std::vector<QuadRecord> & quads, const ViewSetup & setup, const Palette & palette,
				PaintStats & stats, const MazeModel * clipModel = nullptr );
void		PaintInset( cairo_t * cr, const MazeMap & map, const MazeModel & model, const ViewSetup & setup,
				const std::vector<QuadRecord> & quads, const Palette & palette );

// the end of one ray of the sweep, in grid cells, walked through the model's walls
void		RayEnd( const MazeModel & model, double gridX, double gridY, double angle, double & endX, double & endY );

}

#endif
