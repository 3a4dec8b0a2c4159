/*
===============================================================================

	Host-side list builders: the lists a movie hands a view object, made
	element by element through the stand-in host's public values.

	Every builder returns a new reference the caller releases; every
	element value it makes is appended and released at once, so a list
	owns the only reference to its elements. kGridCellKeys are the six
	property names of a grid lookup cell, in the order the host side
	lists a cell's fields.

===============================================================================
*/
#ifndef STANDIN_LISTBUILDERS_H
#define STANDIN_LISTBUILDERS_H

#include "Host.h"

#include <array>
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <vector>

namespace standin {

constexpr size_t kGridCellKeyCount = 6;
constexpr std::array<const char *, kGridCellKeyCount> kGridCellKeys = { "north", "south", "east", "west", "floor", "roof" };

// a grid cell's quad IDs, in the order of kGridCellKeys; 0 for none
typedef std::array<MoaLong, kGridCellKeyCount> GridCellIds;

// [x, y, ...]
MoaMmValue FloatList( Host & host, std::initializer_list<double> values );
// [n, m, ...]
MoaMmValue IntegerList( Host & host, const std::vector<MoaLong> & values );
// [element( 0 ), element( 1 ), ...]: count elements, each a new reference handed over
MoaMmValue ListOf( Host & host, size_t count, const std::function<MoaMmValue( size_t )> & element );
// [[n, ...], ...]: one integer list per row
MoaMmValue IntegerLists( Host & host, const std::vector<std::vector<MoaLong>> & rows );
// [#key: value, ...] for every key whose value is not 0; keys are symbol values the caller keeps
MoaMmValue PropListOf( Host & host, const MoaMmValue * keys, const MoaLong * values, size_t count );
// the lookup list of setGridLookUpTable: dimx columns of dimy cells, each [#north: ID, ...] without its zero IDs
MoaMmValue LookupList( Host & host, MoaLong dimx, MoaLong dimy, const std::function<GridCellIds( MoaLong x, MoaLong y )> & cell );

}

#endif
