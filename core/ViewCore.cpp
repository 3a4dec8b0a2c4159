/*
===============================================================================

	ViewCore: creation defaults, the camera and projection, the view matrix
	and the vertex model. The vertex transform itself is in
	ViewTransform.cpp, the quads in ViewQuads.cpp, the grid in
	ViewGrid.cpp.

	Every stored number is single precision. Products and sums are formed in
	double precision and rounded to single precision exactly where noted;
	the whole core is built without fused multiply-add, and sine, cosine
	and tangent come from ExactTrig, so every build gives the same bits.

	Before `new` has completed, the camera, the projection constants and
	transformMx are all zero: every transformed vertex then has w' = 0 and
	reads as behind the camera, so a query on such an object is harmless.

===============================================================================
*/
#include "ViewCore.h"
#include "ExactTrig.h"

/*
================
ViewArrayBytes
================
*/
bool ViewArrayBytes( int64_t elements, uint32_t elementSize, uint32_t * bytes ) {
	constexpr uint64_t kMaxRequest = 0xFFFFFFFFu;
	if ( elements < 0 ) {
		return false;
	}
	if ( elementSize != 0 && static_cast<uint64_t>( elements ) > kMaxRequest / elementSize ) {
		return false;
	}
	*bytes = static_cast<uint32_t>( static_cast<uint64_t>( elements ) * elementSize );
	return true;
}

/*
================
ViewCore::InitCore

No model, no database, no grid; the camera, the projection and the matrix
zero until `new` sets them. The stage mapping is the door's to set.
================
*/
void ViewCore::InitCore( const ViewAllocator & blocks ) {
	allocator = blocks;
	modelVerts = nullptr;
	transVerts = nullptr;
	quadDB = nullptr;
	gridTable = nullptr;
	numVerts = 0;
	numQuads = 0;
	dimx = 0;
	dimy = 0;
	numRaysPerView = 0;
	verticesScale = 0.0f;

	// defined values until `new` sets them
	alpha = near = far = 0.0f;
	phi = theta = psi = 0.0f;
	a = b = h = 0.0f;
	projScaleX = projScaleY = 0.0f;
	projDepthScale = projDepthOffset = projW = 0.0f;
	for ( int i = 0; i < 16; i++ ) {
		transformMx[i] = 0.0f;
	}
	rayCellX = rayCellY = 0;
	viewCellX = viewCellY = 0;
	rayAngleStep = 0.0f;
	visCount = 0;
	gridTableDimx = 0;
	gridTableDimy = 0;
	queryStamp = 1;	 // never 0: cleared stamps never match a query
	quadStamps = nullptr;
	for ( int i = 0; i < 16; i++ ) {
		transMx[i] = 0.0f;
	}
	transMark = 1;
	transAllFresh = 1;	// no vertex to transform
	cornerKernel = 0;	// chosen when the vertices go stale
}

/*
================
ViewCore::FreeBlocks
================
*/
void ViewCore::FreeBlocks() {
	void ** const blocks[4] = {
		reinterpret_cast<void **>( &modelVerts ),
		reinterpret_cast<void **>( &transVerts ),
		reinterpret_cast<void **>( &quadDB ),
		reinterpret_cast<void **>( &gridTable )
	};
	for ( int i = 0; i < 4; i++ ) {
		if ( *blocks[i] != nullptr ) {
			allocator.freeBlock( allocator.context, *blocks[i] );
			*blocks[i] = nullptr;
		}
	}
	quadStamps = nullptr;  // lived inside the quadDB block
}

/*
================
ViewCore::CalcTransformMx

The four products of the view direction and the brackets of (0,2), (1,0)
and (1,2) are rounded once and reused; the bracket of (0,0) stays in double
wherever it occurs. Sums are taken left to right as the entries read.
================
*/
void ViewCore::CalcTransformMx() {
	const float cPhi = static_cast<float>( ExactCos( phi ) );
	const float sPhi = static_cast<float>( ExactSin( phi ) );
	const float cTheta = static_cast<float>( ExactCos( theta ) );
	const float sTheta = static_cast<float>( ExactSin( theta ) );
	const float cPsi = static_cast<float>( ExactCos( psi ) );
	const float sPsi = static_cast<float>( ExactSin( psi ) );

	const float cThetaSPhi = static_cast<float>( static_cast<double>( cTheta ) * sPhi );
	const float sThetaCPhi = static_cast<float>( static_cast<double>( sTheta ) * cPhi );
	const float cThetaCPhi = static_cast<float>( static_cast<double>( cTheta ) * cPhi );
	const float sThetaSPhi = static_cast<float>( static_cast<double>( sTheta ) * sPhi );

	const double right0 = static_cast<double>( cPhi ) * cPsi + static_cast<double>( sPsi ) * sThetaSPhi;
	const float right2 = static_cast<float>( static_cast<double>( sPsi ) * sThetaCPhi - static_cast<double>( cPsi ) * sPhi );
	const float down0 = static_cast<float>( static_cast<double>( sThetaSPhi ) * cPsi - static_cast<double>( sPsi ) * cPhi );
	const float down2 = static_cast<float>( static_cast<double>( cPsi ) * sThetaCPhi + static_cast<double>( sPsi ) * sPhi );

	const double sx = projScaleX;
	const double sy = projScaleY;
	const double sz = projDepthScale;
	const double sw = projW;
	const double ca = a;
	const double cb = b;
	const double ch = h;

	float * m = transformMx;
	m[0] = static_cast<float>( sx * right0 );
	m[1] = static_cast<float>( -sx * cTheta * sPsi );
	m[2] = static_cast<float>( sx * right2 );
	m[3] = static_cast<float>( sx * ( ch * cTheta * sPsi - ca * right0 - cb * right2 ) );

	m[4] = static_cast<float>( sy * down0 );
	m[5] = static_cast<float>( -sy * cTheta * cPsi );
	m[6] = static_cast<float>( sy * down2 );
	m[7] = static_cast<float>( sy * ( ca * ( static_cast<double>( sPsi ) * cPhi - static_cast<double>( sThetaSPhi ) * cPsi ) + ch * cTheta * cPsi - cb * down2 ) );

	const double eyeAlongView = ch * sTheta + ca * cThetaSPhi + cb * cThetaCPhi;

	m[8] = static_cast<float>( -sz * cThetaSPhi );
	m[9] = static_cast<float>( -sz * sTheta );
	m[10] = static_cast<float>( -sz * cThetaCPhi );
	m[11] = static_cast<float>( sz * eyeAlongView + projDepthOffset );

	m[12] = static_cast<float>( -sw * cThetaSPhi );
	m[13] = static_cast<float>( -sw * sTheta );
	m[14] = static_cast<float>( -sw * cThetaCPhi );
	m[15] = static_cast<float>( sw * eyeAlongView );
}

// the first count of values into fields, in order
static void StoreFloats( float * const * fields, const float * values, int count ) {
	for ( int i = 0; i < count; i++ ) {
		*fields[i] = values[i];
	}
}

/*
================
ViewCore::New

`new`: the whole camera and projection, then the matrix. Vertices stored
before stay as they were until the camera moves or the model is set.
================
*/
bool ViewCore::New( const float * values, int count ) {
	float * const fields[kNewArgs] = { &alpha, &near, &far, &phi, &theta, &psi, &a, &b, &h };
	StoreFloats( fields, values, count < kNewArgs ? count : kNewArgs );
	if ( count < kNewArgs ) {
		return false;
	}

	const float halfAlpha = static_cast<float>( static_cast<double>( alpha ) * 0.5 );
	const float t = static_cast<float>( ExactTan( halfAlpha ) );
	const double nearD = near;
	const double farD = far;
	projScaleX = static_cast<float>( 1.0 / t );
	projScaleY = projScaleX;
	projDepthScale = static_cast<float>( ( farD + nearD ) / ( farD - nearD ) );
	projDepthOffset = static_cast<float>( ( 2.0 * farD * nearD ) / ( farD - nearD ) );
	projW = -1.0f;
	CalcTransformMx();
	return true;
}

/*
================
ViewCore::NewViewAndPos

With fewer than six values the matrix and the transformed vertices stay
on the previous camera, although the camera fields given hold new values.
The vertices follow the new matrix as queries need them (transformLater).
================
*/
bool ViewCore::NewViewAndPos( const float * values, int count ) {
	float * const fields[kNewViewAndPosArgs] = { &phi, &theta, &psi, &a, &b, &h };
	StoreFloats( fields, values, count < kNewViewAndPosArgs ? count : kNewViewAndPosArgs );
	if ( count < kNewViewAndPosArgs ) {
		return false;
	}
	CalcTransformMx();
	transformLater();
	return true;
}

/*
================
ViewCore::SetPortParameters
================
*/
void ViewCore::SetPortParameters( const float * values, int count ) {
	float * const fields[kPortParameterArgs] = { &viewH, &viewV, &viewScale };
	StoreFloats( fields, values, count < kPortParameterArgs ? count : kPortParameterArgs );
}

/*
================
ViewCore::SetModelVertices

The old model is gone before the new blocks are asked for, so when the
allocator refuses, the object holds an empty model; a first block obtained
before a refusal stays attached, unused, until the next model or the end.
A negative count, or one whose arrays the allocator could not be asked
for, is refused the same way before anything is allocated.
================
*/
bool ViewCore::SetModelVertices( int32_t n, ViewVertexReader read, void * context ) {
	numVerts = 0;
	if ( modelVerts != nullptr ) {
		allocator.freeBlock( allocator.context, modelVerts );
		modelVerts = nullptr;
	}
	if ( transVerts != nullptr ) {
		allocator.freeBlock( allocator.context, transVerts );
		transVerts = nullptr;
	}

	uint32_t modelBytes = 0;
	uint32_t transBytes = 0;
	const int64_t elements = static_cast<int64_t>( n ) + 1;
	if ( n < 0 || !ViewArrayBytes( elements, sizeof( ModelVertex ), &modelBytes ) ||
		!ViewArrayBytes( elements, sizeof( TransVertex ), &transBytes ) ) {
		return false;
	}
	modelVerts = static_cast<ModelVertex *>( allocator.allocate( allocator.context, modelBytes ) );
	if ( modelVerts == nullptr ) {
		return false;
	}
	transVerts = static_cast<TransVertex *>( allocator.allocate( allocator.context, transBytes ) );
	if ( transVerts == nullptr ) {
		return false;
	}
	numVerts = n;

	for ( int32_t i = 1; i <= n; i++ ) {
		float coords[3] = { 0.0f, 0.0f, 0.0f };
		read( context, i, coords );
		modelVerts[i].x = coords[0];
		modelVerts[i].y = coords[1];
		modelVerts[i].z = coords[2];
	}

	transformLater();
	return true;
}
