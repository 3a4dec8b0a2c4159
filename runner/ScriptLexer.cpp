/*
===============================================================================

	The session script's lexer (ScriptLexer.h): numbers, names, symbols,
	strings and punctuation of one line, a `--` comment ending it.

===============================================================================
*/
#include "ScriptLexer.h"

#include "standin/NameFold.h"

#include <charconv>
#include <cstdio>
#include <system_error>

namespace runner {

namespace {

// A word listed here is refused as a variable name by the parser, both after set and before '='.
// The built-in append is not listed, so append = 1 is an ordinary assignment.
const char * const kKeywords[] = { "put", "set", "new", "xtra", "void", "pi" };

// Plain ASCII comparisons rather than isdigit and isalpha, so the locale has no say and a negative
// char value is harmless.
inline bool IsDigit( char c ) { return c >= '0' && c <= '9'; }
inline bool IsNameStart( char c ) { return ( c >= 'a' && c <= 'z' ) || ( c >= 'A' && c <= 'Z' ) || c == '_'; }
inline bool IsNameChar( char c ) { return IsNameStart( c ) || IsDigit( c ); }

/*
===============================================================================

	Lexer: one line at a time

===============================================================================
*/

class Lexer {
public:
	Lexer( std::string_view line, int lineNo, SyntaxError & error ) : line( line ), lineNo( lineNo ), error( error ) {}
	bool Run( std::vector<Token> & tokens );

private:
	bool Fail( size_t pos, const std::string & message );
	bool Number( size_t & pos, Token & t );

	std::string_view line;
	int lineNo;
	SyntaxError & error;
};

// Turns the 0-based byte offset into the 1-based column and returns false, so that a caller can
// report and give up in one return statement.
bool Lexer::Fail( size_t pos, const std::string & message ) {
	error.line = lineNo;
	error.column = static_cast<int>( pos ) + 1;
	error.message = message;
	return false;
}

// Scans by hand first to find where the literal ends and whether it is a float, and converts
// afterwards. 12.5e3 is read as the digits 12, a fraction 5 and an exponent 3; pos ends up just
// behind it.
bool Lexer::Number( size_t & pos, Token & t ) {
	size_t start = pos;
	bool isFloat = false;
	while ( pos < line.size() && IsDigit( line[pos] ) ) {
		pos++;
	}
	// A '.' straight after digits is taken as a fraction, so 5.abs() fails here instead of
	// becoming a method call on 5.
	if ( pos < line.size() && line[pos] == '.' ) {
		isFloat = true;
		pos++;
		if ( pos >= line.size() || !IsDigit( line[pos] ) ) {
			return Fail( pos, "expected a digit after '.'" );
		}
		while ( pos < line.size() && IsDigit( line[pos] ) ) {
			pos++;
		}
	}
	// An exponent alone makes the number a float: 1e3 is Float 1000, not an integer.
	if ( pos < line.size() && ( line[pos] == 'e' || line[pos] == 'E' ) ) {
		isFloat = true;
		pos++;
		if ( pos < line.size() && ( line[pos] == '+' || line[pos] == '-' ) ) {
			pos++;
		}
		if ( pos >= line.size() || !IsDigit( line[pos] ) ) {
			return Fail( pos, "expected a digit in the exponent" );
		}
		while ( pos < line.size() && IsDigit( line[pos] ) ) {
			pos++;
		}
	}
	// Without this test 12ab would fall apart into a number and a name, and 1.2.3 into a float and
	// leftovers; both are refused at the first byte that does not belong.
	if ( pos < line.size() && ( IsNameChar( line[pos] ) || line[pos] == '.' ) ) {
		return Fail( pos, std::string( "expected the end of the number, found '" ) + line[pos] + "'" );
	}
	t.text = line.substr( start, pos - start );
	// The value of an integer is left to the parser, because the permitted range depends on
	// whether a minus stands before it. The text is enough for that, and number stays 0.
	if ( !isFloat ) {
		t.kind = TokenKind::Integer;
		return true;
	}
	t.kind = TokenKind::Float;
	// from_chars reads the same digits to the same double on every platform
	auto r = std::from_chars( t.text.data(), t.text.data() + t.text.size(), t.number, std::chars_format::general );
	// Reported at the start of the literal, unlike the faults above, which point at the offending
	// byte. 1e999 ends here.
	if ( r.ec == std::errc::result_out_of_range ) {
		return Fail( start, "float literal out of range: " + std::string( t.text.substr( 0, 40 ) ) );
	}
	if ( r.ec != std::errc() || r.ptr != t.text.data() + t.text.size() ) {
		return Fail( start, "malformed float literal" );
	}
	return true;
}

bool Lexer::Run( std::vector<Token> & tokens ) {
	size_t pos = 0;
	while ( true ) {
		// ForEachStatement cuts lines at '\n' only, so a line from a CRLF file still carries its
		// '\r'; skipping it as a blank makes both kinds of file read alike.
		while ( pos < line.size() && ( line[pos] == ' ' || line[pos] == '\t' || line[pos] == '\r' ) ) {
			pos++;
		}
		Token t;
		// Taken before the token is read, so for a string or a symbol the column is that of the
		// quote or the '#', although text leaves those out.
		t.column = static_cast<int>( pos ) + 1;
		// The comment test comes before punctuation, so 3--2 is the number 3 and a comment, while
		// 3 - -2 is a subtraction. End is pushed even for a blank line; the parser relies on a
		// last token being there.
		if ( pos >= line.size() || ( line[pos] == '-' && pos + 1 < line.size() && line[pos + 1] == '-' ) ) {
			t.kind = TokenKind::End;
			tokens.push_back( t );
			return true;
		}
		char c = line[pos];
		if ( IsDigit( c ) ) {
			if ( !Number( pos, t ) ) {
				return false;
			}
		} else if ( IsNameStart( c ) ) {
			size_t start = pos;
			while ( pos < line.size() && IsNameChar( line[pos] ) ) {
				pos++;
			}
			t.kind = TokenKind::Ident;
			t.text = line.substr( start, pos - start );
		} else if ( c == '#' ) {
			// Steps over the '#' first, so text holds the bare name and a missing name is reported
			// at the byte after the '#'.
			size_t start = ++pos;
			if ( pos >= line.size() || !IsNameStart( line[pos] ) ) {
				return Fail( pos, "expected a symbol name after '#'" );
			}
			while ( pos < line.size() && IsNameChar( line[pos] ) ) {
				pos++;
			}
			t.kind = TokenKind::Symbol;
			t.text = line.substr( start, pos - start );
		} else if ( c == '"' ) {
			// There are no escapes: the next quote ends the string, whatever stands before it. For
			// "" close is pos + 1 and the text has length 0.
			size_t close = line.find( '"', pos + 1 );
			if ( close == std::string_view::npos ) {
				return Fail( pos, "expected '\"' to close the string before the end of the line" );
			}
			t.kind = TokenKind::String;
			t.text = line.substr( pos + 1, close - pos - 1 );
			pos = close + 1;
		} else if ( c == '(' || c == ')' || c == '[' || c == ']' || c == ',' || c == ':' || c == '.' ||
			c == '+' || c == '-' || c == '*' || c == '/' || c == '=' ) {
			t.kind = TokenKind::Punct;
			t.punct = c;
			t.text = line.substr( pos, 1 );
			pos++;
		} else {
			// Unsigned, because a char of 0xC3 may be negative and would then be widened to
			// 0xFFFFFFC3 for the format. A non-ASCII letter outside a string is reported by its
			// first byte.
			unsigned char u = static_cast<unsigned char>( c );
			if ( u >= 0x21 && u < 0x7F ) {
				return Fail( pos, std::string( "unexpected character '" ) + c + "'" );
			}
			char buf[48];
			std::snprintf( buf, sizeof( buf ), "unexpected byte 0x%02X", u );
			return Fail( pos, buf );
		}
		tokens.push_back( t );
	}
}

}

bool LexLine( std::string_view line, int lineNo, std::vector<Token> & tokens, SyntaxError & error ) {
	// One vector can serve line after line. After a false return it holds the tokens before the
	// fault and no End, so it must not be given to a Parser.
	tokens.clear();
	Lexer lexer( line, lineNo, error );
	return lexer.Run( tokens );
}

bool IsKeyword( std::string_view name ) {
	for ( const char * k : kKeywords ) {
		if ( standin::SameName( name, k ) ) {
			return true;
		}
	}
	return false;
}

// how a token is named in "found ..." (built by appending: MinGW's g++ 12
// warns falsely about literal + string)
std::string Describe( const Token & t ) {
	std::string s;
	const char * open = "'";
	const char * close = "'";
	switch ( t.kind ) {
		case TokenKind::End:
			return "end of line";
		case TokenKind::Punct:
			s.append( "'" );
			s.push_back( t.punct );
			s.append( "'" );
			return s;
		case TokenKind::String:
			open = "\"";
			close = "\"";
			break;
		case TokenKind::Symbol:
			open = "'#";
			break;
		// Names and numbers keep the plain single quotes.
		default:
			break;
	}
	s.append( open );
	// Cut at 20 bytes, so that a long string does not swamp the message.
	s.append( t.text.substr( 0, 20 ) );
	if ( t.text.size() > 20 ) {
		s.append( "..." );
	}
	s.append( close );
	return s;
}

}
