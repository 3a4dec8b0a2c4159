/*
===============================================================================

	Reading a session script: a recursive-descent parser that makes one
	statement of the tokens of one line (ScriptLexer.h cuts them).

	Every recursion of the parser passes through ParseUnary or a bracket,
	both of which count nesting, and every node it builds knows the depth of
	its tree, so both the parser and everything that later walks the tree
	recurse a bounded number of times.

===============================================================================
*/
#include "Script.h"
#include "ScriptLexer.h"

#include "standin/NameFold.h"

#include <charconv>
#include <system_error>

namespace runner {

namespace {

// the double nearest to pi
constexpr double kPi = 3.141592653589793;

/*
===============================================================================

	Parser: one statement from the tokens of one line

===============================================================================
*/

typedef std::unique_ptr<Node> NodePtr;

// Builds one statement by recursive descent: Statement picks the form, then Expr, Term, Unary,
// Postfix and Primary follow as ever tighter levels of the grammar. A method that returns a
// NodePtr gives null on a fault, after Fail has recorded it, and its callers pass the null
// straight up. One Parser serves one line, so pos and nesting start at zero and need no repair
// once a fault has ended the parse.
class Parser {
public:
	// Keeps references to tokens and error, so both must outlive the parser. The tokens must end
	// with an End token, because Peek falls back on the last one and Next relies on it to stop.
	Parser( const std::vector<Token> & tokens, int lineNo, SyntaxError & error ) : tokens( tokens ), lineNo( lineNo ), error( error ) {}
	// false on a fault; true with statement.expr null for an empty line
	bool Statement( runner::Statement & statement );

private:
	const Token & Peek( size_t ahead = 0 ) const;
	bool IsPunct( char c, size_t ahead = 0 ) const;
	void Next() {
		if ( tokens[pos].kind != TokenKind::End ) { pos++; }
	}
	bool Fail( const Token & at, const std::string & message );
	bool Expected( const std::string & what );
	bool Expect( char c );
	NodePtr Make( NodeKind kind, const Token & at ) const;
	bool Deeper( const Token & at );
	bool Grow( NodePtr & node, int childDepth, int & depth, const Token & at );
	NodePtr Close( NodePtr node, char close, const char * what, int childDepth, int & depth, const Token & at );
	bool IntegerLiteral( const Token & t, bool negative, const Token & at, int32_t & value );

	NodePtr BinaryLevel( int & depth, const char * ops, NodePtr ( Parser::*operand )( int & ) );
	NodePtr Expr( int & depth );
	NodePtr Term( int & depth );
	NodePtr Unary( int & depth );
	NodePtr Postfix( int & depth );
	NodePtr Element( NodePtr of, int & depth );
	NodePtr Primary( int & depth );
	NodePtr ListLiteral( int & depth );
	NodePtr NewObject( int & depth );
	NodePtr XtraNew( int & depth );
	bool Arguments( Node & call, int & depth );
	bool ExprList( Node & node, int & depth );
	NodePtr Negative( const Token & minus );

	const std::vector<Token> & tokens;
	// Index of the next unread token. Next refuses to pass End, so this stays a valid index for
	// the whole parse.
	size_t pos = 0;
	int lineNo;
	// Brackets and unary minuses still open around the current token. Deeper raises it, and the
	// method that finishes the construct lowers it again.
	int nesting = 0;
	SyntaxError & error;
};

// A look past the last token gives that last token, the End, so a caller may look one ahead
// without checking the length first.
const Token & Parser::Peek( size_t ahead ) const {
	size_t i = pos + ahead;
	return i < tokens.size() ? tokens[i] : tokens.back();
}

bool Parser::IsPunct( char c, size_t ahead ) const {
	const Token & t = Peek( ahead );
	return t.kind == TokenKind::Punct && t.punct == c;
}

// Keeps only the first fault: the innermost method reports first, and a later, vaguer report from
// a caller must not replace it. Always returns false, so that callers can return the call itself.
bool Parser::Fail( const Token & at, const std::string & message ) {
	if ( error.message.empty() ) {
		error.line = lineNo;
		error.column = at.column;
		error.message = message;
	}
	return false;
}

// Reports at the current token, so it must be called before that token is passed.
bool Parser::Expected( const std::string & what ) {
	return Fail( Peek(), "expected " + what + ", found " + Describe( Peek() ) );
}

bool Parser::Expect( char c ) {
	if ( !IsPunct( c ) ) {
		return Expected( std::string( "'" ) + c + "'" );
	}
	Next();
	return true;
}

// The node takes its line and column from the given token, which for an operator is the operator
// and not its left operand.
NodePtr Parser::Make( NodeKind kind, const Token & at ) const {
	NodePtr n( new Node );
	n->kind = kind;
	n->line = lineNo;
	n->column = at.column;
	return n;
}

// The count goes up even when the limit is passed, which does no harm because the parse ends
// there. On success the caller owes one decrement, or later constructs on the same line would seem
// nested deeper than they are.
bool Parser::Deeper( const Token & at ) {
	if ( ++nesting > kMaxNesting ) {
		return Fail( at, "expression nested too deeply (more than " + std::to_string( kMaxNesting ) + " levels)" );
	}
	return true;
}

// a node over a child of childDepth: keeps depth, refuses a tree beyond the limit
bool Parser::Grow( NodePtr & node, int childDepth, int & depth, const Token & at ) {
	// Here depth is a running maximum, and a parent is one level above its deepest child. A leaf
	// has depth 1, so 1 + 2 has depth 2 and 1 + 2 + 3 has depth 3.
	if ( childDepth + 1 > depth ) {
		depth = childDepth + 1;
	}
	// A long chain such as 1 + 1 + 1 never raises nesting, as BinaryLevel reads it in a loop, yet
	// its tree leans left and gains a level with each operator. Only this check bounds it.
	if ( depth > kMaxExprDepth ) {
		node.reset();
		return Fail( at, "expression too long (more than " + std::to_string( kMaxExprDepth ) + " levels of operators)" );
	}
	return true;
}

// an integer token as a 32-bit value, negated after a unary minus (at: where the literal begins)
bool Parser::IntegerLiteral( const Token & t, bool negative, const Token & at, int32_t & value ) {
	int64_t v = 0;
	auto r = std::from_chars( t.text.data(), t.text.data() + t.text.size(), v );
	// The value is read into 64 bits, so 2147483648 can be held and compared with either limit;
	// digits too many even for 64 bits come back as an error code. Only the first 40 characters
	// are quoted, to keep the message short.
	if ( r.ec != std::errc() || v > ( negative ? 2147483648LL : 2147483647LL ) ) {
		return Fail( at, std::string( "integer literal out of the 32-bit range: " ) + ( negative ? "-" : "" ) + std::string( t.text.substr( 0, 40 ) ) );
	}
	// Negating before the narrowing matters for 2147483648, which fits 32 bits only as
	// -2147483648.
	value = static_cast<int32_t>( negative ? -v : v );
	return true;
}

// the bracket that closes a construct opened at `at` (one nesting level out), then the node's depth
NodePtr Parser::Close( NodePtr node, char close, const char * what, int childDepth, int & depth, const Token & at ) {
	// Undoes the Deeper of the method that opened the bracket, so Close may be called only after a
	// Deeper that succeeded.
	nesting--;
	if ( !IsPunct( close ) ) {
		Expected( what );
		return nullptr;
	}
	Next();
	if ( !Grow( node, childDepth, depth, at ) ) {
		return nullptr;
	}
	return node;
}

// Chooses between put, an assignment and a call by looking at the first token or two, then insists
// that the expression uses up the line. The type is written runner::Statement because inside the
// class the plain name means this method.
bool Parser::Statement( runner::Statement & statement ) {
	const Token & first = Peek();
	statement.line = lineNo;
	statement.column = first.column;
	if ( first.kind == TokenKind::End ) {
		return true;
	}
	int depth = 0;
	// Tested before the assignment form, so put = 3 is read as a put with a missing expression and
	// not as a variable called put.
	if ( first.kind == TokenKind::Ident && standin::SameName( first.text, "put" ) ) {
		Next();
		statement.kind = StatementKind::Put;
		statement.expr = Expr( depth );
	} else if ( ( first.kind == TokenKind::Ident && standin::SameName( first.text, "set" ) ) ||
		( first.kind == TokenKind::Ident && !IsKeyword( first.text ) && IsPunct( '=', 1 ) ) ) {
		// Both spellings of an assignment, set x = 1 and x = 1, meet after this step with the
		// variable name as the current token.
		if ( standin::SameName( first.text, "set" ) ) {
			Next();
			if ( Peek().kind != TokenKind::Ident || IsKeyword( Peek().text ) ) {
				return Expected( "a variable name" );
			}
		}
		statement.kind = StatementKind::Assign;
		statement.name = std::string( Peek().text );
		Next();
		if ( !Expect( '=' ) ) {
			return false;
		}
		statement.expr = Expr( depth );
	} else {
		statement.kind = StatementKind::Call;
		statement.expr = Expr( depth );
		// The whole expression is parsed before its kind is judged, so x.m(1) passes but x.m(1) +
		// 2 is refused, its top node being a Binary. A null expression is left for the check
		// below, as its fault is already recorded.
		if ( statement.expr != nullptr && statement.expr->kind != NodeKind::Call && statement.expr->kind != NodeKind::New ) {
			// A lone name is most likely an unfinished assignment, so the message asks for the '='
			// at the end of the line.
			if ( statement.expr->kind == NodeKind::Variable && Peek().kind == TokenKind::End ) {
				return Expected( "'='" );
			}
			return Fail( first, "expected put, an assignment or a method call" );
		}
	}
	if ( statement.expr == nullptr ) {
		return false;
	}
	// Expr stops at the first token it cannot use. Without this check put 1 2 would print 1 and
	// silently drop the rest.
	if ( Peek().kind != TokenKind::End ) {
		return Expected( "an operator or the end of the line" );
	}
	return true;
}

/*
================
Parser::BinaryLevel

One left-associative level of binary operators: operands read by operand,
joined by any of the two operator characters in ops.
================
*/
NodePtr Parser::BinaryLevel( int & depth, const char * ops, NodePtr ( Parser::*operand )( int & ) ) {
	// The loop folds each new operand into lhs, so 8 - 3 - 2 becomes (8 - 3) - 2 and gives 3.
	// Recursion on the right side would group it as 8 - (3 - 2) and give 7.
	NodePtr lhs = ( this->*operand )( depth );
	// Both ops[0] and ops[1] are read, so ops must name two operators.
	while ( lhs != nullptr && ( IsPunct( ops[0] ) || IsPunct( ops[1] ) ) ) {
		const Token & op = Peek();
		Next();
		// The right operand is measured on its own, because depth still holds the depth of the
		// tree built so far.
		int rhsDepth = 0;
		NodePtr rhs = ( this->*operand )( rhsDepth );
		if ( rhs == nullptr ) {
			return nullptr;
		}
		NodePtr n = Make( NodeKind::Binary, op );
		n->op = op.punct;
		n->children.push_back( std::move( lhs ) );
		n->children.push_back( std::move( rhs ) );
		int d = depth > rhsDepth ? depth : rhsDepth;
		if ( !Grow( n, d, depth, op ) ) {
			return nullptr;
		}
		lhs = std::move( n );
	}
	return lhs;
}

NodePtr Parser::Expr( int & depth ) {
	return BinaryLevel( depth, "+-", &Parser::Term );
}

// Expr uses this as its operand, which is why 1 + 2 * 3 groups as 1 + (2 * 3).
NodePtr Parser::Term( int & depth ) {
	return BinaryLevel( depth, "*/", &Parser::Unary );
}

// a minus written straight before a number is part of the literal, so that
// -2147483648 can be written and 2147483648 cannot
NodePtr Parser::Negative( const Token & minus ) {
	const Token & t = Peek();
	NodePtr n;
	// A float needs no range check, and the caller has made sure that anything else here is an
	// integer.
	if ( t.kind == TokenKind::Float ) {
		n = Make( NodeKind::Float, minus );
		n->number = -t.number;
	} else {
		int32_t v = 0;
		if ( !IntegerLiteral( t, true, minus, v ) ) {
			return nullptr;
		}
		n = Make( NodeKind::Integer, minus );
		n->integer = v;
	}
	Next();
	return n;
}

NodePtr Parser::Unary( int & depth ) {
	if ( !IsPunct( '-' ) ) {
		return Postfix( depth );
	}
	const Token & minus = Peek();
	Next();
	// The sign and the number make a single leaf of depth 1. For any other operand Grow sets the
	// depth from zero.
	depth = 0;
	// Only the kind of the next token counts, so a space between the minus and the number changes
	// nothing. In a - 1 the minus never gets here, since BinaryLevel has taken it as an operator.
	if ( Peek().kind == TokenKind::Integer || Peek().kind == TokenKind::Float ) {
		depth = 1;
		return Negative( minus );
	}
	// A run of minuses before a name or a bracket recurses here without opening any bracket, so
	// each one must count as a level of its own.
	if ( !Deeper( minus ) ) {
		return nullptr;
	}
	int d = 0;
	// Postfix lies below Unary, so in -x.m(1) the call is made first and its result is negated.
	NodePtr operand = Unary( d );
	nesting--;
	if ( operand == nullptr ) {
		return nullptr;
	}
	NodePtr n = Make( NodeKind::Negate, minus );
	n->children.push_back( std::move( operand ) );
	if ( !Grow( n, d, depth, minus ) ) {
		return nullptr;
	}
	return n;
}

// calls written v.m(...) and elements written x[i], in any order and number
NodePtr Parser::Postfix( int & depth ) {
	// The loop feeds each result back in as the receiver of the next step, so x.a(1)[2].b() is
	// read from left to right.
	NodePtr n = Primary( depth );
	while ( n != nullptr && ( IsPunct( '.' ) || IsPunct( '[' ) ) ) {
		if ( IsPunct( '[' ) ) {
			n = Element( std::move( n ), depth );
			continue;
		}
		Next();
		const Token & name = Peek();
		if ( name.kind != TokenKind::Ident ) {
			Expected( "a method name after '.'" );
			return nullptr;
		}
		Next();
		NodePtr call = Make( NodeKind::Call, name );
		call->text = std::string( name.text );
		// The receiver goes in as the first child, before the arguments, so x.m(1) and m(x, 1)
		// give the same shape of node.
		call->children.push_back( std::move( n ) );
		// Starts from the receiver's depth, as Arguments only ever raises it. Starting from zero
		// would lose the depth of a long chain of calls.
		int d = depth;
		if ( !Arguments( *call, d ) || !Grow( call, d, depth, name ) ) {
			return nullptr;
		}
		n = std::move( call );
	}
	return n;
}

// of[expr]: one nesting level for the brackets
NodePtr Parser::Element( NodePtr of, int & depth ) {
	const Token & open = Peek();
	// Taken before the index is parsed, since x[y[z[1]]] recurses through Expr once for each
	// bracket. Close gives the level back on success.
	if ( !Deeper( open ) ) {
		return nullptr;
	}
	Next();
	int d = 0;
	NodePtr key = Expr( d );
	if ( key == nullptr ) {
		nesting--;
		return nullptr;
	}
	NodePtr n = Make( NodeKind::Index, open );
	n->children.push_back( std::move( of ) );
	n->children.push_back( std::move( key ) );
	return Close( std::move( n ), ']', "']' after the index", d > depth ? d : depth, depth, open );
}

/*
================
Parser::ExprList

expr {, expr}, appended to node's children; depth becomes the deepest. A
List node whose first element is followed by ':' becomes a PropList, and
then every element is a pair key: value.
================
*/
bool Parser::ExprList( Node & node, int & depth ) {
	bool first = true;
	while ( true ) {
		int d = 0;
		NodePtr e = Expr( d );
		if ( e == nullptr ) {
			return false;
		}
		depth = d > depth ? d : depth;
		node.children.push_back( std::move( e ) );
		// Only the first element can turn the list into a property list, and the ':' is left for
		// the check below to consume. In the arguments of a call the node is no List, so a ':'
		// there ends the list and the closing bracket is reported missing.
		if ( first && node.kind == NodeKind::List && IsPunct( ':' ) ) {
			node.kind = NodeKind::PropList;
		}
		first = false;
		// Each round adds a key and then its value, so a PropList has an even number of children.
		// Session::Eval steps through them in pairs and depends on this.
		if ( node.kind == NodeKind::PropList ) {
			if ( !Expect( ':' ) ) {
				return false;
			}
			NodePtr v = Expr( d );
			if ( v == nullptr ) {
				return false;
			}
			depth = d > depth ? d : depth;
			node.children.push_back( std::move( v ) );
		}
		if ( !IsPunct( ',' ) ) {
			return true;
		}
		Next();
	}
}

// ( [expr {, expr}] ), appended to call's children; depth becomes the deepest
bool Parser::Arguments( Node & call, int & depth ) {
	const Token & open = Peek();
	if ( !Expect( '(' ) ) {
		return false;
	}
	if ( !Deeper( open ) ) {
		return false;
	}
	// An empty pair of brackets skips ExprList, which demands at least one expression. A trailing
	// comma as in m(1,) is therefore a fault.
	if ( !IsPunct( ')' ) && !ExprList( call, depth ) ) {
		return false;
	}
	nesting--;
	return Expect( ')' );
}

NodePtr Parser::Primary( int & depth ) {
	const Token & t = Peek();
	// Every leaf has depth 1; the cases that build larger nodes raise it through Grow, and a
	// bracketed expression sets it afresh.
	depth = 1;
	NodePtr n;
	switch ( t.kind ) {
		case TokenKind::Integer: {
			int32_t v = 0;
			if ( !IntegerLiteral( t, false, t, v ) ) {
				return nullptr;
			}
			n = Make( NodeKind::Integer, t );
			n->integer = v;
			Next();
			return n;
		}
		case TokenKind::Float:
			n = Make( NodeKind::Float, t );
			n->number = t.number;
			Next();
			return n;
		case TokenKind::String:
			n = Make( NodeKind::String, t );
			n->text = std::string( t.text );
			Next();
			return n;
		case TokenKind::Symbol:
			n = Make( NodeKind::Symbol, t );
			n->text = std::string( t.text );
			Next();
			return n;
		case TokenKind::Ident:
			if ( standin::SameName( t.text, "void" ) ) {
				n = Make( NodeKind::Void, t );
				Next();
				return n;
			}
			if ( standin::SameName( t.text, "pi" ) ) {
				n = Make( NodeKind::Float, t );
				n->number = kPi;
				Next();
				return n;
			}
			if ( standin::SameName( t.text, "new" ) ) {
				return NewObject( depth );
			}
			if ( standin::SameName( t.text, "xtra" ) ) {
				return XtraNew( depth );
			}
			// The other keywords have been dealt with above, so this stops put and set from being
			// read as variables.
			if ( IsKeyword( t.text ) ) {
				Expected( "an expression" );
				return nullptr;
			}
			// A name directly before a '(' is a call without a receiver, and its arguments become
			// all of its children.
			if ( IsPunct( '(', 1 ) ) {
				n = Make( NodeKind::Call, t );
				n->text = std::string( t.text );
				Next();
				int d = 0;
				if ( !Arguments( *n, d ) || !Grow( n, d, depth, t ) ) {
					return nullptr;
				}
				return n;
			}
			n = Make( NodeKind::Variable, t );
			n->text = std::string( t.text );
			Next();
			return n;
		case TokenKind::Punct:
			if ( t.punct == '(' ) {
				if ( !Deeper( t ) ) {
					return nullptr;
				}
				Next();
				// Round brackets leave no node behind and so add nothing to depth, but they do
				// recurse, which is why they count as nesting.
				n = Expr( depth );
				nesting--;
				if ( n == nullptr || !Expect( ')' ) ) {
					return nullptr;
				}
				return n;
			}
			if ( t.punct == '[' ) {
				return ListLiteral( depth );
			}
			break;
		default:
			break;
	}
	Expected( "an expression" );
	return nullptr;
}

// [], [:], [e, ...] or [k: v, ...]
NodePtr Parser::ListLiteral( int & depth ) {
	const Token & open = Peek();
	if ( !Deeper( open ) ) {
		return nullptr;
	}
	Next();
	NodePtr n = Make( NodeKind::List, open );
	int d = 0;
	// The empty property list needs two tokens of lookahead, because ExprList would take the ':'
	// for a missing expression.
	if ( IsPunct( ':' ) && IsPunct( ']', 1 ) ) {
		Next();
		n->kind = NodeKind::PropList;
	} else if ( !IsPunct( ']' ) && !ExprList( *n, d ) ) {
		return nullptr;
	}
	const char * what = n->kind == NodeKind::PropList ? "',' or ']' in the property list" : "',' or ']' in the list";
	return Close( std::move( n ), ']', what, d, depth, open );
}

// new(xtra "NAME", arguments...)
NodePtr Parser::NewObject( int & depth ) {
	const Token & kw = Peek();
	Next();
	const Token & open = Peek();
	if ( !Expect( '(' ) || !Deeper( open ) ) {
		return nullptr;
	}
	if ( Peek().kind != TokenKind::Ident || !standin::SameName( Peek().text, "xtra" ) ) {
		Expected( "xtra \"NAME\" as the first argument of new" );
		return nullptr;
	}
	Next();
	if ( Peek().kind != TokenKind::String ) {
		Expected( "the xtra's name as a string" );
		return nullptr;
	}
	// The xtra's name goes into text and only the further arguments become children. XtraNew
	// builds the same node, so the evaluator need not know which spelling was used.
	NodePtr n = Make( NodeKind::New, kw );
	n->text = std::string( Peek().text );
	Next();
	int d = 0;
	if ( IsPunct( ',' ) ) {
		Next();
		if ( !ExprList( *n, d ) ) {
			return nullptr;
		}
	}
	return Close( std::move( n ), ')', "',' or ')'", d, depth, kw );
}

// xtra("NAME").new(arguments...)
NodePtr Parser::XtraNew( int & depth ) {
	const Token & kw = Peek();
	Next();
	if ( !Expect( '(' ) ) {
		return nullptr;
	}
	if ( Peek().kind != TokenKind::String ) {
		Expected( "the xtra's name as a string" );
		return nullptr;
	}
	NodePtr n = Make( NodeKind::New, kw );
	n->text = std::string( Peek().text );
	Next();
	if ( !Expect( ')' ) ) {
		return nullptr;
	}
	// Checks both tokens before taking either, so the message points at the place where .new
	// should begin.
	if ( !IsPunct( '.' ) || Peek( 1 ).kind != TokenKind::Ident || !standin::SameName( Peek( 1 ).text, "new" ) ) {
		Expected( ".new(...) after xtra(\"" + n->text + "\")" );
		return nullptr;
	}
	Next();
	Next();
	// The opening bracket and its nesting level are handled by Arguments here, not by Close as in
	// NewObject.
	int d = 0;
	if ( !Arguments( *n, d ) || !Grow( n, d, depth, kw ) ) {
		return nullptr;
	}
	return n;
}

}

// On a fault the statements of the lines before it stay in script, so a caller must look at the
// result before using them.
bool ReadScript( std::string_view text, Script & script, SyntaxError & error ) {
	script.statements.clear();
	return ForEachStatement( text, error, [&]( Statement & statement ) { script.statements.push_back( std::move( statement ) ); } );
}

// Hands over each statement as soon as its line is parsed, so take has already seen the earlier
// lines when a later one fails.
bool ForEachStatement( std::string_view text, SyntaxError & error, const std::function<void( Statement & )> & take ) {
	// Must be cleared first: Fail writes only into an empty message, and a leftover one would hide
	// the new fault.
	error = SyntaxError();
	if ( text.size() > kMaxScriptBytes ) {
		error.line = 1;
		error.column = 1;
		error.message = "script too large (more than " + std::to_string( kMaxScriptBytes ) + " bytes)";
		return false;
	}
	size_t start = 0;
	int lineNo = 0;
	std::vector<Token> tokens;
	while ( start < text.size() ) {
		lineNo++;
		size_t end = text.find( '\n', start );
		if ( end == std::string_view::npos ) {
			end = text.size();
		}
		std::string_view line = text.substr( start, end - start );
		// Steps over the newline. A text that ends with one leaves start at its size, so no extra
		// empty line is counted; without one, start goes just past the size and the loop ends as
		// well.
		start = end + 1;
		if ( line.size() > kMaxLineBytes ) {
			error.line = lineNo;
			error.column = static_cast<int>( kMaxLineBytes ) + 1;
			error.message = "line too long (more than " + std::to_string( kMaxLineBytes ) + " bytes)";
			return false;
		}
		if ( !LexLine( line, lineNo, tokens, error ) ) {
			return false;
		}
		// Fresh for every line, so take may move its contents away.
		runner::Statement statement;
		Parser parser( tokens, lineNo, error );
		if ( !parser.Statement( statement ) ) {
			// Makes sure that a false result never comes with an empty message.
			if ( error.message.empty() ) {
				error.line = lineNo;
				error.column = 1;
				error.message = "malformed statement";
			}
			return false;
		}
		// Blank and comment lines give no expression and are skipped, but they have been counted
		// in lineNo.
		if ( statement.expr != nullptr ) {
			take( statement );
		}
	}
	return true;
}

}
