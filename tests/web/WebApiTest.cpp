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

	// the paint list: every record once, drawn or left out, far to near
	const double * shapes = nullptr;
	int drawn = 0;
	int leftOut = 0;
	ASSERT_EQ( TwPaintList( view, &shapes, &drawn, &leftOut ), kTwOk );
	EXPECT_EQ( drawn + leftOut, n );
	for ( int i = 1; i < drawn; i++ ) {
		const int a = static_cast<int>( shapes[( i - 1 ) * kTwShapeSize + kTwShapeRecord] );
		const int b = static_cast<int>( shapes[i * kTwShapeSize + kTwShapeRecord] );
		EXPECT_LE( records[a * kTwRecordSize + kTwRecordDepth], records[b * kTwRecordSize + kTwRecordDepth] );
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

TEST_F( WebApi, WalkStopsShortOfSolidCellsAndStillTurns ) {
	// the start faces east along a corridor of five open cells, (2.5, 10.5) to a wall at x = 7
	double x = 0.0;
	double y = 0.0;
	double heading = 0.0;
	int steps = 0;
	while ( TwWalk( view, 0.25, 0.0 ) == kTwOk ) {
		steps++;
		ASSERT_LT( steps, 40 );
	}
	ASSERT_EQ( TwGetPose( view, &x, &y, &heading ), kTwOk );
	EXPECT_EQ( steps, 17 );
	EXPECT_EQ( x, 6.75 );
	EXPECT_EQ( y, 10.5 );
	EXPECT_EQ( TwWalk( view, 0.25, 90.0 ), kTwOk );	 // turned south, where the corridor goes on
	ASSERT_EQ( TwGetPose( view, &x, &y, &heading ), kTwOk );
	EXPECT_EQ( heading, 180.0 );
	EXPECT_EQ( y, 10.25 );
	EXPECT_EQ( TwWalk( view, -0.25, 0.0 ), kTwOk );
	EXPECT_EQ( TwWalk( view, -0.25, 45.0 ), kTwBlocked );  // backwards into the north wall: the turn is made
	ASSERT_EQ( TwGetPose( view, &x, &y, &heading ), kTwOk );
	EXPECT_EQ( heading, 225.0 );
	EXPECT_EQ( y, 10.5 );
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
	TwView * second = nullptr;
	EXPECT_EQ( TwCreate( nullptr, &second ), kTwBadArgument );	// one view at a time
	EXPECT_EQ( second, nullptr );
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
