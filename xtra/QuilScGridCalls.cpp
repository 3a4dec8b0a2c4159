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
#include "QuilScLookupCells.h"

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
dims, read as every door reads them (QuilScLookupCells.h).
================
*/
static void ReadLookupList( void * context, const ViewCore & view, GridCell * table ) {
	const HostList & from = *static_cast<const HostList *>( context );
	ClQuilSc * self = from.self;
	QuilScReadLookupCells( self->pMmValue, self->pMmList, from.list, view.dimx, view.dimy, [&]( int32_t x, int32_t y, const int32_t * fields ) {
		table[view.gridCoords( x, y )] = GridCell{ fields[0], fields[1], fields[2], fields[3], fields[4], fields[5] };
	} );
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
