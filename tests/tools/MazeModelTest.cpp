/*
===============================================================================

	Maze compiler: the lists it makes for a map, checked by their structure,
	and the text forms of them.

===============================================================================
*/
#include "MazeScene.h"
#include "tools/MazeText.h"
#include "tools/SampleMaze.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

using namespace tools;
using tools_test::ParseMap;

namespace {

// three open cells in an L: map (1,1), (2,1) and (1,2)
const char * const kLMap =
	"####\n"
	"#.:#\n"
	"#X##\n"
	"####\n";

// the field of cell c that names quad kind k
int FieldOf( const MazeGridCell & c, QuadKind k ) {
	// Every kind returns from inside the switch, so the 0 below is left for a value outside the
	// enum. 0 is also what a cell's field holds when it has no such quad, since quad numbers start
	// at 1.
	switch ( k ) {
		case QuadKind::Floor: return c.floor;
		case QuadKind::Roof: return c.roof;
		case QuadKind::North: return c.north;
		case QuadKind::East: return c.east;
		case QuadKind::South: return c.south;
		case QuadKind::West: return c.west;
	}
	return 0;
}

}

TEST( MazeCompiler, SmallMapGivesItsCountsAndGridSize ) {
	const MazeMap map = ParseMap( kLMap );
	MazeModel model;
	CompileMaze( map, MazeOptions(), model );
	EXPECT_EQ( model.dimx, 4 );
	EXPECT_EQ( model.dimy, 4 );
	// floor and roof of 3 cells, walls 2 + 3 + 3
	EXPECT_EQ( model.quads.size(), 14u );
	// The 14 quads less 3 floors and 3 roofs.
	EXPECT_EQ( model.wallCount(), 8 );
	// corners of grid cells (2, 3), (3, 3), (2, 2): 8 per level
	EXPECT_EQ( model.vertices.size(), 16u );
	// Solid cells have an entry too, so the grid is the full 4 x 4.
	EXPECT_EQ( model.cells.size(), 16u );
}

TEST( MazeCompiler, MapRowsAndColumnsMapToGridCells ) {
	const MazeMap map = ParseMap( kLMap );
	MazeModel model;
	CompileMaze( map, MazeOptions(), model );
	// map column c is grid x = c + 1, map row r is grid y = 4 - r (north up)
	const struct {
		int x, y;
		bool open;
		bool north, east, south, west;
	} cells[] = {
		{ 2, 3, true, true, false, false, true },  // map (1, 1)
		{ 3, 3, true, true, true, true, false },   // map (2, 1)
		{ 2, 2, true, false, true, true, true },   // map (1, 2)
		{ 3, 2, false, false, false, false, false }, { 1, 1, false, false, false, false, false },
		{ 4, 4, false, false, false, false, false }, { 2, 4, false, false, false, false, false }
	};
	// A solid row expects all six fields to be 0. An open one expects a wall only on its solid
	// sides: grid (2, 3) has open cells to the east and south, so only north and west name a quad.
	for ( const auto & c : cells ) {
		const MazeGridCell & cell = model.cell( c.x, c.y );
		EXPECT_EQ( cell.floor != 0, c.open ) << c.x << "," << c.y;
		EXPECT_EQ( cell.roof != 0, c.open ) << c.x << "," << c.y;
		EXPECT_EQ( cell.north != 0, c.open && c.north ) << c.x << "," << c.y;
		EXPECT_EQ( cell.east != 0, c.open && c.east ) << c.x << "," << c.y;
		EXPECT_EQ( cell.south != 0, c.open && c.south ) << c.x << "," << c.y;
		EXPECT_EQ( cell.west != 0, c.open && c.west ) << c.x << "," << c.y;
	}
}

TEST( MazeCompiler, MembersFollowTheKindOfEachQuad ) {
	const MazeMap map = ParseMap( kLMap );
	MazeOptions options;
	int ref = 11;
	for ( const MemberKind & k : MemberKinds() ) {	// floor, roof, north, east, south, west, marked, exit
		// Consecutive numbers from 11 give each kind a reference of its own, so a mix-up of two
		// kinds shows. The numbers expected below depend on the order of MemberKinds().
		RefOf( options.members, k ) = ref++;
	}
	MazeModel model;
	CompileMaze( map, options, model );
	// Fields count quads from 1 and the list from 0, hence the - 1 below. Each cell picked must
	// really have the quad asked for, as a field of 0 would index outside the list.
	const auto & q = model.quads;
	EXPECT_EQ( q[model.cell( 2, 3 ).floor - 1].membRef, 11 );  // '.'
	EXPECT_EQ( q[model.cell( 3, 3 ).floor - 1].membRef, 17 );  // ':'
	EXPECT_EQ( q[model.cell( 2, 2 ).floor - 1].membRef, 18 );  // 'X'
	EXPECT_EQ( q[model.cell( 2, 2 ).roof - 1].membRef, 12 );
	EXPECT_EQ( q[model.cell( 3, 3 ).north - 1].membRef, 13 );
	EXPECT_EQ( q[model.cell( 3, 3 ).east - 1].membRef, 14 );
	EXPECT_EQ( q[model.cell( 3, 3 ).south - 1].membRef, 15 );
	EXPECT_EQ( q[model.cell( 2, 3 ).west - 1].membRef, 16 );
}

// every quad lies where the field that names it says: a wall on that side
// of its open cell, a floor at 0 and a roof at the roof height over it
TEST( MazeCompiler, EveryQuadLiesOnTheSideOfTheCellThatNamesIt ) {
	MazeMap map;
	MapError err;
	// An ASSERT, where ParseMap only EXPECTs: a sample that does not parse ends the test here.
	ASSERT_TRUE( ParseMazeMap( SampleMazeText(), map, err ) );
	MazeOptions options;
	// Scale and roof height differ, so one used in place of the other shows. Both are whole
	// numbers, which keeps the products exact and lets the bounds be compared with EXPECT_EQ.
	options.verticesScale = 64.0;
	options.roofHeight = 80.0;
	MazeModel model;
	CompileMaze( map, options, model );
	const double s = options.verticesScale;

	std::set<int> named;
	for ( int x = 1; x <= model.dimx; x++ ) {
		for ( int y = 1; y <= model.dimy; y++ ) {
			const MazeGridCell & c = model.cell( x, y );
			for ( int id : { c.north, c.south, c.east, c.west, c.floor, c.roof } ) {
				if ( id != 0 ) {
					EXPECT_TRUE( named.insert( id ).second ) << "quad " << id << " named twice";
				}
			}
		}
	}
	// Equal counts alone would let a field name a quad that does not exist. The next loop finds
	// each number from 1 to the list's size in its own cell, and together the two checks leave no
	// stray or unnamed quad.
	EXPECT_EQ( named.size(), model.quads.size() );

	for ( size_t i = 0; i < model.quads.size(); i++ ) {
		const MazeQuad & q = model.quads[i];
		const int id = static_cast<int>( i + 1 );
		ASSERT_EQ( FieldOf( model.cell( q.gridX, q.gridY ), q.kind ), id );
		double minX = 1e30, maxX = -1e30, minY = 1e30, maxY = -1e30, minZ = 1e30, maxZ = -1e30;
		for ( int v : q.vertex ) {
			// Vertex numbers also count from 1; both bounds are asserted before the number is used
			// as an index.
			ASSERT_GE( v, 1 );
			ASSERT_LE( v, static_cast<int>( model.vertices.size() ) );
			const MazeVertex & p = model.vertices[v - 1];
			minX = std::min( minX, p.x );
			maxX = std::max( maxX, p.x );
			minY = std::min( minY, p.y );
			maxY = std::max( maxY, p.y );
			minZ = std::min( minZ, p.z );
			maxZ = std::max( maxZ, p.z );
		}
		// Grid y runs along the vertices' z, while their y is height. Grid cell (2, 3) at scale 64
		// spans x 128 to 192 and z 192 to 256.
		const double x0 = s * q.gridX, x1 = s * ( q.gridX + 1 );
		const double z0 = s * q.gridY, z1 = s * ( q.gridY + 1 );
		struct Box {
			double minX, maxX, minY, maxY, minZ, maxZ;
		} want = {};
		// Each quad is flat, so one axis has equal bounds. North takes z1 because grid y grows
		// northwards.
		switch ( q.kind ) {
			case QuadKind::Floor: want = { x0, x1, 0, 0, z0, z1 }; break;
			case QuadKind::Roof: want = { x0, x1, 80, 80, z0, z1 }; break;
			case QuadKind::North: want = { x0, x1, 0, 80, z1, z1 }; break;
			case QuadKind::South: want = { x0, x1, 0, 80, z0, z0 }; break;
			case QuadKind::East: want = { x1, x1, 0, 80, z0, z1 }; break;
			case QuadKind::West: want = { x0, x0, 0, 80, z0, z1 }; break;
		}
		EXPECT_EQ( minX, want.minX ) << "quad " << id;
		EXPECT_EQ( maxX, want.maxX ) << "quad " << id;
		EXPECT_EQ( minY, want.minY ) << "quad " << id;
		EXPECT_EQ( maxY, want.maxY ) << "quad " << id;
		EXPECT_EQ( minZ, want.minZ ) << "quad " << id;
		EXPECT_EQ( maxZ, want.maxZ ) << "quad " << id;
		// walls face solid cells only
		const int column = MapColumn( q.gridX );
		const int row = MapRow( map, q.gridY );
		EXPECT_TRUE( map.isOpen( column, row ) );
		// Map rows count downwards, so the northern neighbour is row - 1 although it is grid y +
		// 1.
		if ( q.kind == QuadKind::North ) { EXPECT_FALSE( map.isOpen( column, row - 1 ) ); }
		if ( q.kind == QuadKind::South ) { EXPECT_FALSE( map.isOpen( column, row + 1 ) ); }
		if ( q.kind == QuadKind::East ) { EXPECT_FALSE( map.isOpen( column + 1, row ) ); }
		if ( q.kind == QuadKind::West ) { EXPECT_FALSE( map.isOpen( column - 1, row ) ); }
	}
}

TEST( MazeText, NumbersReadBackAsTheSameDouble ) {
	const struct {
		double v;
		const char * text;
	} cases[] = {
		{ 100.0, "100.0" }, { 0.25, "0.25" }, { -1.5, "-1.5" }, { 0.1, "0.1" }, { 0.0, "0.0" },
		{ 1e21, "1000000000000000000000.0" }, { 1.0471975511965976, "1.0471975511965976" }
	};
	for ( const auto & c : cases ) {
		EXPECT_EQ( FormatNumber( c.v ), c.text );
		// Exact equality is meant: the text must keep every digit the double needs, as the 17 of
		// 1.0471975511965976.
		EXPECT_EQ( std::strtod( FormatNumber( c.v ).c_str(), nullptr ), c.v );
	}
	// FormatExact also keeps the ".0" of a whole number, but goes over to an exponent at 1e20,
	// where FormatNumber writes even 1e21 in full.
	EXPECT_EQ( FormatExact( 370.0 ), "370.0" );
	EXPECT_EQ( FormatExact( 1e20 ), "1e+20" );
	EXPECT_EQ( FormatExact( 1.5e-7 ), "1.5e-07" );
}

TEST( MazeText, ListsAsScriptLiterals ) {
	const MazeMap map = ParseMap( "###\n#.#\n###\n" );
	MazeModel model;
	CompileMaze( map, MazeOptions(), model );
	// one cell at grid (2, 2): floor, roof, four walls
	EXPECT_EQ( VertexListLiteral( model ),
		"[[200.0, 0.0, 200.0], [300.0, 0.0, 200.0], [200.0, 0.0, 300.0], [300.0, 0.0, 300.0], "
		"[200.0, 100.0, 200.0], [300.0, 100.0, 200.0], [200.0, 100.0, 300.0], [300.0, 100.0, 300.0]]" );
	// The first four numbers of a row are vertices, counted from 1 in the list above: the floor's
	// 3, 4, 2, 1 go round its corners (200, 300), (300, 300), (300, 200), (200, 200) in x and z.
	// This pins their order, which the bounding boxes of the earlier test cannot see.
	EXPECT_EQ( QuadListLiteral( model ),
		"[[3, 4, 2, 1, 1], [5, 6, 8, 7, 2], [7, 8, 4, 3, 3], [8, 6, 2, 4, 4], [6, 5, 1, 2, 5], [5, 7, 3, 1, 6]]" );
	// Solid cells come out as the empty list [:], and the open cell names quads by their place in
	// the quad list: #north: 3 is its third row.
	EXPECT_EQ( LookupListLiteral( model ),
		"[[[:], [:], [:]], [[:], [#north: 3, #south: 5, #east: 4, #west: 6, #floor: 1, #roof: 2], [:]], [[:], [:], [:]]]" );
}
