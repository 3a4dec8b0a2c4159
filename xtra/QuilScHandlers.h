/*
===============================================================================

	Call and the eight script handlers of ClQuilSc_IMoaMmXScript, in selector
	order. Each takes the host's call record and returns a 32-bit code; Call
	returns the handler's code unchanged.

===============================================================================
*/
#ifndef XTRA_QUILSCHANDLERS_H
#define XTRA_QUILSCHANDLERS_H

#include "QuilSc.h"

MoaError MOA_CALL ClQuilSc_Call( ClQuilSc_IMoaMmXScript * self, MoaMmCallInfo * callInfo );

MoaError MOA_CALL XCHNewViewAndPos( ClQuilSc_IMoaMmXScript * self, MoaMmCallInfo * callInfo );			// 2, QuilSc.cpp
MoaError MOA_CALL XCHSetPortParameters( ClQuilSc_IMoaMmXScript * self, MoaMmCallInfo * callInfo );		// 3, QuilSc.cpp
MoaError MOA_CALL XCHSetModelVertices( ClQuilSc_IMoaMmXScript * self, MoaMmCallInfo * callInfo );		// 4, QuilSc.cpp
MoaError MOA_CALL XCHSetQuadDB( ClQuilSc_IMoaMmXScript * self, MoaMmCallInfo * callInfo );				// 5, QuilScQuads.cpp
MoaError MOA_CALL XCHGetQuadList( ClQuilSc_IMoaMmXScript * self, MoaMmCallInfo * callInfo );			// 6, QuilScGrid.cpp
MoaError MOA_CALL XCHGetQuadListByID( ClQuilSc_IMoaMmXScript * self, MoaMmCallInfo * callInfo );		// 7, QuilScQuads.cpp
MoaError MOA_CALL XCHSetGridParameters( ClQuilSc_IMoaMmXScript * self, MoaMmCallInfo * callInfo );		// 8, QuilScGrid.cpp
MoaError MOA_CALL XCHSetGridLookUpTable( ClQuilSc_IMoaMmXScript * self, MoaMmCallInfo * callInfo );		// 9, QuilScGrid.cpp

// Arguments as the host delivered them: argument i (0 is `me`) exists only
// when i < nargs. A missing argument reads as VOID, so a scalar conversion of
// it fails with the host's own code; handlers take a missing list as empty.
bool				ClQuilSc_HasArg( const MoaMmCallInfo * callInfo, MoaLong i );
const MoaMmValue *	ClQuilSc_Arg( const MoaMmCallInfo * callInfo, MoaLong i );		// VOID when missing, never null

// Byte size of an array of elements, for the host allocator. False when
// elements is negative or the size does not fit the allocator's 32-bit
// request: callers then behave as if the allocator had refused.
bool				ClQuilSc_ArrayBytes( int64_t elements, MoaUlong elementSize, MoaUlong * bytes );

#endif
