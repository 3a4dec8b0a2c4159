/*
===============================================================================

	A session script, read and checked as a whole before any of it runs.

	One statement per line: `put EXPR`, `NAME = EXPR` (or `set NAME = EXPR`),
	or a method call whose result is dropped. `--` starts a comment that runs
	to the end of the line. Keywords and names are case-insensitive; symbols
	keep the spelling they are written with.

	Expressions: 32-bit integers, floats (doubles), strings without escapes,
	symbols, VOID, PI, linear and property lists, variables, + - * / with
	the usual precedence and unary minus, method calls written m(v, ...) or
	v.m(...), elements and properties written x[i] or m[#key] (chained,
	as m[#grid][x][y]), and new view objects written new(xtra "NAME", ...)
	or xtra("NAME").new(...).

	ReadScript never runs anything and never throws: on the first fault it
	fills a SyntaxError with the 1-based line and column (in bytes) and what
	was expected. Input beyond the limits below is refused the same way, so
	that no input can exhaust the stack or memory.

===============================================================================
*/
#ifndef RUNNER_SCRIPT_H
#define RUNNER_SCRIPT_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace runner {

constexpr size_t kMaxScriptBytes = 64 * 1024 * 1024;  // whole file (read and checked, then run one line at a time)
constexpr size_t kMaxLineBytes = 64 * 1024;			  // one line, without its line end
constexpr int kMaxNesting = 100;					  // brackets, parentheses, unary minus, calls inside calls
constexpr int kMaxExprDepth = 1000;					  // depth of one expression tree, operator chains included

enum class NodeKind {
	Integer,  // integer
	Float,	  // number (PI is read as its float)
	String,	  // text
	Symbol,	  // text: the name as written, without '#'
	Void,
	Variable,  // text: the name as written
	List,	   // children: the elements
	PropList,  // children: key, value, key, value, ...
	Negate,	   // children[0]
	Binary,	   // op; children[0] op children[1]
	Call,	   // text: method name as written; children: object first, then the arguments
	New,	   // text: the xtra name; children: the arguments
	Index	   // children[0][children[1]]: an element of a list or a property of a property list
};

struct Node {
	NodeKind kind = NodeKind::Void;
	int line = 0;
	int column = 0;
	int32_t integer = 0;
	double number = 0.0;
	char op = 0;  // '+', '-', '*', '/'
	std::string text;
	std::vector<std::unique_ptr<Node>> children;
};

enum class StatementKind {
	Put,
	Assign,
	Call
};

struct Statement {
	StatementKind kind = StatementKind::Call;
	int line = 0;
	int column = 0;
	std::string name;			 // Assign: the variable as written
	std::unique_ptr<Node> expr;	 // Call: a Call or New node
};

struct Script {
	std::vector<Statement> statements;
};

struct SyntaxError {
	int line = 0;
	int column = 0;
	std::string message;  // e.g. "expected ')', found end of line"
};

// reads the whole text; false with error filled on the first fault
bool ReadScript( std::string_view text, Script & script, SyntaxError & error );
// reads the text one statement at a time, handing each to take; false with error filled on the first fault
bool ForEachStatement( std::string_view text, SyntaxError & error, const std::function<void( Statement & )> & take );

}

#endif
