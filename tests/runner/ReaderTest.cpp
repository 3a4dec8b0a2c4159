/*
	The script reader: what it accepts, where it points at a fault, and that
	oversized or deeply nested input is refused instead of exhausting the
	stack.
*/
#include "runner/Script.h"

#include <gtest/gtest.h>

using namespace runner;

namespace {

// One text that must be refused, with the place and the wording of its fault.
struct Fault {
	const char * text;
	int line;
	int column;
	const char * message;  // the whole message
};

const Fault kFaults[] = {
	{ "put 1\n\n\nput 2\n\n\nput (1 + 2\n", 7, 11, "expected ')', found end of line" },
	{ "put 2147483648", 1, 5, "integer literal out of the 32-bit range: 2147483648" },
	{ "put -2147483649", 1, 5, "integer literal out of the 32-bit range: -2147483649" },
	{ "put 99999999999999999999999", 1, 5, "integer literal out of the 32-bit range: 99999999999999999999999" },
	{ "put 1e999", 1, 5, "float literal out of range: 1e999" },
	{ "put 1.", 1, 7, "expected a digit after '.'" },
	{ "put 2e+", 1, 8, "expected a digit in the exponent" },
	{ "put 12ab", 1, 7, "expected the end of the number, found 'a'" },
	{ "put \"abc", 1, 5, "expected '\"' to close the string before the end of the line" },
	{ "put #", 1, 6, "expected a symbol name after '#'" },
	{ "put 1 $ 2", 1, 7, "unexpected character '$'" },
	{ "put \xC3\xA9", 1, 5, "unexpected byte 0xC3" },
	{ "put", 1, 4, "expected an expression, found end of line" },
	{ "put 1 2", 1, 7, "expected an operator or the end of the line, found '2'" },
	{ "put [1, 2", 1, 10, "expected ',' or ']' in the list, found end of line" },
	{ "put [#a: 1, 2]", 1, 14, "expected ':', found ']'" },
	{ "put [1, #a: 2]", 1, 11, "expected ',' or ']' in the list, found ':'" },
	{ "x", 1, 2, "expected '=', found end of line" },
	{ "1 + 2", 1, 1, "expected put, an assignment or a method call" },
	{ "set put = 1", 1, 5, "expected a variable name, found 'put'" },
	{ "put = 1", 1, 5, "expected an expression, found '='" },
	{ "v.", 1, 3, "expected a method name after '.', found end of line" },
	{ "v.m", 1, 4, "expected '(', found end of line" },
	{ "x = new(v, 1)", 1, 9, "expected xtra \"NAME\" as the first argument of new, found 'v'" },
	{ "x = new(xtra Tarnwick)", 1, 14, "expected the xtra's name as a string, found 'Tarnwick'" },
	{ "x = xtra(\"Tarnwick\")", 1, 21, "expected .new(...) after xtra(\"Tarnwick\"), found end of line" },
	{ "x = xtra(\"Tarnwick\").go()", 1, 21, "expected .new(...) after xtra(\"Tarnwick\"), found '.'" },
	{ "put l[1", 1, 8, "expected ']' after the index, found end of line" },
	{ "put l[]", 1, 7, "expected an expression, found ']'" },
	{ "put m[#a: 1]", 1, 9, "expected ']' after the index, found ':'" },
	{ "l[1]", 1, 1, "expected put, an assignment or a method call" }
};

TEST( Reader, NamesLineColumnAndWhatWasExpected ) {
	for ( const Fault & f : kFaults ) {
		Script script;
		SyntaxError error;
		EXPECT_FALSE( ReadScript( f.text, script, error ) ) << f.text;
		EXPECT_EQ( error.line, f.line ) << f.text;
		EXPECT_EQ( error.column, f.column ) << f.text;
		// The message is compared whole, so rewording one in the reader means changing its row
		// here.
		EXPECT_EQ( error.message, f.message ) << f.text;
	}
}

TEST( Reader, AcceptsEveryStatementForm ) {
	// Keywords in mixed case, both line endings, calls in function and method form, chained calls
	// and chained indexes. The last line has no line end, so the end of the text must close a
	// statement too.
	const char * text =
		"-- a comment line\n"
		"\n"
		"   \t\r\n"
		"SET v = New(XTRA \"Tarnwick\", PI / 2, 1, 3, 0, 0, 0, 1, 2, 3) -- trailing comment\n"
		"w = xtra(\"tarnwick\").new()\r\n"
		"PUT -(a + 1) * 3 - -2147483648 + 1.5E-2 + 2e3 - -0.25\n"
		"getQuadList(v)\n"
		"v.setQuadDB([[1, 2, 3, 4, 101]]).x()\n"
		"put [[:], [], [#ID: 7, #quad: [[0, 0]]], [\"s\", VOID, #Sym]]\n"
		"put 1--2\n"
		"put m[#grid][x + 1][2].f()[1]";
	Script script;
	SyntaxError error;
	ASSERT_TRUE( ReadScript( text, script, error ) ) << error.line << ":" << error.column << " " << error.message;
	// The comment line and the two blank ones give no statement, which leaves 8 from 11 lines.
	ASSERT_EQ( script.statements.size(), 8u );
	EXPECT_EQ( script.statements[0].kind, StatementKind::Assign );
	EXPECT_EQ( script.statements[0].name, "v" );
	EXPECT_EQ( script.statements[0].line, 4 );
	EXPECT_EQ( script.statements[0].expr->kind, NodeKind::New );
	// The xtra's name is not among the children: PI / 2 is one argument and the eight integers
	// after it make nine.
	EXPECT_EQ( script.statements[0].expr->children.size(), 9u );
	EXPECT_EQ( script.statements[1].expr->kind, NodeKind::New );
	EXPECT_EQ( script.statements[3].kind, StatementKind::Call );
	EXPECT_EQ( script.statements[4].expr->text, "x" );	// the outer call of the chain
	// Operators of equal rank group from the left, so the root is the last '-' of the line. Its
	// right side is the literal -0.25, with the sign taken into the number and no negation node
	// around it.
	const Node & sum = *script.statements[2].expr;
	EXPECT_EQ( sum.kind, NodeKind::Binary );
	EXPECT_EQ( sum.op, '-' );
	EXPECT_EQ( sum.children[1]->kind, NodeKind::Float );
	EXPECT_EQ( sum.children[1]->number, -0.25 );
	const Node & last = *script.statements[6].expr;	 // "1--2": the comment begins at --
	EXPECT_EQ( last.kind, NodeKind::Integer );
	EXPECT_EQ( last.integer, 1 );
	const Node & element = *script.statements[7].expr;	// ((m[#grid][x + 1][2]).f())[1]
	ASSERT_EQ( element.kind, NodeKind::Index );
	EXPECT_EQ( element.children[1]->integer, 1 );
	ASSERT_EQ( element.children[0]->kind, NodeKind::Call );
	// Child 0 is what a call or an index is applied to, and child 1 of an index is the position or
	// key. Going down through child 0 therefore meets the brackets from right to left: [2], then
	// [x + 1], then [#grid].
	const Node & inner = *element.children[0]->children[0];
	ASSERT_EQ( inner.kind, NodeKind::Index );
	EXPECT_EQ( inner.children[0]->kind, NodeKind::Index );
	EXPECT_EQ( inner.children[0]->children[1]->kind, NodeKind::Binary );
	EXPECT_EQ( inner.children[0]->children[0]->children[1]->kind, NodeKind::Symbol );
}

// Multiplication binds tighter than addition, so 1 + 2 * -3 has '+' at the root and '*' as its
// right child.
TEST( Reader, PrecedenceAndNegativeLiterals ) {
	Script script;
	SyntaxError error;
	ASSERT_TRUE( ReadScript( "put 1 + 2 * -3\nput -2147483648\nput - x", script, error ) );
	const Node & e = *script.statements[0].expr;
	ASSERT_EQ( e.op, '+' );
	ASSERT_EQ( e.children[1]->op, '*' );
	EXPECT_EQ( e.children[1]->children[1]->kind, NodeKind::Integer );
	EXPECT_EQ( e.children[1]->children[1]->integer, -3 );
	// The sign has to be joined to the digits before the range check, because 2147483648 alone is
	// refused as out of range.
	EXPECT_EQ( script.statements[1].expr->integer, INT32_MIN );
	// A minus before anything but a number stays an operation, to be worked out when the script
	// runs.
	EXPECT_EQ( script.statements[2].expr->kind, NodeKind::Negate );
}

TEST( Reader, RefusesInputBeyondItsLimits ) {
	struct Case {
		std::string text;
		int line;
		// The beginning of the message; whatever follows it is left open.
		const char * start;
	};
	const Case cases[] = {
		{ "put " + std::string( kMaxNesting + 1, '[' ) + std::string( kMaxNesting + 1, ']' ), 1, "expression nested too deeply" },
		{ "put " + std::string( 1000, '(' ), 1, "expression nested too deeply" },
		{ "put" + [] { std::string s; for ( int i = 0; i <= kMaxNesting; i++ ) { s += " -"; } return s; }() + " x", 1, "expression nested too deeply" },
		{ "put 1" + [] { std::string s; for ( int i = 0; i < kMaxExprDepth; i++ ) { s += "+1"; } return s; }(), 1, "expression too long" },
		{ "put 1\nput \"" + std::string( kMaxLineBytes, 'a' ) + "\"", 2, "line too long" },
		{ std::string( kMaxScriptBytes + 1, '\n' ), 1, "script too large" }
	};
	for ( const Case & c : cases ) {
		Script script;
		SyntaxError error;
		EXPECT_FALSE( ReadScript( c.text, script, error ) );
		EXPECT_EQ( error.line, c.line );
		// Searching backwards from position 0 can match at the very start and nowhere else, which
		// makes this a test for a prefix.
		EXPECT_EQ( error.message.rfind( c.start, 0 ), 0u ) << error.message;
	}
	// just inside the limits
	Script script;
	SyntaxError error;
	// Exactly kMaxNesting levels are accepted, where the first case above has one more and is
	// refused.
	std::string nested = "put " + std::string( kMaxNesting, '[' ) + std::string( kMaxNesting, ']' );
	EXPECT_TRUE( ReadScript( nested, script, error ) ) << error.message;
}

}
