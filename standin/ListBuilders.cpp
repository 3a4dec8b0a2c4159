/*
===============================================================================

	Host-side list builders.

===============================================================================
*/
#include "ListBuilders.h"

namespace standin {

namespace {

// appends v to list and drops the caller's reference
void Hand( Host & host, MoaMmValue & list, MoaMmValue v ) {
	// The append must come first: the list then holds its own reference, and the release leaves
	// that one. The other way round the value would be freed before the list could take it.
	host.append( list, v );
	host.release( v );
}

}

MoaMmValue FloatList( Host & host, std::initializer_list<double> values ) {
	MoaMmValue list = host.makeList();
	for ( double v : values ) {
		Hand( host, list, host.makeFloat( v ) );
	}
	return list;
}

MoaMmValue IntegerList( Host & host, const std::vector<MoaLong> & values ) {
	MoaMmValue list = host.makeList();
	for ( MoaLong v : values ) {
		Hand( host, list, host.makeInteger( v ) );
	}
	return list;
}

MoaMmValue ListOf( Host & host, size_t count, const std::function<MoaMmValue( size_t )> & element ) {
	MoaMmValue list = host.makeList();
	for ( size_t i = 0; i < count; i++ ) {
		// The element function has to give away a reference, because Hand releases whatever it
		// returns.
		Hand( host, list, element( i ) );
	}
	return list;
}

MoaMmValue IntegerLists( Host & host, const std::vector<std::vector<MoaLong>> & rows ) {
	// An empty row still produces an empty list, so row positions are kept.
	return ListOf( host, rows.size(), [&]( size_t i ) { return IntegerList( host, rows[i] ); } );
}

MoaMmValue PropListOf( Host & host, const MoaMmValue * keys, const MoaLong * values, size_t count ) {
	MoaMmValue list = host.makePropList();
	for ( size_t k = 0; k < count; k++ ) {
		// Values 5, 0, 0, 0, 7, 0 under the grid keys become [#north: 5, #floor: 7].
		if ( values[k] == 0 ) {
			continue;
		}
		MoaMmValue v = host.makeInteger( values[k] );
		host.appendProp( list, keys[k], v );
		host.release( v );
	}
	return list;
}

MoaMmValue LookupList( Host & host, MoaLong dimx, MoaLong dimy, const std::function<GridCellIds( MoaLong x, MoaLong y )> & cell ) {
	// The key symbols are made once and shared by all cells, then released after the last cell has
	// taken its references.
	MoaMmValue keys[kGridCellKeyCount];
	for ( size_t k = 0; k < kGridCellKeyCount; k++ ) {
		keys[k] = host.makeSymbol( kGridCellKeys[k] );
	}
	// A negative size is turned into 0 before the cast, which would otherwise make it a huge
	// count.
	MoaMmValue list = ListOf( host, dimx > 0 ? static_cast<size_t>( dimx ) : 0, [&]( size_t column ) {
		return ListOf( host, dimy > 0 ? static_cast<size_t>( dimy ) : 0, [&]( size_t row ) {
			// List positions count from 0 and grid cells from 1; rows run fastest, so the calls go
			// (1, 1), (1, 2) and so on before (2, 1).
			const GridCellIds ids = cell( static_cast<MoaLong>( column ) + 1, static_cast<MoaLong>( row ) + 1 );
			return PropListOf( host, keys, ids.data(), kGridCellKeyCount );
		} );
	} );
	for ( MoaMmValue & key : keys ) {
		host.release( key );
	}
	return list;
}

}
