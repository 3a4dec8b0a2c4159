/*
===============================================================================

	The C interface of the walk page: every error with its code and the
	outputs left alone; the records exactly as the view session gives
	them; the walk stopping short of solid cells; nothing alive at the end.

===============================================================================
*/
#include "PageInterface.h"

#include "tools/MazeMap.h"
#include "tools/MazeModel.h"
#include "tools/SampleMaze.h"
#include "tools/ViewSession.h"
#include "tools/ViewSetup.h"

#include "xtra/QulXTR.h"
#include "standin/Module.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

class WebApi : public ::testing::Test {
protected:
	void SetUp() override {
		ASSERT_EQ( PageCreate( nullptr, &view ), kPageOk );
		const char * sample = nullptr;
		ASSERT_EQ( PageSampleText( &sample ), kPageOk );
		ASSERT_EQ( PageLoadMap( view, sample, "sample" ), kPageOk );
	}
	void TearDown() override {
		if ( view != nullptr ) {
			EXPECT_EQ( PageDestroy( view ), kPageOk );	// nothing left alive in the host
		}
	}
	std::string Hash() {
		int count = 0;
		const char * hex = nullptr;
		EXPECT_EQ( PageQuery( view, &count ), kPageOk );
		EXPECT_EQ( PageRecordsHash( view, &hex ), kPageOk );
		return hex;
	}
	PageView * view = nullptr;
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
		EXPECT_EQ( PageLoadMap( view, text, "maze.txt" ), kPageBadMap ) << text;
		int line = -1;
		int column = -1;
		const char * why = nullptr;
		ASSERT_EQ( PageError( view, &line, &column, &why ), kPageOk );
		EXPECT_EQ( line, want.line ) << text;
		EXPECT_EQ( column, want.column ) << text;
		EXPECT_EQ( std::string( why ), tools::FormatMapError( "maze.txt", want ) );
	}
	EXPECT_EQ( Hash(), before );  // the refused maps left the view as it was
}

TEST_F( WebApi, RecordsAreTheViewSessionsForTheSamePose ) {
	ASSERT_EQ( PageSetView( view, 320, 200, 64, 75.0 ), kPageOk );
	ASSERT_EQ( PageSetPose( view, 9.25, 4.5, -30.0 ), kPageOk );
	int count = 0;
	ASSERT_EQ( PageQuery( view, &count ), kPageOk );
	const double * data = nullptr;
	int n = 0;
	ASSERT_EQ( PageRecords( view, &data, &n ), kPageOk );
	const std::vector<double> records( data, data + n * kPageRecordSize );

	// the raw paint list: every record once, drawn or left out, far to near by #depth
	ASSERT_EQ( PageSetClip( view, 0 ), kPageOk );
	ASSERT_EQ( PageQuery( view, &count ), kPageOk );
	const double * shapes = nullptr;
	int drawn = 0;
	int leftOut = 0;
	ASSERT_EQ( PagePaintList( view, &shapes, &drawn, &leftOut ), kPageOk );
	EXPECT_EQ( drawn + leftOut, n );
	for ( int i = 0; i < drawn; i++ ) {
		EXPECT_EQ( shapes[i * kPageShapeSize + kPageShapeCount], 4 );
		EXPECT_EQ( shapes[i * kPageShapeSize + kPageShapeCut], 0 );
		if ( i > 0 ) {
			const int a = static_cast<int>( shapes[( i - 1 ) * kPageShapeSize + kPageShapeRecord] );
			const int b = static_cast<int>( shapes[i * kPageShapeSize + kPageShapeRecord] );
			EXPECT_LE( records[a * kPageRecordSize + kPageRecordDepth], records[b * kPageRecordSize + kPageRecordDepth] );
		}
	}
	ASSERT_EQ( PageDestroy( view ), kPageOk );	// the module is the session's now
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
		const double * r = &records[i * kPageRecordSize];
		EXPECT_EQ( r[kPageRecordId], want[i].id );
		for ( int c = 0; c < 8; c++ ) {
			EXPECT_EQ( r[kPageRecordCorners + c], want[i].corner[c / 2][c % 2] );
		}
		EXPECT_EQ( r[kPageRecordDepth], want[i].depth );
		EXPECT_EQ( r[kPageRecordMembRef], want[i].membRef );
	}
}

TEST_F( WebApi, WalkKeepsItsMarginFromSolidCellsAndStillTurns ) {
	// the start faces east along a corridor of five open cells, (2.5, 10.5) to a wall at x = 7
	const double margin = static_cast<int>( kPageWallMargin ) / 100.0;
	double x = 0.0;
	double y = 0.0;
	double heading = 0.0;
	int steps = 0;
	while ( PageWalk( view, 0.25, 0.0 ) == kPageOk ) {
		steps++;
		ASSERT_LT( steps, 40 );
	}
	ASSERT_EQ( PageGetPose( view, &x, &y, &heading ), kPageOk );
	EXPECT_EQ( steps, 16 );	 // 6.5, then as far as the margin lets it
	EXPECT_NEAR( x, 7.0 - margin, 1e-9 );
	EXPECT_LT( x, 7.0 - margin );
	EXPECT_EQ( y, 10.5 );
	EXPECT_EQ( PageWalk( view, 0.25, 0.0 ), kPageBlocked );	 // at the margin: no further
	double again = 0.0;
	ASSERT_EQ( PageGetPose( view, &again, &y, &heading ), kPageOk );
	EXPECT_EQ( again, x );
	EXPECT_EQ( PageWalk( view, 0.25, 90.0 ), kPageOk );	 // turned south, where the corridor goes on
	ASSERT_EQ( PageGetPose( view, &x, &y, &heading ), kPageOk );
	EXPECT_EQ( heading, 180.0 );
	EXPECT_EQ( y, 10.25 );
	EXPECT_EQ( PageWalk( view, -0.25, 0.0 ), kPageOk );
	EXPECT_EQ( PageWalk( view, 0.25, 180.0 ), kPageBlocked );  // turned north, into the north wall
	ASSERT_EQ( PageGetPose( view, &x, &y, &heading ), kPageOk );
	EXPECT_EQ( heading, 0.0 );	// 180 + 180, within [0, 360)
	EXPECT_NEAR( y, 11.0 - margin, 1e-9 );
	EXPECT_LT( y, 11.0 - margin );
}

TEST( WebWalk, NeverPassesBetweenSolidCellsThatMeetAtACorner ) {
	// the start cell (2, 3) and the open cell (3, 2) meet only at the corner (3, 3)
	const char * const map = "#####\n#>###\n##.##\n#####\n";
	const double margin = static_cast<int>( kPageWallMargin ) / 100.0;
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
		PageView * view = nullptr;
		ASSERT_EQ( PageCreate( nullptr, &view ), kPageOk );
		ASSERT_EQ( PageLoadMap( view, map, "corner.txt" ), kPageOk );
		ASSERT_EQ( PageSetPose( view, c.from[0], c.from[1], c.heading ), kPageOk );
		for ( int i = 0; i < 200; i++ ) {
			const PageCode code = PageWalk( view, c.step, 0.0 );
			ASSERT_TRUE( code == kPageOk || code == kPageBlocked ) << code;
			double x = 0.0;
			double y = 0.0;
			double heading = 0.0;
			ASSERT_EQ( PageGetPose( view, &x, &y, &heading ), kPageOk );
			EXPECT_TRUE( x >= 2.0 + margin && x <= 3.0 - margin && y >= 3.0 + margin && y <= 4.0 - margin )
				<< "heading " << c.heading << " step " << c.step << ": (" << x << ", " << y << ") after " << i + 1 << " steps";
		}
		EXPECT_EQ( PageDestroy( view ), kPageOk );
	}
}

TEST( WebWalk, FromAPoseWithinTheMarginNeverSlipsThroughTheCorner ) {
	// a pose may put the camera nearer both solid cells than the margin: the path from there
	// through the corner point (3, 3), or past it, must still end in the start cell
	const char * const map = "#####\n#>###\n##.##\n#####\n";
	struct Case {
		double from[2];
		double heading;
		double step;
	};
	const Case cases[] = {
		{ { 2.9, 3.1 }, 135.0, 0.2828427 },	 // through the corner point itself
		{ { 2.9, 3.1 }, 135.0, 1.0 },
		{ { 2.99, 3.01 }, 135.0, 0.05 },
		{ { 2.95, 3.02 }, 120.0, 1.0 },
		{ { 2.98, 3.05 }, 150.0, 0.5 },
		{ { 3.0 - 1e-9, 3.0 + 1e-9 }, 135.0, 1e-8 },
	};
	for ( const Case & c : cases ) {
		PageView * view = nullptr;
		ASSERT_EQ( PageCreate( nullptr, &view ), kPageOk );
		ASSERT_EQ( PageLoadMap( view, map, "corner.txt" ), kPageOk );
		ASSERT_EQ( PageSetPose( view, c.from[0], c.from[1], c.heading ), kPageOk );
		for ( int i = 0; i < 20; i++ ) {
			const PageCode code = PageWalk( view, c.step, 0.0 );
			ASSERT_TRUE( code == kPageOk || code == kPageBlocked ) << code;
			double x = 0.0;
			double y = 0.0;
			double heading = 0.0;
			ASSERT_EQ( PageGetPose( view, &x, &y, &heading ), kPageOk );
			EXPECT_TRUE( x >= 2.0 && x <= 3.0 && y >= 3.0 && y <= 4.0 )
				<< "from (" << c.from[0] << ", " << c.from[1] << ") step " << c.step << ": (" << x << ", " << y << ") after " << i + 1 << " steps";
		}
		EXPECT_EQ( PageDestroy( view ), kPageOk );
	}
}

TEST( WebApiRanges, TheCommandsRangesHoldForEveryNumber ) {
	PageView * view = nullptr;
	ASSERT_EQ( PageCreate( nullptr, &view ), kPageOk );
	// refused before a map as after it: the view is then built only from numbers in range
	for ( int withMap = 0; withMap < 2; withMap++ ) {
		const struct {
			int width, height, rays;
			double fov;
		} refused[] = {
			{ 64, 48, 16, 1e-320 },
			{ 64, 48, 16, 0.0009 },
			{ 64, 48, 16, 180.0 },
			{ 64, 48, 16, 0.0 / 0.0 },
			{ 1, 48, 16, 60.0 },
			{ 64, 8193, 16, 60.0 },
			{ 64, 48, 0, 60.0 },
			{ 64, 48, 100001, 60.0 },
		};
		for ( const auto & r : refused ) {
			EXPECT_EQ( PageSetView( view, r.width, r.height, r.rays, r.fov ), kPageBadArgument ) << r.width << "x" << r.height << " rays " << r.rays << " fov " << r.fov;
		}
		EXPECT_EQ( PageSetView( view, 64, 48, 16, 0.001 ), kPageOk );
		if ( withMap == 0 ) {
			const char * sample = nullptr;
			ASSERT_EQ( PageSampleText( &sample ), kPageOk );
			ASSERT_EQ( PageLoadMap( view, sample, nullptr ), kPageOk );
		}
	}
	for ( double heading : { 1e9, -1e9, 1.0 / 0.0, 0.0 / 0.0 } ) {
		EXPECT_EQ( PageSetPose( view, 2.5, 10.5, heading ), kPageBadArgument ) << heading;
	}
	EXPECT_EQ( PageSetPose( view, 2.5, 10.5, 999999999.0 ), kPageOk );
	int count = 0;
	ASSERT_EQ( PageQuery( view, &count ), kPageOk );
	const double * records = nullptr;
	ASSERT_EQ( PageRecords( view, &records, &count ), kPageOk );
	for ( int i = 0; i < count * kPageRecordSize; i++ ) {
		ASSERT_TRUE( std::isfinite( records[i] ) ) << "field " << i;
	}
	EXPECT_EQ( PageDestroy( view ), kPageOk );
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
		EXPECT_EQ( PageWalk( view, r[0], r[1] ), kPageBadArgument ) << r[0] << " " << r[1];
		double x = 0.0;
		double y = 0.0;
		double heading = 0.0;
		ASSERT_EQ( PageGetPose( view, &x, &y, &heading ), kPageOk );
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
		{ 999999999.5, std::fmod( 999999999.5, 360.0 ) },  // the largest heading size the commands take
		{ 359.75, 359.75 },
	};
	for ( const auto & w : wraps ) {
		ASSERT_EQ( PageSetPose( view, 2.5, 10.5, w[0] ), kPageOk ) << w[0];
		double x = 0.0;
		double y = 0.0;
		double heading = -1.0;
		ASSERT_EQ( PageGetPose( view, &x, &y, &heading ), kPageOk );
		EXPECT_EQ( heading, w[1] ) << w[0];
		EXPECT_FALSE( std::signbit( heading ) ) << w[0];
	}
	// turning by a whole turn again and again stays a heading the module can take
	ASSERT_EQ( PageSetPose( view, 2.5, 10.5, 90.0 ), kPageOk );
	for ( int i = 0; i < 1000; i++ ) {
		ASSERT_EQ( PageWalk( view, 0.0, 359.0 ), kPageOk );
	}
	double x = 0.0;
	double y = 0.0;
	double heading = 0.0;
	ASSERT_EQ( PageGetPose( view, &x, &y, &heading ), kPageOk );
	EXPECT_GE( heading, 0.0 );
	EXPECT_LT( heading, 360.0 );
	int count = 0;
	EXPECT_EQ( PageQuery( view, &count ), kPageOk );
	EXPECT_GT( count, 0 );
	// the walk plan has the command line's range
	const double * poses = nullptr;
	int n = -1;
	EXPECT_EQ( PagePlanWalk( view, 100001, &poses, &n ), kPageBadArgument );
	EXPECT_EQ( PagePlanWalk( view, -1, &poses, &n ), kPageBadArgument );
	EXPECT_EQ( n, -1 );
	EXPECT_EQ( PagePlanWalk( view, 100000, &poses, &n ), kPageOk );
	EXPECT_GT( n, 0 );
}

TEST_F( WebApi, QuadsBehindTheCameraAreCutAtTheNearPlane ) {
	// looking into a corner of the top corridor, most quads have a corner behind the camera
	ASSERT_EQ( PageSetPose( view, 4.5, 10.25, 135.0 ), kPageOk );
	int count = 0;
	ASSERT_EQ( PageQuery( view, &count ), kPageOk );
	const double * shapes = nullptr;
	int drawn = 0;
	int leftOut = 0;
	ASSERT_EQ( PagePaintList( view, &shapes, &drawn, &leftOut ), kPageOk );
	EXPECT_EQ( drawn, count );
	EXPECT_EQ( leftOut, 0 );
	int cut = 0;
	for ( int i = 0; i < drawn; i++ ) {
		const double * s = &shapes[i * kPageShapeSize];
		cut += s[kPageShapeCut] == 1.0 ? 1 : 0;
		EXPECT_GE( s[kPageShapeCount], 3 );
		EXPECT_LE( s[kPageShapeCount], 5 );
		EXPECT_EQ( s[kPageShapeCount] != 4 ? 1.0 : s[kPageShapeCut], s[kPageShapeCut] );  // only a cut quad has 3 or 5 corners
	}
	EXPECT_GT( cut, 0 );
	ASSERT_EQ( PageSetClip( view, 0 ), kPageOk );
	ASSERT_EQ( PageQuery( view, &count ), kPageOk );
	ASSERT_EQ( PagePaintList( view, &shapes, &drawn, &leftOut ), kPageOk );
	EXPECT_EQ( drawn, count - cut );
	EXPECT_EQ( leftOut, cut );
	EXPECT_EQ( PageSetClip( view, 2 ), kPageBadArgument );
}

TEST_F( WebApi, AMapLoadedInStepsIsTheMapLoadedAtOnce ) {
	const char * text = nullptr;
	ASSERT_EQ( PageGenerateMaze( 41, 9, &text ), kPageOk );
	const std::string maze = text;
	ASSERT_EQ( PageLoadMap( view, maze.c_str(), "g.txt" ), kPageOk );
	const std::string atOnce = Hash();
	ASSERT_EQ( PageLoadMap( view, tools::SampleMazeText(), "sample" ), kPageOk );
	const std::string sample = Hash();

	int steps = 0;
	int left = -1;
	EXPECT_EQ( PageLoadMapBegin( view, "###\n#Q#\n###\n", "bad.txt", &steps ), kPageBadMap );
	EXPECT_EQ( Hash(), sample );									// a refused map leaves the view as it was
	EXPECT_EQ( PageLoadMapStep( view, &left ), kPageBadArgument );	// nothing begun
	ASSERT_EQ( PageLoadMapBegin( view, maze.c_str(), "g.txt", &steps ), kPageOk );
	EXPECT_GT( steps, 1 );
	int count = -1;
	for ( int i = 0; i < steps; i++ ) {
		EXPECT_EQ( PageQuery( view, &count ), kPageBadArgument ) << i;	// no map until the last step
		EXPECT_EQ( PageSetView( view, 320, 200, 64, 60.0 ), kPageBadArgument ) << i;
		ASSERT_EQ( PageLoadMapStep( view, &left ), kPageOk ) << i;
		EXPECT_EQ( left, steps - i - 1 );
	}
	EXPECT_EQ( count, -1 );
	EXPECT_EQ( Hash(), atOnce );
	EXPECT_EQ( PageLoadMapStep( view, &left ), kPageBadArgument );
}

TEST( WebViews, ManyViewsAtOnceEachWithItsOwnState ) {
	const char * sample = nullptr;
	ASSERT_EQ( PageSampleText( &sample ), kPageOk );
	const char * generated = nullptr;
	ASSERT_EQ( PageGenerateMaze( 31, 5, &generated ), kPageOk );
	const std::string maze = generated;
	PageView * views[3] = {};
	std::string alone[3];
	for ( int i = 0; i < 3; i++ ) {
		ASSERT_EQ( PageCreate( nullptr, &views[i] ), kPageOk ) << i;
		ASSERT_EQ( PageLoadMap( views[i], i == 1 ? maze.c_str() : sample, "m.txt" ), kPageOk );
		ASSERT_EQ( PageSetView( views[i], 200 + 40 * i, 150, 32 + i, 60.0 ), kPageOk );
		int count = 0;
		const char * hex = nullptr;
		ASSERT_EQ( PageQuery( views[i], &count ), kPageOk );
		ASSERT_EQ( PageRecordsHash( views[i], &hex ), kPageOk );
		alone[i] = hex;
	}
	// moving one view moves no other; each still answers as before
	ASSERT_EQ( PageWalk( views[0], 0.25, 30.0 ), kPageOk );
	for ( int i = 1; i < 3; i++ ) {
		int count = 0;
		const char * hex = nullptr;
		ASSERT_EQ( PageQuery( views[i], &count ), kPageOk );
		ASSERT_EQ( PageRecordsHash( views[i], &hex ), kPageOk );
		EXPECT_EQ( alone[i], hex ) << i;
	}
	// closing a view while others hold objects of the same module reports nothing of theirs
	EXPECT_EQ( PageDestroy( views[1] ), kPageOk );
	int count = 0;
	EXPECT_EQ( PageQuery( views[2], &count ), kPageOk );
	EXPECT_EQ( PageDestroy( views[0] ), kPageOk );
	EXPECT_EQ( PageDestroy( views[2] ), kPageOk );	// the last: the module unloads
	PageView * again = nullptr;
	ASSERT_EQ( PageCreate( nullptr, &again ), kPageOk );
	EXPECT_EQ( PageDestroy( again ), kPageOk );
}

TEST_F( WebApi, BadArgumentsLeaveOutputsAlone ) {
	double x = -1.0;
	double y = -1.0;
	double heading = -1.0;
	int count = -1;
	EXPECT_EQ( PageSetPose( view, 0.5, 5.5, 0.0 ), kPageBadArgument );	// off the grid
	EXPECT_EQ( PageSetPose( view, 2.5, 5.5, 1.0 / 0.0 ), kPageBadArgument );
	EXPECT_EQ( PageWalk( view, 2.0, 0.0 ), kPageBadArgument );	// longer than a cell
	EXPECT_EQ( PageQuery( nullptr, &count ), kPageBadArgument );
	EXPECT_EQ( PageQuery( view, nullptr ), kPageBadArgument );
	EXPECT_EQ( PageGetPose( nullptr, &x, &y, &heading ), kPageBadArgument );
	EXPECT_EQ( PageLoadMap( view, nullptr, "x" ), kPageBadArgument );
	EXPECT_EQ( PageSetView( view, 1, 100, 128, 60.0 ), kPageBadArgument );	// too small a picture
	EXPECT_EQ( count, -1 );
	EXPECT_EQ( x, -1.0 );
	ASSERT_EQ( PageGetPose( view, &x, &y, &heading ), kPageOk );
	EXPECT_EQ( x, 2.5 );  // still at the start
	const char * text = nullptr;
	EXPECT_EQ( PageGenerateMaze( 4, 1, &text ), kPageBadArgument );
	EXPECT_EQ( PageGenerateMaze( 257, 1, &text ), kPageBadArgument );
	EXPECT_EQ( text, nullptr );
}

TEST( WebViews, WithoutAMapOrModuleNothingIsAnswered ) {
	PageView * empty = nullptr;
	int count = -1;
	ASSERT_EQ( PageCreate( nullptr, &empty ), kPageOk );
	EXPECT_EQ( PageQuery( empty, &count ), kPageBadArgument );
	EXPECT_EQ( PageWalk( empty, 0.25, 0.0 ), kPageBadArgument );
	EXPECT_EQ( count, -1 );
	EXPECT_EQ( PageDestroy( empty ), kPageOk );
	EXPECT_EQ( PageCreate( "/nonexistent/Pellavon.so", &empty ), kPageModule );
	EXPECT_EQ( PageDestroy( nullptr ), kPageBadArgument );
}

TEST( WebMazes, GeneratedMazesAreFixedBySeedAndLoad ) {
	const char * text = nullptr;
	ASSERT_EQ( PageGenerateMaze( 255, 7, &text ), kPageOk );
	const std::string first = text;
	ASSERT_EQ( PageGenerateMaze( 255, 8, &text ), kPageOk );
	EXPECT_NE( first, text );
	ASSERT_EQ( PageGenerateMaze( 255, 7, &text ), kPageOk );
	EXPECT_EQ( first, text );
	for ( int side : { 5, 6, 255, 256 } ) {
		ASSERT_EQ( PageGenerateMaze( side, 3, &text ), kPageOk );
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

// the point of model quad id at image coordinates (u, v), seen from the setup's camera:
// stage x, stage y and the distance in front of it
void SeenAt( const tools::MazeModel & model, int id, const tools::ViewSetup & setup, double u, double v, double out[3] ) {
	const tools::MazeQuad & q = model.quads[id - 1];
	const tools::MazeVertex & a = model.vertices[q.vertex[0] - 1];	// the image's top left
	const tools::MazeVertex & b = model.vertices[q.vertex[1] - 1];	// top right
	const tools::MazeVertex & d = model.vertices[q.vertex[3] - 1];	// bottom left
	const double p[3] = { a.x + u * ( b.x - a.x ) + v * ( d.x - a.x ), a.y + u * ( b.y - a.y ) + v * ( d.y - a.y ),
		a.z + u * ( b.z - a.z ) + v * ( d.z - a.z ) };
	const double sp = std::sin( setup.phi );
	const double cp = std::cos( setup.phi );
	const double dx = p[0] - setup.a;
	const double dz = p[2] - setup.b;
	const double forward = sp * dx + cp * dz;
	const double scale = setup.viewScale / std::tan( setup.alpha * 0.5 );
	out[0] = setup.viewH + scale * ( cp * dx - sp * dz ) / forward;
	out[1] = setup.viewV + scale * -( p[1] - setup.h ) / forward;
	out[2] = forward;
}

TEST( WebImages, EveryShapeCornerIsTheQuadsPointAtItsImageCoordinates ) {
	// poses square to a wall, along a corridor, at an angle, and close to walls (cut at the near plane)
	const double poses[][3] = {
		{ 2.5, 10.5, 90.0 },
		{ 6.5, 10.5, 0.0 },
		{ 9.25, 4.5, -30.0 },
		{ 4.5, 10.25, 135.0 },
		{ 6.69, 10.5, 60.0 },
		{ 2.31, 10.31, 225.0 },
	};
	tools::MazeMap map;
	tools::MapError err;
	ASSERT_TRUE( tools::ParseMazeMap( tools::SampleMazeText(), map, err ) );
	tools::MazeModel model;
	tools::CompileMaze( map, tools::MazeOptions(), model );
	int cutSeen = 0;
	for ( const auto & pose : poses ) {
		PageView * view = nullptr;
		ASSERT_EQ( PageCreate( nullptr, &view ), kPageOk );
		ASSERT_EQ( PageSetView( view, 320, 200, 64, 75.0 ), kPageOk );
		ASSERT_EQ( PageLoadMap( view, tools::SampleMazeText(), "sample" ), kPageOk );
		ASSERT_EQ( PageSetPose( view, pose[0], pose[1], pose[2] ), kPageOk );
		int count = 0;
		ASSERT_EQ( PageQuery( view, &count ), kPageOk );
		const double * records = nullptr;
		ASSERT_EQ( PageRecords( view, &records, &count ), kPageOk );
		const double * shapes = nullptr;
		int drawn = 0;
		int leftOut = 0;
		ASSERT_EQ( PagePaintList( view, &shapes, &drawn, &leftOut ), kPageOk );
		const double * texels = nullptr;
		int mapped = -1;
		ASSERT_EQ( PageTexels( view, &texels, &mapped ), kPageOk );
		ASSERT_EQ( mapped, drawn );

		tools::ViewOptions options;
		options.width = 320;
		options.height = 200;
		options.rays = 64;
		options.fov = 75.0;
		options.hasPosition = options.hasHeading = true;
		options.posX = pose[0];
		options.posY = pose[1];
		options.heading = pose[2];
		tools::ViewSetup setup;
		std::string why;
		ASSERT_TRUE( tools::MakeViewSetup( map, model, options, setup, why ) ) << why;
		for ( int i = 0; i < drawn; i++ ) {
			const double * s = &shapes[i * kPageShapeSize];
			const double * t = &texels[i * kPageTexelSize];
			const double * r = &records[static_cast<int>( s[kPageShapeRecord] ) * kPageRecordSize];
			cutSeen += s[kPageShapeCut] == 1.0 ? 1 : 0;
			EXPECT_EQ( t[kPageTexelMembRef], r[kPageRecordMembRef] );
			EXPECT_GT( t[kPageTexelLight], 0.0 );
			EXPECT_LE( t[kPageTexelLight], 1.0 );
			for ( int k = 0; k < s[kPageShapeCount]; k++ ) {
				const double u = t[kPageTexelCorners + 3 * k];
				const double v = t[kPageTexelCorners + 3 * k + 1];
				ASSERT_TRUE( u >= 0.0 && u <= 1.0 && v >= 0.0 && v <= 1.0 ) << u << " " << v;
				double seen[3];
				SeenAt( model, static_cast<int>( r[kPageRecordId] ), setup, u, v, seen );
				// the module's corners are single precision
				EXPECT_NEAR( seen[0], s[kPageShapeCorners + 2 * k], 1e-3 * ( 1.0 + std::fabs( seen[0] ) ) ) << "pose " << pose[2] << " shape " << i;
				EXPECT_NEAR( seen[1], s[kPageShapeCorners + 2 * k + 1], 1e-3 * ( 1.0 + std::fabs( seen[1] ) ) ) << "pose " << pose[2] << " shape " << i;
				EXPECT_NEAR( seen[2], t[kPageTexelCorners + 3 * k + 2], 1e-6 );
				EXPECT_GE( seen[2], setup.nearDist * ( 1.0 - 1e-12 ) );
			}
		}
		EXPECT_EQ( PageDestroy( view ), kPageOk );
	}
	EXPECT_GT( cutSeen, 0 );  // the cut shapes were tried
}

TEST( WebImages, EveryMemberOfTheColourTableHasAnImage ) {
	const PageColour * table = nullptr;
	int count = 0;
	ASSERT_EQ( PageColourTable( &table, &count ), kPageOk );
	for ( int i = 0; i < count; i++ ) {
		if ( table[i].isCell ) {
			continue;  // the inset's cell kinds: no member
		}
		const unsigned char * rgba = nullptr;
		int w = 0;
		int h = 0;
		ASSERT_EQ( PageMemberImage( table[i].key, &rgba, &w, &h ), kPageOk ) << table[i].name;
		EXPECT_GT( w, 0 );
		EXPECT_GT( h, 0 );
		ASSERT_NE( rgba, nullptr );
		EXPECT_EQ( rgba[4 * w * h - 1], 255 );	// opaque to the last texel
	}
	const unsigned char * rgba = nullptr;
	int w = 0;
	int h = 0;
	EXPECT_EQ( PageMemberImage( 12345, &rgba, &w, &h ), kPageBadArgument );
	EXPECT_EQ( PageMemberImage( 1, nullptr, &w, &h ), kPageBadArgument );
}

TEST_F( WebApi, StrafingKeepsTheMarginAndAStepWithoutItIsTheWalk ) {
	// (3.5, 10.5) facing east, in the top corridor: north of it the border, south of it a solid cell
	const double margin = static_cast<int>( kPageWallMargin ) / 100.0;
	struct Case {
		double forward, right, turn;
		PageCode code;
		double x, y;
	};
	const Case cases[] = {
		{ 0.0, -0.1, 0.0, kPageOk, 3.5, 10.6 },
		{ 0.0, -0.5, 0.0, kPageBlocked, 3.5, 11.0 - margin },  // into the north wall, held at the margin
		{ 0.0, 0.5, 0.0, kPageBlocked, 3.5, 10.0 + margin },   // the south wall
		{ 0.3, 0.4, 0.0, kPageBlocked, 3.8, 10.5 },			   // the wall in the way: on east alone, as far
		{ 0.0, 0.25, 90.0, kPageOk, 3.25, 10.5 },			   // turned south first: right is west
		{ 0.8, 0.8, 0.0, kPageBadArgument, 3.5, 10.5 },		   // more than one cell
	};
	for ( const Case & c : cases ) {
		ASSERT_EQ( PageSetPose( view, 3.5, 10.5, 90.0 ), kPageOk );
		EXPECT_EQ( PageStep( view, c.forward, c.right, c.turn ), c.code ) << c.forward << " " << c.right;
		double x = 0.0;
		double y = 0.0;
		double heading = 0.0;
		ASSERT_EQ( PageGetPose( view, &x, &y, &heading ), kPageOk );
		EXPECT_NEAR( x, c.x, 1e-9 ) << c.forward << " " << c.right;
		EXPECT_NEAR( y, c.y, 1e-9 ) << c.forward << " " << c.right;
	}
	// with right 0 a step is the walk, to the bit
	const double walk[][2] = { { 0.25, 0.0 }, { 0.1, 33.0 }, { -0.2, -71.5 }, { 1.0, 0.0 }, { 0.05, 200.0 } };
	PageView * other = nullptr;
	ASSERT_EQ( PageCreate( nullptr, &other ), kPageOk );
	ASSERT_EQ( PageLoadMap( other, tools::SampleMazeText(), "sample" ), kPageOk );
	ASSERT_EQ( PageSetPose( view, 2.5, 10.5, 90.0 ), kPageOk );
	for ( int i = 0; i < 40; i++ ) {
		const double * w = walk[i % 5];
		EXPECT_EQ( PageWalk( view, w[0], w[1] ), PageStep( other, w[0], 0.0, w[1] ) );
		double a[3];
		double b[3];
		ASSERT_EQ( PageGetPose( view, &a[0], &a[1], &a[2] ), kPageOk );
		ASSERT_EQ( PageGetPose( other, &b[0], &b[1], &b[2] ), kPageOk );
		EXPECT_EQ( std::memcmp( a, b, sizeof( a ) ), 0 ) << i;
	}
	EXPECT_EQ( PageDestroy( other ), kPageOk );
}

}
