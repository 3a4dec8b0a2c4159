/*
===============================================================================

	Walk-through path: where it goes, how it moves and turns, that it never
	faces a wall close up, and that it is counted and bounded without
	being stored.

===============================================================================
*/
#include "MazeScene.h"
#include "tools/SampleMaze.h"
#include "tools/WalkPath.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace tools;
using tools_test::ParseMap;

namespace {

// every pose of the walk; the planner's count must match
std::vector<CameraPose> Walk( const MazeMap & map, const WalkOptions & options ) {
	WalkPlanner planner( map, options );
	std::vector<CameraPose> poses;
	CameraPose pose;
	while ( planner.Next( pose ) ) {
		poses.push_back( pose );
	}
	EXPECT_FALSE( planner.Next( pose ) );
	EXPECT_EQ( static_cast<int64_t>( poses.size() ), planner.frameCount() );
	return poses;
}

// the map cell a pose stands in
std::pair<int, int> CellOf( const MazeMap & map, const CameraPose & p ) {
	return { MapColumn( static_cast<int>( std::floor( p.x ) ) ), MapRow( map, static_cast<int>( std::floor( p.y ) ) ) };
}

// how far the camera looks before its line of sight meets a solid cell, in cells (at most 3)
double WallAhead( const MazeMap & map, const CameraPose & p ) {
	const double radians = p.heading * 3.14159265358979323846 / 180.0;
	for ( double d = 0.0; d < 3.0; d += 0.002 ) {
		const CameraPose at = { p.x + d * std::sin( radians ), p.y + d * std::cos( radians ), p.heading };
		const auto cell = CellOf( map, at );
		if ( !map.isOpen( cell.first, cell.second ) ) {
			return d;
		}
	}
	return 3.0;
}

double Wrapped( double heading ) {
	return std::fmod( std::fmod( heading, 360.0 ) + 360.0, 360.0 );
}

// a maze without loops, an exit-less copy of a branching tree
const char * const kTree =
	"#########\n"
	"#>..#...#\n"
	"#.#.#.#.#\n"
	"#.#...#.#\n"
	"#.#####.#\n"
	"#...#...#\n"
	"#########\n";

}

TEST( WalkPath, TourOfATreeVisitsEveryCellAndEndsAtTheStart ) {
	const MazeMap map = ParseMap( kTree );
	for ( const WalkOptions options : { WalkOptions{ 3, 2, 1000 }, WalkOptions{ 1, 1, 1000 }, WalkOptions{ 5, 9, 1000 } } ) {
		const std::string name = std::to_string( options.framesPerMove ) + "/" + std::to_string( options.framesPerTurn );
		const std::vector<CameraPose> poses = Walk( map, options );
		ASSERT_FALSE( poses.empty() );

		std::set<std::pair<int, int>> visited;
		for ( size_t i = 0; i < poses.size(); i++ ) {
			const auto cell = CellOf( map, poses[i] );
			ASSERT_TRUE( map.isOpen( cell.first, cell.second ) ) << name << ": pose " << i << " stands in a solid cell";
			visited.insert( cell );
			EXPECT_GE( WallAhead( map, poses[i] ), 0.75 ) << name << ": pose " << i << " faces a wall close up";
			if ( i > 0 ) {
				// a frame glides at most a move's share of a cell, or the eased peak of going round
				// a dead end in two quarter turns, and turns at most the eased peak of a quarter turn's share
				const double moved = std::hypot( poses[i].x - poses[i - 1].x, poses[i].y - poses[i - 1].y );
				const double turned = std::fabs( poses[i].heading - poses[i - 1].heading );
				EXPECT_LE( moved, std::max( 1.0 / options.framesPerMove, 1.12 / options.framesPerTurn ) + 1e-9 ) << name << " " << i;
				EXPECT_LE( turned, 90.0 * 1.5708 / options.framesPerTurn ) << name << " " << i;
			}
		}
		EXPECT_EQ( static_cast<int>( visited.size() ), map.openCount() ) << name;
		const double startX = GridX( map.startColumn ) + 0.5;
		const double startY = GridY( map, map.startRow ) + 0.5;
		EXPECT_EQ( poses.front().x, startX ) << name;
		EXPECT_EQ( poses.front().y, startY ) << name;
		EXPECT_EQ( poses.front().heading, 90.0 ) << name;
		// back at the start, facing the way it first left
		EXPECT_NEAR( poses.back().x, startX, 1e-9 ) << name;
		EXPECT_NEAR( poses.back().y, startY, 1e-9 ) << name;
		EXPECT_NEAR( Wrapped( poses.back().heading ), 90.0, 1e-9 ) << name;
	}
}

TEST( WalkPath, TheSampleNeverFacesAWallCloseUpAndEndsAtItsExit ) {
	const MazeMap map = ParseMap( SampleMazeText() );
	const std::vector<CameraPose> poses = Walk( map, WalkOptions() );
	for ( size_t i = 0; i < poses.size(); i++ ) {
		const auto cell = CellOf( map, poses[i] );
		ASSERT_TRUE( map.isOpen( cell.first, cell.second ) ) << "pose " << i;
		EXPECT_GE( WallAhead( map, poses[i] ), 0.75 ) << "pose " << i << " at " << poses[i].x << ", " << poses[i].y << " heading " << poses[i].heading;
	}
	EXPECT_EQ( map.at( CellOf( map, poses.back() ).first, CellOf( map, poses.back() ).second ), MazeCell::Exit );
}

TEST( WalkPath, EndsAtAnExitOrAfterTheMostMovesFacingTheWayOn ) {
	const struct {
		const char * name;
		const char * map;
		int maxMoves;
		std::pair<int, int> last;  // map cell
		double heading;			   // the last pose's, wrapped
	} cases[] = {
		{ "the exit of a corridor, turned round", "#######\n#>...X#\n#######\n", 120, { 5, 1 }, 270.0 },
		{ "after two moves, straight on", "#######\n#>...X#\n#######\n", 2, { 3, 1 }, 90.0 },
		{ "no move", "#######\n#>...X#\n#######\n", 0, { 1, 1 }, 90.0 },
		{ "the left-hand exit of a T, turned round", "#######\n#X...X#\n###.###\n###^###\n#######\n", 120, { 1, 1 }, 90.0 },
		{ "after a corner, facing the way on", "#####\n#..##\n#^..#\n#####\n", 2, { 2, 1 }, 180.0 },
		{ "a cell on its own, looked all round", "###\n#>#\n###\n", 120, { 1, 1 }, 90.0 }
	};
	for ( const auto & c : cases ) {
		const MazeMap map = ParseMap( c.map );
		WalkOptions options;
		options.framesPerMove = 3;
		options.framesPerTurn = 2;
		options.maxMoves = c.maxMoves;
		const std::vector<CameraPose> poses = Walk( map, options );
		ASSERT_FALSE( poses.empty() ) << c.name;
		const CameraPose & end = poses.back();
		EXPECT_EQ( CellOf( map, end ), c.last ) << c.name;
		EXPECT_NEAR( end.x, GridX( c.last.first ) + 0.5, 1e-9 ) << c.name;
		EXPECT_NEAR( end.y, GridY( map, c.last.second ) + 0.5, 1e-9 ) << c.name;
		EXPECT_NEAR( Wrapped( end.heading ), c.heading, 1e-9 ) << c.name;
		if ( c.maxMoves == 0 ) {
			EXPECT_EQ( poses.size(), 1u ) << c.name;
		}
	}
}

TEST( WalkPath, OptionsHaveRangesAndTheExtremesAreWalked ) {
	const struct {
		WalkOptions options;
		bool valid;
	} checks[] = {
		{ { 1, 1, 0 }, true },
		{ { kMaxFramesPerMove, kMaxFramesPerTurn, kMaxWalkMoves }, true },
		{ { 4, 4, kMaxWalkMoves + 1 }, false },	 // the command line's range
		{ { 0, 4, 10 }, false },
		{ { kMaxFramesPerMove + 1, 4, 10 }, false },
		{ { 4, 0, 10 }, false },
		{ { 4, INT_MAX, 10 }, false },
		{ { 4, 4, -1 }, false }
	};
	for ( const auto & c : checks ) {
		std::string why;
		EXPECT_EQ( CheckWalkOptions( c.options, why ), c.valid ) << c.options.framesPerMove << " " << c.options.framesPerTurn << " " << c.options.maxMoves;
		EXPECT_EQ( why.empty(), c.valid ) << why;
	}

	// the longest frames on a whole tour, counted without being stored
	const MazeMap map = ParseMap( kTree );
	WalkPlanner longest( map, { kMaxFramesPerMove, kMaxFramesPerTurn, INT_MAX } );
	int64_t count = 0;
	CameraPose pose;
	while ( longest.Next( pose ) ) {
		count++;
	}
	EXPECT_EQ( count, longest.frameCount() );
	EXPECT_GT( count, 40 * kMaxFramesPerMove );

	// values outside the ranges are taken as the nearest in range
	const std::vector<CameraPose> huge = Walk( map, { INT_MAX, INT_MAX, 3 } );
	const std::vector<CameraPose> most = Walk( map, { kMaxFramesPerMove, kMaxFramesPerTurn, 3 } );
	ASSERT_EQ( huge.size(), most.size() );
	EXPECT_EQ( huge.back().x, most.back().x );
	EXPECT_EQ( Walk( map, { INT_MIN, INT_MIN, INT_MIN } ).size(), 1u );
}
