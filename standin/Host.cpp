/*
===============================================================================

	The stand-in host's services.

	A value is a counted reference to a cell of the value table. Its first
	word holds the cell's kind (top four bits) and index + 1, its second the
	cell's serial, a number that no other cell of any host in the process
	has had; a value whose serial does not match its cell is stale (released)
	or foreign (another host's), and using it is a misuse, reported and
	answered with kHostErr_BadValue. Free cells are kept on a free list so
	that building many values stays cheap.

	Every interface the host hands out is a record whose first member is the
	interface itself, followed by the host's state and the count of
	references given out and not yet given back. Objects of a module's
	classes (createInstance) are found through a process-wide table, so that
	a Release of a record that no longer exists is reported instead of read.

===============================================================================
*/
#include "Host.h"

#include "../host/MoaIds.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

namespace standin {

namespace {

constexpr uint32_t	kKindShift		= 28;
constexpr uint32_t	kIndexMask		= ( 1u << kKindShift ) - 1;
constexpr size_t	kMaxItemLines	= 1000;		// beyond this the report summarises

const MoaMmValue	kVoid			= { 0, 0 };

inline bool IsVoid( const MoaMmValue & v ) { return v.w0 == 0 && v.w1 == 0; }

// serials are unique across every host of the process, so that a value of
// one host is never taken for a value of another
uint32_t gNextSerial = 0;

uint32_t NextSerial() {
	if ( ++gNextSerial == 0 ) {
		++gNextSerial;
	}
	return gNextSerial;
}

enum IfaceId { If_Callback, If_Calloc, If_Value, If_List, If_Player, If_Movie, If_Stage, If_Cache, If_Dict, If_Object, If_Count };

const char * const kIfaceNames[If_Count] = {
	"IMoaCallback", "IMoaCalloc", "IMoaMmValue", "IMoaMmList", "IMoaDrPlayer", "IMoaDrMovie", "IMoaDrStage",
	"IMoaCache", "IMoaDict", "object"
};

const MoaID * const kIfaceIDs[If_Count] = {
	&IID_IMoaCallback, &IID_IMoaCalloc, &IID_IMoaMmValue, &IID_IMoaMmList, &IID_IMoaDrPlayer, &IID_IMoaDrMovie,
	&IID_IMoaDrStage, &IID_IMoaCache, &IID_IMoaDict, nullptr
};

enum Slot { Slot_QueryInterface, Slot_AddRef, Slot_Release, Slot_Count };

const char * const kSlotNames[Slot_Count] = { "QueryInterface", "AddRef", "Release" };

enum Op {
	Op_allocate, Op_freeBlock,
	Op_symbolFromString, Op_symbolToValue, Op_integerToValue, Op_floatToValue,
	Op_valueToInteger, Op_valueToFloat, Op_valueType, Op_releaseValue,
	Op_newList, Op_newPropList, Op_appendToList, Op_appendProp, Op_countElements, Op_getAt, Op_getProp,
	Op_currentMovie, Op_movieStage, Op_stageRect,
	Op_newRegistryEntry, Op_storeEntryValue,
	Op_Count
};

const char * const kOpNames[Op_Count] = {
	"allocate", "freeBlock",
	"symbolFromString", "symbolToValue", "integerToValue", "floatToValue",
	"valueToInteger", "valueToFloat", "valueType", "releaseValue",
	"newList", "newPropList", "appendToList", "appendProp", "countElements", "getAt", "getProp",
	"currentMovie", "movieStage", "stageRect",
	"newRegistryEntry", "storeEntryValue"
};

const char * const kKindNames[] = { "void", "integer", "float", "symbol", "string", "list", "property list", "object", "invalid" };

struct HostState;

// one interface the host hands out
template <typename I>
struct IfaceObj {
	I					iface;			// first: the interface pointer is the record's address
	HostState *			state;
	IfaceId				id;
	uint32_t			refs;			// references handed out and not given back
	int					entry;			// a dictionary's registry entry; -1 for the plug-in's own
};

struct Cell {
	uint32_t					serial = 0;		// 0 while free
	uint32_t					refs = 0;
	ValueKind					kind = ValueKind::Void;
	MoaLong						i = 0;			// integer, or symbol index
	double						f = 0.0;
	IMoaMmXScript *				obj = nullptr;
	std::vector<MoaMmValue>		elems;			// list elements; key, value pairs of a property list
	std::string					text;
};

struct Instance {
	MoaDestroyFn				destroy;
	size_t						size;
	bool						dying;
};

struct HostState {
								HostState();
								~HostState();

	IfaceObj<IMoaCallback>		callbackObj;
	IfaceObj<IMoaCalloc>		callocObj;
	IfaceObj<IMoaMmValue>		valueObj;
	IfaceObj<IMoaMmList>		listObj;
	IfaceObj<IMoaDrPlayer>		playerObj;
	IfaceObj<IMoaDrMovie>		movieObj;
	IfaceObj<IMoaDrStage>		stageObj;
	IfaceObj<IMoaCache>			cacheObj;
	IfaceObj<IMoaDict>			xtraDictObj;

	// values
	std::vector<Cell>			cells;
	std::vector<uint32_t>		freeCells;
	size_t						liveCells = 0;

	// symbols: spellings in order of first use, and the lower-case index
	std::vector<std::string>	symNames;
	std::unordered_map<std::string, MoaMmSymbol> symIndex;

	// allocator
	std::unordered_map<void *, MoaUlong> blocks;
	size_t						liveBytes = 0;
	std::vector<MoaUlong>		sizes;

	// objects of a module's classes
	std::unordered_map<MoaObjectHeader *, Instance> instances;

	// registry
	std::vector<Host::RegistryEntry> registry;
	std::vector<std::unique_ptr<IfaceObj<IMoaDict>>> entryDicts;
	Host::RegistryEntry			xtraEntry;
	MoaError					failNewEntry = 0;
	MoaError					failStore = 0;

	// configuration and faults
	MoaRect						stage = { 0, 0, 480, 640 };
	MoaError					failStageCode[3] = { 0, 0, 0 };
	bool						withheld[5] = { false, false, false, false, false };
	uint64_t					failAllocN = 0;
	MoaUlong					allocLimit = kDefaultAllocLimit;	// larger requests are refused; 0 no limit
	uint64_t					failValueN = 0;
	uint64_t					allocCount = 0;
	uint64_t					valueCount = 0;

	// accounting
	uint64_t					opCalls[Op_Count] = {};
	uint64_t					slotCalls[If_Count][Slot_Count] = {};
	size_t						misuses = 0;
	std::vector<std::string>	misuseLines;

	void						Misuse( const char * fmt, ... );

	Cell *						Lookup( const MoaMmValue & v, const char * op, bool & bad );
	bool						Valid( const MoaMmValue & v ) const;
	const Cell *				Peek( const MoaMmValue & v ) const;
	MoaMmValue					NewValue( ValueKind kind );
	bool						InjectValueFailure();
	void						Retain( const MoaMmValue & v );
	void						ReleaseValue( const MoaMmValue & v, const char * op );
	void						FreeCell( uint32_t index, std::vector<uint32_t> & work );
	MoaError					Append( const MoaMmValue * list, const MoaMmValue * value, const char * op );
	MoaError					AppendProp( const MoaMmValue * propList, const MoaMmValue * key, const MoaMmValue * value, const char * op );
	bool						SameKey( const MoaMmValue & x, const MoaMmValue & y );
	MoaMmSymbol					Intern( std::string_view name );
	std::string					Describe( const Cell & c ) const;

	void *						Allocate( MoaUlong size );
	MoaError					FreeBlock( void * block );

	void						ReleaseInstance( MoaObjectHeader * hdr );
	void						FreeInstance( MoaObjectHeader * hdr, bool callDestroy );
};

// every live host, newest last; every live object of a module's class and its host
std::vector<HostState *> & LiveHosts() {
	static std::vector<HostState *> hosts;
	return hosts;
}

std::unordered_map<const void *, HostState *> & InstanceOwners() {
	static std::unordered_map<const void *, HostState *> owners;
	return owners;
}

template <typename I>
IfaceObj<I> * ObjOf( I * self ) {
	return reinterpret_cast<IfaceObj<I> *>( self );
}

template <typename I>
HostState * StateOf( I * self ) {
	return ObjOf( self )->state;
}

void HostState::Misuse( const char * fmt, ... ) {
	misuses++;
	if ( misuseLines.size() >= kMaxItemLines ) {
		return;
	}
	char buf[256];
	va_list ap;
	va_start( ap, fmt );
	vsnprintf( buf, sizeof( buf ), fmt, ap );
	va_end( ap );
	misuseLines.push_back( std::string( "misuse: " ) + buf );
}

/*
===============================================================================

	Values

===============================================================================
*/

const Cell * HostState::Peek( const MoaMmValue & v ) const {
	uint32_t n = v.w0 & kIndexMask;
	if ( n == 0 || n > cells.size() ) {
		return nullptr;
	}
	const Cell & c = cells[n - 1];
	if ( c.serial == 0 || c.serial != v.w1 || static_cast<uint32_t>( c.kind ) != ( v.w0 >> kKindShift ) ) {
		return nullptr;
	}
	return &c;
}

bool HostState::Valid( const MoaMmValue & v ) const {
	return IsVoid( v ) || Peek( v ) != nullptr;
}

// the live cell of v, or null for VOID; bad is set (and the misuse reported) for a stale or foreign value
Cell * HostState::Lookup( const MoaMmValue & v, const char * op, bool & bad ) {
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

MoaMmValue HostState::NewValue( ValueKind kind ) {
	uint32_t index;
	if ( !freeCells.empty() ) {
		index = freeCells.back();
		freeCells.pop_back();
	} else {
		index = static_cast<uint32_t>( cells.size() );
		if ( index >= kIndexMask ) {
			return kVoid;			// table full: 268 million live values
		}
		cells.emplace_back();
	}
	Cell & c = cells[index];
	c.serial = NextSerial();
	c.refs = 1;
	c.kind = kind;
	c.i = 0;
	c.f = 0.0;
	c.obj = nullptr;
	liveCells++;
	return MoaMmValue{ ( static_cast<uint32_t>( kind ) << kKindShift ) | ( index + 1 ), c.serial };
}

bool HostState::InjectValueFailure() {
	valueCount++;
	return failValueN != 0 && valueCount == failValueN;
}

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
	uint32_t index = ( v.w0 & kIndexMask ) - 1;
	if ( c->elems.empty() && c->obj == nullptr ) {
		c->serial = 0;
		c->text.clear();
		freeCells.push_back( index );
		liveCells--;
		return;
	}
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
		if ( ec == nullptr ) {
			Misuse( "list element value #%u was released by someone other than its list", e.w1 );
			continue;
		}
		if ( --const_cast<Cell *>( ec )->refs == 0 ) {
			work.push_back( ( e.w0 & kIndexMask ) - 1 );
		}
	}
	IMoaMmXScript * obj = c.obj;
	c.serial = 0;
	c.obj = nullptr;
	c.elems.clear();
	c.text.clear();
	freeCells.push_back( index );
	liveCells--;
	if ( obj != nullptr ) {
		obj->vtbl->Release( obj );		// may reenter the host; c is not used after this
	}
}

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
	Lookup( *value, op, bad );
	if ( bad ) {
		return kHostErr_BadValue;
	}
	Retain( *value );
	lc->elems.push_back( *value );
	return kMoaErr_NoErr;
}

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
	switch ( a->kind ) {
		case ValueKind::Integer:
		case ValueKind::Symbol:		return a->i == b->i;
		case ValueKind::Float:		return a->f == b->f;
		case ValueKind::String:		return a->text == b->text;
		case ValueKind::Object:		return a->obj == b->obj;
		default:					return a == b;
	}
}

MoaMmSymbol HostState::Intern( std::string_view name ) {
	std::string key( name );
	for ( char & ch : key ) {
		if ( ch >= 'A' && ch <= 'Z' ) {
			ch = static_cast<char>( ch - 'A' + 'a' );
		}
	}
	auto it = symIndex.find( key );
	if ( it != symIndex.end() ) {
		return it->second;
	}
	symNames.emplace_back( name );
	MoaMmSymbol sym = static_cast<MoaMmSymbol>( symNames.size() );		// handles start at 1
	symIndex.emplace( std::move( key ), sym );
	return sym;
}

std::string HostState::Describe( const Cell & c ) const {
	char buf[96];
	switch ( c.kind ) {
		case ValueKind::Integer:	snprintf( buf, sizeof( buf ), "integer %d", static_cast<int>( c.i ) ); break;
		case ValueKind::Float:		snprintf( buf, sizeof( buf ), "float %.17g", c.f ); break;
		case ValueKind::Symbol:		return "symbol #" + symNames[c.i - 1];
		case ValueKind::String:		return "string \"" + c.text.substr( 0, 40 ) + ( c.text.size() > 40 ? "...\"" : "\"" );
		case ValueKind::List:		snprintf( buf, sizeof( buf ), "list (%zu elements)", c.elems.size() ); break;
		case ValueKind::PropList:	snprintf( buf, sizeof( buf ), "property list (%zu entries)", c.elems.size() / 2 ); break;
		case ValueKind::Object:		snprintf( buf, sizeof( buf ), "object %p", static_cast<void *>( c.obj ) ); break;
		default:					snprintf( buf, sizeof( buf ), "%s", kKindNames[static_cast<int>( c.kind )] ); break;
	}
	return buf;
}

/*
===============================================================================

	Allocator

===============================================================================
*/

void * HostState::Allocate( MoaUlong size ) {
	opCalls[Op_allocate]++;
	allocCount++;
	sizes.push_back( size );
	if ( failAllocN != 0 && allocCount == failAllocN ) {
		return nullptr;
	}
	if ( allocLimit != 0 && size > allocLimit ) {
		return nullptr;
	}
	void * block = std::malloc( size != 0 ? size : 1 );
	if ( block == nullptr ) {
		return nullptr;
	}
	blocks.emplace( block, size );
	liveBytes += size;
	return block;
}

MoaError HostState::FreeBlock( void * block ) {
	opCalls[Op_freeBlock]++;
	if ( block == nullptr ) {
		return kMoaErr_NoErr;
	}
	auto it = blocks.find( block );
	if ( it == blocks.end() ) {
		Misuse( "freeBlock: %p is not a live block (freed twice, or never allocated)", block );
		return kHostErr_BadValue;
	}
	liveBytes -= it->second;
	blocks.erase( it );
	std::free( block );
	return kMoaErr_NoErr;
}

/*
===============================================================================

	Operations of the interfaces

===============================================================================
*/

// the three slots shared by every service interface
template <typename I>
MoaError MOA_CALL SvcQueryInterface( I * self, const MoaID * iid, void ** out ) {
	IfaceObj<I> * obj = ObjOf( self );
	obj->state->slotCalls[obj->id][Slot_QueryInterface]++;
	if ( out == nullptr ) {
		obj->state->Misuse( "QueryInterface:%s: null out", kIfaceNames[obj->id] );
		return kMoaErr_NoInterface;
	}
	if ( iid != nullptr && ( MoaSameID( *iid, IID_IMoaUnknown ) || MoaSameID( *iid, *kIfaceIDs[obj->id] ) ) ) {
		obj->refs++;
		*out = self;
		return kMoaErr_NoErr;
	}
	*out = nullptr;
	return kMoaErr_NoInterface;
}

template <typename I>
MoaUlong MOA_CALL SvcAddRef( I * self ) {
	IfaceObj<I> * obj = ObjOf( self );
	obj->state->slotCalls[obj->id][Slot_AddRef]++;
	return ++obj->refs;
}

template <typename I>
MoaUlong MOA_CALL SvcRelease( I * self ) {
	IfaceObj<I> * obj = ObjOf( self );
	obj->state->slotCalls[obj->id][Slot_Release]++;
	if ( obj->refs == 0 ) {
		obj->state->Misuse( "Release:%s without a reference handed out", kIfaceNames[obj->id] );
		return 0;
	}
	return --obj->refs;
}

// ---- IMoaCallback ----

MoaError MOA_CALL CallbackQueryInterface( IMoaCallback * self, const MoaID * iid, void ** out ) {
	HostState * s = StateOf( self );
	s->slotCalls[If_Callback][Slot_QueryInterface]++;
	if ( out == nullptr ) {
		s->Misuse( "QueryInterface:IMoaCallback: null out" );
		return kMoaErr_NoInterface;
	}
	*out = nullptr;
	if ( iid == nullptr ) {
		s->Misuse( "QueryInterface:IMoaCallback: null identifier" );
		return kMoaErr_NoInterface;
	}
	struct Offer { const MoaID * iid; int service; void * iface; uint32_t * refs; };
	const Offer offers[] = {
		{ &IID_IMoaMmValue,		static_cast<int>( Service::Value ),	&s->valueObj.iface,		&s->valueObj.refs },
		{ &IID_IMoaMmList,		static_cast<int>( Service::List ),	&s->listObj.iface,		&s->listObj.refs },
		{ &IID_IMoaDrPlayer,	static_cast<int>( Service::Player ),	&s->playerObj.iface,	&s->playerObj.refs },
		{ &IID_IMoaCalloc,		static_cast<int>( Service::Calloc ),	&s->callocObj.iface,	&s->callocObj.refs },
		{ &IID_IMoaCache,		static_cast<int>( Service::Cache ),	&s->cacheObj.iface,		&s->cacheObj.refs },
		{ &IID_IMoaCallback,	-1,										&s->callbackObj.iface,	&s->callbackObj.refs },
		{ &IID_IMoaUnknown,		-1,										&s->callbackObj.iface,	&s->callbackObj.refs },
	};
	for ( const Offer & o : offers ) {
		if ( !MoaSameID( *iid, *o.iid ) ) {
			continue;
		}
		if ( o.service >= 0 && s->withheld[o.service] ) {
			return kMoaErr_NoInterface;
		}
		( *o.refs )++;
		*out = o.iface;
		return kMoaErr_NoErr;
	}
	return kMoaErr_NoInterface;
}

// ---- IMoaCalloc ----

void * MOA_CALL CallocAllocate( IMoaCalloc * self, MoaUlong size ) {
	return StateOf( self )->Allocate( size );
}

MoaError MOA_CALL CallocFreeBlock( IMoaCalloc * self, void * block ) {
	return StateOf( self )->FreeBlock( block );
}

// ---- IMoaMmValue ----

MoaError MOA_CALL ValueSymbolFromString( IMoaMmValue * self, const char * name, MoaMmSymbol * out ) {
	HostState * s = StateOf( self );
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
	s->opCalls[Op_symbolToValue]++;
	if ( out == nullptr ) {
		s->Misuse( "symbolToValue: null out" );
		return kHostErr_BadValue;
	}
	if ( s->InjectValueFailure() ) {
		*out = kVoid;
		return kHostErr_Injected;
	}
	if ( sym < 1 || static_cast<size_t>( sym ) > s->symNames.size() ) {
		s->Misuse( "symbolToValue: unknown symbol %d", static_cast<int>( sym ) );
		*out = kVoid;
		return kHostErr_BadValue;
	}
	MoaMmValue v = s->NewValue( ValueKind::Symbol );
	if ( IsVoid( v ) ) {
		*out = kVoid;
		return kMoaErr_OutOfMem;
	}
	s->cells[( v.w0 & kIndexMask ) - 1].i = sym;
	*out = v;
	return kMoaErr_NoErr;
}

MoaError MOA_CALL ValueIntegerToValue( IMoaMmValue * self, MoaLong n, MoaMmValue * out ) {
	HostState * s = StateOf( self );
	s->opCalls[Op_integerToValue]++;
	if ( out == nullptr ) {
		s->Misuse( "integerToValue: null out" );
		return kHostErr_BadValue;
	}
	if ( s->InjectValueFailure() ) {
		*out = kVoid;
		return kHostErr_Injected;
	}
	MoaMmValue v = s->NewValue( ValueKind::Integer );
	if ( IsVoid( v ) ) {
		*out = kVoid;
		return kMoaErr_OutOfMem;
	}
	s->cells[( v.w0 & kIndexMask ) - 1].i = n;
	*out = v;
	return kMoaErr_NoErr;
}

MoaError MOA_CALL ValueFloatToValue( IMoaMmValue * self, double f, MoaMmValue * out ) {
	HostState * s = StateOf( self );
	s->opCalls[Op_floatToValue]++;
	if ( out == nullptr ) {
		s->Misuse( "floatToValue: null out" );
		return kHostErr_BadValue;
	}
	if ( s->InjectValueFailure() ) {
		*out = kVoid;
		return kHostErr_Injected;
	}
	MoaMmValue v = s->NewValue( ValueKind::Float );
	if ( IsVoid( v ) ) {
		*out = kVoid;
		return kMoaErr_OutOfMem;
	}
	s->cells[( v.w0 & kIndexMask ) - 1].f = f;
	*out = v;
	return kMoaErr_NoErr;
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
		return kHostErr_BadValue;
	}
	if ( c == nullptr || c->kind != ValueKind::Integer ) {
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
		return kHostErr_BadValue;
	}
	if ( c != nullptr && c->kind == ValueKind::Integer ) {
		*out = static_cast<double>( c->i );
		return kMoaErr_NoErr;
	}
	if ( c != nullptr && c->kind == ValueKind::Float ) {
		*out = c->f;
		return kMoaErr_NoErr;
	}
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
	const Cell * c = s->Lookup( *v, "valueType", bad );
	if ( bad ) {
		return kHostErr_BadValue;
	}
	*out = c == nullptr ? kTypeVoid : static_cast<MoaLong>( c->kind );		// kinds are numbered as the type codes
	return kMoaErr_NoErr;
}

MoaError MOA_CALL ValueRelease( IMoaMmValue * self, MoaMmValue * v ) {
	HostState * s = StateOf( self );
	s->opCalls[Op_releaseValue]++;
	if ( v == nullptr ) {
		s->Misuse( "releaseValue: null argument" );
		return kHostErr_BadValue;
	}
	if ( !s->Valid( *v ) ) {
		s->Misuse( "releaseValue: stale or foreign value (0x%08X, 0x%08X)", v->w0, v->w1 );
		return kHostErr_BadValue;
	}
	s->ReleaseValue( *v, "releaseValue" );
	return kMoaErr_NoErr;
}

// ---- IMoaMmList ----

MoaError MOA_CALL ListNew( IMoaMmList * self, MoaMmValue * out ) {
	HostState * s = StateOf( self );
	s->opCalls[Op_newList]++;
	if ( out == nullptr ) {
		s->Misuse( "newList: null out" );
		return kHostErr_BadValue;
	}
	if ( s->InjectValueFailure() ) {
		*out = kVoid;
		return kHostErr_Injected;
	}
	*out = s->NewValue( ValueKind::List );
	return IsVoid( *out ) ? kMoaErr_OutOfMem : kMoaErr_NoErr;
}

MoaError MOA_CALL ListNewProp( IMoaMmList * self, MoaMmValue * out ) {
	HostState * s = StateOf( self );
	s->opCalls[Op_newPropList]++;
	if ( out == nullptr ) {
		s->Misuse( "newPropList: null out" );
		return kHostErr_BadValue;
	}
	if ( s->InjectValueFailure() ) {
		*out = kVoid;
		return kHostErr_Injected;
	}
	*out = s->NewValue( ValueKind::PropList );
	return IsVoid( *out ) ? kMoaErr_OutOfMem : kMoaErr_NoErr;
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
	const Cell * c = s->Lookup( *list, "getAt", bad );
	*out = kVoid;
	if ( bad ) {
		return kHostErr_BadValue;
	}
	if ( c == nullptr || ( c->kind != ValueKind::List && c->kind != ValueKind::PropList ) ) {
		return kHostErr_NoElement;
	}
	size_t stride = c->kind == ValueKind::PropList ? 2 : 1;
	size_t count = c->elems.size() / stride;
	if ( index < 1 || static_cast<size_t>( index ) > count ) {
		return kHostErr_NoElement;
	}
	const MoaMmValue & e = c->elems[( index - 1 ) * stride + ( stride - 1 )];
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
	for ( size_t i = 0; i + 1 < c->elems.size(); i += 2 ) {
		if ( s->SameKey( c->elems[i], *key ) ) {
			s->Retain( c->elems[i + 1] );
			*out = c->elems[i + 1];
			return kMoaErr_NoErr;
		}
	}
	return kHostErr_NoElement;
}

// ---- player, movie, stage ----

MoaError MOA_CALL PlayerCurrentMovie( IMoaDrPlayer * self, IMoaDrMovie ** out ) {
	HostState * s = StateOf( self );
	s->opCalls[Op_currentMovie]++;
	if ( out == nullptr ) {
		s->Misuse( "currentMovie: null out" );
		return kHostErr_BadValue;
	}
	*out = nullptr;
	if ( s->failStageCode[static_cast<int>( StageStep::CurrentMovie )] != 0 ) {
		return s->failStageCode[static_cast<int>( StageStep::CurrentMovie )];
	}
	s->movieObj.refs++;
	*out = &s->movieObj.iface;
	return kMoaErr_NoErr;
}

MoaError MOA_CALL MovieStage( IMoaDrMovie * self, IMoaDrStage ** out ) {
	HostState * s = StateOf( self );
	s->opCalls[Op_movieStage]++;
	if ( out == nullptr ) {
		s->Misuse( "movieStage: null out" );
		return kHostErr_BadValue;
	}
	*out = nullptr;
	if ( s->failStageCode[static_cast<int>( StageStep::MovieStage )] != 0 ) {
		return s->failStageCode[static_cast<int>( StageStep::MovieStage )];
	}
	s->stageObj.refs++;
	*out = &s->stageObj.iface;
	return kMoaErr_NoErr;
}

MoaError MOA_CALL StageRect( IMoaDrStage * self, MoaRect * out ) {
	HostState * s = StateOf( self );
	s->opCalls[Op_stageRect]++;
	if ( out == nullptr ) {
		s->Misuse( "stageRect: null out" );
		return kHostErr_BadValue;
	}
	if ( s->failStageCode[static_cast<int>( StageStep::StageRect )] != 0 ) {
		return s->failStageCode[static_cast<int>( StageStep::StageRect )];
	}
	*out = s->stage;
	return kMoaErr_NoErr;
}

// ---- registry ----

MoaError MOA_CALL CacheNewRegistryEntry( IMoaCache * self, IMoaDict * xtraDict, const MoaID * classID, const MoaID * interfaceID, IMoaDict ** out ) {
	HostState * s = StateOf( self );
	s->opCalls[Op_newRegistryEntry]++;
	( void )xtraDict;
	if ( classID == nullptr || interfaceID == nullptr || out == nullptr ) {
		s->Misuse( "newRegistryEntry: null argument" );
		return kHostErr_BadValue;
	}
	*out = nullptr;
	if ( s->failNewEntry != 0 ) {
		return s->failNewEntry;
	}
	Host::RegistryEntry entry;
	entry.classID = *classID;
	entry.interfaceID = *interfaceID;
	s->registry.push_back( std::move( entry ) );
	std::unique_ptr<IfaceObj<IMoaDict>> dict( new IfaceObj<IMoaDict>( s->xtraDictObj ) );
	dict->refs = 0;
	dict->entry = static_cast<int>( s->registry.size() - 1 );
	*out = &dict->iface;
	s->entryDicts.push_back( std::move( dict ) );
	return kMoaErr_NoErr;
}

MoaError MOA_CALL DictStoreEntryValue( IMoaDict * self, MoaLong type, const void * data, MoaLong size, const char * key ) {
	IfaceObj<IMoaDict> * dict = ObjOf( self );
	HostState * s = dict->state;
	s->opCalls[Op_storeEntryValue]++;
	if ( s->failStore != 0 ) {
		return s->failStore;
	}
	if ( key == nullptr || ( data == nullptr && ( type == kMoaDictType_CString || size > 0 ) ) || ( type != kMoaDictType_CString && size < 0 ) ) {
		s->Misuse( "storeEntryValue: null or negative argument" );
		return kHostErr_BadValue;
	}
	Host::RegistryEntry::Value value;
	value.type = type;
	value.key = key;
	value.size = size;
	if ( type == kMoaDictType_CString ) {
		value.data = static_cast<const char *>( data );
	} else if ( size > 0 ) {
		value.data.assign( static_cast<const char *>( data ), static_cast<size_t>( size ) );
	}
	Host::RegistryEntry & entry = dict->entry < 0 ? s->xtraEntry : s->registry[dict->entry];
	entry.values.push_back( std::move( value ) );
	return kMoaErr_NoErr;
}

// ---- objects of a module's classes ----

MoaError MOA_CALL ObjectQueryInterface( IMoaUnknown * self, const MoaID * iid, void ** out ) {
	( void )iid;
	auto it = InstanceOwners().find( self );
	if ( it != InstanceOwners().end() ) {
		it->second->slotCalls[If_Object][Slot_QueryInterface]++;
	}
	if ( out != nullptr ) {
		*out = nullptr;
	}
	return kMoaErr_NoInterface;
}

MoaUlong MOA_CALL ObjectAddRef( IMoaUnknown * self ) {
	auto it = InstanceOwners().find( self );
	if ( it == InstanceOwners().end() ) {
		if ( !LiveHosts().empty() ) {
			LiveHosts().back()->Misuse( "AddRef:object of %p, which is no live object", static_cast<void *>( self ) );
		}
		return 0;
	}
	it->second->slotCalls[If_Object][Slot_AddRef]++;
	MoaObjectHeader * hdr = reinterpret_cast<MoaObjectHeader *>( self );
	return static_cast<MoaUlong>( ++hdr->hostRefCount );
}

MoaUlong MOA_CALL ObjectRelease( IMoaUnknown * self ) {
	auto it = InstanceOwners().find( self );
	if ( it == InstanceOwners().end() ) {
		if ( !LiveHosts().empty() ) {
			LiveHosts().back()->Misuse( "Release:object of %p, which is no live object", static_cast<void *>( self ) );
		}
		return 0;
	}
	HostState * s = it->second;
	s->slotCalls[If_Object][Slot_Release]++;
	MoaObjectHeader * hdr = reinterpret_cast<MoaObjectHeader *>( self );
	if ( hdr->hostRefCount <= 0 ) {
		s->Misuse( "Release:object of %p with no reference left", static_cast<void *>( self ) );
		return 0;
	}
	if ( --hdr->hostRefCount > 0 ) {
		return static_cast<MoaUlong>( hdr->hostRefCount );
	}
	s->ReleaseInstance( hdr );
	return 0;
}

const IMoaCallbackVtbl kCallbackVtbl = {
	CallbackQueryInterface, SvcAddRef<IMoaCallback>, SvcRelease<IMoaCallback>
};
const IMoaCallocVtbl kCallocVtbl = {
	SvcQueryInterface<IMoaCalloc>, SvcAddRef<IMoaCalloc>, SvcRelease<IMoaCalloc>,
	CallocAllocate, CallocFreeBlock
};
const IMoaMmValueVtbl kValueVtbl = {
	SvcQueryInterface<IMoaMmValue>, SvcAddRef<IMoaMmValue>, SvcRelease<IMoaMmValue>,
	ValueSymbolFromString, ValueSymbolToValue, ValueIntegerToValue, ValueFloatToValue,
	ValueToInteger, ValueToFloat, ValueType, ValueRelease
};
const IMoaMmListVtbl kListVtbl = {
	SvcQueryInterface<IMoaMmList>, SvcAddRef<IMoaMmList>, SvcRelease<IMoaMmList>,
	ListNew, ListNewProp, ListAppend, ListAppendProp, ListCount, ListGetAt, ListGetProp
};
const IMoaDrPlayerVtbl kPlayerVtbl = {
	SvcQueryInterface<IMoaDrPlayer>, SvcAddRef<IMoaDrPlayer>, SvcRelease<IMoaDrPlayer>, PlayerCurrentMovie
};
const IMoaDrMovieVtbl kMovieVtbl = {
	SvcQueryInterface<IMoaDrMovie>, SvcAddRef<IMoaDrMovie>, SvcRelease<IMoaDrMovie>, MovieStage
};
const IMoaDrStageVtbl kStageVtbl = {
	SvcQueryInterface<IMoaDrStage>, SvcAddRef<IMoaDrStage>, SvcRelease<IMoaDrStage>, StageRect
};
const IMoaCacheVtbl kCacheVtbl = {
	SvcQueryInterface<IMoaCache>, SvcAddRef<IMoaCache>, SvcRelease<IMoaCache>, CacheNewRegistryEntry
};
const IMoaDictVtbl kDictVtbl = {
	SvcQueryInterface<IMoaDict>, SvcAddRef<IMoaDict>, SvcRelease<IMoaDict>, DictStoreEntryValue
};
const IMoaUnknownVtbl kObjectVtbl = {
	ObjectQueryInterface, ObjectAddRef, ObjectRelease
};

template <typename I, typename V>
void InitIface( IfaceObj<I> & obj, const V * vtbl, HostState * state, IfaceId id ) {
	obj.iface.vtbl = vtbl;
	obj.state = state;
	obj.id = id;
	obj.refs = 0;
	obj.entry = -1;
}

HostState::HostState() {
	InitIface( callbackObj, &kCallbackVtbl, this, If_Callback );
	InitIface( callocObj, &kCallocVtbl, this, If_Calloc );
	InitIface( valueObj, &kValueVtbl, this, If_Value );
	InitIface( listObj, &kListVtbl, this, If_List );
	InitIface( playerObj, &kPlayerVtbl, this, If_Player );
	InitIface( movieObj, &kMovieVtbl, this, If_Movie );
	InitIface( stageObj, &kStageVtbl, this, If_Stage );
	InitIface( cacheObj, &kCacheVtbl, this, If_Cache );
	InitIface( xtraDictObj, &kDictVtbl, this, If_Dict );
	xtraEntry.classID = IID_NULL;
	xtraEntry.interfaceID = IID_NULL;
	LiveHosts().push_back( this );
}

// Whatever is still alive is freed without calling into a module, which
// may already be gone: records of its classes and wrapped interfaces are
// dropped, not destroyed or released.
HostState::~HostState() {
	for ( auto & inst : instances ) {
		InstanceOwners().erase( inst.first );
		std::free( inst.first );
	}
	for ( auto & block : blocks ) {
		std::free( block.first );
	}
	std::vector<HostState *> & hosts = LiveHosts();
	for ( size_t i = 0; i < hosts.size(); i++ ) {
		if ( hosts[i] == this ) {
			hosts.erase( hosts.begin() + static_cast<std::ptrdiff_t>( i ) );
			break;
		}
	}
}

void HostState::ReleaseInstance( MoaObjectHeader * hdr ) {
	auto it = instances.find( hdr );
	if ( it == instances.end() || it->second.dying ) {
		return;
	}
	FreeInstance( hdr, true );
}

void HostState::FreeInstance( MoaObjectHeader * hdr, bool callDestroy ) {
	auto it = instances.find( hdr );
	it->second.dying = true;
	MoaDestroyFn destroy = it->second.destroy;
	if ( callDestroy && destroy != nullptr ) {
		destroy( hdr );				// may call back into the host
	}
	instances.erase( hdr );
	InstanceOwners().erase( hdr );
	std::free( hdr );
}

}	// anonymous namespace

/*
===============================================================================

	Host

===============================================================================
*/

struct Host::Impl : HostState {};

Host::Host() : impl( new Impl ) {
}

Host::~Host() {
}

IMoaCallback * Host::callback() {
	return &impl->callbackObj.iface;
}

IMoaCalloc * Host::calloc() {
	return &impl->callocObj.iface;
}

IMoaMmValue * Host::valueServices() {
	return &impl->valueObj.iface;
}

IMoaMmList * Host::listServices() {
	return &impl->listObj.iface;
}

IMoaCache * Host::cache() {
	return &impl->cacheObj.iface;
}

IMoaDict * Host::xtraDict() {
	return &impl->xtraDictObj.iface;
}

MoaObjectHeader * Host::createInstance( MoaLong size, MoaDestroyFn destroy ) {
	size_t bytes = size > static_cast<MoaLong>( sizeof( MoaObjectHeader ) ) ? static_cast<size_t>( size ) : sizeof( MoaObjectHeader );
	MoaObjectHeader * hdr = static_cast<MoaObjectHeader *>( std::calloc( 1, bytes ) );
	if ( hdr == nullptr ) {
		return nullptr;
	}
	hdr->unknown.vtbl = &kObjectVtbl;
	hdr->pCallback = &impl->callbackObj.iface;
	hdr->pCalloc = &impl->callocObj.iface;
	hdr->hostRefCount = 1;
	hdr->hostData = static_cast<HostState *>( impl.get() );
	impl->instances.emplace( hdr, Instance{ destroy, bytes, false } );
	InstanceOwners()[hdr] = impl.get();
	return hdr;
}

void Host::discardInstance( MoaObjectHeader * instance, MoaDestroyFn destroy ) {
	auto it = impl->instances.find( instance );
	if ( it == impl->instances.end() ) {
		impl->Misuse( "discardInstance of %p, which is no live object", static_cast<void *>( instance ) );
		return;
	}
	if ( it->second.dying ) {
		return;
	}
	it->second.destroy = destroy;
	impl->FreeInstance( instance, true );
}

const std::vector<Host::RegistryEntry> & Host::registry() const {
	return impl->registry;
}

void Host::failNewRegistryEntry( MoaError code ) {
	impl->failNewEntry = code;
}

void Host::failStoreEntryValue( MoaError code ) {
	impl->failStore = code;
}

int Host::registryCalls() const {
	return static_cast<int>( impl->opCalls[Op_newRegistryEntry] + impl->opCalls[Op_storeEntryValue] );
}

void Host::setStageRect( const MoaRect & rect ) {
	impl->stage = rect;
}

void Host::failStage( StageStep step, MoaError code ) {
	impl->failStageCode[static_cast<int>( step )] = code;
}

void Host::withhold( Service service, bool withheld ) {
	impl->withheld[static_cast<int>( service )] = withheld;
}

void Host::failAllocAt( uint64_t n ) {
	impl->failAllocN = n;
}

void Host::setAllocLimit( MoaUlong bytes ) {
	impl->allocLimit = bytes;
}

void Host::failValueAt( uint64_t n ) {
	impl->failValueN = n;
}

uint64_t Host::allocRequests() const {
	return impl->allocCount;
}

uint64_t Host::valueCreations() const {
	return impl->valueCount;
}

const std::vector<MoaUlong> & Host::allocSizes() const {
	return impl->sizes;
}

uint64_t Host::hostCalls( std::string_view operation ) const {
	for ( int i = 0; i < Op_Count; i++ ) {
		if ( operation == kOpNames[i] ) {
			return impl->opCalls[i];
		}
	}
	size_t colon = operation.find( ':' );
	if ( colon == std::string_view::npos ) {
		return 0;
	}
	std::string_view slot = operation.substr( 0, colon );
	std::string_view iface = operation.substr( colon + 1 );
	for ( int i = 0; i < If_Count; i++ ) {
		if ( iface != kIfaceNames[i] ) {
			continue;
		}
		for ( int j = 0; j < Slot_Count; j++ ) {
			if ( slot == kSlotNames[j] ) {
				return impl->slotCalls[i][j];
			}
		}
	}
	return 0;
}

/*
	Values held only by lists are not reported one by one: a leaked list is
	one line however many elements it holds. values counts the references
	held from outside the value table, plus one for each value kept alive
	only by a cycle of lists.
*/
Alive Host::alive() const {
	const HostState & s = *impl;
	Alive a;
	std::vector<std::string> lines;

	std::vector<uint32_t> held( s.cells.size(), 0 );
	for ( const Cell & c : s.cells ) {
		if ( c.serial == 0 ) {
			continue;
		}
		for ( const MoaMmValue & e : c.elems ) {
			if ( s.Peek( e ) != nullptr ) {
				held[( e.w0 & kIndexMask ) - 1]++;
			}
		}
	}
	std::vector<bool> reached( s.cells.size(), false );
	std::vector<uint32_t> work;
	for ( size_t i = 0; i < s.cells.size(); i++ ) {
		const Cell & c = s.cells[i];
		if ( c.serial == 0 || c.refs <= held[i] ) {
			continue;
		}
		uint32_t outside = c.refs - held[i];
		a.values += outside;
		lines.push_back( "value #" + std::to_string( c.serial ) + " " + s.Describe( c ) + " refs=" + std::to_string( outside ) );
		work.push_back( static_cast<uint32_t>( i ) );
	}
	while ( !work.empty() ) {
		uint32_t n = work.back();
		work.pop_back();
		if ( reached[n] ) {
			continue;
		}
		reached[n] = true;
		for ( const MoaMmValue & e : s.cells[n].elems ) {
			if ( s.Peek( e ) != nullptr ) {
				work.push_back( ( e.w0 & kIndexMask ) - 1 );
			}
		}
	}
	for ( size_t i = 0; i < s.cells.size(); i++ ) {
		const Cell & c = s.cells[i];
		if ( c.serial != 0 && !reached[i] && c.refs <= held[i] ) {
			a.values++;
			lines.push_back( "value #" + std::to_string( c.serial ) + " " + s.Describe( c ) + " kept alive only by a cycle of lists" );
		}
	}

	a.blocks = s.blocks.size();
	a.bytes = s.liveBytes;
	for ( const auto & block : s.blocks ) {
		char buf[64];
		snprintf( buf, sizeof( buf ), "block %p %lu bytes", block.first, static_cast<unsigned long>( block.second ) );
		lines.push_back( buf );
	}

	struct Counted { const char * name; uint32_t refs; };
	std::vector<Counted> ifaces = {
		{ kIfaceNames[If_Callback], s.callbackObj.refs },
		{ kIfaceNames[If_Calloc], s.callocObj.refs },
		{ kIfaceNames[If_Value], s.valueObj.refs },
		{ kIfaceNames[If_List], s.listObj.refs },
		{ kIfaceNames[If_Player], s.playerObj.refs },
		{ kIfaceNames[If_Movie], s.movieObj.refs },
		{ kIfaceNames[If_Stage], s.stageObj.refs },
		{ kIfaceNames[If_Cache], s.cacheObj.refs },
		{ kIfaceNames[If_Dict], s.xtraDictObj.refs },
	};
	for ( const auto & dict : s.entryDicts ) {
		ifaces.push_back( { kIfaceNames[If_Dict], dict->refs } );
	}
	for ( const Counted & c : ifaces ) {
		if ( c.refs > 0 ) {
			a.interfaces += c.refs;
			lines.push_back( std::string( "interface " ) + c.name + " refs=" + std::to_string( c.refs ) );
		}
	}

	a.instances = s.instances.size();
	for ( const auto & inst : s.instances ) {
		char buf[96];
		snprintf( buf, sizeof( buf ), "instance %p %lu bytes refs=%ld", static_cast<void *>( inst.first ),
			static_cast<unsigned long>( inst.second.size ), static_cast<long>( inst.first->hostRefCount ) );
		lines.push_back( buf );
	}

	a.misuses = s.misuses;
	if ( lines.size() > kMaxItemLines ) {
		size_t more = lines.size() - kMaxItemLines;
		lines.resize( kMaxItemLines );
		lines.push_back( "... and " + std::to_string( more ) + " more" );
	}
	a.items = std::move( lines );
	a.items.insert( a.items.end(), s.misuseLines.begin(), s.misuseLines.end() );
	if ( s.misuses > s.misuseLines.size() ) {
		a.items.push_back( "... and " + std::to_string( s.misuses - s.misuseLines.size() ) + " more misuses" );
	}
	return a;
}

// ---- host-side values ----

MoaMmValue Host::makeVoid() {
	return kVoid;
}

MoaMmValue Host::makeInteger( MoaLong v ) {
	MoaMmValue out = impl->NewValue( ValueKind::Integer );
	if ( !IsVoid( out ) ) {
		impl->cells[( out.w0 & kIndexMask ) - 1].i = v;
	}
	return out;
}

MoaMmValue Host::makeFloat( double v ) {
	MoaMmValue out = impl->NewValue( ValueKind::Float );
	if ( !IsVoid( out ) ) {
		impl->cells[( out.w0 & kIndexMask ) - 1].f = v;
	}
	return out;
}

MoaMmValue Host::makeSymbol( std::string_view name ) {
	MoaMmSymbol sym = impl->Intern( name );
	MoaMmValue out = impl->NewValue( ValueKind::Symbol );
	if ( !IsVoid( out ) ) {
		impl->cells[( out.w0 & kIndexMask ) - 1].i = sym;
	}
	return out;
}

MoaMmValue Host::makeString( std::string_view text ) {
	MoaMmValue out = impl->NewValue( ValueKind::String );
	if ( !IsVoid( out ) ) {
		impl->cells[( out.w0 & kIndexMask ) - 1].text.assign( text.data(), text.size() );
	}
	return out;
}

MoaMmValue Host::makeList() {
	return impl->NewValue( ValueKind::List );
}

MoaMmValue Host::makePropList() {
	return impl->NewValue( ValueKind::PropList );
}

MoaMmValue Host::makeObject( IMoaMmXScript * iface ) {
	if ( iface == nullptr ) {
		return kVoid;
	}
	MoaMmValue out = impl->NewValue( ValueKind::Object );
	if ( !IsVoid( out ) ) {
		impl->cells[( out.w0 & kIndexMask ) - 1].obj = iface;
	}
	return out;
}

void Host::append( MoaMmValue & list, const MoaMmValue & v ) {
	if ( impl->Append( &list, &v, "append" ) == kHostErr_NotList ) {
		impl->Misuse( "append: not a linear list" );
	}
}

void Host::appendProp( MoaMmValue & propList, const MoaMmValue & key, const MoaMmValue & v ) {
	if ( impl->AppendProp( &propList, &key, &v, "appendProp" ) == kHostErr_NotList ) {
		impl->Misuse( "appendProp: not a property list" );
	}
}

MoaMmValue Host::retain( const MoaMmValue & v ) {
	bool bad;
	Cell * c = impl->Lookup( v, "retain", bad );
	if ( c == nullptr ) {
		return kVoid;
	}
	c->refs++;
	return v;
}

void Host::release( MoaMmValue & v ) {
	impl->ReleaseValue( v, "release" );
	v = kVoid;
}

ValueKind Host::kind( const MoaMmValue & v ) const {
	if ( IsVoid( v ) ) {
		return ValueKind::Void;
	}
	const Cell * c = impl->Peek( v );
	return c == nullptr ? ValueKind::Invalid : c->kind;
}

MoaLong Host::integerOf( const MoaMmValue & v ) const {
	const Cell * c = impl->Peek( v );
	return c != nullptr && c->kind == ValueKind::Integer ? c->i : 0;
}

double Host::floatOf( const MoaMmValue & v ) const {
	const Cell * c = impl->Peek( v );
	if ( c == nullptr ) {
		return 0.0;
	}
	if ( c->kind == ValueKind::Float ) {
		return c->f;
	}
	return c->kind == ValueKind::Integer ? static_cast<double>( c->i ) : 0.0;
}

std::string Host::symbolName( const MoaMmValue & v ) const {
	const Cell * c = impl->Peek( v );
	return c != nullptr && c->kind == ValueKind::Symbol ? impl->symNames[c->i - 1] : std::string();
}

std::string Host::stringOf( const MoaMmValue & v ) const {
	const Cell * c = impl->Peek( v );
	return c != nullptr && c->kind == ValueKind::String ? c->text : std::string();
}

IMoaMmXScript * Host::objectOf( const MoaMmValue & v ) const {
	const Cell * c = impl->Peek( v );
	return c != nullptr && c->kind == ValueKind::Object ? c->obj : nullptr;
}

size_t Host::count( const MoaMmValue & list ) const {
	const Cell * c = impl->Peek( list );
	if ( c == nullptr ) {
		return 0;
	}
	if ( c->kind == ValueKind::List ) {
		return c->elems.size();
	}
	return c->kind == ValueKind::PropList ? c->elems.size() / 2 : 0;
}

const MoaMmValue & Host::elementAt( const MoaMmValue & list, size_t i ) const {
	const Cell * c = impl->Peek( list );
	if ( c == nullptr ) {
		return kVoid;
	}
	if ( c->kind == ValueKind::List ) {
		return i < c->elems.size() ? c->elems[i] : kVoid;
	}
	if ( c->kind == ValueKind::PropList ) {
		return i < c->elems.size() / 2 ? c->elems[2 * i + 1] : kVoid;
	}
	return kVoid;
}

const MoaMmValue & Host::keyAt( const MoaMmValue & propList, size_t i ) const {
	const Cell * c = impl->Peek( propList );
	if ( c == nullptr || c->kind != ValueKind::PropList || i >= c->elems.size() / 2 ) {
		return kVoid;
	}
	return c->elems[2 * i];
}

bool Host::sameSymbol( const MoaMmValue & x, const MoaMmValue & y ) const {
	const Cell * a = impl->Peek( x );
	const Cell * b = impl->Peek( y );
	return a != nullptr && b != nullptr && a->kind == ValueKind::Symbol && b->kind == ValueKind::Symbol && a->i == b->i;
}

}
