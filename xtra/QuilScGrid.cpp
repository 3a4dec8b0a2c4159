/*
===============================================================================

	The maze grid of a view object and the ray-cast visibility query.

	setGridParameters stores the grid's size, the cell edge and the number of
	rays; setGridLookUpTable copies the script's nested lists into one block
	of (dimx + 1) * (dimy + 1) GridCell records, cleared first, cell (x, y) at
	gridCoords( x, y ) = ( x - 1 ) * dimy + y. The table remembers the dims it
	was built for; no table is made for negative dims or for a block whose size
	does not fit 32 bits.

	getQuadList casts numRaysPerView rays from the camera's cell, from the
	counter-clockwise edge of the field of view clockwise, and walks each ray
	cell by cell (checkQ1 .. checkQ4, one per direction quadrant) until it
	meets a wall or the walking limit. The floor and roof of every cell
	entered, and the wall that stops the ray, go to addToVisList, which emits
	each quad once per query. Rounding is part of the result: X and E are
	unrounded doubles, Y is rounded to single, the start angle is rounded once
	and every later ray angle is one single subtraction further on.

	A query that casts a ray returns the empty list when the grid cannot be
	walked safely: no table, a table built for other dims, or a camera cell
	that is not a number, not a 32-bit integer or not inside the grid. The walk
	then reads only cells 1 .. dimx by 1 .. dimy of a table of that size.

===============================================================================
*/
#include "QuilScHandlers.h"
#include "XtraMath.h"

#include <cstring>

// the values that stand for pi in angle normalisation and the start angle
static constexpr double kHalfTurn		= 3.141592653;
static constexpr double kFullTurn		= 6.283185306;
static constexpr double kQuarterTurn	= 1.5707963265;

// GridCell fields in the order of their keys in a lookup cell
static const char * const		kCellKeys[6] = { "north", "south", "east", "west", "floor", "roof" };
static MoaLong GridCell::* const	kCellFields[6] = {
	&GridCell::north, &GridCell::south, &GridCell::east, &GridCell::west, &GridCell::floor, &GridCell::roof
};

/*
================
CameraCell

Truncates a / verticesScale toward zero. False, with 0 stored, when the
quotient is NaN or its truncation does not fit 32 bits: that conversion is
never executed.
================
*/
static bool CameraCell( double quotient, MoaLong * cell ) {
	if ( !( quotient > -2147483649.0 && quotient < 2147483648.0 ) ) {
		*cell = 0;
		return false;
	}
	*cell = static_cast<MoaLong>( quotient );
	return true;
}

/*
================
ClQuilSc::gridCoords
================
*/
MoaLong ClQuilSc::gridCoords( MoaLong x, MoaLong y ) const {
	return ( x - 1 ) * dimy + y;
}

/*
================
ClQuilSc::getQuadrant

One correction by a full turn at most on each side; strict thresholds, so a
threshold belongs to the lower range and NaN falls through to 3.
================
*/
MoaLong ClQuilSc::getQuadrant( float angle ) {
	float n = angle;
	if ( n > kHalfTurn ) {
		n = static_cast<float>( n - kFullTurn );
	}
	if ( n < -kHalfTurn ) {
		n = static_cast<float>( n + kFullTurn );
	}
	if ( n > kQuarterTurn ) {
		return 2;
	}
	if ( n > 0.0f ) {
		return 1;
	}
	if ( n > -kQuarterTurn ) {
		return 4;
	}
	return 3;
}

/*
================
StepRay

One step of the current ray travelling east or west and north or south.
Leaves the cell through its x side when the ray's line meets the x boundary
strictly before the y edge, else through the y side (a corner, or a Y that is
not a number, goes through the y side). The wall tested is the current cell's
own. Returns 1 when the ray ends: at a wall, or on a move that leaves the
walking range 1 .. dimx - 1 by 1 .. dimy - 1.
================
*/
template< bool east, bool north >
static inline MoaBool StepRay( ClQuilSc & me, float a, float b, float t, MoaMmValue * resultList ) {
	const double s = me.verticesScale;
	const MoaLong cx = me.rayCellX;
	const MoaLong cy = me.rayCellY;
	const double X = s * static_cast<double>( east ? cx + 1 : cx );
	const double E = s * static_cast<double>( north ? cy + 1 : cy );
	const float Y = static_cast<float>( ( X - a ) * t + b );
	const bool xSide = north ? ( Y < E ) : ( Y > E );

	const GridCell & cell = me.gridTable[me.gridCoords( cx, cy )];
	const MoaLong xWall = east ? cell.east : cell.west;
	const MoaLong yWall = north ? cell.north : cell.south;
	const MoaLong wall = xSide ? xWall : yWall;
	if ( wall != 0 ) {
		me.addToVisList( wall, resultList );
		return 1;
	}

	const MoaLong nx = xSide ? ( east ? cx + 1 : cx - 1 ) : cx;
	const MoaLong ny = xSide ? cy : ( north ? cy + 1 : cy - 1 );
	me.rayCellX = nx;
	me.rayCellY = ny;
	const bool xOut = east ? nx >= me.dimx : nx <= 0;
	const bool yOut = north ? ny >= me.dimy : ny <= 0;
	if ( xSide ? xOut : yOut ) {
		return 1;
	}

	const GridCell & next = me.gridTable[me.gridCoords( nx, ny )];
	if ( next.floor != 0 ) {
		me.addToVisList( next.floor, resultList );
		if ( next.roof != 0 ) {
			me.addToVisList( next.roof, resultList );
		}
	}
	return 0;
}

MoaBool ClQuilSc::checkQ1( float a, float b, float t, MoaMmValue * resultList ) {
	return StepRay<true, true>( *this, a, b, t, resultList );
}

MoaBool ClQuilSc::checkQ2( float a, float b, float t, MoaMmValue * resultList ) {
	return StepRay<false, true>( *this, a, b, t, resultList );
}

MoaBool ClQuilSc::checkQ3( float a, float b, float t, MoaMmValue * resultList ) {
	return StepRay<false, false>( *this, a, b, t, resultList );
}

MoaBool ClQuilSc::checkQ4( float a, float b, float t, MoaMmValue * resultList ) {
	return StepRay<true, false>( *this, a, b, t, resultList );
}

/*
================
XCHSetGridParameters

dimx, dimy, verticesScale, numRaysPerView in order, stopping at the first
that fails to convert. rayAngleStep is alpha / numRaysPerView in double,
rounded to single; with no rays it is infinite or NaN and never used.
================
*/
MoaError MOA_CALL XCHSetGridParameters( ClQuilSc_IMoaMmXScript * self, MoaMmCallInfo * callInfo ) {
	ClQuilSc * me = self->owner;
	IMoaMmValue * values = me->pMmValue;

	MoaError err = values->vtbl->valueToInteger( values, ClQuilSc_Arg( callInfo, 1 ), &me->dimx );
	if ( err != kMoaErr_NoErr ) {
		return err;
	}
	err = values->vtbl->valueToInteger( values, ClQuilSc_Arg( callInfo, 2 ), &me->dimy );
	if ( err != kMoaErr_NoErr ) {
		return err;
	}
	double scale = 0.0;
	err = values->vtbl->valueToFloat( values, ClQuilSc_Arg( callInfo, 3 ), &scale );
	if ( err != kMoaErr_NoErr ) {
		return err;
	}
	me->verticesScale = static_cast<float>( scale );
	err = values->vtbl->valueToInteger( values, ClQuilSc_Arg( callInfo, 4 ), &me->numRaysPerView );
	if ( err != kMoaErr_NoErr ) {
		return err;
	}
	me->rayAngleStep = static_cast<float>( static_cast<double>( me->alpha ) / static_cast<double>( me->numRaysPerView ) );
	return kMoaErr_NoErr;
}

/*
================
XCHSetGridLookUpTable

Replaces the table with a cleared one of (dimx + 1) * (dimy + 1) cells and
fills it from the lookup list, reading at most dimx columns and dimy cells
per column. A key whose value is not an integer leaves its field 0. Without
a table (negative dims, a size beyond 32 bits, allocation refused) the view
object has no grid. Always 0; host codes after the allocation are ignored.
================
*/
MoaError MOA_CALL XCHSetGridLookUpTable( ClQuilSc_IMoaMmXScript * self, MoaMmCallInfo * callInfo ) {
	ClQuilSc * me = self->owner;
	IMoaCalloc * calloc = me->header.pCalloc;
	IMoaMmValue * values = me->pMmValue;
	IMoaMmList * lists = me->pMmList;

	if ( me->gridTable != nullptr ) {
		calloc->vtbl->freeBlock( calloc, me->gridTable );
		me->gridTable = nullptr;
	}

	const MoaLong dimx = me->dimx;
	const MoaLong dimy = me->dimy;
	if ( dimx < 0 || dimy < 0 ) {
		return kMoaErr_NoErr;
	}
	MoaUlong bytes = 0;
	const int64_t cells = ( static_cast<int64_t>( dimx ) + 1 ) * ( static_cast<int64_t>( dimy ) + 1 );
	if ( !ClQuilSc_ArrayBytes( cells, sizeof( GridCell ), &bytes ) ) {
		return kMoaErr_NoErr;
	}
	GridCell * table = static_cast<GridCell *>( calloc->vtbl->allocate( calloc, bytes ) );
	if ( table == nullptr ) {
		return kMoaErr_NoErr;
	}
	std::memset( table, 0, bytes );
	me->gridTable = table;
	me->gridTableDimx = dimx;
	me->gridTableDimy = dimy;

	if ( !ClQuilSc_HasArg( callInfo, 1 ) ) {
		return kMoaErr_NoErr;		// no list: nothing to read
	}
	const MoaMmValue * lookupList = ClQuilSc_Arg( callInfo, 1 );
	MoaLong numColumns = lists->vtbl->countElements( lists, lookupList );
	if ( numColumns > dimx ) {
		numColumns = dimx;
	}
	for ( MoaLong i = 1; i <= numColumns; i++ ) {
		MoaMmValue column = { 0, 0 };
		lists->vtbl->getAt( lists, lookupList, i, &column );
		MoaLong numCells = lists->vtbl->countElements( lists, &column );
		if ( numCells > dimy ) {
			numCells = dimy;
		}
		for ( MoaLong j = 1; j <= numCells; j++ ) {
			MoaMmValue cellValue = { 0, 0 };
			lists->vtbl->getAt( lists, &column, j, &cellValue );
			GridCell & cell = table[me->gridCoords( i, j )];
			for ( int k = 0; k < 6; k++ ) {
				MoaMmSymbol symbol = 0;
				MoaMmValue key = { 0, 0 };
				MoaMmValue prop = { 0, 0 };
				MoaLong type = 0;
				values->vtbl->symbolFromString( values, kCellKeys[k], &symbol );
				values->vtbl->symbolToValue( values, symbol, &key );
				const bool found = lists->vtbl->getProp( lists, &cellValue, &key, &prop ) == kMoaErr_NoErr;
				values->vtbl->valueType( values, &prop, &type );
				if ( found && type == kMoaMmValueType_Integer ) {
					values->vtbl->valueToInteger( values, &prop, &( cell.*kCellFields[k] ) );
				} else {
					cell.*kCellFields[k] = 0;
				}
				values->vtbl->releaseValue( values, &prop );
				values->vtbl->releaseValue( values, &key );
			}
			values->vtbl->releaseValue( values, &cellValue );
		}
		values->vtbl->releaseValue( values, &column );
	}
	return kMoaErr_NoErr;
}

/*
================
XCHGetQuadList

Always 0, with a new list in the result value. Rays are cast only over a
grid that can be walked: a table built for the current dims and a camera
cell inside it.
================
*/
MoaError MOA_CALL XCHGetQuadList( ClQuilSc_IMoaMmXScript * self, MoaMmCallInfo * callInfo ) {
	ClQuilSc * me = self->owner;
	MoaMmValue * resultList = &callInfo->resultValue;
	me->pMmList->vtbl->newList( me->pMmList, resultList );

	float theta = static_cast<float>( me->alpha * 0.5 + ( kQuarterTurn - me->phi ) );

	const double scale = me->verticesScale;
	const bool cellX = CameraCell( me->a / scale, &me->viewCellX );
	const bool cellY = CameraCell( me->b / scale, &me->viewCellY );

	me->newVisList();

	const MoaLong numRays = me->numRaysPerView;
	if ( numRays <= 0 ) {
		return kMoaErr_NoErr;
	}
	const bool walkable = me->gridTable != nullptr
		&& me->gridTableDimx == me->dimx && me->gridTableDimy == me->dimy
		&& scale != 0.0 && cellX && cellY
		&& me->viewCellX >= 1 && me->viewCellX <= me->dimx
		&& me->viewCellY >= 1 && me->viewCellY <= me->dimy;
	if ( !walkable ) {
		return kMoaErr_NoErr;
	}

	const float a = me->a;
	const float b = me->b;
	for ( MoaLong ray = 0; ray < numRays; ray++ ) {
		me->rayCellX = me->viewCellX;
		me->rayCellY = me->viewCellY;
		const float t = static_cast<float>( XtraTan( theta ) );
		switch ( ClQuilSc::getQuadrant( theta ) ) {
			case 1:		while ( !me->checkQ1( a, b, t, resultList ) ) {} break;
			case 2:		while ( !me->checkQ2( a, b, t, resultList ) ) {} break;
			case 3:		while ( !me->checkQ3( a, b, t, resultList ) ) {} break;
			default:	while ( !me->checkQ4( a, b, t, resultList ) ) {} break;
		}
		theta = theta - me->rayAngleStep;
	}
	return kMoaErr_NoErr;
}
