/*
	Reading a lists file as a movie's value() reads the compiler's output:
	every literal form, spaces and line ends anywhere, numbers back as the
	doubles written, and each fault named by line and column with nothing
	left alive in the host.
*/
#include "runner/ListsValue.h"
#include "runner/Printer.h"

#include <gtest/gtest.h>

#include <string>

using namespace runner;

namespace {

// A row with a printed text must be read and must print back as that text, and its line, column
// and message go unchecked. A row with a null printed text must fail at exactly that place with
// exactly that message.
struct Read {
	const char * text;
	const char * printed;  // with --exact; null when the text is refused
	int line;
	int column;
	const char * message;
};

const Read kReads[] = {
	{ "[#dimx: 12, #start: [#a: 437.12, #phi: -0.5], #grid: [[[:], [#floor: 3]]], #s: \"a b\", #v: VOID]\n",
		"[#dimx: 12, #start: [#a: 437.12, #phi: -0.5], #grid: [[[:], [#floor: 3]]], #s: \"a b\", #v: <Void>]", 0, 0, nullptr },
	{ "\xEF\xBB\xBF[1]", nullptr, 1, 1, "expected a value, found byte 0xEF" },	// the session strips a byte-order mark first
	{ "  [\r\n 1 ,\n\t2.5e3 ,-7, 0.1]  \r\n", "[1, 2500.0, -7, 0.1]", 0, 0, nullptr },
	{ "[]", "[]", 0, 0, nullptr },
	{ "[ : ]", "[:]", 0, 0, nullptr },
	{ "[1, 2]\n[3]", nullptr, 2, 1, "expected the end of the text after the value, found '['" },
	{ "[1, 2", nullptr, 1, 6, "expected ',' or ']' in the list, found end of the text" },
	{ "[#a: 1,\n #b 2]", nullptr, 2, 5, "expected ':' after the property, found '2'" },
	{ "[1, #b: 2]", nullptr, 1, 7, "expected ',' or ']' in the list, found ':'" },
	{ "[2147483648]", nullptr, 1, 2, "integer literal out of the 32-bit range: 2147483648" },
	{ "[1e999]", nullptr, 1, 2, "float literal out of range: 1e999" },
	{ "[1.]", nullptr, 1, 4, "expected a digit after '.', found ']'" },
	{ "[12ab]", nullptr, 1, 4, "expected the end of the number, found 'a'" },
	{ "[x]", nullptr, 1, 2, "expected a value, found 'x'" },
	{ "[\"open]", nullptr, 1, 2, "expected '\"' to close the string" },
	{ "", nullptr, 1, 1, "expected a value, found end of the text" },
	{ "[#]", nullptr, 1, 3, "expected a symbol name after '#', found ']'" },
	{ "row longer\n", nullptr, 1, 1, "expected a value, found 'r'" },
};

TEST( ListsValue, ReadsEveryLiteralAndNamesEachFault ) {
	PrintOptions print;
	print.exact = true;
	for ( const Read & r : kReads ) {
		// A host for each row, so that a value left alive is reported against the text that left
		// it.
		standin::Host host;
		MoaMmValue v;
		SyntaxError error;
		const bool read = ReadListsValue( host, r.text, v, error );
		if ( r.printed != nullptr ) {
			ASSERT_TRUE( read ) << r.text << ": " << error.message;
			std::string text;
			ASSERT_TRUE( FormatValue( host, v, print, text ) );
			EXPECT_EQ( text, r.printed );
			// The value read belongs to the caller. Without this release the check for live values
			// below would fail.
			host.release( v );
		} else {
			EXPECT_FALSE( read ) << r.text;
			// A refused text leaves v void even when elements were read before the fault, as in
			// "[1, 2", so there is nothing to release on this path.
			EXPECT_EQ( host.kind( v ), standin::ValueKind::Void ) << r.text;
			EXPECT_EQ( error.line, r.line ) << r.text;
			EXPECT_EQ( error.column, r.column ) << r.text;
			EXPECT_EQ( error.message, r.message ) << r.text;
		}
		EXPECT_TRUE( host.alive().clean() ) << r.text;
	}
}

TEST( ListsValue, RefusesNestingBeyondTheLimitWithoutExhaustingTheStack ) {
	standin::Host host;
	MoaMmValue v;
	SyntaxError error;
	const std::string deep = std::string( kMaxNesting, '[' ) + std::string( kMaxNesting, ']' );
	ASSERT_TRUE( ReadListsValue( host, deep, v, error ) ) << error.message;
	host.release( v );
	const std::string deeper = std::string( 100000, '[' );
	EXPECT_FALSE( ReadListsValue( host, deeper, v, error ) );
	// The text is all brackets, so the first one past the limit stands at column kMaxNesting + 1.
	// Reading has to stop there and not go through the remaining brackets.
	EXPECT_EQ( error.column, kMaxNesting + 1 );
	EXPECT_EQ( error.message, "lists nested too deeply (more than " + std::to_string( kMaxNesting ) + " levels)" );
	EXPECT_TRUE( host.alive().clean() );
}

}
