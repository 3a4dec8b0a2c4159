/*
===============================================================================

	Call and the script handlers of ClQuilSc_IMoaMmXScript, one for each
	method after forget (QuilScInterface.h). Each takes the host's call record
	and returns a 32-bit code; Call returns the handler's code unchanged.
	The handlers convert the host's values into the plain arguments of the
	view object's core (core/ViewCore.h) and hand each record the core
	emits to the host as a property list. Call and the slot tables are in
	QuilScCall.cpp; the handlers in QuilSc.cpp (camera and model),
	QuilScQuads.cpp (quad database, range query, the records) and
	QuilScGridCalls.cpp (grid, ray query).

===============================================================================
*/
#ifndef XTRA_QUILSCHANDLERS_H
#define XTRA_QUILSCHANDLERS_H

#include "QuilSc.h"

MoaError MOA_CALL ClQuilSc_Call( ClQuilSc_IMoaMmXScript * iface, MoaMmCallInfo * callInfo );

// `new`, run by Call itself
MoaError ClQuilSc_New( ClQuilSc * self, const MoaMmCallInfo * callInfo );

#define QUILSC_HANDLER_DECL( method, name, lead, line ) \
	MoaError MOA_CALL XCH##method( ClQuilSc_IMoaMmXScript * iface, MoaMmCallInfo * callInfo );
QUILSC_HANDLER_METHODS( QUILSC_HANDLER_DECL )
#undef QUILSC_HANDLER_DECL

// Arguments as the host delivered them: argument i (0 is `me`) exists only
// when i < nargs. A missing scalar argument is kXtraErr_MissingArg, converted
// by no host call; handlers take a missing list as empty, without a host call.
bool ClQuilSc_HasArg( const MoaMmCallInfo * callInfo, MoaLong i );
const MoaMmValue * ClQuilSc_Arg( const MoaMmCallInfo * callInfo, MoaLong i );  // null when missing
MoaError ClQuilSc_ArgToFloat( ClQuilSc * self, const MoaMmCallInfo * callInfo, MoaLong i, double * out );
MoaError ClQuilSc_ArgToInteger( ClQuilSc * self, const MoaMmCallInfo * callInfo, MoaLong i, MoaLong * out );

// Element index (1-based) of a list into out: true with a new value the
// caller releases, or false with VOID in out, which is then never released
// (only a value the host made is given back).
bool ClQuilSc_GetAt( ClQuilSc * self, const MoaMmValue * list, MoaLong index, MoaMmValue * out );

// Converts arguments 1 to count with valueToFloat, in order, into values,
// rounded to single precision, stopping at the first that is missing or
// fails. Returns how many converted; *err is the failing code, or 0.
int ClQuilSc_ReadFloatArgs( ClQuilSc * self, const MoaMmCallInfo * callInfo, float * values, int count, MoaError * err );

// a list argument as the core's readers see it
struct HostList {
	ClQuilSc * self;
	const MoaMmValue * list;
};

#endif
