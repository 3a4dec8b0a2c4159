/*
===============================================================================

	Text forms of a compiled maze.

===============================================================================
*/
#include "MazeText.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace tools {

#if defined( __EMSCRIPTEN__ )
namespace {

/*
================
ShortestDigits

Emscripten's C++ library has no floating-point to_chars; its C library's
printf and strtod round correctly, so the shortest round trip is found
as to_chars finds it: the fewest significant digits that read back as v,
of those the nearest to v. digits gets them without a point, and the
result is the decimal exponent of the first digit. v is finite and not 0.
================
*/
int ShortestDigits( double v, std::string & digits ) {
	// The longest text has a sign, 17 digits, a point and an exponent such as e-308, 24 characters
	// in all, so 64 bytes hold it.
	char buf[64];
	// Going up from one digit makes the first match the shortest. 0.25 gives "2e-01" at precision
	// 1, which reads back as 0.2, then "2.5e-01" at precision 2, which matches. Seventeen
	// significant digits are enough for any finite double, so the loop needs no failure path.
	for ( int precision = 1; precision <= 17; precision++ ) {
		std::snprintf( buf, sizeof( buf ), "%.*e", precision - 1, v );
		if ( std::strtod( buf, nullptr ) == v || precision == 17 ) {
			break;
		}
	}
	// "d.ddde+XX": the digits and the exponent
	digits.clear();
	// The walk drops the sign and the point: -12.5 is "-1.25e+01" here and leaves "125". The
	// callers put the sign back themselves.
	const char * p = buf;
	for ( ; *p != 'e'; p++ ) {
		if ( *p >= '0' && *p <= '9' ) {
			digits += *p;
		}
	}
	// p stands on the 'e', and atoi takes the sign after it, so "+01" gives 1 and "-07" gives -7.
	return std::atoi( p + 1 );
}

// the shortest round trip of v in fixed notation, without a point for a whole number, as to_chars writes it
std::string ShortestFixed( double v ) {
	// Zero has to leave before ShortestDigits, which requires a nonzero value. Since -0.0 == 0.0,
	// only signbit can tell the two apart and keep the sign for the round trip.
	if ( v == 0.0 ) {
		return std::signbit( v ) ? "-0" : "0";
	}
	std::string digits;
	const int exponent = ShortestDigits( v, digits );
	std::string text = v < 0 ? "-" : "";
	const int count = static_cast<int>( digits.size() );
	// Below 1 the first digit sits -exponent places after the point: 0.05 has digits "5" and
	// exponent -2, so one zero goes between, giving "0.05".
	if ( exponent < 0 ) {
		return text + "0." + std::string( static_cast<size_t>( -exponent - 1 ), '0' ) + digits;
	}
	// All digits lie left of the point, so zeros fill up to the units place: 370 has digits "37"
	// and exponent 2, and one zero is added.
	if ( count <= exponent + 1 ) {
		return text + digits + std::string( static_cast<size_t>( exponent + 1 - count ), '0' );
	}
	// The point falls inside the digits, after exponent + 1 of them: 12.5 has "125" and exponent
	// 1, split as "12" and "5".
	return text + digits.substr( 0, static_cast<size_t>( exponent + 1 ) ) + "." + digits.substr( static_cast<size_t>( exponent + 1 ) );
}

// the shortest round trip of v, fixed or scientific ("1e+20", "1.5e-07") whichever is shorter, fixed on a tie
std::string ShortestGeneral( double v ) {
	const std::string fixed = ShortestFixed( v );
	if ( v == 0.0 ) {
		return fixed;
	}
	std::string digits;
	const int exponent = ShortestDigits( v, digits );
	std::string scientific = v < 0 ? "-" : "";
	scientific += digits.substr( 0, 1 );
	// A single digit takes no point, so 1e20 becomes "1e+20" and not "1.e+20".
	if ( digits.size() > 1 ) {
		scientific += "." + digits.substr( 1 );
	}
	char e[16];
	// The exponent has a sign and at least two digits, and this padding counts in the length
	// comparison below.
	std::snprintf( e, sizeof( e ), "e%c%02d", exponent < 0 ? '-' : '+', exponent < 0 ? -exponent : exponent );
	scientific += e;
	// The strict comparison keeps fixed notation on a tie: 10000 and 1e+04 both have five
	// characters, so "10000" stays, while 100000 becomes "1e+05".
	return scientific.size() < fixed.size() ? scientific : fixed;
}

}
#endif

std::string FormatNumber( double v ) {
	// Infinities and NaN have no fixed notation, so they are written as 0.0 and the result is a
	// plain number whatever v is. FormatExact spells them out instead.
	if ( !std::isfinite( v ) ) {
		return "0.0";
	}
#if defined( __EMSCRIPTEN__ )
	std::string text = ShortestFixed( v );
#else
	// Fixed notation can be long: 309 digits before the point for the largest doubles, and about
	// 325 characters for the smallest. A smaller buffer would make to_chars fail for such values.
	char buf[400];
	std::to_chars_result r = std::to_chars( buf, buf + sizeof( buf ), v, std::chars_format::fixed );
	// to_chars writes no terminating zero, so the end has to come from r.ptr.
	std::string text( buf, r.ptr );
#endif
	// A whole number comes out without a point, and the suffix keeps it a float for the reader:
	// 100 becomes "100.0".
	if ( text.find( '.' ) == std::string::npos ) {
		text += ".0";
	}
	return text;
}

std::string FormatExact( double v ) {
	if ( std::isnan( v ) ) {
		return "NAN";
	}
	if ( std::isinf( v ) ) {
		return v > 0 ? "INF" : "-INF";
	}
#if defined( __EMSCRIPTEN__ )
	std::string text = ShortestGeneral( v );
#else
	char buf[64];
	std::to_chars_result r = std::to_chars( buf, buf + sizeof( buf ), v );
	std::string text( buf, r.ptr );
#endif
	// An exponent already marks a float, so "1e+20" stays as it is; adding ".0" there would spoil
	// the number. Only plain digits such as "370" get the suffix.
	if ( text.find_first_of( ".e" ) == std::string::npos ) {
		text += ".0";
	}
	return text;
}

// List order is the numbering: element i holds vertex i + 1, the number the quads refer to. Nested
// lists of plain numbers read the same in Lingo and JSON, so MazeAsLingo and MazeAsJson share this
// text and the quad list, and a change here reaches both.
std::string VertexListLiteral( const MazeModel & model ) {
	std::string s = "[";
	for ( size_t i = 0; i < model.vertices.size(); i++ ) {
		const MazeVertex & v = model.vertices[i];
		if ( i > 0 ) {
			s += ", ";
		}
		s += '[';
		s += FormatNumber( v.x );
		s += ", ";
		s += FormatNumber( v.y );
		s += ", ";
		s += FormatNumber( v.z );
		s += ']';
	}
	return s + "]";
}

std::string QuadListLiteral( const MazeModel & model ) {
	std::string s = "[";
	for ( size_t i = 0; i < model.quads.size(); i++ ) {
		const MazeQuad & q = model.quads[i];
		if ( i > 0 ) {
			s += ", ";
		}
		s += '[';
		// Each corner number brings its own separator, because the member reference always follows
		// as the fifth element.
		for ( int n : { q.vertex[0], q.vertex[1], q.vertex[2], q.vertex[3] } ) {
			s += std::to_string( n );
			s += ", ";
		}
		s += std::to_string( q.membRef );
		s += ']';
	}
	return s + "]";
}

std::string CellLiteral( const MazeGridCell & cell ) {
	// ids() follows the order of kGridCellKeys, so index k pairs an ID with its key. Changing one
	// order alone would label walls wrongly.
	const standin::GridCellIds ids = cell.ids();
	std::string s;
	for ( size_t k = 0; k < standin::kGridCellKeyCount; k++ ) {
		if ( ids[k] == 0 ) {
			continue;
		}
		// The first key written opens the bracket. Testing k would not do, since leading sides may
		// be 0 and skipped.
		s += s.empty() ? "[" : ", ";
		s += '#';
		s += standin::kGridCellKeys[k];
		s += ": ";
		s += std::to_string( ids[k] );
	}
	// Nothing written means a cell without quads. It becomes [:], Lingo's empty property list,
	// because [] would be an empty linear list.
	return s.empty() ? "[:]" : s + "]";
}

// The outer list runs over x and the inner over y, both ascending from 1, so that Lingo's 1-based
// grid[x][y] finds cell (x, y). A maze 2 wide and 3 high gives two lists of three cells.
std::string LookupListLiteral( const MazeModel & model ) {
	std::string s = "[";
	for ( int x = 1; x <= model.dimx; x++ ) {
		s += x > 1 ? ", [" : "[";
		for ( int y = 1; y <= model.dimy; y++ ) {
			if ( y > 1 ) {
				s += ", ";
			}
			s += CellLiteral( model.cell( x, y ) );
		}
		s += "]";
	}
	return s + "]";
}

namespace {

// "[#floor: 1, ...]" or "{\"floor\": 1, ...}"
std::string MembersText( const MemberRefs & m, const char * open, const char * keyOpen, const char * keyClose, const char * close ) {
	std::string s = open;
	for ( const MemberKind & k : MemberKinds() ) {
		// This tests for a first entry by length, so open has to be exactly one character, as "["
		// and "{" are.
		if ( s.size() > 1 ) {
			s += ", ";
		}
		s += keyOpen;
		s += k.name;
		s += keyClose;
		s += std::to_string( RefOf( m, k ) );
	}
	return s + close;
}

std::string MembersLiteral( const MemberRefs & m ) {
	return MembersText( m, "[", "#", ": ", "]" );
}

}

std::string MazeAsLingo( const MazeModel & model, const ViewSetup & view, const MemberRefs & members ) {
	std::string s = "[#dimx: " + std::to_string( model.dimx ) + ", #dimy: " + std::to_string( model.dimy ) +
		", #verticesScale: " + FormatNumber( model.verticesScale ) + ", #roofHeight: " + FormatNumber( model.roofHeight ) +
		", #numRaysPerView: " + std::to_string( view.numRays ) +
		", #start: [#a: " + FormatNumber( view.a ) + ", #b: " + FormatNumber( view.b ) + ", #h: " + FormatNumber( view.h ) +
		", #phi: " + FormatNumber( view.phi ) + "]" +
		", #projection: [#alpha: " + FormatNumber( view.alpha ) + ", #near: " + FormatNumber( view.nearDist ) +
		", #far: " + FormatNumber( view.farDist ) + "]" +
		", #members: " + MembersLiteral( members ) +
		", #vertices: " + VertexListLiteral( model ) +
		", #quads: " + QuadListLiteral( model ) +
		", #grid: " + LookupListLiteral( model ) + "]";
	return s + "\n";
}

std::string MazeAsSession( const MazeModel & model, const ViewSetup & view, const std::string & sourceName ) {
	std::string s;
	s += "-- Tarnwick maze " + sourceName + ": " + std::to_string( model.dimx ) + " x " + std::to_string( model.dimy ) +
		" cells, " + std::to_string( model.vertices.size() ) + " vertices, " + std::to_string( model.quads.size() ) + " quads\n";
	s += "-- camera at cell position (" + FormatNumber( view.gridX() ) + ", " + FormatNumber( view.gridY() ) + "), heading " +
		FormatNumber( view.headingDegrees() ) + " degrees; stage " + std::to_string( view.width ) + " x " + std::to_string( view.height ) + "\n";
	// The arguments are positional, so their order carries the meaning.
	s += "v = new(xtra \"Tarnwick\", " + FormatNumber( view.alpha ) + ", " + FormatNumber( view.nearDist ) + ", " +
		FormatNumber( view.farDist ) + ", " + FormatNumber( view.phi ) + ", " + FormatNumber( view.theta ) + ", " +
		FormatNumber( view.psi ) + ", " + FormatNumber( view.a ) + ", " + FormatNumber( view.b ) + ", " + FormatNumber( view.h ) + ")\n";
	s += "v.setPortParameters(" + FormatNumber( view.viewH ) + ", " + FormatNumber( view.viewV ) + ", " + FormatNumber( view.viewScale ) + ")\n";
	// long lists are built an element a line, so that every line stays short whatever the map
	s += "vertices = []\n";
	for ( const MazeVertex & v : model.vertices ) {
		s += "append(vertices, [" + FormatNumber( v.x ) + ", " + FormatNumber( v.y ) + ", " + FormatNumber( v.z ) + "])\n";
	}
	s += "v.setModelVertices(vertices)\n";
	s += "quads = []\n";
	for ( const MazeQuad & q : model.quads ) {
		s += "append(quads, [" + std::to_string( q.vertex[0] ) + ", " + std::to_string( q.vertex[1] ) + ", " + std::to_string( q.vertex[2] ) +
			", " + std::to_string( q.vertex[3] ) + ", " + std::to_string( q.membRef ) + "])\n";
	}
	s += "v.setQuadDB(quads)\n";
	s += "v.setGridParameters(" + std::to_string( model.dimx ) + ", " + std::to_string( model.dimy ) + ", " +
		FormatNumber( model.verticesScale ) + ", " + std::to_string( view.numRays ) + ")\n";
	s += "grid = []\n";
	for ( int x = 1; x <= model.dimx; x++ ) {
		// Lingo lists are held by reference, so each x needs a new list; clearing and refilling
		// one would leave every element of grid naming the same column.
		s += "column = []\n";
		for ( int y = 1; y <= model.dimy; y++ ) {
			s += "append(column, " + CellLiteral( model.cell( x, y ) ) + ")\n";
		}
		s += "append(grid, column)\n";
	}
	s += "v.setGridLookUpTable(grid)\n";
	// The script drops its own references to the lists once all of them are handed over; only v is
	// still needed, for the query below.
	s += "vertices = VOID\nquads = VOID\ncolumn = VOID\ngrid = VOID\n";
	s += "put v.getQuadList()\n";
	return s;
}

std::string MazeAsJson( const MazeModel & model, const ViewSetup & view, const MemberRefs & m ) {
	std::string s = "{\n";
	s += "  \"dimx\": " + std::to_string( model.dimx ) + ",\n";
	s += "  \"dimy\": " + std::to_string( model.dimy ) + ",\n";
	// JSON has no INF or NAN, which is why FormatNumber serves here and FormatExact would not.
	s += "  \"verticesScale\": " + FormatNumber( model.verticesScale ) + ",\n";
	s += "  \"roofHeight\": " + FormatNumber( model.roofHeight ) + ",\n";
	s += "  \"numRaysPerView\": " + std::to_string( view.numRays ) + ",\n";
	s += "  \"start\": {\"a\": " + FormatNumber( view.a ) + ", \"b\": " + FormatNumber( view.b ) + ", \"h\": " +
		FormatNumber( view.h ) + ", \"phi\": " + FormatNumber( view.phi ) + "},\n";
	s += "  \"projection\": {\"alpha\": " + FormatNumber( view.alpha ) + ", \"near\": " + FormatNumber( view.nearDist ) +
		", \"far\": " + FormatNumber( view.farDist ) + "},\n";
	s += "  \"members\": " + MembersText( m, "{", "\"", "\": ", "}" ) + ",\n";
	s += "  \"vertices\": " + VertexListLiteral( model ) + ",\n";
	s += "  \"quads\": " + QuadListLiteral( model ) + ",\n";
	s += "  \"grid\": [";
	for ( int x = 1; x <= model.dimx; x++ ) {
		s += x > 1 ? ",\n    [" : "\n    [";
		for ( int y = 1; y <= model.dimy; y++ ) {
			if ( y > 1 ) {
				s += ", ";
			}
			const standin::GridCellIds ids = model.cell( x, y ).ids();
			for ( size_t k = 0; k < standin::kGridCellKeyCount; k++ ) {
				// Unlike CellLiteral, this writes every key, zeros included, so k == 0 reliably
				// marks the opening brace and a solid cell is an object full of zeros.
				s += k == 0 ? "{\"" : ", \"";
				s += standin::kGridCellKeys[k];
				s += "\": " + std::to_string( ids[k] );
			}
			s += "}";
		}
		s += "]";
	}
	s += "\n  ]\n}\n";
	return s;
}

// No records give "-- []". The line has no newline at its end, unlike the maze texts above, so the
// caller adds one where needed.
std::string RecordsTranscriptLine( const std::vector<QuadRecord> & records ) {
	std::string s = "-- [";
	for ( size_t i = 0; i < records.size(); i++ ) {
		const QuadRecord & q = records[i];
		if ( i > 0 ) {
			s += ", ";
		}
		s += "[#ID: " + std::to_string( q.id ) + ", #quad: [";
		for ( int c = 0; c < 4; c++ ) {
			s += c > 0 ? ", [" : "[";
			// Coordinates and depth use FormatExact to match the runner's text, so large values
			// may turn scientific: a depth of 1000000.0 is written "1e+06".
			s += FormatExact( q.corner[c][0] ) + ", " + FormatExact( q.corner[c][1] ) + "]";
		}
		s += "], #depth: " + FormatExact( q.depth ) + ", #membRef: " + std::to_string( q.membRef ) + "]";
	}
	return s + "]";
}

}
