/*
===============================================================================

	ClQuilSc: the quad database and the query by quad ID range as the host
	delivers them, and the output quad records: the arguments converted
	with the host's services, the work done by the view object's core
	(core/ViewQuads.cpp), and every record the core emits turned into a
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
	for ( int k = 0; k < 5; k++ ) {
		fields[k] = 0;
	}
	// a failed getAt made nothing: its output is neither read nor released
	MoaMmValue element = kVoidValue;
	if ( !ClQuilSc_GetAt( from.self, from.list, i, &element ) ) {
		return;
	}
	for ( int k = 0; k < 5; k++ ) {
		MoaMmValue item = kVoidValue;
		if ( !ClQuilSc_GetAt( from.self, &element, k + 1, &item ) ) {
			continue;
		}
		MoaLong value = 0;
		if ( mmValue->vtbl->valueToInteger( mmValue, &item, &value ) == kMoaErr_NoErr ) {
			fields[k] = value;
		}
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
	IMoaMmList * mmList = self->pMmList;

	MoaLong start = 0;
	MoaError err = ClQuilSc_ArgToInteger( self, callInfo, 1, &start );
	if ( err != kMoaErr_NoErr ) {
		return err;
	}
	MoaLong count = 0;
	err = ClQuilSc_ArgToInteger( self, callInfo, 2, &count );
	if ( err != kMoaErr_NoErr ) {
		return err;
	}

	mmList->vtbl->newList( mmList, &callInfo->resultValue );
	ClQuilScHostSink sink( self, &callInfo->resultValue );
	self->GetQuadListByID( start, count, &sink );
	return kMoaErr_NoErr;
}
