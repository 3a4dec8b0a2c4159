/*
===============================================================================

	The C door's conversions in and records out.

===============================================================================
*/
#include "CDoor.h"

#include "core/TarnwickView.h"
#include "standin/NameFold.h"
#include "xtra/QuilScLookupCells.h"

#include <new>
#include <vector>

namespace runner {

namespace {

// Both words zero. It stands in for an argument or list element that is absent, and is the
// starting value of the slots that host calls fill.
const MoaMmValue kVoid = { 0, 0 };
const MoaError kMissingArg = kTnwErrMissingArg;	 // a declared argument not delivered, as the module says

// a view object of the C door: the view and the values its records share
struct CDoorObject {
	IMoaMmXScript iface;  // first: the session holds the object by this
	// Starts at 1 for the caller of createObject; the object is deleted when ObjectRelease brings
	// it to 0.
	MoaUlong refCount;
	IMoaMmValue * mmValue;
	IMoaMmList * mmList;
	TnwView * view;
	int32_t dimx;  // the grid's dims as the view stores them, for reading a lookup list
	int32_t dimy;
	// This and the four values below are made once in createObject, lent to each record as keys or
	// as the zero coordinate, and released only with the object.
	MoaMmValue symID;
	MoaMmValue zeroFloat;
	MoaMmValue symQuad;
	MoaMmValue symMembRef;
	MoaMmValue symDepth;
};

// The cast holds because iface is the first member, so both addresses are the same. It is valid
// only for interfaces made by createObject, which is why CDoorTarget::call compares the vtbl
// before it gets here.
CDoorObject * ObjectOf( IMoaMmXScript * iface ) {
	return reinterpret_cast<CDoorObject *>( iface );
}

MoaError MOA_CALL ObjectQueryInterface( IMoaMmXScript *, const MoaID *, void ** out ) {
	*out = nullptr;
	// No other interface can be had from the object; the pointer createObject gives out is the
	// only way to it.
	return kMoaErr_NoInterface;
}

MoaUlong MOA_CALL ObjectAddRef( IMoaMmXScript * iface ) {
	return ++ObjectOf( iface )->refCount;
}

MoaUlong MOA_CALL ObjectRelease( IMoaMmXScript * iface ) {
	CDoorObject * object = ObjectOf( iface );
	const MoaUlong count = --object->refCount;
	if ( count == 0 ) {
		// The view goes while the object is still whole. The shared values follow, and the object
		// comes last, because the values array points into it.
		TnwViewFree( object->view );
		IMoaMmValue * mmValue = object->mmValue;
		MoaMmValue * const values[5] = { &object->zeroFloat, &object->symID, &object->symQuad, &object->symMembRef, &object->symDepth };
		for ( MoaMmValue * v : values ) {
			mmValue->vtbl->releaseValue( mmValue, v );
		}
		delete object;
	}
	return count;
}

MoaError MOA_CALL ObjectCall( IMoaMmXScript *, MoaMmCallInfo * ) {
	return 0;  // calls come through the target, never through the object
}

// The address of this table also marks an object as this door's own: createObject sets it and
// CDoorTarget::call checks for it.
const IMoaMmXScriptVtbl kObjectVtbl = { ObjectQueryInterface, ObjectAddRef, ObjectRelease, ObjectCall };

// The context is the IMoaCalloc that createObject put in the TnwAllocator, so the view's memory
// comes from the host allocator. A null block is passed on to the view as it is.
void * TNW_CALL HostAllocate( void * context, TnwUint32 bytes ) {
	IMoaCalloc * calloc = static_cast<IMoaCalloc *>( context );
	return calloc->vtbl->allocate( calloc, bytes );
}

// The host's error code is dropped, since the view's free callback has no result to carry it.
void TNW_CALL HostFreeBlock( void * context, void * block ) {
	IMoaCalloc * calloc = static_cast<IMoaCalloc *>( context );
	calloc->vtbl->freeBlock( calloc, block );
}

// the call's arguments as the module reads them: a missing scalar is
// kMissingArg without a host call, a missing list is empty
struct CallArgs {
	const MoaMmValue * args;
	MoaLong nargs;
	// Index 0 is `me`, so declared arguments start at 1. With nargs 3, arguments 1 and 2 are
	// present and has( 3 ) is false.
	bool has( MoaLong i ) const { return args != nullptr && i >= 0 && i < nargs; }
	const MoaMmValue * at( MoaLong i ) const { return has( i ) ? &args[i] : &kVoid; }
};

MoaError ArgFloat( IMoaMmValue * mmValue, const CallArgs & in, MoaLong i, double * out ) {
	return in.has( i ) ? mmValue->vtbl->valueToFloat( mmValue, in.at( i ), out ) : kMissingArg;
}

MoaError ArgInteger( IMoaMmValue * mmValue, const CallArgs & in, MoaLong i, MoaLong * out ) {
	return in.has( i ) ? mmValue->vtbl->valueToInteger( mmValue, in.at( i ), out ) : kMissingArg;
}

// element index of list: true with a new value to release, false with VOID (never released)
bool GetAt( IMoaMmList * mmList, const MoaMmValue * list, MoaLong index, MoaMmValue * out ) {
	*out = kVoid;
	// A failed call may have written to out, so it is set back to VOID. The return value tells the
	// caller whether there is something to release.
	if ( mmList->vtbl->getAt( mmList, list, index, out ) != 0 ) {
		*out = kVoid;
		return false;
	}
	return true;
}

// arguments 1 to count as floats, stopping at the first that does not convert
int ReadFloats( CDoorObject * o, const CallArgs & in, float * values, int count, MoaError * err ) {
	*err = 0;
	for ( int i = 0; i < count; i++ ) {
		double v = 0.0;
		const MoaError code = ArgFloat( o->mmValue, in, i + 1, &v );
		if ( code != 0 ) {
			*err = code;
			// The return value is the length of the filled prefix. If the third of nine arguments
			// fails, it is 2, values[0] and values[1] are set and the rest is uninitialised, so
			// callers must hand this count on with the array.
			return i;
		}
		values[i] = static_cast<float>( v );
	}
	return count;
}

MoaLong CountList( CDoorObject * o, const CallArgs & in ) {
	// A missing list counts as 0 without asking the host, and a negative count is raised to 0
	// because callers use the result as a vector size.
	const MoaLong n = in.has( 1 ) ? o->mmList->vtbl->countElements( o->mmList, in.at( 1 ) ) : 0;
	return n < 0 ? 0 : n;
}

// element k of list as a float or an integer; what does not convert is 0
double ElementFloat( CDoorObject * o, const MoaMmValue * list, MoaLong k ) {
	// The item is a new value made by getAt, so it is released here whether or not it converts.
	// When getAt fails there is nothing to release and the result stays 0.
	MoaMmValue item = kVoid;
	double v = 0.0;
	if ( GetAt( o->mmList, list, k, &item ) ) {
		if ( o->mmValue->vtbl->valueToFloat( o->mmValue, &item, &v ) != 0 ) {
			v = 0.0;
		}
		o->mmValue->vtbl->releaseValue( o->mmValue, &item );
	}
	return v;
}

MoaLong ElementInteger( CDoorObject * o, const MoaMmValue * list, MoaLong k ) {
	MoaMmValue item = kVoid;
	MoaLong v = 0;
	if ( GetAt( o->mmList, list, k, &item ) ) {
		if ( o->mmValue->vtbl->valueToInteger( o->mmValue, &item, &v ) != 0 ) {
			v = 0;
		}
		o->mmValue->vtbl->releaseValue( o->mmValue, &item );
	}
	return v;
}

MoaError SetModelVertices( CDoorObject * o, const CallArgs & in ) {
	const MoaLong n = CountList( o, in );
	std::vector<TnwVertex> vertices( static_cast<size_t>( n ) );
	for ( MoaLong i = 1; i <= n; i++ ) {
		MoaMmValue vertex = kVoid;
		const bool have = GetAt( o->mmList, in.at( 1 ), i, &vertex );
		// Host lists count from 1 and the vector from 0. An element that cannot be fetched still
		// keeps its slot, so later vertices hold their positions.
		TnwVertex & v = vertices[static_cast<size_t>( i - 1 )];
		v.x = static_cast<float>( ElementFloat( o, &vertex, 1 ) );
		v.y = static_cast<float>( ElementFloat( o, &vertex, 2 ) );
		v.z = static_cast<float>( ElementFloat( o, &vertex, 3 ) );
		if ( have ) {
			o->mmValue->vtbl->releaseValue( o->mmValue, &vertex );
		}
	}
	TnwViewSetModelVertices( o->view, vertices.data(), n );	 // a refused block leaves no model: the module's 0
	// The script sees success whatever the list held; bad coordinates have already become 0 in
	// ElementFloat.
	return 0;
}

MoaError SetQuadDB( CDoorObject * o, const CallArgs & in ) {
	const MoaLong n = CountList( o, in );
	std::vector<TnwQuadDef> quads( static_cast<size_t>( n ) );
	for ( MoaLong i = 1; i <= n; i++ ) {
		MoaMmValue element = kVoid;
		const bool have = GetAt( o->mmList, in.at( 1 ), i, &element );
		TnwQuadDef & q = quads[static_cast<size_t>( i - 1 )];
		// Each element is a list of five integers: four vertex numbers, then the membRef. They are
		// passed on as read, with no range check here.
		q.vertex1 = ElementInteger( o, &element, 1 );
		q.vertex2 = ElementInteger( o, &element, 2 );
		q.vertex3 = ElementInteger( o, &element, 3 );
		q.vertex4 = ElementInteger( o, &element, 4 );
		q.membRef = ElementInteger( o, &element, 5 );
		if ( have ) {
			o->mmValue->vtbl->releaseValue( o->mmValue, &element );
		}
	}
	TnwViewSetQuadDB( o->view, quads.data(), n );
	return 0;
}

MoaError SetGridParameters( CDoorObject * o, const CallArgs & in ) {
	TnwGrid grid = { 0, 0, 0.0f, 0 };
	// Counts the parameters read so far. Each step runs only if the one before succeeded, so read
	// is also the length of the valid prefix of grid.
	TnwInt32 read = 0;
	MoaLong n = 0;
	double scale = 0.0;
	IMoaMmValue * mmValue = o->mmValue;
	MoaError err = ArgInteger( mmValue, in, 1, &n );
	if ( err == 0 ) {
		grid.dimx = n;
		read++;
		err = ArgInteger( mmValue, in, 2, &n );
	}
	if ( err == 0 ) {
		grid.dimy = n;
		read++;
		err = ArgFloat( mmValue, in, 3, &scale );
	}
	if ( err == 0 ) {
		grid.verticesScale = static_cast<float>( scale );
		read++;
		err = ArgInteger( mmValue, in, 4, &n );
	}
	if ( err == 0 ) {
		grid.numRaysPerView = n;
		read++;
	}
	// The view is called even after a failed read. If the third argument does not convert, read is
	// 2, so both dims are handed over and marked as read, and the error is still returned below.
	TnwViewSetGridParameters( o->view, &grid, read );
	// Keeps this object's copy of the dims in step with what was handed to the view; a dim that
	// was not read keeps its former value. SetGridLookUpTable relies on these.
	o->dimx = read >= 1 ? grid.dimx : o->dimx;
	o->dimy = read >= 2 ? grid.dimy : o->dimy;
	return err;
}

// The view makes its cleared table of the current dims first, as the module
// does before it reads: only when there is one are the cells read, within
// the dims and as the module reads them (QuilScLookupCells.h), so that the
// host sees the same values made in the same order through either door. The
// cells read are then copied into a table made again.
MoaError SetGridLookUpTable( CDoorObject * o, const CallArgs & in ) {
	// The call with no cells asks the view for the cleared table. The dims are checked as well
	// because they bound the reading below.
	const bool made = TnwViewSetGridLookUpTable( o->view, nullptr, 0, 0 ) == kTnwOk && o->dimx >= 0 && o->dimy >= 0;
	if ( !made || !in.has( 1 ) ) {
		return 0;
	}
	struct ReadCell {
		int32_t x;
		int32_t y;
		TnwCell cell;
	};
	// Cells are gathered first because the size of the block to hand over is known only after the
	// last one has been read.
	std::vector<ReadCell> read;
	int32_t columns = 0;
	int32_t rows = 0;
	QuilScReadLookupCells( o->mmValue, o->mmList, in.at( 1 ), o->dimx, o->dimy, [&]( int32_t x, int32_t y, const int32_t * f ) {
		read.push_back( ReadCell{ x, y, TnwCell{ f[0], f[1], f[2], f[3], f[4], f[5] } } );
		// The extent grows to the largest x and y seen. Cells at (2,3) and (4,1) give 4 columns
		// and 3 rows.
		columns = x > columns ? x : columns;
		rows = y > rows ? y : rows;
	} );
	// With no cells read, the cleared table from the first call is left in place.
	if ( read.empty() ) {
		return 0;
	}
	// Positions inside the extent for which no cell was read stay all zero.
	std::vector<TnwCell> cells( static_cast<size_t>( columns ) * static_cast<size_t>( rows ), TnwCell{ 0, 0, 0, 0, 0, 0 } );
	for ( const ReadCell & c : read ) {
		// Column by column, with x and y counted from 1. With 3 rows, cell (2,3) goes to index 1 *
		// 3 + 2 = 5 and cell (4,1) to 3 * 3 + 0 = 9. If a position was read twice, the later cell
		// wins.
		cells[static_cast<size_t>( c.x - 1 ) * static_cast<size_t>( rows ) + static_cast<size_t>( c.y - 1 )] = c.cell;
	}
	TnwViewSetGridLookUpTable( o->view, cells.data(), columns, rows );
	return 0;
}

// each record as the property list the module makes of it, in the same order
void BuildRecords( CDoorObject * o, const TnwQuad * records, TnwInt32 count, MoaMmValue * result ) {
	IMoaMmValue * mmValue = o->mmValue;
	IMoaMmList * mmList = o->mmList;
	for ( TnwInt32 r = 0; r < count; r++ ) {
		const TnwQuad & quad = records[r];
		MoaMmValue record = kVoid;
		// Appending does not hand a value over, so each value made in this loop is released right
		// after it is appended. The symbols and zeroFloat belong to the object and must not be
		// released here.
		mmList->vtbl->newPropList( mmList, &record );
		MoaMmValue value = kVoid;
		mmValue->vtbl->integerToValue( mmValue, quad.id, &value );
		mmList->vtbl->appendProp( mmList, &record, &o->symID, &value );
		mmValue->vtbl->releaseValue( mmValue, &value );
		MoaMmValue corners = kVoid;
		mmList->vtbl->newList( mmList, &corners );
		for ( int c = 0; c < 4; c++ ) {
			MoaMmValue point = kVoid;
			mmList->vtbl->newList( mmList, &point );
			for ( int k = 0; k < 2; k++ ) {
				// Bit c of behind marks corner c, and both its coordinates become the shared 0.0.
				// With behind 5, bits 0 and 2 are set, so the first and third corners read [0.0,
				// 0.0] and the other two keep their values.
				if ( ( quad.behind & ( 1u << c ) ) != 0 ) {
					mmList->vtbl->appendToList( mmList, &point, &o->zeroFloat );
					continue;
				}
				value = kVoid;
				mmValue->vtbl->floatToValue( mmValue, quad.corners[c][k], &value );
				mmList->vtbl->appendToList( mmList, &point, &value );
				mmValue->vtbl->releaseValue( mmValue, &value );
			}
			mmList->vtbl->appendToList( mmList, &corners, &point );
			mmValue->vtbl->releaseValue( mmValue, &point );
		}
		mmList->vtbl->appendProp( mmList, &record, &o->symQuad, &corners );
		mmValue->vtbl->releaseValue( mmValue, &corners );
		value = kVoid;
		mmValue->vtbl->floatToValue( mmValue, quad.depth, &value );
		// The properties are appended as ID, quad, depth, membRef, which is not the order in which
		// createObject makes the symbols. Keep both orders as they are.
		mmList->vtbl->appendProp( mmList, &record, &o->symDepth, &value );
		mmValue->vtbl->releaseValue( mmValue, &value );
		value = kVoid;
		mmValue->vtbl->integerToValue( mmValue, quad.membRef, &value );
		mmList->vtbl->appendProp( mmList, &record, &o->symMembRef, &value );
		mmValue->vtbl->releaseValue( mmValue, &value );
		mmList->vtbl->appendToList( mmList, result, &record );
		mmValue->vtbl->releaseValue( mmValue, &record );
	}
}

MoaError CallNew( CDoorObject * o, const CallArgs & in, MoaMmValue * ) {
	float values[9];
	MoaError err = 0;
	// ReadFloats runs first, as an argument of the call, so values and err are filled before the
	// view sees them. The view gets the prefix that converted, and the code returned is that of
	// the reading.
	TnwViewNew( o->view, values, ReadFloats( o, in, values, 9, &err ) );
	return err;
}

MoaError CallForget( CDoorObject *, const CallArgs &, MoaMmValue * ) {
	// Nothing is torn down here; the view is freed when the last reference is released.
	return 0;
}

MoaError CallNewViewAndPos( CDoorObject * o, const CallArgs & in, MoaMmValue * ) {
	float values[6];
	MoaError err = 0;
	TnwViewNewViewAndPos( o->view, values, ReadFloats( o, in, values, 6, &err ) );
	return err;
}

MoaError CallSetPortParameters( CDoorObject * o, const CallArgs & in, MoaMmValue * ) {
	float values[3];
	MoaError err = 0;
	TnwViewSetPortParameters( o->view, values, ReadFloats( o, in, values, 3, &err ) );
	return err;
}

MoaError CallSetModelVertices( CDoorObject * o, const CallArgs & in, MoaMmValue * ) {
	// This and the three wrappers like it only drop the unused result, so that the handler fits
	// the call signature in DoorEntry.
	return SetModelVertices( o, in );
}

MoaError CallSetQuadDB( CDoorObject * o, const CallArgs & in, MoaMmValue * ) {
	return SetQuadDB( o, in );
}

MoaError CallSetGridParameters( CDoorObject * o, const CallArgs & in, MoaMmValue * ) {
	return SetGridParameters( o, in );
}

MoaError CallSetGridLookUpTable( CDoorObject * o, const CallArgs & in, MoaMmValue * ) {
	return SetGridLookUpTable( o, in );
}

MoaError CallGetQuadList( CDoorObject * o, const CallArgs &, MoaMmValue * result ) {
	const TnwQuad * records = nullptr;
	TnwInt32 count = 0;
	// The list is made before the view is asked, and count starts at 0, so a view that reports no
	// records gives an empty list. The result passes to the host and is not released here.
	o->mmList->vtbl->newList( o->mmList, result );
	TnwViewGetQuadList( o->view, &records, &count );
	BuildRecords( o, records, count, result );
	return 0;
}

MoaError CallGetQuadListByID( CDoorObject * o, const CallArgs & in, MoaMmValue * result ) {
	MoaLong start = 0;
	MoaLong n = 0;
	// Both arguments are converted before the result list is made, so a bad argument returns its
	// error with result untouched.
	MoaError err = ArgInteger( o->mmValue, in, 1, &start );
	if ( err == 0 ) {
		err = ArgInteger( o->mmValue, in, 2, &n );
	}
	if ( err != 0 ) {
		return err;
	}
	const TnwQuad * records = nullptr;
	TnwInt32 count = 0;
	o->mmList->vtbl->newList( o->mmList, result );
	TnwViewGetQuadListByID( o->view, start, n, &records, &count );
	BuildRecords( o, records, count, result );
	return 0;
}

// one entry for every method of the module, by the name scripts call it
struct DoorEntry {
	const char * name;
	MoaError ( *call )( CDoorObject * o, const CallArgs & in, MoaMmValue * result );
};

// The order of the entries carries no meaning: selectors are matched through the module's own
// method table, by name.
const DoorEntry kDoorEntries[] = {
	{ "new", CallNew },
	{ "forget", CallForget },
	{ "newViewAndPos", CallNewViewAndPos },
	{ "setPortParameters", CallSetPortParameters },
	{ "setModelVertices", CallSetModelVertices },
	{ "setQuadDB", CallSetQuadDB },
	{ "getQuadList", CallGetQuadList },
	{ "getQuadListByID", CallGetQuadListByID },
	{ "setGridParameters", CallSetGridParameters },
	{ "setGridLookUpTable", CallSetGridLookUpTable },
};

}

CDoorTarget::CDoorTarget( standin::Host & host, ScriptTarget & module, int32_t stageWidth, int32_t stageHeight )
	: host( host ), module( module ), stageWidth( stageWidth ), stageHeight( stageHeight ) {
}

MoaError CDoorTarget::createObject( IMoaMmXScript ** out ) {
	*out = nullptr;
	// The parentheses zero the fields, so the dims start at 0 until setGridParameters is called.
	CDoorObject * object = new ( std::nothrow ) CDoorObject();
	if ( object == nullptr ) {
		return kMoaErr_OutOfMem;
	}
	IMoaCalloc * calloc = host.calloc();
	// The calloc pointer is kept as the allocator's context, so the host allocator must outlive
	// the view.
	const TnwAllocator allocator = { HostAllocate, HostFreeBlock, calloc };
	const TnwInt32 err = TnwViewCreate( &allocator, stageWidth, stageHeight, &object->view );
	if ( err != kTnwOk ) {
		// The view is created before any host value is made, so on failure only the bare object
		// has to go.
		delete object;
		return err;
	}
	object->iface.vtbl = &kObjectVtbl;
	object->refCount = 1;
	object->mmValue = host.valueServices();
	object->mmList = host.listServices();
	// the values every record shares, made as the module makes them
	IMoaMmValue * mmValue = object->mmValue;
	mmValue->vtbl->floatToValue( mmValue, 0.0, &object->zeroFloat );
	const char * const names[4] = { "ID", "quad", "membRef", "depth" };
	// Parallel to names: entry i receives the symbol value of names[i], so the two arrays must be
	// changed together.
	MoaMmValue * const values[4] = { &object->symID, &object->symQuad, &object->symMembRef, &object->symDepth };
	for ( int i = 0; i < 4; i++ ) {
		MoaMmSymbol symbol = 0;
		mmValue->vtbl->symbolFromString( mmValue, names[i], &symbol );
		mmValue->vtbl->symbolToValue( mmValue, symbol, values[i] );
	}
	*out = &object->iface;
	return 0;
}

MoaError CDoorTarget::call( IMoaMmXScript * iface, MoaLong selector, const MoaMmValue * args, MoaLong nargs, MoaMmValue * result ) {
	if ( iface == nullptr || iface->vtbl != &kObjectVtbl ) {
		return kMoaErr_NoInterface;	 // a view object of the other door
	}
	for ( const DoorEntry & entry : kDoorEntries ) {
		// The module is asked for the selector of each entry's name. If it lists setQuadDB under
		// selector 5, a call with 5 reaches CallSetQuadDB. A name the module does not have is
		// skipped.
		const standin::Method * m = module.findMethod( entry.name );
		if ( m != nullptr && m->selector == selector ) {
			return entry.call( ObjectOf( iface ), CallArgs{ args, nargs }, result );
		}
	}
	return 0;  // selectors past the table
}

// The reverse check to CDoorTarget::call. A method without an entry would be answered there with 0
// and no result, so this names such methods, in the order given; an empty list means full
// coverage.
std::vector<std::string> MethodsWithoutEntry( const std::vector<standin::Method> & methods ) {
	std::vector<std::string> missing;
	for ( const standin::Method & m : methods ) {
		bool found = false;
		for ( const DoorEntry & entry : kDoorEntries ) {
			// Names are compared with SameName rather than byte by byte, so the rule for matching
			// names stays in one place.
			found = found || standin::SameName( m.name, entry.name );
		}
		if ( !found ) {
			missing.push_back( m.name );
		}
	}
	return missing;
}

}
