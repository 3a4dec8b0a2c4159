/*
===============================================================================

	Printer of host values.

===============================================================================
*/
#include "Printer.h"

#include <charconv>
#include <cmath>
#include <vector>

namespace runner {

// Turns host values into text appended to the caller's string. FormatValue walks lists with a
// stack of frames of its own and hands every other kind to Scalar, which passes floats on to
// FormatFloat. Text is appended as the walk goes and the byte limit is tested between pieces, so a
// value that grows too long is cut off the end again.
void FormatFloat( double v, bool exact, std::string & out ) {
	if ( std::isnan( v ) ) {
		out += "NAN";
		return;
	}
	if ( std::isinf( v ) ) {
		out += v < 0 ? "-INF" : "INF";
		return;
	}
	// fixed with 4 decimals of the largest double is 309 + 5 characters
	char buf[400];
	std::to_chars_result r = exact ? std::to_chars( buf, buf + sizeof( buf ), v )
								   : std::to_chars( buf, buf + sizeof( buf ), v, std::chars_format::fixed, 4 );
	if ( r.ec != std::errc() ) {
		out += "NAN";
		return;
	}
	// to_chars writes no terminating zero, so the text ends at r.ptr.
	out.append( buf, r.ptr );
	// The shortest form of a whole double can lack a point: 3.0 comes out as "3" and gets ".0",
	// while "0.5" and "1e+30" hold a character that is neither digit nor minus and stay as they
	// are.
	if ( exact ) {
		bool integral = true;
		for ( const char * p = buf; p < r.ptr; p++ ) {
			if ( *p != '-' && ( *p < '0' || *p > '9' ) ) {
				integral = false;
				break;
			}
		}
		if ( integral ) {
			out += ".0";
		}
	}
}

namespace {

// One open list of the walk. next and count are in steps, not entries: a property list of 3
// entries has count 6, one step for each key and each value.
struct Frame {
	MoaMmValue list;
	size_t next;
	size_t count;
	bool prop;
};

void Scalar( const standin::Host & host, const MoaMmValue & v, const PrintOptions & options, std::string & out ) {
	switch ( host.kind( v ) ) {
		case standin::ValueKind::Void:
			out += "<Void>";
			break;
		case standin::ValueKind::Integer:
			out += std::to_string( host.integerOf( v ) );
			break;
		case standin::ValueKind::Float:
			FormatFloat( host.floatOf( v ), options.exact, out );
			break;
		case standin::ValueKind::Symbol:
			out += '#';
			out += host.symbolName( v );
			break;
		case standin::ValueKind::String:
			out += '"';
			out += host.stringOf( v );
			out += '"';
			break;
		case standin::ValueKind::Object:
			out += "<Xtra child \"" + options.xtraName + "\">";
			break;
		default:
			out += "<invalid value>";
			break;
	}
}

}

bool FormatValue( const standin::Host & host, const MoaMmValue & v, const PrintOptions & options, std::string & out ) {
	// out may already hold text, so the limit and the cut back count from here.
	const size_t start = out.size();
	std::vector<Frame> stack;
	MoaMmValue current = v;
	bool haveCurrent = true;
	while ( true ) {
		if ( haveCurrent ) {
			standin::ValueKind kind = host.kind( current );
			if ( kind == standin::ValueKind::List || kind == standin::ValueKind::PropList ) {
				bool prop = kind == standin::ValueKind::PropList;
				Frame f = { current, 0, host.count( current ) * ( prop ? 2 : 1 ), prop };
				out += '[';
				// An empty list is closed at once and gets no frame.
				if ( f.count == 0 ) {
					out += f.prop ? ":]" : "]";
				} else {
					stack.push_back( f );
				}
			} else {
				Scalar( host, current, options, out );
			}
			haveCurrent = false;
		}
		// Tested after each piece, closing brackets included, so out can overshoot by one piece
		// before it is cut back; exactly maxBytes still passes.
		if ( out.size() - start > options.maxBytes ) {
			out.resize( start );
			return false;
		}
		if ( stack.empty() ) {
			return true;
		}
		Frame & top = stack.back();
		if ( top.next == top.count ) {
			out += ']';
			stack.pop_back();
			continue;
		}
		// a property list walks key, value, key, value, ...: keys may be lists too
		size_t j = top.next++;
		// [#a: 1, #b: 2] takes steps 0 to 3: key 0, value 0, key 1, value 1. Even steps are keys,
		// and the comma goes before each but the first.
		if ( !top.prop ) {
			if ( j > 0 ) {
				out += ", ";
			}
			current = host.elementAt( top.list, j );
		} else if ( j % 2 == 0 ) {
			if ( j > 0 ) {
				out += ", ";
			}
			current = host.keyAt( top.list, j / 2 );
		} else {
			out += ": ";
			current = host.elementAt( top.list, j / 2 );
		}
		haveCurrent = true;
	}
}

}
