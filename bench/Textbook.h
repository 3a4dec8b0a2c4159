/*
===============================================================================

	The peers the module's walk and frame are measured against.

	TextbookFan: the grid traversal of Amanatides and Woo ("A Fast Voxel
	Traversal Algorithm for Ray Tracing", 1987) in the form a textbook gives
	it, in double precision, for the fan of rays a query casts: per ray a
	direction from sin and cos, tMax and tDelta per axis, then per cell one
	comparison, one addition, an index that steps by +1 or -1 along y and
	by +dimy or -dimy along x, and one unsigned bounds check on the axis
	moved. It stops where the module stops: at a wall of the current cell
	on the side it leaves through, or on leaving the walking range
	1 .. dimx - 1 by 1 .. dimy - 1.

	It walks either a dense grid of 32-bit wall masks (WallGrid: the walk
	alone, nothing emitted) or the module's own table, handing each floor,
	roof and stopping wall to the view object's addToVisList (the frame
	peer: the same emission as the module's query).

	ModuleFanCells: the number of cells the module's query enters for the
	same fan, by the module's own stepping rule, for cells per second.

===============================================================================
*/
#ifndef BENCH_TEXTBOOK_H
#define BENCH_TEXTBOOK_H

#include "xtra/QuilSc.h"

#include <cstdint>
#include <vector>

namespace bench {

// wall bits of a WallGrid cell
constexpr uint32_t kWallEast = 1, kWallWest = 2, kWallNorth = 4, kWallSouth = 8;

// a dense grid of wall masks, cell (x, y) at (x - 1) * dimy + (y - 1)
struct WallGrid {
	std::vector<uint32_t> walls;
	MoaLong dimx = 0;
	MoaLong dimy = 0;
	double scale = 0.0;	 // cell edge
};

struct Fan {
	double a = 0.0;	 // camera in the grid plane
	double b = 0.0;
	double firstAngle = 0.0;  // counter-clockwise edge of the view
	double step = 0.0;		  // angle between rays
	int rays = 0;
};

// the wall masks of a view object's table, and the fan of its next query
WallGrid WallGridOf( const ClQuilSc & record );
Fan FanOf( const ClQuilSc & record );

// cells entered by all rays of the fan, nothing emitted
uint64_t TextbookFan( const WallGrid & grid, const Fan & fan );
// the fan over the record's own table, emitting into resultList through its
// addToVisList; the visible list is started afresh. Returns the cells entered.
uint64_t TextbookFanEmit( ClQuilSc & record, const Fan & fan, MoaMmValue * resultList );
uint64_t ModuleFanCells( const ClQuilSc & record );

}

#endif
