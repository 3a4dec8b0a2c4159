/*
===============================================================================

	ClQuilSc: view-object lifecycle, the camera handlers and the vertex
	model, as the host delivers them: each handler converts the host's
	values and hands plain numbers to the view object's core
	(core/ViewCore.cpp), which computes everything.

===============================================================================
*/
#include "QuilSc.h"
#include "QuilScHandlers.h"
#include "QulXTR.h"
#include "../core/FpEnv.h"
#include "../host/MoaDrPlayer.h"
#include "../host/MoaIds.h"

static const MoaMmValue kVoidValue = { 0, 0 };

// the core's blocks come from the host's allocator of the record
static void * HostAllocate( void * context, MoaUlong bytes ) {
	IMoaCalloc * calloc = static_cast<IMoaCalloc *>( context );
	return calloc->vtbl->allocate( calloc, bytes );
}

static void HostFreeBlock( void * context, void * block ) {
	IMoaCalloc * calloc = static_cast<IMoaCalloc *>( context );
	calloc->vtbl->freeBlock( calloc, block );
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

	self->InitCore( ViewAllocator{ HostAllocate, HostFreeBlock, self->header.pCalloc } );
	self->blocksMade = 1;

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
		mmValue->vtbl->floatToValue( mmValue, 0.0, &self->zeroFloat );
		// made in this order: #ID, #quad, #membRef, #depth
		const char * const names[4] = { kQuilScRecordKeys[kKeyID], kQuilScRecordKeys[kKeyQuad], kQuilScRecordKeys[kKeyMembRef], kQuilScRecordKeys[kKeyDepth] };
		MoaMmValue * const values[4] = { &self->symID, &self->symQuad, &self->symMembRef, &self->symDepth };
		for ( int i = 0; i < 4; i++ ) {
			MoaMmSymbol symbol = 0;
			mmValue->vtbl->symbolFromString( mmValue, names[i], &symbol );
			mmValue->vtbl->symbolToValue( mmValue, symbol, values[i] );
		}
		self->cachedValuesMade = 1;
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
	return FpGuarded( CreateRecord, instance );
}

/*
================
MoaDestroy_ClQuilSc
================
*/
__attribute__( ( noinline ) ) static void DestroyRecord( void * instance ) {
	ClQuilSc * self = static_cast<ClQuilSc *>( instance );
	if ( self->blocksMade ) {
		self->FreeBlocks();
	}

	if ( self->pMmList != nullptr ) {
		self->pMmList->vtbl->Release( self->pMmList );
		self->pMmList = nullptr;
	}
	if ( self->pMmValue != nullptr ) {
		IMoaMmValue * mmValue = self->pMmValue;
		if ( self->cachedValuesMade ) {
			mmValue->vtbl->releaseValue( mmValue, &self->zeroFloat );
			mmValue->vtbl->releaseValue( mmValue, &self->symID );
			mmValue->vtbl->releaseValue( mmValue, &self->symQuad );
			mmValue->vtbl->releaseValue( mmValue, &self->symMembRef );
			mmValue->vtbl->releaseValue( mmValue, &self->symDepth );
			self->cachedValuesMade = 0;
		}
		mmValue->vtbl->Release( mmValue );
		self->pMmValue = nullptr;
	}
}

void MOA_CALL MoaDestroy_ClQuilSc( void * instance ) {
	FpGuarded( DestroyRecord, instance );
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
ClQuilSc_New

`new`: the nine camera and projection arguments; the core builds the
projection and the matrix once all nine are stored.
================
*/
MoaError ClQuilSc_New( ClQuilSc * self, const MoaMmCallInfo * callInfo ) {
	static_assert( kNewArgs == kQuilScMethods[kSelNew].declaredArgs );
	float values[kNewArgs];
	MoaError err = kMoaErr_NoErr;
	const int read = ClQuilSc_ReadFloatArgs( self, callInfo, values, kNewArgs, &err );
	self->New( values, read );
	return err;
}

/*
================
XCHNewViewAndPos

A failed conversion leaves the matrix and the transformed vertices on the
previous camera, although the camera fields read so far hold new values.
================
*/
MoaError MOA_CALL XCHNewViewAndPos( ClQuilSc_IMoaMmXScript * iface, MoaMmCallInfo * callInfo ) {
	ClQuilSc * self = iface->owner;
	static_assert( kNewViewAndPosArgs == kQuilScMethods[kSelNewViewAndPos].declaredArgs );
	float values[kNewViewAndPosArgs];
	MoaError err = kMoaErr_NoErr;
	const int read = ClQuilSc_ReadFloatArgs( self, callInfo, values, kNewViewAndPosArgs, &err );
	self->NewViewAndPos( values, read );
	return err;
}

/*
================
XCHSetPortParameters
================
*/
MoaError MOA_CALL XCHSetPortParameters( ClQuilSc_IMoaMmXScript * iface, MoaMmCallInfo * callInfo ) {
	ClQuilSc * self = iface->owner;
	static_assert( kPortParameterArgs == kQuilScMethods[kSelSetPortParameters].declaredArgs );
	float values[kPortParameterArgs];
	MoaError err = kMoaErr_NoErr;
	const int read = ClQuilSc_ReadFloatArgs( self, callInfo, values, kPortParameterArgs, &err );
	self->SetPortParameters( values, read );
	return err;
}

/*
================
XCHSetModelVertices

Counts the list, then the core replaces the model and reads each vertex
through HostVertex once its blocks are had. A coordinate that cannot be
read is 0.0. Always 0.
================
*/
static void HostVertex( void * context, MoaLong i, float coords[3] ) {
	const HostList & from = *static_cast<const HostList *>( context );
	IMoaMmValue * mmValue = from.self->pMmValue;
	coords[0] = coords[1] = coords[2] = 0.0f;
	// a failed getAt made nothing: its output is neither read nor released
	MoaMmValue vertex = kVoidValue;
	if ( !ClQuilSc_GetAt( from.self, from.list, i, &vertex ) ) {
		return;
	}
	for ( int k = 0; k < 3; k++ ) {
		MoaMmValue item = kVoidValue;
		if ( !ClQuilSc_GetAt( from.self, &vertex, k + 1, &item ) ) {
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

MoaError MOA_CALL XCHSetModelVertices( ClQuilSc_IMoaMmXScript * iface, MoaMmCallInfo * callInfo ) {
	ClQuilSc * self = iface->owner;
	IMoaMmList * mmList = self->pMmList;

	const MoaMmValue * list = ClQuilSc_Arg( callInfo, 1 );
	const MoaLong n = ClQuilSc_HasArg( callInfo, 1 ) ? mmList->vtbl->countElements( mmList, list ) : 0;
	HostList from = { self, list };
	self->SetModelVertices( n, HostVertex, &from );
	return kMoaErr_NoErr;
}
