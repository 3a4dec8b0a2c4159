/*
===============================================================================

	Test support for the view object: values made for one call and released
	when they go, and a fixture that makes one view object on first use and
	ends every test by checking that the stand-in host has nothing alive.

===============================================================================
*/
#ifndef TESTS_XTRA_VIEWTESTSUPPORT_H
#define TESTS_XTRA_VIEWTESTSUPPORT_H

#include "standin/Host.h"
#include "standin/ListBuilders.h"
#include "support/ViewObject.h"
#include "xtra/QuilScHandlers.h"
#include "xtra/QuilSc.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace xtra_tests {

constexpr double kPi = 3.14159265358979323846;

// host values owned by a test, released when the owner goes
class Values {
public:
	// Keeps a reference to the host, not a copy, so the host has to outlive this object: the
	// destructor still calls it.
	explicit Values( standin::Host & host ) : host( host ) {}
	// Every handle that went through keep() is given back exactly once here. Code that releases
	// such a handle itself would make this a second release.
	~Values() {
		for ( MoaMmValue & v : owned ) {
			host.release( v );
		}
	}
	// Not copyable: two copies would hold the same handles, and each destructor would release
	// them.
	Values( const Values & ) = delete;
	Values & operator=( const Values & ) = delete;

	MoaMmValue f( double x ) { return keep( host.makeFloat( x ) ); }
	MoaMmValue i( MoaLong x ) { return keep( host.makeInteger( x ) ); }
	MoaMmValue str( const char * text ) { return keep( host.makeString( text ) ); }

	// [[x, y, z], ...]
	MoaMmValue vertices( const std::vector<std::array<double, 3>> & verts ) {
		// ListOf is given the outer length and a callback that builds row i as a three-float list.
		// Only the finished outer list goes to keep(), so the inner lists are not entered in owned
		// one by one.
		return keep( standin::ListOf( host, verts.size(), [&]( size_t i ) {
			return standin::FloatList( host, { verts[i][0], verts[i][1], verts[i][2] } );
		} ) );
	}

	// [[v1, v2, v3, v4, membRef], ...]; inner lists of any length
	MoaMmValue quads( const std::vector<std::vector<MoaLong>> & rows ) {
		return keep( standin::IntegerLists( host, rows ) );
	}

	// Takes over the release of v and hands the same handle back, so a value can be built and
	// passed on in one expression. The returned handle is good only while this object lives.
	MoaMmValue keep( MoaMmValue v ) {
		owned.push_back( v );
		return v;
	}

private:
	standin::Host & host;
	std::vector<MoaMmValue> owned;
};

// One line per living item, for the failure message of TearDown. An empty result means the host
// listed nothing.
inline std::string Leaks( const standin::Alive & alive ) {
	std::string text;
	for ( const std::string & item : alive.items ) {
		text += item + "\n";
	}
	return text;
}

/*
	Value and list services standing between a view object and the host:
	they log every call by name and pass it on, except that countElements
	can be made to report a count of the test's choosing.
*/
struct CallLog {
	// The table pointer has to stay the first member. Callers see this struct as an IMoaMmValue
	// and read the table from its start, while the log pointer behind it lets a static function
	// find its CallLog.
	struct ValueProxy {
		const IMoaMmValueVtbl * vtbl;
		CallLog * log;
	};
	// Same layout rule as ValueProxy, for the list interface.
	struct ListProxy {
		const IMoaMmListVtbl * vtbl;
		CallLog * log;
	};

	// The real interfaces, saved by attach(). They are null before that, and every forwarded call
	// goes through them.
	IMoaMmValue * value = nullptr;
	IMoaMmList * list = nullptr;
	ValueProxy valueProxy;
	ListProxy listProxy;
	// One sequence for both interfaces, in call order, so value and list calls can be checked
	// against each other. Neither attach() nor restore() empties it.
	std::vector<std::string> calls;
	// Changes only the answer of countElements. getAt still asks the real list, so a caller that
	// trusts a count of 5 over a list of 3 goes on to ask the host for elements that are not
	// there.
	bool fakeCount = false;
	MoaLong count = 0;	// reported by countElements when fakeCount

	// Valid only for a pointer that attach() put in the record. A real host interface has no log
	// behind its table, so the cast would read something else.
	static CallLog * Of( IMoaMmValue * self ) { return reinterpret_cast<ValueProxy *>( self )->log; }
	static CallLog * Of( IMoaMmList * self ) { return reinterpret_cast<ListProxy *>( self )->log; }

	// Refuses every interface, so no caller can get past the proxies to another one through them.
	// The out pointer is cleared as well.
	static MoaError MOA_CALL QueryInterface( IMoaMmValue *, const MoaID *, void ** out ) {
		*out = nullptr;
		return kMoaErr_NoInterface;
	}
	// The proxies are members of CallLog and live as long as it does, so references are not
	// counted: AddRef and Release report 1 and free nothing.
	static MoaUlong MOA_CALL AddRef( IMoaMmValue * ) { return 1; }
	static MoaUlong MOA_CALL Release( IMoaMmValue * ) { return 1; }
	// Pattern of all the forwarding functions: the name is logged first, so a call that fails is
	// recorded too, then the real interface is called with itself as the first argument, not the
	// proxy, and its error code comes back unchanged.
	static MoaError MOA_CALL SymbolFromString( IMoaMmValue * s, const char * n, MoaMmSymbol * o ) {
		Of( s )->calls.push_back( "symbolFromString" );
		return Of( s )->value->vtbl->symbolFromString( Of( s )->value, n, o );
	}
	static MoaError MOA_CALL SymbolToValue( IMoaMmValue * s, MoaMmSymbol y, MoaMmValue * o ) {
		Of( s )->calls.push_back( "symbolToValue" );
		return Of( s )->value->vtbl->symbolToValue( Of( s )->value, y, o );
	}
	static MoaError MOA_CALL IntegerToValue( IMoaMmValue * s, MoaLong v, MoaMmValue * o ) {
		Of( s )->calls.push_back( "integerToValue" );
		return Of( s )->value->vtbl->integerToValue( Of( s )->value, v, o );
	}
	static MoaError MOA_CALL FloatToValue( IMoaMmValue * s, double v, MoaMmValue * o ) {
		Of( s )->calls.push_back( "floatToValue" );
		return Of( s )->value->vtbl->floatToValue( Of( s )->value, v, o );
	}
	static MoaError MOA_CALL ValueToInteger( IMoaMmValue * s, const MoaMmValue * v, MoaLong * o ) {
		Of( s )->calls.push_back( "valueToInteger" );
		return Of( s )->value->vtbl->valueToInteger( Of( s )->value, v, o );
	}
	static MoaError MOA_CALL ValueToFloat( IMoaMmValue * s, const MoaMmValue * v, double * o ) {
		Of( s )->calls.push_back( "valueToFloat" );
		return Of( s )->value->vtbl->valueToFloat( Of( s )->value, v, o );
	}
	static MoaError MOA_CALL ValueType( IMoaMmValue * s, const MoaMmValue * v, MoaLong * o ) {
		Of( s )->calls.push_back( "valueType" );
		return Of( s )->value->vtbl->valueType( Of( s )->value, v, o );
	}
	static MoaError MOA_CALL ReleaseValue( IMoaMmValue * s, MoaMmValue * v ) {
		Of( s )->calls.push_back( "releaseValue" );
		return Of( s )->value->vtbl->releaseValue( Of( s )->value, v );
	}

	static MoaError MOA_CALL ListQueryInterface( IMoaMmList *, const MoaID *, void ** out ) {
		*out = nullptr;
		return kMoaErr_NoInterface;
	}
	static MoaUlong MOA_CALL ListAddRef( IMoaMmList * ) { return 1; }
	static MoaUlong MOA_CALL ListRelease( IMoaMmList * ) { return 1; }
	static MoaError MOA_CALL NewList( IMoaMmList * s, MoaMmValue * o ) {
		Of( s )->calls.push_back( "newList" );
		return Of( s )->list->vtbl->newList( Of( s )->list, o );
	}
	static MoaError MOA_CALL NewPropList( IMoaMmList * s, MoaMmValue * o ) {
		Of( s )->calls.push_back( "newPropList" );
		return Of( s )->list->vtbl->newPropList( Of( s )->list, o );
	}
	static MoaError MOA_CALL AppendToList( IMoaMmList * s, MoaMmValue * l, const MoaMmValue * v ) {
		Of( s )->calls.push_back( "appendToList" );
		return Of( s )->list->vtbl->appendToList( Of( s )->list, l, v );
	}
	static MoaError MOA_CALL AppendProp( IMoaMmList * s, MoaMmValue * l, const MoaMmValue * k, const MoaMmValue * v ) {
		Of( s )->calls.push_back( "appendProp" );
		return Of( s )->list->vtbl->appendProp( Of( s )->list, l, k, v );
	}
	// The call is logged whether the count is made up or not. With fakeCount set the host is not
	// asked at all.
	static MoaLong MOA_CALL CountElements( IMoaMmList * s, const MoaMmValue * l ) {
		Of( s )->calls.push_back( "countElements" );
		return Of( s )->fakeCount ? Of( s )->count : Of( s )->list->vtbl->countElements( Of( s )->list, l );
	}
	static MoaError MOA_CALL GetAt( IMoaMmList * s, const MoaMmValue * l, MoaLong i, MoaMmValue * o ) {
		Of( s )->calls.push_back( "getAt" );
		return Of( s )->list->vtbl->getAt( Of( s )->list, l, i, o );
	}
	static MoaError MOA_CALL GetProp( IMoaMmList * s, const MoaMmValue * l, const MoaMmValue * k, MoaMmValue * o ) {
		Of( s )->calls.push_back( "getProp" );
		return Of( s )->list->vtbl->getProp( Of( s )->list, l, k, o );
	}

	// The entries are matched to the table by position. AddRef and Release have the same
	// signature, so swapping them would still compile; keep the order of the interface's
	// declaration.
	static constexpr IMoaMmValueVtbl kValueVtbl = { QueryInterface, AddRef, Release, SymbolFromString, SymbolToValue, IntegerToValue,
		FloatToValue, ValueToInteger, ValueToFloat, ValueType, ReleaseValue };
	// Order matters here too: NewList and NewPropList could be swapped without a compile error.
	static constexpr IMoaMmListVtbl kListVtbl = { ListQueryInterface, ListAddRef, ListRelease, NewList, NewPropList, AppendToList,
		AppendProp, CountElements, GetAt, GetProp };

	// stands between record and host until restore()
	void attach( ClQuilSc & r ) {
		// The real pointers are saved before they are overwritten below. A second attach() without
		// restore() would save the proxies as the real interfaces, and the next call would forward
		// to itself without end.
		value = r.pMmValue;
		list = r.pMmList;
		valueProxy = { &kValueVtbl, this };
		listProxy = { &kListVtbl, this };
		// From here the record points into this object, so the log must not be moved or destroyed
		// before restore().
		r.pMmValue = reinterpret_cast<IMoaMmValue *>( &valueProxy );
		r.pMmList = reinterpret_cast<IMoaMmList *>( &listProxy );
	}
	// Undoes attach() on the same record. Without an earlier attach() it would write null pointers
	// into the record.
	void restore( ClQuilSc & r ) {
		r.pMmValue = value;
		r.pMmList = list;
	}
};

class ViewTest : public ::testing::Test {
protected:
	// The object goes first, so that what it holds is let go before the host is asked what is
	// still alive. Values declared inside a test body have been released by then, as the body has
	// already ended.
	void TearDown() override {
		object.reset();
		const standin::Alive alive = host.alive();
		EXPECT_TRUE( alive.clean() ) << Leaks( alive );
	}

	// The object is made on the first call and shared by the rest of the test. A test that never
	// comes here checks the host alone.
	testing_support::ViewObject & view() {
		if ( object == nullptr ) {
			object = std::make_unique<testing_support::ViewObject>( host );
		}
		return *object;
	}
	// Also makes the object when there is none yet.
	ClQuilSc & rec() { return *view().record; }

	// a call whose declared arguments are all floats
	MoaError callFloats( MoaLong selector, std::initializer_list<double> xs ) {
		// Lives until the call has returned, so the arguments stay valid throughout and are
		// released on the way out.
		Values values( host );
		std::vector<MoaMmValue> args;
		for ( double x : xs ) {
			args.push_back( values.f( x ) );
		}
		return callValues( selector, args );
	}

	// Releases neither the arguments nor the result. The caller keeps the arguments alive for the
	// call, usually with a Values, and has to see to a result it asked for.
	MoaError callValues( MoaLong selector, const std::vector<MoaMmValue> & args, MoaMmValue * result = nullptr ) {
		return view().call( selector, args, result );
	}

	// alpha pi/2, near 1, far 3, no turn, camera at a 1, b 2, h 3
	MoaError newExampleCamera() {
		return callFloats( kSelNew, { kPi / 2, 1.0, 3.0, 0.0, 0.0, 0.0, 1.0, 2.0, 3.0 } );
	}

	MoaError setVertices( const std::vector<std::array<double, 3>> & verts ) {
		// The list is released on return, so later calls on the view cannot count on this handle.
		Values values( host );
		return callValues( kSelSetModelVertices, { values.vertices( verts ) } );
	}

	MoaError setQuads( const std::vector<std::vector<MoaLong>> & rows ) {
		Values values( host );
		return callValues( kSelSetQuadDB, { values.quads( rows ) } );
	}

	// Declared before object, so it is destroyed after it: the view object is built on this host
	// and must not outlive it.
	standin::Host host;
	std::unique_ptr<testing_support::ViewObject> object;
};

}

#endif
