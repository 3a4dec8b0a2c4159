/*
===============================================================================

	The scripting interface's plumbing: the message table, both slot tables
	of ClQuilSc_IMoaMmXScript, Call and its dispatch, and the helpers that
	read a call's arguments. Every table and the dispatch are made from the
	rows of QuilScInterface.h, so a method is one row there and a handler.

===============================================================================
*/
#include "QuilSc.h"
#include "QuilScHandlers.h"
#include "QulXTR.h"
#include "../core/FpEnv.h"

// the message table: the plug-in's name, then each method's lines
#define QUILSC_MSG_LINES( method, name, lead, line ) lead line "\n"
const char ClQuilSc_MsgTable[] = QUILSC_XTRA_LINE "\n" QUILSC_METHODS( QUILSC_MSG_LINES );
#undef QUILSC_MSG_LINES

constexpr ClQuilSc_IMoaMmXScriptVtbl ClQuilSc_IMoaMmXScript_Vtbl = {
	XtraQueryInterface<ClQuilSc_IMoaMmXScript>,
	XtraAddRef<ClQuilSc_IMoaMmXScript>,
	XtraRelease<ClQuilSc_IMoaMmXScript>,
	ClQuilSc_Call,
#define QUILSC_HANDLER_ENTRY( method, name, lead, line ) XCH##method,
	QUILSC_HANDLER_METHODS( QUILSC_HANDLER_ENTRY )
#undef QUILSC_HANDLER_ENTRY
};

/*
================
ClQuilSc_IMoaMmXScript_GuardedVtbl

The table the host is given: Call and every handler slot run the slot of
ClQuilSc_IMoaMmXScript_Vtbl under the module's floating-point environment.
QueryInterface, AddRef and Release do no floating point; a Release that lets
the host destroy the object reaches MoaDestroy_ClQuilSc, itself guarded.
================
*/
template< MoaError ( MOA_CALL * ClQuilSc_IMoaMmXScriptVtbl::*slot )( ClQuilSc_IMoaMmXScript *, MoaMmCallInfo * ) >
static MoaError MOA_CALL GuardedSlot( ClQuilSc_IMoaMmXScript * self, MoaMmCallInfo * callInfo ) {
	return FpGuarded( ClQuilSc_IMoaMmXScript_Vtbl.*slot, self, callInfo );
}

constexpr ClQuilSc_IMoaMmXScriptVtbl ClQuilSc_IMoaMmXScript_GuardedVtbl = {
	XtraQueryInterface<ClQuilSc_IMoaMmXScript>,
	XtraAddRef<ClQuilSc_IMoaMmXScript>,
	XtraRelease<ClQuilSc_IMoaMmXScript>,
	GuardedSlot<&ClQuilSc_IMoaMmXScriptVtbl::Call>,
#define QUILSC_GUARDED_ENTRY( method, name, lead, line ) GuardedSlot<&ClQuilSc_IMoaMmXScriptVtbl::XCH##method>,
	QUILSC_HANDLER_METHODS( QUILSC_GUARDED_ENTRY )
#undef QUILSC_GUARDED_ENTRY
};

// every slot of a table filled: an initialiser that leaves one out stops the build
constexpr bool QuilScAllSlots( const ClQuilSc_IMoaMmXScriptVtbl & t ) {
	return t.QueryInterface != nullptr && t.AddRef != nullptr && t.Release != nullptr && t.Call != nullptr
#define QUILSC_SLOT_SET( method, name, lead, line ) &&t.XCH##method != nullptr
		QUILSC_HANDLER_METHODS( QUILSC_SLOT_SET )
#undef QUILSC_SLOT_SET
		;
}
static_assert( QuilScAllSlots( ClQuilSc_IMoaMmXScript_Vtbl ), "a slot of the scripting interface is not filled" );
static_assert( QuilScAllSlots( ClQuilSc_IMoaMmXScript_GuardedVtbl ), "a slot of the guarded scripting interface is not filled" );

static const MoaMmValue kVoidValue = { 0, 0 };

/*
================
ClQuilSc_HasArg / ClQuilSc_Arg
================
*/
bool ClQuilSc_HasArg( const MoaMmCallInfo * callInfo, MoaLong i ) {
	return callInfo->pArgs != nullptr && i >= 0 && i < callInfo->nargs;
}

const MoaMmValue * ClQuilSc_Arg( const MoaMmCallInfo * callInfo, MoaLong i ) {
	return ClQuilSc_HasArg( callInfo, i ) ? &callInfo->pArgs[i] : nullptr;
}

/*
================
ClQuilSc_ArgToFloat / ClQuilSc_ArgToInteger / ClQuilSc_GetAt

A conversion goes into a local of its own and reaches *out only when the
host says it succeeded: a host may answer success without writing it, and
what it leaves in a failed conversion's output is its own affair.
================
*/
MoaError ClQuilSc_ArgToFloat( ClQuilSc * self, const MoaMmCallInfo * callInfo, MoaLong i, double * out ) {
	if ( !ClQuilSc_HasArg( callInfo, i ) ) {
		return kXtraErr_MissingArg;
	}
	double value = 0.0;
	const MoaError err = self->pMmValue->vtbl->valueToFloat( self->pMmValue, &callInfo->pArgs[i], &value );
	if ( err == kMoaErr_NoErr ) {
		*out = value;
	}
	return err;
}

MoaError ClQuilSc_ArgToInteger( ClQuilSc * self, const MoaMmCallInfo * callInfo, MoaLong i, MoaLong * out ) {
	if ( !ClQuilSc_HasArg( callInfo, i ) ) {
		return kXtraErr_MissingArg;
	}
	MoaLong value = 0;
	const MoaError err = self->pMmValue->vtbl->valueToInteger( self->pMmValue, &callInfo->pArgs[i], &value );
	if ( err == kMoaErr_NoErr ) {
		*out = value;
	}
	return err;
}

bool ClQuilSc_GetAt( ClQuilSc * self, const MoaMmValue * list, MoaLong index, MoaMmValue * out ) {
	*out = kVoidValue;
	if ( self->pMmList->vtbl->getAt( self->pMmList, list, index, out ) != kMoaErr_NoErr ) {
		*out = kVoidValue;
		return false;
	}
	return true;
}

/*
================
ClQuilSc_ReadFloatArgs

Each value is rounded as soon as its own argument converts; the core then
stores the values read, so a failure leaves the earlier fields written and
this one and the later ones untouched.
================
*/
int ClQuilSc_ReadFloatArgs( ClQuilSc * self, const MoaMmCallInfo * callInfo, float * values, int count, MoaError * err ) {
	*err = kMoaErr_NoErr;
	for ( int i = 0; i < count; i++ ) {
		double value = 0.0;
		const MoaError code = ClQuilSc_ArgToFloat( self, callInfo, i + 1, &value );
		if ( code != kMoaErr_NoErr ) {
			*err = code;
			return i;
		}
		values[i] = static_cast<float>( value );
	}
	return count;
}

/*
================
ClQuilSc_Call

Selectors past the table, negative ones included, are answered with 0 and
touch nothing. The handlers are reached through the interface's own slots.
================
*/
MoaError MOA_CALL ClQuilSc_Call( ClQuilSc_IMoaMmXScript * iface, MoaMmCallInfo * callInfo ) {
	const MoaUlong selector = static_cast<MoaUlong>( callInfo->methodSelector );
	if ( selector >= static_cast<MoaUlong>( kNumSelectors ) ) {
		return kMoaErr_NoErr;
	}
	const ClQuilSc_IMoaMmXScriptVtbl * vtbl = iface->vtbl;
	switch ( static_cast<QuilScSelector>( selector ) ) {
		case kSelNew: return ClQuilSc_New( iface->owner, callInfo );
		case kSelForget: return kMoaErr_NoErr;
#define QUILSC_HANDLER_CASE( method, name, lead, line ) \
	case kSel##method: return vtbl->XCH##method( iface, callInfo );
			QUILSC_HANDLER_METHODS( QUILSC_HANDLER_CASE )
#undef QUILSC_HANDLER_CASE
		default: break;
	}
	return kMoaErr_NoErr;
}
