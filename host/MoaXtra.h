/*
===============================================================================

	What a plug-in module offers the host: the scripting and registration
	interfaces, the class-info record and the five exported entry points.

===============================================================================
*/
#ifndef HOST_MOAXTRA_H
#define HOST_MOAXTRA_H

#include "MoaUnknown.h"
#include "MoaRegistry.h"

struct IMoaMmXScript;
// clang-format off
struct IMoaMmXScriptVtbl {
	MOA_UNKNOWN_SLOTS( IMoaMmXScript )
	MoaError	( MOA_CALL * Call )( IMoaMmXScript * self, MoaMmCallInfo * callInfo );
};
// clang-format on
// clang-format off
struct IMoaMmXScript {
	const IMoaMmXScriptVtbl * vtbl;
};
// clang-format on
static_assert( sizeof( IMoaMmXScriptVtbl ) == 4 * MOA_SLOT_SIZE );

struct IMoaRegister;
// clang-format off
struct IMoaRegisterVtbl {
	MOA_UNKNOWN_SLOTS( IMoaRegister )
	MoaError	( MOA_CALL * Register )( IMoaRegister * self, IMoaCache * cache, IMoaDict * xtraDict );
};
// clang-format on
// clang-format off
struct IMoaRegister {
	const IMoaRegisterVtbl * vtbl;
};
// clang-format on
static_assert( sizeof( IMoaRegisterVtbl ) == 4 * MOA_SLOT_SIZE );

// Function shapes stored in a module's class table.
// clang-format off
typedef MoaError	( MOA_CALL * MoaCreateFn )( void * instance );
typedef void		( MOA_CALL * MoaDestroyFn )( void * instance );
typedef MoaError	( MOA_CALL * MoaBuildFn )( void * instance, void ** out );
// clang-format on

// One entry of the class-info array: 40 bytes, packed, little-endian.
#pragma pack( push, 1 )
// clang-format off
struct XtraClassInfoEntry {
	MoaID			classID;
	MoaUlong		classFlags;
	MoaID			interfaceID;		// IID_IMoaClassFactory in a class entry
	MoaUlong		interfaceFlags;		// 1 in a class entry
};
// clang-format on
#pragma pack( pop )
static_assert( sizeof( XtraClassInfoEntry ) == 40 );
static_assert( offsetof( XtraClassInfoEntry, classFlags ) == 16 );
static_assert( offsetof( XtraClassInfoEntry, interfaceID ) == 20 );
static_assert( offsetof( XtraClassInfoEntry, interfaceFlags ) == 36 );

// The module's exports, as the host finds them by name.
// clang-format off
typedef MoaError	( MOA_CALL * DllGetClassInfoFn )( IMoaCalloc * allocator, XtraClassInfoEntry ** out );
typedef MoaError	( MOA_CALL * DllGetClassFormFn )( const MoaID * classID, MoaLong * instanceSize, MoaCreateFn * create, MoaDestroyFn * destroy );
typedef MoaError	( MOA_CALL * DllGetInterfaceFn )( void * instance, const MoaID * classID, const MoaID * interfaceID, void ** out );
typedef MoaError	( MOA_CALL * DllCanUnloadNowFn )( void );
typedef MoaError	( MOA_CALL * DllGetClassObjectFn )( const MoaID * classID, const MoaID * interfaceID, void ** out );
// clang-format on

#endif
