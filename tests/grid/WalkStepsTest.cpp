// The query's walk against the steps it is defined by: checkQ1 .. checkQ4
// called until they stop, with the tangent from ExactTan, on random grids.
#include "GridScene.h"

#include "core/ExactTrig.h"

#include <cmath>
#include <random>

namespace grid_test {
namespace {

class WalkSteps : public GridScene {
protected:
	// the query as a loop over the single steps, into a list of its own
	std::vector<MoaLong> StepByStep( MoaLong viewCellX, MoaLong viewCellY, MoaLong * endX, MoaLong * endY ) {
		MoaMmValue result = host.makeList();
		float theta = StartAngle( rec->alpha, rec->phi );
		rec->newVisList();
		for ( MoaLong ray = 0; ray < rec->numRaysPerView; ray++ ) {
			rec->rayCellX = viewCellX;
			rec->rayCellY = viewCellY;
			const float t = static_cast<float>( ExactTan( theta ) );
			const float a = rec->a;
			const float b = rec->b;
			switch ( ClQuilSc::getQuadrant( theta ) ) {
				case 1:
					while ( !rec->checkQ1( a, b, t, &result ) ) {}
					break;
				case 2:
					while ( !rec->checkQ2( a, b, t, &result ) ) {}
					break;
				case 3:
					while ( !rec->checkQ3( a, b, t, &result ) ) {}
					break;
				default:
					while ( !rec->checkQ4( a, b, t, &result ) ) {}
					break;
			}
			theta = theta - rec->rayAngleStep;
		}
		*endX = rec->rayCellX;
		*endY = rec->rayCellY;
		std::vector<MoaLong> ids;
		for ( size_t i = 0; i < host.count( result ); i++ ) {
			ids.push_back( host.integerOf( host.elementAt( host.elementAt( result, i ), 0 ) ) );
		}
		host.release( result );
		return ids;
	}
};

TEST_F( WalkSteps, QueryEmitsWhatTheStepsEmit ) {
	std::mt19937 rng( 7031u );
	auto uniform = [&]( double lo, double hi ) { return std::uniform_real_distribution<double>( lo, hi )( rng ); };
	auto chance = [&]( int percent ) { return static_cast<int>( rng() % 100 ) < percent; };
	const double scales[] = { 1.0, 10.0, 0.75, 100.0, 3.3 };
	const double headings[] = { 0.0, 1.5707963705062866, -1.5707963705062866, 3.1415927410125732, 0.7853981852531433 };
	constexpr MoaLong kQuads = 60;
	SetQuads( kQuads );
	ASSERT_EQ( New( 1.0f, 0.0f, 1.5f, 1.5f ), 0 );

	for ( int scene = 0; scene < 300; scene++ ) {
		const MoaLong dimx = 1 + static_cast<MoaLong>( rng() % 12 );
		const MoaLong dimy = 1 + static_cast<MoaLong>( rng() % 12 );
		const double s = scales[rng() % 5];
		TestGrid grid( dimx, dimy );
		for ( GridCell & c : grid.cells ) {
			auto id = [&]( int percent ) { return chance( percent ) ? 1 + static_cast<MoaLong>( rng() % ( kQuads + 6 ) ) : 0; };
			c = GridCell{ id( 25 ), id( 25 ), id( 25 ), id( 25 ), id( 80 ), id( 70 ) };
		}
		ASSERT_EQ( SetGrid( dimx, dimy, s, 1 + static_cast<MoaLong>( rng() % 40 ) ), 0 );
		SetTable( grid );

		// a camera inside the grid, now and then exactly on a cell boundary
		double a = s * uniform( 1.0, dimx + 1.0 );
		double b = s * uniform( 1.0, dimy + 1.0 );
		if ( chance( 20 ) ) {
			a = s * ( 1 + static_cast<int>( rng() % dimx ) );
		}
		if ( chance( 20 ) ) {
			b = s * ( 1 + static_cast<int>( rng() % dimy ) );
		}
		const double phi = chance( 30 ) ? headings[rng() % 5] : uniform( -7.0, 7.0 );
		ASSERT_EQ( Move( static_cast<float>( phi ), static_cast<float>( a ), static_cast<float>( b ) ), 0 );
		rec->alpha = static_cast<float>( uniform( 0.05, 3.0 ) );
		rec->rayAngleStep = static_cast<float>( static_cast<double>( rec->alpha ) / rec->numRaysPerView );

		const std::vector<MoaLong> query = Query();
		if ( rec->viewCellX < 1 || rec->viewCellX > dimx || rec->viewCellY < 1 || rec->viewCellY > dimy ) {
			EXPECT_TRUE( query.empty() );
			continue;
		}
		const MoaLong queryEndX = rec->rayCellX;
		const MoaLong queryEndY = rec->rayCellY;
		MoaLong endX = 0;
		MoaLong endY = 0;
		const std::vector<MoaLong> steps = StepByStep( rec->viewCellX, rec->viewCellY, &endX, &endY );
		ASSERT_EQ( query, steps ) << "scene " << scene << ": grid " << dimx << "x" << dimy << " scale " << s
								  << " camera " << a << ", " << b << " heading " << phi;
		EXPECT_EQ( queryEndX, endX ) << "scene " << scene;
		EXPECT_EQ( queryEndY, endY ) << "scene " << scene;
	}
}

/*
	Fans wide enough to pass every quadrant and the half turns on either
	side, in batches of rays of every length: the quadrant of a run of rays
	is found by halving within a region of the angle's correction (an angle
	just above the half turn is in quadrant 3, one just below it in 2).
*/
TEST_F( WalkSteps, FansAcrossTheHalfTurnsMatchTheSteps ) {
	SetQuads( 50 );
	ASSERT_EQ( New( 1.0f, 0.0f, 4.5f, 4.5f ), 0 );
	TestGrid grid( 9, 9 );
	for ( size_t i = 0; i < grid.cells.size(); i++ ) {
		grid.cells[i].floor = 1 + static_cast<MoaLong>( i % 50 );
	}
	grid.at( 6, 5 ).east = 2;
	grid.at( 4, 4 ).south = 3;
	// the half and full turns of the corrections
	constexpr double kHalfTurn = 3.141592653;
	constexpr double kFullTurn = 6.283185306;
	float firstAbove = static_cast<float>( kHalfTurn );
	while ( !( firstAbove > kHalfTurn ) ) {
		firstAbove = std::nextafter( firstAbove, 10.0f );
	}
	ASSERT_GE( static_cast<float>( firstAbove - kFullTurn ), -kHalfTurn );	// a turn off needs none back
	const float starts[] = { 3.3f, firstAbove, std::nextafter( firstAbove, 0.0f ), 9.6f, -2.9f, 0.2f };
	const MoaLong rays[] = { 7, 32, 33, 64, 100, 255, 256, 257, 700 };
	for ( float start : starts ) {
		for ( MoaLong n : rays ) {
			ASSERT_EQ( SetGrid( 9, 9, 1.0, n ), 0 );
			SetTable( grid );
			ASSERT_EQ( Move( 0.0f, 4.5f, 4.5f ), 0 );
			rec->alpha = 6.0f;
			rec->rayAngleStep = static_cast<float>( static_cast<double>( rec->alpha ) / n );
			rec->phi = static_cast<float>( 3.0 + ( kQuarterTurn - start ) );
			MoaLong endX = 0;
			MoaLong endY = 0;
			const std::vector<MoaLong> query = Query();
			const MoaLong queryEndX = rec->rayCellX;
			const MoaLong queryEndY = rec->rayCellY;
			EXPECT_EQ( query, StepByStep( rec->viewCellX, rec->viewCellY, &endX, &endY ) ) << "from " << start << ", " << n << " rays";
			EXPECT_EQ( queryEndX, endX ) << "from " << start << ", " << n << " rays";
			EXPECT_EQ( queryEndY, endY ) << "from " << start << ", " << n << " rays";
		}
	}
}

/*
	Rays along the diagonals (tangent exactly 1 or -1) from cell centres and
	from cell corners pass through cell corners exactly, where the rule for
	Y equal to E decides the side.
*/
TEST_F( WalkSteps, DiagonalRaysThroughCornersMatchTheSteps ) {
	SetQuads( 40 );
	ASSERT_EQ( New( 1.0f, 0.0f, 1.5f, 1.5f ), 0 );
	TestGrid grid( 9, 9 );
	MoaLong id = 0;
	for ( GridCell & c : grid.cells ) {
		c.floor = 1 + ( id++ % 40 );
		c.roof = ( id % 3 ) != 0 ? 1 + ( ( id * 7 ) % 40 ) : 0;
	}
	grid.at( 8, 8 ).north = grid.at( 8, 8 ).east = 3;
	grid.at( 2, 2 ).south = grid.at( 2, 2 ).west = 4;
	grid.at( 2, 8 ).north = grid.at( 8, 2 ).south = 5;
	ASSERT_EQ( SetGrid( 9, 9, 1.0, 1 ), 0 );
	SetTable( grid );

	const float diagonals[4] = { 0.7853981852531433f, 2.356194496154785f, -2.356194496154785f, -0.7853981852531433f };
	const double offsets[3] = { 0.5, 0.0, 0.25 };
	int corners = 0;
	for ( float angle : diagonals ) {
		ASSERT_EQ( std::fabs( static_cast<float>( ExactTan( angle ) ) ), 1.0f );
		for ( double ox : offsets ) {
			for ( double oy : offsets ) {
				ASSERT_EQ( Move( 0.0f, static_cast<float>( 5.0 + ox ), static_cast<float>( 5.0 + oy ) ), 0 );
				// the single ray of the query runs at the start angle: alpha 0
				rec->alpha = 0.0f;
				rec->phi = static_cast<float>( kQuarterTurn - angle );
				while ( StartAngle( rec->alpha, rec->phi ) != angle ) {
					rec->phi = std::nextafter( rec->phi, StartAngle( rec->alpha, rec->phi ) > angle ? 10.0f : -10.0f );
				}
				corners += ox == oy;
				const std::vector<MoaLong> query = Query();
				MoaLong endX = 0;
				MoaLong endY = 0;
				EXPECT_EQ( query, StepByStep( rec->viewCellX, rec->viewCellY, &endX, &endY ) )
					<< "angle " << angle << " from " << 5.0 + ox << ", " << 5.0 + oy;
			}
		}
	}
	EXPECT_GT( corners, 0 );
}

}
}
