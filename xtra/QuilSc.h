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
	host's; a result list passes to the host.

	No header of the platform is included here: the record uses the field
	names near and far, which the platform's headers define as macros.

===============================================================================
*/
#ifndef XTRA_QUILSC_H
#define XTRA_QUILSC_H

#include "../host/MoaMmValue.h"
#include "../host/MoaXtra.h"
#include "QuilScInterface.h"

// model vertex as the script gave it
// clang-format off
struct ModelVertex {
	float			x;
	float			y;
	float			z;
};
// clang-format on
static_assert( sizeof( ModelVertex ) == 12 );

// a vertex after transformMx: (x', y', z', w')
// clang-format off
struct TransVertex {
	float			x;
	float			y;
	float			z;
	float			w;
};
// clang-format on
static_assert( sizeof( TransVertex ) == 16 );

// one quad: four 1-based vertex indices and a member reference
// clang-format off
struct QuadRec {
	MoaLong			vertex1;
	MoaLong			vertex2;
	MoaLong			vertex3;
	MoaLong			vertex4;
	MoaLong			membRef;
};
// clang-format on
static_assert( sizeof( QuadRec ) == 20 );

// one maze cell: six quad IDs, 0 for none
// clang-format off
struct GridCell {
	MoaLong			north;				// wall on the +y side
	MoaLong			south;				// wall on the -y side
	MoaLong			east;				// wall on the +x side
	MoaLong			west;				// wall on the -x side
	MoaLong			floor;
	MoaLong			roof;
};
// clang-format on
static_assert( sizeof( GridCell ) == 24 );

constexpr int kVisListSize = 200;  // slot 0 unused

/*
	The view-object record: the host's object header, then the fields of the
	view object in their fixed order, then the bookkeeping this build adds.
*/
// clang-format off
struct ClQuilSc {
	MoaObjectHeader	header;

	IMoaMmValue *	pMmValue;
	IMoaMmList *	pMmList;

	float			alpha;				// horizontal field of view, radians
	float			near;
	float			far;
	float			phi;				// heading
	float			theta;				// elevation
	float			psi;				// roll
	float			a;					// camera x (grid x)
	float			b;					// camera z (grid y)
	float			h;					// camera y (eye height)
	float			projScaleX;
	float			projScaleY;
	float			projDepthScale;
	float			projDepthOffset;
	float			projW;
	float			transformMx[16];	// row-major, entry (r, c) at 4 * r + c

	ModelVertex *	modelVerts;			// numVerts + 1 elements, [0] unused
	TransVertex *	transVerts;			// numVerts + 1 elements, [0] unused
	MoaLong			numVerts;
	QuadRec *		quadDB;				// numQuads + 1 records, [0] unused
	MoaLong			numQuads;

	float			viewH;				// stage x of the view centre
	float			viewV;				// stage y of the view centre
	float			viewScale;			// stage pixels per projected unit

	MoaLong			dimx;
	MoaLong			dimy;
	MoaLong			rayCellX;
	MoaLong			rayCellY;
	MoaLong			viewCellX;
	MoaLong			viewCellY;
	float			verticesScale;		// cell edge in model units
	MoaLong			numRaysPerView;
	float			rayAngleStep;
	GridCell *		gridTable;			// (dimx + 1) * (dimy + 1) cells

	MoaMmValue		symID;
	MoaMmValue		zeroFloat;
	MoaMmValue		symQuad;
	MoaMmValue		symMembRef;
	MoaMmValue		symDepth;

	MoaLong			visList[kVisListSize];	// first IDs emitted by the running query
	MoaLong			visCount;			// quads emitted by the running query

	// --- bookkeeping beyond the script-visible fields ---
	MoaBool			cachedValuesMade;	// the five cached values exist
	MoaBool			blocksMade;			// creation cleared the four block pointers: they are the record's
	MoaLong			gridTableDimx;		// dimx, dimy the table was built for
	MoaLong			gridTableDimy;
	MoaUlong		queryStamp;			// stamp of the running query
	MoaUlong *		quadStamps;			// numQuads + 1 stamps inside the quadDB block, or null
	float			transMx[16];		// the matrix transVerts follow: transformMx at the last model or camera change
	MoaUlong		transMark;			// a quad stamped transMark or later has its corners transformed by transMx
	MoaBool			transAllFresh;		// every vertex is transformed by transMx

	// --- members ---
	void			CalcTransformMx();
	void			TransformVerts();	// every vertex by transformMx, now
	void			transformLater();	// the model or camera changed: vertices follow transformMx as queries need them
	void			transformAll();		// every vertex not yet transformed by transMx, now
	void			transformQuads( MoaLong first, MoaLong last );	// the corners of quads first .. last not yet transformed
	void			transformCorners( MoaLong quadID );	// one quad's corners, one at a time
	void			newVisList();		// a query starts: visCount 0, a fresh queryStamp
	void			addToVisList( MoaLong quadID, MoaMmValue * resultList );	// the duplicate test, inline
	void			emitQuad( MoaLong quadID, MoaMmValue * resultList );		// records the ID, builds the record
	MoaLong			gridCoords( MoaLong x, MoaLong y ) const;
	static MoaLong	getQuadrant( float angle );
	MoaBool			checkQ1( float a, float b, float t, MoaMmValue * resultList );
	MoaBool			checkQ2( float a, float b, float t, MoaMmValue * resultList );
	MoaBool			checkQ3( float a, float b, float t, MoaMmValue * resultList );
	MoaBool			checkQ4( float a, float b, float t, MoaMmValue * resultList );
};
// clang-format on

/*
	Emits quad quadID into resultList unless the running query already did.
	IDs outside the database are ignored (with no database numQuads is 0).
	The test is inline, so that a quad seen before costs the walk no call;
	the record is built out of line.
*/
inline void ClQuilSc::addToVisList( MoaLong quadID, MoaMmValue * resultList ) {
	if ( static_cast<MoaUlong>( quadID ) - 1u >= static_cast<MoaUlong>( numQuads ) || quadStamps[quadID] == queryStamp ) {
		return;
	}
	emitQuad( quadID, resultList );
}

// the fields after the header in their fixed order: each at the first offset
// its alignment allows after the one before it
constexpr size_t QuilScNextOffset( size_t end, size_t align ) { return ( end + align - 1 ) / align * align; }
#define QUILSC_FIELD_AFTER( prev, next ) static_assert( offsetof( ClQuilSc, next ) == \
	QuilScNextOffset( offsetof( ClQuilSc, prev ) + sizeof( ClQuilSc::prev ), alignof( decltype( ClQuilSc::next ) ) ) )
static_assert( offsetof( ClQuilSc, header ) == 0 );
QUILSC_FIELD_AFTER( header, pMmValue );
QUILSC_FIELD_AFTER( pMmValue, pMmList );
QUILSC_FIELD_AFTER( pMmList, alpha );
QUILSC_FIELD_AFTER( alpha, near );
QUILSC_FIELD_AFTER( near, far );
QUILSC_FIELD_AFTER( far, phi );
QUILSC_FIELD_AFTER( phi, theta );
QUILSC_FIELD_AFTER( theta, psi );
QUILSC_FIELD_AFTER( psi, a );
QUILSC_FIELD_AFTER( a, b );
QUILSC_FIELD_AFTER( b, h );
QUILSC_FIELD_AFTER( h, projScaleX );
QUILSC_FIELD_AFTER( projScaleX, projScaleY );
QUILSC_FIELD_AFTER( projScaleY, projDepthScale );
QUILSC_FIELD_AFTER( projDepthScale, projDepthOffset );
QUILSC_FIELD_AFTER( projDepthOffset, projW );
QUILSC_FIELD_AFTER( projW, transformMx );
QUILSC_FIELD_AFTER( transformMx, modelVerts );
QUILSC_FIELD_AFTER( modelVerts, transVerts );
QUILSC_FIELD_AFTER( transVerts, numVerts );
QUILSC_FIELD_AFTER( numVerts, quadDB );
QUILSC_FIELD_AFTER( quadDB, numQuads );
QUILSC_FIELD_AFTER( numQuads, viewH );
QUILSC_FIELD_AFTER( viewH, viewV );
QUILSC_FIELD_AFTER( viewV, viewScale );
QUILSC_FIELD_AFTER( viewScale, dimx );
QUILSC_FIELD_AFTER( dimx, dimy );
QUILSC_FIELD_AFTER( dimy, rayCellX );
QUILSC_FIELD_AFTER( rayCellX, rayCellY );
QUILSC_FIELD_AFTER( rayCellY, viewCellX );
QUILSC_FIELD_AFTER( viewCellX, viewCellY );
QUILSC_FIELD_AFTER( viewCellY, verticesScale );
QUILSC_FIELD_AFTER( verticesScale, numRaysPerView );
QUILSC_FIELD_AFTER( numRaysPerView, rayAngleStep );
QUILSC_FIELD_AFTER( rayAngleStep, gridTable );
QUILSC_FIELD_AFTER( gridTable, symID );
QUILSC_FIELD_AFTER( symID, zeroFloat );
QUILSC_FIELD_AFTER( zeroFloat, symQuad );
QUILSC_FIELD_AFTER( symQuad, symMembRef );
QUILSC_FIELD_AFTER( symMembRef, symDepth );
QUILSC_FIELD_AFTER( symDepth, visList );
QUILSC_FIELD_AFTER( visList, visCount );
#undef QUILSC_FIELD_AFTER

// GridCell fields in the order of the cell keys
static_assert( offsetof( GridCell, north ) == 0 && offsetof( GridCell, south ) == 4 && offsetof( GridCell, east ) == 8 &&
	offsetof( GridCell, west ) == 12 && offsetof( GridCell, floor ) == 16 && offsetof( GridCell, roof ) == 20 );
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
// module's floating-point environment (XtraFpEnv.h)
extern const ClQuilSc_IMoaMmXScriptVtbl ClQuilSc_IMoaMmXScript_GuardedVtbl;

MoaError MOA_CALL MoaCreate_ClQuilSc( void * instance );
void MOA_CALL MoaDestroy_ClQuilSc( void * instance );
MoaError MOA_CALL Build_ClQuilSc_IMoaMmXScript( void * instance, void ** out );

// the message table text: the xtra line, then each row's lead and line
// (QuilScInterface.h), each ended by a line feed
extern const char ClQuilSc_MsgTable[];

#endif
