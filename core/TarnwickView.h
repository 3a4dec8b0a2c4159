/*
===============================================================================

	TarnwickView: the view object of Tarnwick through a plain C interface.

	A view holds a camera with a perspective projection, a model of vertices
	and four-cornered faces (quads), and a maze grid whose cells name the
	quads of their walls, floor and roof. It ray-casts the grid and returns
	the visible quads projected to stage coordinates, with a depth and a
	member reference. It computes exactly what the plug-in module computes
	for a script, bit for bit: both call the same code.

	Usage:
		TnwView * view = NULL;
		TnwViewCreate( NULL, 640, 480, &view );		  (stage 640 x 480)
		TnwViewNew( view, cameraAndProjection, 9 );
		TnwViewSetModelVertices( view, vertices, numVerts );
		TnwViewSetQuadDB( view, quads, numQuads );
		TnwViewSetGridParameters( view, grid, 4 );
		TnwViewSetGridLookUpTable( view, cells, dimx, dimy );
		TnwViewGetQuadList( view, &records, &count );
		...
		TnwViewFree( view );

	Codes. Every function returns an int32: 0 on success, else one of the
	codes below, whose text TnwViewCodeText gives. No function reads or
	writes outside the arrays it is given, whatever their contents.

	Version. TNW_VERSION_MAJOR, _MINOR and _PATCH are the header's;
	TnwViewVersion() gives the library's as TNW_VERSION makes it, so a
	program can check that the library it loaded is the one it was built
	for (the same major number, a minor number at least the header's).

	Partial stores. The four methods that take numbers (New, NewViewAndPos,
	SetPortParameters, SetGridParameters) take an array and a count: the
	first count values are stored in order, as a script's arguments are;
	with fewer values than the method declares, the values given are stored,
	nothing else is recomputed, and the result is kTnwErrMissingArg. A
	caller that stops converting at a bad argument passes the values before
	it, which is what the module does with a script argument it cannot read.
	Values beyond the number a method declares are not read and change
	nothing, as the module ignores a script's extra arguments: a count of
	12 for TnwViewNew reads 9 values and gives kTnwOk. SetGridParameters
	reads its four from one TnwGrid whatever the count.

	Ownership. A view is the caller's from TnwViewCreate to TnwViewFree.
	Input arrays are read during the call only. The records of a query are
	in storage the view owns, valid until the next call of any function on
	that view (TnwViewFree included). All memory comes from the allocator
	given to TnwViewCreate (malloc and free when it is NULL).

	Alignment. Every block the allocator gives must start at a multiple of
	TNW_ALIGNMENT bytes (8, as malloc's blocks do: the records hold
	doubles). A block that does not is given back at once and the call
	fails with kTnwErrMisaligned; the view stays as the rule on a refused
	block leaves it.

	Failure. A query that fails on its arguments gives no records: when
	records and count are not NULL, *records is NULL and *count 0. A
	query that ran out of room gives the records that found room and
	kTnwErrOutOfMem (or kTnwErrMisaligned).

	Threads. A view may be used by one thread at a time; separate views may
	be used on separate threads at once. Nothing is shared between views.

	Floating point. Every call runs under its own environment (round to
	nearest, exceptions masked, denormals kept) and gives the caller's back.

	The header is C89: no C++ or C99 construct is needed to include it.

===============================================================================
*/
#ifndef TARNWICK_VIEW_H
#define TARNWICK_VIEW_H

#if defined( _WIN32 )
#if defined( TNW_BUILDING_LIBRARY )
#define TNW_API __declspec( dllexport )
#elif defined( TNW_STATIC )
#define TNW_API
#else
#define TNW_API __declspec( dllimport )
#endif
#define TNW_CALL __cdecl
#else
#if defined( TNW_BUILDING_LIBRARY )
#define TNW_API __attribute__( ( visibility( "default" ) ) )
#else
#define TNW_API
#endif
#define TNW_CALL
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* 32-bit integers: int is 32 bits on every platform the library is built for */
typedef int TnwInt32;
typedef unsigned int TnwUint32;

/* the version of this header; TnwViewVersion gives the library's */
#define TNW_VERSION_MAJOR 1
#define TNW_VERSION_MINOR 0
#define TNW_VERSION_PATCH 0
#define TNW_VERSION ( TNW_VERSION_MAJOR * 10000 + TNW_VERSION_MINOR * 100 + TNW_VERSION_PATCH )

/* codes, the module's own (as 32-bit signed values) */
#define kTnwOk 0
#define kTnwErrOutOfMem ( -2147221502 )	   /* 0x80040002: a block could not be had; see each function */
#define kTnwErrBadArgument ( -2147221500 ) /* 0x80040004: a null view or pointer, a negative count */
#define kTnwErrMissingArg ( -2147221498 )  /* 0x80040006: fewer values than the method declares */
#define kTnwErrMisaligned ( -2147221497 )  /* 0x80040007: the allocator gave a block off TNW_ALIGNMENT */

/* the alignment every block of the allocator must have */
#define TNW_ALIGNMENT 8

/* the allocator of a view; allocate gives a block of bytes, aligned to TNW_ALIGNMENT, or NULL */
typedef struct TnwAllocator {
	void *( TNW_CALL * allocate )( void * context, TnwUint32 bytes );
	void( TNW_CALL * freeBlock )( void * context, void * block ); /* block is never NULL */
	void * context;
} TnwAllocator;

/* one model vertex: x, y (up), z */
typedef struct TnwVertex {
	float x;
	float y;
	float z;
} TnwVertex;

/* one quad: four 1-based vertex numbers and a member reference handed back unchanged */
typedef struct TnwQuadDef {
	TnwInt32 vertex1;
	TnwInt32 vertex2;
	TnwInt32 vertex3;
	TnwInt32 vertex4;
	TnwInt32 membRef;
} TnwQuadDef;

/* one maze cell: six 1-based quad IDs, 0 for none */
typedef struct TnwCell {
	TnwInt32 north; /* the wall on the +y side */
	TnwInt32 south; /* the wall on the -y side */
	TnwInt32 east;	/* the wall on the +x side */
	TnwInt32 west;	/* the wall on the -x side */
	TnwInt32 floor;
	TnwInt32 roof;
} TnwCell;

/* the grid parameters, in the order they are stored */
typedef struct TnwGrid {
	TnwInt32 dimx;
	TnwInt32 dimy;
	float verticesScale; /* edge of a cell in model units */
	TnwInt32 numRaysPerView;
} TnwGrid;

/*
	One output quad record. corners[c] is corner c (vertex1 .. vertex4) on the
	stage, x then y, as doubles; a corner behind the camera, or on a vertex
	the model does not have, is (0.0, 0.0) and has bit c of behind set.
	depth is viewScale times the mean of the corners' depths (1000000.0 for
	a corner behind the camera).
*/
typedef struct TnwQuad {
	TnwInt32 id;
	TnwInt32 membRef;
	float depth;
	TnwUint32 behind;
	double corners[4][2];
} TnwQuad;

typedef struct TnwView TnwView;

/* a new view for a stage of width x height pixels (the image centred on it,
   scale 1); allocator NULL: malloc and free. *out is NULL on a failure. */
TNW_API TnwInt32 TNW_CALL TnwViewCreate( const TnwAllocator * allocator, TnwInt32 stageWidth, TnwInt32 stageHeight, TnwView ** out );
/* gives back every block of the view; NULL is ignored */
TNW_API void TNW_CALL TnwViewFree( TnwView * view );

/* alpha, near, far, phi, theta, psi, a, b, h (9 values): the camera and the
   projection, then the view matrix. Fewer: those stored, nothing computed. */
TNW_API TnwInt32 TNW_CALL TnwViewNew( TnwView * view, const float * values, TnwInt32 count );
/* phi, theta, psi, a, b, h (6 values): the camera moves, the model is
   transformed again. Fewer: those stored, nothing recomputed. */
TNW_API TnwInt32 TNW_CALL TnwViewNewViewAndPos( TnwView * view, const float * values, TnwInt32 count );
/* viewH, viewV, viewScale (3 values); fewer: those stored */
TNW_API TnwInt32 TNW_CALL TnwViewSetPortParameters( TnwView * view, const float * values, TnwInt32 count );
/* replaces the model with count vertices (vertex n is vertices[n - 1]) and
   transforms it. The old model is gone first: when its blocks cannot be had
   the model is empty and the result is kTnwErrOutOfMem. */
TNW_API TnwInt32 TNW_CALL TnwViewSetModelVertices( TnwView * view, const TnwVertex * vertices, TnwInt32 count );
/* replaces the quad database (quad n is quads[n - 1]); the same rule on a
   refused block as SetModelVertices */
TNW_API TnwInt32 TNW_CALL TnwViewSetQuadDB( TnwView * view, const TnwQuadDef * quads, TnwInt32 count );
/* dimx, dimy, verticesScale, numRaysPerView in this order, the first count
   of them (1 to 4) stored; the ray step is formed only with all four */
TNW_API TnwInt32 TNW_CALL TnwViewSetGridParameters( TnwView * view, const TnwGrid * grid, TnwInt32 count );
/* replaces the grid table with one of the current dims, every cell 0, then
   copies cell (x, y) from cells[(x - 1) * rows + (y - 1)] for x up to
   columns and y up to rows, within the dims. A refused block: no grid,
   kTnwErrOutOfMem. */
TNW_API TnwInt32 TNW_CALL TnwViewSetGridLookUpTable( TnwView * view, const TnwCell * cells, TnwInt32 columns, TnwInt32 rows );
/* the quads the camera sees, in the order they are first seen; *records
   points into the view. kTnwErrOutOfMem: records that found no room are
   missing, the others are there. kTnwErrBadArgument: *records NULL and
   *count 0 (where they can be written). */
TNW_API TnwInt32 TNW_CALL TnwViewGetQuadList( TnwView * view, const TnwQuad ** records, TnwInt32 * count );
/* quads start to start + count (count + 1 of them), within the database;
   the outputs as GetQuadList's */
TNW_API TnwInt32 TNW_CALL TnwViewGetQuadListByID( TnwView * view, TnwInt32 start, TnwInt32 count, const TnwQuad ** records, TnwInt32 * numRecords );

/* the library's version, TNW_VERSION as it was built */
TNW_API TnwInt32 TNW_CALL TnwViewVersion( void );
/* the text of a code, "unknown code" for one that is none of the above;
   never NULL, static storage */
TNW_API const char * TNW_CALL TnwViewCodeText( TnwInt32 code );

#ifdef __cplusplus
}
#endif

#endif
