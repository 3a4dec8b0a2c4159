/*
===============================================================================

	A reference for the module's vertex transform (Kernels.h), built in
	this file alone for AVX2, on the module's arrays and block layout.
	TransformConversionsOnly: the widening and narrowing every bit-exact
	kernel of double sums must do, with no arithmetic: three singles
	widened and four doubles narrowed a vertex, the vertices read and
	written as the module's kernel does (one broadcast of the three it
	makes): the module's kernel with its arithmetic taken out.

===============================================================================
*/
#include "Kernels.h"

#if defined( __x86_64__ ) || defined( __i386__ )

#include <immintrin.h>

namespace bench {

namespace {

constexpr int kBlock = 32;	// vertices a block, as the module's kernel

// x, y, z of the block's vertices, widened four coordinates at a time
__attribute__( ( target( "avx2" ) ) ) inline void Widen( const float * coords, double * wide ) {
	for ( int j = 0; j < 3 * kBlock; j += 4 ) {
		_mm256_store_pd( wide + j, _mm256_cvtps_pd( _mm_loadu_ps( coords + j ) ) );
	}
}

}

bool TransformBoundAvailable() {
	__builtin_cpu_init();
	return __builtin_cpu_supports( "avx2" );
}

__attribute__( ( target( "avx2" ) ) ) void TransformConversionsOnly( const float * xyz, float * out, long count ) {
	alignas( 32 ) double wide[3 * kBlock];
	for ( long first = 0; first + kBlock <= count; first += kBlock ) {
		Widen( xyz + 3 * first, wide );
		for ( int u = 0; u < kBlock; u++ ) {
			_mm_storeu_ps( out + 4 * ( first + u ), _mm256_cvtpd_ps( _mm256_broadcast_sd( wide + 3 * u ) ) );
		}
	}
}

}

#else

namespace bench {

bool TransformBoundAvailable() {
	return false;
}

void TransformConversionsOnly( const float *, float *, long ) {}

}

#endif
