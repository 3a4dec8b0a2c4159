// getQuadList: quadrants, the steps of one ray, walls, limits, emission and bad grids.

#include "GridScene.h"

#include "xtra/XtraMath.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <string>

namespace grid_test {
namespace {

// Checks the grid ray walk against ID lists worked out by hand. A test fills a TestGrid, passes
// its size and table on, places and turns the camera, then compares what Query returns, order
// included. The grid and the camera are state of the fixture, so they last from one query to the
// next until set again. Aim counts on the field of view of 1 that SetUp creates. Most walks use a
// single ray, so an ID in the list can be traced to one step.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// An angle beyond the half turn is corrected by one full turn, once: 6.0 becomes about -0.28,
// quadrant 4, and 7.0 becomes about 0.72, quadrant 1. Zero belongs to quadrant 4, because quadrant
// 1 starts strictly above it.
TEST( Quadrant, StrictThresholdsAndOneCorrectionPerSide ) {
	const float halfPi = static_cast<float>( std::numbers::pi / 2.0 );		// nearest single: above 1.5707963265
	const float pi = static_cast<float>( std::numbers::pi );				// above 3.141592653
	const struct { float angle; MoaLong quadrant; } cases[] = {
		{ 0.0f, 4 }, { -0.0f, 4 }, { 1e-30f, 1 }, { 0.5f, 1 },
		{ halfPi, 2 }, { std::nextafter( halfPi, 0.0f ), 1 },
		{ -halfPi, 3 }, { std::nextafter( -halfPi, 0.0f ), 4 },
		{ 3.0f, 2 }, { pi, 3 }, { -pi, 2 }, { -3.0f, 3 },
		{ 6.0f, 4 }, { 7.0f, 1 },
		{ 9.5f, 2 },		// above 3.141592653 + 6.283185306: one turn off, still above the half turn
		{ -9.5f, 3 },
		{ kNaN, 3 }, { std::numeric_limits<float>::infinity(), 2 },
	};
	for ( const auto & c : cases ) {
		EXPECT_EQ( ClQuilSc::getQuadrant( c.angle ), c.quadrant ) << c.angle;
	}
	// the ray at the single nearest the quarter turn points north and a little west
	const float t = static_cast<float>( XtraTan( halfPi ) );
	// The single lies about 4.4e-8 above the true quarter turn, so its tangent is about -2.29e7.
	// The negative sign agrees with quadrant 2 for the same angle.
	EXPECT_LT( t, -2.2e7f );
	EXPECT_GT( t, -2.4e7f );
}

class RayWalk : public GridScene {
protected:
	// With 1-based cells of edge 10, column n covers x from 10n to just under 10n + 10, so an 8 by
	// 8 grid spans 10 to 90.
	static constexpr float kScale = 10.0f;

	// one ray per query at angle theta (about: the start angle is rounded once)
	void Aim( float theta, float a, float b ) {
		// The start angle is half the field of view plus a quarter turn minus the heading. Solving
		// for the heading gives this sum, where 0.5 is half of the field of view of 1.
		ASSERT_EQ( Move( static_cast<float>( 0.5 + kQuarterTurn - theta ), a, b ), 0 );
	}

	// a field of view and heading whose first ray lies exactly at theta
	void AimExactly( float theta, float a, float b ) {
		// Rounding the heading to a single can shift the start angle by a few units in the last
		// place, which is enough to miss a cell corner. The loops therefore try up to 8
		// neighbouring singles on either side of both values.
		const float phi0 = static_cast<float>( 0.5 + kQuarterTurn - theta );
		for ( int da = -8; da <= 8; da++ ) {
			for ( int dp = -8; dp <= 8; dp++ ) {
				float alpha = 1.0f;
				float phi = phi0;
				for ( int k = 0; k < std::abs( da ); k++ ) alpha = std::nextafter( alpha, da < 0 ? 0.0f : 2.0f );
				for ( int k = 0; k < std::abs( dp ); k++ ) phi = std::nextafter( phi, dp < 0 ? -10.0f : 10.0f );
				if ( StartAngle( alpha, phi ) == theta ) {
					ASSERT_EQ( New( alpha, phi, a, b ), 0 );
					// Repeats the check on the stored values, since those are what the query will
					// use.
					ASSERT_EQ( StartAngle( rec->alpha, rec->phi ), theta );
					return;
				}
			}
		}
		FAIL() << "no heading reaches " << theta;
	}

	// A single ray is set here. The size goes in together with a table of the same size, because a
	// mismatch between them makes the query return nothing.
	void Grid8( const TestGrid & grid ) {
		ASSERT_EQ( SetGrid( grid.dimx, grid.dimy, kScale, 1 ), 0 );
		SetTable( grid );
	}

	void SetUp() override {
		GridScene::SetUp();
		// 1000 quads cover the floor IDs of an 8 by 8 grid, 111 to 188, and the wall IDs up to
		// 901, while leaving 5000 out of range.
		SetQuads( 1000 );
		ASSERT_EQ( New( 1.0f, 0.0f, 0.0f, 0.0f ), 0 );
	}
};

// floor IDs that name their cell
MoaLong FloorOf( MoaLong x, MoaLong y ) { return 100 + 10 * x + y; }

TestGrid FloorsEverywhere( MoaLong dimx, MoaLong dimy ) {
	TestGrid grid( dimx, dimy );
	for ( MoaLong x = 1; x <= dimx; x++ ) {
		for ( MoaLong y = 1; y <= dimy; y++ ) {
			grid.at( x, y ).floor = FloorOf( x, y );
		}
	}
	return grid;
}

// The tangent is about 0.546. At x = 30 the ray is at y = 17.7, below 20, so it enters (3, 1). At
// x = 40 it would be at 23.2, above 20, so it enters (3, 2) first. There 23.2 is below 30, so it
// meets the east wall.
TEST_F( RayWalk, WorkedExampleTakesXThenYThenXSide ) {
	// camera at (25, 15) in cell (2, 1), ray at about 0.5 radians
	TestGrid grid( 8, 8 );
	grid.at( 2, 1 ).north = 900;		// not tested: step 1 leaves through the x side
	grid.at( 3, 1 ).floor = 31;
	grid.at( 3, 1 ).roof = 32;
	grid.at( 3, 1 ).east = 901;			// not tested: step 2 leaves through the y side
	grid.at( 3, 2 ).floor = 41;
	grid.at( 3, 2 ).roof = 42;
	grid.at( 3, 2 ).east = 43;			// step 3 stops here
	Grid8( grid );
	Aim( 0.5f, 25.0f, 15.0f );
	EXPECT_EQ( ClQuilSc::getQuadrant( StartAngle( rec->alpha, rec->phi ) ), 1 );
	EXPECT_EQ( Query(), ( std::vector<MoaLong>{ 31, 32, 41, 42, 43 } ) );
	EXPECT_EQ( rec->viewCellX, 2 );
	EXPECT_EQ( rec->viewCellY, 1 );
	EXPECT_EQ( rec->rayCellX, 3 );
	EXPECT_EQ( rec->rayCellY, 2 );
}

// From (25, 15) the ray reaches x = 30 and y = 20 together. The tie goes to the y side, so (2, 2)
// comes before (3, 2), and (3, 1) is not entered.
TEST_F( RayWalk, RayThroughCellCornersLeavesThroughTheYSide ) {
	// tangent exactly 1 from a point 5 units off both sides of the cell: every other step meets a corner
	const struct { const char * name; float theta; float a, b; std::vector<MoaLong> cells; } cases[] = {
		{ "north-east", static_cast<float>( std::numbers::pi / 4.0 ), 25.0f, 15.0f,
			{ 22, 32, 33, 43, 44, 54, 55, 65, 66, 76, 77 } },
		{ "south-west", static_cast<float>( -3.0 * std::numbers::pi / 4.0 ), 65.0f, 65.0f,
			{ 65, 55, 54, 44, 43, 33, 32, 22, 21, 11 } },
	};
	Grid8( FloorsEverywhere( 8, 8 ) );
	for ( const auto & c : cases ) {
		// With any other tangent the corners would be missed by a little and the tie rule would go
		// untested.
		ASSERT_EQ( static_cast<float>( XtraTan( c.theta ) ), 1.0f ) << c.name;
		AimExactly( c.theta, c.a, c.b );
		std::vector<MoaLong> expected;
		for ( MoaLong xy : c.cells ) {
			// A two-digit entry holds column and row: 32 is cell (3, 2), whose floor is 132.
			expected.push_back( FloorOf( xy / 10, xy % 10 ) );
		}
		EXPECT_EQ( Query(), expected ) << c.name;
	}
}

TEST_F( RayWalk, WallBelongsToTheCellThatNamesIt ) {
	TestGrid grid = FloorsEverywhere( 8, 8 );
	grid.at( 3, 4 ).east = 500;			// only as east of (3, 4), not as west of (4, 4)
	Grid8( grid );
	const struct { const char * name; float theta, a; std::vector<MoaLong> ids; } cases[] = {
		{ "eastward from (2, 4)", 0.01f, 25.0f, { FloorOf( 3, 4 ), 500 } },
		{ "westward from (5, 4)", 3.13f, 55.0f, { FloorOf( 4, 4 ), FloorOf( 3, 4 ), FloorOf( 2, 4 ), FloorOf( 1, 4 ) } },
	};
	for ( const auto & c : cases ) {
		Aim( c.theta, c.a, 45.0f );
		EXPECT_EQ( Query(), c.ids ) << c.name;
	}
}

// The camera cell gives its walls but not its own floor and roof, so 1 and 2 are missing from both
// lists.
TEST_F( RayWalk, FloorThenRoofOfEveryCellEnteredAndTheStoppingWallLast ) {
	TestGrid grid( 8, 8 );
	grid.at( 2, 4 ) = GridCell{ 0, 0, 0, 3, 1, 2 };		// the camera cell: floor 1, roof 2, west wall 3
	grid.at( 3, 4 ).roof = 4;								// no floor: nothing at all
	grid.at( 4, 4 ).floor = 5;								// floor without roof
	grid.at( 5, 4 ) = GridCell{ 0, 0, 0, 0, 6, 7 };
	grid.at( 6, 4 ) = GridCell{ 0, 0, 8, 0, 9, 0 };
	Grid8( grid );
	const struct { const char * name; float theta; std::vector<MoaLong> ids; } cases[] = {
		{ "east", 0.01f, { 5, 6, 7, 9, 8 } },
		{ "west", 3.13f, { 3 } },
	};
	for ( const auto & c : cases ) {
		Aim( c.theta, 25.0f, 45.0f );
		EXPECT_EQ( Query(), c.ids ) << c.name;
	}
}

// The wall of the current cell is tested before the move, which is why column 8 can still report
// 600. The column limit applies to a ray moving east, so one going north inside column 8 carries
// on until row 8 ends it.
TEST_F( RayWalk, WalkEndsBeforeTheLastColumnAndRowButEntersTheFirst ) {
	const struct { const char * name; float theta, a, b; std::vector<MoaLong> ids; } cases[] = {
		{ "east from column 7", 0.01f, 75.0f, 45.0f, {} },
		{ "east from column 8 tests its wall", 0.01f, 85.0f, 45.0f, { 600 } },
		{ "west from column 3", 3.13f, 35.0f, 45.0f, { FloorOf( 2, 4 ), FloorOf( 1, 4 ) } },
		{ "north from row 7", 1.56f, 45.0f, 75.0f, {} },
		{ "south from row 3", -1.56f, 45.0f, 35.0f, { FloorOf( 4, 2 ), FloorOf( 4, 1 ) } },
		{ "north along column 8", 1.58f, 85.0f, 45.0f, { FloorOf( 8, 5 ), FloorOf( 8, 6 ), FloorOf( 8, 7 ) } },
	};
	TestGrid grid = FloorsEverywhere( 8, 8 );
	grid.at( 8, 4 ).east = 600;
	Grid8( grid );
	for ( const auto & c : cases ) {
		Aim( c.theta, c.a, c.b );
		EXPECT_EQ( Query(), c.ids ) << c.name;
	}
}

// Any nonzero floor lets the roof through, so 77 appears without -7. The wall 5000 adds nothing to
// the list but still blocks: otherwise the floor of (5, 4) would follow.
TEST_F( RayWalk, TableIdNamingNoQuadStopsTheRaySilently ) {
	TestGrid grid = FloorsEverywhere( 8, 8 );
	grid.at( 3, 4 ).floor = -7;			// names no quad, yet counts as a floor for its roof
	grid.at( 3, 4 ).roof = 77;
	grid.at( 4, 4 ).east = 5000;		// beyond the 1000 quads
	Grid8( grid );
	Aim( 0.01f, 25.0f, 45.0f );
	EXPECT_EQ( Query(), ( std::vector<MoaLong>{ 77, FloorOf( 4, 4 ) } ) );
}

TEST_F( RayWalk, BadGridsGiveTheEmptyList ) {
	const float big = 1e12f;
	// The set-ups are stored as functions so that each runs after the reset in the loop. A failed
	// ASSERT inside one leaves just that function, and the loop body goes on.
	const struct { const char * name; std::function<void()> setUp; } cases[] = {
		{ "no table", [this] { ASSERT_EQ( SetGrid( 8, 8, kScale, 1 ), 0 ); } },
		{ "dims 0", [this] { Grid8( TestGrid( 0, 0 ) ); } },
		{ "dims negative", [this] { ASSERT_EQ( SetGrid( -8, 8, kScale, 1 ), 0 ); SetTable( TestGrid( 1, 1 ) ); } },
		{ "dims huge", [this] { ASSERT_EQ( SetGrid( 100000, 100000, kScale, 1 ), 0 ); SetTable( TestGrid( 1, 1 ) ); } },
		{ "allocation refused", [this] {
			ASSERT_EQ( SetGrid( 8, 8, kScale, 1 ), 0 );
			// Makes the next allocation request fail, counted from the requests made so far.
			host.failAllocAt( host.allocRequests() + 1 );
			SetTable( FloorsEverywhere( 8, 8 ) );
		} },
		{ "dims grown after the table", [this] { Grid8( FloorsEverywhere( 8, 8 ) ); ASSERT_EQ( SetGrid( 8, 9, kScale, 1 ), 0 ); } },
		{ "dims shrunk after the table", [this] { Grid8( FloorsEverywhere( 8, 8 ) ); ASSERT_EQ( SetGrid( 4, 4, kScale, 1 ), 0 ); } },
		{ "camera in the strip before column 1", [this] { Grid8( FloorsEverywhere( 8, 8 ) ); Aim( 0.5f, 9.99f, 45.0f ); } },
		{ "camera past the last row", [this] { Grid8( FloorsEverywhere( 8, 8 ) ); Aim( 0.5f, 45.0f, 90.0f ); } },
		{ "camera at negative x", [this] { Grid8( FloorsEverywhere( 8, 8 ) ); Aim( 0.5f, -45.0f, 45.0f ); } },
		{ "camera far beyond 32 bits", [this, big] { Grid8( FloorsEverywhere( 8, 8 ) ); Aim( 0.5f, 45.0f, big ); } },
		{ "camera not a number", [this] { Grid8( FloorsEverywhere( 8, 8 ) ); Aim( 0.5f, kNaN, 45.0f ); } },
		{ "cell edge 0", [this] {
			Grid8( FloorsEverywhere( 8, 8 ) );
			ASSERT_EQ( SetGrid( 8, 8, 0.0, 1 ), 0 );
			// With x = 0 and edge 0 the column is 0 divided by 0, which is not a number.
			Aim( 0.5f, 0.0f, 45.0f );
		} },
		{ "cell edge tiny", [this] { Grid8( FloorsEverywhere( 8, 8 ) ); ASSERT_EQ( SetGrid( 8, 8, 1e-30, 1 ), 0 ); } },
		{ "cell edge not a number", [this] {
			Grid8( FloorsEverywhere( 8, 8 ) );
			ASSERT_EQ( SetGrid( 8, 8, std::numeric_limits<double>::quiet_NaN(), 1 ), 0 );
		} },
		{ "no rays, no table", [this] { ASSERT_EQ( SetGrid( 8, 8, kScale, 0 ), 0 ); } },
		{ "negative rays", [this] { Grid8( FloorsEverywhere( 8, 8 ) ); ASSERT_EQ( SetGrid( 8, 8, kScale, -3 ), 0 ); } },
	};
	for ( const auto & c : cases ) {
		SCOPED_TRACE( c.name );
		ASSERT_EQ( SetGrid( -1, -1, kScale, 0 ), 0 );					// no table left from the last case
		ASSERT_EQ( Call( kSelSetGridLookUpTable, {} ), 0 );
		ASSERT_EQ( Move( 0.0f, 45.0f, 45.0f ), 0 );
		c.setUp();
		// Starts at -1 so that a query that leaves the code unset fails the check below.
		MoaError code = -1;
		EXPECT_TRUE( Query( &code ).empty() );
		EXPECT_EQ( code, 0 );
	}
}

TEST_F( RayWalk, QuadSeenByManyRaysComesOnceAtItsFirstSighting ) {
	TestGrid grid = FloorsEverywhere( 8, 8 );
	for ( MoaLong y = 1; y <= 8; y++ ) {
		grid.at( 5, y ).east = 700;		// one quad for the whole far wall
	}
	ASSERT_EQ( SetGrid( 8, 8, kScale, 16 ), 0 );
	SetTable( grid );
	// The step is 1/16, so the last ray is at 0.3 - 15 * 0.0625 = -0.6375. Even that one meets the
	// east side of column 5 within the grid, at y of about 19.
	Aim( 0.3f, 25.0f, 45.0f );			// 16 rays from 0.3 down to about -0.64
	const std::vector<MoaLong> ids = Query();
	// The size is unchanged, so the table stays usable and the single ray repeats the first of the
	// 16.
	ASSERT_EQ( SetGrid( 8, 8, kScale, 1 ), 0 );
	const std::vector<MoaLong> firstRay = Query();
	ASSERT_FALSE( firstRay.empty() );
	EXPECT_EQ( firstRay.back(), 700 );
	ASSERT_GE( ids.size(), firstRay.size() );
	// The first ray must be the start of the full list: later rays append new IDs and do not move
	// those already found.
	EXPECT_TRUE( std::equal( firstRay.begin(), firstRay.end(), ids.begin() ) );
	EXPECT_EQ( std::count( ids.begin(), ids.end(), 700 ), 1 );
}

}
}
