/*
===============================================================================

	The session script's lexer: cuts one line into tokens for the parser
	(ScriptParser.cpp). The interface between the two is this file: the
	token record, LexLine, and the two questions the parser asks about a
	token (is a name a keyword, how is a token named in a message).

	A line's tokens end with one End token, at the end of the line or where
	a `--` comment begins. Tokens point into the line, which must outlive
	them. On the first fault LexLine fills the SyntaxError with the line,
	the 1-based column (in bytes) and what was expected.

===============================================================================
*/
#ifndef RUNNER_SCRIPTLEXER_H
#define RUNNER_SCRIPTLEXER_H

#include "Script.h"

#include <string>
#include <string_view>
#include <vector>

namespace runner {

enum class TokenKind {
	End,
	Ident,
	Integer,
	Float,
	String,
	Symbol,
	Punct
};

struct Token {
	TokenKind kind = TokenKind::End;
	int column = 0;
	std::string_view text;	// the source of the token; the contents of a string; a symbol's name
	double number = 0.0;	// Float
	char punct = 0;			// Punct
};

// the tokens of one line (lineNo for errors) appended to tokens, which is cleared first; false with error filled
bool LexLine( std::string_view line, int lineNo, std::vector<Token> & tokens, SyntaxError & error );

bool IsKeyword( std::string_view name );  // put, set, new, xtra, void, pi, in any case
// how a token is named in "found ...": 'x', "text", '#sym', end of line
std::string Describe( const Token & t );

}

#endif
