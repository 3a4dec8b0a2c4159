/*
===============================================================================

	Maze map parser.

===============================================================================
*/
#include "MazeMap.h"

#include <cstdio>

namespace tools {

// Parses the text of a maze into a grid of cells with a start position and heading, and answers
// questions about that grid. ParseMazeMap splits the text into numbered lines, trims the blank
// ones at both ends, checks size, characters, row lengths and border in that order, and picks a
// start where none is marked. It builds a local map and stops at the first fault. Lookups go
// through at, which treats everything outside the grid as solid, so callers may step past an edge.
MazeCell MazeMap::at( int column, int row ) const {
	if ( column < 0 || row < 0 || column >= width || row >= height ) {
		return MazeCell::Solid;
	}
	// Row-major index: in a map 5 wide, column 3 of row 2 is cell 2 * 5 + 3 = 13.
	return cells[static_cast<size_t>( row ) * width + column];
}

bool MazeMap::isOpen( int column, int row ) const {
	return at( column, row ) != MazeCell::Solid;
}

int MazeMap::openCount() const {
	int n = 0;
	for ( MazeCell c : cells ) {
		n += c != MazeCell::Solid;
	}
	return n;
}

namespace {

struct TextLine {
	std::string_view text;
	int number;	 // 1-based
};

// The result is false every time, so a caller can record the fault and leave in one return
// statement.
bool Fail( MapError & err, int line, int column, std::string what ) {
	err.line = line;
	err.column = column;
	err.what = std::move( what );
	return false;
}

// Takes an unsigned char so that a byte such as 0xC3 prints as 0xC3 and is not sign-extended to a
// negative int.
std::string Printable( unsigned char c ) {
	char buf[16];
	if ( c >= 0x21 && c < 0x7f ) {
		std::snprintf( buf, sizeof( buf ), "'%c'", c );
	} else if ( c == ' ' ) {
		std::snprintf( buf, sizeof( buf ), "' ' (space)" );
	} else if ( c == '\t' ) {
		std::snprintf( buf, sizeof( buf ), "a tab" );
	} else {
		std::snprintf( buf, sizeof( buf ), "byte 0x%02X", c );
	}
	return buf;
}

// open cells in a straight line from (column, row), not counting it
int OpenRun( const MazeMap & map, int column, int row, int dx, int dy ) {
	// Needs no bounds check: isOpen is false outside the map, which ends the loop. From column 1
	// of "#...#" going east, columns 2 and 3 count and the result is 2.
	int n = 0;
	while ( map.isOpen( column + ( n + 1 ) * dx, row + ( n + 1 ) * dy ) ) {
		n++;
	}
	return n;
}

}

bool ParseMazeMap( std::string_view text, MazeMap & out, MapError & err ) {
	if ( text.substr( 0, 3 ) == "\xEF\xBB\xBF" ) {
		text.remove_prefix( 3 );  // a UTF-8 byte-order mark, as some editors save one
	}
	// split into lines, cutting trailing blanks; comments dropped
	std::vector<TextLine> lines;
	int lineNumber = 0;
	size_t pos = 0;
	while ( pos < text.size() ) {
		size_t end = text.find( '\n', pos );
		if ( end == std::string_view::npos ) {
			end = text.size();
		}
		std::string_view line = text.substr( pos, end - pos );
		// After a last line with no newline this is one past the end of the text, which also ends
		// the loop.
		pos = end + 1;
		lineNumber++;
		while ( !line.empty() && ( line.back() == ' ' || line.back() == '\t' || line.back() == '\r' ) ) {
			line.remove_suffix( 1 );
		}
		// Skipped only after lineNumber has counted it, so errors still give the line in the file.
		// An indented ';' is not at the front and stays as a row.
		if ( !line.empty() && line.front() == ';' ) {
			continue;
		}
		lines.push_back( { line, lineNumber } );
	}
	size_t first = 0;
	while ( first < lines.size() && lines[first].text.empty() ) {
		first++;
	}
	size_t last = lines.size();
	while ( last > first && lines[last - 1].text.empty() ) {
		last--;
	}
	if ( first == last ) {
		return Fail( err, lineNumber > 0 ? lineNumber : 1, 1, "the map has no rows" );
	}

	// the compiler's output handed back to the tools: say what it is, not that its one row is too long
	const char opening = lines[first].text.front();
	if ( opening == '[' || opening == '{' ) {
		return Fail( err, lines[first].number, 1, "compiled lists, not a map: the tools read the map the lists were compiled from" );
	}
	MazeMap map;
	map.width = static_cast<int>( lines[first].text.size() );
	map.height = static_cast<int>( last - first );
	const int firstLine = lines[first].number;
	if ( map.width > kMaxMazeSide ) {
		return Fail( err, firstLine, kMaxMazeSide + 1, "row longer than " + std::to_string( kMaxMazeSide ) + " cells" );
	}
	if ( map.height > kMaxMazeSide ) {
		// The index exists because height is above the limit here; it is the first row too many.
		return Fail( err, lines[first + kMaxMazeSide].number, 1, "more than " + std::to_string( kMaxMazeSide ) + " rows" );
	}
	map.cells.reserve( static_cast<size_t>( map.width ) * map.height );

	int startLine = 0;
	int startColumn = 0;
	for ( size_t i = first; i < last; i++ ) {
		const TextLine & line = lines[i];
		const int row = static_cast<int>( i - first );
		const int length = static_cast<int>( line.text.size() );
		if ( length == 0 ) {
			return Fail( err, line.number, 1, "blank line inside the map" );
		}
		// Stops at the shorter of the row and the map's width, so an unknown character within the
		// width is reported before a wrong row length.
		for ( int column = 0; column < length && column < map.width; column++ ) {
			MazeCell cell;
			bool start;
			double heading = 0.0;
			const char c = line.text[column];
			if ( !CellOfCharacter( c, cell, start, heading ) ) {
				return Fail( err, line.number, column + 1, "unknown character " + Printable( static_cast<unsigned char>( c ) ) + " (a cell is one of " + CellCharacters() + ")" );
			}
			if ( start ) {
				// Line numbers begin at 1, so 0 means no start mark has been seen.
				if ( startLine != 0 ) {
					return Fail( err, line.number, column + 1, "second start mark (the first is at line " + std::to_string( startLine ) + ", column " + std::to_string( startColumn ) + ")" );
				}
				startLine = line.number;
				startColumn = column + 1;
				map.startColumn = column;
				map.startRow = row;
				map.startHeading = heading;
				map.startMarked = true;
			}
			map.cells.push_back( cell );
		}
		if ( length != map.width ) {
			// The column where the row goes wrong: with 5 cells expected, a row of 3 gives column
			// 4, the first missing cell, and a row of 7 gives column 6, the first extra one.
			const int where = ( length < map.width ? length : map.width ) + 1;
			return Fail( err, line.number, where, "row of " + std::to_string( length ) + " cells; the first row (line " + std::to_string( firstLine ) + ") has " + std::to_string( map.width ) );
		}
	}

	// the walk never leaves the open cells only when the border is solid
	bool anyOpen = false;
	for ( int row = 0; row < map.height; row++ ) {
		for ( int column = 0; column < map.width; column++ ) {
			if ( !map.isOpen( column, row ) ) {
				continue;
			}
			anyOpen = true;
			if ( row == 0 || column == 0 || row == map.height - 1 || column == map.width - 1 ) {
				return Fail( err, lines[first + row].number, column + 1, "open cell on the border (the border must be solid '#')" );
			}
		}
	}
	if ( !anyOpen ) {
		return Fail( err, firstLine, 1, "the map has no open cell" );
	}

	// startMarked stays false even though a start is filled in here, so the two cases can still be
	// told apart.
	if ( !map.startMarked ) {
		for ( size_t i = 0; i < map.cells.size(); i++ ) {
			if ( map.cells[i] != MazeCell::Solid ) {
				map.startColumn = static_cast<int>( i % map.width );
				map.startRow = static_cast<int>( i / map.width );
				break;
			}
		}
		// north (-row), east, south, west: the first longest run wins
		static const int dirs[4][2] = { { 0, -1 }, { 1, 0 }, { 0, 1 }, { -1, 0 } };
		static const double headings[4] = { kHeadingNorth, kHeadingEast, kHeadingSouth, kHeadingWest };
		// Below any possible run, so a start closed in on all sides, with four runs of 0, still
		// takes the first heading, north.
		int best = -1;
		for ( int d = 0; d < 4; d++ ) {
			const int run = OpenRun( map, map.startColumn, map.startRow, dirs[d][0], dirs[d][1] );
			if ( run > best ) {
				best = run;
				map.startHeading = headings[d];
			}
		}
	}

	// Reached only when every check has passed, which is what leaves the caller's map untouched on
	// failure.
	out = std::move( map );
	return true;
}

std::string FormatMapError( const std::string & fileName, const MapError & err ) {
	return fileName + ":" + std::to_string( err.line ) + ":" + std::to_string( err.column ) + ": " + err.what;
}

}
