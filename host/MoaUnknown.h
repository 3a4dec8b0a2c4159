/*
===============================================================================

	The component model: every interface is a pointer to a record whose first
	member is its table of operations; the table begins with QueryInterface,
	AddRef and Release, and each interface adds its own operations after them
	in a fixed slot order. Every operation takes the interface itself first.

===============================================================================
*/
#ifndef HOST_MOAUNKNOWN_H
#define HOST_MOAUNKNOWN_H

#include "MoaTypes.h"

// The three slots that open every table, typed for the interface Self.
// clang-format off
#define MOA_UNKNOWN_SLOTS( Self ) \
	MoaError	( MOA_CALL * QueryInterface )( Self * self, const MoaID * iid, void ** out ); \
	MoaUlong	( MOA_CALL * AddRef )( Self * self ); \
	MoaUlong	( MOA_CALL * Release )( Self * self );
// clang-format on

#define MOA_SLOT_SIZE sizeof( void ( * )() )

struct IMoaUnknown;
// clang-format off
struct IMoaUnknownVtbl {
	MOA_UNKNOWN_SLOTS( IMoaUnknown )
};
// clang-format on
// clang-format off
struct IMoaUnknown {
	const IMoaUnknownVtbl *	vtbl;
};
// clang-format on
static_assert( sizeof( IMoaUnknownVtbl ) == 3 * MOA_SLOT_SIZE );

// The host's callback: the door to every other host service.
struct IMoaCallback;
// clang-format off
struct IMoaCallbackVtbl {
	MOA_UNKNOWN_SLOTS( IMoaCallback )			// QueryInterface gives an AddRef'd interface or null
};
// clang-format on
// clang-format off
struct IMoaCallback {
	const IMoaCallbackVtbl * vtbl;
};
// clang-format on
static_assert( sizeof( IMoaCallbackVtbl ) == 3 * MOA_SLOT_SIZE );

// The host allocator. Blocks outlive calls; contents of a new block are undefined.
struct IMoaCalloc;
// clang-format off
struct IMoaCallocVtbl {
	MOA_UNKNOWN_SLOTS( IMoaCalloc )
	void *		( MOA_CALL * allocate )( IMoaCalloc * self, MoaUlong size );		// direct: block or null
	MoaError	( MOA_CALL * freeBlock )( IMoaCalloc * self, void * block );
};
// clang-format on
// clang-format off
struct IMoaCalloc {
	const IMoaCallocVtbl *	vtbl;
};
// clang-format on
static_assert( sizeof( IMoaCallocVtbl ) == 5 * MOA_SLOT_SIZE );
static_assert( offsetof( IMoaCallocVtbl, allocate ) == 3 * MOA_SLOT_SIZE );

/*
	Header of every object the host creates for a class of a module. The host
	fills it before the class's create function runs. The object itself is a
	component (the unknown member), through which interface objects add and
	drop references to their owner. Members after pCalloc are the host's own.
*/
// clang-format off
struct MoaObjectHeader {
	IMoaUnknown		unknown;			// the object's own reference counting
	IMoaCallback *	pCallback;
	IMoaCalloc *	pCalloc;
	MoaLong			hostRefCount;		// host private
	void *			hostData;			// host private
};
// clang-format on
static_assert( offsetof( MoaObjectHeader, unknown ) == 0 );
static_assert( offsetof( MoaObjectHeader, pCallback ) == sizeof( void * ) );
static_assert( offsetof( MoaObjectHeader, pCalloc ) == 2 * sizeof( void * ) );

#endif
