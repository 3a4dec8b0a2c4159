/*
===============================================================================

	The stand-in host's private state, shared by its rooms: values and lists
	(HostValues.cpp), the allocator (HostAllocator.cpp), the services of
	player, stage, registry and callback (HostServices.cpp), accounting and
	fault injection (HostAccounting.cpp) and the public face (Host.cpp).
	Nothing outside standin/ includes it.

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
#ifndef STANDIN_HOSTSTATE_H
#define STANDIN_HOSTSTATE_H

#include "Host.h"

#include "../host/MoaIds.h"

#include <cstring>
#include <unordered_map>

namespace standin {
namespace hoststate {

constexpr uint32_t kKindShift = 28;
constexpr uint32_t kIndexMask = ( 1u << kKindShift ) - 1;
constexpr size_t kMaxItemLines = 1000;	// beyond this the report summarises

constexpr MoaMmValue kVoid = { 0, 0 };

inline bool IsVoid( const MoaMmValue & v ) { return v.w0 == 0 && v.w1 == 0; }

// the byte that fills every record and block the host hands out and every
// out-parameter it does not write: what a module finds there is never zero
constexpr unsigned char kPatternByte = 0xA5;

template<typename T>
void LeavePattern( T * out ) {
	std::memset( static_cast<void *>( out ), kPatternByte, sizeof( T ) );
}

// index in the value table of the cell a value names (the value must name one)
inline uint32_t CellIndex( const MoaMmValue & v ) { return ( v.w0 & kIndexMask ) - 1; }

// a number that no cell of any host in the process has had
uint32_t NextSerial();

enum IfaceId {
	If_Callback,
	If_Calloc,
	If_Value,
	If_List,
	If_Player,
	If_Movie,
	If_Stage,
	If_Cache,
	If_Dict,
	If_Object,
	If_Count
};

extern const char * const kIfaceNames[If_Count];  // HostAccounting.cpp

extern const MoaID * const kIfaceIDs[If_Count];	 // HostServices.cpp

enum Slot {
	Slot_QueryInterface,
	Slot_AddRef,
	Slot_Release,
	Slot_Count
};

extern const char * const kSlotNames[Slot_Count];  // HostAccounting.cpp

enum Op {
	Op_allocate,
	Op_freeBlock,
	Op_symbolFromString,
	Op_symbolToValue,
	Op_integerToValue,
	Op_floatToValue,
	Op_valueToInteger,
	Op_valueToFloat,
	Op_valueType,
	Op_releaseValue,
	Op_newList,
	Op_newPropList,
	Op_appendToList,
	Op_appendProp,
	Op_countElements,
	Op_getAt,
	Op_getProp,
	Op_currentMovie,
	Op_movieStage,
	Op_stageRect,
	Op_newRegistryEntry,
	Op_storeEntryValue,
	Op_Count
};

extern const char * const kOpNames[Op_Count];  // HostAccounting.cpp

extern const char * const kKindNames[];	 // HostValues.cpp

struct HostState;

// one interface the host hands out
template<typename I>
struct IfaceObj {
	I iface;  // first: the interface pointer is the record's address
	HostState * state;
	IfaceId id;
	uint32_t refs;	// references handed out and not given back
	int entry;		// a dictionary's registry entry; -1 for the plug-in's own
};

struct Cell {
	uint32_t serial = 0;  // 0 while free
	uint32_t refs = 0;
	ValueKind kind = ValueKind::Void;
	MoaLong i = 0;	// integer, or symbol index
	double f = 0.0;
	IMoaMmXScript * obj = nullptr;
	std::vector<MoaMmValue> elems;	// list elements; key, value pairs of a property list
	std::string text;
	int64_t rank = 0;		 // every list holds only lists of a lower rank (see OrderBelow)
	uint64_t orderWalk = 0;	 // the walk of OrderBelow that last reached this list
	int64_t orderRank = 0;	 // the rank that walk gives it, once the walk succeeds
};

struct Instance {
	MoaDestroyFn destroy;
	size_t size;
	bool dying;
};

struct HostState {
	HostState();
	~HostState();

	IfaceObj<IMoaCallback> callbackObj;
	IfaceObj<IMoaCalloc> callocObj;
	IfaceObj<IMoaMmValue> valueObj;
	IfaceObj<IMoaMmList> listObj;
	IfaceObj<IMoaDrPlayer> playerObj;
	IfaceObj<IMoaDrMovie> movieObj;
	IfaceObj<IMoaDrStage> stageObj;
	IfaceObj<IMoaCache> cacheObj;
	IfaceObj<IMoaDict> xtraDictObj;

	// values
	std::vector<Cell> cells;
	std::vector<uint32_t> freeCells;
	int64_t nextRank = 0;	  // a new value's rank: above every other
	uint64_t orderWalks = 0;  // walks of OrderBelow so far, and what they reuse
	std::vector<std::pair<Cell *, int64_t>> orderPending;
	std::vector<Cell *> orderLowered;
	bool ranksBroken = false;  // a list was made to hold itself: ranks prove nothing any more
	size_t liveCells = 0;

	// symbols: spellings in order of first use, and the lower-case index
	std::vector<std::string> symNames;
	std::unordered_map<std::string, MoaMmSymbol> symIndex;

	// allocator
	std::unordered_map<void *, MoaUlong> blocks;
	size_t liveBytes = 0;
	std::vector<MoaUlong> sizes;

	// objects of a module's classes
	std::unordered_map<MoaObjectHeader *, Instance> instances;

	// registry
	std::vector<Host::RegistryEntry> registry;
	std::vector<std::unique_ptr<IfaceObj<IMoaDict>>> entryDicts;
	Host::RegistryEntry xtraEntry;
	MoaError failNewEntry = 0;
	MoaError failStore = 0;
	bool hollowNewEntry = false;

	// configuration and faults
	MoaRect stage = { 0, 0, 480, 640 };
	MoaError failStageCode[3] = { 0, 0, 0 };
	bool withheld[5] = { false, false, false, false, false };
	bool hollowService[5] = { false, false, false, false, false };
	bool hollowStep[3] = { false, false, false };
	uint64_t failAllocN = 0;
	MoaUlong allocLimit = kDefaultAllocLimit;  // larger requests are refused; 0 no limit
	uint64_t failValueN = 0;
	uint64_t hollowConversionN = 0;
	uint64_t conversionCount = 0;
	uint64_t allocCount = 0;
	uint64_t valueCount = 0;

	// accounting
	uint64_t opCalls[Op_Count] = {};
	uint64_t slotCalls[If_Count][Slot_Count] = {};
	size_t misuses = 0;
	std::vector<std::string> misuseLines;

	void Misuse( const char * fmt, ... );

	Cell * Lookup( const MoaMmValue & v, const char * op, bool & bad );
	// false when value is list or holds it at any depth; else the lists value reaches are
	// ranked below list (walking only those whose rank must come down), so that list may hold it
	bool OrderBelow( const MoaMmValue & value, const Cell * list );
	bool Valid( const MoaMmValue & v ) const;
	const Cell * Peek( const MoaMmValue & v ) const;
	Cell * NewValue( ValueKind kind, MoaMmValue & out );  // its cell, or null with out VOID (table full)
	bool InjectValueFailure();
	bool HollowConversion();  // counts a conversion; true when it is the hollow one
	// The opening of every value-creating operation: counts the call, refuses
	// a null out, answers an injected failure, asks admit (a misuse check
	// that sets code), then makes the value. Its cell, or null with code set
	// and VOID in a non-null out.
	template<typename Admit>
	Cell * CreateValue( Op op, ValueKind kind, MoaMmValue * out, MoaError & code, Admit admit );
	Cell * CreateValue( Op op, ValueKind kind, MoaMmValue * out, MoaError & code ) {
		return CreateValue( op, kind, out, code, []( MoaError & ) { return true; } );
	}
	void Retain( const MoaMmValue & v );
	void ReleaseValue( const MoaMmValue & v, const char * op );
	void FreeCell( uint32_t index, std::vector<uint32_t> & work );
	MoaError Append( const MoaMmValue * list, const MoaMmValue * value, const char * op );
	MoaError AppendProp( const MoaMmValue * propList, const MoaMmValue * key, const MoaMmValue * value, const char * op );
	bool SameKey( const MoaMmValue & x, const MoaMmValue & y );
	MoaMmSymbol Intern( std::string_view name );
	std::string Describe( const Cell & c ) const;

	void * Allocate( MoaUlong size );
	MoaError FreeBlock( void * block );

	void ReleaseInstance( MoaObjectHeader * hdr );
	void FreeInstance( MoaObjectHeader * hdr, bool callDestroy );
};

template<typename Admit>
Cell * HostState::CreateValue( Op op, ValueKind kind, MoaMmValue * out, MoaError & code, Admit admit ) {
	opCalls[op]++;
	code = kMoaErr_NoErr;
	if ( out == nullptr ) {
		Misuse( "%s: null out", kOpNames[op] );
		code = kHostErr_BadValue;
		return nullptr;
	}
	*out = kVoid;
	if ( InjectValueFailure() ) {
		code = kHostErr_Injected;
		return nullptr;
	}
	if ( !admit( code ) ) {
		return nullptr;
	}
	Cell * c = NewValue( kind, *out );
	if ( c == nullptr ) {
		code = kMoaErr_OutOfMem;
	}
	return c;
}

// every live host, newest last; every live object of a module's class and its host (HostServices.cpp)
std::vector<HostState *> & LiveHosts();
std::unordered_map<const void *, HostState *> & InstanceOwners();

template<typename I>
IfaceObj<I> * ObjOf( I * self ) {
	return reinterpret_cast<IfaceObj<I> *>( self );
}

template<typename I>
HostState * StateOf( I * self ) {
	return ObjOf( self )->state;
}

// the three slots shared by every service interface

template<typename I>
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

template<typename I>
MoaUlong MOA_CALL SvcAddRef( I * self ) {
	IfaceObj<I> * obj = ObjOf( self );
	obj->state->slotCalls[obj->id][Slot_AddRef]++;
	return ++obj->refs;
}

template<typename I>
MoaUlong MOA_CALL SvcRelease( I * self ) {
	IfaceObj<I> * obj = ObjOf( self );
	obj->state->slotCalls[obj->id][Slot_Release]++;
	if ( obj->refs == 0 ) {
		obj->state->Misuse( "Release:%s without a reference handed out", kIfaceNames[obj->id] );
		return 0;
	}
	return --obj->refs;
}

// the function tables, each defined in the room of its operations
extern const IMoaCallbackVtbl kCallbackVtbl;
extern const IMoaCallocVtbl kCallocVtbl;
extern const IMoaMmValueVtbl kValueVtbl;
extern const IMoaMmListVtbl kListVtbl;
extern const IMoaDrPlayerVtbl kPlayerVtbl;
extern const IMoaDrMovieVtbl kMovieVtbl;
extern const IMoaDrStageVtbl kStageVtbl;
extern const IMoaCacheVtbl kCacheVtbl;
extern const IMoaDictVtbl kDictVtbl;
extern const IMoaUnknownVtbl kObjectVtbl;

}

struct Host::Impl : hoststate::HostState {};

}

#endif
