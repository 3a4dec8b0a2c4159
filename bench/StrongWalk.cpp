/*
===============================================================================

	The strong walk peer (Strong.h): one byte a cell, a padded border, sine
	and cosine once a fan, one division a ray, and the loop written once
	for each quadrant, so that a step chooses its side and nothing else.

===============================================================================
*/
#include "Strong.h"

#include <cmath>
#include <cstdlib>
#include <new>

namespace bench {

AlignedFloats::AlignedFloats( size_t count, size_t lead ) {
	const size_t pad = ( 8 - lead % 8 ) % 8;  // floats before the lead, so that data is aligned
	block = ::operator new( ( count + lead + pad + 8 ) * sizeof( float ), std::align_val_t( 32 ) );
	data = static_cast<float *>( block ) + pad + lead;
}

AlignedFloats::~AlignedFloats() {
	if ( block != nullptr ) {
		::operator delete( block, std::align_val_t( 32 ) );
	}
}

ByteGrid ByteGridOf( const ClQuilSc & r ) {
	ByteGrid g;
	g.dimx = r.dimx;
	g.dimy = r.dimy;
	g.scale = r.verticesScale;
	g.stride = static_cast<ptrdiff_t>( r.dimy ) + 2;
	g.cells.assign( static_cast<size_t>( r.dimx + 2 ) * static_cast<size_t>( g.stride ), 0 );
	for ( MoaLong x = 1; x <= r.dimx; x++ ) {
		for ( MoaLong y = 1; y <= r.dimy; y++ ) {
			const GridCell & c = r.gridTable[( x - 1 ) * r.dimy + y];
			const uint8_t walls = static_cast<uint8_t>( ( c.east != 0 ? kByteStopEast : 0 ) | ( c.west != 0 ? kByteStopWest : 0 ) |
				( c.north != 0 ? kByteStopNorth : 0 ) | ( c.south != 0 ? kByteStopSouth : 0 ) );
			const uint8_t edges = static_cast<uint8_t>( ( x + 1 >= r.dimx ? kByteStopEast : 0 ) | ( x - 1 <= 0 ? kByteStopWest : 0 ) |
				( y + 1 >= r.dimy ? kByteStopNorth : 0 ) | ( y - 1 <= 0 ? kByteStopSouth : 0 ) );
			g.cells[static_cast<size_t>( x * g.stride + y )] = static_cast<uint8_t>( walls | edges | ( walls << kByteWallShift ) );
		}
	}
	return g;
}

StrongFan StrongFanOf( const ClQuilSc & r ) {
	StrongFan f;
	f.a = r.a;
	f.b = r.b;
	f.firstAngle = static_cast<float>( r.alpha * 0.5 + ( 1.5707963265 - r.phi ) );
	f.step = r.rayAngleStep;
	f.rays = r.numRaysPerView;
	const double s = r.verticesScale;
	const double qx = r.a / s, qy = r.b / s;
	f.walkable = qx >= 1.0 && qx < static_cast<double>( r.dimx ) + 1.0 && qy >= 1.0 && qy < static_cast<double>( r.dimy ) + 1.0;
	f.cx = f.walkable ? static_cast<MoaLong>( qx ) : 0;
	f.cy = f.walkable ? static_cast<MoaLong>( qy ) : 0;
	return f;
}

namespace {

// i is the byte grid's index, j the record table's: (x - 1) * dimy + y
struct NoEmit {
	void enter( ptrdiff_t ) const {}
	void stop( ptrdiff_t, uint8_t, bool ) const {}
};

// one sink for the whole walk, and the module's inline duplicate test
struct Emit {
	ClQuilSc * record;
	ViewSink * sink;
	void enter( ptrdiff_t j ) const {
		const GridCell & c = record->gridTable[j];
		if ( c.floor != 0 ) {
			record->ViewCore::addToVisList( c.floor, sink );
			if ( c.roof != 0 ) {
				record->ViewCore::addToVisList( c.roof, sink );
			}
		}
	}
	void stop( ptrdiff_t j, uint8_t wallBit, bool xSide ) const {
		if ( wallBit == 0 ) {
			return;
		}
		const GridCell & c = record->gridTable[j];
		const MoaLong wall = xSide ? ( ( wallBit & ( kByteStopEast << kByteWallShift ) ) != 0 ? c.east : c.west )
								   : ( ( wallBit & ( kByteStopNorth << kByteWallShift ) ) != 0 ? c.north : c.south );
		record->ViewCore::addToVisList( wall, sink );
	}
};

/*
	One ray, in the loop of its quadrant: with the signs of the direction
	constants, a step chooses the side and nothing else. The side is chosen
	by comparing the line's Y at the next column boundary with the next
	row's edge E, as the module does (Y rounded to single, a tie goes to the
	row); a step across a column moves X on and takes the line's Y there,
	one across a row moves E on.
*/
// what every ray of a fan starts from: the camera's cell and its edges
struct FanStart {
	const uint8_t * cell;  // the camera's byte
	ptrdiff_t j;		   // and its table index
	ptrdiff_t stride;
	ptrdiff_t dimy;
	double s;
	double a, b;
	double xEast, xWest;	// the cell's column boundaries
	double eNorth, eSouth;	// and row edges
};

template< bool east, bool north, typename Out >
inline uint64_t QuadrantRay( const FanStart & f, double dx, double dy, const Out & out ) {
	constexpr uint8_t stopX = east ? kByteStopEast : kByteStopWest;
	constexpr uint8_t stopY = north ? kByteStopNorth : kByteStopSouth;
	constexpr ptrdiff_t moveY = north ? 1 : -1;
	const float t = static_cast<float>( dy / dx );	// the one division
	const double stepX = east ? f.s : -f.s;
	const double stepE = north ? f.s : -f.s;
	const ptrdiff_t moveX = east ? f.stride : -f.stride;
	const ptrdiff_t tableX = east ? f.dimy : -f.dimy;
	const double a = f.a, b = f.b;
	double X = east ? f.xEast : f.xWest;
	double E = north ? f.eNorth : f.eSouth;
	const uint8_t * cell = f.cell;
	ptrdiff_t j = f.j;
	double Y = static_cast<float>( ( X - a ) * t + b );
	uint64_t entered = 0;
	for ( ;; ) {
		const uint8_t here = *cell;
		if ( north ? Y < E : Y > E ) {	// across the column boundary
			if ( ( here & stopX ) != 0 ) {
				out.stop( j, static_cast<uint8_t>( here & ( stopX << kByteWallShift ) ), true );
				return entered;
			}
			cell += moveX;
			j += tableX;
			X += stepX;
			Y = static_cast<float>( ( X - a ) * t + b );
		} else {  // across the row's edge
			if ( ( here & stopY ) != 0 ) {
				out.stop( j, static_cast<uint8_t>( here & ( stopY << kByteWallShift ) ), false );
				return entered;
			}
			cell += moveY;
			j += moveY;
			E += stepE;
		}
		out.enter( j );
		entered++;
	}
}

template< typename Out >
inline uint64_t Ray( const FanStart & f, double dx, double dy, const Out & out ) {
	if ( dx > 0.0 ) {
		return dy > 0.0 ? QuadrantRay<true, true>( f, dx, dy, out ) : QuadrantRay<true, false>( f, dx, dy, out );
	}
	return dy > 0.0 ? QuadrantRay<false, true>( f, dx, dy, out ) : QuadrantRay<false, false>( f, dx, dy, out );
}

template< typename Out >
uint64_t Fan( const ByteGrid & g, const StrongFan & f, const Out & out ) {
	if ( !f.walkable ) {
		return 0;
	}
	const double sc = g.scale;
	const FanStart start = { g.cells.data() + static_cast<ptrdiff_t>( f.cx ) * g.stride + f.cy, static_cast<ptrdiff_t>( f.cx - 1 ) * g.dimy + f.cy,
		g.stride, g.dimy, sc, f.a, f.b, sc * static_cast<double>( f.cx + 1 ), sc * static_cast<double>( f.cx ),
		sc * static_cast<double>( f.cy + 1 ), sc * static_cast<double>( f.cy ) };
	float theta = f.firstAngle;
	double c = std::cos( static_cast<double>( theta ) );
	double s = std::sin( static_cast<double>( theta ) );
	// the rotations by the differences met so far
	double deltas[4] = {};
	double cosd[4] = {}, sind[4] = {};
	int known = 0;
	uint64_t entered = 0;
	for ( MoaLong r = 0; r < f.rays; r++ ) {
		entered += Ray( start, c, s, out );
		const float next = theta - f.step;
		const double d = static_cast<double>( theta ) - static_cast<double>( next );  // exact
		int k = 0;
		while ( k < known && deltas[k] != d ) {
			k++;
		}
		if ( k == known ) {
			if ( known == 4 ) {	 // not met on the module's fans: start afresh
				known = 0;
				k = 0;
			}
			deltas[k] = d;
			cosd[k] = std::cos( d );
			sind[k] = std::sin( d );
			known++;
		}
		const double nc = c * cosd[k] + s * sind[k];
		const double ns = s * cosd[k] - c * sind[k];
		c = nc;
		s = ns;
		theta = next;
	}
	return entered;
}

}

uint64_t StrongWalk( const ByteGrid & g, const StrongFan & f ) {
	return Fan( g, f, NoEmit{} );
}

uint64_t StrongWalkEmit( ClQuilSc & r, const ByteGrid & g, const StrongFan & f, MoaMmValue * resultList ) {
	r.newVisList();
	ClQuilScHostSink sink( &r, resultList );
	return Fan( g, f, Emit{ &r, &sink } );
}

}
