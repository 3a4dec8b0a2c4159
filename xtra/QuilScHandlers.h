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

// Arguments as the host delivered them: argument i (0 is `me`) exists only
// when i < nargs. A missing argument reads as VOID, so a scalar conversion of
// it fails with the host's own code; handlers take a missing list as empty.
bool ClQuilSc_HasArg( const MoaMmCallInfo * callInfo, MoaLong i );
const MoaMmValue * ClQuilSc_Arg( const MoaMmCallInfo * callInfo, MoaLong i );  // VOID when missing, never null

// Byte size of an array of elements, for the host allocator. False when
// elements is negative or the size does not fit the allocator's 32-bit
// request: callers then behave as if the allocator had refused.
bool ClQuilSc_ArrayBytes( int64_t elements, MoaUlong elementSize, MoaUlong * bytes );

#endif
