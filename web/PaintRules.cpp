/*
===============================================================================

	The renderer's painting rules, as lists.

===============================================================================
*/
#include "PaintRules.h"

#include <algorithm>
#include <cmath>

namespace web {

namespace {

constexpr double kBehindDepth = 125000.0;		// a corner behind the camera adds 1000000.0 to a depth sum of four
constexpr double kMaxStageCoord = 4.0e6;		// farther off the stage is not drawn

const TwColour kColours[] = {
	{ 1, 0, 0.66, 0.55, 0.40, "floor" },
	{ 2, 0, 0.42, 0.48, 0.62, "roof" },
	{ 3, 0, 0.74, 0.34, 0.25, "north wall" },
	{ 4, 0, 0.74 * 0.86, 0.34 * 0.86, 0.25 * 0.86, "east wall" },
	{ 5, 0, 0.74 * 0.72, 0.34 * 0.72, 0.25 * 0.72, "south wall" },
	{ 6, 0, 0.74 * 0.93, 0.34 * 0.93, 0.25 * 0.93, "west wall" },
	{ 7, 0, 0.36, 0.60, 0.36, "marked floor" },
	{ 8, 0, 0.90, 0.74, 0.20, "exit floor" },
	{ 0, 1, 0.22, 0.22, 0.26, "solid cell" },
	{ 1, 1, 0.62, 0.62, 0.60, "open cell" },
	{ 2, 1, 0.36 * 0.8, 0.60 * 0.8, 0.36 * 0.8, "marked cell" },
	{ 3, 1, 0.90 * 0.8, 0.74 * 0.8, 0.20 * 0.8, "exit cell" },
};
constexpr Rgb kBackground = { 0.07, 0.07, 0.09 };

}

const TwColour * ColourTable( int & count ) {
	count = static_cast<int>( sizeof( kColours ) / sizeof( kColours[0] ) );
	return kColours;
}

Rgb MemberColour( int membRef ) {
	for ( const TwColour & c : kColours ) {
		if ( c.isCell == 0 && c.key == membRef ) {
			return { c.r, c.g, c.b };
		}
	}
	return { 0.5, 0.5, 0.5 };
}

Rgb BackgroundColour() {
	return kBackground;
}

bool CornerBehindCamera( const tools::QuadRecord & quad, const tools::ViewSetup & setup ) {
	bool zeroCorner = false;
	for ( const auto & c : quad.corner ) {
		zeroCorner = zeroCorner || ( c[0] == 0.0 && c[1] == 0.0 );
	}
	return zeroCorner && setup.viewScale != 0.0 && quad.depth / setup.viewScale > kBehindDepth;
}

double MeanDistance( const tools::QuadRecord & quad, const tools::ViewSetup & setup ) {
	// #depth = viewScale * mean z', z' = -depthScale * d + depthOffset
	const double n = setup.nearDist;
	const double f = setup.farDist;
	const double depthScale = ( f + n ) / ( f - n );
	const double depthOffset = 2.0 * f * n / ( f - n );
	const double meanZ = setup.viewScale != 0.0 ? quad.depth / setup.viewScale : 0.0;
	return ( depthOffset - meanZ ) / depthScale;
}

void PaintList( const std::vector<tools::QuadRecord> & quads, const tools::ViewSetup & setup, std::vector<double> & out, int & leftOut ) {
	std::vector<int> order;
	order.reserve( quads.size() );
	leftOut = 0;
	for ( size_t i = 0; i < quads.size(); i++ ) {
		bool onStage = true;
		for ( const auto & c : quads[i].corner ) {
			onStage = onStage && std::fabs( c[0] ) < kMaxStageCoord && std::fabs( c[1] ) < kMaxStageCoord;
		}
		if ( !onStage || CornerBehindCamera( quads[i], setup ) ) {
			leftOut++;
			continue;
		}
		order.push_back( static_cast<int>( i ) );
	}
	std::stable_sort( order.begin(), order.end(), [&]( int x, int y ) { return quads[x].depth < quads[y].depth; } );

	const double fogLength = 5.0 * setup.verticesScale;
	out.assign( order.size() * TW_SHAPE_SIZE, 0.0 );
	for ( size_t k = 0; k < order.size(); k++ ) {
		const tools::QuadRecord & q = quads[order[k]];
		double * s = &out[k * TW_SHAPE_SIZE];
		const double light = 0.28 + 0.72 * std::exp( -std::max( 0.0, MeanDistance( q, setup ) ) / fogLength );
		const Rgb c = MemberColour( q.membRef );
		s[TW_SHAPE_RECORD] = order[k];
		s[TW_SHAPE_FILL + 0] = c.r * light;
		s[TW_SHAPE_FILL + 1] = c.g * light;
		s[TW_SHAPE_FILL + 2] = c.b * light;
		for ( int j = 0; j < 3; j++ ) {
			s[TW_SHAPE_EDGE + j] = s[TW_SHAPE_FILL + j] * 0.55;
		}
		for ( int j = 0; j < 4; j++ ) {
			s[TW_SHAPE_CORNERS + 2 * j] = q.corner[j][0];
			s[TW_SHAPE_CORNERS + 2 * j + 1] = q.corner[j][1];
		}
	}
}

void RayEnd( const tools::MazeModel & model, double gridX, double gridY, double angle, double & endX, double & endY ) {
	const double dx = std::cos( angle );
	const double dy = std::sin( angle );
	int cx = static_cast<int>( std::floor( gridX ) );
	int cy = static_cast<int>( std::floor( gridY ) );
	double t = 0.0;
	const int maxSteps = model.dimx + model.dimy + 2;
	for ( int step = 0; step < maxSteps; step++ ) {
		if ( cx < 1 || cy < 1 || cx > model.dimx || cy > model.dimy ) {
			break;
		}
		const tools::MazeGridCell & cell = model.cell( cx, cy );
		const double tx = dx > 0 ? ( cx + 1 - gridX ) / dx : dx < 0 ? ( cx - gridX ) / dx : HUGE_VAL;
		const double ty = dy > 0 ? ( cy + 1 - gridY ) / dy : dy < 0 ? ( cy - gridY ) / dy : HUGE_VAL;
		if ( tx < ty ) {
			t = tx;
			if ( ( dx > 0 ? cell.east : cell.west ) != 0 ) {
				break;
			}
			cx += dx > 0 ? 1 : -1;
			if ( cx >= model.dimx || cx <= 0 ) {
				break;
			}
		} else {
			t = ty;
			if ( ( dy > 0 ? cell.north : cell.south ) != 0 ) {
				break;
			}
			cy += dy > 0 ? 1 : -1;
			if ( cy >= model.dimy || cy <= 0 ) {
				break;
			}
		}
	}
	endX = gridX + t * dx;
	endY = gridY + t * dy;
}

void RayEnds( const tools::MazeModel & model, const tools::ViewSetup & setup, std::vector<double> & out ) {
	// from the left edge of the view clockwise, as the module casts them
	const double camX = setup.gridX();
	const double camY = setup.gridY();
	const double step = setup.numRays > 0 ? setup.alpha / setup.numRays : 0.0;
	const double start = setup.alpha * 0.5 + ( tools::kPi * 0.5 - setup.phi );
	out.resize( static_cast<size_t>( setup.numRays > 0 ? setup.numRays : 0 ) * 2 );
	for ( int i = 0; i < setup.numRays; i++ ) {
		RayEnd( model, camX, camY, start - i * step, out[2 * i], out[2 * i + 1] );
	}
}

}
