/*
===============================================================================

	The ray tangents over four AVX2 lanes (RayTangent.h). This file alone
	is compiled for AVX2 (without fused multiply-add), and only where the
	processor is asked before it runs: nothing here is reached otherwise.

===============================================================================
*/
#include "RayTangent.h"

#if defined( LANES_AVX2 )

namespace {

// four doubles in a register
struct AVX2Lanes {
	struct D {
		__m256d v;
		friend D operator+( D a, D b ) { return { _mm256_add_pd( a.v, b.v ) }; }
		friend D operator-( D a, D b ) { return { _mm256_sub_pd( a.v, b.v ) }; }
		friend D operator*( D a, D b ) { return { _mm256_mul_pd( a.v, b.v ) }; }
		friend D operator/( D a, D b ) { return { _mm256_div_pd( a.v, b.v ) }; }
	};
	using Mask = __m256d;
	static constexpr int kLanes = 4;
	static D Set( double v ) { return { _mm256_set1_pd( v ) }; }
	static D Select( Mask m, D yes, D no ) { return { _mm256_blendv_pd( no.v, yes.v, m ) }; }
	// the nearest integer to q, halves to even, and whether it is odd (half of it is no integer)
	static D Nearest( D q, Mask * odd ) {
		const __m256d k = _mm256_round_pd( q.v, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC );
		const __m256d half = _mm256_mul_pd( k, _mm256_set1_pd( 0.5 ) );
		*odd = _mm256_cmp_pd( _mm256_round_pd( half, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC ), half, _CMP_NEQ_UQ );
		return { k };
	}
	static D Load( const float * thetas ) { return { _mm256_cvtps_pd( _mm_loadu_ps( thetas ) ) }; }
	// the lanes whose theta is a number with 2^-120 <= |theta| <= 64, as bits
	static int InRange( D x ) {
		const __m256d size = _mm256_andnot_pd( _mm256_set1_pd( -0.0 ), x.v );
		return _mm256_movemask_pd( _mm256_and_pd( _mm256_cmp_pd( size, _mm256_set1_pd( 64.0 ), _CMP_LE_OQ ),
			_mm256_cmp_pd( size, _mm256_set1_pd( 0x1.0p-120 ), _CMP_GE_OQ ) ) );
	}
	// the singles of t into out[0 .. 3], unaligned; returns the lanes decided,
	// as bits, by the test on t's bits (RayTangent.h)
	// as bits: those whose 29 bits below a single's last lie further than
	// 2^13 from the halfway point (TangentDecided)
	static int Store( D t, float * out ) {
		_mm_storeu_ps( out, _mm256_cvtpd_ps( t.v ) );
		const __m256i low = _mm256_and_si256( _mm256_castpd_si256( t.v ), _mm256_set1_epi64x( kTangentLowBits ) );
		const __m256i near = _mm256_srli_epi64( _mm256_sub_epi64( low, _mm256_set1_epi64x( kTangentNearFrom ) ), kTangentNearShift );
		return _mm256_movemask_pd( _mm256_castsi256_pd( _mm256_cmpeq_epi64( near, _mm256_setzero_si256() ) ) ) ^ 15;
	}
};

}

/*
	On x86-64 (sixteen registers) sixteen rays a step, as four registers of
	four lanes, and the rest of fewer than sixteen four at a time; the 32-bit
	module (eight registers) takes four a step.
*/
CORE_ALIGN_STACK
void RayTangentsAVX2( const float * thetas, float * tangents, int count ) {
#if defined( __x86_64__ )
	const int whole = count & ~15;
	RayTangentLanes<TwiceLanes<TwiceLanes<AVX2Lanes>>>( thetas, tangents, whole );
	RayTangentLanes<AVX2Lanes>( thetas + whole, tangents + whole, count - whole );
#else
	RayTangentLanes<AVX2Lanes>( thetas, tangents, count );
#endif
}

#endif
