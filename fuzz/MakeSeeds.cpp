/*
===============================================================================

	fuzz_seeds: the seed corpora of the two fuzzers, made from session
	scripts.

	  fuzz_seeds CALLS_DIR SESSION_DIR SCRIPT...

	For fuzz_session each script becomes two inputs: the script behind a
	header without faults, and behind one that refuses the fourth allocation
	(the second after the two of loading) and fails the seventh value
	creation. For fuzz_calls the method calls of
	each script, on whichever view object, become one sequence of calls in
	the byte form of CallEncoding.h: arguments that are constant (numbers,
	strings, symbols, lists, arithmetic, variables holding such values) are
	written as they are, a view object as the object itself, anything else
	as VOID.

===============================================================================
*/
#include "CallEncoding.h"

#include "runner/Script.h"
#include "standin/NameFold.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

using namespace fuzzcalls;

namespace {

// The result of Eval. When integer is set the value is in i, and f may still be 0.0: the literal 3
// gives i = 3, f = 0.0. Read f only when ok is set and integer is not.
struct Number {
	bool ok = false;
	bool integer = false;
	int64_t i = 0;
	double f = 0.0;
};

// Takes a script's statements in order and appends the bytes of their calls to out. It keeps bare
// pointers into the script's expression trees, so the script must outlive the encoder.
class Encoder {
public:
	void Statement( const runner::Statement & s );
	Writer out;
	int calls = 0;

private:
	void Call( MoaLong selector, const runner::Node & node, size_t firstArg );
	void Value( const runner::Node & node, int depth );
	Number Eval( const runner::Node & node, int depth );
	const runner::Node * Lookup( const runner::Node & node ) const;
	void Calls( const runner::Node & node );

	// Keyed by folded name. A variable is resolved when it is used, not when it is assigned.
	std::map<std::string, const runner::Node *> variables;	// the expression last assigned
};

const runner::Node * Encoder::Lookup( const runner::Node & node ) const {
	auto it = variables.find( standin::FoldName( node.text ) );
	return it != variables.end() ? it->second : nullptr;
}

Number Encoder::Eval( const runner::Node & node, int depth ) {
	Number n;
	// Variables can refer to themselves: after x = x + 1 the lookup of x leads back to the same
	// expression. The limit ends that chain with ok false, which spreads up through the operators,
	// and Value writes VOID.
	if ( depth > 32 ) {
		return n;
	}
	switch ( node.kind ) {
		case runner::NodeKind::Integer:
			n.ok = n.integer = true;
			n.i = node.integer;
			break;
		case runner::NodeKind::Float:
			n.ok = true;
			n.f = node.number;
			break;
		case runner::NodeKind::Variable:
			if ( const runner::Node * v = Lookup( node ) ) {
				return Eval( *v, depth + 1 );
			}
			break;
		case runner::NodeKind::Negate:
			n = Eval( *node.children[0], depth + 1 );
			n.i = -n.i;
			n.f = -n.f;
			break;
		case runner::NodeKind::Binary: {
			const Number x = Eval( *node.children[0], depth + 1 );
			const Number y = Eval( *node.children[1], depth + 1 );
			if ( !x.ok || !y.ok ) {
				break;
			}
			n.ok = true;
			// One float operand makes the result a float. Both i and f are computed below, and
			// integer tells the reader which of them counts.
			n.integer = x.integer && y.integer;
			const double a = x.integer ? static_cast<double>( x.i ) : x.f;
			const double b = y.integer ? static_cast<double>( y.i ) : y.f;
			switch ( node.op ) {
				case '+':
					n.i = x.i + y.i;
					n.f = a + b;
					break;
				case '-':
					n.i = x.i - y.i;
					n.f = a - b;
					break;
				case '*':
					n.i = x.i * y.i;
					n.f = a * b;
					break;
				default:
					// Integers divide with truncation, 7 / 2 giving 3, and an integer division by
					// zero gives 0. The test also covers a float divisor, whose i is 0; there only
					// f is used.
					n.i = y.i != 0 ? x.i / y.i : 0;
					n.f = a / b;
					break;
			}
			break;
		}
		default:
			break;
	}
	return n;
}

void Encoder::Value( const runner::Node & node, int depth ) {
	if ( depth > kMaxDepth ) {
		out.U8( Kind_Void );
		return;
	}
	switch ( node.kind ) {
		case runner::NodeKind::String:
			out.U8( Kind_String );
			out.Str( node.text );
			return;
		case runner::NodeKind::Symbol:
			out.U8( Kind_Symbol );
			out.Str( node.text );
			return;
		case runner::NodeKind::List:
		case runner::NodeKind::PropList: {
			const bool prop = node.kind == runner::NodeKind::PropList;
			// A property list keeps key and value as alternate children, so n counts pairs and the
			// loop below runs over n * 2 nodes.
			const size_t step = prop ? 2 : 1;
			size_t n = node.children.size() / step;
			if ( n > static_cast<size_t>( kMaxListLength ) ) {
				n = kMaxListLength;
			}
			out.U8( prop ? Kind_PropList : Kind_List );
			out.Length( static_cast<int>( n ) );
			for ( size_t i = 0; i < n * step; i++ ) {
				// A key is written as if at the deepest level allowed: a string, symbol or number
				// goes out whole, while a variable, being one level deeper, becomes VOID.
				Value( *node.children[i], prop && i % 2 == 0 ? kMaxDepth : depth + 1 );
			}
			return;
		}
		case runner::NodeKind::New:
			// The creation itself has already been written as a call of its own, because Calls
			// visits the children first.
			out.U8( Kind_Self );
			return;
		case runner::NodeKind::Variable:
			if ( const runner::Node * v = Lookup( node ) ) {
				Value( *v, depth + 1 );
				return;
			}
			break;
		default:
			break;
	}
	const Number n = Eval( node, 0 );
	if ( !n.ok ) {
		out.U8( Kind_Void );
	} else if ( n.integer && n.i >= INT32_MIN && n.i <= INT32_MAX ) {
		out.U8( Kind_Int32 );
		out.U32( static_cast<uint32_t>( n.i ) );
	} else {
		out.U8( Kind_Float64 );
		out.F64( n.integer ? static_cast<double>( n.i ) : n.f );
	}
}

void Encoder::Call( MoaLong selector, const runner::Node & node, size_t firstArg ) {
	// Past the limit nothing is written at all, so calls stays equal to the number of calls in
	// out.
	if ( calls >= kMaxCalls ) {
		return;
	}
	calls++;
	out.U8( static_cast<uint8_t>( selector ) );
	// The comparison comes first because the sizes are unsigned: a node without children and
	// firstArg 1 would otherwise wrap to a huge count.
	size_t n = node.children.size() > firstArg ? node.children.size() - firstArg : 0;
	if ( n > static_cast<size_t>( kMaxArgs ) ) {
		n = kMaxArgs;
	}
	// The count byte is 128 plus the number of arguments really written, after the cut to
	// kMaxArgs: three arguments give 131.
	out.U8( static_cast<uint8_t>( 128 + n ) );
	for ( size_t i = 0; i < n; i++ ) {
		Value( *node.children[firstArg + i], 0 );
	}
}

// every call in the expression, innermost first, as they are evaluated
void Encoder::Calls( const runner::Node & node ) {
	for ( const auto & child : node.children ) {
		Calls( *child );
	}
	if ( node.kind == runner::NodeKind::New ) {
		Call( kSelNew, node, 0 );
	} else if ( node.kind == runner::NodeKind::Call ) {
		for ( MoaLong s = 0; s < kNumSelectors; s++ ) {
			if ( standin::FoldName( node.text ) == standin::FoldName( kQuilScMethods[s].name ) ) {
				// Child 0 is not an argument, so the arguments start at 1. A name that matches no
				// entry of the table writes nothing.
				Call( s, node, 1 );
			}
		}
	}
}

void Encoder::Statement( const runner::Statement & s ) {
	// The calls are taken before the assignment is recorded, so in a = f( a ) the argument still
	// resolves to the earlier a.
	Calls( *s.expr );
	if ( s.kind == runner::StatementKind::Assign ) {
		variables[standin::FoldName( s.name )] = s.expr.get();
	}
}

bool WriteFile( const std::string & path, const std::string & bytes ) {
	std::ofstream f( path, std::ios::binary );
	f.write( bytes.data(), static_cast<std::streamsize>( bytes.size() ) );
	return static_cast<bool>( f );
}

}

int main( int argc, char ** argv ) {
	if ( argc < 4 ) {
		std::fprintf( stderr, "usage: fuzz_seeds CALLS_DIR SESSION_DIR SCRIPT...\n" );
		return 2;
	}
	const std::string callsDir = argv[1];
	const std::string sessionDir = argv[2];
	int failed = 0;
	for ( int i = 3; i < argc; i++ ) {
		const std::string path = argv[i];
		std::ifstream f( path, std::ios::binary );
		std::stringstream text;
		text << f.rdbuf();
		// Without a slash find_last_of gives npos, and npos + 1 wraps to 0, which keeps the whole
		// path. "a/walk.txt" becomes "walk". Scripts need different base names, or the later one
		// overwrites the files of the earlier.
		std::string name = path.substr( path.find_last_of( '/' ) + 1 );
		name = name.substr( 0, name.find_last_of( '.' ) );

		// The length is given because a string made from the bare literal would end at its first
		// zero byte, leaving this header empty and the next one two bytes long.
		const std::string plain( "\0\0\0\0", 4 );
		const std::string faults( "\x04\x07\0\0", 4 );
		if ( !WriteFile( sessionDir + "/" + name, plain + text.str() ) ||
			!WriteFile( sessionDir + "/" + name + "-faults", faults + text.str() ) ) {
			failed++;
		}

		runner::Script script;
		runner::SyntaxError syntax;
		// The session inputs are already written here, so a script with a syntax error still
		// serves fuzz_session.
		if ( !runner::ReadScript( text.str(), script, syntax ) ) {
			continue;  // nothing runs: no calls to take
		}
		Encoder encoder;
		// These bytes must go in before the first statement, as the calls are appended behind
		// them.
		for ( int k = 0; k < 4; k++ ) {
			encoder.out.U8( 0 );  // no faults, no stage
		}
		for ( const runner::Statement & s : script.statements ) {
			encoder.Statement( s );
		}
		const std::string bytes( encoder.out.bytes.begin(), encoder.out.bytes.end() );
		// A script without calls gives no file and does not count as a failure.
		if ( encoder.calls > 0 && !WriteFile( callsDir + "/" + name, bytes ) ) {
			failed++;
		}
	}
	return failed == 0 ? 0 : 1;
}
