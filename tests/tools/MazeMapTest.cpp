/*
===============================================================================

	Maze map parser: what it refuses, where it says the fault is, and the
	start it finds; the documented cells follow the cell-kind table.

===============================================================================
*/
#include "tools/MazeMap.h"
#include "tools/SampleMaze.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

using namespace tools;

namespace {

// One refused text with the place and reason expected for it. Lines and columns count from 1, and
// comment lines are counted too.
struct BadMap {
	const char * name;
	std::string text;
	int line;
	int column;
	std::string message;  // the whole reason
};

// Ends every row with a newline, the last included, so count is exactly the number of rows.
std::string Rows( int count, const std::string & row ) {
	std::string s;
	for ( int i = 0; i < count; i++ ) {
		s += row + "\n";
	}
	return s;
}

}

TEST( MazeMap, RefusesBadMapsWithLineColumnAndReason ) {
	// Built from the tables, so a new cell kind does not mean editing each expected message. For
	// ragged rows the column is the first cell missing or too many: a row of 3 where 4 are due is
	// faulted at column 4, a row of 5 at column 5.
	const std::string cells = " (a cell is one of " + CellCharacters() + ")";  // the characters of the tables
	const BadMap cases[] = {
		{ "ragged short row", "####\n#..#\n###\n####\n", 3, 4, "row of 3 cells; the first row (line 1) has 4" },
		{ "ragged long row", "####\n#..##\n####\n", 2, 5, "row of 5 cells; the first row (line 1) has 4" },
		{ "unknown character", "####\n#.q#\n####\n", 2, 3, "unknown character 'q'" + cells },
		{ "space inside a row", "#####\n#. .#\n#####\n", 2, 3, "unknown character ' ' (space)" + cells },
		{ "non-ASCII byte", "####\n#.\xc3#\n####\n", 2, 3, "unknown character byte 0xC3" + cells },
		{ "no open cell", "###\n###\n###\n", 1, 1, "the map has no open cell" },
		{ "open cell on the north border", "#.##\n#..#\n####\n", 1, 2, "open cell on the border (the border must be solid '#')" },
		{ "open cell on the east border", "####\n#...\n####\n", 2, 4, "open cell on the border (the border must be solid '#')" },
		{ "start on the border", "####\n#..#\n##>#\n", 3, 3, "open cell on the border (the border must be solid '#')" },
		{ "two starts", "######\n#S..>#\n######\n", 2, 5, "second start mark (the first is at line 2, column 2)" },
		{ "blank line inside", "####\n#..#\n\n####\n", 3, 1, "blank line inside the map" },
		{ "empty text", "", 1, 1, "the map has no rows" },
		{ "comments only", "; nothing here\n\n", 2, 1, "the map has no rows" },
		{ "comment lines still count", "; a maze\n####\n#.?#\n####\n", 3, 3, "unknown character '?'" + cells },
		{ "too wide", Rows( 3, std::string( kMaxMazeSide + 1, '#' ) ), 1, kMaxMazeSide + 1, "row longer than 256 cells" },
		{ "too tall", Rows( kMaxMazeSide + 1, "###" ), kMaxMazeSide + 1, 1, "more than 256 rows" },
		{ "the compiler's lists", "; lists\n[#dimx: 3, #dimy: 1, #vertices: [" + std::string( 300, '1' ) + "]]\n", 2, 1, "compiled lists, not a map: the tools read the map the lists were compiled from" },
		{ "the compiler's JSON", "{\n  \"dimx\": 3,\n", 1, 1, "compiled lists, not a map: the tools read the map the lists were compiled from" },
		{ "a row that opens with a bracket", "####\n[..#\n####\n", 2, 1, "unknown character '['" + cells }
	};
	for ( const BadMap & c : cases ) {
		MazeMap map;
		// A value no parse would give, to show that a refused text leaves the caller's map
		// untouched.
		map.width = -7;
		MapError err;
		EXPECT_FALSE( ParseMazeMap( c.text, map, err ) ) << c.name;
		EXPECT_EQ( err.line, c.line ) << c.name;
		EXPECT_EQ( err.column, c.column ) << c.name;
		EXPECT_EQ( err.what, c.message ) << c.name;
		EXPECT_EQ( map.width, -7 ) << c.name << ": the output map is left alone";
	}
}

TEST( MazeMap, FormatsErrorsAsFileLineColumn ) {
	MapError err;
	err.line = 4;
	err.column = 12;
	err.what = "the map has no open cell";
	EXPECT_EQ( FormatMapError( "mazes/a.txt", err ), "mazes/a.txt:4:12: the map has no open cell" );
}

TEST( MazeMap, ReadsCellsIgnoringCommentsBlanksAndLineEnds ) {
	// Mixes CRLF and LF line ends, spaces and a tab after rows, and blank lines before and after
	// the map. Blank lines are accepted there, while one between rows is refused.
	const std::string text = "; a comment\r\n\n#####  \r\n#.:X#\t\r\n#####\r\n\n\n";
	MazeMap map;
	MapError err;
	ASSERT_TRUE( ParseMazeMap( text, map, err ) ) << err.what;
	EXPECT_EQ( map.width, 5 );
	EXPECT_EQ( map.height, 3 );
	EXPECT_EQ( map.at( 1, 1 ), MazeCell::Open );
	EXPECT_EQ( map.at( 2, 1 ), MazeCell::Marked );
	EXPECT_EQ( map.at( 3, 1 ), MazeCell::Exit );
	EXPECT_EQ( map.at( 0, 1 ), MazeCell::Solid );
	// Outside the map reads as solid, so a caller may look one step past the edge without a bounds
	// check.
	EXPECT_EQ( map.at( -1, 1 ), MazeCell::Solid );
	// Open, marked and exit cells all count as open.
	EXPECT_EQ( map.openCount(), 3 );
}

TEST( MazeMap, StartMarksGiveCellAndHeading ) {
	const struct {
		char mark;
		double heading;
	} cases[] = {
		{ 'S', kHeadingNorth }, { '^', kHeadingNorth }, { '>', kHeadingEast }, { 'v', kHeadingSouth }, { '<', kHeadingWest }
	};
	for ( const auto & c : cases ) {
		std::string text = "#####\n#...#\n#...#\n#####\n";
		// A row takes 6 characters with its newline, so index 6 + 2 falls on the third cell of the
		// second row.
		text[6 + 2] = c.mark;  // row 1, column 2 (0-based)
		MazeMap map;
		MapError err;
		ASSERT_TRUE( ParseMazeMap( text, map, err ) ) << c.mark << ": " << err.what;
		EXPECT_TRUE( map.startMarked );
		EXPECT_EQ( map.startColumn, 2 ) << c.mark;
		EXPECT_EQ( map.startRow, 1 ) << c.mark;
		EXPECT_EQ( map.startHeading, c.heading ) << c.mark;
		// The mark gives only the start; the cell under it reads as plain open floor.
		EXPECT_EQ( map.at( 2, 1 ), MazeCell::Open ) << c.mark;
	}
}

// The first open cell is found row by row: in the third map that is column 2 of row 1, not column
// 1 of row 2. The heading is then the direction with the most open cells ahead. In the second map
// south has 2 and the others none, so south wins; equal runs are settled in the order the cases
// note.
TEST( MazeMap, WithoutStartMarkFacesTheLongestRunFromTheFirstOpenCell ) {
	const struct {
		const char * text;
		int column, row;
		double heading;
	} cases[] = {
		{ "#####\n#...#\n#####\n", 1, 1, kHeadingEast },
		{ "###\n#.#\n#.#\n#.#\n###\n", 1, 1, kHeadingSouth },
		{ "#####\n##..#\n#...#\n#####\n", 2, 1, kHeadingEast },	 // east and south both run 1: north, east first
		{ "###\n#.#\n###\n", 1, 1, kHeadingNorth }				 // nowhere to go
	};
	for ( const auto & c : cases ) {
		MazeMap map;
		MapError err;
		ASSERT_TRUE( ParseMazeMap( c.text, map, err ) ) << c.text << err.what;
		EXPECT_FALSE( map.startMarked );
		EXPECT_EQ( map.startColumn, c.column ) << c.text;
		EXPECT_EQ( map.startRow, c.row ) << c.text;
		EXPECT_EQ( map.startHeading, c.heading ) << c.text;
	}
}

TEST( MazeMap, BuiltInSampleIsAValidMap ) {
	MazeMap map;
	MapError err;
	ASSERT_TRUE( ParseMazeMap( SampleMazeText(), map, err ) ) << FormatMapError( "<sample>", err );
	EXPECT_TRUE( map.startMarked );
	EXPECT_GT( map.openCount(), 20 );
}

// the maze format's documentation lists the cells and member options of the cell-kind table, in its order
TEST( MazeMap, DocumentedCellsAndMembersFollowTheTable ) {
	// The macro has to be a string literal, as the path is joined to it at compile time.
	std::ifstream doc( TARNWICK_SOURCE_DIR "/docs/maze-format.md" );
	ASSERT_TRUE( doc.good() );
	std::string cells;
	std::string members;
	std::string line;
	bool inCells = false;
	while ( std::getline( doc, line ) ) {
		// The space in the prefix keeps deeper headings such as "### " from matching, so a
		// subsection stays part of its "## " section.
		if ( line.rfind( "## ", 0 ) == 0 ) {
			inCells = line == "## Cells";
		}
		// Keeps table rows whose first column opens with a code span, and lines with an option
		// span in a column. Options are gathered from the whole document, cells from their own
		// section only.
		if ( line.rfind( "| `", 0 ) != 0 && line.find( "| `--" ) == std::string::npos ) {
			continue;
		}
		const size_t start = line.find( '`' );
		const std::string first = line.substr( start, line.find( " |", start ) - start );  // the first column
		if ( first.rfind( "`--", 0 ) == 0 ) {
			// Takes the last column as the default. For a row ending in "| 12 |", last is the bar
			// before 12, the text starts 2 further on, and taking 4 off the remaining 6 characters
			// leaves "12". This needs the row to end exactly in " |", with no trailing blanks.
			const size_t last = line.rfind( "| ", line.size() - 3 );
			members += first.substr( 1, first.size() - 2 ) + "=" + line.substr( last + 2, line.size() - last - 4 ) + " ";
		} else if ( inCells ) {
			for ( size_t i = 0; i + 2 < first.size(); i++ ) {
				// Picks out code spans of one character, so "`a`, `b`" gives "a b", spaced as
				// CellCharacters() spaces them.
				if ( first[i] == '`' && first[i + 2] == '`' ) {
					cells += cells.empty() ? "" : " ";
					cells += first[i + 1];
					// Steps over the closing backtick. Otherwise, in "`a`,`b`" it would pair with
					// the next opening one and the comma would be taken for a cell.
					i += 2;
				}
			}
		}
	}
	EXPECT_EQ( cells, CellCharacters() );
	std::string expected;
	for ( const MemberKind & k : MemberKinds() ) {
		// Each entry ends in a space, as those gathered above do, so the strings compare whole: a
		// missing row, another order or a changed default fails the test.
		expected += std::string( "--" ) + k.name + "-member=" + std::to_string( k.defaultMember ) + " ";
	}
	EXPECT_EQ( members, expected );
}

// the README's line on maze maps names every cell character and start mark of the tables
TEST( MazeMap, TheReadmeNamesEveryCellCharacter ) {
	std::ifstream readme( TARNWICK_SOURCE_DIR "/README.md" );
	ASSERT_TRUE( readme.good() );
	std::string item;  // the list item "- Maze maps: ...", with its continuation lines
	std::string line;
	while ( std::getline( readme, line ) ) {
		// Lines indented by two spaces belong to the item once it has begun; before that they are
		// passed over.
		if ( line.rfind( "- Maze maps:", 0 ) == 0 || ( !item.empty() && line.rfind( "  ", 0 ) == 0 ) ) {
			item += line + " ";
		} else if ( !item.empty() ) {
			// The first line without that indent, a blank one included, ends the item, so
			// characters named further down the README do not count.
			break;
		}
	}
	ASSERT_FALSE( item.empty() ) << "README: no item \"- Maze maps:\"";
	line = item;
	for ( const CellKind & k : kCellKinds ) {
		// The backticks are part of the search, so a cell character that merely occurs in the
		// prose is not enough.
		EXPECT_NE( line.find( std::string( "`" ) + k.character + "`" ), std::string::npos ) << "README does not name '" << k.character << "': " << line;
	}
	for ( const StartMark & s : kStartMarks ) {
		EXPECT_NE( line.find( s.character ), std::string::npos ) << "README does not name the start mark '" << s.character << "': " << line;
	}
}
