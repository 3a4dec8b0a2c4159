/*
===============================================================================

	Depth-first carving of a perfect maze.

===============================================================================
*/
#include "MazeGenerator.h"

#include <cstdint>
#include <vector>

namespace web {

namespace {

// xorshift32: the same sequence everywhere
struct Random {
	uint32_t state;
	// Zero is a fixed point of the three shifts: a state of 0 would stay 0 and each draw would
	// return 0, so seed 0 is swapped for a nonzero constant.
	explicit Random( unsigned seed ) : state( seed != 0 ? seed : 0x9e3779b9u ) {}
	uint32_t Next() {
		state ^= state << 13;
		state ^= state >> 17;
		state ^= state << 5;
		return state;
	}
};

}

std::string GenerateMaze( int side, unsigned seed ) {
	// Side 5 gives 2 rooms each way. Side 6 also gives 2, which leaves its last row and column
	// solid. The carve needs at least one room, since seen[0] is set without a check.
	const int rooms = ( side - 1 ) / 2;	 // rooms per row and column
	std::vector<char> grid( static_cast<size_t>( side ) * side, '#' );
	auto at = [&]( int column, int row ) -> char & { return grid[static_cast<size_t>( row ) * side + column]; };
	std::vector<bool> seen( static_cast<size_t>( rooms ) * rooms, false );
	Random random( seed );

	static const int kSteps[4][2] = { { 0, -1 }, { 1, 0 }, { 0, 1 }, { -1, 0 } };
	// An explicit stack holds the path back to the start; side 256 has 127 x 127 rooms, too deep a
	// path to trust to recursion.
	std::vector<int> stack = { 0 };
	seen[0] = true;
	at( 1, 1 ) = '.';
	while ( !stack.empty() ) {
		const int room = stack.back();
		const int rx = room % rooms;
		const int ry = room / rooms;
		int options[4];
		int n = 0;
		for ( int d = 0; d < 4; d++ ) {
			const int nx = rx + kSteps[d][0];
			const int ny = ry + kSteps[d][1];
			if ( nx >= 0 && ny >= 0 && nx < rooms && ny < rooms && !seen[static_cast<size_t>( ny ) * rooms + nx] ) {
				options[n++] = d;
			}
		}
		if ( n == 0 ) {
			stack.pop_back();
			continue;
		}
		// A number is drawn even when only one way is open. Adding, dropping or reordering draws
		// changes the maze of every seed.
		const int d = options[random.Next() % static_cast<uint32_t>( n )];
		const int nx = rx + kSteps[d][0];
		const int ny = ry + kSteps[d][1];
		seen[static_cast<size_t>( ny ) * rooms + nx] = true;
		// From room (0, 0) a step east opens cell (2, 1) and then the room's own cell (3, 1).
		at( 2 * rx + 1 + kSteps[d][0], 2 * ry + 1 + kSteps[d][1] ) = '.';
		at( 2 * nx + 1, 2 * ny + 1 ) = random.Next() % 29 == 0 ? ':' : '.';
		stack.push_back( ny * rooms + nx );
	}
	// Start and exit are written last, since the carve may have put a marked floor at the exit. If
	// the east side is shut, the south side must be open.
	at( 1, 1 ) = at( 2, 1 ) != '#' ? '>' : 'v';
	at( 2 * rooms - 1, 2 * rooms - 1 ) = 'X';

	std::string text;
	text.reserve( grid.size() + side );
	for ( int row = 0; row < side; row++ ) {
		text.append( &grid[static_cast<size_t>( row ) * side], static_cast<size_t>( side ) );
		text += '\n';
	}
	return text;
}

}
