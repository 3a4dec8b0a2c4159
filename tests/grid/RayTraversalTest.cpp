// getQuadList against geometry: the cells a ray enters match a textbook grid
// traversal, and an open room seen by a full sweep yields each visible quad once.

#include "GridScene.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <set>

namespace grid_test {
namespace {

using Cells = std::vector<std::pair<MoaLong, MoaLong>>;

/*
	Amanatides and Woo's traversal in long double, in cell units, from (px, py)
	along angle theta, with the walk's limits: a move onto x >= dimx, x <= 0,
	y >= dimy or y <= 0 ends the ray. clearance is the smallest distance from
	the ray to the corner it passes at each step.
*/
Cells ReferenceWalk( long double px, long double py, long double theta, MoaLong dimx, MoaLong dimy, long double * clearance ) {
	const long double dx = std::cos( theta );
	const long double dy = std::sin( theta );
	MoaLong cx = static_cast<MoaLong>( std::floor( px ) );
	MoaLong cy = static_cast<MoaLong>( std::floor( py ) );
	const MoaLong stepX = dx > 0 ? 1 : -1;
	const MoaLong stepY = dy > 0 ? 1 : -1;
	const long double inf = std::numeric_limits<long double>::infinity();
	long double tMaxX = dx != 0 ? ( ( stepX > 0 ? cx + 1 : cx ) - px ) / dx : inf;
	long double tMaxY = dy != 0 ? ( ( stepY > 0 ? cy + 1 : cy ) - py ) / dy : inf;
	const long double tDeltaX = dx != 0 ? 1 / std::fabs( dx ) : inf;
	const long double tDeltaY = dy != 0 ? 1 / std::fabs( dy ) : inf;

	Cells cells;
	*clearance = inf;
	for ( ;; ) {
		if ( tMaxX != inf && tMaxY != inf ) {
			*clearance = std::min( *clearance, std::fabs( tMaxX - tMaxY ) * std::fabs( dx ) * std::fabs( dy ) );
		}
		if ( tMaxX < tMaxY ) {
			cx += stepX;
			if ( cx >= dimx || cx <= 0 ) {
				break;
			}
			tMaxX += tDeltaX;
		} else {
			cy += stepY;
			if ( cy >= dimy || cy <= 0 ) {
				break;
			}
			tMaxY += tDeltaY;
		}
		cells.emplace_back( cx, cy );
	}
	return cells;
}

// uniform in [0, 1) from 24 random bits, the same on every platform
float Unit( std::mt19937 & rng ) {
	return static_cast<float>( rng() >> 8 ) * ( 1.0f / 16777216.0f );
}

using RayTraversal = GridScene;

TEST_F( RayTraversal, CellsEnteredMatchTextbookTraversalOnOpenGrids ) {
	const float scales[] = { 1.0f, 0.75f, 2.5f, 10.0f };
	std::mt19937 rng( 20240611u );
	int compared = 0;
	int cast = 0;
	for ( int g = 0; g < 48; g++ ) {
		const MoaLong dimx = 1 + static_cast<MoaLong>( rng() % 16 );
		const MoaLong dimy = 1 + static_cast<MoaLong>( rng() % 16 );
		const float s = scales[g % 4];
		ASSERT_EQ( New( 1.0f, 0.0f, 0.0f, 0.0f ), 0 );
		ASSERT_EQ( SetGrid( dimx, dimy, s, 1 ), 0 );
		SetQuads( dimx * dimy );
		TestGrid grid( dimx, dimy );
		for ( MoaLong x = 1; x <= dimx; x++ ) {
			for ( MoaLong y = 1; y <= dimy; y++ ) {
				grid.at( x, y ).floor = ( x - 1 ) * dimy + y;
			}
		}
		SetTable( grid );

		for ( int r = 0; r < 40; r++ ) {
			const float a = s * ( 1.0f + Unit( rng ) * static_cast<float>( dimx ) );
			const float b = s * ( 1.0f + Unit( rng ) * static_cast<float>( dimy ) );
			const float phi = static_cast<float>( ( Unit( rng ) * 3.0 - 1.0 ) * std::numbers::pi );
			const long double px = static_cast<long double>( a ) / s;
			const long double py = static_cast<long double>( b ) / s;
			if ( px >= dimx + 1 || py >= dimy + 1 ) {
				continue;
			}
			const long double fx = px - std::floor( px ), fy = py - std::floor( py );
			if ( std::min( { fx, fy, 1 - fx, 1 - fy } ) < 1e-4L ) {
				continue;
			}
			ASSERT_EQ( Move( phi, a, b ), 0 );
			const float theta = StartAngle( 1.0f, phi );
			long double clearance = 0;
			const Cells expected = ReferenceWalk( px, py, theta, dimx, dimy, &clearance );
			const std::vector<MoaLong> ids = Query();
			cast++;
			if ( clearance < 1e-4L ) {
				continue;
			}
			compared++;
			Cells entered;
			for ( MoaLong id : ids ) {
				entered.emplace_back( ( id - 1 ) / dimy + 1, ( id - 1 ) % dimy + 1 );
			}
			ASSERT_EQ( entered, expected ) << "grid " << dimx << " x " << dimy << ", scale " << s
										   << ", camera (" << a << ", " << b << "), angle " << theta;
		}
	}
	EXPECT_GT( compared, cast * 9 / 10 );  // the clearance rule must not hollow the check out
}

TEST_F( RayTraversal, OpenRoomShowsEveryVisibleQuadOnce ) {
	// a walled room of 14 x 14 cells seen from near its south-west corner
	constexpr MoaLong kRoom = 14;
	constexpr float kScale = 2.0f;
	auto floorOf = []( MoaLong x, MoaLong y ) { return 1 + 2 * ( ( x - 1 ) * kRoom + ( y - 1 ) ); };
	TestGrid grid( kRoom + 1, kRoom + 1 );
	for ( MoaLong x = 1; x <= kRoom; x++ ) {
		for ( MoaLong y = 1; y <= kRoom; y++ ) {
			grid.at( x, y ).floor = floorOf( x, y );
			grid.at( x, y ).roof = floorOf( x, y ) + 1;
		}
	}
	for ( MoaLong i = 1; i <= kRoom; i++ ) {
		grid.at( kRoom, i ).east = 1000 + i;
		grid.at( i, kRoom ).north = 2000 + i;
		grid.at( 1, i ).west = 3000 + i;
		grid.at( i, 1 ).south = 4000 + i;
	}
	SetQuads( 5000 );
	ASSERT_EQ( New( 1.5f, static_cast<float>( std::numbers::pi / 4.0 ), 1.05f * kScale, 1.05f * kScale ), 0 );
	ASSERT_EQ( SetGrid( kRoom + 1, kRoom + 1, kScale, 640 ), 0 );
	SetTable( grid );

	const std::vector<MoaLong> ids = Query();
	std::set<MoaLong> expected;
	for ( MoaLong x = 1; x <= kRoom; x++ ) {
		for ( MoaLong y = 1; y <= kRoom; y++ ) {
			if ( x != 1 || y != 1 ) {  // never the camera's own cell
				expected.insert( floorOf( x, y ) );
				expected.insert( floorOf( x, y ) + 1 );
			}
		}
	}
	for ( MoaLong i = 1; i <= kRoom; i++ ) {
		expected.insert( 1000 + i );
		expected.insert( 2000 + i );
	}
	const std::set<MoaLong> seen( ids.begin(), ids.end() );
	EXPECT_EQ( seen.size(), ids.size() ) << "a quad came twice";
	EXPECT_EQ( seen, expected );
	EXPECT_EQ( ids.size(), 418u );

	// the sweep's first ray comes first
	ASSERT_EQ( SetGrid( kRoom + 1, kRoom + 1, kScale, 1 ), 0 );
	const std::vector<MoaLong> firstRay = Query();
	ASSERT_FALSE( firstRay.empty() );
	EXPECT_TRUE( std::equal( firstRay.begin(), firstRay.end(), ids.begin() ) );
}

}
}
