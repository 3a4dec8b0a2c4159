/*
===============================================================================

	A camera path through a maze: from the start, keeping the left hand on
	the wall, one cell at a time, until the walk reaches an exit cell,
	is back at the start about to leave it the way it first did, or has
	made the most moves allowed. In a maze without loops that visits every cell it
	can reach.

	Each move is a number of frames gliding from cell centre to cell
	centre, each quarter turn a number of frames turning on the spot, so
	the path is a list of camera poses, one per frame, the first at the
	start.

===============================================================================
*/
#ifndef TOOLS_WALKPATH_H
#define TOOLS_WALKPATH_H

#include "MazeMap.h"

#include <vector>

namespace tools {

struct CameraPose {
	double					x, y;				// grid cells
	double					heading;			// degrees clockwise from north, not wrapped
};

struct WalkOptions {
	int						framesPerMove = 4;
	int						framesPerTurn = 4;	// per quarter turn
	int						maxMoves = 120;
};

std::vector<CameraPose>	PlanWalk( const MazeMap & map, const WalkOptions & options );

}

#endif
