/*
===============================================================================

	The interface objects of both classes: their function tables' reference
	arithmetic, the module's count of live interfaces, and the allocation of
	interface objects through the host's allocator with the new-handler retry.

===============================================================================
*/
#include "QulXTR.h"

#include <new>

// changed atomically: objects of two view objects may be built and released
// on two threads by an embedder; each object's own refCount stays plain, as
// one object is only ever used from one thread at a time
MoaLong DllgXtraInterfaceCount = 0;

/*
================
Dll_MBNew

A failed request is retried only through a new-handler that someone else
installed; the module installs none, so with the host alone it fails at once.
A handler that gives up by throwing ends the retries with null: nothing may
leave the module as an exception. The 32-bit module is built without
exceptions: it links a C++ runtime of its own, whose new-handler only the
module could install, so there is never a handler to call there, and a
module that can catch nothing needs none of the runtime's exception
machinery, whose start-up would take memory that unloading never returns.
================
*/
void * Dll_MBNew( MoaUlong size, IMoaCalloc * allocator ) {
	for ( ;; ) {
		void * block = allocator->vtbl->allocate( allocator, size );
		if ( block != nullptr ) {
			return block;
		}
		std::new_handler handler = std::get_new_handler();
		if ( handler == nullptr ) {
			return nullptr;
		}
#if defined( __cpp_exceptions )
		try {
			handler();
		} catch ( ... ) {
			return nullptr;
		}
#else
		handler();
#endif
	}
}

void Dll_MBDelete( void * block, IMoaCalloc * allocator ) {
	allocator->vtbl->freeBlock( allocator, block );
}

static MoaUlong OwnerAddRef( MoaObjectHeader * owner ) {
	return owner->unknown.vtbl->AddRef( &owner->unknown );
}

static MoaUlong OwnerRelease( MoaObjectHeader * owner ) {
	return owner->unknown.vtbl->Release( &owner->unknown );
}

/*
================
XtraInterface_Build
================
*/
MoaError XtraInterface_Build( void * instance, const void * vtbl, void ** out ) {
	MoaObjectHeader * owner = static_cast<MoaObjectHeader *>( instance );
	XtraInterfaceObject * obj = static_cast<XtraInterfaceObject *>( Dll_MBNew( sizeof( XtraInterfaceObject ), owner->pCalloc ) );
	if ( obj == nullptr ) {
		*out = nullptr;
		return kMoaErr_OutOfMem;
	}
	obj->owner = owner;
	obj->refCount = 1;
	OwnerAddRef( owner );
	OwnerAddRef( owner );
	__atomic_add_fetch( &DllgXtraInterfaceCount, 1, __ATOMIC_SEQ_CST );

	// constructor: set the function table; it cannot fail
	MoaError err = kMoaErr_NoErr;
	obj->vtbl = vtbl;

	if ( err != kMoaErr_NoErr ) {
		XtraInterface_Release( obj );
		*out = nullptr;
		return err;
	}
	*out = obj;
	return kMoaErr_NoErr;
}

MoaError XtraInterface_QueryInterface( XtraInterfaceObject * self, const MoaID * iid, void ** out ) {
	return self->owner->unknown.vtbl->QueryInterface( &self->owner->unknown, iid, out );
}

MoaUlong XtraInterface_AddRef( XtraInterfaceObject * self ) {
	OwnerAddRef( self->owner );
	self->refCount++;
	return static_cast<MoaUlong>( self->refCount );
}

/*
================
XtraInterface_Release

The last Release frees the object before the owner loses the reference it
held, so an interface object never outlives its owner.
================
*/
MoaUlong XtraInterface_Release( XtraInterfaceObject * self ) {
	self->refCount--;
	const MoaLong count = self->refCount;
	MoaObjectHeader * owner = self->owner;
	if ( count == 0 ) {
		self->vtbl = nullptr;  // destructor: back to the abstract table
		Dll_MBDelete( self, owner->pCalloc );
		__atomic_sub_fetch( &DllgXtraInterfaceCount, 1, __ATOMIC_SEQ_CST );
		OwnerRelease( owner );
	}
	OwnerRelease( owner );
	return static_cast<MoaUlong>( count );
}
