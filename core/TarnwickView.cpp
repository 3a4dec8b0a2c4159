/*
===============================================================================

	The C interface over the view object's core: plain numbers and arrays
	in, arrays of records out. Every function checks its pointers and
	counts, then does what the module's handler does with the same
	arguments, through the same core code, under the core's own
	floating-point environment.

===============================================================================
*/
#include "TarnwickView.h"

#include "ViewCore.h"
#include "FpEnv.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

// The core counts in int32_t and the header in its own typedefs, so values and arrays pass between
// the two unconverted only while both are 32 bits wide.
static_assert( sizeof( TnwInt32 ) == 4 && sizeof( TnwUint32 ) == 4 );
// The header spells the codes as negative decimals because 0x80040002 does not fit a signed 32-bit
// int; this ties each decimal to its bit pattern, for example -2147221502 to 0x80040002.
static_assert( kTnwErrOutOfMem == static_cast<int32_t>( 0x80040002u ) && kTnwErrBadArgument == static_cast<int32_t>( 0x80040004u ) &&
	kTnwErrMissingArg == static_cast<int32_t>( 0x80040006u ) && kTnwErrMisaligned == static_cast<int32_t>( 0x80040007u ) );

// The block comes raw from the allocator and no constructor runs on it, so a field added here must
// be given its value in Create. The view is also the context of the core's allocator, so it must
// stay at one address for its whole life.
struct TnwView {
	ViewCore core;
	TnwAllocator allocator;
	ViewQuad * records;	 // the last query's, in a block of capacity records
	int32_t numRecords;
	// 0 exactly while records is NULL; otherwise the number of slots in the block, used or not.
	int32_t capacity;
	bool outOfRoom;	  // a record of the running query found no room
	bool misaligned;  // a block of the allocator was off TNW_ALIGNMENT and given back
};
// The view and its records are placed directly in allocator blocks, so a block that passes
// Misaligned must be aligned well enough for both types.
static_assert( TNW_ALIGNMENT >= alignof( TnwView ) && TNW_ALIGNMENT >= alignof( TnwQuad ) );

namespace {

// malloc( 0 ) may return NULL, which would be taken for a refusal, so at least one byte is asked
// for.
void * TNW_CALL MallocBlock( void *, TnwUint32 bytes ) {
	return std::malloc( bytes != 0 ? bytes : 1 );
}

void TNW_CALL FreeMallocBlock( void *, void * block ) {
	std::free( block );
}

bool Misaligned( const void * block ) {
	return reinterpret_cast<uintptr_t>( block ) % TNW_ALIGNMENT != 0;
}

// a block of the view's allocator, or NULL; a misaligned one is given back and noted
void * TakeBlock( TnwView * view, uint32_t bytes ) {
	void * block = view->allocator.allocate( view->allocator.context, bytes );
	if ( block != nullptr && Misaligned( block ) ) {
		// The caller sees only NULL and could not free the block later, so it goes back here.
		view->allocator.freeBlock( view->allocator.context, block );
		// Only raised here, never cleared: calls that can allocate lower it first, and Refused
		// reads it at the end.
		view->misaligned = true;
		return nullptr;
	}
	return block;
}

// The context is the view, as Create passes it to InitCore, so the core's blocks get the same
// alignment test as the view's own.
void * CoreAllocate( void * context, uint32_t bytes ) {
	return TakeBlock( static_cast<TnwView *>( context ), bytes );
}

void CoreFreeBlock( void * context, void * block ) {
	const TnwAllocator & allocator = static_cast<TnwView *>( context )->allocator;
	allocator.freeBlock( allocator.context, block );
}

// a refused block's code: kTnwErrMisaligned when the refusal was the alignment's
TnwInt32 Refused( TnwView * view ) {
	// Read and lowered in one go, so that a later refusal is not blamed on this one. One
	// misaligned block is enough for the code, even when another request of the same call got a
	// plain NULL.
	const bool misaligned = view->misaligned;
	view->misaligned = false;
	return misaligned ? kTnwErrMisaligned : kTnwErrOutOfMem;
}

/*
	The records of a query go to the view's own array: the core builds them
	in its free slots, and KeepRecord is called only when they are used up,
	to grow the array (twice as large, the records so far copied) and keep
	the record, offering the rest of the new array as the next run. When no
	larger block can be had the record is dropped and the run stays used
	up, so the next record tries again.
*/
struct RecordSink : ViewSink {
	// The core hands back only the ViewSink, so the view travels in the derived struct; the cast
	// in KeepRecord holds because Query passes nothing but a RecordSink.
	TnwView * view;
};

void KeepRecord( ViewSink * sink, const ViewQuad & quad ) {
	RecordSink & to = *static_cast<RecordSink *>( sink );
	TnwView * view = to.view;
	// every slot of the array is taken when the core calls here
	view->numRecords = view->capacity;
	// Capacities run 64, 128, 256 and so on. The product is formed in 64 bits because doubling
	// 2^30 gives 2^31, which would overflow an int32_t; the test below then refuses it.
	const int64_t grown = view->capacity == 0 ? 64 : static_cast<int64_t>( view->capacity ) * 2;
	uint32_t bytes = 0;
	void * block = nullptr;
	if ( grown <= INT32_MAX && ViewArrayBytes( grown, sizeof( ViewQuad ), &bytes ) ) {
		block = TakeBlock( view, bytes );
	}
	if ( block == nullptr ) {
		// Leaving before anything else is changed keeps the old array, its records and the sink's
		// next and end as they were, so the records kept so far can still be returned.
		view->outOfRoom = true;
		return;
	}
	// There is no old array on the first growth. On later ones the copy must precede the free, and
	// quad must not lie in the old array, since it is stored only after that array is gone.
	if ( view->records != nullptr ) {
		std::memcpy( block, view->records, static_cast<size_t>( view->numRecords ) * sizeof( ViewQuad ) );
		view->allocator.freeBlock( view->allocator.context, view->records );
	}
	view->records = static_cast<ViewQuad *>( block );
	view->capacity = static_cast<int32_t>( grown );
	// For example, the 65th record finds capacity 64, goes to slot 64 of the new 128, and leaves
	// the core a run of 63 free slots.
	view->records[view->numRecords++] = quad;
	to.next = view->records + view->numRecords;
	to.end = view->records + view->capacity;
}

TnwInt32 Create( const TnwAllocator * allocator, TnwInt32 stageWidth, TnwInt32 stageHeight, TnwView ** out ) {
	if ( out == nullptr ) {
		return kTnwErrBadArgument;
	}
	*out = nullptr;
	// The malloc pair serves unless the caller gives an allocator, which must then have both
	// functions; its context may be NULL.
	TnwAllocator blocks = { MallocBlock, FreeMallocBlock, nullptr };
	if ( allocator != nullptr ) {
		if ( allocator->allocate == nullptr || allocator->freeBlock == nullptr ) {
			return kTnwErrBadArgument;
		}
		blocks = *allocator;
	}
	TnwView * view = static_cast<TnwView *>( blocks.allocate( blocks.context, sizeof( TnwView ) ) );
	if ( view == nullptr ) {
		return kTnwErrOutOfMem;
	}
	// TakeBlock needs a view to work with, so the view's own block is tested by hand.
	if ( Misaligned( view ) ) {
		blocks.freeBlock( blocks.context, view );
		return kTnwErrMisaligned;
	}
	// Set before the core receives its callbacks, since these find the allocator through the view.
	view->allocator = blocks;
	view->records = nullptr;
	view->numRecords = 0;
	view->capacity = 0;
	view->outOfRoom = false;
	view->misaligned = false;
	view->core.InitCore( ViewAllocator{ CoreAllocate, CoreFreeBlock, view } );
	// the image centred on the stage, as the module does with the host's stage
	view->core.viewH = static_cast<float>( static_cast<int32_t>( static_cast<int64_t>( stageWidth ) / 2 ) );
	// As with the width, the half is an integer cut towards zero: a height of 481 gives 240, not
	// 240.5.
	view->core.viewV = static_cast<float>( static_cast<int32_t>( static_cast<int64_t>( stageHeight ) / 2 ) );
	view->core.viewScale = 1.0f;
	*out = view;
	return kTnwOk;
}

void Free( TnwView * view ) {
	if ( view == nullptr ) {
		return;
	}
	// The core frees through CoreFreeBlock, which reads the allocator from the view, so this must
	// come while the view still exists.
	view->core.FreeBlocks();
	// A copy on the stack, so that the last call does not work from the block it gives back.
	const TnwAllocator allocator = view->allocator;
	if ( view->records != nullptr ) {
		allocator.freeBlock( allocator.context, view->records );
	}
	allocator.freeBlock( allocator.context, view );
}

// NULL values are accepted with a count of 0, as nothing would be read from them.
bool BadFloats( const TnwView * view, const float * values, TnwInt32 count ) {
	return view == nullptr || count < 0 || ( values == nullptr && count > 0 );
}

TnwInt32 New( TnwView * view, const float * values, TnwInt32 count ) {
	if ( BadFloats( view, values, count ) ) {
		return kTnwErrBadArgument;
	}
	return view->core.New( values, count ) ? kTnwOk : kTnwErrMissingArg;
}

TnwInt32 NewViewAndPos( TnwView * view, const float * values, TnwInt32 count ) {
	if ( BadFloats( view, values, count ) ) {
		return kTnwErrBadArgument;
	}
	return view->core.NewViewAndPos( values, count ) ? kTnwOk : kTnwErrMissingArg;
}

TnwInt32 SetPortParameters( TnwView * view, const float * values, TnwInt32 count ) {
	if ( BadFloats( view, values, count ) ) {
		return kTnwErrBadArgument;
	}
	view->core.SetPortParameters( values, count );
	// The values have already been handed to the core here, so a short count is reported after the
	// store and does not prevent it.
	return count < kPortParameterArgs ? kTnwErrMissingArg : kTnwOk;
}

// The core numbers vertices from 1: i = 1 reads element 0 of the caller's array.
void ReadVertex( void * context, int32_t i, float coords[3] ) {
	const TnwVertex & v = static_cast<const TnwVertex *>( context )[i - 1];
	coords[0] = v.x;
	coords[1] = v.y;
	coords[2] = v.z;
}

TnwInt32 SetModelVertices( TnwView * view, const TnwVertex * vertices, TnwInt32 count ) {
	if ( view == nullptr || count < 0 || ( vertices == nullptr && count > 0 ) ) {
		return kTnwErrBadArgument;
	}
	// Lowered first, so that Refused reports on this call's blocks alone.
	view->misaligned = false;
	// The const is cast away only to pass through the void pointer; ReadVertex casts it back and
	// just reads.
	return view->core.SetModelVertices( count, ReadVertex, const_cast<TnwVertex *>( vertices ) ) ? kTnwOk : Refused( view );
}

// The order of the five fields is the contract with the core: the four corners, then the member
// reference. i counts from 1, as in ReadVertex.
void ReadQuad( void * context, int32_t i, int32_t fields[5] ) {
	const TnwQuadDef & q = static_cast<const TnwQuadDef *>( context )[i - 1];
	fields[0] = q.vertex1;
	fields[1] = q.vertex2;
	fields[2] = q.vertex3;
	fields[3] = q.vertex4;
	fields[4] = q.membRef;
}

TnwInt32 SetQuadDB( TnwView * view, const TnwQuadDef * quads, TnwInt32 count ) {
	if ( view == nullptr || count < 0 || ( quads == nullptr && count > 0 ) ) {
		return kTnwErrBadArgument;
	}
	view->misaligned = false;
	return view->core.SetQuadDB( count, ReadQuad, const_cast<TnwQuadDef *>( quads ) ) ? kTnwOk : Refused( view );
}

TnwInt32 SetGridParameters( TnwView * view, const TnwGrid * grid, TnwInt32 count ) {
	if ( view == nullptr || count < 0 || ( grid == nullptr && count > 0 ) ) {
		return kTnwErrBadArgument;
	}
	// A NULL grid gets this far only with a count of 0; the zeros then give the core something to
	// receive.
	ViewGridParameters parameters = { 0, 0, 0.0f, 0 };
	if ( grid != nullptr ) {
		parameters = ViewGridParameters{ grid->dimx, grid->dimy, grid->verticesScale, grid->numRaysPerView };
	}
	return view->core.SetGridParameters( parameters, count ) ? kTnwOk : kTnwErrMissingArg;
}

// The reader callback gets a single context pointer, so the caller's cells travel with their
// shape.
struct CellArray {
	const TnwCell * cells;
	TnwInt32 columns;
	TnwInt32 rows;
};

void ReadCells( void * context, const ViewCore & view, GridCell * table ) {
	const CellArray & from = *static_cast<const CellArray *>( context );
	// Only the overlap of the caller's array and the grid is copied: 10 x 10 cells over dims of 8
	// x 12 give columns 1 to 8 and rows 1 to 10. A negative dim makes the loops run zero times.
	const int32_t columns = from.columns < view.dimx ? from.columns : view.dimx;
	const int32_t rows = from.rows < view.dimy ? from.rows : view.dimy;
	for ( int32_t i = 1; i <= columns; i++ ) {
		for ( int32_t j = 1; j <= rows; j++ ) {
			// The stride is the caller's full row count, not the clipped one, or every column
			// after the first would be read from the wrong place. With 10 rows, cell (2, 3) is
			// element 12. The 64-bit product keeps large arrays from overflowing the index.
			const TnwCell & c = from.cells[static_cast<int64_t>( i - 1 ) * from.rows + ( j - 1 )];
			// The table's own layout is the core's, reached through gridCoords, and need not match
			// the caller's.
			GridCell & cell = table[view.gridCoords( i, j )];
			cell.north = c.north;
			cell.south = c.south;
			cell.east = c.east;
			cell.west = c.west;
			cell.floor = c.floor;
			cell.roof = c.roof;
		}
	}
}

TnwInt32 SetGridLookUpTable( TnwView * view, const TnwCell * cells, TnwInt32 columns, TnwInt32 rows ) {
	if ( view == nullptr || columns < 0 || rows < 0 || ( cells == nullptr && columns > 0 && rows > 0 ) ) {
		return kTnwErrBadArgument;
	}
	view->misaligned = false;
	CellArray from = { cells, columns, rows };
	// With no cells to copy the core gets no reader, so a NULL cells pointer is never followed.
	// The context lives on this stack frame and serves for this call only.
	const bool made = view->core.SetGridLookUpTable( columns > 0 && rows > 0 ? ReadCells : nullptr, &from );
	// negative dims make no table and are no failure of memory
	return made || view->core.dimx < 0 || view->core.dimy < 0 ? kTnwOk : Refused( view );
}

// The shared body of both getters; start and count matter only when byID is set.
TnwInt32 Query( TnwView * view, bool byID, TnwInt32 start, TnwInt32 count, const TnwQuad ** records, TnwInt32 * numRecords ) {
	// a failed query gives no records, wherever its outputs can be written
	if ( records != nullptr ) {
		*records = nullptr;
	}
	if ( numRecords != nullptr ) {
		*numRecords = 0;
	}
	if ( view == nullptr || records == nullptr || numRecords == nullptr ) {
		return kTnwErrBadArgument;
	}
	// Only the count is reset: the array is kept from query to query and written over, which is
	// why earlier records do not outlive the next query.
	view->numRecords = 0;
	view->outOfRoom = false;
	view->misaligned = false;
	RecordSink sink;
	sink.emit = KeepRecord;
	sink.next = view->records;
	// Without an array next and end are both NULL, an empty run, so the first record goes to
	// KeepRecord, which makes the first block.
	sink.end = view->records != nullptr ? view->records + view->capacity : nullptr;
	sink.view = view;
	if ( byID ) {
		view->core.GetQuadListByID( start, count, &sink );
	} else {
		view->core.GetQuadList( &sink );
	}
	// The core moves next itself as it fills free slots, so the count kept by KeepRecord lags
	// behind. After 70 records it still says 65, from the last growth, while next stands 70 past
	// the start.
	view->numRecords = view->records != nullptr ? static_cast<int32_t>( sink.next - view->records ) : 0;
	*records = view->records;
	*numRecords = view->numRecords;
	// The outputs are already set, so a query that ran out of room still hands over the records
	// that were kept.
	return view->outOfRoom ? Refused( view ) : kTnwOk;
}

TnwInt32 GetQuadList( TnwView * view, const TnwQuad ** records, TnwInt32 * count ) {
	return Query( view, false, 0, 0, records, count );
}

TnwInt32 GetQuadListByID( TnwView * view, TnwInt32 start, TnwInt32 count, const TnwQuad ** records, TnwInt32 * numRecords ) {
	return Query( view, true, start, count, records, numRecords );
}

const char * CodeText( TnwInt32 code ) {
	switch ( code ) {
		case kTnwOk: return "no error";
		case kTnwErrOutOfMem: return "out of memory: the allocator refused a block";
		case kTnwErrBadArgument: return "a bad argument: a null view or pointer, or a negative count";
		case kTnwErrMissingArg: return "fewer values than the method declares";
		case kTnwErrMisaligned: return "the allocator gave a block off TNW_ALIGNMENT";
		default: return "unknown code";
	}
}

}

extern "C" {

TNW_API TnwInt32 TNW_CALL TnwViewCreate( const TnwAllocator * allocator, TnwInt32 stageWidth, TnwInt32 stageHeight, TnwView ** out ) {
	return FpGuarded( Create, allocator, stageWidth, stageHeight, out );
}

TNW_API void TNW_CALL TnwViewFree( TnwView * view ) {
	FpGuarded( Free, view );
}

TNW_API TnwInt32 TNW_CALL TnwViewNew( TnwView * view, const float * values, TnwInt32 count ) {
	return FpGuarded( New, view, values, count );
}

TNW_API TnwInt32 TNW_CALL TnwViewNewViewAndPos( TnwView * view, const float * values, TnwInt32 count ) {
	return FpGuarded( NewViewAndPos, view, values, count );
}

TNW_API TnwInt32 TNW_CALL TnwViewSetPortParameters( TnwView * view, const float * values, TnwInt32 count ) {
	return FpGuarded( SetPortParameters, view, values, count );
}

TNW_API TnwInt32 TNW_CALL TnwViewSetModelVertices( TnwView * view, const TnwVertex * vertices, TnwInt32 count ) {
	return FpGuarded( SetModelVertices, view, vertices, count );
}

TNW_API TnwInt32 TNW_CALL TnwViewSetQuadDB( TnwView * view, const TnwQuadDef * quads, TnwInt32 count ) {
	return FpGuarded( SetQuadDB, view, quads, count );
}

TNW_API TnwInt32 TNW_CALL TnwViewSetGridParameters( TnwView * view, const TnwGrid * grid, TnwInt32 count ) {
	return FpGuarded( SetGridParameters, view, grid, count );
}

TNW_API TnwInt32 TNW_CALL TnwViewSetGridLookUpTable( TnwView * view, const TnwCell * cells, TnwInt32 columns, TnwInt32 rows ) {
	return FpGuarded( SetGridLookUpTable, view, cells, columns, rows );
}

TNW_API TnwInt32 TNW_CALL TnwViewGetQuadList( TnwView * view, const TnwQuad ** records, TnwInt32 * count ) {
	return FpGuarded( GetQuadList, view, records, count );
}

TNW_API TnwInt32 TNW_CALL TnwViewGetQuadListByID( TnwView * view, TnwInt32 start, TnwInt32 count, const TnwQuad ** records, TnwInt32 * numRecords ) {
	return FpGuarded( GetQuadListByID, view, start, count, records, numRecords );
}

// No floating-point work is done here or in TnwViewCodeText, so neither goes through FpGuarded.
TNW_API TnwInt32 TNW_CALL TnwViewVersion( void ) {
	// The macro is fixed when the library is built, so a program compiled with another header
	// still gets the library's number: 1.0.0 gives 10000.
	return TNW_VERSION;
}

TNW_API const char * TNW_CALL TnwViewCodeText( TnwInt32 code ) {
	return CodeText( code );
}
}
