// The ray tangents over vector lanes against the plain path and ExactTan:
// every lane, every batch length, including the angles the lanes hand back.
#include "core/RayTangent.h"
#include "core/ExactTrig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace {

using TangentsFn = void ( * )( const float *, float *, int );

struct Lanes {
	const char * name;
	TangentsFn fn;
	bool runs;
};

std::vector<Lanes> AllLanes() {
	std::vector<Lanes> lanes = { { "chosen", RayTangents, true } };
#if defined( LANES_SSE2 )
	lanes.push_back( { "SSE2", RayTangentsSSE2, true } );
#endif
#if defined( LANES_WASM )
	lanes.push_back( { "WebAssembly SIMD", RayTangentsWasm, true } );
#endif
#if defined( LANES_AVX2 )
	lanes.push_back( { "AVX2", RayTangentsAVX2, CpuHasAVX2() } );
#endif
	return lanes;
}

uint32_t Bits( float f ) {
	uint32_t b;
	std::memcpy( &b, &f, sizeof( b ) );
	return b;
}

// the angles a query meets: random singles in [-64, 64], the edges of that
// range and beyond, zeros, the smallest the lanes take (2^-120) and their
// neighbours, multiples of pi/4 (the reduction's ends and middles) and
// their neighbours, NaN, infinities
std::vector<float> Angles( size_t random ) {
	std::vector<float> a = { 0.0f, -0.0f, 64.0f, -64.0f, std::nextafter( 64.0f, 100.0f ), -std::nextafter( 64.0f, 100.0f ),
		65.0f, -1e30f, 1e-40f, -1e-40f, 0x1p-120f, -0x1p-120f, std::nextafter( 0x1p-120f, 0.0f ), 0x1p-126f, std::nextafter( 0x1p-126f, 0.0f ),
		std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
		0.7853981852531433f, -2.356194496154785f };
	for ( int k = -81; k <= 81; k++ ) {
		const float m = static_cast<float>( k * 0.7853981633974483 );
		a.push_back( m );
		a.push_back( std::nextafter( m, 100.0f ) );
		a.push_back( std::nextafter( m, -100.0f ) );
	}
	std::mt19937 rng( 4242u );
	std::uniform_real_distribution<float> any( -64.0f, 64.0f );
	std::uniform_real_distribution<float> small( -0.01f, 0.01f );
	for ( size_t i = 0; i < random; i++ ) {
		a.push_back( i % 8 == 0 ? small( rng ) : any( rng ) );
	}
	return a;
}

TEST( RayTangents, EveryLaneGivesThePlainSingle ) {
	const std::vector<float> angles = Angles( 1 << 18 );
	for ( const float theta : angles ) {
		if ( std::isfinite( theta ) ) {
			ASSERT_EQ( Bits( RayTangent( theta ) ), Bits( static_cast<float>( ExactTan( theta ) ) ) ) << theta;
		}
	}
	for ( const Lanes & l : AllLanes() ) {
		if ( !l.runs ) {
			continue;
		}
		// batches of 32 and the odd lengths a query ends with
		for ( int count : { 32, 31, 7, 3, 1 } ) {
			float thetas[32] = {};
			float tangents[32];
			for ( size_t first = 0; first < angles.size(); first += static_cast<size_t>( count ) ) {
				const int n = static_cast<int>( std::min( angles.size() - first, static_cast<size_t>( count ) ) );
				std::memcpy( thetas, &angles[first], sizeof( float ) * static_cast<size_t>( n ) );
				l.fn( thetas, tangents, n );
				for ( int i = 0; i < n; i++ ) {
					ASSERT_EQ( Bits( tangents[i] ), Bits( RayTangent( thetas[i] ) ) ) << l.name << " lane " << i << " of " << n << ": " << thetas[i];
				}
			}
		}
	}
}

}
