/*
===============================================================================

	Module glue: interface objects, their reference counts and the module-wide
	count of live interface objects that decides whether the module may be
	unloaded.

	An interface object is { function table, owner, refCount }, allocated from
	the owner's allocator. It holds one reference to its owner while it exists,
	and every reference to it is mirrored by one owner reference: with
	refCount n it accounts for n + 1 owner references, and none once gone.

===============================================================================
*/
#ifndef XTRA_QULXTR_H
#define XTRA_QULXTR_H

#include "../host/MoaXtra.h"
#include "XtraIds.h"

extern MoaLong DllgXtraInterfaceCount;	// live interface objects of both classes, changed atomically
extern void * gXtraFileRef;				// module handle, stored at load

// common layout of every interface object of this module
// clang-format off
struct XtraInterfaceObject {
	const void *		vtbl;
	MoaObjectHeader *	owner;
	MoaLong				refCount;
};
// clang-format on

void * Dll_MBNew( MoaUlong size, IMoaCalloc * allocator );	// block or null; retries through an installed new-handler
void Dll_MBDelete( void * block, IMoaCalloc * allocator );	// block must not be null

// builds one interface object with the given table for instance; out gets it or null
MoaError XtraInterface_Build( void * instance, const void * vtbl, void ** out );
MoaError XtraInterface_QueryInterface( XtraInterfaceObject * self, const MoaID * iid, void ** out );
MoaUlong XtraInterface_AddRef( XtraInterfaceObject * self );
MoaUlong XtraInterface_Release( XtraInterfaceObject * self );

// typed slots for an interface class whose record has the common layout
template< class Iface >
MoaError MOA_CALL XtraQueryInterface( Iface * self, const MoaID * iid, void ** out ) {
	return XtraInterface_QueryInterface( reinterpret_cast<XtraInterfaceObject *>( self ), iid, out );
}
template< class Iface >
MoaUlong MOA_CALL XtraAddRef( Iface * self ) {
	return XtraInterface_AddRef( reinterpret_cast<XtraInterfaceObject *>( self ) );
}
template< class Iface >
MoaUlong MOA_CALL XtraRelease( Iface * self ) {
	return XtraInterface_Release( reinterpret_cast<XtraInterfaceObject *>( self ) );
}

/*
	The five entry points the host finds by name. Natively they are the only
	symbols the module exports; on 32-bit Windows the module-definition file
	exports them undecorated.
*/
#if defined( _WIN32 )
#define XTRA_EXPORT extern "C"
#else
#define XTRA_EXPORT extern "C" __attribute__( ( visibility( "default" ) ) )
#endif

XTRA_EXPORT MoaError MOA_CALL DllGetClassInfo( IMoaCalloc * allocator, XtraClassInfoEntry ** out );
XTRA_EXPORT MoaError MOA_CALL DllGetClassForm( const MoaID * classID, MoaLong * instanceSize, MoaCreateFn * create, MoaDestroyFn * destroy );
XTRA_EXPORT MoaError MOA_CALL DllGetInterface( void * instance, const MoaID * classID, const MoaID * interfaceID, void ** out );
XTRA_EXPORT MoaError MOA_CALL DllCanUnloadNow( void );
XTRA_EXPORT MoaError MOA_CALL DllGetClassObject( const MoaID * classID, const MoaID * interfaceID, void ** out );

// 1 when the four 32-bit words are equal, else 0
MoaBool MoaEqualID( const MoaID * first, const MoaID * second );

// Walk of the class table in table order. A non-zero callback result ends
// the walk and is its result; 0 after the last class. Either callback may be null.
typedef MoaLong ( *XtraClassCallback )( const MoaID * classID, MoaUlong classFlags, MoaLong instanceSize, MoaCreateFn create, MoaDestroyFn destroy, void * user );
typedef MoaLong ( *XtraInterfaceCallback )( const MoaID * classID, MoaUlong classFlags, const MoaID * interfaceID, MoaUlong interfaceFlags, MoaBuildFn build, void * user );
MoaLong Dll_XtraWalkClassTable( const MoaID * classFilter, XtraClassCallback classFn, XtraInterfaceCallback interfaceFn, void * user );

#endif
