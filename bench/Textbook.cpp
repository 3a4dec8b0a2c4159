/*
===============================================================================

	The peers of the walk and the frame.

===============================================================================
*/
#include "Textbook.h"

#include "core/ExactTrig.h"

#include <cmath>
#include <limits>

namespace bench {

WallGrid WallGridOf( const ClQuilSc & r ) {
	WallGrid g;
	g.dimx = r.dimx;
	g.dimy = r.dimy;
	g.scale = r.verticesScale;
	g.walls.resize( static_cast<size_t>( r.dimx ) * static_cast<size_t>( r.dimy ) );
	for ( MoaLong x = 1; x <= r.dimx; x++ ) {
		for ( MoaLong y = 1; y <= r.dimy; y++ ) {
			const GridCell & c = r.gridTable[( x - 1 ) * r.dimy + y];
			g.walls[static_cast<size_t>( ( x - 1 ) * r.dimy + ( y - 1 ) )] =
				( c.east != 0 ? kWallEast : 0 ) | ( c.west != 0 ? kWallWest : 0 ) |
				( c.north != 0 ? kWallNorth : 0 ) | ( c.south != 0 ? kWallSouth : 0 );
		}
	}
	return g;
}

Fan FanOf( const ClQuilSc & r ) {
	Fan f;
	f.a = r.a;
	f.b = r.b;
	f.firstAngle = 0.5 * r.alpha + ( 1.5707963267948966 - r.phi );
	f.step = static_cast<double>( r.alpha ) / r.numRaysPerView;
	f.rays = r.numRaysPerView;
	return f;
}

namespace {

// a dense grid of wall masks: nothing to emit
struct MaskCells {
	const uint32_t * cells;
	uint32_t xWall = 0;
	uint32_t yWall = 0;
	void aim( bool east, bool north ) {
		xWall = east ? kWallEast : kWallWest;
		yWall = north ? kWallNorth : kWallSouth;
	}
	bool xStops( ptrdiff_t i ) const { return ( cells[i] & xWall ) != 0; }
	bool yStops( ptrdiff_t i ) const { return ( cells[i] & yWall ) != 0; }
	void enter( ptrdiff_t ) const {}
	void stop( ptrdiff_t, bool ) const {}
};

// the module's table, emitting through the view object
struct QuadCells {
	ClQuilSc * record;
	const MoaLong * cells;	// six IDs a cell, cell index i at 6 * i
	MoaMmValue * resultList;
	int xWall = 0;	// field of the wall on each side of travel
	int yWall = 0;
	void aim( bool east, bool north ) {
		xWall = east ? 2 : 3;
		yWall = north ? 0 : 1;
	}
	bool xStops( ptrdiff_t i ) const { return cells[6 * i + xWall] != 0; }
	bool yStops( ptrdiff_t i ) const { return cells[6 * i + yWall] != 0; }
	void enter( ptrdiff_t i ) const {
		const MoaLong * c = cells + 6 * i;
		if ( c[4] != 0 ) {
			record->addToVisList( c[4], resultList );
			if ( c[5] != 0 ) {
				record->addToVisList( c[5], resultList );
			}
		}
	}
	void stop( ptrdiff_t i, bool xSide ) const {
		record->addToVisList( cells[6 * i + ( xSide ? xWall : yWall )], resultList );
	}
};

/*
	Amanatides and Woo: t is the ray parameter, tMax the t at which the ray
	crosses the next boundary on each axis, tDelta the t it takes to cross a
	whole cell. A direction component of zero never crosses its boundaries.
	index is the cell's place in the grid, (cx - 1) * dimy + (cy - 1).
*/
template< typename Cells >
uint64_t TraceRay( Cells & cells, MoaLong dimx, MoaLong dimy, double scale, double ox, double oy, MoaLong cx, MoaLong cy, double dx, double dy ) {
	constexpr double kNever = std::numeric_limits<double>::infinity();
	const bool east = dx > 0.0;
	const bool north = dy > 0.0;
	cells.aim( east, north );
	const MoaLong stepX = east ? 1 : -1;
	const ptrdiff_t strideX = east ? dimy : -dimy;
	const ptrdiff_t strideY = north ? 1 : -1;
	const double tDeltaX = dx != 0.0 ? scale / std::fabs( dx ) : kNever;
	const double tDeltaY = dy != 0.0 ? scale / std::fabs( dy ) : kNever;
	double tMaxX = dx != 0.0 ? ( scale * ( cx + east ) - ox ) / dx : kNever;
	double tMaxY = dy != 0.0 ? ( scale * ( cy + north ) - oy ) / dy : kNever;
	const MoaUlong limitX = static_cast<MoaUlong>( dimx - 1 );
	const MoaUlong limitY = static_cast<MoaUlong>( dimy - 1 );
	ptrdiff_t index = static_cast<ptrdiff_t>( cx - 1 ) * dimy + ( cy - 1 );

	uint64_t entered = 0;
	for ( ;; ) {
		if ( tMaxX < tMaxY ) {
			if ( cells.xStops( index ) ) {
				cells.stop( index, true );
				break;
			}
			cx += stepX;
			if ( static_cast<MoaUlong>( cx - 1 ) >= limitX ) {
				break;
			}
			index += strideX;
			tMaxX += tDeltaX;
		} else {
			if ( cells.yStops( index ) ) {
				cells.stop( index, false );
				break;
			}
			cy += north ? 1 : -1;
			if ( static_cast<MoaUlong>( cy - 1 ) >= limitY ) {
				break;
			}
			index += strideY;
			tMaxY += tDeltaY;
		}
		cells.enter( index );
		entered++;
	}
	return entered;
}

template< typename Cells >
uint64_t TraceFan( Cells & cells, MoaLong dimx, MoaLong dimy, double scale, const Fan & f ) {
	const MoaLong cx = static_cast<MoaLong>( std::floor( f.a / scale ) );
	const MoaLong cy = static_cast<MoaLong>( std::floor( f.b / scale ) );
	uint64_t entered = 0;
	for ( int r = 0; r < f.rays; r++ ) {
		const double angle = f.firstAngle - r * f.step;
		entered += TraceRay( cells, dimx, dimy, scale, f.a, f.b, cx, cy, std::cos( angle ), std::sin( angle ) );
	}
	return entered;
}

}

uint64_t TextbookFan( const WallGrid & g, const Fan & f ) {
	MaskCells cells{ g.walls.data() };
	return TraceFan( cells, g.dimx, g.dimy, g.scale, f );
}

uint64_t TextbookFanEmit( ClQuilSc & r, const Fan & f, MoaMmValue * resultList ) {
	// the table without its index 0: cell (x, y) at (x - 1) * dimy + (y - 1)
	QuadCells cells{ &r, &r.gridTable[1].north, resultList };
	r.newVisList();
	return TraceFan( cells, r.dimx, r.dimy, r.verticesScale, f );
}

/*
================
ModuleFanCells

The query's stepping rule, counting cells instead of emitting quads.
================
*/
uint64_t ModuleFanCells( const ClQuilSc & r ) {
	float theta = static_cast<float>( r.alpha * 0.5 + ( 1.5707963265 - r.phi ) );
	const double s = r.verticesScale;
	const MoaLong cx0 = static_cast<MoaLong>( r.a / s );
	const MoaLong cy0 = static_cast<MoaLong>( r.b / s );
	uint64_t cells = 0;
	for ( MoaLong ray = 0; ray < r.numRaysPerView; ray++ ) {
		const float t = static_cast<float>( ExactTan( theta ) );
		const MoaLong q = ClQuilSc::getQuadrant( theta );
		const bool east = q == 1 || q == 4;
		const bool north = q == 1 || q == 2;
		MoaLong cx = cx0;
		MoaLong cy = cy0;
		for ( ;; ) {
			const double X = s * static_cast<double>( east ? cx + 1 : cx );
			const double E = s * static_cast<double>( north ? cy + 1 : cy );
			const float Y = static_cast<float>( ( X - r.a ) * t + r.b );
			const bool xSide = north ? ( Y < E ) : ( Y > E );
			const GridCell & cell = r.gridTable[( cx - 1 ) * r.dimy + cy];
			const MoaLong wall = xSide ? ( east ? cell.east : cell.west ) : ( north ? cell.north : cell.south );
			if ( wall != 0 ) {
				break;
			}
			if ( xSide ) {
				cx += east ? 1 : -1;
				if ( east ? cx >= r.dimx : cx <= 0 ) {
					break;
				}
			} else {
				cy += north ? 1 : -1;
				if ( north ? cy >= r.dimy : cy <= 0 ) {
					break;
				}
			}
			cells++;
		}
		theta = theta - r.rayAngleStep;
	}
	return cells;
}

}
