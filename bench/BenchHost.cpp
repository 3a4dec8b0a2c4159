/*
===============================================================================

	BenchHost. A value's first word is its kind, the second the element it
	names (or the number itself).

===============================================================================
*/
#include "BenchHost.h"

#include <cstring>

namespace bench {

namespace {

// Serves the host's value and list interfaces from plain arrays that the benchmark owns. A call
// such as vertexList records an array's address and length in the BenchHost and returns a list
// value; GetAt, and GetProp for a cell, turn that into a value naming one element, and
// ValueToInteger or ValueToFloat then reads the number from the array. The service functions reach
// this state through the owner pointer kept beside each interface. Since the arrays are not
// copied, they must live as long as values naming their elements are read, and a second list of
// the same sort redirects the values of the first.
enum Kind : uint32_t {
	kVoid = 0,
	kFloat,	   // w1: the bits of a single
	kInteger,  // w1: the integer
	kVertexList,
	kVertex,  // w1: vertex number
	kCoord,	  // w1: index into vertXYZ
	kQuadList,
	kQuad,		 // w1: quad number
	kQuadField,	 // w1: index into quadFields
	kLookupList,
	kColumn,	 // w1: grid x
	kCell,		 // w1: cell index, (x - 1) * dimy + (y - 1)
	kCellField,	 // w1: index into cellFields
	kSymbol,	 // w1: the symbol
	kMade		 // anything the module created
};

// the symbols of a lookup cell's keys are 1 .. kNumCellKeys in GridCell order; others after
constexpr MoaMmSymbol kOtherSymbol = kNumCellKeys + 1;

constexpr MoaError kBadValue = static_cast<MoaError>( 0x80042001u );

// The interface is the first member of ValueIface, so both have the same address and the cast
// reaches the owner behind it. Putting a member before iface would break this.
BenchHost * OwnerOf( IMoaMmValue * self ) {
	return reinterpret_cast<BenchHost::ValueIface *>( self )->owner;
}

BenchHost * OwnerOf( IMoaMmList * self ) {
	return reinterpret_cast<BenchHost::ListIface *>( self )->owner;
}

MoaMmValue Make( Kind kind, uint32_t w1 ) {
	return MoaMmValue{ kind, w1 };
}

// ---- IMoaMmValue ----

template< typename Self >
MoaError MOA_CALL QueryInterface( Self *, const MoaID *, void ** out ) {
	*out = nullptr;
	// Clearing the result first means that a caller who ignores the error finds null and not an
	// old pointer.
	return kMoaErr_NoInterface;
}

// The interfaces are members of the BenchHost and live as long as it does, so no references are
// counted.
template< typename Self >
MoaUlong MOA_CALL AddRef( Self * ) {
	return 1;
}

template< typename Self >
MoaUlong MOA_CALL Release( Self * ) {
	return 1;
}

// A key's symbol is its place in kQuilScCellKeys plus one, so the third key gives 3; GetProp
// relies on this numbering. Other names still succeed but all share kOtherSymbol and cannot be
// told apart.
MoaError MOA_CALL SymbolFromString( IMoaMmValue *, const char * name, MoaMmSymbol * out ) {
	for ( int k = 0; k < kNumCellKeys; k++ ) {
		if ( std::strcmp( name, kQuilScCellKeys[k] ) == 0 ) {
			*out = k + 1;
			return kMoaErr_NoErr;
		}
	}
	*out = kOtherSymbol;
	return kMoaErr_NoErr;
}

MoaError MOA_CALL SymbolToValue( IMoaMmValue *, MoaMmSymbol sym, MoaMmValue * out ) {
	*out = Make( kSymbol, static_cast<uint32_t>( sym ) );
	return kMoaErr_NoErr;
}

MoaError MOA_CALL IntegerToValue( IMoaMmValue *, MoaLong v, MoaMmValue * out ) {
	*out = Make( kInteger, static_cast<uint32_t>( v ) );
	return kMoaErr_NoErr;
}

MoaError MOA_CALL FloatToValue( IMoaMmValue *, double v, MoaMmValue * out ) {
	// The second word has 32 bits, so the double is narrowed to a single. Copying the bytes keeps
	// its exact bits, where a cast to uint32_t would convert the number.
	const float f = static_cast<float>( v );
	uint32_t bits = 0;
	std::memcpy( &bits, &f, sizeof( bits ) );
	*out = Make( kFloat, bits );
	return kMoaErr_NoErr;
}

// A field value holds only an index, and the array is read here without a bounds check, because
// GetAt and GetProp checked when they made the value. Floats and coordinates are refused, not
// truncated, and out is then left as it was.
MoaError MOA_CALL ValueToInteger( IMoaMmValue * self, const MoaMmValue * v, MoaLong * out ) {
	const BenchHost * h = OwnerOf( self );
	switch ( v->w0 ) {
		case kInteger: *out = static_cast<MoaLong>( v->w1 ); return kMoaErr_NoErr;
		case kQuadField: *out = h->quadFields[v->w1]; return kMoaErr_NoErr;
		case kCellField: *out = h->cellFields[v->w1]; return kMoaErr_NoErr;
		default: return kBadValue;
	}
}

MoaError MOA_CALL ValueToFloat( IMoaMmValue * self, const MoaMmValue * v, double * out ) {
	const BenchHost * h = OwnerOf( self );
	switch ( v->w0 ) {
		case kFloat: {
			float f = 0.0f;
			std::memcpy( &f, &v->w1, sizeof( f ) );
			*out = f;
			return kMoaErr_NoErr;
		}
		// Going back through MoaLong keeps the sign of a negative integer, which the unsigned word
		// alone would turn into a large positive number.
		case kInteger: *out = static_cast<MoaLong>( v->w1 ); return kMoaErr_NoErr;
		case kCoord: *out = h->vertXYZ[v->w1]; return kMoaErr_NoErr;
		default: return kBadValue;
	}
}

// Quad and cell fields count as integers because they name MoaLong elements. Every other kind
// gives 0, without an error.
MoaError MOA_CALL ValueType( IMoaMmValue *, const MoaMmValue * v, MoaLong * out ) {
	*out = ( v->w0 == kInteger || v->w0 == kQuadField || v->w0 == kCellField ) ? kMoaMmValueType_Integer : 0;
	return kMoaErr_NoErr;
}

MoaError MOA_CALL ReleaseValue( IMoaMmValue *, MoaMmValue * v ) {
	*v = MoaMmValue{ 0, 0 };
	return kMoaErr_NoErr;
}

// The entries are matched by position, so they must stay in the order of the slots in
// IMoaMmValueVtbl.
const IMoaMmValueVtbl kValueVtbl = {
	QueryInterface<IMoaMmValue>, AddRef<IMoaMmValue>, Release<IMoaMmValue>,
	SymbolFromString, SymbolToValue, IntegerToValue, FloatToValue,
	ValueToInteger, ValueToFloat, ValueType, ReleaseValue
};

// ---- IMoaMmList ----

MoaError MOA_CALL NewList( IMoaMmList *, MoaMmValue * out ) {
	*out = Make( kMade, 0 );
	return kMoaErr_NoErr;
}

MoaError MOA_CALL NewPropList( IMoaMmList * self, MoaMmValue * out ) {
	OwnerOf( self )->records++;
	*out = Make( kMade, 0 );
	return kMoaErr_NoErr;
}

// The list value itself is not changed, so CountElements still gives 0 for it after any number of
// appends.
MoaError MOA_CALL AppendToList( IMoaMmList * self, MoaMmValue *, const MoaMmValue * ) {
	OwnerOf( self )->appends++;
	return kMoaErr_NoErr;
}

MoaError MOA_CALL AppendProp( IMoaMmList * self, MoaMmValue *, const MoaMmValue *, const MoaMmValue * ) {
	OwnerOf( self )->appends++;
	return kMoaErr_NoErr;
}

MoaLong MOA_CALL CountElements( IMoaMmList * self, const MoaMmValue * list ) {
	const BenchHost * h = OwnerOf( self );
	switch ( list->w0 ) {
		case kVertexList: return h->vertCount;
		case kVertex: return 3;
		case kQuadList: return h->quadCount;
		case kQuad: return 5;
		case kLookupList: return h->dimx;
		case kColumn: return h->dimy;
		case kCell: return kNumCellKeys;
		default: return 0;
	}
}

// Indices count from 1. The list's kind decides the element's kind, so a grid is read as lookup
// list, column, cell. Only positions are worked out here; no array is touched. A bad index, or a
// value that is no list, leaves out void and gives kBadValue.
MoaError MOA_CALL GetAt( IMoaMmList * self, const MoaMmValue * list, MoaLong index, MoaMmValue * out ) {
	const BenchHost * h = OwnerOf( self );
	const uint32_t i = static_cast<uint32_t>( index );
	*out = MoaMmValue{ 0, 0 };
	switch ( list->w0 ) {
		case kVertexList:
			if ( index >= 1 && index <= h->vertCount ) {
				*out = Make( kVertex, i );
				return kMoaErr_NoErr;
			}
			break;
		case kVertex:
			// Index 3 of vertex 2 names coordinate 3 * 1 + 2 = 5, the last of the second triple.
			if ( index >= 1 && index <= 3 ) {
				*out = Make( kCoord, 3 * ( list->w1 - 1 ) + ( i - 1 ) );
				return kMoaErr_NoErr;
			}
			break;
		case kQuadList:
			if ( index >= 1 && index <= h->quadCount ) {
				*out = Make( kQuad, i );
				return kMoaErr_NoErr;
			}
			break;
		case kQuad:
			if ( index >= 1 && index <= 5 ) {
				*out = Make( kQuadField, 5 * ( list->w1 - 1 ) + ( i - 1 ) );
				return kMoaErr_NoErr;
			}
			break;
		case kLookupList:
			if ( index >= 1 && index <= h->dimx ) {
				*out = Make( kColumn, i );
				return kMoaErr_NoErr;
			}
			break;
		case kColumn:
			// The cells of a column lie together: with dimy 10, index 4 of column 3 is cell 2 * 10
			// + 3 = 23.
			if ( index >= 1 && index <= h->dimy ) {
				*out = Make( kCell, ( list->w1 - 1 ) * static_cast<uint32_t>( h->dimy ) + ( i - 1 ) );
				return kMoaErr_NoErr;
			}
			break;
		default:
			break;
	}
	return kBadValue;
}

// Cell 23 and symbol 2 name field 6 * 23 + 1 = 139. The upper bound on the symbol turns
// kOtherSymbol away, which would otherwise run into the next cell's fields.
MoaError MOA_CALL GetProp( IMoaMmList *, const MoaMmValue * propList, const MoaMmValue * key, MoaMmValue * out ) {
	if ( propList->w0 == kCell && key->w0 == kSymbol && key->w1 >= 1 && key->w1 <= kNumCellKeys ) {
		*out = Make( kCellField, kNumCellKeys * propList->w1 + ( key->w1 - 1 ) );
		return kMoaErr_NoErr;
	}
	*out = MoaMmValue{ 0, 0 };
	return kBadValue;
}

const IMoaMmListVtbl kListVtbl = {
	QueryInterface<IMoaMmList>, AddRef<IMoaMmList>, Release<IMoaMmList>,
	NewList, NewPropList, AppendToList, AppendProp, CountElements, GetAt, GetProp
};

}

// Both owner pointers hold this object's address, so a copied or moved BenchHost would still lead
// the services to the old one.
BenchHost::BenchHost() {
	valueIface.iface.vtbl = &kValueVtbl;
	valueIface.owner = this;
	listIface.iface.vtbl = &kListVtbl;
	listIface.owner = this;
}

MoaMmValue BenchHost::number( double v ) const {
	const float f = static_cast<float>( v );
	uint32_t bits = 0;
	std::memcpy( &bits, &f, sizeof( bits ) );
	return Make( kFloat, bits );
}

MoaMmValue BenchHost::integer( MoaLong v ) const {
	return Make( kInteger, static_cast<uint32_t>( v ) );
}

MoaMmValue BenchHost::vertexList( const float * xyz, MoaLong count ) {
	vertXYZ = xyz;
	vertCount = count;
	return Make( kVertexList, 0 );
}

MoaMmValue BenchHost::quadList( const MoaLong * fields, MoaLong count ) {
	quadFields = fields;
	quadCount = count;
	return Make( kQuadList, 0 );
}

MoaMmValue BenchHost::lookupList( const MoaLong * cells, MoaLong x, MoaLong y ) {
	cellFields = cells;
	dimx = x;
	dimy = y;
	return Make( kLookupList, 0 );
}

}
