/*
===============================================================================

	Maze compiler.

===============================================================================
*/
#include "MazeModel.h"

namespace tools {

// Cells are stored column by column, so a step in y moves one place and a step in x moves dimy
// places: with dimy 3, cell (2, 1) is at index 3. Neither index is checked; x must lie in 1 ..
// dimx and y in 1 .. dimy.
const MazeGridCell & MazeModel::cell( int x, int y ) const {
	return cells[static_cast<size_t>( x - 1 ) * dimy + ( y - 1 )];
}

int MazeModel::wallCount() const {
	int n = 0;
	for ( const MazeQuad & q : quads ) {
		n += q.kind != QuadKind::Floor && q.kind != QuadKind::Roof;
	}
	return n;
}

namespace {

// a cell corner: grid corner (cx, cy) at floor (level 0) or roof (level 1)
struct Corner {
	int cx, cy, level;
};

// One number per corner and level, used first as a mark (-1, some quad needs this corner) and
// later as the vertex number.
struct CornerGrid {
	int columns;  // dimx + 1 corners per row, grid x 1 .. dimx + 1
	int rows;
	std::vector<int> number;  // 0 unused, else the vertex number

	int & at( const Corner & c ) {
		return number[( static_cast<size_t>( c.level ) * rows + ( c.cy - 1 ) ) * columns + ( c.cx - 1 )];
	}
};

// the four corners of a quad of cell (x, y), clockwise on the stage seen from inside the cell
void QuadCorners( QuadKind kind, int x, int y, Corner out[4] ) {
	const int T = 1;  // roof level
	const int B = 0;  // floor level
	switch ( kind ) {
		case QuadKind::Floor:  // north-west, north-east, south-east, south-west
			out[0] = { x, y + 1, B };
			out[1] = { x + 1, y + 1, B };
			out[2] = { x + 1, y, B };
			out[3] = { x, y, B };
			break;
		case QuadKind::Roof:  // south-west, south-east, north-east, north-west
			out[0] = { x, y, T };
			out[1] = { x + 1, y, T };
			out[2] = { x + 1, y + 1, T };
			out[3] = { x, y + 1, T };
			break;
		case QuadKind::North:
			out[0] = { x, y + 1, T };
			out[1] = { x + 1, y + 1, T };
			out[2] = { x + 1, y + 1, B };
			out[3] = { x, y + 1, B };
			break;
		case QuadKind::East:
			out[0] = { x + 1, y + 1, T };
			out[1] = { x + 1, y, T };
			out[2] = { x + 1, y, B };
			out[3] = { x + 1, y + 1, B };
			break;
		case QuadKind::South:
			// Facing south, east is on the left hand, so this wall starts at x + 1 where the north
			// wall starts at x.
			out[0] = { x + 1, y, T };
			out[1] = { x, y, T };
			out[2] = { x, y, B };
			out[3] = { x + 1, y, B };
			break;
		case QuadKind::West:
			out[0] = { x, y, T };
			out[1] = { x, y + 1, T };
			out[2] = { x, y + 1, B };
			out[3] = { x, y, B };
			break;
	}
}

}

// Works in three passes, because a vertex number depends on which corners are used in the whole
// grid: list the quads and mark their corners, number the marked corners, then write the numbers
// into the quads.
void CompileMaze( const MazeMap & map, const MazeOptions & options, MazeModel & out ) {
	MazeModel model;
	model.dimx = map.width;
	model.dimy = map.height;
	model.verticesScale = options.verticesScale;
	model.roofHeight = options.roofHeight;
	model.cells.assign( static_cast<size_t>( model.dimx ) * model.dimy, MazeGridCell() );

	CornerGrid corners;
	corners.columns = model.dimx + 1;
	corners.rows = model.dimy + 1;
	corners.number.assign( static_cast<size_t>( 2 ) * corners.columns * corners.rows, 0 );

	std::vector<Corner> quadCorners;  // four per quad, until the vertices are numbered
	const MemberRefs & m = options.members;

	for ( int row = 0; row < map.height; row++ ) {
		for ( int column = 0; column < map.width; column++ ) {
			const MazeCell kind = map.at( column, row );
			if ( kind == MazeCell::Solid ) {
				continue;
			}
			const int x = GridX( column );
			const int y = GridY( map, row );
			MazeGridCell & cell = model.cells[static_cast<size_t>( x - 1 ) * model.dimy + ( y - 1 )];

			auto add = [&]( QuadKind quadKind, int membRef, int & field ) {
				MazeQuad quad = {};
				quad.membRef = membRef;
				quad.kind = quadKind;
				quad.gridX = x;
				quad.gridY = y;
				model.quads.push_back( quad );
				// The size after the push is the 1-based quad ID, which leaves 0 free to mean no
				// quad.
				field = static_cast<int>( model.quads.size() );
				Corner c[4];
				QuadCorners( quadKind, x, y, c );
				for ( const Corner & corner : c ) {
					quadCorners.push_back( corner );
					// Quads that share a corner mark the same entry again, so it still becomes a
					// single vertex.
					corners.at( corner ) = -1;
				}
			};
			add( QuadKind::Floor, m.floorOf( kind ), cell.floor );
			add( QuadKind::Roof, m.of( Surface::Roof ), cell.roof );
			// Map rows count downwards, so row - 1 is the northern neighbour. Two open neighbours
			// get no wall between them.
			if ( !map.isOpen( column, row - 1 ) ) {
				add( QuadKind::North, m.of( Surface::North ), cell.north );
			}
			if ( !map.isOpen( column + 1, row ) ) {
				add( QuadKind::East, m.of( Surface::East ), cell.east );
			}
			if ( !map.isOpen( column, row + 1 ) ) {
				add( QuadKind::South, m.of( Surface::South ), cell.south );
			}
			if ( !map.isOpen( column - 1, row ) ) {
				add( QuadKind::West, m.of( Surface::West ), cell.west );
			}
		}
	}

	const double s = options.verticesScale;
	for ( int level = 0; level < 2; level++ ) {
		for ( int cy = 1; cy <= corners.rows; cy++ ) {
			for ( int cx = 1; cx <= corners.columns; cx++ ) {
				int & number = corners.at( { cx, cy, level } );
				if ( number == 0 ) {
					continue;
				}
				// The grid starts at s, not at 0: with s = 100, corner cx = 1 lies at x = 100 and
				// cx = 2 at x = 200.
				model.vertices.push_back( { s * cx, level == 1 ? options.roofHeight : 0.0, s * cy } );
				number = static_cast<int>( model.vertices.size() );
			}
		}
	}
	// quadCorners grew in step with quads, so quad i owns entries i * 4 to i * 4 + 3. With a
	// single open cell at (2, 2), the floor corners are numbered 1 to 4 starting south-west, and
	// its floor quad becomes 3, 4, 2, 1.
	for ( size_t i = 0; i < model.quads.size(); i++ ) {
		for ( int k = 0; k < 4; k++ ) {
			model.quads[i].vertex[k] = corners.at( quadCorners[i * 4 + k] );
		}
	}

	out = std::move( model );
}

}
