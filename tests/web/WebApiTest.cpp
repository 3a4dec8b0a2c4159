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
		ASSERT_EQ( tw_create( nullptr, &view ), TW_OK );
		const char * sample = nullptr;
		ASSERT_EQ( tw_sample_text( &sample ), TW_OK );
		ASSERT_EQ( tw_load_map( view, sample, "sample" ), TW_OK );
	}
	void TearDown() override {
		if ( view != nullptr ) {
			EXPECT_EQ( tw_destroy( view ), TW_OK );		// nothing left alive in the host
		}
	}
	std::string Hash() {
		int count = 0;
		const char * hex = nullptr;
		EXPECT_EQ( tw_query( view, &count ), TW_OK );
		EXPECT_EQ( tw_records_hash( view, &hex ), TW_OK );
		return hex;
	}
	TwView *	view = nullptr;
};

TEST_F( WebApi, MapErrorsAreWordedAsTheCompilerWordsThemAndKeepTheMap ) {
	const std::string before = Hash();
	const char * const maps[] = {
		"###\n#.#\n##\n",				// short row
		"####\n#.Q#\n####\n",			// unknown cell
		"###\n#.#\n#.#\n#.#\n",			// open border
		"; nothing\n\n",				// no rows
		"#####\n#>.<#\n#####\n",		// two starts
	};
	for ( const char * text : maps ) {
		tools::MazeMap map;
		tools::MapError want;
		ASSERT_FALSE( tools::ParseMazeMap( text, map, want ) ) << text;
		EXPECT_EQ( tw_load_map( view, text, "maze.txt" ), TW_BAD_MAP ) << text;
		int line = -1;
		int column = -1;
		const char * why = nullptr;
		ASSERT_EQ( tw_error( view, &line, &column, &why ), TW_OK );
		EXPECT_EQ( line, want.line ) << text;
		EXPECT_EQ( column, want.column ) << text;
		EXPECT_EQ( std::string( why ), tools::FormatMapError( "maze.txt", want ) );
	}
	EXPECT_EQ( Hash(), before );		// the refused maps left the view as it was
}

TEST_F( WebApi, RecordsAreTheViewSessionsForTheSamePose ) {
	ASSERT_EQ( tw_set_view( view, 320, 200, 64, 75.0 ), TW_OK );
	ASSERT_EQ( tw_set_pose( view, 9.25, 4.5, -30.0 ), TW_OK );
	int count = 0;
	ASSERT_EQ( tw_query( view, &count ), TW_OK );
	const double * data = nullptr;
	int n = 0;
	ASSERT_EQ( tw_records( view, &data, &n ), TW_OK );
	const std::vector<double> records( data, data + n * TW_RECORD_SIZE );

	// the paint list: every record once, drawn or left out, far to near
	const double * shapes = nullptr;
	int drawn = 0;
	int leftOut = 0;
	ASSERT_EQ( tw_paint_list( view, &shapes, &drawn, &leftOut ), TW_OK );
	EXPECT_EQ( drawn + leftOut, n );
	for ( int i = 1; i < drawn; i++ ) {
		const int a = static_cast<int>( shapes[( i - 1 ) * TW_SHAPE_SIZE + TW_SHAPE_RECORD] );
		const int b = static_cast<int>( shapes[i * TW_SHAPE_SIZE + TW_SHAPE_RECORD] );
		EXPECT_LE( records[a * TW_RECORD_SIZE + TW_RECORD_DEPTH], records[b * TW_RECORD_SIZE + TW_RECORD_DEPTH] );
	}
	ASSERT_EQ( tw_destroy( view ), TW_OK );		// the module is the session's now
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
		const double * r = &records[i * TW_RECORD_SIZE];
		EXPECT_EQ( r[TW_RECORD_ID], want[i].id );
		for ( int c = 0; c < 8; c++ ) {
			EXPECT_EQ( r[TW_RECORD_CORNERS + c], want[i].corner[c / 2][c % 2] );
		}
		EXPECT_EQ( r[TW_RECORD_DEPTH], want[i].depth );
		EXPECT_EQ( r[TW_RECORD_MEMBREF], want[i].membRef );
	}

}

TEST_F( WebApi, WalkStopsShortOfSolidCellsAndStillTurns ) {
	// the start faces east along a corridor of five open cells, (2.5, 10.5) to a wall at x = 7
	double x = 0.0;
	double y = 0.0;
	double heading = 0.0;
	int steps = 0;
	while ( tw_walk( view, 0.25, 0.0 ) == TW_OK ) {
		steps++;
		ASSERT_LT( steps, 40 );
	}
	ASSERT_EQ( tw_get_pose( view, &x, &y, &heading ), TW_OK );
	EXPECT_EQ( steps, 17 );
	EXPECT_EQ( x, 6.75 );
	EXPECT_EQ( y, 10.5 );
	EXPECT_EQ( tw_walk( view, 0.25, 90.0 ), TW_OK );		// turned south, where the corridor goes on
	ASSERT_EQ( tw_get_pose( view, &x, &y, &heading ), TW_OK );
	EXPECT_EQ( heading, 180.0 );
	EXPECT_EQ( y, 10.25 );
	EXPECT_EQ( tw_walk( view, -0.25, 0.0 ), TW_OK );
	EXPECT_EQ( tw_walk( view, -0.25, 45.0 ), TW_BLOCKED );	// backwards into the north wall: the turn is made
	ASSERT_EQ( tw_get_pose( view, &x, &y, &heading ), TW_OK );
	EXPECT_EQ( heading, 225.0 );
	EXPECT_EQ( y, 10.5 );
}

TEST_F( WebApi, BadArgumentsLeaveOutputsAlone ) {
	double x = -1.0;
	double y = -1.0;
	double heading = -1.0;
	int count = -1;
	EXPECT_EQ( tw_set_pose( view, 0.5, 5.5, 0.0 ), TW_BAD_ARGUMENT );		// off the grid
	EXPECT_EQ( tw_set_pose( view, 2.5, 5.5, 1.0 / 0.0 ), TW_BAD_ARGUMENT );
	EXPECT_EQ( tw_walk( view, 2.0, 0.0 ), TW_BAD_ARGUMENT );				// longer than a cell
	EXPECT_EQ( tw_query( nullptr, &count ), TW_BAD_ARGUMENT );
	EXPECT_EQ( tw_query( view, nullptr ), TW_BAD_ARGUMENT );
	EXPECT_EQ( tw_get_pose( nullptr, &x, &y, &heading ), TW_BAD_ARGUMENT );
	EXPECT_EQ( tw_load_map( view, nullptr, "x" ), TW_BAD_ARGUMENT );
	EXPECT_EQ( tw_set_view( view, 1, 100, 128, 60.0 ), TW_BAD_ARGUMENT );	// too small a picture
	EXPECT_EQ( count, -1 );
	EXPECT_EQ( x, -1.0 );
	ASSERT_EQ( tw_get_pose( view, &x, &y, &heading ), TW_OK );
	EXPECT_EQ( x, 2.5 );		// still at the start
	const char * text = nullptr;
	EXPECT_EQ( tw_generate_maze( 4, 1, &text ), TW_BAD_ARGUMENT );
	EXPECT_EQ( tw_generate_maze( 257, 1, &text ), TW_BAD_ARGUMENT );
	EXPECT_EQ( text, nullptr );
	TwView * second = nullptr;
	EXPECT_EQ( tw_create( nullptr, &second ), TW_BAD_ARGUMENT );		// one view at a time
	EXPECT_EQ( second, nullptr );
}

TEST( WebViews, WithoutAMapOrModuleNothingIsAnswered ) {
	TwView * empty = nullptr;
	int count = -1;
	ASSERT_EQ( tw_create( nullptr, &empty ), TW_OK );
	EXPECT_EQ( tw_query( empty, &count ), TW_BAD_ARGUMENT );
	EXPECT_EQ( tw_walk( empty, 0.25, 0.0 ), TW_BAD_ARGUMENT );
	EXPECT_EQ( count, -1 );
	EXPECT_EQ( tw_destroy( empty ), TW_OK );
	EXPECT_EQ( tw_create( "/nonexistent/Pellavon.so", &empty ), TW_MODULE );
	EXPECT_EQ( tw_destroy( nullptr ), TW_BAD_ARGUMENT );
}

TEST( WebMazes, GeneratedMazesAreFixedBySeedAndLoad ) {
	const char * text = nullptr;
	ASSERT_EQ( tw_generate_maze( 255, 7, &text ), TW_OK );
	const std::string first = text;
	ASSERT_EQ( tw_generate_maze( 255, 8, &text ), TW_OK );
	EXPECT_NE( first, text );
	ASSERT_EQ( tw_generate_maze( 255, 7, &text ), TW_OK );
	EXPECT_EQ( first, text );
	for ( int side : { 5, 6, 255, 256 } ) {
		ASSERT_EQ( tw_generate_maze( side, 3, &text ), TW_OK );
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
