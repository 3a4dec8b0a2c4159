/*
===============================================================================

	Colours, light and rays of the renderer, without a drawing library.

===============================================================================
*/
#include "ViewPaint.h"

#include <algorithm>
#include <cmath>

namespace tools {

namespace {

// Works out colours, brightness and ray paths as plain numbers, so that any painter can use them.
// Palette turns a member reference into a base colour, and MeanDistance recovers a distance from a
// record's depth for LitColour to darken that base. CornerBehindCamera and CornersOnStage test
// whether a record's own corners can be drawn. RayAngle gives a direction that RayEnd follows
// through the model's cells. Palette keeps the only state; the rest depends on the arguments
// alone.
constexpr Rgb kBackground = { 0.07, 0.07, 0.09 };

// a corner behind the camera adds 1000000.0 to a depth sum of four
constexpr double kBehindDepth = 125000.0;
// Cairo's coordinates are 24.8 fixed point
constexpr double kMaxStageCoord = 4.0e6;

}

Rgb MapCellColour( MazeCell cell ) {
	return KindOf( cell ).inset;
}

// When two kinds share a reference, the order of MemberKinds decides which colour it gets.
Palette::Palette( const MemberRefs & m ) {
	for ( const MemberKind & k : MemberKinds() ) {
		set( RefOf( m, k ), k.colour );
	}
}

void Palette::set( int membRef, const Rgb & colour ) {
	for ( auto & e : entries ) {
		if ( e.first == membRef ) {
			return;	 // the first kind given a reference keeps it
		}
	}
	entries.push_back( { membRef, colour } );
}

Rgb Palette::colourOf( int membRef ) const {
	for ( const auto & e : entries ) {
		if ( e.first == membRef ) {
			return e.second;
		}
	}
	// a hue of its own for every other reference
	const double hue = std::fmod( static_cast<unsigned>( membRef ) * 0.618033988749895, 1.0 ) * 6.0;
	// The unsigned cast above keeps hue from going negative. Reference 1 gives hue 3.708 and x
	// 0.292, so case 3 yields (0, 0.292, 1) and the result is about (0.25, 0.40, 0.75).
	const double x = 1.0 - std::fabs( std::fmod( hue, 2.0 ) - 1.0 );
	Rgb c = { 0, 0, 0 };
	switch ( static_cast<int>( hue ) ) {
		case 0: c = { 1, x, 0 }; break;
		case 1: c = { x, 1, 0 }; break;
		case 2: c = { 0, 1, x }; break;
		case 3: c = { 0, x, 1 }; break;
		case 4: c = { x, 0, 1 }; break;
		default: c = { 1, 0, x }; break;
	}
	return { 0.25 + 0.5 * c.r, 0.25 + 0.5 * c.g, 0.25 + 0.5 * c.b };
}

Rgb Palette::background() {
	return kBackground;
}

bool CornerBehindCamera( const QuadRecord & quad, const ViewSetup & setup ) {
	bool zeroCorner = false;
	for ( const auto & c : quad.corner ) {
		zeroCorner = zeroCorner || ( c[0] == 0.0 && c[1] == 0.0 );
	}
	// Zero coordinates alone could be a real corner at the stage origin, so the depth must agree.
	// One such corner raises the mean of four by 250000; the limit is half of that, leaving room
	// for the other depths.
	return zeroCorner && setup.viewScale != 0.0 && quad.depth / setup.viewScale > kBehindDepth;
}

// Undoes the projection to get d back; nearDist and farDist must differ. With near 1, far 3 and
// viewScale 10, depth -10 gives meanZ -1 and a distance of (3 + 1) / 2 = 2.
double MeanDistance( const QuadRecord & quad, const ViewSetup & setup ) {
	// #depth = viewScale * mean z', z' = -depthScale * d + depthOffset
	const double n = setup.nearDist;
	const double f = setup.farDist;
	const double depthScale = ( f + n ) / ( f - n );
	const double depthOffset = 2.0 * f * n / ( f - n );
	const double meanZ = setup.viewScale != 0.0 ? quad.depth / setup.viewScale : 0.0;
	return ( depthOffset - meanZ ) / depthScale;
}

bool CornersOnStage( const QuadRecord & quad ) {
	bool onStage = true;
	for ( const auto & c : quad.corner ) {
		onStage = onStage && std::fabs( c[0] ) < kMaxStageCoord && std::fabs( c[1] ) < kMaxStageCoord;
	}
	return onStage;
}

Rgb LitColour( const Rgb & colour, double distance, const ViewSetup & setup ) {
	const double fogLength = 5.0 * setup.verticesScale;
	// Full light at distance 0, about 0.54 at one fogLength, and never below 0.28, so far walls
	// stay visible.
	const double light = 0.28 + 0.72 * std::exp( -std::max( 0.0, distance ) / fogLength );
	return Scaled( colour, light );
}

// Turns a heading clockwise from grid north into an angle counterclockwise from east. With phi 0,
// alpha 90 degrees and 4 rays, they lie at 135, 112.5, 90 and 67.5 degrees; none falls on the
// right edge at 45.
double RayAngle( const ViewSetup & setup, int i ) {
	const double step = setup.numRays > 0 ? setup.alpha / setup.numRays : 0.0;
	const double start = setup.alpha * 0.5 + ( kPi * 0.5 - setup.phi );
	return start - i * step;
}

// Steps from cell to cell to the first wall or the rim of the grid. t is measured from the start
// point, not from the current cell; a start outside the grid leaves it 0, so the ray ends where it
// began.
void RayEnd( const MazeModel & model, double gridX, double gridY, double angle, double & endX, double & endY ) {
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
		const MazeGridCell & cell = model.cell( cx, cy );
		// Length along the ray to the next vertical cell side. From gridX 1.5 with dx 1 it is 0.5
		// in cell 1 and 1.5 in cell 2; a ray parallel to that side gets HUGE_VAL and so never
		// crosses it.
		const double tx = dx > 0 ? ( cx + 1 - gridX ) / dx : dx < 0 ? ( cx - gridX ) / dx
																	: HUGE_VAL;
		const double ty = dy > 0 ? ( cy + 1 - gridY ) / dy : dy < 0 ? ( cy - gridY ) / dy
																	: HUGE_VAL;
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

}
