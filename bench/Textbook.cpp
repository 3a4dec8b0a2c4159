/*
===============================================================================

	The reference walks.

===============================================================================
*/
#include "Textbook.h"

#include "xtra/XtraMath.h"

#include <cmath>
#include <limits>

namespace bench {

FanGrid FanGridOf( const ClQuilSc & r ) {
	FanGrid g;
	g.cells = r.gridTable;
	g.dimx = r.dimx;
	g.dimy = r.dimy;
	g.scale = r.verticesScale;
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

/*
================
TraceRay

Amanatides and Woo: t is the ray parameter, tMax the t at which the ray
crosses the next boundary on each axis, tDelta the t it takes to cross a
whole cell. A direction component of zero never crosses its boundaries.
================
*/
static uint64_t TraceRay( const FanGrid & g, double ox, double oy, MoaLong cx, MoaLong cy, double dx, double dy ) {
	constexpr double kNever = std::numeric_limits<double>::infinity();
	const MoaLong stepX = dx > 0.0 ? 1 : -1;
	const MoaLong stepY = dy > 0.0 ? 1 : -1;
	const double tDeltaX = dx != 0.0 ? g.scale / std::fabs( dx ) : kNever;
	const double tDeltaY = dy != 0.0 ? g.scale / std::fabs( dy ) : kNever;
	double tMaxX = dx != 0.0 ? ( g.scale * ( cx + ( stepX > 0 ) ) - ox ) / dx : kNever;
	double tMaxY = dy != 0.0 ? ( g.scale * ( cy + ( stepY > 0 ) ) - oy ) / dy : kNever;
	MoaLong GridCell::* const xWall = stepX > 0 ? &GridCell::east : &GridCell::west;
	MoaLong GridCell::* const yWall = stepY > 0 ? &GridCell::north : &GridCell::south;

	uint64_t cells = 0;
	for ( ;; ) {
		const GridCell & cell = g.cells[( cx - 1 ) * g.dimy + cy];
		if ( tMaxX < tMaxY ) {
			if ( cell.*xWall != 0 ) {
				break;
			}
			cx += stepX;
			if ( cx <= 0 || cx >= g.dimx ) {
				break;
			}
			tMaxX += tDeltaX;
		} else {
			if ( cell.*yWall != 0 ) {
				break;
			}
			cy += stepY;
			if ( cy <= 0 || cy >= g.dimy ) {
				break;
			}
			tMaxY += tDeltaY;
		}
		cells++;
	}
	return cells;
}

uint64_t TextbookFan( const FanGrid & g, const Fan & f ) {
	const MoaLong cx = static_cast<MoaLong>( std::floor( f.a / g.scale ) );
	const MoaLong cy = static_cast<MoaLong>( std::floor( f.b / g.scale ) );
	uint64_t cells = 0;
	for ( int r = 0; r < f.rays; r++ ) {
		const double angle = f.firstAngle - r * f.step;
		cells += TraceRay( g, f.a, f.b, cx, cy, std::cos( angle ), std::sin( angle ) );
	}
	return cells;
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
		const float t = static_cast<float>( XtraTan( theta ) );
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
