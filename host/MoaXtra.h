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
struct IMoaMmXScriptVtbl {
	MOA_UNKNOWN_SLOTS( IMoaMmXScript )
	MoaError	( MOA_CALL * Call )( IMoaMmXScript * self, MoaMmCallInfo * callInfo );
};
struct IMoaMmXScript {
	const IMoaMmXScriptVtbl * vtbl;
};
static_assert( sizeof( IMoaMmXScriptVtbl ) == 4 * MOA_SLOT_SIZE );

struct IMoaRegister;
struct IMoaRegisterVtbl {
	MOA_UNKNOWN_SLOTS( IMoaRegister )
	MoaError	( MOA_CALL * Register )( IMoaRegister * self, IMoaCache * cache, IMoaDict * xtraDict );
};
struct IMoaRegister {
	const IMoaRegisterVtbl * vtbl;
};
static_assert( sizeof( IMoaRegisterVtbl ) == 4 * MOA_SLOT_SIZE );

// Function shapes stored in a module's class table.
typedef MoaError	( MOA_CALL * MoaCreateFn )( void * instance );
typedef void		( MOA_CALL * MoaDestroyFn )( void * instance );
typedef MoaError	( MOA_CALL * MoaBuildFn )( void * instance, void ** out );

// One entry of the class-info array: 40 bytes, packed, little-endian.
#pragma pack( push, 1 )
struct XtraClassInfoEntry {
	MoaID			classID;
	MoaUlong		classFlags;
	MoaID			interfaceID;		// IID_IMoaClassFactory in a class entry
	MoaUlong		interfaceFlags;		// 1 in a class entry
};
#pragma pack( pop )
static_assert( sizeof( XtraClassInfoEntry ) == 40 );
static_assert( offsetof( XtraClassInfoEntry, classFlags ) == 16 );
static_assert( offsetof( XtraClassInfoEntry, interfaceID ) == 20 );
static_assert( offsetof( XtraClassInfoEntry, interfaceFlags ) == 36 );

// The module's exports, as the host finds them by name.
typedef MoaError	( MOA_CALL * DllGetClassInfoFn )( IMoaCalloc * allocator, XtraClassInfoEntry ** out );
typedef MoaError	( MOA_CALL * DllGetClassFormFn )( const MoaID * classID, MoaLong * instanceSize, MoaCreateFn * create, MoaDestroyFn * destroy );
typedef MoaError	( MOA_CALL * DllGetInterfaceFn )( void * instance, const MoaID * classID, const MoaID * interfaceID, void ** out );
typedef MoaError	( MOA_CALL * DllCanUnloadNowFn )( void );
typedef MoaError	( MOA_CALL * DllGetClassObjectFn )( const MoaID * classID, const MoaID * interfaceID, void ** out );

#endif
