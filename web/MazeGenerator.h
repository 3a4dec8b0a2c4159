/*
===============================================================================

	Large test mazes: a perfect maze (one path between any two open cells)
	as map text, made by a depth-first carve from a fixed seed, so that the
	same side and seed give the same text in every build.

	Rooms are the cells at odd row and column; the carve opens the wall
	cell between two rooms. The start is the north-west room, facing along
	its open side; the exit floor is the south-east room; about one room
	in 29 has the marked floor.

===============================================================================
*/
#ifndef WEB_MAZEGENERATOR_H
#define WEB_MAZEGENERATOR_H

#include <string>

namespace web {

std::string GenerateMaze( int side, unsigned seed );  // side 5 .. 256

}

#endif
