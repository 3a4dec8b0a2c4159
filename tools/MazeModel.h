/*
===============================================================================

	The maze compiler: a MazeMap turned into the three lists a view object
	needs (vertex list, quad database, grid lookup list) and its grid
	parameters.

	Grid: map column c (0-based) is grid x = c + 1, map row r (0-based from
	the top) is grid y = height - r, so north (+y) is up the map and the
	grid is width by height cells. Cell (x, y) covers model x from s*x to
	s*(x + 1) and model z from s*y to s*(y + 1), s = verticesScale; floor at
	model y = 0, roof at model y = roofHeight.

	Quads, in map reading order, for every open cell: its floor, its roof,
	then a wall on each side (north, east, south, west) that faces a solid
	cell, entered in that open cell's side field. Walls belong to open cells
	only; solid cells name nothing.

	Corner order: seen from inside the cell, the four corners of every quad
	run clockwise on the stage (stage y grows downwards); a wall is listed
	top left, top right, bottom right, bottom left. So every quad the camera
	faces has a positive shoelace sum in stage coordinates.

	Vertices: only the cell corners some quad uses, floor level first, each
	level row by row from grid y = 1 up, x ascending. Numbers are 1-based.

===============================================================================
*/
#ifndef TOOLS_MAZEMODEL_H
#define TOOLS_MAZEMODEL_H

#include "MazeMap.h"

#include "standin/ListBuilders.h"

#include <cstdint>
#include <vector>

namespace tools {

enum class QuadKind : uint8_t {
	Floor,
	Roof,
	North,
	East,
	South,
	West
};

struct MazeOptions {
	double verticesScale = 100.0;  // model units per cell
	double roofHeight = 100.0;	   // model y of the roof
	MemberRefs members;
};

struct MazeVertex {
	double x, y, z;
};

struct MazeQuad {
	int vertex[4];	// 1-based vertex numbers
	int membRef;
	QuadKind kind;
	int gridX, gridY;  // the open cell it belongs to
};

// one grid cell: quad IDs, 0 for none
struct MazeGridCell {
	int north = 0, south = 0, east = 0, west = 0, floor = 0, roof = 0;

	standin::GridCellIds ids() const { return { north, south, east, west, floor, roof }; }	// in the order of kGridCellKeys
};

struct MazeModel {
	int dimx = 0;  // grid columns (map width)
	int dimy = 0;  // grid rows (map height)
	double verticesScale = 0.0;
	double roofHeight = 0.0;
	std::vector<MazeVertex> vertices;  // vertex n at [n - 1]
	std::vector<MazeQuad> quads;	   // quad ID n at [n - 1]
	std::vector<MazeGridCell> cells;   // cell (x, y) at [(x - 1) * dimy + (y - 1)]

	const MazeGridCell & cell( int x, int y ) const;
	int wallCount() const;
};

inline int GridX( int mapColumn ) { return mapColumn + 1; }
inline int GridY( const MazeMap & map, int mapRow ) { return map.height - mapRow; }
inline int MapColumn( int gridX ) { return gridX - 1; }
inline int MapRow( const MazeMap & map, int gridY ) { return map.height - gridY; }

void CompileMaze( const MazeMap & map, const MazeOptions & options, MazeModel & out );

}

#endif
