/*
===============================================================================

	The script interface of ClQuilSc, described once: its methods in
	message-table order, the keys of an output quad record and the keys of a
	grid cell. The message table, the method selectors, the slot table of
	ClQuilSc_IMoaMmXScript and its asserts, Call's dispatch, the fuzzers, the
	benchmarks and the tests are all made from these rows, so a new method is
	one row here and its handler.

	A row of QUILSC_METHODS is X( Method, "name", "lead", "line" ): the
	method's name in the handler's spelling (XCH##Method), the name scripts
	call it by, lines of the table that come before its own ("" for none),
	and its own line of the message table without the line feed. The
	declared arguments are counted from the line, one per comma before the
	comment. new and forget are answered by Call itself; every later method
	has a handler slot of its own.

===============================================================================
*/
#ifndef XTRA_QUILSCINTERFACE_H
#define XTRA_QUILSCINTERFACE_H

#include "../core/TarnwickView.h"
#include "../host/MoaTypes.h"

#define QUILSC_XTRA_LINE "xtra Tarnwick"

// The module's code for a declared argument the host did not deliver (fewer
// arguments than the method's line declares): the arguments before it are
// stored, nothing after, and no value is made for it.
constexpr MoaError kXtraErr_MissingArg = kTnwErrMissingArg;

// the out-of-memory code of both doors is the host's
static_assert( kTnwErrOutOfMem == kMoaErr_OutOfMem );

#define QUILSC_CALL_METHODS( X ) \
	X( New, "new", "", "new object me, float alpha, float near, float far, float phi, float theta, float psi, float a, float b, float h" ) \
	X( Forget, "forget", "", "forget object me -- don't call this" )

#define QUILSC_HANDLER_METHODS( X ) \
	X( NewViewAndPos, "newViewAndPos", "-- Template handlers --\n", "newViewAndPos object me, float phi, float theta, float psi, float a, float b, float h -- set a new camera view point" ) \
	X( SetPortParameters, "setPortParameters", "", "setPortParameters object me, float viewH, float viewV, float viewScale -- set the viewPort h, v offset and scale" ) \
	X( SetModelVertices, "setModelVertices", "", "setModelVertices object me, object vertexList -- set the model vertex list" ) \
	X( SetQuadDB, "setQuadDB", "", "setQuadDB object me, object quadDBList -- set the model quad database" ) \
	X( GetQuadList, "getQuadList", "", "getQuadList object me -- get a list of transformed quads" ) \
	X( GetQuadListByID, "getQuadListByID", "", "getQuadListByID object me, integer startQuadID, integer numQuads -- get a list of transformed quads starting at ID = startQuadID" ) \
	X( SetGridParameters, "setGridParameters", "", "setGridParameters object me, integer dimx, integer dimy, float verticesScale, integer numRaysPerView -- set the maze-grid parameters of the maze" ) \
	X( SetGridLookUpTable, "setGridLookUpTable", "", "setGridLookUpTable object me, object lookupList -- set the quad lookup table of the maze-grid" )

#define QUILSC_METHODS( X ) QUILSC_CALL_METHODS( X ) QUILSC_HANDLER_METHODS( X )

// the method selectors, numbered by the host in message-table order
enum QuilScSelector : MoaLong {
#define QUILSC_SELECTOR( method, name, lead, line ) kSel##method,
	QUILSC_METHODS( QUILSC_SELECTOR )
#undef QUILSC_SELECTOR
	kNumSelectors
};

constexpr MoaLong kFirstHandlerSelector = kSelNewViewAndPos;  // selectors from here on have a slot
constexpr int kNumHandlers = kNumSelectors - kFirstHandlerSelector;

// arguments a message-table line declares after `me`: one per comma before its comment
constexpr int QuilScDeclaredArgs( const char * line ) {
	int commas = 0;
	for ( const char * p = line; *p != '\0' && !( p[0] == '-' && p[1] == '-' ); p++ ) {
		commas += *p == ',';
	}
	return commas;
}

struct QuilScMethod {
	const char * name;	// as scripts call it
	int declaredArgs;	// after `me`
};

inline constexpr QuilScMethod kQuilScMethods[kNumSelectors] = {
#define QUILSC_METHOD_ROW( method, name, lead, line ) { name, QuilScDeclaredArgs( line ) },
	QUILSC_METHODS( QUILSC_METHOD_ROW )
#undef QUILSC_METHOD_ROW
};

// keys of an output quad record, in the order they are appended
enum QuilScRecordKey {
	kKeyID,
	kKeyQuad,
	kKeyDepth,
	kKeyMembRef,
	kNumRecordKeys
};
inline constexpr const char * kQuilScRecordKeys[kNumRecordKeys] = { "ID", "quad", "depth", "membRef" };

// keys of a grid cell in the lookup list, in GridCell field order
constexpr int kNumCellKeys = 6;
inline constexpr const char * kQuilScCellKeys[kNumCellKeys] = { "north", "south", "east", "west", "floor", "roof" };

#endif
