/*
===============================================================================

	Walk-through path: where it goes and how it moves.

===============================================================================
*/
#include "MazeModel.h"
#include "WalkPath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>

using namespace tools;

namespace {

MazeMap Parse( const char * text ) {
	MazeMap map;
	MapError err;
	EXPECT_TRUE( ParseMazeMap( text, map, err ) ) << FormatMapError( "map", err );
	return map;
}

// the map cell a pose stands in
std::pair<int, int> CellOf( const MazeMap & map, const CameraPose & p ) {
	return { MapColumn( static_cast<int>( std::floor( p.x ) ) ), MapRow( map, static_cast<int>( std::floor( p.y ) ) ) };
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
	const MazeMap map = Parse( kTree );
	WalkOptions options;
	options.framesPerMove = 3;
	options.framesPerTurn = 2;
	options.maxMoves = 1000;
	const std::vector<CameraPose> poses = PlanWalk( map, options );
	ASSERT_FALSE( poses.empty() );

	std::set<std::pair<int, int>> visited;
	for ( size_t i = 0; i < poses.size(); i++ ) {
		const auto cell = CellOf( map, poses[i] );
		ASSERT_TRUE( map.isOpen( cell.first, cell.second ) ) << "pose " << i << " stands in a solid cell";
		visited.insert( cell );
		if ( i > 0 ) {
			// one frame moves a third of a cell or turns a part of a quarter turn (eased), never both
			const double moved = std::hypot( poses[i].x - poses[i - 1].x, poses[i].y - poses[i - 1].y );
			const double turned = std::fabs( poses[i].heading - poses[i - 1].heading );
			EXPECT_LE( moved, 1.0 / 3.0 + 1e-9 ) << i;
			EXPECT_LE( turned, 90.0 * 1.5708 / options.framesPerTurn ) << i;
			EXPECT_TRUE( moved == 0.0 || turned == 0.0 ) << i;
		}
	}
	EXPECT_EQ( static_cast<int>( visited.size() ), map.openCount() );
	EXPECT_EQ( CellOf( map, poses.front() ), CellOf( map, poses.back() ) );
	EXPECT_EQ( poses.front().x, GridX( map.startColumn ) + 0.5 );
	EXPECT_EQ( poses.front().y, GridY( map, map.startRow ) + 0.5 );
	EXPECT_EQ( poses.front().heading, 90.0 );
}

TEST( WalkPath, StopsAtTheExitOrAfterTheMostMoves ) {
	const MazeMap map = Parse(
		"#######\n"
		"#>...X#\n"
		"#######\n" );
	WalkOptions options;
	options.framesPerMove = 2;
	const std::vector<CameraPose> poses = PlanWalk( map, options );
	ASSERT_EQ( poses.size(), 1u + 4 * 2 );
	EXPECT_EQ( CellOf( map, poses.back() ), std::make_pair( 5, 1 ) );

	options.maxMoves = 2;
	EXPECT_EQ( CellOf( map, PlanWalk( map, options ).back() ), std::make_pair( 3, 1 ) );
}
