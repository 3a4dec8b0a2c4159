/*
===============================================================================

	ViewCore: the state and the computation of one view object, free of any
	host. Both doors work on it: the plug-in module (xtra/, whose record
	ClQuilSc is the host's object header, the host's services and this) and
	the C interface (TarnwickView.h).

	A door converts what its caller gives into plain numbers and arrays, and
	turns the records a query emits into what its caller reads. The core
	takes every block through the door's allocator (ViewAllocator) in the
	order and sizes the view object always asked for them, reads the
	elements of a list through the door's reader only once its blocks are
	had, and hands each output record to the door's sink (ViewSink) at the
	moment it is emitted. So a door sees the same requests in the same order
	whatever the core does between them.

	Ownership: the core owns its four blocks (vertices, transformed
	vertices, quads, grid table), taken from and given back to its
	allocator; FreeBlocks gives them back.

===============================================================================
*/
#ifndef CORE_VIEWCORE_H
#define CORE_VIEWCORE_H

#include "TarnwickView.h"

#include <cstddef>
#include <cstdint>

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
	int32_t			vertex1;
	int32_t			vertex2;
	int32_t			vertex3;
	int32_t			vertex4;
	int32_t			membRef;
};
// clang-format on
static_assert( sizeof( QuadRec ) == 20 );

// one maze cell: six quad IDs, 0 for none
// clang-format off
struct GridCell {
	int32_t			north;				// wall on the +y side
	int32_t			south;				// wall on the -y side
	int32_t			east;				// wall on the +x side
	int32_t			west;				// wall on the -x side
	int32_t			floor;
	int32_t			roof;
};
// clang-format on
static_assert( sizeof( GridCell ) == 24 );

constexpr int kVisListSize = 200;  // slot 0 unused

// the fields of one output quad record, as the C interface hands them out
typedef TnwQuad ViewQuad;

// where blocks come from; the host's allocator in the module
// clang-format off
struct ViewAllocator {
	void *			( *allocate )( void * context, uint32_t bytes );	// block or null
	void			( *freeBlock )( void * context, void * block );		// block never null
	void *			context;
};
// clang-format on

/*
	Where a query's records go, one at the moment it is emitted. A door that
	keeps records in an array of its own offers a run of free slots, next up
	to end: the core builds each record in the next slot, in place, and
	calls emit only when the run is used up (next == end), with the record
	built aside; emit may then offer a new run (it grew the array). A door
	that offers no run (both null) has emit called for every record.
*/
// clang-format off
struct ViewSink {
	void			( *emit )( ViewSink * sink, const ViewQuad & quad );
	ViewQuad *		next = nullptr;		// the first free slot
	ViewQuad *		end = nullptr;		// past the last one
};
// clang-format on

// readers of a list's elements, called in element order once the blocks are had
typedef void ( *ViewVertexReader )( void * context, int32_t i, float coords[3] );  // vertex i from 1
typedef void ( *ViewQuadReader )( void * context, int32_t i, int32_t fields[5] );  // quad i from 1
struct ViewCore;
typedef void ( *ViewGridReader )( void * context, const ViewCore & view, GridCell * table );  // fills a cleared table

// the grid parameters in the order they are given and stored
// clang-format off
struct ViewGridParameters {
	int32_t			dimx;
	int32_t			dimy;
	float			verticesScale;
	int32_t			numRaysPerView;
};
// clang-format on

constexpr int kNewArgs = 9;			   // alpha, near, far, phi, theta, psi, a, b, h
constexpr int kNewViewAndPosArgs = 6;  // phi, theta, psi, a, b, h
constexpr int kPortParameterArgs = 3;  // viewH, viewV, viewScale
constexpr int kGridParameterArgs = 4;  // dimx, dimy, verticesScale, numRaysPerView

/*
	The fields of the view object in their fixed order, then the
	bookkeeping this build adds.
*/
// clang-format off
struct ViewCore {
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
	int32_t			numVerts;
	QuadRec *		quadDB;				// numQuads + 1 records, [0] unused
	int32_t			numQuads;

	float			viewH;				// stage x of the view centre
	float			viewV;				// stage y of the view centre
	float			viewScale;			// stage pixels per projected unit

	int32_t			dimx;
	int32_t			dimy;
	int32_t			rayCellX;
	int32_t			rayCellY;
	int32_t			viewCellX;
	int32_t			viewCellY;
	float			verticesScale;		// cell edge in model units
	int32_t			numRaysPerView;
	float			rayAngleStep;
	GridCell *		gridTable;			// (dimx + 1) * (dimy + 1) cells

	int32_t			visList[kVisListSize];	// first IDs emitted by the running query
	int32_t			visCount;			// quads emitted by the running query

	// --- bookkeeping beyond the script-visible fields ---
	int32_t			gridTableDimx;		// dimx, dimy the table was built for
	int32_t			gridTableDimy;
	uint32_t		queryStamp;			// stamp of the running query
	uint32_t *		quadStamps;			// numQuads + 1 stamps inside the quadDB block, or null
	float			transMx[16];		// the matrix transVerts follow: transformMx at the last model or camera change
	uint32_t		transMark;			// a quad stamped transMark or later has its corners transformed by transMx
	bool			transAllFresh;		// every vertex is transformed by transMx
	uint8_t			cornerKernel;		// the LaneKernel of transformCorners, chosen when the vertices go stale
	ViewAllocator	allocator;

	// --- the door's operations ---
	void			InitCore( const ViewAllocator & blocks );	// creation: no model, no database, no grid
	void			FreeBlocks();								// gives back the four blocks
	bool			New( const float * values, int count );	// the first count of alpha .. h; all nine: projection and matrix
	bool			NewViewAndPos( const float * values, int count );
	void			SetPortParameters( const float * values, int count );
	bool			SetModelVertices( int32_t n, ViewVertexReader read, void * context );	// false: no blocks
	bool			SetQuadDB( int32_t count, ViewQuadReader read, void * context );
	bool			SetGridParameters( const ViewGridParameters & grid, int count );
	bool			SetGridLookUpTable( ViewGridReader read, void * context );			// read may be null
	void			GetQuadList( ViewSink * resultList );
	void			GetQuadListByID( int32_t start, int32_t count, ViewSink * resultList );

	// --- members ---
	void			CalcTransformMx();
	void			TransformVerts();	// every vertex by transformMx, now
	void			transformLater();	// the model or camera changed: vertices follow transformMx as queries need them
	void			transformAll();		// every vertex not yet transformed by transMx, now
	void			transformQuads( int32_t first, int32_t last );	// the corners of quads first .. last not yet transformed
	void			transformCorners( const QuadRec & quad );	// one quad's corners, in one call of the corner kernel
	void			newVisList();		// a query starts: visCount 0, a fresh queryStamp
	bool			nextStamp();		// queryStamp + 1; true when it wrapped and every quad's stamp was cleared
	void			addToVisList( int32_t quadID, ViewSink * resultList );	// the duplicate test, inline
	void			emitQuad( int32_t quadID, ViewSink * resultList );		// records the ID, builds the record
	int32_t			gridCoords( int32_t x, int32_t y ) const;
	static int32_t	getQuadrant( float angle );
	bool			checkQ1( float a, float b, float t, ViewSink * resultList );
	bool			checkQ2( float a, float b, float t, ViewSink * resultList );
	bool			checkQ3( float a, float b, float t, ViewSink * resultList );
	bool			checkQ4( float a, float b, float t, ViewSink * resultList );
};
// clang-format on

/*
	Emits quad quadID into resultList unless the running query already did.
	IDs outside the database are ignored (with no database numQuads is 0).
	The test is inline, so that a quad seen before costs the walk no call;
	the record is built out of line.
*/
inline void ViewCore::addToVisList( int32_t quadID, ViewSink * resultList ) {
	if ( static_cast<uint32_t>( quadID ) - 1u >= static_cast<uint32_t>( numQuads ) || quadStamps[quadID] == queryStamp ) {
		return;
	}
	emitQuad( quadID, resultList );
}

// Byte size of an array of elements, for the allocator. False when
// elements is negative or the size does not fit the allocator's 32-bit
// request: callers then behave as if the allocator had refused.
bool ViewArrayBytes( int64_t elements, uint32_t elementSize, uint32_t * bytes );

// the fields in their fixed order: each at the first offset its alignment
// allows after the one before it
constexpr size_t ViewNextOffset( size_t end, size_t align ) { return ( end + align - 1 ) / align * align; }
#define VIEW_FIELD_AFTER( prev, next ) static_assert( offsetof( ViewCore, next ) == \
	ViewNextOffset( offsetof( ViewCore, prev ) + sizeof( ViewCore::prev ), alignof( decltype( ViewCore::next ) ) ) )
static_assert( offsetof( ViewCore, alpha ) == 0 );
VIEW_FIELD_AFTER( alpha, near );
VIEW_FIELD_AFTER( near, far );
VIEW_FIELD_AFTER( far, phi );
VIEW_FIELD_AFTER( phi, theta );
VIEW_FIELD_AFTER( theta, psi );
VIEW_FIELD_AFTER( psi, a );
VIEW_FIELD_AFTER( a, b );
VIEW_FIELD_AFTER( b, h );
VIEW_FIELD_AFTER( h, projScaleX );
VIEW_FIELD_AFTER( projScaleX, projScaleY );
VIEW_FIELD_AFTER( projScaleY, projDepthScale );
VIEW_FIELD_AFTER( projDepthScale, projDepthOffset );
VIEW_FIELD_AFTER( projDepthOffset, projW );
VIEW_FIELD_AFTER( projW, transformMx );
VIEW_FIELD_AFTER( transformMx, modelVerts );
VIEW_FIELD_AFTER( modelVerts, transVerts );
VIEW_FIELD_AFTER( transVerts, numVerts );
VIEW_FIELD_AFTER( numVerts, quadDB );
VIEW_FIELD_AFTER( quadDB, numQuads );
VIEW_FIELD_AFTER( numQuads, viewH );
VIEW_FIELD_AFTER( viewH, viewV );
VIEW_FIELD_AFTER( viewV, viewScale );
VIEW_FIELD_AFTER( viewScale, dimx );
VIEW_FIELD_AFTER( dimx, dimy );
VIEW_FIELD_AFTER( dimy, rayCellX );
VIEW_FIELD_AFTER( rayCellX, rayCellY );
VIEW_FIELD_AFTER( rayCellY, viewCellX );
VIEW_FIELD_AFTER( viewCellX, viewCellY );
VIEW_FIELD_AFTER( viewCellY, verticesScale );
VIEW_FIELD_AFTER( verticesScale, numRaysPerView );
VIEW_FIELD_AFTER( numRaysPerView, rayAngleStep );
VIEW_FIELD_AFTER( rayAngleStep, gridTable );
VIEW_FIELD_AFTER( gridTable, visList );
VIEW_FIELD_AFTER( visList, visCount );
#undef VIEW_FIELD_AFTER

// GridCell fields in the order of the cell keys, and the C interface's records the same size
static_assert( offsetof( GridCell, north ) == 0 && offsetof( GridCell, south ) == 4 && offsetof( GridCell, east ) == 8 &&
	offsetof( GridCell, west ) == 12 && offsetof( GridCell, floor ) == 16 && offsetof( GridCell, roof ) == 20 );
static_assert( sizeof( TnwCell ) == sizeof( GridCell ) && sizeof( TnwQuadDef ) == sizeof( QuadRec ) && sizeof( TnwVertex ) == sizeof( ModelVertex ) );
static_assert( offsetof( TnwQuad, corners ) == 16 && sizeof( TnwQuad ) == 80 );

#endif
