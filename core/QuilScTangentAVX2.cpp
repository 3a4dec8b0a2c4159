/*
===============================================================================

	The ray tangents over four AVX2 lanes (QuilScTangent.h). This file alone
	is compiled for AVX2 (without fused multiply-add), and only where the
	processor is asked before it runs: nothing here is reached otherwise.

===============================================================================
*/
#include "QuilScTangent.h"

#if defined( XTRA_VECTOR_AVX2 )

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
	static D Nearest( D q, Mask * odd ) {
		// q + 0.5 where q >= 0, else q - 0.5, truncated
		const __m256d half = _mm256_blendv_pd( _mm256_set1_pd( -0.5 ), _mm256_set1_pd( 0.5 ), _mm256_cmp_pd( q.v, _mm256_setzero_pd(), _CMP_GE_OQ ) );
		const __m128i k = _mm256_cvttpd_epi32( _mm256_add_pd( q.v, half ) );
		const __m256i bits = _mm256_cvtepi32_epi64( _mm_and_si128( k, _mm_set1_epi32( 1 ) ) );
		*odd = _mm256_castsi256_pd( _mm256_cmpeq_epi64( bits, _mm256_set1_epi64x( 1 ) ) );
		return { _mm256_cvtepi32_pd( k ) };
	}
	static D Load( const float * thetas ) { return { _mm256_cvtps_pd( _mm_loadu_ps( thetas ) ) }; }
	static int InRange( D x ) {
		const __m256d size = _mm256_andnot_pd( _mm256_set1_pd( -0.0 ), x.v );
		return _mm256_movemask_pd( _mm256_and_pd( _mm256_cmp_pd( size, _mm256_set1_pd( 64.0 ), _CMP_LE_OQ ),
			_mm256_cmp_pd( x.v, _mm256_setzero_pd(), _CMP_NEQ_UQ ) ) );
	}
	static int Store( D t, float * out ) {
		const __m256d spread = _mm256_mul_pd( _mm256_andnot_pd( _mm256_set1_pd( -0.0 ), t.v ), _mm256_set1_pd( kTangentMargin ) );
		const __m128 below = _mm256_cvtpd_ps( _mm256_sub_pd( t.v, spread ) );
		const __m128 above = _mm256_cvtpd_ps( _mm256_add_pd( t.v, spread ) );
		_mm_storeu_ps( out, _mm256_cvtpd_ps( t.v ) );
		return _mm_movemask_ps( _mm_cmpeq_ps( below, above ) );
	}
};

}

/*
	On x86-64 (sixteen registers) sixteen rays a step, as four registers of
	four lanes, and the rest of fewer than sixteen four at a time; the 32-bit
	module (eight registers) takes four a step.
*/
XTRA_ALIGN_STACK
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
