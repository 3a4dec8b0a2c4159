/*
===============================================================================

	Session evaluator.

	Eval gives a new reference in out and returns true, or prints the error
	line, leaves out VOID and returns false. Every value made on the way is
	held by a HeldValue (or an Args) until it is handed on, so an abandoned
	statement leaves nothing alive.

===============================================================================
*/
#include "Session.h"

#include "HeldValue.h"
#include "ListsValue.h"
#include "ModuleCodes.h"

#include "standin/NameFold.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

namespace runner {

namespace {

// Stands for VOID: the result Eval starts from, and the filler for a place not yet taken.
const MoaMmValue kVoid = { 0, 0 };

// Carries its own article so that it fits into a sentence, as in "cannot negate a string".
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

bool IsList( standin::ValueKind kind ) {
	return kind == standin::ValueKind::List || kind == standin::ValueKind::PropList;
}

// a property list's key as the host compares it: symbols without regard to case, numbers and strings by value
bool SameKey( const standin::Host & host, const MoaMmValue & x, const MoaMmValue & y ) {
	const standin::ValueKind kx = host.kind( x );
	// Kinds must agree before values are compared, so the integer 1 does not find the key 1.0.
	// Keys of the kinds not listed below match nothing, not even themselves.
	if ( kx != host.kind( y ) ) {
		return false;
	}
	switch ( kx ) {
		case standin::ValueKind::Symbol: return host.sameSymbol( x, y );
		case standin::ValueKind::Integer: return host.integerOf( x ) == host.integerOf( y );
		case standin::ValueKind::Float: return host.floatOf( x ) == host.floatOf( y );
		case standin::ValueKind::String: return host.stringOf( x ) == host.stringOf( y );
		default: return false;
	}
}

// the whole file, refusing one beyond a script's size; false with why
bool ReadWholeFile( const std::filesystem::path & path, std::string & text, std::string & why ) {
	std::error_code ec;
	// Asked first because on some systems a directory opens for reading and fails only later, with
	// a less helpful message. If the question itself fails, the answer is false and fopen reports
	// the reason.
	if ( std::filesystem::is_directory( path, ec ) ) {
		why = std::strerror( EISDIR );
		return false;
	}
	std::FILE * f = std::fopen( path.string().c_str(), "rb" );
	if ( f == nullptr ) {
		why = std::strerror( errno );
		return false;
	}
	text.clear();
	char buf[65536];
	bool ok = true;
	while ( true ) {
		const size_t n = std::fread( buf, 1, sizeof( buf ), f );
		text.append( buf, n );
		// Checked after every block, so a huge file is given up at most one buffer beyond the
		// limit instead of being read to its end.
		if ( text.size() > kMaxScriptBytes ) {
			why = "file too large (more than " + std::to_string( kMaxScriptBytes ) + " bytes)";
			ok = false;
			break;
		}
		// A short block means the end of the file or a fault, and only ferror tells which. A file
		// that fills the last block exactly takes one more round, which reads nothing.
		if ( n < sizeof( buf ) ) {
			if ( std::ferror( f ) ) {
				why = "read error";
				ok = false;
			}
			break;
		}
	}
	std::fclose( f );
	// Removed only here, so the three bytes count toward the size limit. A text shorter than three
	// bytes simply does not compare equal.
	if ( text.compare( 0, 3, "\xEF\xBB\xBF" ) == 0 ) {
		text.erase( 0, 3 );	 // a UTF-8 byte-order mark, as some editors save one
	}
	return ok;
}

}

namespace {

// the values of a call's arguments, released together
class Args {
public:
	explicit Args( standin::Host & host ) : host( host ) {}
	// Runs on every way out of a call, so arguments already evaluated are released even when a
	// later one fails.
	~Args() {
		for ( MoaMmValue & v : values ) { host.release( v ); }
	}
	// A copy would hold the same references and release them a second time.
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

// Clears the map after the releases, so a second call, such as the one from the destructor, finds
// nothing left to release.
void Session::DropVariables() {
	for ( auto & entry : variables ) {
		host.release( entry.second );
	}
	variables.clear();
}

// The transcript always gets the line, while the explanation goes only to diagnostics, if there is
// one. The line number is that of the running statement, set by Run.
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
	// Room for "0x", eight digits and the ending zero, eleven characters in all. The cast makes a
	// negative code print as its bit pattern, so -1 becomes 0xFFFFFFFF.
	char buf[16];
	std::snprintf( buf, sizeof( buf ), "0x%08X", static_cast<unsigned>( code ) );
	Error( method + ": " + buf, ModuleCodeMeaning( code ) );
}

void Session::Run( const Script & script ) {
	// A statement that fails does not stop the script: its error is printed and the next one runs.
	for ( const Statement & s : script.statements ) {
		Run( s );
	}
	out.flush();
}

void Session::Run( const Statement & s ) {
	// Set before anything is evaluated, because Error reads it.
	line = s.line;
	HeldValue value( host );
	// Evaluated before the variable is touched, so when the right side fails the variable keeps
	// its old value. The error line has already been printed by then.
	if ( !Eval( *s.expr, value.v ) ) {
		return;
	}
	switch ( s.kind ) {
		case StatementKind::Put: {
			std::string text = "-- ";
			// The text is built in full before any of it is written, so a value too large to print
			// leaves no half line in the transcript.
			if ( !FormatValue( host, value.v, print, text ) ) {
				Error( "value too large to print" );
				break;
			}
			text += '\n';
			out << text;
			break;
		}
		case StatementKind::Assign: {
			// Names are folded here and again on lookup in Eval; the two must stay alike or a
			// variable would not be found.
			MoaMmValue & slot = variables[standin::FoldName( s.name )];
			MoaMmValue old = slot;
			slot = value.Take();
			// The old value goes last, once the slot holds the new one. In x = x the evaluation
			// took a second reference, so this release leaves one and the value lives on.
			host.release( old );
			break;
		}
		case StatementKind::Call:
			break;
	}
}

bool Session::Eval( const Node & node, MoaMmValue & result ) {
	// Set before the switch, so failing paths leave VOID without further work. Element also relies
	// on it for a missing property.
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
			// The variable keeps its own reference and the caller gets another, which it must
			// release.
			result = host.retain( it->second );
			return true;
		}
		case NodeKind::List:
		case NodeKind::PropList: {
			// Held until it is complete, so that an element that fails takes the unfinished list
			// down with it.
			HeldValue list( host );
			list.v = node.kind == NodeKind::List ? host.makeList() : host.makePropList();
			for ( size_t i = 0; i < node.children.size(); i++ ) {
				HeldValue e( host );
				if ( !Eval( *node.children[i], e.v ) ) {
					return false;
				}
				if ( node.kind == NodeKind::List ) {
					host.append( list.v, e.v );
					continue;
				}
				HeldValue value( host );
				// The children lie as key, value, key, value. The step here takes the value and
				// the loop's own step the next key: [#a: 1, #b: 2] is read as 0 with 1, then 2
				// with 3.
				if ( !Eval( *node.children[++i], value.v ) ) {
					return false;
				}
				host.appendProp( list.v, e.v, value.v );
			}
			// Hands the reference to the caller, so the holder no longer releases it.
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
		case NodeKind::Index:
			return EvalIndex( node, result );
	}
	return false;
}

bool Session::EvalNegate( const Node & node, MoaMmValue & result ) {
	HeldValue v( host );
	if ( !Eval( *node.children[0], v.v ) ) {
		return false;
	}
	standin::ValueKind kind = host.kind( v.v );
	if ( kind == standin::ValueKind::Integer ) {
		MoaLong i = host.integerOf( v.v );
		// The range has one more negative number than positive ones, so -(-2147483648) has no
		// 32-bit result, and negating it in that width would be undefined behaviour.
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
	HeldValue lhs( host );
	HeldValue rhs( host );
	// The left side runs first, and if it fails the right side is not run at all, so a statement
	// prints one error and not two.
	if ( !Eval( *node.children[0], lhs.v ) || !Eval( *node.children[1], rhs.v ) ) {
		return false;
	}
	standin::ValueKind lk = host.kind( lhs.v );
	standin::ValueKind rk = host.kind( rhs.v );
	if ( !IsNumber( lk ) || !IsNumber( rk ) ) {
		Error( std::string( "cannot apply " ) + node.op + " to " + KindPhrase( lk ) + " and " + KindPhrase( rk ) );
		return false;
	}
	if ( lk == standin::ValueKind::Integer && rk == standin::ValueKind::Integer ) {
		// Widened to 64 bits, where no result can overflow: the largest product is 2 to the power
		// 62. So 2147483647 + 1 is worked out exactly as 2147483648 and then refused by the range
		// check.
		int64_t x = host.integerOf( lhs.v );
		int64_t y = host.integerOf( rhs.v );
		int64_t r = 0;
		switch ( node.op ) {
			case '+': r = x + y; break;
			case '-': r = x - y; break;
			case '*': r = x * y; break;
			// The parser makes only four operators, so what is left is the division.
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
	// Reached when at least one side is a float; an integer on the other side is read as a float
	// too, so 1 + 2.5 gives 3.5. Dividing by zero is no error here and gives an infinity or a NaN.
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
	// Arguments are evaluated before the name is looked up, so a fault in one of them is reported
	// even if the handler does not exist.
	for ( const auto & child : node.children ) {
		HeldValue v( host );
		if ( !Eval( *child, v.v ) ) {
			return false;
		}
		// Moves the reference from the holder to args, so that it has exactly one owner at any
		// time.
		args.values.push_back( v.Take() );
	}
	const standin::Method * method = target.findMethod( node.text );
	// The module is asked first, so a method of its own called count or append hides the built-in
	// one.
	if ( method == nullptr ) {
		bool known = false;
		const bool done = EvalBuiltIn( node.text, args.values, result, known );
		// A built-in that was found has printed its own error, so only an unknown name is reported
		// here.
		if ( !known ) {
			Error( "handler not defined: " + node.text );
		}
		return done;
	}
	if ( args.values.empty() ) {
		Error( method->name + " called without a view object" );
		return false;
	}
	// The receiver is the first argument, whether the script wrote x.m(1) or m(x, 1).
	IMoaMmXScript * object = host.objectOf( args.values[0] );
	if ( object == nullptr ) {
		Error( method->name + " called on " + KindPhrase( host.kind( args.values[0] ) ) + ", not a view object" );
		return false;
	}
	HeldValue reply( host );
	// The object is passed along as argument 0 and counted, so x.m(1, 2) hands over three values.
	// The reply sits in a holder, which drops whatever a failing method has left there.
	MoaError err = target.call( object, method->selector, args.values.data(), static_cast<MoaLong>( args.values.size() ), &reply.v );
	if ( err != 0 ) {
		ErrorCode( method->name, err );
		return false;
	}
	result = reply.Take();
	return true;
}

bool Session::EvalAppend( std::vector<MoaMmValue> & args, MoaMmValue & result ) {
	if ( args.size() != 2 || host.kind( args[0] ) != standin::ValueKind::List ) {
		Error( "append takes a list and a value" );
		return false;
	}
	// Must come before the append: a list that contained itself would keep its own reference
	// alive, and a walk through it would never end.
	if ( host.holds( args[1], args[0] ) ) {
		Error( "append would put a list inside itself" );
		return false;
	}
	host.append( args[0], args[1] );
	result = kVoid;
	return true;
}

bool Session::EvalIndex( const Node & node, MoaMmValue & result ) {
	HeldValue of( host );
	HeldValue key( host );
	if ( !Eval( *node.children[0], of.v ) || !Eval( *node.children[1], key.v ) ) {
		return false;
	}
	return Element( Lookup::Bracket, of.v, key.v, result );
}

/*
================
Session::Element

The element of list that key names, a new reference in out. x[i] takes
an integer as a position and anything else as a property; getAt a
position only; getProp and getaProp a property of a property list, a
position of a linear list. A position past either end fails as "Index
out of range", but for getaProp; a missing property gives VOID, but for
getProp, which fails as "Property not found".
================
*/
bool Session::Element( Lookup how, const MoaMmValue & list, const MoaMmValue & key, MoaMmValue & result ) {
	static const char * const kNames[] = { "[]", "getAt", "getProp", "getaProp" };	// ORDER Lookup
	const char * what = kNames[static_cast<int>( how )];
	// Concerns positions only. A missing property is settled at the end of the method, where
	// getProp alone fails.
	const bool missingIsVoid = how == Lookup::AProp;
	const standin::ValueKind kind = host.kind( list );
	const standin::ValueKind keyKind = host.kind( key );
	if ( !IsList( kind ) ) {
		Error( how == Lookup::Bracket ? std::string( "cannot take an element of " ) + KindPhrase( kind )
									  : std::string( what ) + " needs a list, found " + KindPhrase( kind ) );
		return false;
	}
	const size_t n = host.count( list );
	// An integer is a position in a linear list, but in a property list it depends on the form:
	// p[2] and getAt(p, 2) take the second element, while getProp(p, 2) and getaProp(p, 2) look
	// for the key 2.
	const bool byPosition = keyKind == standin::ValueKind::Integer && ( kind == standin::ValueKind::List || how == Lookup::Bracket || how == Lookup::At );
	if ( byPosition ) {
		const MoaLong i = host.integerOf( key );
		// The lower bound is tested first, so a negative number is never turned into a huge
		// unsigned one. Scripts count from 1 and the host from 0: position 1 is element 0.
		if ( i >= 1 && static_cast<size_t>( i ) <= n ) {
			result = host.retain( host.elementAt( list, static_cast<size_t>( i ) - 1 ) );
			return true;
		}
		if ( missingIsVoid ) {
			return true;
		}
		Error( "Index out of range: " + std::to_string( i ) + " (the list has " + std::to_string( n ) + ( n == 1 ? " element)" : " elements)" ) );
		return false;
	}
	// What gets here is not a position, so it can only be a property, which neither a linear list
	// nor getAt accepts.
	if ( kind == standin::ValueKind::List || how == Lookup::At ) {
		Error( std::string( how == Lookup::Bracket ? "a list" : what ) + " takes an integer position, not " + KindPhrase( keyKind ) );
		return false;
	}
	// Searched from the front, so of two equal keys the first wins.
	for ( size_t i = 0; i < n; i++ ) {
		if ( SameKey( host, host.keyAt( list, i ), key ) ) {
			result = host.retain( host.elementAt( list, i ) );
			return true;
		}
	}
	// The result is still the VOID that Eval put there, which is the answer for x[#k] and
	// getaProp.
	if ( how != Lookup::Prop ) {
		return true;
	}
	std::string text = "Property not found: ";
	// A key too large to print is described by its kind instead.
	if ( !FormatValue( host, key, print, text ) ) {
		text += KindPhrase( keyKind );
	}
	Error( text );
	return false;
}

// the session's own handlers, when the module has none of the name; known false when there is none either
bool Session::EvalBuiltIn( const std::string & name, std::vector<MoaMmValue> & args, MoaMmValue & result, bool & known ) {
	// Set before any test, so a built-in that fails on its arguments still counts as known and
	// EvalCall adds no second error.
	known = true;
	if ( standin::SameName( name, "append" ) ) {
		return EvalAppend( args, result );
	}
	if ( standin::SameName( name, "count" ) ) {
		if ( args.size() != 1 || !IsList( host.kind( args[0] ) ) ) {
			Error( std::string( "count needs a list, found " ) + ( args.empty() ? "nothing" : KindPhrase( host.kind( args[0] ) ) ) );
			return false;
		}
		result = host.makeInteger( static_cast<MoaLong>( host.count( args[0] ) ) );
		return true;
	}
	// The names are kept as they should appear in messages, however the script spelled them.
	const struct {
		const char * name;
		Lookup how;
	} lookups[] = { { "getAt", Lookup::At }, { "getProp", Lookup::Prop }, { "getaProp", Lookup::AProp } };
	for ( const auto & l : lookups ) {
		if ( standin::SameName( name, l.name ) ) {
			if ( args.size() != 2 ) {
				Error( std::string( l.name ) + " takes a list and " + ( l.how == Lookup::At ? "a position" : "a property" ) );
				return false;
			}
			return Element( l.how, args[0], args[1], result );
		}
	}
	if ( standin::SameName( name, "readLists" ) ) {
		return ReadLists( args, result );
	}
	known = false;
	return false;
}

/*
================
Session::ReadLists

readLists("FILE"): the file, a name relative to the session's folder,
read whole into one value as a movie's value() reads the compiler's
lists. A file that cannot be read, or whose text is not one literal, is a
runtime error that says where.
================
*/
bool Session::ReadLists( std::vector<MoaMmValue> & args, MoaMmValue & result ) {
	if ( args.size() != 1 || host.kind( args[0] ) != standin::ValueKind::String ) {
		Error( "readLists takes the name of a lists file, as a string" );
		return false;
	}
	// Checked before the path is built or the disk is touched.
	if ( !readsLists ) {
		Error( "readLists: this session reads no files" );
		return false;
	}
	const std::string name = host.stringOf( args[0] );
	std::filesystem::path path( name );
	// An absolute name is used as it stands, and so is a relative one when no folder is set, which
	// leaves it to the process's current directory. With the folder "data", the name "a.txt"
	// becomes data/a.txt.
	if ( path.is_relative() && !listsFolder.empty() ) {
		path = std::filesystem::path( listsFolder ) / path;
	}
	std::string text;
	std::string why;
	if ( !ReadWholeFile( path, text, why ) ) {
		Error( "readLists: cannot read " + name + ": " + why );
		return false;
	}
	SyntaxError syntax;
	if ( !ReadListsValue( host, text, result, syntax ) ) {
		// The line and column are those within the lists file; the line of the script is added by
		// Error.
		Error( "readLists: " + name + ":" + std::to_string( syntax.line ) + ":" + std::to_string( syntax.column ) + ": " + syntax.message );
		return false;
	}
	return true;
}

bool Session::EvalNew( const Node & node, MoaMmValue & result ) {
	Args args( host );
	// Fills place 0, so that the evaluated arguments start at 1 as the method call expects them.
	args.values.push_back( kVoid );	 // the object, once it exists
	for ( const auto & child : node.children ) {
		HeldValue v( host );
		if ( !Eval( *child, v.v ) ) {
			return false;
		}
		args.values.push_back( v.Take() );
	}
	// The name is checked before anything is created, but after the arguments, whose faults are
	// therefore reported first.
	if ( !standin::SameName( node.text, target.xtraName() ) ) {
		Error( "xtra not found: \"" + node.text + "\"" );
		return false;
	}
	const standin::Method * method = target.findMethod( "new" );
	const std::string name = method != nullptr ? method->name : std::string( "new" );
	// Without a method called new in the target's table, the call is still made, with selector 0.
	const MoaLong selector = method != nullptr ? method->selector : 0;

	IMoaMmXScript * iface = nullptr;
	MoaError err = target.createObject( &iface );
	if ( err != 0 || iface == nullptr ) {
		// An interface that came back along with an error code is still a reference held here, so
		// it must be given up before leaving.
		if ( iface != nullptr ) {
			iface->vtbl->Release( iface );
		}
		ErrorCode( name, err );
		return false;
	}
	// the value owns the interface reference from here on; dropping it drops a half-made object
	args.values[0] = host.makeObject( iface );
	// If no object value was made, nothing has taken over the interface, and it must be released
	// by hand. The release drops the last use of iface in this method.
	if ( host.kind( args.values[0] ) != standin::ValueKind::Object ) {
		iface->vtbl->Release( iface );
		Error( "new: the host has no room for another value" );
		return false;
	}
	HeldValue reply( host );
	err = target.call( iface, selector, args.values.data(), static_cast<MoaLong>( args.values.size() ), &reply.v );
	// Returning here lets args release its object value, so a failed new leaves no object behind.
	if ( err != 0 ) {
		ErrorCode( name, err );
		return false;
	}
	// The script gets the object and not the method's reply, which is dropped. The extra reference
	// is needed because args releases its own on return.
	result = host.retain( args.values[0] );
	return true;
}

}
