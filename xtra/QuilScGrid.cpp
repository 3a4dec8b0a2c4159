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

	The query itself walks each ray in one loop (WalkRay) that takes exactly
	the steps of checkQ1 .. checkQ4 with the walking state in registers, and
	forms the tangents of a batch of rays ahead, each by a fast path that
	gives the single XtraTan gives (RayTangent).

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
RayTangent

(float)XtraTan( theta ) for a single-precision theta, without forming the
correctly rounded double when the single does not depend on it. The tangent
is computed in plain double: theta less the nearest multiple of pi/2, with
pi/2 in three parts (no single in the range below lies closer than 1.1e-8
to a multiple of pi/2, so the rest keeps its relative accuracy), then sine
and cosine of the rest by their series, and their quotient: together within
a relative 2^-48 of the exact tangent. When no rounding boundary of singles lies within
a relative 2^-40 of that value, the exact tangent, its correctly rounded
double and this value all round to the same single, which is returned.
Otherwise, and for |theta| > 64 or theta not finite, XtraTan decides. Every
single in [-64, 64] has been checked against (float)XtraTan: all agree, and
about one in 340,000 is decided by XtraTan.
================
*/
static float RayTangent( float theta ) {
	const double x = theta;
	if ( x == 0.0 ) {
		return theta;									// the sign of zero is kept
	}
	if ( !( x >= -64.0 && x <= 64.0 ) ) {
		return static_cast<float>( XtraTan( x ) );
	}
	constexpr double kTwoOverPi = 0x1.45f306dc9c883p-1;
	constexpr double kHalfPi1 = 0x1.921fb544p+0;		// 33 bits: k * kHalfPi1 is exact
	constexpr double kHalfPi2 = 0x1.0b4611a6p-34;		// the next 33 bits
	constexpr double kHalfPi3 = 0x1.3198a2e037073p-69;	// the next 53 bits
	const double q = x * kTwoOverPi;
	const int k = static_cast<int>( q >= 0.0 ? q + 0.5 : q - 0.5 );
	const double kd = k;
	// y is exact: theta and k * kHalfPi1 are multiples of 2^-32 below 2^7;
	// each later step rounds once, relative to a result of at least 1.1e-8
	const double y = x - kd * kHalfPi1;
	const double r = ( y - kd * kHalfPi2 ) - kd * kHalfPi3;

	// the series to 1/17! and 1/16!: the first term left out is below
	// 2^-54 of the sum for |r| <= 0.79
	const double z = r * r;
	double hs = 1.0 / 355687428096000.0;				// 1/17!
	hs = hs * z - 1.0 / 1307674368000.0;
	hs = hs * z + 1.0 / 6227020800.0;
	hs = hs * z - 1.0 / 39916800.0;
	hs = hs * z + 1.0 / 362880.0;
	hs = hs * z - 1.0 / 5040.0;
	hs = hs * z + 1.0 / 120.0;
	hs = hs * z - 1.0 / 6.0;
	const double s = r + r * ( z * hs );
	double hc = -1.0 / 20922789888000.0;				// -1/16!
	hc = hc * z + 1.0 / 87178291200.0;
	hc = hc * z - 1.0 / 479001600.0;
	hc = hc * z + 1.0 / 3628800.0;
	hc = hc * z - 1.0 / 40320.0;
	hc = hc * z + 1.0 / 720.0;
	hc = hc * z - 1.0 / 24.0;
	hc = hc * z + 0.5;
	const double c = 1.0 - z * hc;
	const double t = ( k & 1 ) != 0 ? -c / s : s / c;

	constexpr double kMargin = 0x1.0p-40;
	const double spread = ( t < 0.0 ? -t : t ) * kMargin;
	const float below = static_cast<float>( t - spread );
	const float above = static_cast<float>( t + spread );
	if ( below == above ) {
		return static_cast<float>( t );
	}
	return static_cast<float>( XtraTan( x ) );
}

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

/*
================
WalkRay

The whole walk of the current ray: step for step what calling StepRay
until it returns 1 does, with the walking state in registers. The Y of the
current column's x boundary and the y edge E of the current row are kept
from step to step, and the Y of the next column is formed a step ahead by
the same expression, so that no step waits for it; the cell is followed by
address. Leaves rayCellX and rayCellY where the steps would, and emits in
the same order.
================
*/
template< bool east, bool north >
static inline void WalkRay( ClQuilSc & me, float a, float b, float t, MoaMmValue * resultList ) {
	const double s = me.verticesScale;
	const MoaLong dimx = me.dimx;
	const MoaLong dimy = me.dimy;
	MoaLong cx = me.rayCellX;
	MoaLong cy = me.rayCellY;
	const GridCell * cell = me.gridTable + ( ( cx - 1 ) * dimy + cy );

	// X and E are s times an integer below 2^28 (the table has fewer cells),
	// exact in double, so adding s gives the next one exactly
	const double dX = east ? s : -s;
	const double dE = north ? s : -s;
	double nextX = s * static_cast<double>( east ? cx + 1 : cx );
	const auto boundaryY = [&]( double X ) {
		return static_cast<double>( static_cast<float>( ( X - a ) * t + b ) );
	};
	double Y = boundaryY( nextX );
	nextX += dX;
	double nextY = boundaryY( nextX );
	double E = s * static_cast<double>( north ? cy + 1 : cy );

	constexpr MoaLong dx = east ? 1 : -1;
	constexpr MoaLong dy = north ? 1 : -1;
	MoaLong wall = 0;
	for ( ;; ) {
		const bool xSide = north ? ( Y < E ) : ( Y > E );
		if ( xSide ) {
			wall = east ? cell->east : cell->west;
			if ( wall != 0 ) {
				break;
			}
			cx += dx;
			if ( east ? cx >= dimx : cx <= 0 ) {
				break;
			}
			cell += east ? dimy : -dimy;
			Y = nextY;
			nextX += dX;
			nextY = boundaryY( nextX );
		} else {
			wall = north ? cell->north : cell->south;
			if ( wall != 0 ) {
				break;
			}
			cy += dy;
			if ( north ? cy >= dimy : cy <= 0 ) {
				break;
			}
			cell += dy;
			E += dE;
		}
		if ( cell->floor != 0 ) {
			me.addToVisList( cell->floor, resultList );
			if ( cell->roof != 0 ) {
				me.addToVisList( cell->roof, resultList );
			}
		}
	}
	me.rayCellX = cx;
	me.rayCellY = cy;
	if ( wall != 0 ) {
		me.addToVisList( wall, resultList );
	}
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

	// each field only from a conversion that succeeded: a failing host may write anything
	MoaLong n = 0;
	MoaError err = values->vtbl->valueToInteger( values, ClQuilSc_Arg( callInfo, 1 ), &n );
	if ( err != kMoaErr_NoErr ) {
		return err;
	}
	me->dimx = n;
	err = values->vtbl->valueToInteger( values, ClQuilSc_Arg( callInfo, 2 ), &n );
	if ( err != kMoaErr_NoErr ) {
		return err;
	}
	me->dimy = n;
	double scale = 0.0;
	err = values->vtbl->valueToFloat( values, ClQuilSc_Arg( callInfo, 3 ), &scale );
	if ( err != kMoaErr_NoErr ) {
		return err;
	}
	me->verticesScale = static_cast<float>( scale );
	err = values->vtbl->valueToInteger( values, ClQuilSc_Arg( callInfo, 4 ), &n );
	if ( err != kMoaErr_NoErr ) {
		return err;
	}
	me->numRaysPerView = n;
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
	// the tangents and quadrants of a batch of rays first: they do not
	// depend on the walks, so they are formed back to back
	constexpr int kBatch = 32;
	float tangents[kBatch];
	MoaLong quadrants[kBatch];
	const float step = me->rayAngleStep;
	for ( int64_t first = 0; first < numRays; first += kBatch ) {		// 64 bits: the last batch may end past 2^31 - 1
		const int count = numRays - first < kBatch ? static_cast<int>( numRays - first ) : kBatch;
		for ( int i = 0; i < count; i++ ) {
			tangents[i] = RayTangent( theta );
			quadrants[i] = ClQuilSc::getQuadrant( theta );
			theta = theta - step;
		}
		for ( int i = 0; i < count; i++ ) {
			me->rayCellX = me->viewCellX;
			me->rayCellY = me->viewCellY;
			const float t = tangents[i];
			switch ( quadrants[i] ) {
				case 1:		WalkRay<true, true>( *me, a, b, t, resultList ); break;
				case 2:		WalkRay<false, true>( *me, a, b, t, resultList ); break;
				case 3:		WalkRay<false, false>( *me, a, b, t, resultList ); break;
				default:	WalkRay<true, false>( *me, a, b, t, resultList ); break;
			}
		}
	}
	return kMoaErr_NoErr;
}
