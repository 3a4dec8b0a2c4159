/*
===============================================================================

	The C interface of the walk page: every error with its code and the
	outputs left alone; the records exactly as the view session gives
	them; the walk stopping short of solid cells; nothing alive at the end.

===============================================================================
*/
#include "TarnwickWeb.h"

#include "MazeMap.h"
#include "MazeModel.h"
#include "SampleMaze.h"
#include "ViewSession.h"
#include "ViewSetup.h"

#include "xtra/QulXTR.h"
#include "standin/Module.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

class WebApi : public ::testing::Test {
protected:
	void SetUp() override {
		ASSERT_EQ( TwCreate( nullptr, &view ), kTwOk );
		const char * sample = nullptr;
		ASSERT_EQ( TwSampleText( &sample ), kTwOk );
		ASSERT_EQ( TwLoadMap( view, sample, "sample" ), kTwOk );
	}
	void TearDown() override {
		if ( view != nullptr ) {
			EXPECT_EQ( TwDestroy( view ), kTwOk );	// nothing left alive in the host
		}
	}
	std::string Hash() {
		int count = 0;
		const char * hex = nullptr;
		EXPECT_EQ( TwQuery( view, &count ), kTwOk );
		EXPECT_EQ( TwRecordsHash( view, &hex ), kTwOk );
		return hex;
	}
	TwView * view = nullptr;
};

TEST_F( WebApi, MapErrorsAreWordedAsTheCompilerWordsThemAndKeepTheMap ) {
	const std::string before = Hash();
	const char * const maps[] = {
		"###\n#.#\n##\n",		 // short row
		"####\n#.Q#\n####\n",	 // unknown cell
		"###\n#.#\n#.#\n#.#\n",	 // open border
		"; nothing\n\n",		 // no rows
		"#####\n#>.<#\n#####\n"	 // two starts
	};
	for ( const char * text : maps ) {
		tools::MazeMap map;
		tools::MapError want;
		ASSERT_FALSE( tools::ParseMazeMap( text, map, want ) ) << text;
		EXPECT_EQ( TwLoadMap( view, text, "maze.txt" ), kTwBadMap ) << text;
		int line = -1;
		int column = -1;
		const char * why = nullptr;
		ASSERT_EQ( TwError( view, &line, &column, &why ), kTwOk );
		EXPECT_EQ( line, want.line ) << text;
		EXPECT_EQ( column, want.column ) << text;
		EXPECT_EQ( std::string( why ), tools::FormatMapError( "maze.txt", want ) );
	}
	EXPECT_EQ( Hash(), before );  // the refused maps left the view as it was
}

TEST_F( WebApi, RecordsAreTheViewSessionsForTheSamePose ) {
	ASSERT_EQ( TwSetView( view, 320, 200, 64, 75.0 ), kTwOk );
	ASSERT_EQ( TwSetPose( view, 9.25, 4.5, -30.0 ), kTwOk );
	int count = 0;
	ASSERT_EQ( TwQuery( view, &count ), kTwOk );
	const double * data = nullptr;
	int n = 0;
	ASSERT_EQ( TwRecords( view, &data, &n ), kTwOk );
	const std::vector<double> records( data, data + n * kTwRecordSize );

	// the raw paint list: every record once, drawn or left out, far to near by #depth
	ASSERT_EQ( TwSetClip( view, 0 ), kTwOk );
	ASSERT_EQ( TwQuery( view, &count ), kTwOk );
	const double * shapes = nullptr;
	int drawn = 0;
	int leftOut = 0;
	ASSERT_EQ( TwPaintList( view, &shapes, &drawn, &leftOut ), kTwOk );
	EXPECT_EQ( drawn + leftOut, n );
	for ( int i = 0; i < drawn; i++ ) {
		EXPECT_EQ( shapes[i * kTwShapeSize + kTwShapeCount], 4 );
		EXPECT_EQ( shapes[i * kTwShapeSize + kTwShapeCut], 0 );
		if ( i > 0 ) {
			const int a = static_cast<int>( shapes[( i - 1 ) * kTwShapeSize + kTwShapeRecord] );
			const int b = static_cast<int>( shapes[i * kTwShapeSize + kTwShapeRecord] );
			EXPECT_LE( records[a * kTwRecordSize + kTwRecordDepth], records[b * kTwRecordSize + kTwRecordDepth] );
		}
	}
	ASSERT_EQ( TwDestroy( view ), kTwOk );	// the module is the session's now
	view = nullptr;

	tools::MazeMap map;
	tools::MapError err;
	ASSERT_TRUE( tools::ParseMazeMap( tools::SampleMazeText(), map, err ) );
	tools::MazeModel model;
	tools::CompileMaze( map, tools::MazeOptions(), model );
	tools::ViewOptions options;
	options.width = 320;
	options.height = 200;
	options.rays = 64;
	options.fov = 75.0;
	options.hasPosition = options.hasHeading = true;
	options.posX = 9.25;
	options.posY = 4.5;
	options.heading = -30.0;
	tools::ViewSetup setup;
	std::string why;
	ASSERT_TRUE( tools::MakeViewSetup( map, model, options, setup, why ) ) << why;
	tools::ViewSession session;
	const standin::EntryPoints linked = { DllGetClassInfo, DllGetClassForm, DllGetInterface, DllCanUnloadNow, DllGetClassObject };
	std::vector<tools::QuadRecord> want;
	ASSERT_TRUE( session.Open( linked, why ) && session.Load( model, setup, why ) && session.QueryQuads( want, why ) ) << why;
	ASSERT_TRUE( session.Close( why ) ) << why;

	ASSERT_EQ( n, count );
	ASSERT_EQ( n, static_cast<int>( want.size() ) );
	ASSERT_GT( n, 0 );
	for ( int i = 0; i < n; i++ ) {
		const double * r = &records[i * kTwRecordSize];
		EXPECT_EQ( r[kTwRecordId], want[i].id );
		for ( int c = 0; c < 8; c++ ) {
			EXPECT_EQ( r[kTwRecordCorners + c], want[i].corner[c / 2][c % 2] );
		}
		EXPECT_EQ( r[kTwRecordDepth], want[i].depth );
		EXPECT_EQ( r[kTwRecordMembRef], want[i].membRef );
	}
}

TEST_F( WebApi, WalkKeepsItsMarginFromSolidCellsAndStillTurns ) {
	// the start faces east along a corridor of five open cells, (2.5, 10.5) to a wall at x = 7
	const double margin = static_cast<int>( kTwWallMargin ) / 100.0;
	double x = 0.0;
	double y = 0.0;
	double heading = 0.0;
	int steps = 0;
	while ( TwWalk( view, 0.25, 0.0 ) == kTwOk ) {
		steps++;
		ASSERT_LT( steps, 40 );
	}
	ASSERT_EQ( TwGetPose( view, &x, &y, &heading ), kTwOk );
	EXPECT_EQ( steps, 16 );	 // 6.5, then as far as the margin lets it
	EXPECT_NEAR( x, 7.0 - margin, 1e-9 );
	EXPECT_LT( x, 7.0 - margin );
	EXPECT_EQ( y, 10.5 );
	EXPECT_EQ( TwWalk( view, 0.25, 0.0 ), kTwBlocked );	 // at the margin: no further
	double again = 0.0;
	ASSERT_EQ( TwGetPose( view, &again, &y, &heading ), kTwOk );
	EXPECT_EQ( again, x );
	EXPECT_EQ( TwWalk( view, 0.25, 90.0 ), kTwOk );	 // turned south, where the corridor goes on
	ASSERT_EQ( TwGetPose( view, &x, &y, &heading ), kTwOk );
	EXPECT_EQ( heading, 180.0 );
	EXPECT_EQ( y, 10.25 );
	EXPECT_EQ( TwWalk( view, -0.25, 0.0 ), kTwOk );
	EXPECT_EQ( TwWalk( view, 0.25, 180.0 ), kTwBlocked );  // turned north, into the north wall
	ASSERT_EQ( TwGetPose( view, &x, &y, &heading ), kTwOk );
	EXPECT_EQ( heading, 0.0 );	// 180 + 180, within [0, 360)
	EXPECT_NEAR( y, 11.0 - margin, 1e-9 );
	EXPECT_LT( y, 11.0 - margin );
}

TEST( WebWalk, NeverPassesBetweenSolidCellsThatMeetAtACorner ) {
	// the start cell (2, 3) and the open cell (3, 2) meet only at the corner (3, 3)
	const char * const map = "#####\n#>###\n##.##\n#####\n";
	const double margin = static_cast<int>( kTwWallMargin ) / 100.0;
	struct Case {
		double from[2];
		double heading;
		double step;
	};
	const Case cases[] = {
		{ { 2.5, 3.5 }, 135.0, 1.0 },  // straight at the corner, one long step
		{ { 2.5, 3.5 }, 135.0, 0.7 },
		{ { 2.5, 3.5 }, 135.0, 0.05 },	  // many short ones
		{ { 2.69, 3.31 }, 135.0, 0.01 },  // from the margin's own corner
		{ { 2.69, 3.31 }, 130.0, 1.0 },
		{ { 2.69, 3.31 }, 140.0, 1.0 },
		{ { 2.5, 3.5 }, 90.0, 0.3 },  // along a side, into the east wall
		{ { 2.5, 3.5 }, 180.0, 0.3 },
	};
	for ( const Case & c : cases ) {
		TwView * view = nullptr;
		ASSERT_EQ( TwCreate( nullptr, &view ), kTwOk );
		ASSERT_EQ( TwLoadMap( view, map, "corner.txt" ), kTwOk );
		ASSERT_EQ( TwSetPose( view, c.from[0], c.from[1], c.heading ), kTwOk );
		for ( int i = 0; i < 200; i++ ) {
			const TwCode code = TwWalk( view, c.step, 0.0 );
			ASSERT_TRUE( code == kTwOk || code == kTwBlocked ) << code;
			double x = 0.0;
			double y = 0.0;
			double heading = 0.0;
			ASSERT_EQ( TwGetPose( view, &x, &y, &heading ), kTwOk );
			EXPECT_TRUE( x >= 2.0 + margin && x <= 3.0 - margin && y >= 3.0 + margin && y <= 4.0 - margin )
				<< "heading " << c.heading << " step " << c.step << ": (" << x << ", " << y << ") after " << i + 1 << " steps";
		}
		EXPECT_EQ( TwDestroy( view ), kTwOk );
	}
}

TEST_F( WebApi, TurnsAndStepsOutOfRangeAreRefusedAndHeadingsWrapped ) {
	const double inf = 1.0 / 0.0;
	const double nan = 0.0 / 0.0;
	const double refused[][2] = {
		{ 0.0, 1.7e308 },
		{ 0.0, inf },
		{ 0.0, -inf },
		{ 0.0, nan },
		{ nan, 0.0 },
		{ inf, 0.0 },
		{ 1.0000001, 0.0 },
		{ -2.0, 0.0 },
		{ 0.0, 360.5 },
		{ 0.0, -1e9 },
	};
	for ( const auto & r : refused ) {
		EXPECT_EQ( TwWalk( view, r[0], r[1] ), kTwBadArgument ) << r[0] << " " << r[1];
		double x = 0.0;
		double y = 0.0;
		double heading = 0.0;
		ASSERT_EQ( TwGetPose( view, &x, &y, &heading ), kTwOk );
		EXPECT_EQ( x, 2.5 );
		EXPECT_EQ( y, 10.5 );
		EXPECT_EQ( heading, 90.0 );
	}
	const double wraps[][2] = {
		{ 420.0, 60.0 },
		{ -90.0, 270.0 },
		{ 720.0, 0.0 },
		{ -1e-300, 0.0 },
		{ 360.0, 0.0 },
		{ -0.0, 0.0 },
		{ 1e300, std::fmod( 1e300, 360.0 ) },
		{ 359.75, 359.75 },
	};
	for ( const auto & w : wraps ) {
		ASSERT_EQ( TwSetPose( view, 2.5, 10.5, w[0] ), kTwOk ) << w[0];
		double x = 0.0;
		double y = 0.0;
		double heading = -1.0;
		ASSERT_EQ( TwGetPose( view, &x, &y, &heading ), kTwOk );
		EXPECT_EQ( heading, w[1] ) << w[0];
		EXPECT_FALSE( std::signbit( heading ) ) << w[0];
	}
	// turning by a whole turn again and again stays a heading the module can take
	ASSERT_EQ( TwSetPose( view, 2.5, 10.5, 90.0 ), kTwOk );
	for ( int i = 0; i < 1000; i++ ) {
		ASSERT_EQ( TwWalk( view, 0.0, 359.0 ), kTwOk );
	}
	double x = 0.0;
	double y = 0.0;
	double heading = 0.0;
	ASSERT_EQ( TwGetPose( view, &x, &y, &heading ), kTwOk );
	EXPECT_GE( heading, 0.0 );
	EXPECT_LT( heading, 360.0 );
	int count = 0;
	EXPECT_EQ( TwQuery( view, &count ), kTwOk );
	EXPECT_GT( count, 0 );
	// the walk plan has the command line's range
	const double * poses = nullptr;
	int n = -1;
	EXPECT_EQ( TwPlanWalk( view, 100001, &poses, &n ), kTwBadArgument );
	EXPECT_EQ( TwPlanWalk( view, -1, &poses, &n ), kTwBadArgument );
	EXPECT_EQ( n, -1 );
	EXPECT_EQ( TwPlanWalk( view, 100000, &poses, &n ), kTwOk );
	EXPECT_GT( n, 0 );
}

TEST_F( WebApi, QuadsBehindTheCameraAreCutAtTheNearPlane ) {
	// looking into a corner of the top corridor, most quads have a corner behind the camera
	ASSERT_EQ( TwSetPose( view, 4.5, 10.25, 135.0 ), kTwOk );
	int count = 0;
	ASSERT_EQ( TwQuery( view, &count ), kTwOk );
	const double * shapes = nullptr;
	int drawn = 0;
	int leftOut = 0;
	ASSERT_EQ( TwPaintList( view, &shapes, &drawn, &leftOut ), kTwOk );
	EXPECT_EQ( drawn, count );
	EXPECT_EQ( leftOut, 0 );
	int cut = 0;
	for ( int i = 0; i < drawn; i++ ) {
		const double * s = &shapes[i * kTwShapeSize];
		cut += s[kTwShapeCut] == 1.0 ? 1 : 0;
		EXPECT_GE( s[kTwShapeCount], 3 );
		EXPECT_LE( s[kTwShapeCount], 5 );
		EXPECT_EQ( s[kTwShapeCount] != 4 ? 1.0 : s[kTwShapeCut], s[kTwShapeCut] );	// only a cut quad has 3 or 5 corners
	}
	EXPECT_GT( cut, 0 );
	ASSERT_EQ( TwSetClip( view, 0 ), kTwOk );
	ASSERT_EQ( TwQuery( view, &count ), kTwOk );
	ASSERT_EQ( TwPaintList( view, &shapes, &drawn, &leftOut ), kTwOk );
	EXPECT_EQ( drawn, count - cut );
	EXPECT_EQ( leftOut, cut );
	EXPECT_EQ( TwSetClip( view, 2 ), kTwBadArgument );
}

TEST_F( WebApi, AMapLoadedInStepsIsTheMapLoadedAtOnce ) {
	const char * text = nullptr;
	ASSERT_EQ( TwGenerateMaze( 41, 9, &text ), kTwOk );
	const std::string maze = text;
	ASSERT_EQ( TwLoadMap( view, maze.c_str(), "g.txt" ), kTwOk );
	const std::string atOnce = Hash();
	ASSERT_EQ( TwLoadMap( view, tools::SampleMazeText(), "sample" ), kTwOk );
	const std::string sample = Hash();

	int steps = 0;
	int left = -1;
	EXPECT_EQ( TwLoadMapBegin( view, "###\n#Q#\n###\n", "bad.txt", &steps ), kTwBadMap );
	EXPECT_EQ( Hash(), sample );								// a refused map leaves the view as it was
	EXPECT_EQ( TwLoadMapStep( view, &left ), kTwBadArgument );	// nothing begun
	ASSERT_EQ( TwLoadMapBegin( view, maze.c_str(), "g.txt", &steps ), kTwOk );
	EXPECT_GT( steps, 1 );
	int count = -1;
	for ( int i = 0; i < steps; i++ ) {
		EXPECT_EQ( TwQuery( view, &count ), kTwBadArgument ) << i;	// no map until the last step
		EXPECT_EQ( TwSetView( view, 320, 200, 64, 60.0 ), kTwBadArgument ) << i;
		ASSERT_EQ( TwLoadMapStep( view, &left ), kTwOk ) << i;
		EXPECT_EQ( left, steps - i - 1 );
	}
	EXPECT_EQ( count, -1 );
	EXPECT_EQ( Hash(), atOnce );
	EXPECT_EQ( TwLoadMapStep( view, &left ), kTwBadArgument );
}

TEST( WebViews, ManyViewsAtOnceEachWithItsOwnState ) {
	const char * sample = nullptr;
	ASSERT_EQ( TwSampleText( &sample ), kTwOk );
	const char * generated = nullptr;
	ASSERT_EQ( TwGenerateMaze( 31, 5, &generated ), kTwOk );
	const std::string maze = generated;
	TwView * views[3] = {};
	std::string alone[3];
	for ( int i = 0; i < 3; i++ ) {
		ASSERT_EQ( TwCreate( nullptr, &views[i] ), kTwOk ) << i;
		ASSERT_EQ( TwLoadMap( views[i], i == 1 ? maze.c_str() : sample, "m.txt" ), kTwOk );
		ASSERT_EQ( TwSetView( views[i], 200 + 40 * i, 150, 32 + i, 60.0 ), kTwOk );
		int count = 0;
		const char * hex = nullptr;
		ASSERT_EQ( TwQuery( views[i], &count ), kTwOk );
		ASSERT_EQ( TwRecordsHash( views[i], &hex ), kTwOk );
		alone[i] = hex;
	}
	// moving one view moves no other; each still answers as before
	ASSERT_EQ( TwWalk( views[0], 0.25, 30.0 ), kTwOk );
	for ( int i = 1; i < 3; i++ ) {
		int count = 0;
		const char * hex = nullptr;
		ASSERT_EQ( TwQuery( views[i], &count ), kTwOk );
		ASSERT_EQ( TwRecordsHash( views[i], &hex ), kTwOk );
		EXPECT_EQ( alone[i], hex ) << i;
	}
	// closing a view while others hold objects of the same module reports nothing of theirs
	EXPECT_EQ( TwDestroy( views[1] ), kTwOk );
	int count = 0;
	EXPECT_EQ( TwQuery( views[2], &count ), kTwOk );
	EXPECT_EQ( TwDestroy( views[0] ), kTwOk );
	EXPECT_EQ( TwDestroy( views[2] ), kTwOk );	// the last: the module unloads
	TwView * again = nullptr;
	ASSERT_EQ( TwCreate( nullptr, &again ), kTwOk );
	EXPECT_EQ( TwDestroy( again ), kTwOk );
}

TEST_F( WebApi, BadArgumentsLeaveOutputsAlone ) {
	double x = -1.0;
	double y = -1.0;
	double heading = -1.0;
	int count = -1;
	EXPECT_EQ( TwSetPose( view, 0.5, 5.5, 0.0 ), kTwBadArgument );	// off the grid
	EXPECT_EQ( TwSetPose( view, 2.5, 5.5, 1.0 / 0.0 ), kTwBadArgument );
	EXPECT_EQ( TwWalk( view, 2.0, 0.0 ), kTwBadArgument );	// longer than a cell
	EXPECT_EQ( TwQuery( nullptr, &count ), kTwBadArgument );
	EXPECT_EQ( TwQuery( view, nullptr ), kTwBadArgument );
	EXPECT_EQ( TwGetPose( nullptr, &x, &y, &heading ), kTwBadArgument );
	EXPECT_EQ( TwLoadMap( view, nullptr, "x" ), kTwBadArgument );
	EXPECT_EQ( TwSetView( view, 1, 100, 128, 60.0 ), kTwBadArgument );	// too small a picture
	EXPECT_EQ( count, -1 );
	EXPECT_EQ( x, -1.0 );
	ASSERT_EQ( TwGetPose( view, &x, &y, &heading ), kTwOk );
	EXPECT_EQ( x, 2.5 );  // still at the start
	const char * text = nullptr;
	EXPECT_EQ( TwGenerateMaze( 4, 1, &text ), kTwBadArgument );
	EXPECT_EQ( TwGenerateMaze( 257, 1, &text ), kTwBadArgument );
	EXPECT_EQ( text, nullptr );
}

TEST( WebViews, WithoutAMapOrModuleNothingIsAnswered ) {
	TwView * empty = nullptr;
	int count = -1;
	ASSERT_EQ( TwCreate( nullptr, &empty ), kTwOk );
	EXPECT_EQ( TwQuery( empty, &count ), kTwBadArgument );
	EXPECT_EQ( TwWalk( empty, 0.25, 0.0 ), kTwBadArgument );
	EXPECT_EQ( count, -1 );
	EXPECT_EQ( TwDestroy( empty ), kTwOk );
	EXPECT_EQ( TwCreate( "/nonexistent/Pellavon.so", &empty ), kTwModule );
	EXPECT_EQ( TwDestroy( nullptr ), kTwBadArgument );
}

TEST( WebMazes, GeneratedMazesAreFixedBySeedAndLoad ) {
	const char * text = nullptr;
	ASSERT_EQ( TwGenerateMaze( 255, 7, &text ), kTwOk );
	const std::string first = text;
	ASSERT_EQ( TwGenerateMaze( 255, 8, &text ), kTwOk );
	EXPECT_NE( first, text );
	ASSERT_EQ( TwGenerateMaze( 255, 7, &text ), kTwOk );
	EXPECT_EQ( first, text );
	for ( int side : { 5, 6, 255, 256 } ) {
		ASSERT_EQ( TwGenerateMaze( side, 3, &text ), kTwOk );
		tools::MazeMap map;
		tools::MapError err;
		ASSERT_TRUE( tools::ParseMazeMap( text, map, err ) ) << side << ": " << tools::FormatMapError( "generated", err );
		EXPECT_EQ( map.width, side );
		EXPECT_EQ( map.height, side );
		EXPECT_TRUE( map.startMarked );
		// a perfect maze: rooms and the walls opened between them, one fewer
		const int rooms = ( side - 1 ) / 2;
		EXPECT_EQ( map.openCount(), rooms * rooms * 2 - 1 );
	}
}

}
