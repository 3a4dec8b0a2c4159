/*
===============================================================================

	ClQuilSc: the grid parameters, the lookup table and the ray-cast query
	as the host delivers them: the arguments converted with the host's
	services, the work done by the view object's core (core/ViewGrid.cpp),
	each record appended to the result list as it is emitted
	(ClQuilScHostSink, QuilScQuads.cpp).

===============================================================================
*/
#include "QuilSc.h"
#include "QuilScHandlers.h"

/*
================
XCHSetGridParameters

dimx, dimy, verticesScale, numRaysPerView in order, stopping at the first
that fails to convert; the core stores those converted.
================
*/
MoaError MOA_CALL XCHSetGridParameters( ClQuilSc_IMoaMmXScript * iface, MoaMmCallInfo * callInfo ) {
	ClQuilSc * self = iface->owner;
	static_assert( kGridParameterArgs == kQuilScMethods[kSelSetGridParameters].declaredArgs );

	// each field only from a conversion that succeeded: a failing host may write anything
	ViewGridParameters grid = { 0, 0, 0.0f, 0 };
	int read = 0;
	MoaLong dimx = 0;
	MoaLong dimy = 0;
	double scale = 0.0;
	MoaLong rays = 0;
	MoaError err = ClQuilSc_ArgToInteger( self, callInfo, 1, &dimx );
	if ( err == kMoaErr_NoErr ) {
		grid.dimx = dimx;
		read++;
		err = ClQuilSc_ArgToInteger( self, callInfo, 2, &dimy );
	}
	if ( err == kMoaErr_NoErr ) {
		grid.dimy = dimy;
		read++;
		err = ClQuilSc_ArgToFloat( self, callInfo, 3, &scale );
	}
	if ( err == kMoaErr_NoErr ) {
		grid.verticesScale = static_cast<float>( scale );
		read++;
		err = ClQuilSc_ArgToInteger( self, callInfo, 4, &rays );
	}
	if ( err == kMoaErr_NoErr ) {
		grid.numRaysPerView = rays;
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
	// a failed getAt or getProp made nothing: its output is neither read nor
	// released, and a key the host did not make is not asked for
	for ( MoaLong i = 1; i <= numColumns; i++ ) {
		MoaMmValue column = { 0, 0 };
		if ( !ClQuilSc_GetAt( self, lookupList, i, &column ) ) {
			continue;
		}
		MoaLong numCells = mmList->vtbl->countElements( mmList, &column );
		if ( numCells > dimy ) {
			numCells = dimy;
		}
		for ( MoaLong j = 1; j <= numCells; j++ ) {
			MoaMmValue cellValue = { 0, 0 };
			if ( !ClQuilSc_GetAt( self, &column, j, &cellValue ) ) {
				continue;
			}
			GridCell & cell = table[view.gridCoords( i, j )];
			for ( int k = 0; k < kNumCellKeys; k++ ) {
				MoaMmSymbol symbol = 0;
				MoaMmValue key = { 0, 0 };
				MoaMmValue prop = { 0, 0 };
				MoaLong type = 0;
				cell.*kCellFields[k] = 0;
				mmValue->vtbl->symbolFromString( mmValue, kQuilScCellKeys[k], &symbol );
				if ( mmValue->vtbl->symbolToValue( mmValue, symbol, &key ) != kMoaErr_NoErr ) {
					continue;
				}
				if ( mmList->vtbl->getProp( mmList, &cellValue, &key, &prop ) == kMoaErr_NoErr ) {
					if ( mmValue->vtbl->valueType( mmValue, &prop, &type ) == kMoaErr_NoErr && type == kMoaMmValueType_Integer ) {
						MoaLong id = 0;
						if ( mmValue->vtbl->valueToInteger( mmValue, &prop, &id ) == kMoaErr_NoErr ) {
							cell.*kCellFields[k] = id;
						}
					}
					mmValue->vtbl->releaseValue( mmValue, &prop );
				}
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
