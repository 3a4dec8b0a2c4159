/*
===============================================================================

	The maze grid of a view object and the ray-cast visibility query.

	setGridParameters stores the grid's size, the cell edge and the number of
	rays; setGridLookUpTable copies the door's cells into one block
	of (dimx + 1) * (dimy + 1) GridCell records, cleared first, cell (x, y) at
	gridCoords( x, y ) = ( x - 1 ) * dimy + y, followed in the same block by
	one byte of walk bits a record. The table remembers the dims it was built
	for; no table is made for negative dims or for a block whose size does
	not fit 32 bits.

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
	forms the tangents of a batch of rays ahead, over vector lanes, by a fast
	path that gives the single ExactTan gives (RayTangents).

	A query that casts a ray returns the empty list when the grid cannot be
	walked safely: no table, a table built for other dims, or a camera cell
	that is not a number, not a 32-bit integer or not inside the grid. The walk
	then reads only cells 1 .. dimx by 1 .. dimy of a table of that size.

===============================================================================
*/
#include "ViewCore.h"
#include "RayTangent.h"

#include <cstring>

// the values that stand for pi in angle normalisation and the start angle
static constexpr double kHalfTurn = 3.141592653;
static constexpr double kFullTurn = 6.283185306;
static constexpr double kQuarterTurn = 1.5707963265;

/*
	Beside the table, in the same block, every record has a byte of walk
	bits: on which sides a ray that leaves the cell stops there (a non-zero
	wall, or a move that leaves the walking range: x >= dimx or x <= 0,
	y >= dimy or y <= 0 after it), and whether its floor is non-zero. The
	walk reads these bytes, a column of them 24 times closer together than
	the cells, with one test a step for both ends of a ray, and reads the
	cell itself only for a quad to emit or to tell a wall from the edge.
*/
typedef uint8_t WalkBits;
constexpr WalkBits kStopEast = 1 << 0;
constexpr WalkBits kStopWest = 1 << 1;
constexpr WalkBits kStopNorth = 1 << 2;
constexpr WalkBits kStopSouth = 1 << 3;
constexpr WalkBits kWalkFloor = 1 << 4;	 // a non-zero floor

// the walk bits of a table built for dimx by dimy, index by index as the records
static WalkBits * WalkBitsOf( GridCell * table, int32_t dimx, int32_t dimy ) {
	const int64_t records = ( static_cast<int64_t>( dimx ) + 1 ) * ( static_cast<int64_t>( dimy ) + 1 );
	return reinterpret_cast<WalkBits *>( table + records );
}

/*
================
CameraCell

Truncates a / verticesScale toward zero. False, with 0 stored, when the
quotient is NaN or its truncation does not fit 32 bits: that conversion is
never executed.
================
*/
static bool CameraCell( double quotient, int32_t * cell ) {
	if ( !( quotient > -2147483649.0 && quotient < 2147483648.0 ) ) {
		*cell = 0;
		return false;
	}
	*cell = static_cast<int32_t>( quotient );
	return true;
}

/*
================
ViewCore::gridCoords
================
*/
int32_t ViewCore::gridCoords( int32_t x, int32_t y ) const {
	return ( x - 1 ) * dimy + y;
}

/*
================
ViewCore::getQuadrant

One correction by a full turn at most on each side; strict thresholds, so a
threshold belongs to the lower range and NaN falls through to 3.
================
*/
static inline int32_t Quadrant( float angle ) {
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
	The correction Quadrant makes of an angle, as a region: 0 a turn taken
	off, 1 none, 2 a turn added. A turn taken off never needs one put back:
	the least single above kHalfTurn less kFullTurn rounds to -3.1415925,
	above -kHalfTurn, and so does every larger one.
*/
static inline int TurnRegion( float angle ) {
	if ( angle > kHalfTurn ) {
		return 0;
	}
	return angle < -kHalfTurn ? 2 : 1;
}

/*
	The end of the run of rays from first on whose quadrant is quadrant.
	Where each angle is the one before less a positive step, the angles
	never rise: the region of their correction (TurnRegion) can only rise,
	and within a region the corrected angle never rises either (a
	correction rounds a sum that rises with the angle), so its quadrant can
	only go on from 2 to 1, 4 and 3. The rays of one region and one quadrant
	therefore lie together, and where they end is found by halving, not ray
	by ray; a run may end early at a region's end, where its quadrant goes
	on (a following run of the same quadrant walks the same rays).
	Otherwise (no positive step, an angle not a number) every angle is
	classified by itself.
*/
static inline int QuadrantRunEnd( const float * thetas, int first, int count, int32_t quadrant, float step ) {
	const float last = thetas[count - 1];
	if ( !( step > 0.0f && thetas[first] == thetas[first] && last == last ) ) {
		int end = first + 1;
		while ( end < count && Quadrant( thetas[end] ) == quadrant ) {
			end++;
		}
		return end;
	}
	const int region = TurnRegion( thetas[first] );
	const auto same = [&]( int i ) {
		return TurnRegion( thetas[i] ) == region && Quadrant( thetas[i] ) == quadrant;
	};
	if ( same( count - 1 ) ) {
		return count;
	}
	// same( lo ) holds, same( hi ) does not
	int lo = first, hi = count - 1;
	while ( hi - lo > 1 ) {
		const int mid = ( lo + hi ) / 2;
		if ( same( mid ) ) {
			lo = mid;
		} else {
			hi = mid;
		}
	}
	return hi;
}

int32_t ViewCore::getQuadrant( float angle ) {
	return Quadrant( angle );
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
static inline bool StepRay( ViewCore & self, float a, float b, float t, ViewSink * resultList ) {
	const double s = self.verticesScale;
	const int32_t cx = self.rayCellX;
	const int32_t cy = self.rayCellY;
	const double X = s * static_cast<double>( east ? cx + 1 : cx );
	const double E = s * static_cast<double>( north ? cy + 1 : cy );
	const float Y = static_cast<float>( ( X - a ) * t + b );
	const bool xSide = north ? ( Y < E ) : ( Y > E );

	const GridCell & cell = self.gridTable[self.gridCoords( cx, cy )];
	const int32_t xWall = east ? cell.east : cell.west;
	const int32_t yWall = north ? cell.north : cell.south;
	const int32_t wall = xSide ? xWall : yWall;
	if ( wall != 0 ) {
		self.addToVisList( wall, resultList );
		return 1;
	}

	const int32_t nx = xSide ? ( east ? cx + 1 : cx - 1 ) : cx;
	const int32_t ny = xSide ? cy : ( north ? cy + 1 : cy - 1 );
	self.rayCellX = nx;
	self.rayCellY = ny;
	const bool xOut = east ? nx >= self.dimx : nx <= 0;
	const bool yOut = north ? ny >= self.dimy : ny <= 0;
	if ( xSide ? xOut : yOut ) {
		return 1;
	}

	const GridCell & next = self.gridTable[self.gridCoords( nx, ny )];
	if ( next.floor != 0 ) {
		self.addToVisList( next.floor, resultList );
		if ( next.roof != 0 ) {
			self.addToVisList( next.roof, resultList );
		}
	}
	return 0;
}

/*
================
WalkRay

The whole walk of one ray from the camera's cell: step for step what calling
StepRay until it returns 1 does, with the walking state in registers. The Y
of the current column's x boundary and the y edge E of the current row are
kept from step to step; a step across a column moves X on and forms the Y
there by the same expression. The cell is followed by its index alone, and
only its walk bits are read until it has a quad to emit; the cell the ray
ends in is found from the index once, when it is asked for (RayEnd). Emits
in the order of the steps.
================
*/
// where a ray ended: the index of its last cell and the move made as it left
// the walking range (0 none, 1 along x, 2 along y)
struct RayEnd {
	ptrdiff_t index;
	int edgeMove;
};

template< bool east, bool north >
static inline RayEnd WalkRay( ViewCore & self, const WalkBits * walkBits, const GridCell * table, double s, int32_t dimy, ptrdiff_t index, WalkBits start, double X0,
	double E0, float a, float b, float t, ViewSink * resultList ) {

	// X and E are s times an integer below 2^28 (the table has fewer cells),
	// exact in double, so adding s gives the next one exactly
	const double dX = east ? s : -s;
	const double dE = north ? s : -s;
	const auto boundaryY = [&]( double X ) {
		return static_cast<double>( static_cast<float>( ( X - a ) * t + b ) );
	};
	double X = X0;
	double Y = boundaryY( X );
	double E = E0;

	constexpr ptrdiff_t dy = north ? 1 : -1;
	constexpr WalkBits xStop = east ? kStopEast : kStopWest;
	constexpr WalkBits yStop = north ? kStopNorth : kStopSouth;
	const ptrdiff_t strideX = east ? dimy : -dimy;
	// the floor of a cell entered is emitted as the ray leaves it, before
	// anything else that cell emits: the order of entering, with one test a
	// step for the floor and the side's stop together (the camera's cell is
	// not entered: start, its walk bits, has no floor)
	const auto emitFloor = [&]() {
		const GridCell & cell = table[index];
		self.addToVisList( cell.floor, resultList );
		if ( cell.roof != 0 ) {
			self.addToVisList( cell.roof, resultList );
		}
	};
	// the ray stops at the side whose wall is wall: the edge of the walking
	// range when it is 0 (the move is made, then the ray ends)
	const auto stopAt = [&]( int32_t wall, int edgeMove ) -> RayEnd {
		if ( wall == 0 ) [[unlikely]] {
			return { index, edgeMove };
		}
		self.addToVisList( wall, resultList );
		return { index, 0 };
	};
	WalkBits here = start;
	for ( ;; ) {
		if ( north ? ( Y < E ) : ( Y > E ) ) {
			if ( ( here & ( xStop | kWalkFloor ) ) != 0 ) [[unlikely]] {
				// the end of the ray runs on in line and a floor's emission is
				// laid out apart (the layout, not how often each is taken)
				if ( ( here & xStop ) == 0 ) [[unlikely]] {
					emitFloor();  // and on
				} else {
					if ( ( here & kWalkFloor ) != 0 ) {
						emitFloor();
					}
					return stopAt( east ? table[index].east : table[index].west, 1 );
				}
			}
			index += strideX;
			X += dX;
			Y = boundaryY( X );
		} else {
			if ( ( here & ( yStop | kWalkFloor ) ) != 0 ) [[unlikely]] {
				if ( ( here & yStop ) == 0 ) [[unlikely]] {
					emitFloor();  // and on
				} else {
					if ( ( here & kWalkFloor ) != 0 ) {
						emitFloor();
					}
					return stopAt( north ? table[index].north : table[index].south, 2 );
				}
			}
			index += dy;
			E += dE;
		}
		here = walkBits[index];
	}
}

/*
	The angles of the next batch of rays, one single subtraction after
	another, all formed before this batch is walked: the chain of
	subtractions runs beside the first walks, and the walks keep no state
	of it.
*/
struct AngleFeed {
	float * angles;
	int count;
	int formed;
	float theta;
	float step;
	void next() {
		if ( formed < count ) {
			angles[formed++] = theta;
			theta = theta - step;
		}
	}
	void finish() {
		while ( formed < count ) {
			next();
		}
	}
};

// rays first .. end - 1 of a batch, all of one quadrant, each from the camera's
// cell; returns where the last one ended
template< bool east, bool north >
static RayEnd WalkRays( ViewCore & self, const WalkBits * walkBits, float a, float b, const float * tangents, int first, int end, ViewSink * resultList ) {
	const double s = self.verticesScale;
	const int32_t cx = self.viewCellX;
	const int32_t cy = self.viewCellY;
	const ptrdiff_t index = static_cast<ptrdiff_t>( cx - 1 ) * self.dimy + cy;
	const double X0 = s * static_cast<double>( east ? cx + 1 : cx );
	const double E0 = s * static_cast<double>( north ? cy + 1 : cy );
	// read once: emitting writes to the view object, so they would be read again for every ray
	const GridCell * table = self.gridTable;
	const int32_t dimy = self.dimy;
	const WalkBits start = static_cast<WalkBits>( walkBits[index] & ~kWalkFloor );
	RayEnd last = { index, 0 };
	for ( int i = first; i < end; i++ ) {
		last = WalkRay<east, north>( self, walkBits, table, s, dimy, index, start, X0, E0, a, b, tangents[i], resultList );
	}
	return last;
}

bool ViewCore::checkQ1( float a, float b, float t, ViewSink * resultList ) {
	return StepRay<true, true>( *this, a, b, t, resultList );
}

bool ViewCore::checkQ2( float a, float b, float t, ViewSink * resultList ) {
	return StepRay<false, true>( *this, a, b, t, resultList );
}

bool ViewCore::checkQ3( float a, float b, float t, ViewSink * resultList ) {
	return StepRay<false, false>( *this, a, b, t, resultList );
}

bool ViewCore::checkQ4( float a, float b, float t, ViewSink * resultList ) {
	return StepRay<true, false>( *this, a, b, t, resultList );
}

/*
================
ViewCore::SetGridParameters

dimx, dimy, verticesScale, numRaysPerView in order, the first count of
them. rayAngleStep is alpha / numRaysPerView in double, rounded to single,
formed only once all four are stored; with no rays it is infinite or NaN
and never used.
================
*/
bool ViewCore::SetGridParameters( const ViewGridParameters & grid, int count ) {
	ViewCore * self = this;
	if ( count < 1 ) {
		return false;
	}
	self->dimx = grid.dimx;
	if ( count < 2 ) {
		return false;
	}
	self->dimy = grid.dimy;
	if ( count < 3 ) {
		return false;
	}
	self->verticesScale = grid.verticesScale;
	if ( count < 4 ) {
		return false;
	}
	self->numRaysPerView = grid.numRaysPerView;
	self->rayAngleStep = static_cast<float>( static_cast<double>( self->alpha ) / static_cast<double>( self->numRaysPerView ) );
	return true;
}

/*
================
ViewCore::SetGridLookUpTable

Replaces the table with a cleared one of (dimx + 1) * (dimy + 1) cells and
has the door's reader fill it (at most dimx columns and dimy cells per
column), then forms every record's walk bits. Without a table (negative
dims, a size beyond 32 bits, allocation refused) the view object has no
grid, and the result is false.
================
*/
bool ViewCore::SetGridLookUpTable( ViewGridReader read, void * context ) {
	ViewCore * self = this;

	if ( self->gridTable != nullptr ) {
		allocator.freeBlock( allocator.context, self->gridTable );
		self->gridTable = nullptr;
	}

	const int32_t dimx = self->dimx;
	const int32_t dimy = self->dimy;
	if ( dimx < 0 || dimy < 0 ) {
		return false;
	}
	uint32_t bytes = 0;
	const int64_t cells = ( static_cast<int64_t>( dimx ) + 1 ) * ( static_cast<int64_t>( dimy ) + 1 );
	if ( !ViewArrayBytes( cells, sizeof( GridCell ) + sizeof( WalkBits ), &bytes ) ) {
		return false;
	}
	GridCell * table = static_cast<GridCell *>( allocator.allocate( allocator.context, bytes ) );
	if ( table == nullptr ) {
		return false;
	}
	std::memset( table, 0, bytes );
	self->gridTable = table;
	self->gridTableDimx = dimx;
	self->gridTableDimy = dimy;

	if ( read != nullptr ) {
		read( context, *self, table );
	}
	WalkBits * bits = WalkBitsOf( table, dimx, dimy );
	for ( int32_t x = 1; x <= dimx; x++ ) {
		for ( int32_t y = 1; y <= dimy; y++ ) {
			const int32_t i = self->gridCoords( x, y );
			const GridCell & c = table[i];
			bits[i] = static_cast<WalkBits>( ( c.east != 0 || x + 1 >= dimx ? kStopEast : 0 ) | ( c.west != 0 || x - 1 <= 0 ? kStopWest : 0 ) |
				( c.north != 0 || y + 1 >= dimy ? kStopNorth : 0 ) | ( c.south != 0 || y - 1 <= 0 ? kStopSouth : 0 ) |
				( c.floor != 0 ? kWalkFloor : 0 ) );
		}
	}
	return true;
}

/*
================
ViewCore::GetQuadList

Rays are cast only over a grid that can be walked: a table built for the
current dims and a camera cell inside it.
================
*/
void ViewCore::GetQuadList( ViewSink * resultList ) {
	ViewCore * self = this;

	float theta = static_cast<float>( self->alpha * 0.5 + ( kQuarterTurn - self->phi ) );

	const double scale = self->verticesScale;
	const bool cellX = CameraCell( self->a / scale, &self->viewCellX );
	const bool cellY = CameraCell( self->b / scale, &self->viewCellY );

	self->newVisList();

	const int32_t numRays = self->numRaysPerView;
	if ( numRays <= 0 ) {
		return;
	}
	const bool walkable = self->gridTable != nullptr && self->gridTableDimx == self->dimx && self->gridTableDimy == self->dimy && scale != 0.0 && cellX && cellY && self->viewCellX >= 1 && self->viewCellX <= self->dimx && self->viewCellY >= 1 && self->viewCellY <= self->dimy;
	if ( !walkable ) {
		return;
	}

	const float a = self->a;
	const float b = self->b;
	const WalkBits * walkBits = WalkBitsOf( self->gridTable, self->dimx, self->dimy );
	// the angles, quadrants and tangents of a batch of rays first: they do
	// not depend on the walks, so the tangents are formed over lanes; the
	// next batch's angles are formed before this one is walked (AngleFeed)
	// a whole number of lanes; a batch of 256, two and a half to the
	// usual 640 rays, keeps the quadrants' runs and the calls of the lanes few
	constexpr int kBatch = 256;
	float thetas[2][kBatch] = {};
	float tangents[kBatch];
	const auto batchCount = [numRays]( int64_t first ) {
		return numRays - first < kBatch ? static_cast<int>( numRays - first ) : kBatch;
	};
	AngleFeed feed = { thetas[0], batchCount( 0 ), 0, theta, self->rayAngleStep };
	feed.finish();
	const float step = self->rayAngleStep;
	RayEnd last = { 0, 0 };
	int32_t lastQuadrant = 1;
	int current = 0;
	for ( int64_t first = 0; first < numRays; first += kBatch ) {  // 64 bits: the last batch may end past 2^31 - 1
		const int count = batchCount( first );
		const float * angles = thetas[current];
		RayTangents( angles, tangents, count );
		current ^= 1;
		feed.angles = thetas[current];
		feed.count = first + kBatch < numRays ? batchCount( first + kBatch ) : 0;
		feed.formed = 0;
		feed.finish();
		for ( int i = 0; i < count; ) {
			const int32_t quadrant = Quadrant( angles[i] );
			const int end = QuadrantRunEnd( angles, i, count, quadrant, step );
			switch ( quadrant ) {
				case 1: last = WalkRays<true, true>( *self, walkBits, a, b, tangents, i, end, resultList ); break;
				case 2: last = WalkRays<false, true>( *self, walkBits, a, b, tangents, i, end, resultList ); break;
				case 3: last = WalkRays<false, false>( *self, walkBits, a, b, tangents, i, end, resultList ); break;
				default: last = WalkRays<true, false>( *self, walkBits, a, b, tangents, i, end, resultList ); break;
			}
			lastQuadrant = quadrant;
			i = end;
		}
	}
	// the last ray's cell: every cell a ray enters has 1 <= y <= dimy (a move
	// along y is made only inside the walking range), so the index gives it
	const int32_t dimy = self->dimy;
	int32_t cx = static_cast<int32_t>( ( last.index - 1 ) / dimy ) + 1;
	int32_t cy = static_cast<int32_t>( ( last.index - 1 ) % dimy ) + 1;
	if ( last.edgeMove == 1 ) {
		cx += lastQuadrant == 1 || lastQuadrant == 4 ? 1 : -1;
	} else if ( last.edgeMove == 2 ) {
		cy += lastQuadrant == 1 || lastQuadrant == 2 ? 1 : -1;
	}
	self->rayCellX = cx;
	self->rayCellY = cy;
}
