/*
	The stand-in host's values as a module sees them through IMoaMmValue and
	IMoaMmList: ownership in lists, conversions, element access, symbols,
	injected failures and the misuse of released values.
*/
#include "standin/Host.h"

#include <cstring>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace standin;

namespace {

// Void has both words zero. The tests start their out variables with it, append it as a list
// element and release it like the other values.
const MoaMmValue kVoid = { 0, 0 };
// Put into an out-parameter before a call that should fail. Since it is not void, finding void
// there afterwards proves that the host wrote the result and did not just leave it alone.
const MoaMmValue kSentinel = { 0xDEADBEEFu, 0xDEADBEEFu };

bool IsVoid( const MoaMmValue & v ) { return v.w0 == 0 && v.w1 == 0; }

// what the host leaves in an out-parameter it does not write: bytes of 0xA5
template<typename T>
T PatternOf() {
	// T has to be plain data, as its bytes are overwritten directly. A four-byte integer comes out
	// as 0xA5A5A5A5.
	T v;
	std::memset( static_cast<void *>( &v ), 0xA5, sizeof( v ) );
	return v;
}

// Doubles are compared by their bytes where the fill pattern may be expected, so that only the
// exact pattern passes. It would also tell 0.0 from -0.0, which == does not.
uint64_t Bits( double d ) {
	uint64_t b;
	std::memcpy( &b, &d, sizeof( b ) );
	return b;
}

// Int, Float and Sym create values through the module's function tables, while the host.make calls
// create them on the host's side, which failValueAt does not count. Each value returned is one
// reference that the test has to release. The members are public because the functions in
// NthValueCreationFails reach them through a HostValues reference, which protected access would
// refuse.
class HostValues : public ::testing::Test {
public:
	MoaMmValue Int( MoaLong n ) {
		MoaMmValue v = kVoid;
		EXPECT_EQ( V->vtbl->integerToValue( V, n, &v ), 0 );
		return v;
	}
	MoaMmValue Float( double f ) {
		MoaMmValue v = kVoid;
		EXPECT_EQ( V->vtbl->floatToValue( V, f, &v ), 0 );
		return v;
	}
	// Goes in two steps, from name to symbol and from symbol to a new value. Only the value is
	// released later, the symbol itself needs no release.
	MoaMmValue Sym( const char * name ) {
		MoaMmSymbol s = 0;
		MoaMmValue v = kVoid;
		EXPECT_EQ( V->vtbl->symbolFromString( V, name, &s ), 0 );
		EXPECT_EQ( V->vtbl->symbolToValue( V, s, &v ), 0 );
		return v;
	}
	// Takes the value by copy, so the caller's variable keeps its old words after the release. The
	// tests for stale and over-released values rely on that.
	void Release( MoaMmValue v ) { EXPECT_EQ( V->vtbl->releaseValue( V, &v ), 0 ); }

	// Has to stay above V and L: members are initialised in the order of their declaration, and
	// both pointers are fetched from the host.
	Host host;
	IMoaMmValue * V = host.valueServices();
	IMoaMmList * L = host.listServices();
};

TEST_F( HostValues, ListsHoldTheirOwnReferences ) {
	MoaMmValue list = kVoid, props = kVoid;
	ASSERT_EQ( L->vtbl->newList( L, &list ), 0 );
	ASSERT_EQ( L->vtbl->newPropList( L, &props ), 0 );
	MoaMmValue n = Int( 42 ), key = Sym( "depth" ), f = Float( 2.5 );
	EXPECT_EQ( L->vtbl->appendToList( L, &list, &n ), 0 );
	EXPECT_EQ( L->vtbl->appendToList( L, &list, &kVoid ), 0 );
	EXPECT_EQ( L->vtbl->appendProp( L, &props, &key, &f ), 0 );
	// The property list goes in as the third element, after the integer and the void, so releasing
	// the outer list has to reach the key and the float two levels down.
	EXPECT_EQ( L->vtbl->appendToList( L, &list, &props ), 0 );
	Release( n );
	Release( key );
	Release( f );
	Release( props );
	EXPECT_EQ( host.alive().values, 1u );  // only the outer list is held from outside

	// what the lists hold survives its creators' releases
	MoaMmValue got = kVoid;
	MoaLong i = 0;
	ASSERT_EQ( L->vtbl->getAt( L, &list, 1, &got ), 0 );
	EXPECT_EQ( V->vtbl->valueToInteger( V, &got, &i ), 0 );
	EXPECT_EQ( i, 42 );
	Release( got );	 // getAt gave a new reference
	// A stored void is fetched with error 0. Only the error code tells it from a missing element,
	// which gives void too. There is nothing to release here, so got can be left as it is.
	ASSERT_EQ( L->vtbl->getAt( L, &list, 2, &got ), 0 );
	EXPECT_TRUE( IsVoid( got ) );
	MoaMmValue inner = kVoid, depth = kVoid;
	ASSERT_EQ( L->vtbl->getAt( L, &list, 3, &inner ), 0 );
	// The entry was stored under "depth". The other spelling must find it, as symbols ignore case.
	MoaMmValue depthKey = Sym( "DEPTH" );
	ASSERT_EQ( L->vtbl->getProp( L, &inner, &depthKey, &depth ), 0 );
	EXPECT_EQ( host.floatOf( depth ), 2.5 );
	Release( depthKey );
	Release( depth );
	Release( inner );

	// The last outside reference: with it go the integer, the property list and the key and float
	// inside that.
	Release( list );
	EXPECT_TRUE( host.alive().clean() ) << host.alive().items.size();
}

// The integer's references run: 1 when made, 2 when appended, 1 after the test's release, 2 when
// fetched, and 1 again when the list goes. That last one is the "refs=1" looked for in the item's
// text.
TEST_F( HostValues, FetchedElementIsANewReference ) {
	MoaMmValue list = host.makeList();
	MoaMmValue n = host.makeInteger( 5 );
	host.append( list, n );
	host.release( n );
	MoaMmValue got = kVoid;
	ASSERT_EQ( L->vtbl->getAt( L, &list, 1, &got ), 0 );
	host.release( list );
	EXPECT_EQ( host.integerOf( got ), 5 );	// the fetched reference keeps the element
	Alive a = host.alive();
	EXPECT_EQ( a.values, 1u );
	ASSERT_EQ( a.items.size(), 1u );
	EXPECT_NE( a.items[0].find( "integer 5 refs=1" ), std::string::npos ) << a.items[0];
	host.release( got );
	EXPECT_TRUE( host.alive().clean() );
}

TEST_F( HostValues, Conversions ) {
	MoaMmValue list = host.makeList(), props = host.makePropList();
	// The expected outcome of both conversions for one value. Where an error is expected, the
	// integer or real beside it is not looked at.
	struct Case {
		const char * what;
		MoaMmValue v;
		MoaLong type;
		MoaError toInteger;
		MoaLong integer;
		MoaError toFloat;
		double real;
	};
	// Conversion goes one way: an integer reads as a float, but a float does not read as an
	// integer, not even the whole 3.0. The string "12" is not parsed as a number either.
	const Case cases[] = {
		{ "integer", host.makeInteger( -7 ), kTypeInteger, 0, -7, 0, -7.0 },
		{ "float", host.makeFloat( 2.75 ), kTypeFloat, kHostErr_BadType, 0, 0, 2.75 },
		{ "whole float", host.makeFloat( 3.0 ), kTypeFloat, kHostErr_BadType, 0, 0, 3.0 },
		{ "symbol", host.makeSymbol( "a" ), kTypeSymbol, kHostErr_BadType, 0, kHostErr_BadType, 0 },
		{ "string", host.makeString( "12" ), kTypeString, kHostErr_BadType, 0, kHostErr_BadType, 0 },
		{ "void", kVoid, kTypeVoid, kHostErr_BadType, 0, kHostErr_BadType, 0 },
		{ "list", list, kTypeList, kHostErr_BadType, 0, kHostErr_BadType, 0 },
		{ "property list", props, kTypePropList, kHostErr_BadType, 0, kHostErr_BadType, 0 }
	};
	for ( const Case & c : cases ) {
		SCOPED_TRACE( c.what );
		// The start values are neither an expected result nor the fill pattern, so an
		// out-parameter the host left untouched fails the checks below.
		MoaLong type = -1, integer = 12345;
		double real = -99.5;
		EXPECT_EQ( V->vtbl->valueType( V, &c.v, &type ), 0 );
		EXPECT_EQ( type, c.type );
		EXPECT_EQ( V->vtbl->valueToInteger( V, &c.v, &integer ), c.toInteger );
		EXPECT_EQ( integer, c.toInteger == 0 ? c.integer : PatternOf<MoaLong>() );	// the pattern on failure
		EXPECT_EQ( V->vtbl->valueToFloat( V, &c.v, &real ), c.toFloat );
		EXPECT_EQ( Bits( real ), Bits( c.toFloat == 0 ? c.real : PatternOf<double>() ) );
	}
	// Ties the host's own type number to the constant a module compiles against.
	EXPECT_EQ( kTypeInteger, kMoaMmValueType_Integer );
	// The void case is released along with the others. The host has to accept that, as a misuse
	// would keep alive() from being clean.
	for ( const Case & c : cases ) {
		MoaMmValue v = c.v;
		host.release( v );
	}
	EXPECT_TRUE( host.alive().clean() );
}

TEST_F( HostValues, CountingAndMissingElements ) {
	MoaMmValue list = host.makeList(), props = host.makePropList(), n = host.makeInteger( 3 );
	MoaMmValue a = host.makeSymbol( "a" ), b = host.makeSymbol( "b" ), missing = host.makeSymbol( "c" );
	// One is an integer and two a float, so the kind of a fetched element tells which position it
	// came from.
	MoaMmValue one = host.makeInteger( 1 ), two = host.makeFloat( 2.0 );
	host.append( list, one );
	host.append( list, two );
	host.appendProp( props, a, one );
	host.appendProp( props, b, two );

	EXPECT_EQ( L->vtbl->countElements( L, &list ), 2 );
	EXPECT_EQ( L->vtbl->countElements( L, &props ), 2 );  // entries, not keys and values
	EXPECT_EQ( L->vtbl->countElements( L, &n ), 0 );
	// Counting something that is no list gives 0 and is not a misuse, unlike counting a stale
	// value. The clean() at the end depends on it.
	EXPECT_EQ( L->vtbl->countElements( L, &kVoid ), 0 );

	struct Fetch {
		const char * what;
		MoaMmValue from;
		MoaLong index;
		MoaError err;
	};
	// Positions start at 1, so 0 and -1 miss just as the one past the end does. Fetching from an
	// integer or a void is also reported as a missing element, not as a wrong type.
	const Fetch fetches[] = {
		{ "list 0", list, 0, kHostErr_NoElement },
		{ "list 1", list, 1, 0 },
		{ "list 2", list, 2, 0 },
		{ "list 3", list, 3, kHostErr_NoElement },
		{ "list -1", list, -1, kHostErr_NoElement },
		{ "props 2", props, 2, 0 },
		{ "props 3", props, 3, kHostErr_NoElement },
		{ "integer", n, 1, kHostErr_NoElement },
		{ "void", kVoid, 1, kHostErr_NoElement }
	};
	for ( const Fetch & f : fetches ) {
		SCOPED_TRACE( f.what );
		MoaMmValue out = kSentinel;
		EXPECT_EQ( L->vtbl->getAt( L, &f.from, f.index, &out ), f.err );
		if ( f.err != 0 ) {
			EXPECT_TRUE( IsVoid( out ) );
		} else {
			EXPECT_EQ( host.kind( out ), f.index == 1 ? ValueKind::Integer : ValueKind::Float );  // a property list gives values
			host.release( out );
		}
	}

	MoaMmValue out = kSentinel;
	EXPECT_EQ( L->vtbl->getProp( L, &props, &missing, &out ), kHostErr_NoElement );
	EXPECT_TRUE( IsVoid( out ) );
	out = kSentinel;
	// Looking up a key in a plain list counts as a missing element. Appending to the wrong kind of
	// list, further down, gives kHostErr_NotList instead.
	EXPECT_EQ( L->vtbl->getProp( L, &list, &a, &out ), kHostErr_NoElement );
	EXPECT_TRUE( IsVoid( out ) );
	// The value 1 must not be taken for position 1, which does exist in this property list.
	MoaMmValue keyOne = host.makeInteger( 1 );
	out = kSentinel;
	EXPECT_EQ( L->vtbl->getProp( L, &props, &keyOne, &out ), kHostErr_NoElement );	// an integer is no symbol key
	EXPECT_TRUE( IsVoid( out ) );

	EXPECT_EQ( L->vtbl->appendToList( L, &props, &one ), kHostErr_NotList );
	EXPECT_EQ( L->vtbl->appendProp( L, &list, &a, &one ), kHostErr_NotList );
	EXPECT_EQ( L->vtbl->appendToList( L, &n, &one ), kHostErr_NotList );
	// Still the two elements from the start: the refused appends left nothing behind.
	EXPECT_EQ( host.count( list ), 2u );

	for ( MoaMmValue * v : { &list, &props, &n, &a, &b, &missing, &one, &two, &keyOne } ) {
		host.release( *v );
	}
	EXPECT_TRUE( host.alive().clean() );
}

TEST_F( HostValues, SymbolsCompareRegardlessOfCaseAndKeepFirstSpelling ) {
	MoaMmSymbol first = 0, second = 0, other = 0;
	ASSERT_EQ( V->vtbl->symbolFromString( V, "membRef", &first ), 0 );
	ASSERT_EQ( V->vtbl->symbolFromString( V, "MEMBREF", &second ), 0 );
	// One letter longer than the first name, so a comparison that stopped at the shorter length
	// would wrongly make them equal.
	ASSERT_EQ( V->vtbl->symbolFromString( V, "membRefs", &other ), 0 );
	EXPECT_EQ( first, second );
	EXPECT_NE( first, other );

	// a comes from the module's interface and b from the host's side. Both have to end at the same
	// symbol, with the spelling that came first.
	MoaMmValue a = kVoid, b = host.makeSymbol( "membref" );
	ASSERT_EQ( V->vtbl->symbolToValue( V, second, &a ), 0 );
	EXPECT_EQ( host.symbolName( a ), "membRef" );
	EXPECT_EQ( host.symbolName( b ), "membRef" );
	EXPECT_TRUE( host.sameSymbol( a, b ) );
	EXPECT_NE( a.w1, b.w1 );  // two values of one symbol

	// property lookup by a key spelled otherwise
	MoaMmValue props = host.makePropList(), seven = host.makeInteger( 7 ), out = kVoid;
	host.appendProp( props, a, seven );
	EXPECT_EQ( L->vtbl->getProp( L, &props, &b, &out ), 0 );
	EXPECT_EQ( host.integerOf( out ), 7 );

	// Symbol 0 stands for no symbol. Passing it is an error that also goes on record as a misuse.
	MoaMmValue bad = kSentinel;
	EXPECT_EQ( V->vtbl->symbolToValue( V, 0, &bad ), kHostErr_BadValue );
	EXPECT_TRUE( IsVoid( bad ) );
	EXPECT_EQ( host.alive().misuses, 1u );

	for ( MoaMmValue * v : { &a, &b, &props, &seven, &out } ) {
		host.release( *v );
	}
	Alive left = host.alive();
	// Only the count of values is checked, not clean(), because the misuse provoked above stays on
	// record.
	EXPECT_EQ( left.values, 0u );
}

TEST_F( HostValues, NthValueCreationFails ) {
	// each of the module's value-creating operations, failing as the third
	struct Op {
		const char * what;
		// A plain function pointer, so the functions below capture nothing and get the fixture as
		// an argument.
		MoaError ( *make )( HostValues & t, MoaMmValue * out );
	};
	const Op ops[] = {
		{ "newList", []( HostValues & t, MoaMmValue * out ) { return t.L->vtbl->newList( t.L, out ); } },
		{ "newPropList", []( HostValues & t, MoaMmValue * out ) { return t.L->vtbl->newPropList( t.L, out ); } },
		{ "integerToValue", []( HostValues & t, MoaMmValue * out ) { return t.V->vtbl->integerToValue( t.V, 1, out ); } },
		{ "floatToValue", []( HostValues & t, MoaMmValue * out ) { return t.V->vtbl->floatToValue( t.V, 1.0, out ); } },
		{ "symbolToValue", []( HostValues & t, MoaMmValue * out ) {
			 MoaMmSymbol s = 0;
			 // Looking up the symbol does not count as a creation: four rounds of both calls still
			 // raise the counter by only four.
			 t.V->vtbl->symbolFromString( t.V, "x", &s );
			 return t.V->vtbl->symbolToValue( t.V, s, out );
		 } }
	};
	for ( const Op & op : ops ) {
		SCOPED_TRACE( op.what );
		// The counter runs on from one operation to the next, so the failing call is set relative
		// to it. With base at 4, creation 7 fails, and the counter ends at 8.
		uint64_t base = host.valueCreations();
		host.failValueAt( base + 3 );
		MoaMmValue made[4] = { kSentinel, kSentinel, kSentinel, kSentinel };
		MoaError err[4];
		for ( int i = 0; i < 4; i++ ) {
			err[i] = op.make( *this, &made[i] );
		}
		EXPECT_EQ( err[0], 0 );
		EXPECT_EQ( err[1], 0 );
		EXPECT_EQ( err[2], kHostErr_Injected );
		EXPECT_TRUE( IsVoid( made[2] ) );
		EXPECT_EQ( err[3], 0 );	 // only that one
		// The failed attempt is counted as well: three values exist, but the counter has moved by
		// four.
		EXPECT_EQ( host.valueCreations(), base + 4 );
		for ( MoaMmValue & v : made ) {
			host.release( v );
		}
	}
	// values the host side makes are not counted
	uint64_t before = host.valueCreations();
	MoaMmValue v = host.makeInteger( 1 );
	host.release( v );
	EXPECT_EQ( host.valueCreations(), before );
	EXPECT_TRUE( host.alive().clean() );
}

TEST_F( HostValues, StaleAndForeignValuesAreMisusesNotCrashes ) {
	Host other;
	MoaMmValue foreign = other.makeInteger( 1 );
	MoaMmValue stale = Int( 9 );
	// Keeps the words of the value beyond its release, as a module would that forgot it had let
	// go.
	MoaMmValue copy = stale;
	Release( stale );
	MoaMmValue reused = Int( 10 );	// may take the released cell
	MoaMmValue list = host.makeList();

	// Four kinds of bad value: one already released, one that belongs to another host, one made
	// up, and the sentinel.
	for ( const MoaMmValue & bad : { copy, foreign, MoaMmValue{ 0x10000001u, 0 }, kSentinel } ) {
		size_t before = host.alive().misuses;
		MoaLong i = 77;
		double f = 77.0;
		MoaLong type = 77;
		MoaMmValue out = kSentinel, b = bad;
		EXPECT_EQ( V->vtbl->valueToInteger( V, &bad, &i ), kHostErr_BadValue );
		EXPECT_EQ( V->vtbl->valueToFloat( V, &bad, &f ), kHostErr_BadValue );
		EXPECT_EQ( V->vtbl->valueType( V, &bad, &type ), kHostErr_BadValue );
		EXPECT_EQ( V->vtbl->releaseValue( V, &b ), kHostErr_BadValue );
		EXPECT_EQ( L->vtbl->appendToList( L, &list, &bad ), kHostErr_BadValue );
		// getAt clears its out-parameter to void on failure, while the three conversion calls
		// above leave the fill pattern in theirs.
		EXPECT_EQ( L->vtbl->getAt( L, &bad, 1, &out ), kHostErr_BadValue );
		EXPECT_TRUE( IsVoid( out ) );
		// This call has no error code, so a bad value gives 0 just like a value that is no list.
		// Only the misuse count shows the difference.
		EXPECT_EQ( L->vtbl->countElements( L, &bad ), 0 );
		EXPECT_EQ( i, PatternOf<MoaLong>() );
		EXPECT_EQ( Bits( f ), Bits( PatternOf<double>() ) );
		EXPECT_EQ( type, PatternOf<MoaLong>() );
		EXPECT_EQ( host.kind( bad ), ValueKind::Invalid );
		// Seven calls through the two interfaces, one misuse each. The question to host.kind
		// before this adds none.
		EXPECT_EQ( host.alive().misuses, before + 7 );
	}
	EXPECT_EQ( host.count( list ), 0u );
	EXPECT_EQ( host.integerOf( reused ), 10 );	// untouched by the stale copy's release
	Release( reused );
	host.release( list );
	other.release( foreign );
	EXPECT_TRUE( other.alive().clean() );

	Alive a = host.alive();
	EXPECT_FALSE( a.clean() );
	// The live values are all gone by now, so what keeps the host from being clean is the record
	// of misuses. Its first entry names the first call of the loop.
	EXPECT_EQ( a.values, 0u );
	ASSERT_FALSE( a.items.empty() );
	EXPECT_NE( a.items[0].find( "misuse: valueToInteger: stale or foreign value" ), std::string::npos ) << a.items[0];
}

TEST_F( HostValues, OverReleasedListElementIsReported ) {
	MoaMmValue list = host.makeList();
	MoaMmValue n = Int( 1 );
	host.append( list, n );
	// The integer had 2 references after the append. This release takes it to 1, and the next one
	// to 0 while the list still refers to it. That one succeeds too, so the mistake is only seen
	// in the count of misuses.
	Release( n );
	Release( n );  // the list's reference, taken by its creator
	host.release( list );
	EXPECT_EQ( host.alive().misuses, 1u );
	EXPECT_EQ( host.alive().values, 0u );
}

// a scripting interface that counts its Releases
struct CountingScript {
	// Must stay the first member: Release casts the interface pointer straight back to the whole
	// object.
	IMoaMmXScript iface;
	int releases = 0;
	static MoaError MOA_CALL QueryInterface( IMoaMmXScript *, const MoaID *, void ** out ) {
		*out = nullptr;
		return kMoaErr_NoInterface;
	}
	// A fixed answer that counts nothing, so the test sees only how often Release is called, not
	// whether the two balance.
	static MoaUlong MOA_CALL AddRef( IMoaMmXScript * ) { return 2; }
	static MoaUlong MOA_CALL Release( IMoaMmXScript * self ) {
		reinterpret_cast<CountingScript *>( self )->releases++;
		return 0;
	}
	static MoaError MOA_CALL Call( IMoaMmXScript *, MoaMmCallInfo * ) { return 0; }
};
// The entries are filled by position, so their order must match the declaration of the table.
const IMoaMmXScriptVtbl kCountingScriptVtbl = { CountingScript::QueryInterface, CountingScript::AddRef, CountingScript::Release, CountingScript::Call };

TEST_F( HostValues, ObjectValueReleasesItsInterfaceWithItsLastReference ) {
	// Lives on the test's stack, while the host belongs to the fixture and outlives it. The object
	// value therefore has to be gone before the test ends.
	CountingScript script;
	script.iface.vtbl = &kCountingScriptVtbl;
	MoaMmValue obj = host.makeObject( &script.iface );
	MoaMmValue list = host.makeList();
	host.append( list, obj );
	MoaLong type = 0;
	EXPECT_EQ( V->vtbl->valueType( V, &obj, &type ), 0 );
	EXPECT_EQ( type, kTypeObject );
	EXPECT_EQ( host.objectOf( obj ), &script.iface );
	host.release( obj );
	// The list still holds the object, so the interface must not be released yet.
	EXPECT_EQ( script.releases, 0 );
	host.release( list );
	EXPECT_EQ( script.releases, 1 );
	EXPECT_TRUE( host.alive().clean() );
}

}

// whether appending a list would put a list inside itself, asked after appends in every order
// (new into old, old into new, deep chains both ways): the host's answer against a walk of
// the test's own record of what holds what
TEST_F( HostValues, HoldsFindsEveryListInsideAnother ) {
	constexpr int kLists = 9;
	MoaMmValue lists[kLists];
	std::vector<std::vector<int>> inside( kLists );
	// Walks the record with a stack, starting at from itself, so a list counts as reaching itself.
	// If 2 holds 5 and 5 holds 7, reaches( 2, 7 ) takes 2, 5 and 7 off the stack and returns true.
	// The seen flags keep a list held in many places from being walked again each time.
	const auto reaches = [&]( int from, int to ) {
		std::vector<int> pending = { from };
		std::vector<bool> seen( kLists, false );
		while ( !pending.empty() ) {
			const int at = pending.back();
			pending.pop_back();
			if ( at == to ) {
				return true;
			}
			if ( !seen[at] ) {
				seen[at] = true;
				pending.insert( pending.end(), inside[at].begin(), inside[at].end() );
			}
		}
		return false;
	};
	for ( MoaMmValue & l : lists ) {
		l = host.makeList();
	}
	// A fixed seed gives the same sequence on every run, so a failing step can be repeated.
	uint32_t seed = 12345;
	int refused = 0;
	for ( int step = 0; step < 400; step++ ) {
		seed = seed * 1103515245u + 12345u;
		// The low bits of such a generator repeat after short periods, so both picks come from
		// higher ones.
		const int into = static_cast<int>( ( seed >> 8 ) % kLists );
		const int what = static_cast<int>( ( seed >> 20 ) % kLists );
		// Mind the order: putting what into into closes a circle if what already holds into.
		const bool cycle = reaches( what, into );
		ASSERT_EQ( host.holds( lists[what], lists[into] ), cycle ) << "step " << step << ": " << what << " into " << into;
		if ( cycle ) {
			refused++;
		} else {
			// The host's lists and the record must change together, or later answers are compared
			// with a different structure.
			host.append( lists[into], lists[what] );
			inside[into].push_back( what );
		}
	}
	// Without a refusal the test would never have seen a true answer.
	EXPECT_GT( refused, 0 );
	// The lists can be released in plain order only because no circle was built. Counted
	// references in a circle would keep each other alive.
	for ( MoaMmValue & l : lists ) {
		host.release( l );
	}
	EXPECT_TRUE( host.alive().clean() );
}
