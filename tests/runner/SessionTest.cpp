/*
	The evaluator against a stand-in plug-in whose methods echo, count or
	fail, so that arithmetic, variables, call delivery and the error lines
	are checked apart from the real module. Every session must end with
	nothing alive in the host and every stand-in object destroyed.
*/
#include "runner/Session.h"

#include "standin/NameFold.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace runner;

namespace {

// a view object of the stand-in plug-in: counted, destroyed by its last Release
struct FakeObject {
	// Must stay the first member: the functions below turn the interface pointer straight back
	// into a FakeObject pointer.
	IMoaMmXScript iface;
	// Starts at 1, the reference that createObject hands to its caller.
	MoaUlong refs = 1;
	// Objects made and not yet deleted, over all targets. RunCases expects 0 after each case.
	static int alive;
};
int FakeObject::alive = 0;

MoaError MOA_CALL FakeQueryInterface( IMoaMmXScript *, const MoaID *, void ** out ) {
	*out = nullptr;
	return kMoaErr_NoInterface;
}
MoaUlong MOA_CALL FakeAddRef( IMoaMmXScript * self ) {
	return ++reinterpret_cast<FakeObject *>( self )->refs;
}
MoaUlong MOA_CALL FakeRelease( IMoaMmXScript * self ) {
	FakeObject * o = reinterpret_cast<FakeObject *>( self );
	// The count is kept in a local because o may be deleted before it is returned.
	MoaUlong n = --o->refs;
	if ( n == 0 ) {
		FakeObject::alive--;
		delete o;
	}
	return n;
}
MoaError MOA_CALL FakeCall( IMoaMmXScript *, MoaMmCallInfo * ) {
	return 0;
}
const IMoaMmXScriptVtbl kFakeVtbl = { FakeQueryInterface, FakeAddRef, FakeRelease, FakeCall };

// Takes the place of the loaded module for a Session: it names the plug-in, looks up methods,
// makes objects and carries out calls.
class FakeTarget : public ScriptTarget {
public:
	explicit FakeTarget( standin::Host & host ) : host( host ) {
		// The second field is the selector that call() switches on, so the two must be changed
		// together. "count" is also the name of a function of the session's own, which lets a case
		// below show which of the two is chosen.
		methods = {
			{ "new", 0, {}, {} },
			{ "echo", 1, { "object" }, { "value" } },
			{ "fail", 2, {}, {} },
			{ "count", 3, {}, {} }
		};
	}
	const std::string & xtraName() const override { return name; }
	// Names match in any case, so ECHO finds echo. The pointer returned points into the methods
	// vector and holds as long as that vector is not changed.
	const standin::Method * findMethod( std::string_view wanted ) const override {
		for ( const standin::Method & m : methods ) {
			if ( standin::SameName( m.name, wanted ) ) {
				return &m;
			}
		}
		return nullptr;
	}
	MoaError createObject( IMoaMmXScript ** out ) override {
		*out = nullptr;
		// Stands for a plug-in out of memory: the out pointer is already null, no object is
		// counted, and the script sees the code as 0x80040002.
		if ( refuseCreate ) {
			return kMoaErr_OutOfMem;
		}
		FakeObject * o = new FakeObject;
		o->iface.vtbl = &kFakeVtbl;
		FakeObject::alive++;
		*out = &o->iface;
		return 0;
	}
	// new fails on a first argument of 13; echo gives its first argument back;
	// fail sets a result and fails; count gives the number of values delivered
	MoaError call( IMoaMmXScript *, MoaLong selector, const MoaMmValue * args, MoaLong nargs, MoaMmValue * result ) override {
		calls++;
		// args[0] is the view object itself, so the script's first argument is args[1] and nargs
		// is one more than the script wrote.
		switch ( selector ) {
			case 0:
				return nargs > 1 && host.integerOf( args[1] ) == 13 ? static_cast<MoaError>( 0x80041001u ) : 0;
			case 1:
				// The argument remains the caller's, so the result needs a reference of its own.
				// Called without an argument, echo leaves the result as it was, which prints as
				// <Void>.
				if ( nargs > 1 ) {
					*result = host.retain( args[1] );
				}
				return 0;
			// The list is made although the call fails, so the session has to release a result
			// even on an error; otherwise the host would not be clean at the end of the case.
			case 2:
				*result = host.makeList();
				return kMoaErr_OutOfMem;
			default:
				*result = host.makeInteger( nargs );
				return 0;
		}
	}

	standin::Host & host;
	std::string name = "Fake";
	std::vector<standin::Method> methods;
	bool refuseCreate = false;
	int calls = 0;
};

// A script, the exact transcript it must give, and the number of its error lines.
struct Case {
	const char * script;
	const char * transcript;
	size_t errors;
};

void RunCases( const Case * cases, size_t n, bool refuseCreate = false ) {
	for ( size_t i = 0; i < n; i++ ) {
		const Case & c = cases[i];
		Script script;
		SyntaxError error;
		ASSERT_TRUE( ReadScript( c.script, script, error ) ) << c.script << "\n"
															 << error.message;
		std::ostringstream out;
		// Declared outside the block below, so that it outlives the session and can be asked what
		// is still alive once the session's variables are gone.
		standin::Host host;
		{
			// The target and the session end with this block. Checking inside it would count the
			// values and objects that variables still hold.
			FakeTarget target( host );
			target.refuseCreate = refuseCreate;
			PrintOptions print;
			print.xtraName = target.name;
			Session session( host, target, print, out );
			session.Run( script );
			EXPECT_EQ( session.Errors(), c.errors ) << c.script;
		}
		EXPECT_EQ( out.str(), c.transcript ) << c.script;
		EXPECT_TRUE( host.alive().clean() ) << c.script;
		EXPECT_EQ( FakeObject::alive, 0 ) << c.script;
	}
}

TEST( Session, Arithmetic ) {
	// Integer division cuts towards zero, so -7 / 2 is -3, and one float operand makes the whole
	// operation float: 1 / 0 is an error but 1 / 0.0 is INF. Integer results outside 32 bits are
	// errors and do not wrap; -2147483648 / -1 is one of them, as 2147483648 does not fit. A
	// statement that fails adds its error line and the script goes on with the next.
	const Case cases[] = {
		{ "put 7 / 2\nput -7 / 2\nput 7 / -2\nput 1 + 2 * 3\nput (1 + 2) * 3\nput 10 - 2 - 3",
			"-- 3\n-- -3\n-- -3\n-- 7\n-- 9\n-- 5\n", 0 },
		{ "put 1 / 2.0\nput 2 * PI\nput 1.0 / 0\nput -1 / 0.0\nput 0.0 / 0\nput -(2.5)\nput 0.1 + 0.2",
			"-- 0.5000\n-- 6.2832\n-- INF\n-- -INF\n-- NAN\n-- -2.5000\n-- 0.3000\n", 0 },
		{ "put 2147483647 + 1\nput -2147483648 - 1\nput 65536 * 65536\nput -2147483648 / -1\nput -(-2147483648)\nput 2147483647 + 0",
			"-- error: integer overflow: 2147483647 + 1\n"
			"-- error: integer overflow: -2147483648 - 1\n"
			"-- error: integer overflow: 65536 * 65536\n"
			"-- error: integer overflow: -2147483648 / -1\n"
			"-- error: integer overflow: -(-2147483648)\n"
			"-- 2147483647\n",
			5 },
		{ "put 1 / 0\nput \"a\" + 1\nput -#s\nput [1] * 2\nput 1 / 0.0",
			"-- error: integer division by zero\n"
			"-- error: cannot apply + to a string and an integer\n"
			"-- error: cannot negate a symbol\n"
			"-- error: cannot apply * to a list and an integer\n"
			"-- INF\n",
			4 }
	};
	RunCases( cases, sizeof( cases ) / sizeof( cases[0] ) );
}

TEST( Session, Variables ) {
	// V and v are one variable. The right side is evaluated before the variable is replaced, so v
	// = [v, ...] puts the old 10 into the new list. An assignment that fails changes nothing: x =
	// [x, q] stops at the unset q, and x still prints 1.
	const Case cases[] = {
		{ "V = 5\nput v + 1\nset v = V * 2\nput V\nv = [v, #Sym, \"s\", VOID]\nput v",
			"-- 6\n-- 10\n-- [10, #Sym, \"s\", <Void>]\n", 0 },
		{ "put q\nx = q + 1\nput x\nx = 1\nx = [x, q]\nput x",
			"-- error: variable not set: q\n-- error: variable not set: q\n-- error: variable not set: x\n"
			"-- error: variable not set: q\n-- 1\n",
			4 }
	};
	RunCases( cases, sizeof( cases ) / sizeof( cases[0] ) );
}

TEST( Session, CallsAndTheirErrors ) {
	// o.count(1, 2, 3) gives 4 because the object is delivered along with the three arguments. A
	// call used as a statement prints nothing, as o.echo(1) shows. Arguments are evaluated before
	// the call is made, so count(o, q) reports the unset q and gives no count.
	const Case cases[] = {
		{ "o = new(xtra \"Fake\", 1, 2)\nput o\nput o.echo([1, #a])\nput echo(o, \"s\")\nput o.count(1, 2, 3)\nput o.ECHO()\no.echo(1)",
			"-- <Xtra child \"Fake\">\n-- [1, #a]\n-- \"s\"\n-- 4\n-- <Void>\n", 0 },
		{ "o = xtra(\"fake\").new()\nput o.fail()\nx = o.fail()\nput x\nput o.nothing()\nput echo(5, 1)\nput echo()\nput count(o, q)\nput o.count()",
			"-- error: fail: 0x80040002\n"
			"-- error: fail: 0x80040002\n"
			"-- error: variable not set: x\n"
			"-- error: handler not defined: nothing\n"
			"-- error: echo called on an integer, not a view object\n"
			"-- error: echo called without a view object\n"
			"-- error: variable not set: q\n"
			"-- 1\n",
			7 },
		// a new that fails drops its object and leaves the variable as it was
		{ "o = 1\no = new(xtra \"Fake\", 13)\nput o\no = new(xtra \"Other\")\nput [new(xtra \"Fake\", 13), 2]\nput o",
			"-- error: new: 0x80041001\n-- 1\n-- error: xtra not found: \"Other\"\n-- error: new: 0x80041001\n-- 1\n", 3 }
	};
	RunCases( cases, sizeof( cases ) / sizeof( cases[0] ) );
}

TEST( Session, ElementsAndPropertiesAsTheHostLooksThemUp ) {
	// In a property list an integer in brackets is a position and a symbol is a key, so m[2] is
	// the value of #Grid, while getProp(m, 7) finds the key 7. A missing key gives <Void> through
	// brackets and getaProp but is an error through getProp. A string does not match a symbol of
	// the same letters, and 1.0 is not accepted as position 1.
	const Case cases[] = {
		// positions from 1, properties by key (symbols in any case), chained, on any expression
		{ "l = [10, [20, 30], #a]\nput l[1]\nput l[2][2]\nput getAt(l, 3)\nput l[1 + 1]\nput [5, 6][2]\nput l.getAt(1)",
			"-- 10\n-- 30\n-- #a\n-- [20, 30]\n-- 6\n-- 10\n", 0 },
		{ "m = [#dimx: 12, #Grid: [[[#floor: 3]]], 7: \"seven\"]\nput m[#DIMX]\nput m[#grid][1][1][#floor]\nput m[2]\nput getProp(m, #dimX)\n"
		  "put getaProp(m, #nothing)\nput m[#nothing]\nput getAt(m, 3)\nput getProp(m, 7)\nput getaProp([4, 5], 2)\nput getaProp([4, 5], 3)",
			"-- 12\n-- 3\n-- [[[#floor: 3]]]\n-- 12\n-- <Void>\n-- <Void>\n-- \"seven\"\n-- \"seven\"\n-- 5\n-- <Void>\n", 0 },
		// the host's errors for a wrong position or key; the statement is abandoned, nothing is left alive
		{ "l = [1, 2, 3]\nput l[4]\nput l[0]\nput getAt(l, -1)\nput getAt([], 1)\nput getProp([#a: 1], #b)\nput getProp([#a: 1], \"a\")\n"
		  "x = [l[1], l[9]]\nput x",
			"-- error: Index out of range: 4 (the list has 3 elements)\n"
			"-- error: Index out of range: 0 (the list has 3 elements)\n"
			"-- error: Index out of range: -1 (the list has 3 elements)\n"
			"-- error: Index out of range: 1 (the list has 0 elements)\n"
			"-- error: Property not found: #b\n"
			"-- error: Property not found: \"a\"\n"
			"-- error: Index out of range: 9 (the list has 3 elements)\n"
			"-- error: variable not set: x\n",
			8 },
		{ "l = [1]\nput l[#a]\nput l[1.0]\nput getAt([#a: 1], #a)\nput 5[1]\nput getProp(\"s\", #a)\nput getAt(l)\nput getAt(VOID, 1)",
			"-- error: a list takes an integer position, not a symbol\n"
			"-- error: a list takes an integer position, not a float\n"
			"-- error: getAt takes an integer position, not a symbol\n"
			"-- error: cannot take an element of an integer\n"
			"-- error: getProp needs a list, found a string\n"
			"-- error: getAt takes a list and a position\n"
			"-- error: getAt needs a list, found VOID\n",
			7 },
		// a method of the module's table comes before the session's own of the same name
		{ "put count([1, 2])\nput getAt(readLists(\"x\"), 1)",
			"-- error: count called on a list, not a view object\n-- error: readLists: this session reads no files\n", 2 }
	};
	RunCases( cases, sizeof( cases ) / sizeof( cases[0] ) );
}

TEST( Session, ObjectThatCannotBeMade ) {
	const Case cases[] = {
		{ "o = new(xtra \"Fake\")\nput o", "-- error: new: 0x80040002\n-- error: variable not set: o\n", 2 }
	};
	// With creation refused, the first statement fails before there is an object to call new on,
	// and o stays unset for the second.
	RunCases( cases, 1, true );
}

}
