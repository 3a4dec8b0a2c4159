// Whole frames on random mazes, read back bit for bit: every record's #ID,
// the bits of its eight corner coordinates and of its #depth, and its
// #membRef, folded into one digest per maze size. The digests below were
// taken from the plain per-ray query (one tangent, one walk and one record at
// a time); every build, native or Windows, must give them unchanged.
#include "GridScene.h"

#include <cstring>
#include <random>

namespace grid_test {
namespace {

constexpr double kRoof = 1.0;  // roof height in cell edges

// FNV-1a over 64-bit words
struct Digest {
	uint64_t value = 0xcbf29ce484222325ull;
	void add( uint64_t word ) {
		for ( int i = 0; i < 8; i++ ) {
			value ^= ( word >> ( 8 * i ) ) & 0xFF;
			value *= 0x100000001b3ull;
		}
	}
	void add( double d ) {
		uint64_t bits;
		std::memcpy( &bits, &d, sizeof( bits ) );
		add( bits );
	}
};

class FrameDigest : public GridScene {
protected:
	std::mt19937 rng{ 0 };
	MoaLong dimx = 0;
	MoaLong dimy = 0;
	double scale = 1.0;
	std::vector<bool> solid;  // cell (x, y) at (x - 1) * dimy + (y - 1)

	double uniform( double lo, double hi ) { return std::uniform_real_distribution<double>( lo, hi )( rng ); }
	bool chance( int percent ) { return static_cast<int>( rng() % 100 ) < percent; }
	bool isSolid( MoaLong x, MoaLong y ) const {
		return x < 1 || y < 1 || x > dimx || y > dimy || solid[static_cast<size_t>( ( x - 1 ) * dimy + ( y - 1 ) )];
	}

	// lattice point (i, j) of the grid plane at level 0 (floor) or 1 (roof), 1-based
	MoaLong lattice( MoaLong i, MoaLong j, int level ) const {
		return 1 + level * ( dimx + 2 ) * ( dimy + 2 ) + i * ( dimy + 2 ) + j;
	}

	// a random maze: vertices on the lattice, a floor and roof per open cell
	// (now and then missing), a wall on every side facing a solid cell
	void MakeMaze( MoaLong dx, MoaLong dy, double s, int percentSolid ) {
		dimx = dx;
		dimy = dy;
		scale = s;
		solid.assign( static_cast<size_t>( dx * dy ), false );
		for ( size_t i = 0; i < solid.size(); i++ ) {
			solid[i] = chance( percentSolid );
		}

		MoaMmValue verts = host.makeList();
		for ( int level = 0; level < 2; level++ ) {
			for ( MoaLong i = 0; i <= dimx + 1; i++ ) {
				for ( MoaLong j = 0; j <= dimy + 1; j++ ) {
					AppendList<double>( verts, { s * i, level * s * kRoof, s * j } );
				}
			}
		}
		ASSERT_EQ( Call( kSelSetModelVertices, { verts } ), 0 );

		TestGrid grid( dimx, dimy );
		MoaMmValue quads = host.makeList();
		MoaLong numQuads = 0;
		auto quad = [&]( MoaLong v1, MoaLong v2, MoaLong v3, MoaLong v4 ) {
			AppendList<MoaLong>( quads, { v1, v2, v3, v4, static_cast<MoaLong>( rng() % 2001 ) - 1000 } );
			return ++numQuads;
		};
		for ( MoaLong x = 1; x <= dimx; x++ ) {
			for ( MoaLong y = 1; y <= dimy; y++ ) {
				if ( isSolid( x, y ) ) {
					continue;
				}
				GridCell & c = grid.at( x, y );
				if ( !chance( 5 ) ) {
					c.floor = quad( lattice( x, y, 0 ), lattice( x + 1, y, 0 ), lattice( x + 1, y + 1, 0 ), lattice( x, y + 1, 0 ) );
				}
				if ( !chance( 10 ) ) {
					c.roof = quad( lattice( x, y, 1 ), lattice( x, y + 1, 1 ), lattice( x + 1, y + 1, 1 ), lattice( x + 1, y, 1 ) );
				}
				if ( isSolid( x, y + 1 ) ) {
					c.north = quad( lattice( x, y + 1, 0 ), lattice( x + 1, y + 1, 0 ), lattice( x + 1, y + 1, 1 ), lattice( x, y + 1, 1 ) );
				}
				if ( isSolid( x, y - 1 ) ) {
					c.south = quad( lattice( x + 1, y, 0 ), lattice( x, y, 0 ), lattice( x, y, 1 ), lattice( x + 1, y, 1 ) );
				}
				if ( isSolid( x + 1, y ) ) {
					c.east = quad( lattice( x + 1, y + 1, 0 ), lattice( x + 1, y, 0 ), lattice( x + 1, y, 1 ), lattice( x + 1, y + 1, 1 ) );
				}
				if ( isSolid( x - 1, y ) ) {
					c.west = quad( lattice( x, y, 0 ), lattice( x, y + 1, 0 ), lattice( x, y + 1, 1 ), lattice( x, y, 1 ) );
				}
			}
		}
		ASSERT_EQ( Call( kSelSetQuadDB, { quads } ), 0 );
		ASSERT_EQ( SetGrid( dimx, dimy, s, 1 ), 0 );
		SetTable( grid );
	}

	// one frame: a random camera and port, then the query, folded into d
	void Frame( Digest & d, size_t * records ) {
		MoaLong x = 1 + static_cast<MoaLong>( rng() % dimx );
		MoaLong y = 1 + static_cast<MoaLong>( rng() % dimy );
		for ( int tries = 0; tries < 8 && isSolid( x, y ); tries++ ) {
			x = 1 + static_cast<MoaLong>( rng() % dimx );
			y = 1 + static_cast<MoaLong>( rng() % dimy );
		}
		double a = scale * ( x + uniform( 0.0, 1.0 ) );
		double b = scale * ( y + uniform( 0.0, 1.0 ) );
		if ( chance( 10 ) ) {
			a = scale * x;
		}
		if ( chance( 10 ) ) {
			b = scale * y;
		}
		const double alpha = uniform( 0.2, 2.8 );
		const double phi = uniform( -7.0, 7.0 );
		const double theta = chance( 50 ) ? 0.0 : uniform( -0.4, 0.4 );
		const double psi = chance( 50 ) ? 0.0 : uniform( -0.3, 0.3 );
		const double h = scale * uniform( 0.05, 0.95 ) * kRoof;
		ASSERT_EQ( Call( kSelNew, { F( alpha ), F( uniform( 0.01, 1.0 ) * scale ), F( scale * ( dimx + dimy ) ), F( phi ), F( theta ), F( psi ), F( a ), F( b ), F( h ) } ), 0 );
		ASSERT_EQ( Call( kSelSetPortParameters, { F( uniform( 0.0, 640.0 ) ), F( uniform( 0.0, 480.0 ) ), F( uniform( -400.0, 400.0 ) ) } ), 0 );
		const MoaLong rays = chance( 20 ) ? 1 + static_cast<MoaLong>( rng() % 8 ) : 1 + static_cast<MoaLong>( rng() % 1280 );
		ASSERT_EQ( SetGrid( dimx, dimy, scale, rays ), 0 );

		MoaMmValue result{};
		ASSERT_EQ( Call( kSelGetQuadList, {}, &result ), 0 );
		ASSERT_EQ( host.kind( result ), standin::ValueKind::List );
		d.add( static_cast<uint64_t>( host.count( result ) ) );
		*records += host.count( result );
		for ( size_t i = 0; i < host.count( result ); i++ ) {
			const MoaMmValue & record = host.elementAt( result, i );
			ASSERT_EQ( host.count( record ), 4u );
			d.add( static_cast<uint64_t>( static_cast<int64_t>( host.integerOf( host.elementAt( record, 0 ) ) ) ) );
			const MoaMmValue & corners = host.elementAt( record, 1 );
			ASSERT_EQ( host.count( corners ), 4u );
			for ( size_t c = 0; c < 4; c++ ) {
				const MoaMmValue & point = host.elementAt( corners, c );
				ASSERT_EQ( host.count( point ), 2u );
				d.add( host.floatOf( host.elementAt( point, 0 ) ) );
				d.add( host.floatOf( host.elementAt( point, 1 ) ) );
			}
			d.add( host.floatOf( host.elementAt( record, 2 ) ) );
			d.add( static_cast<uint64_t>( static_cast<int64_t>( host.integerOf( host.elementAt( record, 3 ) ) ) ) );
		}
		host.release( result );
	}
};

TEST_F( FrameDigest, RandomFramesGiveTheDigestsOfThePlainQuery ) {
	struct Case {
		const char * name;
		MoaLong minSide;
		MoaLong maxSide;
		int mazes;
		int framesPerMaze;
		int percentSolid;
		uint64_t digest;
	};
	const Case cases[] = {
		{ "small", 1, 15, 40, 10, 30, 0x1131cf2bbfab087aull },
		{ "16", 16, 16, 4, 100, 30, 0xd61c292b2b6b6250ull },
		{ "64", 64, 64, 2, 200, 30, 0xb8acf1f275cf92d8ull },
		{ "128 open", 128, 128, 1, 100, 2, 0xa3f303bfe0ccff11ull }
	};
	const double scales[] = { 1.0, 10.0, 0.75, 100.0, 3.3 };
	for ( const Case & c : cases ) {
		rng.seed( 9173u + static_cast<uint32_t>( c.minSide ) );
		Digest d;
		size_t records = 0;
		for ( int m = 0; m < c.mazes; m++ ) {
			const MoaLong dx = c.minSide + static_cast<MoaLong>( rng() % static_cast<uint32_t>( c.maxSide - c.minSide + 1 ) );
			const MoaLong dy = c.minSide + static_cast<MoaLong>( rng() % static_cast<uint32_t>( c.maxSide - c.minSide + 1 ) );
			MakeMaze( dx, dy, scales[rng() % 5], c.percentSolid );
			for ( int f = 0; f < c.framesPerMaze; f++ ) {
				Frame( d, &records );
			}
		}
		EXPECT_GT( records, static_cast<size_t>( 10 * c.mazes * c.framesPerMaze ) ) << c.name;
		EXPECT_EQ( d.value, c.digest ) << c.name << ": 0x" << std::hex << d.value << "ull";
	}
}

}
}
