/*
===============================================================================

	Session evaluator.

	Eval gives a new reference in out and returns true, or prints the error
	line, leaves out VOID and returns false. Every value made on the way is
	held by an Owned (or an Args) until it is handed on, so an abandoned
	statement leaves nothing alive.

===============================================================================
*/
#include "Session.h"

#include "ModuleCodes.h"

#include "standin/NameFold.h"

#include <cstdint>
#include <cstdio>
#include <vector>

namespace runner {

namespace {

// Stands for a value not there yet: Owned begins with it, and Take leaves it behind.
const MoaMmValue kVoid = { 0, 0 };

// Phrases with their article, ready to be set into a message such as "cannot negate a string".
const char * KindPhrase( standin::ValueKind kind ) {
	switch ( kind ) {
		case standin::ValueKind::Void: return "VOID";
		case standin::ValueKind::Integer: return "an integer";
		case standin::ValueKind::Float: return "a float";
		case standin::ValueKind::Symbol: return "a symbol";
		case standin::ValueKind::String: return "a string";
		case standin::ValueKind::List: return "a list";
		case standin::ValueKind::PropList: return "a property list";
		case standin::ValueKind::Object: return "a view object";
		default: return "an invalid value";
	}
}

bool IsNumber( standin::ValueKind kind ) {
	return kind == standin::ValueKind::Integer || kind == standin::ValueKind::Float;
}

}

// one reference, released when the holder goes unless taken
class Session::Owned {
public:
	explicit Owned( standin::Host & host ) : host( host ) {}
	~Owned() { host.release( v ); }
	Owned( const Owned & ) = delete;
	Owned & operator=( const Owned & ) = delete;
	// Empties the holder before it returns, so the destructor does not release the reference that
	// has just been handed on.
	MoaMmValue Take() {
		MoaMmValue r = v;
		v = kVoid;
		return r;
	}

	standin::Host & host;
	MoaMmValue v = kVoid;
};

namespace {

// the values of a call's arguments, released together
class Args {
public:
	explicit Args( standin::Host & host ) : host( host ) {}
	// Runs on early returns too, so the arguments evaluated before a failing one are released.
	~Args() {
		for ( MoaMmValue & v : values ) { host.release( v ); }
	}
	Args( const Args & ) = delete;
	Args & operator=( const Args & ) = delete;

	standin::Host & host;
	std::vector<MoaMmValue> values;
};

}

Session::Session( standin::Host & host, ScriptTarget & target, const PrintOptions & print, std::ostream & out )
	: host( host ), target( target ), print( print ), out( out ) {
}

Session::~Session() {
	DropVariables();
}

// Clearing the map after the releases lets the destructor run after an explicit call without
// releasing anything twice.
void Session::DropVariables() {
	for ( auto & entry : variables ) {
		host.release( entry.second );
	}
	variables.clear();
}

// Written twice where diagnostics is set: the transcript gets the bare text, diagnostics also the
// script name, the line last stored by Run and the explanation.
void Session::Error( const std::string & text, const char * explanation ) {
	errors++;
	out << "-- error: " << text << '\n';
	if ( diagnostics != nullptr ) {
		*diagnostics << "tarnwick run: " << scriptName << ":" << line << ": error: " << text;
		if ( explanation != nullptr ) {
			*diagnostics << " (" << explanation << ")";
		}
		*diagnostics << '\n';
	}
}

// the transcript gives the code alone; standard error adds what it means
void Session::ErrorCode( const std::string & method, MoaError code ) {
	// Room for "0x", eight hex digits and the terminator, 11 bytes.
	char buf[16];
	std::snprintf( buf, sizeof( buf ), "0x%08X", static_cast<unsigned>( code ) );
	Error( method + ": " + buf, ModuleCodeMeaning( code ) );
}

// A failing statement does not stop the script; the next one runs with the variables as they then
// are.
void Session::Run( const Script & script ) {
	for ( const Statement & s : script.statements ) {
		Run( s );
	}
	out.flush();
}

void Session::Run( const Statement & s ) {
	// Set before evaluation, because Error reads it.
	line = s.line;
	// Holds the result of the statement. Assign takes it out; after put or a call it is released
	// on return.
	Owned value( host );
	if ( !Eval( *s.expr, value.v ) ) {
		return;
	}
	switch ( s.kind ) {
		case StatementKind::Put: {
			// Collected whole and written only on success, so a value too large to print leaves no
			// partial line.
			std::string text = "-- ";
			if ( !FormatValue( host, value.v, print, text ) ) {
				Error( "value too large to print" );
				break;
			}
			text += '\n';
			out << text;
			break;
		}
		case StatementKind::Assign: {
			// Folded here and in the lookup alike, so both spellings of a name reach the same
			// variable. A first assignment creates the slot zeroed.
			MoaMmValue & slot = variables[standin::FoldName( s.name )];
			// The new value is in place before the old one is released. With x = x the evaluation
			// has already retained the value, so this release does not drop the reference now
			// stored.
			MoaMmValue old = slot;
			slot = value.Take();
			host.release( old );
			break;
		}
		case StatementKind::Call:
			break;
	}
}

// Overwrites result without releasing it, so the caller must pass an empty one. On false it is
// still VOID and Error has been called.
bool Session::Eval( const Node & node, MoaMmValue & result ) {
	result = kVoid;
	switch ( node.kind ) {
		case NodeKind::Integer:
			result = host.makeInteger( node.integer );
			return true;
		case NodeKind::Float:
			result = host.makeFloat( node.number );
			return true;
		case NodeKind::String:
			result = host.makeString( node.text );
			return true;
		case NodeKind::Symbol:
			result = host.makeSymbol( node.text );
			return true;
		case NodeKind::Void:
			return true;
		case NodeKind::Variable: {
			auto it = variables.find( standin::FoldName( node.text ) );
			if ( it == variables.end() ) {
				Error( "variable not set: " + node.text );
				return false;
			}
			// The caller releases what it receives, so it gets a reference of its own and the
			// variable keeps the one it has.
			result = host.retain( it->second );
			return true;
		}
		case NodeKind::List:
		case NodeKind::PropList: {
			// Held until complete, so a failing element drops the half-built list together with
			// the elements in it.
			Owned list( host );
			list.v = node.kind == NodeKind::List ? host.makeList() : host.makePropList();
			for ( size_t i = 0; i < node.children.size(); i++ ) {
				Owned e( host );
				if ( !Eval( *node.children[i], e.v ) ) {
					return false;
				}
				if ( node.kind == NodeKind::List ) {
					host.append( list.v, e.v );
					continue;
				}
				Owned value( host );
				// The extra step of i takes the value that follows its key; the parser adds them
				// in pairs, so the index stays within the children.
				if ( !Eval( *node.children[++i], value.v ) ) {
					return false;
				}
				host.appendProp( list.v, e.v, value.v );
			}
			result = list.Take();
			return true;
		}
		case NodeKind::Negate:
			return EvalNegate( node, result );
		case NodeKind::Binary:
			return EvalBinary( node, result );
		case NodeKind::Call:
			return EvalCall( node, result );
		case NodeKind::New:
			return EvalNew( node, result );
	}
	return false;
}

bool Session::EvalNegate( const Node & node, MoaMmValue & result ) {
	Owned v( host );
	if ( !Eval( *node.children[0], v.v ) ) {
		return false;
	}
	standin::ValueKind kind = host.kind( v.v );
	if ( kind == standin::ValueKind::Integer ) {
		MoaLong i = host.integerOf( v.v );
		// The positive counterpart, 2147483648, does not fit in 32 bits. The literal -2147483648
		// is a single Integer node and does not pass here, but -(-2147483648) does.
		if ( i == INT32_MIN ) {
			Error( "integer overflow: -(" + std::to_string( i ) + ")" );
			return false;
		}
		result = host.makeInteger( -i );
		return true;
	}
	if ( kind == standin::ValueKind::Float ) {
		result = host.makeFloat( -host.floatOf( v.v ) );
		return true;
	}
	Error( std::string( "cannot negate " ) + KindPhrase( kind ) );
	return false;
}

bool Session::EvalBinary( const Node & node, MoaMmValue & result ) {
	Owned lhs( host );
	Owned rhs( host );
	// Left before right, and a failing left side keeps the right one from being evaluated, so one
	// statement gives one error.
	if ( !Eval( *node.children[0], lhs.v ) || !Eval( *node.children[1], rhs.v ) ) {
		return false;
	}
	standin::ValueKind lk = host.kind( lhs.v );
	standin::ValueKind rk = host.kind( rhs.v );
	if ( !IsNumber( lk ) || !IsNumber( rk ) ) {
		Error( std::string( "cannot apply " ) + node.op + " to " + KindPhrase( lk ) + " and " + KindPhrase( rk ) );
		return false;
	}
	// Two integers stay integers, so 7 / 2 is 3; with a float on either side the code below is
	// used and 7 / 2.0 is 3.5.
	if ( lk == standin::ValueKind::Integer && rk == standin::ValueKind::Integer ) {
		// In 64 bits the operations cannot overflow: the largest product, INT32_MIN squared, is 2
		// to the 62nd. The range is checked once, afterwards.
		int64_t x = host.integerOf( lhs.v );
		int64_t y = host.integerOf( rhs.v );
		int64_t r = 0;
		switch ( node.op ) {
			case '+': r = x + y; break;
			case '-': r = x - y; break;
			case '*': r = x * y; break;
			default:
				if ( y == 0 ) {
					Error( "integer division by zero" );
					return false;
				}
				r = x / y;	// truncates toward zero; INT32_MIN / -1 is caught below
				break;
		}
		if ( r < INT32_MIN || r > INT32_MAX ) {
			Error( "integer overflow: " + std::to_string( x ) + " " + node.op + " " + std::to_string( y ) );
			return false;
		}
		result = host.makeInteger( static_cast<MoaLong>( r ) );
		return true;
	}
	// Reached with at least one float; an integer on the other side is read as a double too. A
	// zero divisor is no error here and follows floating-point rules.
	double x = host.floatOf( lhs.v );
	double y = host.floatOf( rhs.v );
	double r = 0.0;
	switch ( node.op ) {
		case '+': r = x + y; break;
		case '-': r = x - y; break;
		case '*': r = x * y; break;
		default: r = x / y; break;
	}
	result = host.makeFloat( r );
	return true;
}

bool Session::EvalCall( const Node & node, MoaMmValue & result ) {
	Args args( host );
	// For a.f(b) the receiver is the first child and thus argument 0. Arguments are evaluated
	// before the handler is looked up, so a fault inside one is reported ahead of an unknown name.
	for ( const auto & child : node.children ) {
		Owned v( host );
		if ( !Eval( *child, v.v ) ) {
			return false;
		}
		args.values.push_back( v.Take() );
	}
	const standin::Method * method = target.findMethod( node.text );
	// A method of the target named append takes precedence; the built-in one is the fallback.
	if ( method == nullptr && standin::SameName( node.text, "append" ) ) {
		return EvalAppend( args.values, result );
	}
	if ( method == nullptr ) {
		Error( "handler not defined: " + node.text );
		return false;
	}
	if ( args.values.empty() ) {
		Error( method->name + " called without a view object" );
		return false;
	}
	IMoaMmXScript * object = host.objectOf( args.values[0] );
	if ( object == nullptr ) {
		Error( method->name + " called on " + KindPhrase( host.kind( args.values[0] ) ) + ", not a view object" );
		return false;
	}
	// Held so that a reply written by a call that then fails is released as well.
	Owned reply( host );
	MoaError err = target.call( object, method->selector, args.values.data(), static_cast<MoaLong>( args.values.size() ), &reply.v );
	if ( err != 0 ) {
		ErrorCode( method->name, err );
		return false;
	}
	result = reply.Take();
	return true;
}

bool Session::EvalAppend( std::vector<MoaMmValue> & args, MoaMmValue & result ) {
	// A property list does not qualify, since one value without a key cannot extend it.
	if ( args.size() != 2 || host.kind( args[0] ) != standin::ValueKind::List ) {
		Error( "append takes a list and a value" );
		return false;
	}
	// Tested before the list is changed. A list that reached itself would keep its own reference
	// alive after the last variable let go of it.
	if ( host.holds( args[1], args[0] ) ) {
		Error( "append would put a list inside itself" );
		return false;
	}
	host.append( args[0], args[1] );
	result = kVoid;
	return true;
}

bool Session::EvalNew( const Node & node, MoaMmValue & result ) {
	Args args( host );
	// Puts the arguments at index 1 and up, the layout EvalCall also passes, with the object in
	// front.
	args.values.push_back( kVoid );	 // the object, once it exists
	for ( const auto & child : node.children ) {
		Owned v( host );
		if ( !Eval( *child, v.v ) ) {
			return false;
		}
		args.values.push_back( v.Take() );
	}
	// Compared after the arguments are evaluated, so their errors and effects come first even when
	// the name is wrong.
	if ( !standin::SameName( node.text, target.xtraName() ) ) {
		Error( "xtra not found: \"" + node.text + "\"" );
		return false;
	}
	// A target without a method called new is still called, with selector 0 and the plain name in
	// messages.
	const standin::Method * method = target.findMethod( "new" );
	const std::string name = method != nullptr ? method->name : std::string( "new" );
	const MoaLong selector = method != nullptr ? method->selector : 0;

	IMoaMmXScript * iface = nullptr;
	MoaError err = target.createObject( &iface );
	if ( err != 0 || iface == nullptr ) {
		// An interface delivered along with an error code belongs to no value yet, so it is
		// released by hand.
		if ( iface != nullptr ) {
			iface->vtbl->Release( iface );
		}
		ErrorCode( name, err );
		return false;
	}
	// the value owns the interface reference from here on; dropping it drops a half-made object
	args.values[0] = host.makeObject( iface );
	// When no object value came back, nothing has taken over the interface, so it is released
	// here. Past this point a direct Release would be one too many.
	if ( host.kind( args.values[0] ) != standin::ValueKind::Object ) {
		iface->vtbl->Release( iface );
		Error( "new: the host has no room for another value" );
		return false;
	}
	Owned reply( host );
	err = target.call( iface, selector, args.values.data(), static_cast<MoaLong>( args.values.size() ), &reply.v );
	// Leaving here drops args, and with it the object whose new has failed.
	if ( err != 0 ) {
		ErrorCode( name, err );
		return false;
	}
	// The result is the object and not the reply, which is dropped. Args releases its reference on
	// return, so the caller needs one of its own.
	result = host.retain( args.values[0] );
	return true;
}

}
