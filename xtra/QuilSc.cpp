/*
===============================================================================

	ClQuilSc: view-object lifecycle, the message table, Call and its dispatch,
	the camera handlers, the view matrix and the vertex model. The vertex
	transform itself is in QuilScTransform.cpp.

	Every stored number is single precision. Products and sums are formed in
	double precision and rounded to single precision exactly where noted;
	the whole module is built without fused multiply-add, and sine, cosine
	and tangent come from XtraMath, so every build gives the same bits.

	Before `new` has completed, the camera, the projection constants and
	transformMx are all zero: every transformed vertex then has w' = 0 and
	reads as behind the camera, so a query on such an object is harmless.

===============================================================================
*/
#include "QuilSc.h"
#include "QuilScHandlers.h"
#include "QulXTR.h"
#include "XtraFpEnv.h"
#include "XtraMath.h"
#include "../host/MoaDrPlayer.h"
#include "../host/MoaIds.h"

#include <cstring>
#include <iterator>

// the message table: the plug-in's name, then each method's lines
#define QUILSC_MSG_LINES( method, name, lead, line ) lead line "\n"
const char ClQuilSc_MsgTable[] = QUILSC_XTRA_LINE "\n" QUILSC_METHODS( QUILSC_MSG_LINES );
#undef QUILSC_MSG_LINES

const ClQuilSc_IMoaMmXScriptVtbl ClQuilSc_IMoaMmXScript_Vtbl = {
	XtraQueryInterface<ClQuilSc_IMoaMmXScript>,
	XtraAddRef<ClQuilSc_IMoaMmXScript>,
	XtraRelease<ClQuilSc_IMoaMmXScript>,
	ClQuilSc_Call,
#define QUILSC_HANDLER_ENTRY( method, name, lead, line ) XCH##method,
	QUILSC_HANDLER_METHODS( QUILSC_HANDLER_ENTRY )
#undef QUILSC_HANDLER_ENTRY
};

static const MoaMmValue kVoidValue = { 0, 0 };

/*
================
ClQuilSc_HasArg / ClQuilSc_Arg / ClQuilSc_IntegerArg / ClQuilSc_FloatArg

A conversion goes into a local of its own and reaches *out only when the
host says it succeeded: a host may answer success without writing it, and
what it leaves in a failed conversion's output is its own affair.
================
*/
bool ClQuilSc_HasArg( const MoaMmCallInfo * callInfo, MoaLong i ) {
	return callInfo->pArgs != nullptr && i >= 0 && i < callInfo->nargs;
}

const MoaMmValue * ClQuilSc_Arg( const MoaMmCallInfo * callInfo, MoaLong i ) {
	return ClQuilSc_HasArg( callInfo, i ) ? &callInfo->pArgs[i] : nullptr;
}

MoaError ClQuilSc_IntegerArg( IMoaMmValue * mmValue, const MoaMmCallInfo * callInfo, MoaLong i, MoaLong * out ) {
	if ( !ClQuilSc_HasArg( callInfo, i ) ) {
		return kXtraErr_MissingArg;
	}
	MoaLong value = 0;
	const MoaError err = mmValue->vtbl->valueToInteger( mmValue, &callInfo->pArgs[i], &value );
	if ( err == kMoaErr_NoErr ) {
		*out = value;
	}
	return err;
}

MoaError ClQuilSc_FloatArg( IMoaMmValue * mmValue, const MoaMmCallInfo * callInfo, MoaLong i, double * out ) {
	if ( !ClQuilSc_HasArg( callInfo, i ) ) {
		return kXtraErr_MissingArg;
	}
	double value = 0.0;
	const MoaError err = mmValue->vtbl->valueToFloat( mmValue, &callInfo->pArgs[i], &value );
	if ( err == kMoaErr_NoErr ) {
		*out = value;
	}
	return err;
}

/*
================
ClQuilSc_ArrayBytes
================
*/
bool ClQuilSc_ArrayBytes( int64_t elements, MoaUlong elementSize, MoaUlong * bytes ) {
	constexpr uint64_t kMaxRequest = 0xFFFFFFFFu;
	if ( elements < 0 ) {
		return false;
	}
	if ( elementSize != 0 && static_cast<uint64_t>( elements ) > kMaxRequest / elementSize ) {
		return false;
	}
	*bytes = static_cast<MoaUlong>( static_cast<uint64_t>( elements ) * elementSize );
	return true;
}

/*
================
ReadFloatArgs

Reads arguments 1 to count into fields, one at a time: each field is stored
as soon as its own argument converts, so a failure (a missing argument
too) leaves the earlier ones written and this one and the later ones
untouched.
================
*/
static MoaError ReadFloatArgs( ClQuilSc * self, const MoaMmCallInfo * callInfo, float * const * fields, int count ) {
	for ( int i = 0; i < count; i++ ) {
		double value = 0.0;
		const MoaError err = ClQuilSc_FloatArg( self->pMmValue, callInfo, i + 1, &value );
		if ( err != kMoaErr_NoErr ) {
			return err;
		}
		*fields[i] = static_cast<float>( value );
	}
	return kMoaErr_NoErr;
}

/*
================
MoaCreate_ClQuilSc

The host's record may hold anything beyond its header: destruction gives
back the blocks and the cached values only once creation has made them. A
stage step that answers success with a null interface has failed.
================
*/
__attribute__( ( noinline ) ) static MoaError CreateRecord( void * instance ) {
	ClQuilSc * self = static_cast<ClQuilSc *>( instance );
	IMoaCallback * callback = self->header.pCallback;

	self->cachedValuesMade = 0;
	self->blocksMade = 0;

	void * out = nullptr;
	callback->vtbl->QueryInterface( callback, &IID_IMoaMmValue, &out );
	self->pMmValue = static_cast<IMoaMmValue *>( out );
	out = nullptr;
	callback->vtbl->QueryInterface( callback, &IID_IMoaMmList, &out );
	self->pMmList = static_cast<IMoaMmList *>( out );
	if ( self->pMmValue == nullptr || self->pMmList == nullptr ) {
		return kMoaErr_NoInterface;
	}

	self->modelVerts = nullptr;
	self->transVerts = nullptr;
	self->quadDB = nullptr;
	self->gridTable = nullptr;
	self->blocksMade = 1;
	self->numVerts = 0;
	self->numQuads = 0;
	self->dimx = 0;
	self->dimy = 0;
	self->numRaysPerView = 0;
	self->verticesScale = 0.0f;

	// defined values until `new` sets them
	self->alpha = self->near = self->far = 0.0f;
	self->phi = self->theta = self->psi = 0.0f;
	self->a = self->b = self->h = 0.0f;
	self->projScaleX = self->projScaleY = 0.0f;
	self->projDepthScale = self->projDepthOffset = self->projW = 0.0f;
	for ( int i = 0; i < 16; i++ ) {
		self->transformMx[i] = 0.0f;
	}
	self->rayCellX = self->rayCellY = 0;
	self->viewCellX = self->viewCellY = 0;
	self->rayAngleStep = 0.0f;
	self->visCount = 0;
	self->gridTableDimx = 0;
	self->gridTableDimy = 0;
	self->queryStamp = 1;  // never 0: cleared stamps never match a query
	self->quadStamps = nullptr;
	for ( int i = 0; i < 16; i++ ) {
		self->transMx[i] = 0.0f;
	}
	self->transMark = 1;
	self->transAllFresh = 1;  // no vertex to transform

	IMoaDrPlayer * player = nullptr;
	IMoaDrMovie * movie = nullptr;
	IMoaDrStage * stage = nullptr;
	MoaError result = kMoaErr_NoErr;
	bool makeValues = true;

	out = nullptr;
	callback->vtbl->QueryInterface( callback, &IID_IMoaDrPlayer, &out );
	player = static_cast<IMoaDrPlayer *>( out );
	if ( player == nullptr ) {
		// no stage to read: the image is centred on the stage origin
		self->viewH = 0.0f;
		self->viewV = 0.0f;
		self->viewScale = 1.0f;
	} else {
		MoaRect rect = { 0, 0, 0, 0 };
		result = player->vtbl->currentMovie( player, &movie );
		if ( result != kMoaErr_NoErr ) {
			movie = nullptr;
		} else if ( movie == nullptr ) {
			result = kMoaErr_NoInterface;
		}
		if ( result == kMoaErr_NoErr ) {
			result = movie->vtbl->movieStage( movie, &stage );
			if ( result != kMoaErr_NoErr ) {
				stage = nullptr;
			} else if ( stage == nullptr ) {
				result = kMoaErr_NoInterface;
			}
		}
		if ( result == kMoaErr_NoErr ) {
			result = stage->vtbl->stageRect( stage, &rect );
		}
		if ( result == kMoaErr_NoErr ) {
			// the differences of two 32-bit edges need 33 bits, their halves
			// fit 32: converted from 32 bits, the rounding is the SSE unit's
			const int64_t width = static_cast<int64_t>( rect.right ) - rect.left;
			const int64_t height = static_cast<int64_t>( rect.bottom ) - rect.top;
			self->viewH = static_cast<float>( static_cast<int32_t>( width / 2 ) );
			self->viewV = static_cast<float>( static_cast<int32_t>( height / 2 ) );
			self->viewScale = 1.0f;
		} else {
			makeValues = false;
		}
	}

	if ( makeValues ) {
		IMoaMmValue * mmValue = self->pMmValue;
		self->zeroFloat = kVoidValue;
		self->symID = kVoidValue;
		self->symQuad = kVoidValue;
		self->symMembRef = kVoidValue;
		self->symDepth = kVoidValue;
		// one bit for each value the host made: only those are released
		MoaBool made = 0;
		if ( mmValue->vtbl->floatToValue( mmValue, 0.0, &self->zeroFloat ) == kMoaErr_NoErr ) {
			made |= 1;
		}
		// made in this order: #ID, #quad, #membRef, #depth
		const char * const names[4] = { kQuilScRecordKeys[kKeyID], kQuilScRecordKeys[kKeyQuad], kQuilScRecordKeys[kKeyMembRef], kQuilScRecordKeys[kKeyDepth] };
		MoaMmValue * const values[4] = { &self->symID, &self->symQuad, &self->symMembRef, &self->symDepth };
		for ( int i = 0; i < 4; i++ ) {
			MoaMmSymbol symbol = 0;
			mmValue->vtbl->symbolFromString( mmValue, names[i], &symbol );
			if ( mmValue->vtbl->symbolToValue( mmValue, symbol, values[i] ) == kMoaErr_NoErr ) {
				made |= static_cast<MoaBool>( 2 << i );
			}
		}
		self->cachedValuesMade = made;
	}

	if ( stage != nullptr ) {
		stage->vtbl->Release( stage );
	}
	if ( movie != nullptr ) {
		movie->vtbl->Release( movie );
	}
	if ( player != nullptr ) {
		player->vtbl->Release( player );
	}
	return result;
}

MoaError MOA_CALL MoaCreate_ClQuilSc( void * instance ) {
	return XtraFpGuarded( CreateRecord, instance );
}

/*
================
MoaDestroy_ClQuilSc
================
*/
__attribute__( ( noinline ) ) static void DestroyRecord( void * instance ) {
	ClQuilSc * self = static_cast<ClQuilSc *>( instance );
	IMoaCalloc * calloc = self->header.pCalloc;

	void ** const blocks[4] = {
		reinterpret_cast<void **>( &self->modelVerts ),
		reinterpret_cast<void **>( &self->transVerts ),
		reinterpret_cast<void **>( &self->quadDB ),
		reinterpret_cast<void **>( &self->gridTable )
	};
	for ( int i = 0; i < 4 && self->blocksMade; i++ ) {
		if ( *blocks[i] != nullptr ) {
			calloc->vtbl->freeBlock( calloc, *blocks[i] );
			*blocks[i] = nullptr;
		}
	}
	self->quadStamps = nullptr;	 // lived inside the quadDB block

	if ( self->pMmList != nullptr ) {
		self->pMmList->vtbl->Release( self->pMmList );
		self->pMmList = nullptr;
	}
	if ( self->pMmValue != nullptr ) {
		IMoaMmValue * mmValue = self->pMmValue;
		MoaMmValue * const cached[5] = { &self->zeroFloat, &self->symID, &self->symQuad, &self->symMembRef, &self->symDepth };
		for ( int i = 0; i < 5; i++ ) {
			if ( ( self->cachedValuesMade >> i ) & 1 ) {
				mmValue->vtbl->releaseValue( mmValue, cached[i] );
			}
		}
		self->cachedValuesMade = 0;
		mmValue->vtbl->Release( mmValue );
		self->pMmValue = nullptr;
	}
}

void MOA_CALL MoaDestroy_ClQuilSc( void * instance ) {
	XtraFpGuarded( DestroyRecord, instance );
}

/*
================
Build_ClQuilSc_IMoaMmXScript
================
*/
MoaError MOA_CALL Build_ClQuilSc_IMoaMmXScript( void * instance, void ** out ) {
	return XtraInterface_Build( instance, &ClQuilSc_IMoaMmXScript_GuardedVtbl, out );
}

/*
================
ClQuilSc_IMoaMmXScript_GuardedVtbl

The table the host is given: Call and every handler slot run the slot of
ClQuilSc_IMoaMmXScript_Vtbl under the module's floating-point environment.
QueryInterface, AddRef and Release do no floating point; a Release that lets
the host destroy the object reaches MoaDestroy_ClQuilSc, itself guarded.
================
*/
template< MoaError ( MOA_CALL * ClQuilSc_IMoaMmXScriptVtbl::*slot )( ClQuilSc_IMoaMmXScript *, MoaMmCallInfo * ) >
static MoaError MOA_CALL GuardedSlot( ClQuilSc_IMoaMmXScript * self, MoaMmCallInfo * callInfo ) {
	return XtraFpGuarded( ClQuilSc_IMoaMmXScript_Vtbl.*slot, self, callInfo );
}

const ClQuilSc_IMoaMmXScriptVtbl ClQuilSc_IMoaMmXScript_GuardedVtbl = {
	XtraQueryInterface<ClQuilSc_IMoaMmXScript>,
	XtraAddRef<ClQuilSc_IMoaMmXScript>,
	XtraRelease<ClQuilSc_IMoaMmXScript>,
	GuardedSlot<&ClQuilSc_IMoaMmXScriptVtbl::Call>,
	GuardedSlot<&ClQuilSc_IMoaMmXScriptVtbl::XCHNewViewAndPos>,
	GuardedSlot<&ClQuilSc_IMoaMmXScriptVtbl::XCHSetPortParameters>,
	GuardedSlot<&ClQuilSc_IMoaMmXScriptVtbl::XCHSetModelVertices>,
	GuardedSlot<&ClQuilSc_IMoaMmXScriptVtbl::XCHSetQuadDB>,
	GuardedSlot<&ClQuilSc_IMoaMmXScriptVtbl::XCHGetQuadList>,
	GuardedSlot<&ClQuilSc_IMoaMmXScriptVtbl::XCHGetQuadListByID>,
	GuardedSlot<&ClQuilSc_IMoaMmXScriptVtbl::XCHSetGridParameters>,
	GuardedSlot<&ClQuilSc_IMoaMmXScriptVtbl::XCHSetGridLookUpTable>
};

/*
================
ClQuilSc::CalcTransformMx

The four products of the view direction and the brackets of (0,2), (1,0)
and (1,2) are rounded once and reused; the bracket of (0,0) stays in double
wherever it occurs. Sums are taken left to right as the entries read.
================
*/
void ClQuilSc::CalcTransformMx() {
	const float cPhi = static_cast<float>( XtraCos( phi ) );
	const float sPhi = static_cast<float>( XtraSin( phi ) );
	const float cTheta = static_cast<float>( XtraCos( theta ) );
	const float sTheta = static_cast<float>( XtraSin( theta ) );
	const float cPsi = static_cast<float>( XtraCos( psi ) );
	const float sPsi = static_cast<float>( XtraSin( psi ) );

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

/*
================
NewHandler

`new`: the whole camera and projection, then the matrix. Vertices stored
before stay as they were until the camera moves or the model is set.
================
*/
static MoaError NewHandler( ClQuilSc * self, const MoaMmCallInfo * callInfo ) {
	float * const fields[] = { &self->alpha, &self->near, &self->far, &self->phi, &self->theta, &self->psi, &self->a, &self->b, &self->h };
	static_assert( std::size( fields ) == kQuilScMethods[kSelNew].declaredArgs );
	const MoaError err = ReadFloatArgs( self, callInfo, fields, kQuilScMethods[kSelNew].declaredArgs );
	if ( err != kMoaErr_NoErr ) {
		return err;
	}

	const float halfAlpha = static_cast<float>( static_cast<double>( self->alpha ) * 0.5 );
	const float t = static_cast<float>( XtraTan( halfAlpha ) );
	const double nearD = self->near;
	const double farD = self->far;
	self->projScaleX = static_cast<float>( 1.0 / t );
	self->projScaleY = self->projScaleX;
	self->projDepthScale = static_cast<float>( ( farD + nearD ) / ( farD - nearD ) );
	self->projDepthOffset = static_cast<float>( ( 2.0 * farD * nearD ) / ( farD - nearD ) );
	self->projW = -1.0f;
	self->CalcTransformMx();
	return kMoaErr_NoErr;
}

/*
================
ClQuilSc_Call

Selectors past the table, negative ones included, are answered with 0 and
touch nothing. The handlers are reached through the interface's own slots.
================
*/
MoaError MOA_CALL ClQuilSc_Call( ClQuilSc_IMoaMmXScript * iface, MoaMmCallInfo * callInfo ) {
	const MoaUlong selector = static_cast<MoaUlong>( callInfo->methodSelector );
	if ( selector >= static_cast<MoaUlong>( kNumSelectors ) ) {
		return kMoaErr_NoErr;
	}
	const ClQuilSc_IMoaMmXScriptVtbl * vtbl = iface->vtbl;
	switch ( static_cast<QuilScSelector>( selector ) ) {
		case kSelNew: return NewHandler( iface->owner, callInfo );
		case kSelForget: return kMoaErr_NoErr;
#define QUILSC_HANDLER_CASE( method, name, lead, line ) \
	case kSel##method: return vtbl->XCH##method( iface, callInfo );
			QUILSC_HANDLER_METHODS( QUILSC_HANDLER_CASE )
#undef QUILSC_HANDLER_CASE
		default: break;
	}
	return kMoaErr_NoErr;
}

/*
================
XCHNewViewAndPos

A failed conversion leaves the matrix and the transformed vertices on the
previous camera, although the camera fields read so far hold new values.
The vertices follow the new matrix as queries need them (transformLater).
================
*/
MoaError MOA_CALL XCHNewViewAndPos( ClQuilSc_IMoaMmXScript * iface, MoaMmCallInfo * callInfo ) {
	ClQuilSc * self = iface->owner;
	float * const fields[] = { &self->phi, &self->theta, &self->psi, &self->a, &self->b, &self->h };
	static_assert( std::size( fields ) == kQuilScMethods[kSelNewViewAndPos].declaredArgs );
	const MoaError err = ReadFloatArgs( self, callInfo, fields, kQuilScMethods[kSelNewViewAndPos].declaredArgs );
	if ( err != kMoaErr_NoErr ) {
		return err;
	}
	self->CalcTransformMx();
	self->transformLater();
	return kMoaErr_NoErr;
}

/*
================
XCHSetPortParameters
================
*/
MoaError MOA_CALL XCHSetPortParameters( ClQuilSc_IMoaMmXScript * iface, MoaMmCallInfo * callInfo ) {
	ClQuilSc * self = iface->owner;
	float * const fields[] = { &self->viewH, &self->viewV, &self->viewScale };
	static_assert( std::size( fields ) == kQuilScMethods[kSelSetPortParameters].declaredArgs );
	return ReadFloatArgs( self, callInfo, fields, kQuilScMethods[kSelSetPortParameters].declaredArgs );
}

/*
================
XCHSetModelVertices

The old model is gone before the new blocks are asked for, so when the
allocator refuses, the object holds an empty model; a first block obtained
before a refusal stays attached, unused, until the next model or the end.
A negative count, or one whose arrays the allocator could not be asked
for, is refused the same way before anything is allocated.
A coordinate that cannot be read is 0.0, and so is every coordinate of a
vertex that cannot be fetched.
================
*/
MoaError MOA_CALL XCHSetModelVertices( ClQuilSc_IMoaMmXScript * iface, MoaMmCallInfo * callInfo ) {
	ClQuilSc * self = iface->owner;
	IMoaMmValue * mmValue = self->pMmValue;
	IMoaMmList * mmList = self->pMmList;
	IMoaCalloc * calloc = self->header.pCalloc;

	const MoaMmValue * list = ClQuilSc_Arg( callInfo, 1 );
	const MoaLong n = ClQuilSc_HasArg( callInfo, 1 ) ? mmList->vtbl->countElements( mmList, list ) : 0;

	self->numVerts = 0;
	if ( self->modelVerts != nullptr ) {
		calloc->vtbl->freeBlock( calloc, self->modelVerts );
		self->modelVerts = nullptr;
	}
	if ( self->transVerts != nullptr ) {
		calloc->vtbl->freeBlock( calloc, self->transVerts );
		self->transVerts = nullptr;
	}

	MoaUlong modelBytes = 0;
	MoaUlong transBytes = 0;
	const int64_t elements = static_cast<int64_t>( n ) + 1;
	if ( n < 0 || !ClQuilSc_ArrayBytes( elements, sizeof( ModelVertex ), &modelBytes ) ||
		!ClQuilSc_ArrayBytes( elements, sizeof( TransVertex ), &transBytes ) ) {
		return kMoaErr_NoErr;
	}
	self->modelVerts = static_cast<ModelVertex *>( calloc->vtbl->allocate( calloc, modelBytes ) );
	if ( self->modelVerts == nullptr ) {
		return kMoaErr_NoErr;
	}
	self->transVerts = static_cast<TransVertex *>( calloc->vtbl->allocate( calloc, transBytes ) );
	if ( self->transVerts == nullptr ) {
		return kMoaErr_NoErr;
	}
	self->numVerts = n;

	// a failed getAt made nothing: its output is neither read nor released
	for ( MoaLong i = 1; i <= n; i++ ) {
		MoaMmValue vertex = kVoidValue;
		float coords[3] = { 0.0f, 0.0f, 0.0f };
		if ( mmList->vtbl->getAt( mmList, list, i, &vertex ) == kMoaErr_NoErr ) {
			for ( int k = 0; k < 3; k++ ) {
				MoaMmValue item = kVoidValue;
				if ( mmList->vtbl->getAt( mmList, &vertex, k + 1, &item ) != kMoaErr_NoErr ) {
					continue;
				}
				double value = 0.0;
				if ( mmValue->vtbl->valueToFloat( mmValue, &item, &value ) == kMoaErr_NoErr ) {
					coords[k] = static_cast<float>( value );
				}
				mmValue->vtbl->releaseValue( mmValue, &item );
			}
			mmValue->vtbl->releaseValue( mmValue, &vertex );
		}
		self->modelVerts[i].x = coords[0];
		self->modelVerts[i].y = coords[1];
		self->modelVerts[i].z = coords[2];
	}

	self->transformLater();
	return kMoaErr_NoErr;
}
