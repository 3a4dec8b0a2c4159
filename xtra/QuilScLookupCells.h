/*
===============================================================================

	The cells of a grid lookup list as the host's services give them, read
	one way by every door to the view object: the module's handler
	(QuilScGridCalls.cpp) and the runner's C door (runner/CDoor.cpp). Both
	make the same host calls in the same order, so a host sees the same
	values made and released, and symbols spelt the same, whichever door a
	script goes through.

	At most dimx columns and dimy cells per column are fetched, the surplus
	never touched. A failed getAt or getProp made nothing: its output is
	neither read nor released, and a key the host did not make is not asked
	for. A key whose value is not an integer leaves its field 0.

===============================================================================
*/
#ifndef XTRA_QUILSCLOOKUPCELLS_H
#define XTRA_QUILSCLOOKUPCELLS_H

#include "../host/MoaMmValue.h"
#include "QuilScInterface.h"

#include <cstdint>

// store( column, row, fields ) for each cell read, both 1-based; fields in kQuilScCellKeys order
template<typename StoreCell>
void QuilScReadLookupCells( IMoaMmValue * mmValue, IMoaMmList * mmList, const MoaMmValue * lookupList, int32_t dimx, int32_t dimy, StoreCell store ) {
	const auto getAt = [mmList]( const MoaMmValue * list, MoaLong index, MoaMmValue * out ) {
		*out = MoaMmValue{ 0, 0 };
		if ( mmList->vtbl->getAt( mmList, list, index, out ) != kMoaErr_NoErr ) {
			*out = MoaMmValue{ 0, 0 };
			return false;
		}
		return true;
	};
	MoaLong numColumns = mmList->vtbl->countElements( mmList, lookupList );
	if ( numColumns > dimx ) {
		numColumns = dimx;
	}
	for ( MoaLong i = 1; i <= numColumns; i++ ) {
		MoaMmValue column = { 0, 0 };
		if ( !getAt( lookupList, i, &column ) ) {
			continue;
		}
		MoaLong numCells = mmList->vtbl->countElements( mmList, &column );
		if ( numCells > dimy ) {
			numCells = dimy;
		}
		for ( MoaLong j = 1; j <= numCells; j++ ) {
			MoaMmValue cellValue = { 0, 0 };
			if ( !getAt( &column, j, &cellValue ) ) {
				continue;
			}
			int32_t fields[kNumCellKeys] = {};
			for ( int k = 0; k < kNumCellKeys; k++ ) {
				MoaMmSymbol symbol = 0;
				MoaMmValue key = { 0, 0 };
				MoaMmValue prop = { 0, 0 };
				MoaLong type = 0;
				mmValue->vtbl->symbolFromString( mmValue, kQuilScCellKeys[k], &symbol );
				if ( mmValue->vtbl->symbolToValue( mmValue, symbol, &key ) != kMoaErr_NoErr ) {
					continue;
				}
				if ( mmList->vtbl->getProp( mmList, &cellValue, &key, &prop ) == kMoaErr_NoErr ) {
					if ( mmValue->vtbl->valueType( mmValue, &prop, &type ) == kMoaErr_NoErr && type == kMoaMmValueType_Integer ) {
						MoaLong id = 0;
						if ( mmValue->vtbl->valueToInteger( mmValue, &prop, &id ) == kMoaErr_NoErr ) {
							fields[k] = id;
						}
					}
					mmValue->vtbl->releaseValue( mmValue, &prop );
				}
				mmValue->vtbl->releaseValue( mmValue, &key );
			}
			store( static_cast<int32_t>( i ), static_cast<int32_t>( j ), fields );
			mmValue->vtbl->releaseValue( mmValue, &cellValue );
		}
		mmValue->vtbl->releaseValue( mmValue, &column );
	}
}

#endif
