/*
===============================================================================

	The reference walks the benchmarks compare the module with.

	TextbookFan: the grid traversal of Amanatides and Woo ("A Fast Voxel
	Traversal Algorithm for Ray Tracing", 1987) in double precision, over
	the module's own grid table, for the fan of rays a query casts: per ray
	a direction (cos, sin), tMax and tDelta per axis, then one comparison
	and one addition per cell. It stops where the module stops: at a
	non-zero wall of the current cell on the side it leaves through, or on
	leaving the walking range 1 .. dimx - 1 by 1 .. dimy - 1.

	ModuleFanCells: the number of cells the module's query enters for the
	same fan, by the module's own stepping rule, for cells per second.

===============================================================================
*/
#ifndef BENCH_TEXTBOOK_H
#define BENCH_TEXTBOOK_H

#include "xtra/QuilSc.h"

#include <cstdint>

namespace bench {

struct FanGrid {
	const GridCell *		cells = nullptr;	// the module's table: cell (x, y) at (x - 1) * dimy + y
	MoaLong					dimx = 0;
	MoaLong					dimy = 0;
	double					scale = 0.0;		// cell edge
};

struct Fan {
	double					a = 0.0;			// camera in the grid plane
	double					b = 0.0;
	double					firstAngle = 0.0;	// counter-clockwise edge of the view
	double					step = 0.0;			// angle between rays
	int						rays = 0;
};

// the grid and fan of a view object's next query
FanGrid			FanGridOf( const ClQuilSc & record );
Fan				FanOf( const ClQuilSc & record );

// cells entered by all rays of the fan
uint64_t		TextbookFan( const FanGrid & grid, const Fan & fan );
uint64_t		ModuleFanCells( const ClQuilSc & record );

}

#endif
