/*
===============================================================================

	ClQulReg: the registration class. The host makes one object of it, asks
	for its IMoaRegister and calls Register, which publishes the message
	table of the script class in the host's registry. The object is the
	host's header alone and keeps no state.

===============================================================================
*/
#ifndef XTRA_QULREG_H
#define XTRA_QULREG_H

#include "../host/MoaXtra.h"

struct ClQulReg {
	MoaObjectHeader header;
};

/*
	The registration interface object, in the common layout of the module's
	interface objects. Table: QueryInterface, AddRef, Release, Register.
*/
struct ClQulReg_IMoaRegister;
// clang-format off
struct ClQulReg_IMoaRegisterVtbl {
	MOA_UNKNOWN_SLOTS( ClQulReg_IMoaRegister )
	MoaError	( MOA_CALL * Register )( ClQulReg_IMoaRegister * self, IMoaCache * cache, IMoaDict * xtraDict );
};
// clang-format on
static_assert( sizeof( ClQulReg_IMoaRegisterVtbl ) == sizeof( IMoaRegisterVtbl ) );
static_assert( offsetof( ClQulReg_IMoaRegisterVtbl, Register ) == 3 * MOA_SLOT_SIZE );

struct ClQulReg_IMoaRegister {
	const ClQulReg_IMoaRegisterVtbl * vtbl;
	ClQulReg * owner;  // set once when built
	MoaLong refCount;  // 1 after building
};

extern const ClQulReg_IMoaRegisterVtbl ClQulReg_IMoaRegister_Vtbl;

MoaError MOA_CALL MoaCreate_ClQulReg( void * instance );  // does nothing, 0
void MOA_CALL MoaDestroy_ClQulReg( void * instance );	  // does nothing
MoaError MOA_CALL Build_ClQulReg_IMoaRegister( void * instance, void ** out );

// one registry entry for the script class and its scripting interface, holding
// the message table under "msgTable"; the host's codes are returned unchanged
MoaError MOA_CALL ClQulReg_Register( ClQulReg_IMoaRegister * self, IMoaCache * cache, IMoaDict * xtraDict );

#endif
