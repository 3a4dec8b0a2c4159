/*
===============================================================================

	Reading a lists file (ListsValue.h): a recursive-descent reader that
	builds host values as it goes, without a token list or a tree, so that
	the lists of the largest map (millions of characters) cost no more
	than their values.

===============================================================================
*/
#include "ListsValue.h"

#include "HeldValue.h"

#include "standin/NameFold.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <string>
#include <system_error>

namespace runner {

namespace {

// Parses one literal in a single pass over the text and turns it straight into host values.
// ReadListsValue clears its outputs and hands over to a ListsReader, whose Whole reads one value
// and insists that nothing follows it. Value picks the form by the first character, and List calls
// back into Value for each element. The methods share a byte cursor, pos, with line and lineStart,
// which have to move in step with it so that a fault can be placed. A method that returns false
// has already filled the error, so its callers just pass the false on.
const MoaMmValue kVoid = { 0, 0 };

// Plain range tests, so a byte of 0x80 or above is never a digit or part of a name, whatever the
// locale or the signedness of char.
inline bool IsDigit( char c ) { return c >= '0' && c <= '9'; }
inline bool IsNameStart( char c ) { return ( c >= 'a' && c <= 'z' ) || ( c >= 'A' && c <= 'Z' ) || c == '_'; }
inline bool IsNameChar( char c ) { return IsNameStart( c ) || IsDigit( c ); }

class ListsReader {
public:
	ListsReader( standin::Host & host, std::string_view text, SyntaxError & error ) : host( host ), text( text ), error( error ) {}
	bool Whole( MoaMmValue & out );

private:
	void Skip();
	bool At( char c ) const { return pos < text.size() && text[pos] == c; }
	bool Fail( size_t at, const std::string & message );
	bool Expected( const char * what );
	bool Value( MoaMmValue & out, int nesting );
	bool List( MoaMmValue & out, int nesting );
	bool Number( MoaMmValue & out );

	standin::Host & host;
	std::string_view text;
	SyntaxError & error;
	size_t pos = 0;
	int line = 1;
	// Byte offset where the current line begins. Whatever moves pos past a line end must update
	// this and line together.
	size_t lineStart = 0;
};

void ListsReader::Skip() {
	while ( pos < text.size() ) {
		const char c = text[pos];
		if ( c == '\n' ) {
			line++;
			lineStart = pos + 1;
		} else if ( c != ' ' && c != '\t' && c != '\r' ) {
			return;
		}
		pos++;
	}
}

// Uses line and lineStart as they stand, so at must lie on the current line: with lineStart 4, an
// at of 7 gives column 4. Returns false so that a caller can return the call itself.
bool ListsReader::Fail( size_t at, const std::string & message ) {
	error.line = line;
	error.column = static_cast<int>( at - lineStart ) + 1;
	error.message = message;
	return false;
}

bool ListsReader::Expected( const char * what ) {
	std::string found = "end of the text";
	if ( pos < text.size() ) {
		const unsigned char u = static_cast<unsigned char>( text[pos] );
		char buf[32];
		// A space (0x20) falls outside this range, so it and control or non-ASCII bytes are shown
		// in hex instead of being put raw into the message.
		if ( u >= 0x21 && u < 0x7F ) {
			std::snprintf( buf, sizeof( buf ), "'%c'", text[pos] );
		} else {
			std::snprintf( buf, sizeof( buf ), "byte 0x%02X", u );
		}
		found = buf;
	}
	return Fail( pos, std::string( "expected " ) + what + ", found " + found );
}

bool ListsReader::Whole( MoaMmValue & out ) {
	Skip();
	// Held until the rest of the text is checked: for `1 2` the 1 is already made when the 2 is
	// refused, and the holder releases it.
	HeldValue v( host );
	if ( !Value( v.v, 0 ) ) {
		return false;
	}
	Skip();
	if ( pos < text.size() ) {
		return Expected( "the end of the text after the value" );
	}
	out = v.Take();
	return true;
}

// Checks the shape of the literal by hand before converting, so `-`, `1.` and `1e` are each
// refused where the digit is lacking.
bool ListsReader::Number( MoaMmValue & out ) {
	const size_t start = pos;
	if ( At( '-' ) ) {
		pos++;
	}
	if ( pos >= text.size() || !IsDigit( text[pos] ) ) {
		return Expected( "a digit" );
	}
	bool isFloat = false;
	while ( pos < text.size() && IsDigit( text[pos] ) ) {
		pos++;
	}
	if ( At( '.' ) ) {
		isFloat = true;
		pos++;
		if ( pos >= text.size() || !IsDigit( text[pos] ) ) {
			return Expected( "a digit after '.'" );
		}
		while ( pos < text.size() && IsDigit( text[pos] ) ) {
			pos++;
		}
	}
	if ( At( 'e' ) || At( 'E' ) ) {
		isFloat = true;
		pos++;
		if ( At( '+' ) || At( '-' ) ) {
			pos++;
		}
		if ( pos >= text.size() || !IsDigit( text[pos] ) ) {
			return Expected( "a digit in the exponent" );
		}
		while ( pos < text.size() && IsDigit( text[pos] ) ) {
			pos++;
		}
	}
	// Stops `12abc` or `1.2.3` from being taken as a number with something loose behind it.
	if ( pos < text.size() && ( IsNameChar( text[pos] ) || text[pos] == '.' ) ) {
		return Expected( "the end of the number" );
	}
	const char * first = text.data() + start;
	const char * last = text.data() + pos;
	if ( isFloat ) {
		double d = 0.0;
		// from_chars reads the same digits to the same double on every platform
		const auto r = std::from_chars( first, last, d, std::chars_format::general );
		if ( r.ec != std::errc() || r.ptr != last ) {
			return Fail( start, "float literal out of range: " + std::string( first, last - first > 40 ? 40 : last - first ) );
		}
		out = host.makeFloat( d );
		return true;
	}
	int32_t i = 0;
	// from_chars reads the minus sign too, so -2147483648 is accepted while 2147483648 is refused.
	const auto r = std::from_chars( first, last, i );
	if ( r.ec != std::errc() || r.ptr != last ) {
		return Fail( start, "integer literal out of the 32-bit range: " + std::string( first, last - first > 40 ? 40 : last - first ) );
	}
	out = host.makeInteger( i );
	return true;
}

bool ListsReader::Value( MoaMmValue & out, int nesting ) {
	if ( pos >= text.size() ) {
		return Expected( "a value" );
	}
	const char c = text[pos];
	if ( c == '[' ) {
		// nesting counts the lists already open around this value. With a limit of 100, the
		// hundredth list opens at nesting 99 and the next one is refused at 100.
		if ( nesting >= kMaxNesting ) {
			return Fail( pos, "lists nested too deeply (more than " + std::to_string( kMaxNesting ) + " levels)" );
		}
		return List( out, nesting + 1 );
	}
	if ( c == '-' || IsDigit( c ) ) {
		return Number( out );
	}
	if ( c == '#' ) {
		const size_t start = ++pos;
		if ( pos >= text.size() || !IsNameStart( text[pos] ) ) {
			return Expected( "a symbol name after '#'" );
		}
		while ( pos < text.size() && IsNameChar( text[pos] ) ) {
			pos++;
		}
		out = host.makeSymbol( text.substr( start, pos - start ) );
		return true;
	}
	if ( c == '"' ) {
		// There are no escapes: the next quote ends the string, which may span lines. When none
		// follows, pos has not moved, so the error points at the opening quote.
		const size_t close = text.find( '"', pos + 1 );
		if ( close == std::string_view::npos ) {
			return Fail( pos, "expected '\"' to close the string" );
		}
		out = host.makeString( text.substr( pos + 1, close - pos - 1 ) );
		// Skip never sees line ends inside a string, so they are counted here; otherwise every
		// later error would name too early a line.
		for ( size_t i = pos; i < close; i++ ) {
			if ( text[i] == '\n' ) {
				line++;
				lineStart = i + 1;
			}
		}
		pos = close + 1;
		return true;
	}
	if ( IsNameStart( c ) ) {
		const size_t start = pos;
		while ( pos < text.size() && IsNameChar( text[pos] ) ) {
			pos++;
		}
		if ( standin::SameName( text.substr( start, pos - start ), "void" ) ) {
			out = kVoid;
			return true;
		}
		// Goes back to the start of the word, so that `[1, abc]` reports 'a' at column 5.
		pos = start;
	}
	return Expected( "a value" );
}

// [], [:], [v, ...] or [k: v, ...]; the first element tells which
bool ListsReader::List( MoaMmValue & out, int nesting ) {
	pos++;
	Skip();
	// Stays void until the first element shows which kind of list to make; after that it owns the
	// partly built list on every failing return.
	HeldValue list( host );
	if ( At( ':' ) ) {
		pos++;
		Skip();
		if ( !At( ']' ) ) {
			return Expected( "']' after '[:'" );
		}
		pos++;
		out = host.makePropList();
		return true;
	}
	if ( At( ']' ) ) {
		pos++;
		out = host.makeList();
		return true;
	}
	bool props = false;
	bool first = true;
	while ( true ) {
		// The holder releases its reference at the end of each pass, so this relies on append and
		// appendProp not taking that reference over.
		HeldValue e( host );
		if ( !Value( e.v, nesting ) ) {
			return false;
		}
		Skip();
		if ( first ) {
			// The first separator fixes the kind for the whole list: `[#a: 1, 2]` fails at the `]`
			// for want of a ':', and `[1, #a: 2]` fails at the ':'.
			props = At( ':' );
			list.v = props ? host.makePropList() : host.makeList();
			first = false;
		}
		if ( props ) {
			if ( !At( ':' ) ) {
				return Expected( "':' after the property" );
			}
			pos++;
			Skip();
			HeldValue v( host );
			if ( !Value( v.v, nesting ) ) {
				return false;
			}
			host.appendProp( list.v, e.v, v.v );
			Skip();
		} else {
			host.append( list.v, e.v );
		}
		if ( At( ']' ) ) {
			pos++;
			out = list.Take();
			return true;
		}
		if ( !At( ',' ) ) {
			return Expected( props ? "',' or ']' in the property list" : "',' or ']' in the list" );
		}
		// A comma must be followed by another element; in `[1, ]` the next Value finds ']' and
		// refuses it.
		pos++;
		Skip();
	}
}

}

bool ReadListsValue( standin::Host & host, std::string_view text, MoaMmValue & out, SyntaxError & error ) {
	out = kVoid;
	error = SyntaxError();
	ListsReader reader( host, text, error );
	return reader.Whole( out );
}

}
