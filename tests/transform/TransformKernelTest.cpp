// The vertex transform against the plain double sums, bit for bit, for
// models of every size around the blocks the fast kernel works in (one
// block, two, the rest, the blocks it fetches ahead) and for coordinates
// that round, overflow or are not numbers, and for a model large enough to
// be written past the caches; and the kernel that fuses its exact products
// with its sums against the one that does not, over singles of every
// exponent and kind.
#include "core/VectorLanes.h"
#include "tests/xtra/ViewTestSupport.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

using namespace xtra_tests;

namespace {

class TransformKernels : public ViewTest {
protected:
	// the plain evaluation, component k of vertex i
	static float Plain( const ClQuilSc & r, int i, int k ) {
		const float * m = r.transformMx + 4 * k;
		const ModelVertex & v = r.modelVerts[i];
		double sum = static_cast<double>( m[1] ) * v.y;
		sum = sum + static_cast<double>( m[0] ) * v.x;
		sum = sum + static_cast<double>( m[2] ) * v.z;
		sum = sum + static_cast<double>( m[3] );
		return static_cast<float>( sum );
	}

	// components that differ from the plain evaluation; a NaN matches a NaN
	int Mismatches( const char * what ) {
		rec().transformAll();  // what the queries would see: the whole model at once
		const ClQuilSc & r = rec();
		int bad = 0;
		for ( int i = 1; i <= r.numVerts; i++ ) {
			const float got[4] = { r.transVerts[i].x, r.transVerts[i].y, r.transVerts[i].z, r.transVerts[i].w };
			for ( int k = 0; k < 4; k++ ) {
				const float want = Plain( r, i, k );
				const bool same = ( want != want && got[k] != got[k] ) || std::memcmp( &want, &got[k], sizeof( float ) ) == 0;
				if ( !same && ++bad <= 3 ) {
					ADD_FAILURE() << what << ": vertex " << i << " of " << r.numVerts << " row " << k << ": " << got[k] << " != " << want;
				}
			}
		}
		return bad;
	}
};

TEST_F( TransformKernels, EverySizeMatchesThePlainSums ) {
	std::mt19937 rng( 424242u );
	std::uniform_real_distribution<double> coord( -3000.0, 3000.0 );
	std::uniform_real_distribution<double> angle( -7.0, 7.0 );
	const double kSpecial[] = { 0.0, -0.0, 1e-40, -3e-39, 1e38, -3e38, 0.1, 1.0 / 3.0 };
	ASSERT_EQ( callFloats( kSelNew, { 1.2, 0.5, 5000, 0.3, -0.2, 0.1, 10, 20, 30 } ), 0 );

	// one block is 32 vertices and 4 blocks are fetched ahead; past 2^18
	// vertices an aligned output is written past the caches
	for ( int count : { 1, 3, 4, 31, 32, 33, 63, 64, 65, 127, 159, 160, 161, 192, 1000, 1029, ( 1 << 18 ) + 161 } ) {
		std::vector<std::array<double, 3>> verts;
		for ( int i = 0; i < count; i++ ) {
			std::array<double, 3> v = { coord( rng ), coord( rng ), coord( rng ) };
			if ( rng() % 5 == 0 ) {
				v[rng() % 3] = kSpecial[rng() % 8];
			}
			verts.push_back( v );
		}
		ASSERT_EQ( setVertices( verts ), 0 );
		ASSERT_EQ( rec().numVerts, count );
		EXPECT_EQ( Mismatches( "model set" ), 0 ) << count << " vertices";
		for ( int camera = 0; camera < 3; camera++ ) {
			ASSERT_EQ( callFloats( kSelNewViewAndPos, { angle( rng ), angle( rng ), angle( rng ), coord( rng ), coord( rng ), coord( rng ) } ), 0 );
			EXPECT_EQ( Mismatches( "camera moved" ), 0 ) << count << " vertices";
		}
	}
}

TEST_F( TransformKernels, InfiniteAndNotANumberCoordinatesMatchThePlainSums ) {
	const double inf = std::numeric_limits<double>::infinity();
	const double nan = std::numeric_limits<double>::quiet_NaN();
	ASSERT_EQ( callFloats( kSelNew, { 1.0, 1, 100, 0.5, 0.25, 0.125, 1, 2, 3 } ), 0 );
	std::vector<std::array<double, 3>> verts;
	// 70 vertices: two blocks and a rest, each with every kind of coordinate
	for ( int i = 0; i < 70; i++ ) {
		const double special[4] = { inf, -inf, nan, 2.5 };
		verts.push_back( { special[i % 4], special[( i / 4 ) % 4], i * 0.5 } );
	}
	ASSERT_EQ( setVertices( verts ), 0 );
	EXPECT_EQ( Mismatches( "special coordinates" ), 0 );
}

// singles of every biased exponent, both signs, with the least, a random
// and the greatest fraction: zeros, subnormals, normals, infinities, NaNs
std::vector<float> EveryExponent( std::mt19937 & rng ) {
	std::vector<float> values;
	for ( uint32_t sign = 0; sign < 2; sign++ ) {
		for ( uint32_t exponent = 0; exponent < 256; exponent++ ) {
			for ( uint32_t fraction : { 0u, static_cast<uint32_t>( rng() ) & 0x7fffffu, 0x7fffffu } ) {
				const uint32_t bits = sign << 31 | exponent << 23 | fraction;
				float f;
				std::memcpy( &f, &bits, sizeof f );
				values.push_back( f );
			}
		}
	}
	return values;
}

// the model and matrix under both AVX2 kernels, fused and not: the same bits, a NaN matching a NaN
int FusedMismatches( ClQuilSc & r ) {
	LimitKernels( LaneKernel::FMA );
	r.TransformVerts();
	const std::vector<TransVertex> fused( r.transVerts + 1, r.transVerts + 1 + r.numVerts );
	LimitKernels( LaneKernel::AVX2 );
	r.TransformVerts();
	int bad = 0;
	for ( int i = 0; i < r.numVerts; i++ ) {
		const float * got = &fused[i].x;
		const float * want = &r.transVerts[i + 1].x;
		for ( int k = 0; k < 4; k++ ) {
			const bool same = ( want[k] != want[k] && got[k] != got[k] ) || std::memcmp( &want[k], &got[k], sizeof( float ) ) == 0;
			if ( !same && ++bad <= 3 ) {
				ADD_FAILURE() << "vertex " << i + 1 << " row " << k << ": fused " << got[k] << " != " << want[k];
			}
		}
	}
	return bad;
}

// the kernel ceiling as it was, back at the end of a test
struct CeilingKept {
	const LaneKernel was = KernelCeiling();
	~CeilingKept() { LimitKernels( was ); }
};

TEST_F( TransformKernels, FusedKernelGivesTheBitsOfTheUnfusedOne ) {
	const CeilingKept kept;
	LimitKernels( LaneKernel::FMA );
	if ( KernelToRun() != LaneKernel::FMA ) {
		GTEST_SKIP() << "this processor or build has no AVX2 with FMA";
	}
	std::mt19937 rng( 35353u );
	const std::vector<float> every = EveryExponent( rng );
	// singles a few binades apart, whose products' sums cancel and round
	std::uniform_int_distribution<uint32_t> near( 0x3c000000u, 0x44000000u );
	const auto nearOne = [&] {
		const uint32_t bits = near( rng ) | ( rng() & 1u ) << 31;
		float f;
		std::memcpy( &f, &bits, sizeof f );
		return f;
	};
	ASSERT_EQ( callFloats( kSelNew, { 1.0, 1, 100, 0.5, 0.25, 0.125, 1, 2, 3 } ), 0 );
	// every value of the set as each coordinate, beside values of either
	// kind; blocks of 32 and a rest
	const size_t n = every.size();
	const size_t count = 6 * n + 19;
	std::vector<std::array<double, 3>> verts;
	for ( size_t i = 0; i < count; i++ ) {
		const bool wide = ( i / n ) % 2 == 0;
		const float x = every[i % n];
		const float y = wide ? every[( 7 * i + 3 ) % n] : nearOne();
		const float z = wide ? nearOne() : every[( 13 * i + 5 ) % n];
		const float xyz[3] = { x, y, z };
		const size_t turn = ( i / ( 2 * n ) ) % 3;	// each coordinate takes the set's values in turn
		verts.push_back( { xyz[turn % 3], xyz[( turn + 1 ) % 3], xyz[( turn + 2 ) % 3] } );
	}
	ASSERT_EQ( setVertices( verts ), 0 );
	ASSERT_EQ( rec().numVerts, static_cast<int32_t>( count ) );
	// matrices of entries from the set, of entries near one, and a camera's
	for ( int matrix = 0; matrix < 48; matrix++ ) {
		for ( int e = 0; e < 16; e++ ) {
			if ( matrix % 3 == 0 ) {
				rec().transformMx[e] = every[rng() % every.size()];
			} else if ( matrix % 3 == 1 ) {
				rec().transformMx[e] = nearOne();
			} else {
				rec().transformMx[e] = rng() % 4 == 0 ? every[rng() % every.size()] : nearOne();
			}
		}
		EXPECT_EQ( FusedMismatches( rec() ), 0 ) << "matrix " << matrix;
	}
	ASSERT_EQ( callFloats( kSelNewViewAndPos, { 0.7, -0.3, 0.2, 11.0, 1.5, -40.0 } ), 0 );
	EXPECT_EQ( FusedMismatches( rec() ), 0 ) << "a camera's matrix";
}

// the corners of a quad, transformed lazily as a query first emits it, under
// every kernel: the plain sums for each corner the model has, a quad of one
// to four of them (the rest outside it, or the same vertex again), with
// coordinates of every exponent, and nothing written to a vertex no quad has
TEST_F( TransformKernels, EveryKernelTransformsAQuadsCornersAsThePlainSums ) {
	const CeilingKept kept;
	std::mt19937 rng( 51515u );
	const std::vector<float> every = EveryExponent( rng );
	std::vector<std::array<double, 3>> verts;
	for ( size_t i = 0; i < every.size(); i++ ) {
		verts.push_back( { every[i], every[( 5 * i + 1 ) % every.size()], every[( 11 * i + 2 ) % every.size()] } );
	}
	const MoaLong n = static_cast<MoaLong>( verts.size() );
	ASSERT_EQ( setVertices( verts ), 0 );
	std::vector<std::vector<MoaLong>> rows;
	std::vector<bool> cornered( static_cast<size_t>( n ) + 1, false );
	for ( MoaLong q = 0; q < 600; q++ ) {
		const MoaLong base = 1 + ( 3 * q ) % ( n - 8 );
		// q % 5: four corners, one outside, two the same, three outside, one vertex four times
		std::vector<MoaLong> row = { base, base + 1, base + 2, base + 3 };
		switch ( q % 5 ) {
			case 1: row[q % 4] = q % 2 == 0 ? 0 : n + 1; break;
			case 2: row[2] = row[0]; break;
			case 3: row = { -1, base, n + 7, 0 }; break;
			case 4: row = { base, base, base, base }; break;
			default: break;
		}
		if ( q % 7 == 6 ) {
			continue;  // the vertices of a quad left out are never written
		}
		for ( MoaLong v : row ) {
			if ( v >= 1 && v <= n ) {
				cornered[static_cast<size_t>( v )] = true;
			}
		}
		row.push_back( 1 );
		rows.push_back( row );
	}
	ASSERT_EQ( setQuads( rows ), 0 );
	const TransVertex untouched = { 1234.5f, -6.0f, 7.0f, 8.0f };
	for ( LaneKernel kernel : { LaneKernel::FMA, LaneKernel::AVX2, LaneKernel::SSE2, LaneKernel::Plain } ) {
		for ( int matrix = 0; matrix < 6; matrix++ ) {
			SCOPED_TRACE( "kernel " + std::to_string( static_cast<int>( kernel ) ) + ", matrix " + std::to_string( matrix ) );
			LimitKernels( kernel );
			ASSERT_EQ( callFloats( kSelNewViewAndPos, { 0.7 * matrix, -0.3, 0.2 * matrix, 11.0, 1.5, -40.0 } ), 0 );
			if ( matrix >= 3 ) {  // entries of every exponent as well
				for ( int e = 0; e < 16; e++ ) {
					rec().transformMx[e] = rng() % 3 == 0 ? every[rng() % every.size()] : rec().transformMx[e];
				}
			}
			ClQuilSc & r = rec();
			r.transformLater();
			for ( MoaLong v = 1; v <= n; v++ ) {
				r.transVerts[v] = untouched;
			}
			for ( MoaLong q = 1; q <= r.numQuads; q++ ) {
				r.transformCorners( r.quadDB[q] );
			}
			int bad = 0;
			for ( MoaLong v = 1; v <= n; v++ ) {
				const float * got = &r.transVerts[v].x;
				for ( int k = 0; k < 4; k++ ) {
					const float want = cornered[static_cast<size_t>( v )] ? Plain( r, v, k ) : ( &untouched.x )[k];
					const bool same = ( want != want && got[k] != got[k] ) || std::memcmp( &want, &got[k], sizeof( float ) ) == 0;
					if ( !same && ++bad <= 3 ) {
						ADD_FAILURE() << "vertex " << v << " row " << k << ": " << got[k] << " != " << want;
					}
				}
			}
			EXPECT_EQ( bad, 0 );
		}
	}
}

}
