/*
===============================================================================

	A maze drawn as text: one line per row of cells, the first line the
	northmost row, one character per cell, of the kinds in MazeCells.h
	(# solid, . open, : marked floor, X exit, S ^ > v < the start facing
	north, north, east, south, west).

	Lines that begin with ';' are comments. Blank lines before the first
	and after the last row are ignored; trailing spaces, tabs and carriage
	returns are cut. Every row has the same number of cells, the border is
	solid, there is at least one open cell and at most one start.

	ParseMazeMap refuses a bad map with the line and column of the fault
	and what is wrong; the output map is then untouched. Without a start
	mark the start is the first open cell in reading order, facing along its
	longest open run.

===============================================================================
*/
#ifndef TOOLS_MAZEMAP_H
#define TOOLS_MAZEMAP_H

#include "MazeCells.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tools {

constexpr int kMaxMazeSide = 256;			  // cells per row and rows per map, at most
constexpr size_t kMaxMapBytes = 1024 * 1024;  // a map file, comments included, at most

struct MazeMap {
	int width = 0;				  // cells per row
	int height = 0;				  // rows
	std::vector<MazeCell> cells;  // row-major, row 0 northmost
	int startColumn = 0;		  // 0-based map column
	int startRow = 0;			  // 0-based map row, from the top
	double startHeading = 0.0;	  // degrees clockwise from north
	bool startMarked = false;	  // the map had a start mark

	MazeCell at( int column, int row ) const;  // Solid outside the map
	bool isOpen( int column, int row ) const;
	int openCount() const;
};

struct MapError {
	int line = 0;	 // 1-based text line
	int column = 0;	 // 1-based character column
	std::string what;
};

// false with err set when text is no valid map
bool ParseMazeMap( std::string_view text, MazeMap & out, MapError & err );

// "FILE:LINE:COL: what"
std::string FormatMapError( const std::string & fileName, const MapError & err );

}

#endif
