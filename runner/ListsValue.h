/*
===============================================================================

	A lists file read into one script value, as a movie's script reads the
	compiler's output with value(): one literal, an integer, float, string,
	symbol, VOID, linear list `[a, b]` or property list `[#k: v]`, nested
	to any of them, with spaces and line ends anywhere between tokens.

	Numbers read as the session script reads them: an integer is 32 bits
	(a literal beyond is refused), anything with a decimal point or an
	exponent a double, so the compiler's shortest round-trip numbers come
	back as the very doubles it wrote.

	ReadListsValue never throws: on the first fault it fills a SyntaxError
	with the 1-based line and column (in bytes) and what was expected, and
	out stays VOID; every value it made on the way is released. On success
	out holds one reference the caller owns. Nesting beyond kMaxNesting is
	refused, so that no input can exhaust the stack.

===============================================================================
*/
#ifndef RUNNER_LISTSVALUE_H
#define RUNNER_LISTSVALUE_H

#include "Script.h"

#include "standin/Host.h"

#include <string_view>

namespace runner {

bool ReadListsValue( standin::Host & host, std::string_view text, MoaMmValue & out, SyntaxError & error );

}

#endif
