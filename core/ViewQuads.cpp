/*
===============================================================================

	ViewCore: the quad database, the visible-quad list with its output quad
	records, and the query by quad ID range.

	The database is one host block: numQuads + 1 QuadRecs, then numQuads + 1
	query stamps. A quad whose stamp equals the running query's stamp has
	been emitted by that query, so the duplicate test costs one comparison
	whatever the number of quads, and a query allocates nothing for it.
	visList keeps the first 199 IDs of a query; visCount counts them all.

	Output quad record, handed to the door's sink as it is emitted:
		ID			the quad ID
		corners		four corners (stage x, stage y), in vertex1 .. vertex4
					order; a corner behind the camera, or on a vertex the
					model does not have, reads (0.0, 0.0) and is marked
		depth		viewScale times the mean of the corners' z' (1000000.0
					for a corner behind the camera)
		membRef		the quad's member reference, unchanged

===============================================================================
*/
#include "ViewCore.h"

constexpr float kBehindCameraDepth = 1000000.0f;

/*
================
ViewCore::SetQuadDB

The old database is gone before the new block is asked for; when the
allocator refuses, or the count is negative or too large to ask for, the
database stays empty.
================
*/
bool ViewCore::SetQuadDB( int32_t count, ViewQuadReader read, void * context ) {
	ViewCore * self = this;
	self->numQuads = 0;
	if ( self->quadDB != nullptr ) {
		allocator.freeBlock( allocator.context, self->quadDB );
		self->quadDB = nullptr;
	}
	self->quadStamps = nullptr;

	uint32_t bytes = 0;
	const int64_t records = static_cast<int64_t>( count ) + 1;
	if ( count < 0 || !ViewArrayBytes( records, sizeof( QuadRec ) + sizeof( uint32_t ), &bytes ) ) {
		return false;
	}
	void * block = allocator.allocate( allocator.context, bytes );
	if ( block == nullptr ) {
		return false;
	}
	self->quadDB = static_cast<QuadRec *>( block );
	self->quadStamps = reinterpret_cast<uint32_t *>( self->quadDB + records );
	for ( int64_t i = 0; i < records; i++ ) {
		self->quadStamps[i] = 0;
	}
	self->numQuads = count;

	for ( int32_t i = 1; i <= count; i++ ) {
		int32_t fields[5] = { 0, 0, 0, 0, 0 };
		read( context, i, fields );
		QuadRec & quad = self->quadDB[i];
		quad.vertex1 = fields[0];
		quad.vertex2 = fields[1];
		quad.vertex3 = fields[2];
		quad.vertex4 = fields[3];
		quad.membRef = fields[4];
	}
	return true;
}

/*
================
ViewCore::newVisList

Starts the visible list of a new query.
================
*/
void ViewCore::newVisList() {
	visCount = 0;
	if ( nextStamp() ) {
		transMark = 1;	// no quad is stamped transformed any more
	}
}

/*
================
ViewCore::nextStamp

Takes the next stamp. When the stamp wraps around, every quad's stamp is
cleared so that no stamp given before can match, and the result is true.
================
*/
bool ViewCore::nextStamp() {
	queryStamp++;
	if ( queryStamp != 0 ) {
		return false;
	}
	if ( quadStamps != nullptr ) {
		for ( int64_t i = 0; i <= static_cast<int64_t>( numQuads ); i++ ) {
			quadStamps[i] = 0;
		}
	}
	queryStamp = 1;
	return true;
}

/*
================
ViewCore::emitQuad

The rest of addToVisList, for a quad the running query has not emitted:
transforms its corners if no query has since the model or the camera
changed, marks and records it, then builds its record, in the sink's next
free slot when it offers one, else aside and handed to emit.
================
*/
__attribute__( ( noinline ) ) void ViewCore::emitQuad( int32_t quadID, ViewSink * resultList ) {
	const QuadRec & quad = quadDB[quadID];
	if ( !transAllFresh && quadStamps[quadID] < transMark ) {
		transformCorners( quad );
	}
	quadStamps[quadID] = queryStamp;
	visCount++;
	if ( visCount < kVisListSize ) {
		visList[visCount] = quadID;
	}

	// read before the record is written: a slot is the door's memory
	const int32_t vertices[4] = { quad.vertex1, quad.vertex2, quad.vertex3, quad.vertex4 };
	const int32_t membRef = quad.membRef;
	const TransVertex * const verts = transVerts;
	const int32_t known = verts != nullptr ? numVerts : 0;
	const double scale = viewScale;
	const double centreH = viewH;
	const double centreV = viewV;
	const float meanScale = static_cast<float>( scale * 0.25 );

	ViewQuad aside;
	const bool inPlace = resultList->next != resultList->end;
	ViewQuad & record = inPlace ? *resultList->next : aside;
	uint32_t behind = 0;
	float depthSum = 0.0f;
	for ( int c = 0; c < 4; c++ ) {
		const int32_t v = vertices[c];
		if ( v >= 1 && v <= known && verts[v].w > 0.0f ) {
			const TransVertex & tv = verts[v];
			const float r = static_cast<float>( 1.0 / tv.w );
			record.corners[c][0] = static_cast<double>( r ) * tv.x * scale + centreH;
			record.corners[c][1] = static_cast<double>( r ) * tv.y * scale + centreV;
			depthSum = static_cast<float>( static_cast<double>( depthSum ) + tv.z );
		} else {
			record.corners[c][0] = 0.0;
			record.corners[c][1] = 0.0;
			behind |= 1u << c;
			depthSum = static_cast<float>( static_cast<double>( depthSum ) + kBehindCameraDepth );
		}
	}
	record.id = quadID;
	record.membRef = membRef;
	record.depth = static_cast<float>( static_cast<double>( meanScale ) * depthSum );
	record.behind = behind;
	if ( inPlace ) {
		resultList->next++;
	} else {
		resultList->emit( resultList, record );
	}
}

/*
================
ViewCore::GetQuadListByID

Emits quads max(s, 1) to min(s + n, numQuads), s first pulled down to
numQuads: n + 1 quads from s when the database allows. The end is computed
in 64 bits, so no start and count overflow.
================
*/
void ViewCore::GetQuadListByID( int32_t start, int32_t count, ViewSink * resultList ) {
	ViewCore * self = this;
	if ( start > self->numQuads ) {
		start = self->numQuads;
	}
	int64_t last = static_cast<int64_t>( start ) + count;
	if ( last > self->numQuads ) {
		last = self->numQuads;
	}
	const int64_t first = start < 1 ? 1 : start;

	self->newVisList();
	if ( first <= last ) {
		self->transformQuads( static_cast<int32_t>( first ), static_cast<int32_t>( last ) );
	}
	for ( int64_t id = first; id <= last; id++ ) {
		self->addToVisList( static_cast<int32_t>( id ), resultList );
	}
}
