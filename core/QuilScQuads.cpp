/*
===============================================================================

	ClQuilSc: the quad database, the visible-quad list with its output quad
	records, and the query by quad ID range.

	The database is one host block: numQuads + 1 QuadRecs, then numQuads + 1
	query stamps. A quad whose stamp equals the running query's stamp has
	been emitted by that query, so the duplicate test costs one comparison
	whatever the number of quads, and a query allocates nothing for it.
	visList keeps the first 199 IDs of a query; visCount counts them all.

	Output quad record, a property list with keys in this order:
		#ID			the quad ID
		#quad		four corners [stage x, stage y], in vertex1 .. vertex4
					order; a corner behind the camera, or on a vertex the
					model does not have, reads [0.0, 0.0]
		#depth		viewScale times the mean of the corners' z' (1000000.0
					for a corner behind the camera)
		#membRef	the quad's member reference, unchanged

===============================================================================
*/
#include "QuilSc.h"
#include "QuilScHandlers.h"

static const MoaMmValue kVoidValue = { 0, 0 };

constexpr float kBehindCameraDepth = 1000000.0f;

/*
================
XCHSetQuadDB

The old database is gone before the new block is asked for; when the
allocator refuses, or the count is negative or too large to ask for, the
database stays empty. An item that is missing or not an integer stores 0.
================
*/
MoaError MOA_CALL XCHSetQuadDB( ClQuilSc_IMoaMmXScript * iface, MoaMmCallInfo * callInfo ) {
	ClQuilSc * self = iface->owner;
	IMoaMmValue * mmValue = self->pMmValue;
	IMoaMmList * mmList = self->pMmList;
	IMoaCalloc * calloc = self->header.pCalloc;

	const MoaMmValue * list = ClQuilSc_Arg( callInfo, 1 );
	const MoaLong count = ClQuilSc_HasArg( callInfo, 1 ) ? mmList->vtbl->countElements( mmList, list ) : 0;

	self->numQuads = 0;
	if ( self->quadDB != nullptr ) {
		calloc->vtbl->freeBlock( calloc, self->quadDB );
		self->quadDB = nullptr;
	}
	self->quadStamps = nullptr;

	MoaUlong bytes = 0;
	const int64_t records = static_cast<int64_t>( count ) + 1;
	if ( count < 0 || !ClQuilSc_ArrayBytes( records, sizeof( QuadRec ) + sizeof( MoaUlong ), &bytes ) ) {
		return kMoaErr_NoErr;
	}
	void * block = calloc->vtbl->allocate( calloc, bytes );
	if ( block == nullptr ) {
		return kMoaErr_NoErr;
	}
	self->quadDB = static_cast<QuadRec *>( block );
	self->quadStamps = reinterpret_cast<MoaUlong *>( self->quadDB + records );
	for ( int64_t i = 0; i < records; i++ ) {
		self->quadStamps[i] = 0;
	}
	self->numQuads = count;

	for ( MoaLong i = 1; i <= count; i++ ) {
		MoaMmValue element = kVoidValue;
		mmList->vtbl->getAt( mmList, list, i, &element );
		MoaLong fields[5];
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
		QuadRec & quad = self->quadDB[i];
		quad.vertex1 = fields[0];
		quad.vertex2 = fields[1];
		quad.vertex3 = fields[2];
		quad.vertex4 = fields[3];
		quad.membRef = fields[4];
		mmValue->vtbl->releaseValue( mmValue, &element );
	}
	return kMoaErr_NoErr;
}

/*
================
ClQuilSc::newVisList

Starts the visible list of a new query. When the stamp wraps around, every
quad's stamp is cleared so that no stamp of an old query can match.
================
*/
void ClQuilSc::newVisList() {
	visCount = 0;
	queryStamp++;
	if ( queryStamp == 0 ) {
		if ( quadStamps != nullptr ) {
			for ( int64_t i = 0; i <= static_cast<int64_t>( numQuads ); i++ ) {
				quadStamps[i] = 0;
			}
		}
		queryStamp = 1;
	}
}

/*
================
ClQuilSc::emitQuad

The rest of addToVisList, for a quad the running query has not emitted:
marks and records it, then builds its record with the host calls in their
fixed order, examining none of their codes. The host's operations are read
from its tables once a record.
================
*/
__attribute__( ( noinline ) ) void ClQuilSc::emitQuad( MoaLong quadID, MoaMmValue * resultList ) {
	quadStamps[quadID] = queryStamp;
	visCount++;
	if ( visCount < kVisListSize ) {
		visList[visCount] = quadID;
	}

	IMoaMmValue * mmValue = pMmValue;
	IMoaMmList * mmList = pMmList;
	const IMoaMmValueVtbl & values = *mmValue->vtbl;
	const IMoaMmListVtbl & lists = *mmList->vtbl;
	const QuadRec & quad = quadDB[quadID];

	MoaMmValue record = kVoidValue;
	lists.newPropList( mmList, &record );

	MoaMmValue value = kVoidValue;
	values.integerToValue( mmValue, quadID, &value );
	lists.appendProp( mmList, &record, &symID, &value );
	values.releaseValue( mmValue, &value );

	MoaMmValue corners = kVoidValue;
	lists.newList( mmList, &corners );
	float depthSum = 0.0f;

	const MoaLong vertices[4] = { quad.vertex1, quad.vertex2, quad.vertex3, quad.vertex4 };
	for ( int c = 0; c < 4; c++ ) {
		const MoaLong v = vertices[c];
		MoaMmValue point = kVoidValue;
		lists.newList( mmList, &point );

		const bool known = transVerts != nullptr && v >= 1 && v <= numVerts;
		if ( known && transVerts[v].w > 0.0f ) {
			const TransVertex & tv = transVerts[v];
			const float r = static_cast<float>( 1.0 / tv.w );
			const double stageX = static_cast<double>( r ) * tv.x * viewScale + viewH;
			const double stageY = static_cast<double>( r ) * tv.y * viewScale + viewV;
			value = kVoidValue;
			values.floatToValue( mmValue, stageX, &value );
			lists.appendToList( mmList, &point, &value );
			values.releaseValue( mmValue, &value );
			value = kVoidValue;
			values.floatToValue( mmValue, stageY, &value );
			lists.appendToList( mmList, &point, &value );
			values.releaseValue( mmValue, &value );
			depthSum = static_cast<float>( static_cast<double>( depthSum ) + tv.z );
		} else {
			lists.appendToList( mmList, &point, &zeroFloat );
			lists.appendToList( mmList, &point, &zeroFloat );
			depthSum = static_cast<float>( static_cast<double>( depthSum ) + kBehindCameraDepth );
		}

		lists.appendToList( mmList, &corners, &point );
		values.releaseValue( mmValue, &point );
	}
	lists.appendProp( mmList, &record, &symQuad, &corners );
	values.releaseValue( mmValue, &corners );

	const float meanScale = static_cast<float>( static_cast<double>( viewScale ) * 0.25 );
	const float depth = static_cast<float>( static_cast<double>( meanScale ) * depthSum );
	value = kVoidValue;
	values.floatToValue( mmValue, depth, &value );
	lists.appendProp( mmList, &record, &symDepth, &value );
	values.releaseValue( mmValue, &value );

	value = kVoidValue;
	values.integerToValue( mmValue, quad.membRef, &value );
	lists.appendProp( mmList, &record, &symMembRef, &value );
	values.releaseValue( mmValue, &value );

	lists.appendToList( mmList, resultList, &record );
	values.releaseValue( mmValue, &record );
}

/*
================
XCHGetQuadListByID

Emits quads max(s, 1) to min(s + n, numQuads), s first pulled down to
numQuads: n + 1 quads from s when the database allows. The end is computed
in 64 bits, so no start and count overflow.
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

	if ( start > self->numQuads ) {
		start = self->numQuads;
	}
	int64_t last = static_cast<int64_t>( start ) + count;
	if ( last > self->numQuads ) {
		last = self->numQuads;
	}
	const int64_t first = start < 1 ? 1 : start;

	mmList->vtbl->newList( mmList, &callInfo->resultValue );
	self->newVisList();
	for ( int64_t id = first; id <= last; id++ ) {
		self->addToVisList( static_cast<MoaLong>( id ), &callInfo->resultValue );
	}
	return kMoaErr_NoErr;
}
