/*
===============================================================================

	The registration class: creation, destruction and Register, which puts
	the message table in the host's registry under "msgTable".

===============================================================================
*/
#include "QulReg.h"
#include "QulXTR.h"
#include "QuilSc.h"
#include "../host/MoaIds.h"

static_assert( offsetof( ClQulReg_IMoaRegister, owner ) == offsetof( XtraInterfaceObject, owner ) );
static_assert( offsetof( ClQulReg_IMoaRegister, refCount ) == offsetof( XtraInterfaceObject, refCount ) );
static_assert( sizeof( ClQulReg_IMoaRegister ) == sizeof( XtraInterfaceObject ) );

static constexpr MoaLong kMsgTableSizeArg = 0;	// the text is NUL-terminated

const ClQulReg_IMoaRegisterVtbl ClQulReg_IMoaRegister_Vtbl = {
	XtraQueryInterface<ClQulReg_IMoaRegister>,
	XtraAddRef<ClQulReg_IMoaRegister>,
	XtraRelease<ClQulReg_IMoaRegister>,
	ClQulReg_Register
};

MoaError MOA_CALL MoaCreate_ClQulReg( void * ) {
	return kMoaErr_NoErr;
}

void MOA_CALL MoaDestroy_ClQulReg( void * ) {
}

MoaError MOA_CALL Build_ClQulReg_IMoaRegister( void * instance, void ** out ) {
	return XtraInterface_Build( instance, &ClQulReg_IMoaRegister_Vtbl, out );
}

/*
================
ClQulReg_Register

The entry belongs to the host's cache, not to the caller, so it is not
released here.
================
*/
MoaError MOA_CALL ClQulReg_Register( ClQulReg_IMoaRegister *, IMoaCache * cache, IMoaDict * xtraDict ) {
	IMoaDict * entry = nullptr;
	MoaError err = cache->vtbl->newRegistryEntry( cache, xtraDict, &CLSID_ClQuilSc, &IID_IMoaMmXScript, &entry );
	if ( err != kMoaErr_NoErr ) {
		return err;
	}
	if ( entry == nullptr ) {
		return kMoaErr_NoInterface;	 // success with no entry: nothing to store into
	}
	return entry->vtbl->storeEntryValue( entry, kMoaDictType_CString, ClQuilSc_MsgTable, kMsgTableSizeArg, "msgTable" );
}
