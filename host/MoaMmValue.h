/*
===============================================================================

	Value and list services of the host.

	A value that an operation creates belongs to the caller, who releases it
	once with releaseValue; only a call's result value passes to the host.
	Appending a value to a list, or using it as a key, does not hand it over.
	Argument values are the host's and are never released by the module.

===============================================================================
*/
#ifndef HOST_MOAMMVALUE_H
#define HOST_MOAMMVALUE_H

#include "MoaUnknown.h"

struct IMoaMmValue;
// clang-format off
struct IMoaMmValueVtbl {
	MOA_UNKNOWN_SLOTS( IMoaMmValue )
	MoaError	( MOA_CALL * symbolFromString )( IMoaMmValue * self, const char * name, MoaMmSymbol * out );
	MoaError	( MOA_CALL * symbolToValue )( IMoaMmValue * self, MoaMmSymbol sym, MoaMmValue * out );
	MoaError	( MOA_CALL * integerToValue )( IMoaMmValue * self, MoaLong v, MoaMmValue * out );
	MoaError	( MOA_CALL * floatToValue )( IMoaMmValue * self, double v, MoaMmValue * out );
	MoaError	( MOA_CALL * valueToInteger )( IMoaMmValue * self, const MoaMmValue * v, MoaLong * out );
	MoaError	( MOA_CALL * valueToFloat )( IMoaMmValue * self, const MoaMmValue * v, double * out );
	MoaError	( MOA_CALL * valueType )( IMoaMmValue * self, const MoaMmValue * v, MoaLong * out );
	MoaError	( MOA_CALL * releaseValue )( IMoaMmValue * self, MoaMmValue * v );
};
// clang-format on
// clang-format off
struct IMoaMmValue {
	const IMoaMmValueVtbl *	vtbl;
};
// clang-format on
static_assert( sizeof( IMoaMmValueVtbl ) == 11 * MOA_SLOT_SIZE );
static_assert( offsetof( IMoaMmValueVtbl, symbolFromString ) == 3 * MOA_SLOT_SIZE );
static_assert( offsetof( IMoaMmValueVtbl, releaseValue ) == 10 * MOA_SLOT_SIZE );

struct IMoaMmList;
// clang-format off
struct IMoaMmListVtbl {
	MOA_UNKNOWN_SLOTS( IMoaMmList )
	MoaError	( MOA_CALL * newList )( IMoaMmList * self, MoaMmValue * out );
	MoaError	( MOA_CALL * newPropList )( IMoaMmList * self, MoaMmValue * out );
	MoaError	( MOA_CALL * appendToList )( IMoaMmList * self, MoaMmValue * list, const MoaMmValue * value );
	MoaError	( MOA_CALL * appendProp )( IMoaMmList * self, MoaMmValue * propList, const MoaMmValue * key, const MoaMmValue * value );
	MoaLong		( MOA_CALL * countElements )( IMoaMmList * self, const MoaMmValue * list );		// direct
	MoaError	( MOA_CALL * getAt )( IMoaMmList * self, const MoaMmValue * list, MoaLong index, MoaMmValue * out );	// 1-based
	MoaError	( MOA_CALL * getProp )( IMoaMmList * self, const MoaMmValue * propList, const MoaMmValue * key, MoaMmValue * out );
};
// clang-format on
// clang-format off
struct IMoaMmList {
	const IMoaMmListVtbl *	vtbl;
};
// clang-format on
static_assert( sizeof( IMoaMmListVtbl ) == 10 * MOA_SLOT_SIZE );
static_assert( offsetof( IMoaMmListVtbl, newList ) == 3 * MOA_SLOT_SIZE );
static_assert( offsetof( IMoaMmListVtbl, getProp ) == 9 * MOA_SLOT_SIZE );

#endif
