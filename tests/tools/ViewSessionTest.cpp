/*
===============================================================================

	The compiled maze driven through the real module: the session script
	the compiler writes gives, through the session runner, exactly the
	records the renderer draws; a moved camera gives what a new view
	object with that camera gives.

===============================================================================
*/
#include "MazeScene.h"
#include "tools/MazeText.h"
#include "tools/SampleMaze.h"
#include "tools/ViewSession.h"
#include "tools/ViewSetup.h"

#include "runner/RunCommand.h"
#include "standin/Module.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace tools;
using tools_test::MakeScene;
using tools_test::Query;
using tools_test::Scene;

namespace {

// Sets both flags along with the values, so the view takes this place and heading rather than the
// map's own start; size, field of view and rays keep their defaults.
ViewOptions At( double x, double y, double heading ) {
	ViewOptions v;
	v.hasPosition = true;
	v.posX = x;
	v.posY = y;
	v.hasHeading = true;
	v.heading = heading;
	return v;
}

}

// Each case takes two routes from one scene: Query gives the records directly, and the written
// script gives them as text through the runner. The two must agree to the character.
TEST( ViewSession, CompiledSessionGivesTheRecordsTheRendererUses ) {
	ViewOptions narrow = At( 12.25, 8.75, -90.0 );
	narrow.fov = 45.0;
	narrow.rays = 17;
	narrow.width = 321;
	narrow.height = 200;
	MazeOptions odd;
	// The numbers pass through the script's text, so digits lost in writing them could show up as
	// a different transcript.
	odd.verticesScale = 0.3;  // coordinates that are no short decimals
	odd.roofHeight = 0.7;
	const struct {
		const char * name;
		ViewOptions view;
		MazeOptions maze;
	} cases[] = {
		{ "the start", ViewOptions(), MazeOptions() },
		{ "into the room", At( 7.5, 3.5, 0.0 ), MazeOptions() },
		{ "askew", At( 4.5, 5.2, 30.0 ), MazeOptions() },
		{ "looking west, narrow", narrow, MazeOptions() },
		{ "odd scale", At( 2.5, 10.5, 135.0 ), odd }
	};
	// Numbers the script files, _0.ls to _4.ls, so that no two cases share one.
	int index = 0;
	for ( const auto & c : cases ) {
		const Scene s = MakeScene( SampleMazeText(), c.view, c.maze );
		const std::vector<QuadRecord> records = Query( s );
		EXPECT_FALSE( records.empty() ) << c.name;

		const std::filesystem::path script = std::filesystem::temp_directory_path() / ( "tarnwick_tools_session_" + std::to_string( index++ ) + ".ls" );
		{
			// The inner block closes the stream, which flushes the script to disk before the
			// runner opens it by name.
			std::ofstream out( script, std::ios::binary );
			out << MazeAsSession( s.model, s.setup, "sample" );
		}
		runner::RunOptions options;
		options.file = script.string();
		options.exact = true;
		options.checkLeaks = true;
		std::ostringstream out, err;
		EXPECT_EQ( runner::RunSession( options, out, err ), 0 ) << c.name << ": " << err.str();
		// The whole output is compared, so one extra line or a missing newline fails too.
		EXPECT_EQ( out.str(), RecordsTranscriptLine( records ) + "\n" ) << c.name;
		std::filesystem::remove( script );
	}
}

TEST( ViewSession, MovedCameraSeesWhatANewViewObjectSees ) {
	const struct { double x, y, heading; } moves[] = { { 7.5, 3.5, 0.0 }, { 4.5, 5.2, 30.0 }, { 14.5, 2.5, 200.0 } };
	// The expected lines come first, each from a scene of its own; fresh[i] belongs to moves[i].
	std::vector<std::string> fresh;
	for ( const auto & m : moves ) {
		fresh.push_back( RecordsTranscriptLine( Query( MakeScene( SampleMazeText(), At( m.x, m.y, m.heading ) ) ) ) );
	}

	const Scene first = MakeScene( SampleMazeText(), ViewOptions() );
	ViewSession session;
	std::string why;
	ASSERT_TRUE( session.Open( standin::DefaultModulePath(), why ) ) << why;
	ASSERT_TRUE( session.Load( first.model, first.setup, why ) ) << why;
	for ( size_t i = 0; i < std::size( moves ); i++ ) {
		// Each move starts from a copy of the first setup, so nothing carries over from the move
		// before. The model is loaded once and stays.
		ViewSetup moved = first.setup;
		PlaceCamera( moved, moves[i].x, moves[i].y, moves[i].heading );
		std::vector<QuadRecord> seen;
		ASSERT_TRUE( session.MoveCamera( moved, why ) ) << why;
		ASSERT_TRUE( session.QueryQuads( seen, why ) ) << why;
		EXPECT_EQ( RecordsTranscriptLine( seen ), fresh[i] ) << moves[i].x << "," << moves[i].y;
	}
	EXPECT_TRUE( session.Close( why ) ) << why;
}

TEST( ViewSession, RefusesACameraOffTheGrid ) {
	MazeMap map;
	MapError err;
	ASSERT_TRUE( ParseMazeMap( SampleMazeText(), map, err ) );
	MazeModel model;
	CompileMaze( map, MazeOptions(), model );
	// Map column 0 starts at x = 1, so 0.99 is just outside. Each point is off in one coordinate
	// only, which tests the four sides separately.
	const struct { double x, y; } off[] = { { 0.5, 5.0 }, { 16.0, 5.0 }, { 5.0, 0.99 }, { 5.0, 12.0 } };
	for ( const auto & p : off ) {
		ViewSetup setup;
		std::string why;
		EXPECT_FALSE( MakeViewSetup( map, model, At( p.x, p.y, 0.0 ), setup, why ) ) << p.x << "," << p.y;
		// The message is checked as well, so a refusal for some other reason does not pass.
		EXPECT_NE( why.find( "within the grid" ), std::string::npos ) << why;
	}
}
