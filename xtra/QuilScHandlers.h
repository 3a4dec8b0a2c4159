/*
===============================================================================

	Call and the script handlers of ClQuilSc_IMoaMmXScript, one for each
	method after forget (QuilScInterface.h). Each takes the host's call record
	and returns a 32-bit code; Call returns the handler's code unchanged.
	The handlers live in QuilSc.cpp (camera and model), QuilScQuads.cpp
	(quad database and range query) and QuilScGrid.cpp (grid and ray query).

===============================================================================
*/
#ifndef XTRA_QUILSCHANDLERS_H
#define XTRA_QUILSCHANDLERS_H

#include "QuilSc.h"

MoaError MOA_CALL ClQuilSc_Call( ClQuilSc_IMoaMmXScript * iface, MoaMmCallInfo * callInfo );

#define QUILSC_HANDLER_DECL( method, name, lead, line ) \
	MoaError MOA_CALL XCH##method( ClQuilSc_IMoaMmXScript * iface, MoaMmCallInfo * callInfo );
QUILSC_HANDLER_METHODS( QUILSC_HANDLER_DECL )
#undef QUILSC_HANDLER_DECL

// The module's own code for a call that delivers fewer arguments than its
// method declares: a declared argument is missing.
constexpr MoaError kXtraErr_MissingArg = static_cast<MoaError>( 0x80040006u );

// Arguments as the host delivered them: argument i (0 is `me`) exists only
// when i < nargs. No value stands in for a missing one: a scalar argument
// that is missing fails with kXtraErr_MissingArg before any host call, and a
// missing list is taken as empty without a host call.
bool ClQuilSc_HasArg( const MoaMmCallInfo * callInfo, MoaLong i );
const MoaMmValue * ClQuilSc_Arg( const MoaMmCallInfo * callInfo, MoaLong i );  // null when missing

// Scalar argument i converted by the host into *out, which is written only
// on success; the host's code on a failed conversion, kXtraErr_MissingArg
// (no host call) when the argument is missing.
MoaError ClQuilSc_IntegerArg( IMoaMmValue * mmValue, const MoaMmCallInfo * callInfo, MoaLong i, MoaLong * out );
MoaError ClQuilSc_FloatArg( IMoaMmValue * mmValue, const MoaMmCallInfo * callInfo, MoaLong i, double * out );

// Byte size of an array of elements, for the host allocator. False when
// elements is negative or the size does not fit the allocator's 32-bit
// request: callers then behave as if the allocator had refused.
bool ClQuilSc_ArrayBytes( int64_t elements, MoaUlong elementSize, MoaUlong * bytes );

#endif
