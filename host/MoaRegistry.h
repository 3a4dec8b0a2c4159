/*
===============================================================================

	The host's registry: a cache of entries, each a dictionary of values.
	An entry made by newRegistryEntry is owned by the cache, not by the caller.

===============================================================================
*/
#ifndef HOST_MOAREGISTRY_H
#define HOST_MOAREGISTRY_H

#include "MoaUnknown.h"

// type code of a NUL-terminated text value
constexpr MoaLong kMoaDictType_CString = 9;

struct IMoaDict;
// clang-format off
struct IMoaDictVtbl {
	MOA_UNKNOWN_SLOTS( IMoaDict )
	MoaError	( MOA_CALL * storeEntryValue )( IMoaDict * self, MoaLong type, const void * data, MoaLong size, const char * key );
};
// clang-format on
// clang-format off
struct IMoaDict {
	const IMoaDictVtbl *	vtbl;
};
// clang-format on

struct IMoaCache;
// clang-format off
struct IMoaCacheVtbl {
	MOA_UNKNOWN_SLOTS( IMoaCache )
	MoaError	( MOA_CALL * newRegistryEntry )( IMoaCache * self, IMoaDict * xtraDict, const MoaID * classID, const MoaID * interfaceID, IMoaDict ** out );
};
// clang-format on
// clang-format off
struct IMoaCache {
	const IMoaCacheVtbl *	vtbl;
};
// clang-format on

static_assert( sizeof( IMoaDictVtbl ) == 4 * MOA_SLOT_SIZE );
static_assert( sizeof( IMoaCacheVtbl ) == 4 * MOA_SLOT_SIZE );

#endif
