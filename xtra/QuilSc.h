/*
===============================================================================

	ClQuilSc: the script class of the plug-in, one view object per script `new`.

	A view object holds a camera with a perspective projection, a model of
	vertices and quads, and a maze grid whose cells name the quads of their
	walls, floor and roof. Scripts reach it through its scripting interface
	ClQuilSc_IMoaMmXScript, whose Call dispatches by method selector.

	Ownership: the record owns its four blocks (vertices, transformed
	vertices, quads, grid table; host allocator), its five cached values and
	its two service interfaces, for its whole life. Argument values are the
	host's; a result list passes to the host. What the view object computes
	is in core/ (ViewCore); this record adds what the host binding needs.

	No header of the platform is included here: the record uses the field
	names near and far, which the platform's headers define as macros.

===============================================================================
*/
#ifndef XTRA_QUILSC_H
#define XTRA_QUILSC_H

#include "../core/ViewCore.h"
#include "../host/MoaMmValue.h"
#include "../host/MoaXtra.h"
#include "QuilScInterface.h"

// the host's part of the record: its object header and the two services
// clang-format off
struct ClQuilScHost {
	MoaObjectHeader	header;

	IMoaMmValue *	pMmValue;
	IMoaMmList *	pMmList;
};
// clang-format on

/*
	The view-object record: the host's part, then the view object's fields
	(ViewCore, the state both doors share), then the values and bookkeeping
	of the host binding.
*/
// clang-format off
struct ClQuilSc : ClQuilScHost, ViewCore {
	MoaMmValue		symID;
	MoaMmValue		zeroFloat;
	MoaMmValue		symQuad;
	MoaMmValue		symMembRef;
	MoaMmValue		symDepth;

	// --- bookkeeping beyond the script-visible fields ---
	MoaBool			cachedValuesMade;	// the five cached values exist
	MoaBool			blocksMade;			// creation cleared the four block pointers: they are the record's

	// the members that emit, into a host list (QuilScQuads.cpp)
	using ViewCore::addToVisList;
	using ViewCore::checkQ1;
	using ViewCore::checkQ2;
	using ViewCore::checkQ3;
	using ViewCore::checkQ4;
	void			addToVisList( MoaLong quadID, MoaMmValue * resultList );
	MoaBool			checkQ1( float a, float b, float t, MoaMmValue * resultList );
	MoaBool			checkQ2( float a, float b, float t, MoaMmValue * resultList );
	MoaBool			checkQ3( float a, float b, float t, MoaMmValue * resultList );
	MoaBool			checkQ4( float a, float b, float t, MoaMmValue * resultList );
};

// the sink that appends every record the core emits to a host list, as a property list
struct ClQuilScHostSink : ViewSink {
	ClQuilScHostSink( ClQuilSc * self, MoaMmValue * resultList );
	ClQuilSc *		self;
	MoaMmValue *	resultList;
};
// clang-format on

// the host's part first, the view object's fields right after it; the
// record has two bases, so offsetof is the compiler's extension here
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
static_assert( offsetof( ClQuilSc, header ) == 0 );
static_assert( offsetof( ClQuilSc, pMmValue ) == ViewNextOffset( sizeof( MoaObjectHeader ), alignof( IMoaMmValue * ) ) );
static_assert( offsetof( ClQuilSc, pMmList ) == offsetof( ClQuilSc, pMmValue ) + sizeof( IMoaMmValue * ) );
static_assert( offsetof( ClQuilSc, alpha ) == offsetof( ClQuilSc, pMmList ) + sizeof( IMoaMmList * ) );
static_assert( offsetof( ClQuilSc, symID ) == ViewNextOffset( offsetof( ClQuilSc, alpha ) + sizeof( ViewCore ), alignof( MoaMmValue ) ) );
#pragma GCC diagnostic pop

// one field of a GridCell for each key of a lookup cell
static_assert( sizeof( GridCell ) == kNumCellKeys * sizeof( MoaLong ) );

/*
	The scripting interface object. Its table holds QueryInterface, AddRef,
	Release, Call, then one slot for each handler in selector order;
	Call reaches the handlers through these slots.
*/
struct ClQuilSc_IMoaMmXScript;
// clang-format off
struct ClQuilSc_IMoaMmXScriptVtbl {
	MOA_UNKNOWN_SLOTS( ClQuilSc_IMoaMmXScript )
	MoaError	( MOA_CALL * Call )( ClQuilSc_IMoaMmXScript * self, MoaMmCallInfo * callInfo );
#define QUILSC_HANDLER_SLOT( method, name, lead, line ) \
	MoaError	( MOA_CALL * XCH##method )( ClQuilSc_IMoaMmXScript * self, MoaMmCallInfo * callInfo );
	QUILSC_HANDLER_METHODS( QUILSC_HANDLER_SLOT )
#undef QUILSC_HANDLER_SLOT
};
// clang-format on
static_assert( sizeof( ClQuilSc_IMoaMmXScriptVtbl ) == ( 4 + kNumHandlers ) * MOA_SLOT_SIZE );
static_assert( offsetof( ClQuilSc_IMoaMmXScriptVtbl, Call ) == 3 * MOA_SLOT_SIZE );
#define QUILSC_HANDLER_SLOT_AT( method, name, lead, line ) \
	static_assert( offsetof( ClQuilSc_IMoaMmXScriptVtbl, XCH##method ) == ( 4 + kSel##method - kFirstHandlerSelector ) * MOA_SLOT_SIZE );
QUILSC_HANDLER_METHODS( QUILSC_HANDLER_SLOT_AT )
#undef QUILSC_HANDLER_SLOT_AT

// clang-format off
struct ClQuilSc_IMoaMmXScript {
	const ClQuilSc_IMoaMmXScriptVtbl *	vtbl;
	ClQuilSc *		owner;				// set once when built
	MoaLong			refCount;			// 1 after building
};
// clang-format on

extern const ClQuilSc_IMoaMmXScriptVtbl ClQuilSc_IMoaMmXScript_Vtbl;  // QuilSc.cpp
// the table of built interface objects: the same slots, each run under the
// module's floating-point environment (FpEnv.h)
extern const ClQuilSc_IMoaMmXScriptVtbl ClQuilSc_IMoaMmXScript_GuardedVtbl;

MoaError MOA_CALL MoaCreate_ClQuilSc( void * instance );
void MOA_CALL MoaDestroy_ClQuilSc( void * instance );
MoaError MOA_CALL Build_ClQuilSc_IMoaMmXScript( void * instance, void ** out );

// the message table text: the xtra line, then each method's lead lines and its own
// line (QuilScInterface.h), every line ended by a line feed
extern const char ClQuilSc_MsgTable[];

#endif
