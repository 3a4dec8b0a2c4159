/*
===============================================================================

	The stand-in host's values and lists: the value table, symbols, and the
	operations of IMoaMmValue and IMoaMmList.

===============================================================================
*/
#include "HostState.h"
#include "CallerEnv.h"
#include "NameFold.h"

#include <cstdio>

namespace standin {
namespace hoststate {

// Keeps script values as cells of one table and hands them out as two-word handles: w0 packs the
// kind above a 1-based cell index, w1 repeats the cell's serial. Calls through the two tables at
// the end find their HostState, count the operation, check pointers and handles, and then work on
// the cell. Cells are reference counted; a list holds one reference per element, and the last
// release of a list passes down to what it held. Lists also carry ranks, kept so that a list ranks
// above the lists in it, which lets an append detect a cycle without searching everything.
const char * const kKindNames[] = { "void", "integer", "float", "symbol", "string", "list", "property list", "object", "invalid" };

// serials are unique across every host of the process, so that a value of
// one host is never taken for a value of another
static uint32_t gNextSerial = 0;

// Serial 0 marks a free cell, so the counter steps over it: after 0xFFFFFFFF the first increment
// gives 0 and the second gives 1.
uint32_t NextSerial() {
	if ( ++gNextSerial == 0 ) {
		++gNextSerial;
	}
	return gNextSerial;
}

// A handle is accepted only when index, serial and kind all agree with the cell. Once a value is
// freed its old handles fail here, first because the serial is 0 and later, when the slot is
// reused, because the new serial differs.
const Cell * HostState::Peek( const MoaMmValue & v ) const {
	uint32_t n = v.w0 & kIndexMask;
	if ( n == 0 || n > cells.size() ) {
		return nullptr;
	}
	const Cell & c = cells[n - 1];
	// Zero is tested by itself because a handle with w1 of 0 would otherwise match a freed cell.
	if ( c.serial == 0 || c.serial != v.w1 || static_cast<uint32_t>( c.kind ) != ( v.w0 >> kKindShift ) ) {
		return nullptr;
	}
	return &c;
}

// VOID has no cell, so it is valid without a lookup in the table.
bool HostState::Valid( const MoaMmValue & v ) const {
	return IsVoid( v ) || Peek( v ) != nullptr;
}

// the live cell of v, or null for VOID; bad is set (and the misuse reported) for a stale or foreign value
Cell * HostState::Lookup( const MoaMmValue & v, const char * op, bool & bad ) {
	// Cleared on entry so that a caller can use one flag for several lookups in a row. A null
	// result alone does not tell VOID from a misuse; callers must test bad.
	bad = false;
	if ( IsVoid( v ) ) {
		return nullptr;
	}
	const Cell * c = Peek( v );
	if ( c == nullptr ) {
		bad = true;
		Misuse( "%s: stale or foreign value (0x%08X, 0x%08X)", op, v.w0, v.w1 );
		return nullptr;
	}
	return const_cast<Cell *>( c );
}

// Takes the most recently freed slot, or grows the table when none is free. The new value starts
// with one reference, which belongs to the caller; on failure out stays VOID.
Cell * HostState::NewValue( ValueKind kind, MoaMmValue & out ) {
	out = kVoid;
	uint32_t index;
	if ( !freeCells.empty() ) {
		index = freeCells.back();
		freeCells.pop_back();
	} else {
		index = static_cast<uint32_t>( cells.size() );
		// The handle stores index + 1, so the largest usable index is kIndexMask - 1; one more
		// would not survive the mask in Peek.
		if ( index >= kIndexMask ) {
			return nullptr;	 // table full: 268 million live values
		}
		cells.emplace_back();
	}
	Cell & c = cells[index];
	c.serial = NextSerial();
	// A new list ranks above every older one. Building inner lists first, say rank 5 inside rank
	// 6, therefore lets OrderBelow answer without a walk.
	c.rank = ++nextRank;
	c.refs = 1;
	c.kind = kind;
	// Only the plain fields are reset here; elems and text are already empty because both ways of
	// freeing a cell leave them so.
	c.i = 0;
	c.f = 0.0;
	c.obj = nullptr;
	liveCells++;
	// For the table's first cell index is 0, so the low bits hold 1 and an index of 0 in a handle
	// never names a cell.
	out = MoaMmValue{ ( static_cast<uint32_t>( kind ) << kKindShift ) | ( index + 1 ), c.serial };
	return &c;
}

// A handle that Peek rejects is passed over without a report, so callers that must refuse stale
// values look them up first.
void HostState::Retain( const MoaMmValue & v ) {
	const Cell * c = Peek( v );
	if ( c != nullptr ) {
		const_cast<Cell *>( c )->refs++;
	}
}

// Drops one reference; the last one frees the cell, drops the references
// its elements held and gives back a wrapped interface. Worked through a
// list rather than by recursion so that deep lists cannot exhaust the stack;
// a wrapped interface's Release may call back into the host.
void HostState::ReleaseValue( const MoaMmValue & v, const char * op ) {
	bool bad;
	Cell * c = Lookup( v, op, bad );
	if ( c == nullptr ) {
		return;
	}
	if ( --c->refs > 0 ) {
		return;
	}
	uint32_t index = CellIndex( v );
	// A cell with no elements and no interface has nothing to hand on, so it skips the work list.
	// The steps repeat the bookkeeping of FreeCell and must stay in line with it.
	if ( c->elems.empty() && c->obj == nullptr ) {
		c->serial = 0;
		c->text.clear();
		freeCells.push_back( index );
		liveCells--;
		return;
	}
	// For a list holding a list holding an integer, the outer cell is freed and queues the inner
	// one, which is freed and queues the integer.
	std::vector<uint32_t> work;
	work.push_back( index );
	while ( !work.empty() ) {
		uint32_t n = work.back();
		work.pop_back();
		FreeCell( n, work );
	}
}

// frees a cell whose count fell to zero; elements whose count falls to zero join work
void HostState::FreeCell( uint32_t index, std::vector<uint32_t> & work ) {
	Cell & c = cells[index];
	for ( const MoaMmValue & e : c.elems ) {
		if ( IsVoid( e ) ) {
			continue;
		}
		const Cell * ec = Peek( e );
		// The list's own reference should have kept the element alive. A dead one is skipped, not
		// decremented, because its slot may already belong to another value.
		if ( ec == nullptr ) {
			Misuse( "list element value #%u was released by someone other than its list", e.w1 );
			continue;
		}
		// A value that stands twice in this list is decremented twice, and queued only when the
		// second decrement reaches zero.
		if ( --const_cast<Cell *>( ec )->refs == 0 ) {
			work.push_back( CellIndex( e ) );
		}
	}
	// The interface is copied out and the cell is fully freed before Release is called, since a
	// call back into the host may take this very slot or grow the table.
	IMoaMmXScript * obj = c.obj;
	c.serial = 0;
	c.obj = nullptr;
	c.elems.clear();
	c.text.clear();
	freeCells.push_back( index );
	liveCells--;
	if ( obj != nullptr ) {
		CallModule( "Release", obj->vtbl->Release, obj );  // may reenter the host; c is not used after this
	}
}

// Answers whether value can go into list without list becoming reachable from itself, and lowers
// ranks where needed to keep holders above what they hold. A false answer leaves all ranks as they
// were.
bool HostState::OrderBelow( const MoaMmValue & value, const Cell * list ) {
	const auto holder = [this]( const MoaMmValue & v ) {
		const Cell * c = Peek( v );
		return c != nullptr && ( c->kind == ValueKind::List || c->kind == ValueKind::PropList ) ? const_cast<Cell *>( c ) : nullptr;
	};
	Cell * top = holder( value );
	// This return yields true both for a value that is no list and for one already ranked below. A
	// list put into itself falls through to a walk, which meets it at the first step and answers
	// false.
	if ( top == nullptr || ( top != list && top->rank < list->rank && !ranksBroken ) ) {
		return top != list;
	}
	// After a cycle has been stored ranks prove nothing, so everything reachable is searched.
	if ( ranksBroken ) {
		// every list value reaches, once each
		std::vector<const Cell *> pending = { top };
		std::unordered_map<const Cell *, bool> seen;
		while ( !pending.empty() ) {
			const Cell * c = pending.back();
			pending.pop_back();
			if ( c == list ) {
				return false;
			}
			// Without this check a cycle already stored would keep the walk going forever.
			if ( !seen.emplace( c, true ).second ) {
				continue;
			}
			for ( const MoaMmValue & e : c->elems ) {
				if ( const Cell * d = holder( e ) ) {
					pending.push_back( d );
				}
			}
		}
		return true;
	}
	// each list held ranks above what it holds, so one below list's rank cannot hold list:
	// the walk stops there, and lowers only what must come below list
	orderWalks++;
	// The work vectors are members and are reused between walks. The walk number stamped into each
	// cell makes tentative ranks of earlier walks count as unset, so no cell needs resetting.
	orderPending.clear();
	orderLowered.clear();
	orderPending.push_back( { top, list->rank } );	// a list, the rank it must stay below
	while ( !orderPending.empty() ) {
		const auto [c, bound] = orderPending.back();
		orderPending.pop_back();
		if ( c == list ) {
			return false;
		}
		// A list already below its bound is left alone with everything under it: its contents rank
		// lower still, so list cannot be among them.
		if ( ( c->orderWalk == orderWalks ? c->orderRank : c->rank ) < bound ) {
			continue;
		}
		// Several paths may reach the same list and lower it again under a tighter bound, but it
		// is recorded once.
		if ( c->orderWalk != orderWalks ) {
			c->orderWalk = orderWalks;
			orderLowered.push_back( c );
		}
		// With list at rank 5 and value at rank 8 holding lists of ranks 7 and 3, value gets 4,
		// the first inner list gets 3, and the second is already below 4 and stays.
		c->orderRank = bound - 1;
		for ( const MoaMmValue & e : c->elems ) {
			if ( Cell * d = holder( e ) ) {
				orderPending.push_back( { d, bound - 1 } );
			}
		}
	}
	// Ranks are written only after the whole walk has passed without meeting list; until then they
	// live in orderRank.
	for ( Cell * c : orderLowered ) {
		c->rank = c->orderRank;
	}
	return true;
}

// The list takes a reference of its own, so the caller still owns and must release the one it came
// with. All checks come before the first change, so a refused append leaves the list as it was.
MoaError HostState::Append( const MoaMmValue * list, const MoaMmValue * value, const char * op ) {
	if ( list == nullptr || value == nullptr ) {
		Misuse( "%s: null argument", op );
		return kHostErr_BadValue;
	}
	bool bad;
	Cell * lc = Lookup( *list, op, bad );
	if ( bad ) {
		return kHostErr_BadValue;
	}
	if ( lc == nullptr || lc->kind != ValueKind::List ) {
		return kHostErr_NotList;
	}
	// Only bad matters here: VOID gives a null cell but is an acceptable element.
	Lookup( *value, op, bad );
	if ( bad ) {
		return kHostErr_BadValue;
	}
	// Must run before the element is stored, while the lists still form the graph the ranks
	// describe. Setting ranksBroken sends later ordering questions to the full search.
	if ( !OrderBelow( *value, lc ) ) {
		ranksBroken = true;	 // a list inside itself: the host allows it, and counts it as alive at the end
	}
	Retain( *value );
	lc->elems.push_back( *value );
	return kMoaErr_NoErr;
}

// Keys and values alternate in elems, so a property takes two places. An equal key already present
// is not replaced; the new pair goes behind it, and getProp keeps finding the earlier one.
MoaError HostState::AppendProp( const MoaMmValue * propList, const MoaMmValue * key, const MoaMmValue * value, const char * op ) {
	if ( propList == nullptr || key == nullptr || value == nullptr ) {
		Misuse( "%s: null argument", op );
		return kHostErr_BadValue;
	}
	bool bad;
	Cell * pc = Lookup( *propList, op, bad );
	if ( bad ) {
		return kHostErr_BadValue;
	}
	if ( pc == nullptr || pc->kind != ValueKind::PropList ) {
		return kHostErr_NotList;
	}
	Lookup( *key, op, bad );
	if ( bad ) {
		return kHostErr_BadValue;
	}
	Lookup( *value, op, bad );
	if ( bad ) {
		return kHostErr_BadValue;
	}
	// If the key closes a cycle the value is not ordered at all, which does no harm because ranks
	// are not consulted once ranksBroken is set.
	if ( !OrderBelow( *key, pc ) || !OrderBelow( *value, pc ) ) {
		ranksBroken = true;
	}
	Retain( *key );
	Retain( *value );
	pc->elems.push_back( *key );
	pc->elems.push_back( *value );
	return kMoaErr_NoErr;
}

// property keys: symbols by name regardless of case, lists and objects by
// identity, everything else by kind and content; both must be valid
bool HostState::SameKey( const MoaMmValue & x, const MoaMmValue & y ) {
	if ( IsVoid( x ) || IsVoid( y ) ) {
		return IsVoid( x ) && IsVoid( y );
	}
	const Cell * a = Peek( x );
	const Cell * b = Peek( y );
	if ( a == nullptr || b == nullptr || a->kind != b->kind ) {
		return false;
	}
	// Symbols can be compared by number because Intern gives names that fold alike the same
	// number. Integer 1 and float 1.0 never get here as a pair, since their kinds differ, and a
	// NaN key matches nothing, not even itself.
	switch ( a->kind ) {
		case ValueKind::Integer:
		case ValueKind::Symbol: return a->i == b->i;
		case ValueKind::Float: return a->f == b->f;
		case ValueKind::String: return a->text == b->text;
		case ValueKind::Object: return a->obj == b->obj;
		default: return a == b;
	}
}

// The folded name serves only for the search; the spelling seen first is the one kept in symNames
// and shown by Describe.
MoaMmSymbol HostState::Intern( std::string_view name ) {
	std::string key = FoldName( name );
	auto it = symIndex.find( key );
	if ( it != symIndex.end() ) {
		return it->second;
	}
	symNames.emplace_back( name );
	// Taken after the name is stored, so the first symbol gets 1 and its name lies at index 0.
	// Whoever reads symNames has to subtract 1.
	MoaMmSymbol sym = static_cast<MoaMmSymbol>( symNames.size() );	// handles start at 1
	symIndex.emplace( std::move( key ), sym );
	return sym;
}

std::string HostState::Describe( const Cell & c ) const {
	char buf[96];
	switch ( c.kind ) {
		case ValueKind::Integer: snprintf( buf, sizeof( buf ), "integer %d", static_cast<int>( c.i ) ); break;
		// Seventeen significant digits are enough to tell any two different doubles apart.
		case ValueKind::Float: snprintf( buf, sizeof( buf ), "float %.17g", c.f ); break;
		// Symbols and strings are returned directly because their text could be longer than buf.
		case ValueKind::Symbol: return "symbol #" + symNames[c.i - 1];
		case ValueKind::String: return "string \"" + c.text.substr( 0, 40 ) + ( c.text.size() > 40 ? "...\"" : "\"" );
		case ValueKind::List: snprintf( buf, sizeof( buf ), "list (%zu elements)", c.elems.size() ); break;
		case ValueKind::PropList: snprintf( buf, sizeof( buf ), "property list (%zu entries)", c.elems.size() / 2 ); break;
		case ValueKind::Object: snprintf( buf, sizeof( buf ), "object %p", static_cast<void *>( c.obj ) ); break;
		default: snprintf( buf, sizeof( buf ), "%s", kKindNames[static_cast<int>( c.kind )] ); break;
	}
	return buf;
}

/*
===============================================================================

	Operations of IMoaMmValue and IMoaMmList

===============================================================================
*/

MoaError MOA_CALL ValueSymbolFromString( IMoaMmValue * self, const char * name, MoaMmSymbol * out ) {
	HostState * s = StateOf( self );
	// Counted before the arguments are checked, so refused calls count too.
	s->opCalls[Op_symbolFromString]++;
	if ( name == nullptr || out == nullptr ) {
		s->Misuse( "symbolFromString: null argument" );
		return kHostErr_BadValue;
	}
	*out = s->Intern( name );
	return kMoaErr_NoErr;
}

MoaError MOA_CALL ValueSymbolToValue( IMoaMmValue * self, MoaMmSymbol sym, MoaMmValue * out ) {
	HostState * s = StateOf( self );
	MoaError code;
	// The check passed along accepts symbols from 1 to the number of interned names; for others it
	// reports the misuse and sets the code to answer with. This keeps Describe from indexing
	// symNames out of range.
	Cell * c = s->CreateValue( Op_symbolToValue, ValueKind::Symbol, out, code, [s, sym]( MoaError & refused ) {
		if ( sym >= 1 && static_cast<size_t>( sym ) <= s->symNames.size() ) {
			return true;
		}
		s->Misuse( "symbolToValue: unknown symbol %d", static_cast<int>( sym ) );
		refused = kHostErr_BadValue;
		return false;
	} );
	if ( c != nullptr ) {
		c->i = sym;
	}
	return code;
}

MoaError MOA_CALL ValueIntegerToValue( IMoaMmValue * self, MoaLong n, MoaMmValue * out ) {
	MoaError code;
	// A null cell means that no value was made, and code then carries the reason; the payload is
	// written only into a real cell.
	Cell * c = StateOf( self )->CreateValue( Op_integerToValue, ValueKind::Integer, out, code );
	if ( c != nullptr ) {
		c->i = n;
	}
	return code;
}

MoaError MOA_CALL ValueFloatToValue( IMoaMmValue * self, double f, MoaMmValue * out ) {
	MoaError code;
	Cell * c = StateOf( self )->CreateValue( Op_floatToValue, ValueKind::Float, out, code );
	if ( c != nullptr ) {
		c->f = f;
	}
	return code;
}

MoaError MOA_CALL ValueToInteger( IMoaMmValue * self, const MoaMmValue * v, MoaLong * out ) {
	HostState * s = StateOf( self );
	s->opCalls[Op_valueToInteger]++;
	if ( v == nullptr || out == nullptr ) {
		s->Misuse( "valueToInteger: null argument" );
		return kHostErr_BadValue;
	}
	bool bad;
	const Cell * c = s->Lookup( *v, "valueToInteger", bad );
	if ( bad ) {
		LeavePattern( out );
		return kHostErr_BadValue;
	}
	// Asked after the stale check but before the type check, so a hollow answer can report success
	// even for VOID or a value of the wrong kind.
	if ( s->HollowConversion() ) {
		return kMoaErr_NoErr;  // success, and nothing written
	}
	// A float is refused, not rounded; only an integer converts.
	if ( c == nullptr || c->kind != ValueKind::Integer ) {
		LeavePattern( out );
		return kHostErr_BadType;
	}
	*out = c->i;
	return kMoaErr_NoErr;
}

MoaError MOA_CALL ValueToFloat( IMoaMmValue * self, const MoaMmValue * v, double * out ) {
	HostState * s = StateOf( self );
	s->opCalls[Op_valueToFloat]++;
	if ( v == nullptr || out == nullptr ) {
		s->Misuse( "valueToFloat: null argument" );
		return kHostErr_BadValue;
	}
	bool bad;
	const Cell * c = s->Lookup( *v, "valueToFloat", bad );
	if ( bad ) {
		LeavePattern( out );
		return kHostErr_BadValue;
	}
	if ( s->HollowConversion() ) {
		return kMoaErr_NoErr;  // success, and nothing written
	}
	// Unlike valueToInteger, this conversion takes both number kinds and widens an integer.
	if ( c != nullptr && c->kind == ValueKind::Integer ) {
		*out = static_cast<double>( c->i );
		return kMoaErr_NoErr;
	}
	if ( c != nullptr && c->kind == ValueKind::Float ) {
		*out = c->f;
		return kMoaErr_NoErr;
	}
	LeavePattern( out );
	return kHostErr_BadType;
}

MoaError MOA_CALL ValueType( IMoaMmValue * self, const MoaMmValue * v, MoaLong * out ) {
	HostState * s = StateOf( self );
	s->opCalls[Op_valueType]++;
	if ( v == nullptr || out == nullptr ) {
		s->Misuse( "valueType: null argument" );
		return kHostErr_BadValue;
	}
	bool bad;
	// VOID comes back as null with bad unset and is answered with its own type code below; only a
	// stale or foreign value is an error.
	const Cell * c = s->Lookup( *v, "valueType", bad );
	if ( bad ) {
		LeavePattern( out );
		return kHostErr_BadValue;
	}
	*out = c == nullptr ? kTypeVoid : static_cast<MoaLong>( c->kind );	// kinds are numbered as the type codes
	return kMoaErr_NoErr;
}

MoaError MOA_CALL ValueRelease( IMoaMmValue * self, MoaMmValue * v ) {
	HostState * s = StateOf( self );
	s->opCalls[Op_releaseValue]++;
	if ( v == nullptr ) {
		s->Misuse( "releaseValue: null argument" );
		return kHostErr_BadValue;
	}
	// Checked here as well because ReleaseValue returns nothing and the caller must get an error
	// code. Releasing VOID succeeds without effect; the caller's handle is not cleared and goes
	// stale with the last reference.
	if ( !s->Valid( *v ) ) {
		s->Misuse( "releaseValue: stale or foreign value (0x%08X, 0x%08X)", v->w0, v->w1 );
		return kHostErr_BadValue;
	}
	s->ReleaseValue( *v, "releaseValue" );
	return kMoaErr_NoErr;
}

// ---- IMoaMmList ----

MoaError MOA_CALL ListNew( IMoaMmList * self, MoaMmValue * out ) {
	MoaError code;
	// The returned cell is not needed: a new list is ready as soon as it exists, and code tells
	// whether it does.
	StateOf( self )->CreateValue( Op_newList, ValueKind::List, out, code );
	return code;
}

MoaError MOA_CALL ListNewProp( IMoaMmList * self, MoaMmValue * out ) {
	MoaError code;
	StateOf( self )->CreateValue( Op_newPropList, ValueKind::PropList, out, code );
	return code;
}

MoaError MOA_CALL ListAppend( IMoaMmList * self, MoaMmValue * list, const MoaMmValue * value ) {
	HostState * s = StateOf( self );
	s->opCalls[Op_appendToList]++;
	return s->Append( list, value, "appendToList" );
}

MoaError MOA_CALL ListAppendProp( IMoaMmList * self, MoaMmValue * propList, const MoaMmValue * key, const MoaMmValue * value ) {
	HostState * s = StateOf( self );
	s->opCalls[Op_appendProp]++;
	return s->AppendProp( propList, key, value, "appendProp" );
}

MoaLong MOA_CALL ListCount( IMoaMmList * self, const MoaMmValue * list ) {
	HostState * s = StateOf( self );
	s->opCalls[Op_countElements]++;
	if ( list == nullptr ) {
		s->Misuse( "countElements: null argument" );
		return 0;
	}
	bool bad;
	const Cell * c = s->Lookup( *list, "countElements", bad );
	// Covers both VOID and a bad handle. The answer 0 therefore does not prove that the argument
	// was an empty list.
	if ( c == nullptr ) {
		return 0;
	}
	if ( c->kind == ValueKind::List ) {
		return static_cast<MoaLong>( c->elems.size() );
	}
	if ( c->kind == ValueKind::PropList ) {
		return static_cast<MoaLong>( c->elems.size() / 2 );
	}
	return 0;
}

MoaError MOA_CALL ListGetAt( IMoaMmList * self, const MoaMmValue * list, MoaLong index, MoaMmValue * out ) {
	HostState * s = StateOf( self );
	s->opCalls[Op_getAt]++;
	if ( list == nullptr || out == nullptr ) {
		s->Misuse( "getAt: null argument" );
		return kHostErr_BadValue;
	}
	bool bad;
	// The list handle is read before out is set to VOID, so the two may be the same variable.
	const Cell * c = s->Lookup( *list, "getAt", bad );
	*out = kVoid;
	if ( bad ) {
		return kHostErr_BadValue;
	}
	if ( c == nullptr || ( c->kind != ValueKind::List && c->kind != ValueKind::PropList ) ) {
		return kHostErr_NoElement;
	}
	// In a property list the value follows its key: index 2 reads elems[(2 - 1) * 2 + 1], which is
	// elems[3]. In a plain list index 2 reads elems[1].
	size_t stride = c->kind == ValueKind::PropList ? 2 : 1;
	size_t count = c->elems.size() / stride;
	if ( index < 1 || static_cast<size_t>( index ) > count ) {
		return kHostErr_NoElement;
	}
	const MoaMmValue & e = c->elems[( index - 1 ) * stride + ( stride - 1 )];
	// The caller receives a reference of its own and must release it, even while the list lives
	// on.
	s->Retain( e );
	*out = e;
	return kMoaErr_NoErr;
}

MoaError MOA_CALL ListGetProp( IMoaMmList * self, const MoaMmValue * propList, const MoaMmValue * key, MoaMmValue * out ) {
	HostState * s = StateOf( self );
	s->opCalls[Op_getProp]++;
	if ( propList == nullptr || key == nullptr || out == nullptr ) {
		s->Misuse( "getProp: null argument" );
		return kHostErr_BadValue;
	}
	*out = kVoid;
	bool bad;
	const Cell * c = s->Lookup( *propList, "getProp", bad );
	if ( bad ) {
		return kHostErr_BadValue;
	}
	s->Lookup( *key, "getProp", bad );
	if ( bad ) {
		return kHostErr_BadValue;
	}
	if ( c == nullptr || c->kind != ValueKind::PropList ) {
		return kHostErr_NoElement;
	}
	// Scans in insertion order, so the first of several equal keys wins. Writing the bound as i +
	// 1 also keeps an empty list from wrapping below zero.
	for ( size_t i = 0; i + 1 < c->elems.size(); i += 2 ) {
		if ( s->SameKey( c->elems[i], *key ) ) {
			s->Retain( c->elems[i + 1] );
			*out = c->elems[i + 1];
			return kMoaErr_NoErr;
		}
	}
	return kHostErr_NoElement;
}

// The entries are matched by position, so their order here must follow the member order of the
// table type.
const IMoaMmValueVtbl kValueVtbl = {
	SvcQueryInterface<IMoaMmValue>, SvcAddRef<IMoaMmValue>, SvcRelease<IMoaMmValue>,
	ValueSymbolFromString, ValueSymbolToValue, ValueIntegerToValue, ValueFloatToValue,
	ValueToInteger, ValueToFloat, ValueType, ValueRelease
};
const IMoaMmListVtbl kListVtbl = {
	SvcQueryInterface<IMoaMmList>, SvcAddRef<IMoaMmList>, SvcRelease<IMoaMmList>,
	ListNew, ListNewProp, ListAppend, ListAppendProp, ListCount, ListGetAt, ListGetProp
};

}
}
