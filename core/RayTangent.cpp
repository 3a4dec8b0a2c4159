/*
===============================================================================

	The ray tangents: the plain path, the SSE2 lanes, and the choice of the
	widest lanes the processor runs (RayTangent.h).

===============================================================================
*/
#include "RayTangent.h"
#include "ExactTrig.h"

namespace {

// a plain double as a lane type
struct ScalarLanes {
	using D = double;
	using Mask = bool;
	static D Set( double v ) { return v; }
	static D Select( Mask m, D yes, D no ) { return m ? yes : no; }
	// the nearest integer to q, halves away from zero, and whether it is odd
	static D Nearest( D q, Mask * odd ) {
		const int k = static_cast<int>( q >= 0.0 ? q + 0.5 : q - 0.5 );
		*odd = ( k & 1 ) != 0;
		return k;
	}
};

}

/*
================
RayTangent
================
*/
float RayTangent( float theta ) {
	const double x = theta;
	if ( x == 0.0 ) {
		return theta;  // the sign of zero is kept
	}
	if ( !( x >= -64.0 && x <= 64.0 ) ) {
		return static_cast<float>( ExactTan( x ) );
	}
	const double t = TangentSeries<ScalarLanes>( x );
	const double spread = ( t < 0.0 ? -t : t ) * kTangentMargin;
	const float below = static_cast<float>( t - spread );
	const float above = static_cast<float>( t + spread );
	if ( below == above ) {
		return static_cast<float>( t );
	}
	return static_cast<float>( ExactTan( x ) );
}

#if defined( LANES_SSE2 )

namespace {

// two doubles in a register
struct SSE2Lanes {
	struct D {
		__m128d v;
		friend D operator+( D a, D b ) { return { _mm_add_pd( a.v, b.v ) }; }
		friend D operator-( D a, D b ) { return { _mm_sub_pd( a.v, b.v ) }; }
		friend D operator*( D a, D b ) { return { _mm_mul_pd( a.v, b.v ) }; }
		friend D operator/( D a, D b ) { return { _mm_div_pd( a.v, b.v ) }; }
	};
	using Mask = __m128d;
	static constexpr int kLanes = 2;
	static D Set( double v ) { return { _mm_set1_pd( v ) }; }
	static D Select( Mask m, D yes, D no ) { return { _mm_or_pd( _mm_and_pd( m, yes.v ), _mm_andnot_pd( m, no.v ) ) }; }
	static D Nearest( D q, Mask * odd ) {
		// q + 0.5 where q >= 0, else q - 0.5, truncated
		const __m128d below = _mm_andnot_pd( _mm_cmpge_pd( q.v, _mm_setzero_pd() ), _mm_set1_pd( -0.0 ) );
		const __m128i k = _mm_cvttpd_epi32( _mm_add_pd( q.v, _mm_or_pd( _mm_set1_pd( 0.5 ), below ) ) );
		const __m128i bits = _mm_and_si128( _mm_shuffle_epi32( k, _MM_SHUFFLE( 1, 1, 0, 0 ) ), _mm_set1_epi32( 1 ) );
		*odd = _mm_castsi128_pd( _mm_cmpeq_epi32( bits, _mm_set1_epi32( 1 ) ) );
		return { _mm_cvtepi32_pd( k ) };
	}
	// thetas[0 .. 1], unaligned
	static D Load( const float * thetas ) {
		return { _mm_cvtps_pd( _mm_castsi128_ps( _mm_loadl_epi64( reinterpret_cast<const __m128i *>( thetas ) ) ) ) };
	}
	// the lanes whose theta is a number with 0 < |theta| <= 64, as bits
	static int InRange( D x ) {
		const __m128d size = _mm_andnot_pd( _mm_set1_pd( -0.0 ), x.v );
		return _mm_movemask_pd( _mm_and_pd( _mm_cmple_pd( size, _mm_set1_pd( 64.0 ) ), _mm_cmpneq_pd( x.v, _mm_setzero_pd() ) ) );
	}
	// the singles of t into out[0 .. 1], unaligned; returns the lanes decided, as bits
	static int Store( D t, float * out ) {
		const __m128d spread = _mm_mul_pd( _mm_andnot_pd( _mm_set1_pd( -0.0 ), t.v ), _mm_set1_pd( kTangentMargin ) );
		const __m128 below = _mm_cvtpd_ps( _mm_sub_pd( t.v, spread ) );
		const __m128 above = _mm_cvtpd_ps( _mm_add_pd( t.v, spread ) );
		_mm_storel_epi64( reinterpret_cast<__m128i *>( out ), _mm_castps_si128( _mm_cvtpd_ps( t.v ) ) );
		return _mm_movemask_ps( _mm_cmpeq_ps( below, above ) ) & 3;
	}
};

}

CORE_ALIGN_STACK
void RayTangentsSSE2( const float * thetas, float * tangents, int count ) {
	RayTangentLanes<SSE2Lanes>( thetas, tangents, count );
}

#endif

#if defined( LANES_WASM )

namespace {

// two doubles in a WebAssembly SIMD register, as SSE2Lanes
struct WasmLanes {
	struct D {
		v128_t v;
		friend D operator+( D a, D b ) { return { wasm_f64x2_add( a.v, b.v ) }; }
		friend D operator-( D a, D b ) { return { wasm_f64x2_sub( a.v, b.v ) }; }
		friend D operator*( D a, D b ) { return { wasm_f64x2_mul( a.v, b.v ) }; }
		friend D operator/( D a, D b ) { return { wasm_f64x2_div( a.v, b.v ) }; }
	};
	using Mask = v128_t;
	static constexpr int kLanes = 2;
	static D Set( double v ) { return { wasm_f64x2_splat( v ) }; }
	static D Select( Mask m, D yes, D no ) { return { wasm_v128_bitselect( yes.v, no.v, m ) }; }
	static D Nearest( D q, Mask * odd ) {
		// q + 0.5 where q >= 0, else q - 0.5, truncated
		const v128_t half = wasm_v128_bitselect( wasm_f64x2_splat( 0.5 ), wasm_f64x2_splat( -0.5 ), wasm_f64x2_ge( q.v, wasm_f64x2_splat( 0.0 ) ) );
		const v128_t k = wasm_i32x4_trunc_sat_f64x2_zero( wasm_f64x2_add( q.v, half ) );
		const v128_t bits = wasm_i64x2_extend_low_i32x4( wasm_v128_and( k, wasm_i32x4_splat( 1 ) ) );
		*odd = wasm_i64x2_eq( bits, wasm_i64x2_splat( 1 ) );
		return { wasm_f64x2_convert_low_i32x4( k ) };
	}
	static D Load( const float * thetas ) { return { wasm_f64x2_promote_low_f32x4( wasm_v128_load64_zero( thetas ) ) }; }
	static int InRange( D x ) {
		return wasm_i64x2_bitmask( wasm_v128_and( wasm_f64x2_le( wasm_f64x2_abs( x.v ), wasm_f64x2_splat( 64.0 ) ), wasm_f64x2_ne( x.v, wasm_f64x2_splat( 0.0 ) ) ) );
	}
	static int Store( D t, float * out ) {
		const v128_t spread = wasm_f64x2_mul( wasm_f64x2_abs( t.v ), wasm_f64x2_splat( kTangentMargin ) );
		const v128_t below = wasm_f32x4_demote_f64x2_zero( wasm_f64x2_sub( t.v, spread ) );
		const v128_t above = wasm_f32x4_demote_f64x2_zero( wasm_f64x2_add( t.v, spread ) );
		wasm_v128_store64_lane( out, wasm_f32x4_demote_f64x2_zero( t.v ), 0 );
		return wasm_i32x4_bitmask( wasm_f32x4_eq( below, above ) ) & 3;
	}
};

}

// four rays a step, as two registers
void RayTangentsWasm( const float * thetas, float * tangents, int count ) {
	RayTangentLanes<TwiceLanes<WasmLanes>>( thetas, tangents, count );
}

#endif

/*
================
RayTangents
================
*/
void RayTangents( const float * thetas, float * tangents, int count ) {
	const LaneKernel kernel = KernelToRun();
#if defined( LANES_AVX2 )
	if ( kernel >= LaneKernel::AVX2 ) {	 // FMA too: no product here is exact
		RayTangentsAVX2( thetas, tangents, count );
		return;
	}
#endif
#if defined( LANES_SSE2 )
	if ( kernel == LaneKernel::SSE2 ) {
		RayTangentsSSE2( thetas, tangents, count );
		return;
	}
#endif
#if defined( LANES_WASM )
	if ( kernel == LaneKernel::SSE2 ) {
		RayTangentsWasm( thetas, tangents, count );
		return;
	}
#endif
	(void)kernel;
	for ( int i = 0; i < count; i++ ) {
		tangents[i] = RayTangent( thetas[i] );
	}
}
