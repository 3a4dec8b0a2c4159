/*
===============================================================================

	The handlers of the quad database, the grid and the two queries, as the
	host delivers them: the arguments converted with the host's services,
	the work done by the view object's core (core/QuilScQuads.cpp,
	core/QuilScGrid.cpp), and every record the core emits turned into a
	property list right then, appended to the call's result list.

	Output quad record, a property list with keys in this order:
		#ID			the quad ID
		#quad		four corners [stage x, stage y], in vertex1 .. vertex4
					order; a corner behind the camera, or on a vertex the
					model does not have, reads [0.0, 0.0] (the cached zero)
		#depth		the record's depth
		#membRef	the quad's member reference, unchanged

===============================================================================
*/
#include "QuilSc.h"
#include "QuilScHandlers.h"

static const MoaMmValue kVoidValue = { 0, 0 };

/*
================
HostSink

Builds one record with the host calls in their fixed order, examining none
of their codes. The host's operations are read from its tables once a
record.
================
*/
static void EmitHostRecord( ViewSink * sink, const ViewQuad & quad ) {
	ClQuilScHostSink & to = *static_cast<ClQuilScHostSink *>( sink );
	ClQuilSc * self = to.self;
	MoaMmValue * resultList = to.resultList;
	IMoaMmValue * mmValue = self->pMmValue;
	IMoaMmList * mmList = self->pMmList;
	const IMoaMmValueVtbl & values = *mmValue->vtbl;
	const IMoaMmListVtbl & lists = *mmList->vtbl;

	MoaMmValue record = kVoidValue;
	lists.newPropList( mmList, &record );

	MoaMmValue value = kVoidValue;
	values.integerToValue( mmValue, quad.id, &value );
	lists.appendProp( mmList, &record, &self->symID, &value );
	values.releaseValue( mmValue, &value );

	MoaMmValue corners = kVoidValue;
	lists.newList( mmList, &corners );
	for ( int c = 0; c < 4; c++ ) {
		MoaMmValue point = kVoidValue;
		lists.newList( mmList, &point );
		if ( ( quad.behind & ( 1u << c ) ) == 0 ) {
			value = kVoidValue;
			values.floatToValue( mmValue, quad.corners[c][0], &value );
			lists.appendToList( mmList, &point, &value );
			values.releaseValue( mmValue, &value );
			value = kVoidValue;
			values.floatToValue( mmValue, quad.corners[c][1], &value );
			lists.appendToList( mmList, &point, &value );
			values.releaseValue( mmValue, &value );
		} else {
			lists.appendToList( mmList, &point, &self->zeroFloat );
			lists.appendToList( mmList, &point, &self->zeroFloat );
		}
		lists.appendToList( mmList, &corners, &point );
		values.releaseValue( mmValue, &point );
	}
	lists.appendProp( mmList, &record, &self->symQuad, &corners );
	values.releaseValue( mmValue, &corners );

	value = kVoidValue;
	values.floatToValue( mmValue, quad.depth, &value );
	lists.appendProp( mmList, &record, &self->symDepth, &value );
	values.releaseValue( mmValue, &value );

	value = kVoidValue;
	values.integerToValue( mmValue, quad.membRef, &value );
	lists.appendProp( mmList, &record, &self->symMembRef, &value );
	values.releaseValue( mmValue, &value );

	lists.appendToList( mmList, resultList, &record );
	values.releaseValue( mmValue, &record );
}

ClQuilScHostSink::ClQuilScHostSink( ClQuilSc * self, MoaMmValue * resultList ) : self( self ), resultList( resultList ) {
	emit = EmitHostRecord;
}

void ClQuilSc::addToVisList( MoaLong quadID, MoaMmValue * resultList ) {
	ClQuilScHostSink sink( this, resultList );
	ViewCore::addToVisList( quadID, &sink );
}

MoaBool ClQuilSc::checkQ1( float a, float b, float t, MoaMmValue * resultList ) {
	ClQuilScHostSink sink( this, resultList );
	return ViewCore::checkQ1( a, b, t, &sink );
}

MoaBool ClQuilSc::checkQ2( float a, float b, float t, MoaMmValue * resultList ) {
	ClQuilScHostSink sink( this, resultList );
	return ViewCore::checkQ2( a, b, t, &sink );
}

MoaBool ClQuilSc::checkQ3( float a, float b, float t, MoaMmValue * resultList ) {
	ClQuilScHostSink sink( this, resultList );
	return ViewCore::checkQ3( a, b, t, &sink );
}

MoaBool ClQuilSc::checkQ4( float a, float b, float t, MoaMmValue * resultList ) {
	ClQuilScHostSink sink( this, resultList );
	return ViewCore::checkQ4( a, b, t, &sink );
}

/*
================
XCHSetQuadDB

Counts the list; the core replaces the database and reads each quad
through HostQuad once its block is had. An item that is missing or not an
integer stores 0. Always 0.
================
*/
static void HostQuad( void * context, MoaLong i, MoaLong fields[5] ) {
	const HostList & from = *static_cast<const HostList *>( context );
	IMoaMmValue * mmValue = from.self->pMmValue;
	IMoaMmList * mmList = from.self->pMmList;
	MoaMmValue element = kVoidValue;
	mmList->vtbl->getAt( mmList, from.list, i, &element );
	for ( int k = 0; k < 5; k++ ) {
		MoaMmValue item = kVoidValue;
		mmList->vtbl->getAt( mmList, &element, k + 1, &item );
		MoaLong value = 0;
		if ( mmValue->vtbl->valueToInteger( mmValue, &item, &value ) != kMoaErr_NoErr ) {
			value = 0;
		}
		fields[k] = value;
		mmValue->vtbl->releaseValue( mmValue, &item );
	}
	mmValue->vtbl->releaseValue( mmValue, &element );
}

MoaError MOA_CALL XCHSetQuadDB( ClQuilSc_IMoaMmXScript * iface, MoaMmCallInfo * callInfo ) {
	ClQuilSc * self = iface->owner;
	IMoaMmList * mmList = self->pMmList;

	const MoaMmValue * list = ClQuilSc_Arg( callInfo, 1 );
	const MoaLong count = ClQuilSc_HasArg( callInfo, 1 ) ? mmList->vtbl->countElements( mmList, list ) : 0;
	HostList from = { self, list };
	self->SetQuadDB( count, HostQuad, &from );
	return kMoaErr_NoErr;
}

/*
================
XCHGetQuadListByID

Both arguments converted first; then a new list in the result value and
the core's range query emits into it.
================
*/
MoaError MOA_CALL XCHGetQuadListByID( ClQuilSc_IMoaMmXScript * iface, MoaMmCallInfo * callInfo ) {
	ClQuilSc * self = iface->owner;
	IMoaMmValue * mmValue = self->pMmValue;
	IMoaMmList * mmList = self->pMmList;

	MoaLong start = 0;
	MoaError err = mmValue->vtbl->valueToInteger( mmValue, ClQuilSc_Arg( callInfo, 1 ), &start );
	if ( err != kMoaErr_NoErr ) {
		return err;
	}
	MoaLong count = 0;
	err = mmValue->vtbl->valueToInteger( mmValue, ClQuilSc_Arg( callInfo, 2 ), &count );
	if ( err != kMoaErr_NoErr ) {
		return err;
	}

	mmList->vtbl->newList( mmList, &callInfo->resultValue );
	ClQuilScHostSink sink( self, &callInfo->resultValue );
	self->GetQuadListByID( start, count, &sink );
	return kMoaErr_NoErr;
}

/*
================
XCHSetGridParameters

dimx, dimy, verticesScale, numRaysPerView in order, stopping at the first
that fails to convert; the core stores those converted.
================
*/
MoaError MOA_CALL XCHSetGridParameters( ClQuilSc_IMoaMmXScript * iface, MoaMmCallInfo * callInfo ) {
	ClQuilSc * self = iface->owner;
	IMoaMmValue * mmValue = self->pMmValue;
	static_assert( kGridParameterArgs == kQuilScMethods[kSelSetGridParameters].declaredArgs );

	// each field only from a conversion that succeeded: a failing host may write anything
	ViewGridParameters grid = { 0, 0, 0.0f, 0 };
	int read = 0;
	MoaLong n = 0;
	double scale = 0.0;
	MoaError err = mmValue->vtbl->valueToInteger( mmValue, ClQuilSc_Arg( callInfo, 1 ), &n );
	if ( err == kMoaErr_NoErr ) {
		grid.dimx = n;
		read++;
		err = mmValue->vtbl->valueToInteger( mmValue, ClQuilSc_Arg( callInfo, 2 ), &n );
	}
	if ( err == kMoaErr_NoErr ) {
		grid.dimy = n;
		read++;
		err = mmValue->vtbl->valueToFloat( mmValue, ClQuilSc_Arg( callInfo, 3 ), &scale );
	}
	if ( err == kMoaErr_NoErr ) {
		grid.verticesScale = static_cast<float>( scale );
		read++;
		err = mmValue->vtbl->valueToInteger( mmValue, ClQuilSc_Arg( callInfo, 4 ), &n );
	}
	if ( err == kMoaErr_NoErr ) {
		grid.numRaysPerView = n;
		read++;
	}
	self->SetGridParameters( grid, read );
	return err;
}

/*
================
ReadLookupList

The cells of the lookup list into the core's cleared table of the current
dims: at most dimx columns and dimy cells per column, the surplus never
fetched. A key whose value is not an integer leaves its field 0.
================
*/
static MoaLong GridCell::*const kCellFields[kNumCellKeys] = {
	&GridCell::north, &GridCell::south, &GridCell::east, &GridCell::west, &GridCell::floor, &GridCell::roof
};

static void ReadLookupList( void * context, const ViewCore & view, GridCell * table ) {
	const HostList & from = *static_cast<const HostList *>( context );
	ClQuilSc * self = from.self;
	const MoaMmValue * lookupList = from.list;
	IMoaMmValue * mmValue = self->pMmValue;
	IMoaMmList * mmList = self->pMmList;
	const MoaLong dimx = view.dimx;
	const MoaLong dimy = view.dimy;
	MoaLong numColumns = mmList->vtbl->countElements( mmList, lookupList );
	if ( numColumns > dimx ) {
		numColumns = dimx;
	}
	for ( MoaLong i = 1; i <= numColumns; i++ ) {
		MoaMmValue column = { 0, 0 };
		mmList->vtbl->getAt( mmList, lookupList, i, &column );
		MoaLong numCells = mmList->vtbl->countElements( mmList, &column );
		if ( numCells > dimy ) {
			numCells = dimy;
		}
		for ( MoaLong j = 1; j <= numCells; j++ ) {
			MoaMmValue cellValue = { 0, 0 };
			mmList->vtbl->getAt( mmList, &column, j, &cellValue );
			GridCell & cell = table[view.gridCoords( i, j )];
			for ( int k = 0; k < kNumCellKeys; k++ ) {
				MoaMmSymbol symbol = 0;
				MoaMmValue key = { 0, 0 };
				MoaMmValue prop = { 0, 0 };
				MoaLong type = 0;
				mmValue->vtbl->symbolFromString( mmValue, kQuilScCellKeys[k], &symbol );
				mmValue->vtbl->symbolToValue( mmValue, symbol, &key );
				const bool found = mmList->vtbl->getProp( mmList, &cellValue, &key, &prop ) == kMoaErr_NoErr;
				mmValue->vtbl->valueType( mmValue, &prop, &type );
				if ( found && type == kMoaMmValueType_Integer ) {
					mmValue->vtbl->valueToInteger( mmValue, &prop, &( cell.*kCellFields[k] ) );
				} else {
					cell.*kCellFields[k] = 0;
				}
				mmValue->vtbl->releaseValue( mmValue, &prop );
				mmValue->vtbl->releaseValue( mmValue, &key );
			}
			mmValue->vtbl->releaseValue( mmValue, &cellValue );
		}
		mmValue->vtbl->releaseValue( mmValue, &column );
	}
}

/*
================
XCHSetGridLookUpTable

The core replaces the table and has ReadLookupList fill it; a missing list
fills nothing. Always 0; host codes after the allocation are ignored.
================
*/
MoaError MOA_CALL XCHSetGridLookUpTable( ClQuilSc_IMoaMmXScript * iface, MoaMmCallInfo * callInfo ) {
	ClQuilSc * self = iface->owner;
	HostList from = { self, ClQuilSc_Arg( callInfo, 1 ) };
	self->SetGridLookUpTable( ClQuilSc_HasArg( callInfo, 1 ) ? ReadLookupList : nullptr, &from );
	return kMoaErr_NoErr;
}

/*
================
XCHGetQuadList

Always 0, with a new list in the result value that the core's sweep
emits into.
================
*/
MoaError MOA_CALL XCHGetQuadList( ClQuilSc_IMoaMmXScript * iface, MoaMmCallInfo * callInfo ) {
	ClQuilSc * self = iface->owner;
	self->pMmList->vtbl->newList( self->pMmList, &callInfo->resultValue );
	ClQuilScHostSink sink( self, &callInfo->resultValue );
	self->GetQuadList( &sink );
	return kMoaErr_NoErr;
}
