// getQuadList: quadrants, the steps of one ray, walls, limits, emission and bad grids.

#include "GridScene.h"

#include "core/ExactTrig.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <string>

namespace grid_test {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST( Quadrant, StrictThresholdsAndOneCorrectionPerSide ) {
	const float halfPi = static_cast<float>( std::numbers::pi / 2.0 );	// nearest single: above 1.5707963265
	const float pi = static_cast<float>( std::numbers::pi );			// above 3.141592653
	const struct {
		float angle;
		MoaLong quadrant;
	} cases[] = {
		{ 0.0f, 4 }, { -0.0f, 4 }, { 1e-30f, 1 }, { 0.5f, 1 },
		{ halfPi, 2 }, { std::nextafter( halfPi, 0.0f ), 1 },
		{ -halfPi, 3 }, { std::nextafter( -halfPi, 0.0f ), 4 },
		{ 3.0f, 2 }, { pi, 3 }, { -pi, 2 }, { -3.0f, 3 },
		{ 6.0f, 4 }, { 7.0f, 1 },
		{ 9.5f, 2 },  // above 3.141592653 + 6.283185306: one turn off, still above the half turn
		{ -9.5f, 3 },
		{ kNaN, 3 }, { std::numeric_limits<float>::infinity(), 2 }
	};
	for ( const auto & c : cases ) {
		EXPECT_EQ( ClQuilSc::getQuadrant( c.angle ), c.quadrant ) << c.angle;
	}
	// the ray at the single nearest the quarter turn points north and a little west
	const float t = static_cast<float>( ExactTan( halfPi ) );
	EXPECT_LT( t, -2.2e7f );
	EXPECT_GT( t, -2.4e7f );
}

class RayWalk : public GridScene {
protected:
	static constexpr float kScale = 10.0f;

	// one ray per query at angle theta (about: the start angle is rounded once)
	void Aim( float theta, float a, float b ) {
		ASSERT_EQ( Move( static_cast<float>( 0.5 + kQuarterTurn - theta ), a, b ), 0 );
	}

	/*
		A field of view near 1 and a heading whose first ray lies exactly at
		theta. Of the pairs that reach it, the one whose exact start angle lies
		farthest from theta is taken, so that rounding a part of the sum first
		tends to move the ray to a neighbouring single.
	*/
	void AimExactly( float theta, float a, float b ) {
		const float phi0 = static_cast<float>( 0.5 + kQuarterTurn - theta );
		float bestAlpha = 0.0f, bestPhi = 0.0f;
		long double bestOffset = -1.0L;
		float alpha = 1.0f;
		for ( int k = 0; k < 8; k++ ) alpha = std::nextafter( alpha, 0.0f );
		for ( int da = -8; da <= 8; da++, alpha = std::nextafter( alpha, 2.0f ) ) {
			float phi = phi0;
			for ( int k = 0; k < 8; k++ ) phi = std::nextafter( phi, -10.0f );
			for ( int dp = -8; dp <= 8; dp++, phi = std::nextafter( phi, 10.0f ) ) {
				// exact in the 64-bit significand of long double
				const long double exact = static_cast<long double>( alpha ) / 2 + ( static_cast<long double>( kQuarterTurn ) - phi );
				if ( StartAngle( alpha, phi ) == theta && std::fabs( exact - theta ) > bestOffset ) {
					bestOffset = std::fabs( exact - theta );
					bestAlpha = alpha;
					bestPhi = phi;
				}
			}
		}
		ASSERT_GE( bestOffset, 0.0L ) << "no heading reaches " << theta;
		ASSERT_EQ( New( bestAlpha, bestPhi, a, b ), 0 );
	}

	void Grid8( const TestGrid & grid ) {
		ASSERT_EQ( SetGrid( grid.dimx, grid.dimy, kScale, 1 ), 0 );
		SetTable( grid );
	}

	void SetUp() override {
		GridScene::SetUp();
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

TEST_F( RayWalk, WorkedExampleTakesXThenYThenXSide ) {
	// camera at (25, 15) in cell (2, 1), ray at about 0.5 radians
	TestGrid grid( 8, 8 );
	grid.at( 2, 1 ).north = 900;  // not tested: step 1 leaves through the x side
	grid.at( 3, 1 ).floor = 31;
	grid.at( 3, 1 ).roof = 32;
	grid.at( 3, 1 ).east = 901;	 // not tested: step 2 leaves through the y side
	grid.at( 3, 2 ).floor = 41;
	grid.at( 3, 2 ).roof = 42;
	grid.at( 3, 2 ).east = 43;	// step 3 stops here
	Grid8( grid );
	Aim( 0.5f, 25.0f, 15.0f );
	EXPECT_EQ( ClQuilSc::getQuadrant( StartAngle( rec->alpha, rec->phi ) ), 1 );
	EXPECT_EQ( Query(), ( std::vector<MoaLong>{ 31, 32, 41, 42, 43 } ) );
	EXPECT_EQ( rec->viewCellX, 2 );
	EXPECT_EQ( rec->viewCellY, 1 );
	EXPECT_EQ( rec->rayCellX, 3 );
	EXPECT_EQ( rec->rayCellY, 2 );
}

// the cells of a ray that meets a corner at every other step: y side first, then x, ...
std::vector<MoaLong> Staircase( MoaLong x, MoaLong y, MoaLong stepX, MoaLong stepY, MoaLong dim ) {
	std::vector<MoaLong> ids;
	for ( bool ySide = true;; ySide = !ySide ) {
		( ySide ? y : x ) += ( ySide ? stepY : stepX );
		if ( x <= 0 || x >= dim || y <= 0 || y >= dim ) {
			return ids;
		}
		ids.push_back( ( x - 1 ) * dim + y );
	}
}

TEST_F( RayWalk, RayThroughCellCornersLeavesThroughTheYSide ) {
	// tangent exactly 1 or -1 from half a cell off both sides: every other step meets a corner. The long
	// walk also pins the ray angle to the unit: one unit off, the far corners are missed.
	constexpr MoaLong kDim = 64;
	const struct {
		const char * name;
		float theta;
		float a, b;
		MoaLong stepX, stepY;
	} cases[] = {
		{ "north-east", static_cast<float>( std::numbers::pi / 4.0 ), 25.0f, 15.0f, 1, 1 },
		{ "north-west", static_cast<float>( 3.0 * std::numbers::pi / 4.0 ), 635.0f, 15.0f, -1, 1 },
		{ "south-west", static_cast<float>( -3.0 * std::numbers::pi / 4.0 ), 635.0f, 635.0f, -1, -1 },
		{ "south-east", static_cast<float>( -std::numbers::pi / 4.0 ), 25.0f, 635.0f, 1, -1 }
	};
	SetQuads( kDim * kDim );
	TestGrid grid( kDim, kDim );
	for ( MoaLong x = 1; x <= kDim; x++ ) {
		for ( MoaLong y = 1; y <= kDim; y++ ) {
			grid.at( x, y ).floor = ( x - 1 ) * kDim + y;
		}
	}
	for ( const auto & c : cases ) {
		ASSERT_EQ( std::fabs( static_cast<float>( ExactTan( c.theta ) ) ), 1.0f ) << c.name;
		AimExactly( c.theta, c.a, c.b );
		Grid8( grid );
		const std::vector<MoaLong> expected = Staircase( static_cast<MoaLong>( c.a / kScale ), static_cast<MoaLong>( c.b / kScale ), c.stepX, c.stepY, kDim );
		EXPECT_EQ( Query(), expected ) << c.name;
	}
}

TEST_F( RayWalk, StepRoundsYToSingleAndKeepsXAndEUnrounded ) {
	// each case sits where rounding one more quantity (or one fewer) flips the side taken
	const struct {
		const char * name;
		MoaLong quadrant;
		float scale;
		MoaLong cx, cy;
		float a, b, t;
		MoaLong toX, toY;
	} cases[] = {
		// Y = 19.99999914 in double, 20.0 = E as single: the y side
		{ "Y rounded", 1, 10.0f, 2, 1, 0x1.afb536p+4f, 0x1.149612p+4f, 0x1.cc4762p-1f, 2, 2 },
		// X = 0.1f * 3 in double is below the single 0.3f, and Y stays below E = 0.1f * 2
		{ "X unrounded", 1, 0.1f, 2, 1, 0.25f, 0x1.333332p-3f, 1.0f, 3, 1 },
		// E = 0.1f * 7 in double is above the single 0.7f = Y
		{ "E unrounded", 1, 0.1f, 2, 6, 0.25f, 0x1.666666p-1f, 0.0f, 3, 6 },
		// angle 0: east while b lies above the south edge, south when on it
		{ "flat, above the south edge", 4, 10.0f, 2, 2, 25.0f, 25.0f, 0.0f, 3, 2 },
		{ "flat, on the south edge", 4, 10.0f, 2, 2, 25.0f, 20.0f, 0.0f, 2, 1 }
	};
	for ( const auto & c : cases ) {
		ASSERT_EQ( SetGrid( 8, 8, c.scale, 1 ), 0 );
		SetTable( FloorsEverywhere( 8, 8 ) );
		rec->newVisList();
		rec->rayCellX = c.cx;
		rec->rayCellY = c.cy;
		MoaMmValue list = host.makeList();
		const MoaBool stop = c.quadrant == 1 ? rec->checkQ1( c.a, c.b, c.t, &list ) : rec->checkQ4( c.a, c.b, c.t, &list );
		EXPECT_EQ( stop, 0 ) << c.name;
		EXPECT_EQ( rec->rayCellX, c.toX ) << c.name;
		EXPECT_EQ( rec->rayCellY, c.toY ) << c.name;
		EXPECT_EQ( host.count( list ), 1u ) << c.name;	// the floor of the cell entered
		host.release( list );
	}
}

TEST_F( RayWalk, RayAnglesAreSuccessiveSingleSubtractions ) {
	// near 10000 radians a single's unit is about 0.001: a step of 0.0004 rounds back every time,
	// so all 1000 rays repeat the first one. Rays spread over the 0.4 radians of the view would
	// not: their tangents change sign.
	const float phi = -9999.56f;
	const float theta = StartAngle( 0.4f, phi );
	ASSERT_LT( ExactTan( theta ) * ExactTan( theta - 0.4 ), 0.0 );
	ASSERT_EQ( New( 0.4f, phi, 45.0f, 45.0f ), 0 );
	ASSERT_EQ( SetGrid( 8, 8, kScale, 1000 ), 0 );
	ASSERT_LT( rec->rayAngleStep, 0.5f * ( std::nextafter( theta, 1e9f ) - theta ) );
	SetTable( FloorsEverywhere( 8, 8 ) );
	const std::vector<MoaLong> sweep = Query();
	ASSERT_EQ( SetGrid( 8, 8, kScale, 1 ), 0 );
	EXPECT_EQ( sweep, Query() );
}

TEST_F( RayWalk, CameraCellComesFromTheUnroundedQuotient ) {
	// 0.7f / 0.1f is 6.99999978 in double (cell 6) and 7.0 as a single (cell 7, from which no eastward ray enters a cell)
	ASSERT_EQ( SetGrid( 8, 8, 0.1, 1 ), 0 );
	SetTable( FloorsEverywhere( 8, 8 ) );
	Aim( 0.01f, 0.7f, 0.25f );
	EXPECT_EQ( Query(), std::vector<MoaLong>{ FloorOf( 7, 2 ) } );
	EXPECT_EQ( rec->viewCellX, 6 );
}

TEST_F( RayWalk, WallBelongsToTheCellThatNamesIt ) {
	TestGrid grid = FloorsEverywhere( 8, 8 );
	grid.at( 3, 4 ).east = 500;	 // only as east of (3, 4), not as west of (4, 4)
	grid.at( 4, 6 ).west = 501;	 // only as west of (4, 6), not as east of (3, 6)
	Grid8( grid );
	const struct {
		const char * name;
		float theta, a, b;
		std::vector<MoaLong> ids;
	} cases[] = {
		{ "eastward from (2, 4)", 0.01f, 25.0f, 45.0f, { FloorOf( 3, 4 ), 500 } },
		{ "westward from (5, 4)", 3.13f, 55.0f, 45.0f, { FloorOf( 4, 4 ), FloorOf( 3, 4 ), FloorOf( 2, 4 ), FloorOf( 1, 4 ) } },
		{ "eastward from (2, 6)", 0.01f, 25.0f, 65.0f, { FloorOf( 3, 6 ), FloorOf( 4, 6 ), FloorOf( 5, 6 ), FloorOf( 6, 6 ), FloorOf( 7, 6 ) } },
		{ "westward from (5, 6)", 3.13f, 55.0f, 65.0f, { FloorOf( 4, 6 ), 501 } }
	};
	for ( const auto & c : cases ) {
		Aim( c.theta, c.a, c.b );
		EXPECT_EQ( Query(), c.ids ) << c.name;
	}
}

TEST_F( RayWalk, FloorThenRoofOfEveryCellEnteredAndTheStoppingWallLast ) {
	TestGrid grid( 8, 8 );
	grid.at( 2, 4 ) = GridCell{ 0, 0, 0, 3, 1, 2 };	 // the camera cell: floor 1, roof 2, west wall 3
	grid.at( 3, 4 ).roof = 4;						 // no floor: nothing at all
	grid.at( 4, 4 ).floor = 5;						 // floor without roof
	grid.at( 5, 4 ) = GridCell{ 0, 0, 0, 0, 6, 7 };
	grid.at( 6, 4 ) = GridCell{ 0, 0, 8, 0, 9, 0 };
	Grid8( grid );
	const struct {
		const char * name;
		float theta;
		std::vector<MoaLong> ids;
	} cases[] = {
		{ "east", 0.01f, { 5, 6, 7, 9, 8 } },
		{ "west", 3.13f, { 3 } }
	};
	for ( const auto & c : cases ) {
		Aim( c.theta, 25.0f, 45.0f );
		EXPECT_EQ( Query(), c.ids ) << c.name;
	}
}

TEST_F( RayWalk, WalkEndsBeforeTheLastColumnAndRowButEntersTheFirst ) {
	const struct {
		const char * name;
		float theta, a, b;
		std::vector<MoaLong> ids;
	} cases[] = {
		{ "east from column 7", 0.01f, 75.0f, 45.0f, {} },
		{ "east from column 8 tests its wall", 0.01f, 85.0f, 45.0f, { 600 } },
		{ "west from column 3", 3.13f, 35.0f, 45.0f, { FloorOf( 2, 4 ), FloorOf( 1, 4 ) } },
		{ "north from row 7", 1.56f, 45.0f, 75.0f, {} },
		{ "south from row 3", -1.56f, 45.0f, 35.0f, { FloorOf( 4, 2 ), FloorOf( 4, 1 ) } },
		{ "north along column 8", 1.58f, 85.0f, 45.0f, { FloorOf( 8, 5 ), FloorOf( 8, 6 ), FloorOf( 8, 7 ) } }
	};
	TestGrid grid = FloorsEverywhere( 8, 8 );
	grid.at( 8, 4 ).east = 600;
	Grid8( grid );
	for ( const auto & c : cases ) {
		Aim( c.theta, c.a, c.b );
		EXPECT_EQ( Query(), c.ids ) << c.name;
	}
}

TEST_F( RayWalk, TableIdNamingNoQuadStopsTheRaySilently ) {
	TestGrid grid = FloorsEverywhere( 8, 8 );
	grid.at( 3, 4 ).floor = -7;	 // names no quad, yet counts as a floor for its roof
	grid.at( 3, 4 ).roof = 77;
	grid.at( 4, 4 ).east = 5000;  // beyond the 1000 quads
	Grid8( grid );
	Aim( 0.01f, 25.0f, 45.0f );
	EXPECT_EQ( Query(), ( std::vector<MoaLong>{ 77, FloorOf( 4, 4 ) } ) );
}

TEST_F( RayWalk, BadGridsGiveTheEmptyList ) {
	const float big = 1e12f;
	const struct {
		const char * name;
		std::function<void()> setUp;
		bool empty = true;
	} cases[] = {
		{ "control: a sound grid", [this] { Grid8( FloorsEverywhere( 8, 8 ) ); }, false },
		{ "no table", [this] { ASSERT_EQ( SetGrid( 8, 8, kScale, 1 ), 0 ); } },
		{ "dims 0", [this] { Grid8( TestGrid( 0, 0 ) ); } },
		{ "dims negative", [this] { ASSERT_EQ( SetGrid( -8, 8, kScale, 1 ), 0 ); SetTable( TestGrid( 1, 1 ) ); } },
		{ "dims huge", [this] { ASSERT_EQ( SetGrid( 100000, 100000, kScale, 1 ), 0 ); SetTable( TestGrid( 1, 1 ) ); } },
		{ "allocation refused", [this] {
			 ASSERT_EQ( SetGrid( 8, 8, kScale, 1 ), 0 );
			 host.failAllocAt( host.allocRequests() + 1 );
			 SetTable( FloorsEverywhere( 8, 8 ) );
		 } },
		{ "dims grown after the table", [this] { Grid8( FloorsEverywhere( 8, 8 ) ); ASSERT_EQ( SetGrid( 8, 9, kScale, 1 ), 0 ); } }, { "dims shrunk after the table", [this] { Grid8( FloorsEverywhere( 8, 8 ) ); ASSERT_EQ( SetGrid( 4, 4, kScale, 1 ), 0 ); } }, { "camera in the strip before column 1", [this] { Grid8( FloorsEverywhere( 8, 8 ) ); Aim( 0.5f, 9.99f, 45.0f ); } }, { "camera past the last row", [this] { Grid8( FloorsEverywhere( 8, 8 ) ); Aim( 0.5f, 45.0f, 90.0f ); } }, { "camera at negative x", [this] { Grid8( FloorsEverywhere( 8, 8 ) ); Aim( 0.5f, -45.0f, 45.0f ); } }, { "camera far beyond 32 bits", [this, big] { Grid8( FloorsEverywhere( 8, 8 ) ); Aim( 0.5f, 45.0f, big ); } }, { "camera not a number", [this] { Grid8( FloorsEverywhere( 8, 8 ) ); Aim( 0.5f, kNaN, 45.0f ); } }, { "cell edge 0", [this] {
																																																																																			  Grid8( FloorsEverywhere( 8, 8 ) );
																																																																																			  ASSERT_EQ( SetGrid( 8, 8, 0.0, 1 ), 0 );
																																																																																			  Aim( 0.5f, 0.0f, 45.0f );
																																																																																		  } },
		{ "cell edge tiny", [this] { Grid8( FloorsEverywhere( 8, 8 ) ); ASSERT_EQ( SetGrid( 8, 8, 1e-30, 1 ), 0 ); } }, { "cell edge not a number", [this] {
											   Grid8( FloorsEverywhere( 8, 8 ) );
											   ASSERT_EQ( SetGrid( 8, 8, std::numeric_limits<double>::quiet_NaN(), 1 ), 0 );
										   } },
		{ "no rays, no table", [this] { ASSERT_EQ( SetGrid( 8, 8, kScale, 0 ), 0 ); } }, { "negative rays", [this] { Grid8( FloorsEverywhere( 8, 8 ) ); ASSERT_EQ( SetGrid( 8, 8, kScale, -3 ), 0 ); } }
	};
	for ( const auto & c : cases ) {
		SCOPED_TRACE( c.name );
		ASSERT_EQ( SetGrid( -1, -1, kScale, 0 ), 0 );  // no table left from the last case
		ASSERT_EQ( Call( kSelSetGridLookUpTable, {} ), 0 );
		Aim( 0.5f, 25.0f, 25.0f );	// enters (3, 2) on a sound grid, also of 4 x 4
		c.setUp();
		MoaError code = -1;
		EXPECT_EQ( Query( &code ).empty(), c.empty );
		EXPECT_EQ( code, 0 );
	}
}

TEST_F( RayWalk, QuadSeenByManyRaysComesOnceAtItsFirstSighting ) {
	TestGrid grid = FloorsEverywhere( 8, 8 );
	for ( MoaLong y = 1; y <= 8; y++ ) {
		grid.at( 5, y ).east = 700;	 // one quad for the whole far wall
	}
	ASSERT_EQ( SetGrid( 8, 8, kScale, 16 ), 0 );
	SetTable( grid );
	Aim( 0.3f, 25.0f, 45.0f );	// 16 rays from 0.3 down to about -0.64
	const std::vector<MoaLong> ids = Query();
	ASSERT_EQ( SetGrid( 8, 8, kScale, 1 ), 0 );
	const std::vector<MoaLong> firstRay = Query();
	ASSERT_FALSE( firstRay.empty() );
	EXPECT_EQ( firstRay.back(), 700 );
	ASSERT_GE( ids.size(), firstRay.size() );
	EXPECT_TRUE( std::equal( firstRay.begin(), firstRay.end(), ids.begin() ) );
	EXPECT_EQ( std::count( ids.begin(), ids.end(), 700 ), 1 );
}

}
}
