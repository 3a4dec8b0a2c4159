/*
===============================================================================

	Left-hand wall walk.

===============================================================================
*/
#include "WalkPath.h"
#include "MazeModel.h"

#include <cmath>

namespace tools {

namespace {

// north, east, south, west as map steps (rows grow southwards)
const int kStep[4][2] = { { 0, -1 }, { 1, 0 }, { 0, 1 }, { -1, 0 } };

int DirectionOf( double heading ) {
	const long q = std::lround( heading / 90.0 );
	return static_cast<int>( ( ( q % 4 ) + 4 ) % 4 );
}

}

std::vector<CameraPose> PlanWalk( const MazeMap & map, const WalkOptions & options ) {
	const int moveFrames = options.framesPerMove < 1 ? 1 : options.framesPerMove;
	const int turnFrames = options.framesPerTurn < 1 ? 1 : options.framesPerTurn;

	int column = map.startColumn;
	int row = map.startRow;
	int dir = DirectionOf( map.startHeading );
	int firstDir = -1;
	double heading = dir * 90.0;
	auto centreX = [&]( int c ) { return GridX( c ) + 0.5; };
	auto centreY = [&]( int r ) { return GridY( map, r ) + 0.5; };

	std::vector<CameraPose> poses;
	poses.push_back( { centreX( column ), centreY( row ), heading } );

	for ( int move = 0; move < options.maxMoves; move++ ) {
		if ( move > 0 && map.at( column, row ) == MazeCell::Exit ) {
			break;
		}
		int turn = 0;
		bool found = false;
		for ( int t : { -1, 0, 1, 2 } ) {
			const int d = ( dir + t + 4 ) % 4;
			if ( map.isOpen( column + kStep[d][0], row + kStep[d][1] ) ) {
				turn = t;
				found = true;
				break;
			}
		}
		if ( !found ) {
			// a cell on its own: look all round once
			turn = 4;
		}
		// turning round goes through the right
		const int quarters = turn < 0 ? -1 : turn;
		const int frames = turnFrames * ( quarters < 0 ? 1 : quarters );
		const double from = heading;
		heading += quarters * 90.0;
		for ( int f = 1; f <= frames && quarters != 0; f++ ) {
			// ease in and out
			const double s = 0.5 - 0.5 * std::cos( 3.14159265358979323846 * f / frames );
			poses.push_back( { centreX( column ), centreY( row ), from + ( heading - from ) * s } );
		}
		if ( !found ) {
			break;
		}
		dir = ( dir + turn + 4 ) % 4;
		// the way out of the start is taken a second time: the round is complete
		if ( firstDir < 0 ) {
			firstDir = dir;
		} else if ( column == map.startColumn && row == map.startRow && dir == firstDir ) {
			break;
		}
		const int nextColumn = column + kStep[dir][0];
		const int nextRow = row + kStep[dir][1];
		for ( int f = 1; f <= moveFrames; f++ ) {
			const double s = static_cast<double>( f ) / moveFrames;
			poses.push_back( { centreX( column ) + ( centreX( nextColumn ) - centreX( column ) ) * s,
				centreY( row ) + ( centreY( nextRow ) - centreY( row ) ) * s, heading } );
		}
		column = nextColumn;
		row = nextRow;
	}
	return poses;
}

}
