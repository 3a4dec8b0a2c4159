/*
===============================================================================

	The tangents of the rays of a query: (float)XtraTan( theta ) for each
	single-precision ray angle theta, over vector lanes where the processor
	has them, every lane giving the bits of the plain path.

	(float)XtraTan( theta ) is found without forming the correctly rounded
	double when the single does not depend on it. The tangent is computed in
	plain double: theta less the nearest multiple of pi/2, with pi/2 in three
	parts (no single in the range below lies closer than 1.1e-8 to a
	multiple of pi/2, so the rest keeps its relative accuracy), then sine and
	cosine of the rest by their series, and their quotient: together within a
	relative 2^-47 of the exact tangent. When no rounding boundary of singles
	lies within a relative 2^-40 of that value, the exact tangent, its
	correctly rounded double and this value all round to the same single,
	which is returned. Otherwise, and for |theta| > 64, theta 0 or theta not
	finite, the plain path decides (XtraTan). Every single in [-64, 64] has
	been checked against (float)XtraTan: all agree, and about one in 340,000
	is decided by XtraTan.

	TangentSeries is written once for a lane type (the lane types live in
	the files that are built for their instruction sets): a plain double, or two
	(SSE2, WebAssembly SIMD) or four (AVX2) doubles in a register, on which every operation is
	the same IEEE operation lane by lane, with no fused multiply-add. So any
	number of lanes gives the bits the plain double gives. A lane is trusted
	only when its theta is a non-zero number in [-64, 64] and the series
	decides it; every other lane is done again by RayTangent.

===============================================================================
*/
#ifndef XTRA_QUILSCTANGENT_H
#define XTRA_QUILSCTANGENT_H

#include "XtraVector.h"

// one ray's tangent, the plain path
float RayTangent( float theta );

// tangents[i] = RayTangent( thetas[i] ) for i < count; both arrays hold count
// rounded up to a multiple of 4, and the thetas past count are numbers
void RayTangents( const float * thetas, float * tangents, int count );

// RayTangents by the lanes of one instruction set, whichever the processor has
#if defined( XTRA_VECTOR_SSE2 )
void RayTangentsSSE2( const float * thetas, float * tangents, int count );
#endif
#if defined( XTRA_VECTOR_WASM )
void RayTangentsWasm( const float * thetas, float * tangents, int count );
#endif
#if defined( XTRA_VECTOR_AVX2 )
void RayTangentsAVX2( const float * thetas, float * tangents, int count );	// QuilScTangentAVX2.cpp
#endif

// the distance from t, relative, within which no rounding boundary of singles may lie
constexpr double kTangentMargin = 0x1.0p-40;

template< typename L >
static inline typename L::D TangentSeries( typename L::D x ) {
	using D = typename L::D;
	const D kTwoOverPi = L::Set( 0x1.45f306dc9c883p-1 );
	const D kHalfPi1 = L::Set( 0x1.921fb544p+0 );		 // 33 bits: k * kHalfPi1 is exact
	const D kHalfPi2 = L::Set( 0x1.0b4611a6p-34 );		 // the next 33 bits
	const D kHalfPi3 = L::Set( 0x1.3198a2e037073p-69 );	 // the next 53 bits
	const D q = x * kTwoOverPi;
	typename L::Mask odd;
	const D kd = L::Nearest( q, &odd );
	// y is exact: theta and k * kHalfPi1 are multiples of 2^-32 below 2^7;
	// each later step rounds once, relative to a result of at least 1.1e-8
	const D y = x - kd * kHalfPi1;
	const D r = ( y - kd * kHalfPi2 ) - kd * kHalfPi3;

	// sine and cosine by their series to 1/15! and 1/14!: the first terms
	// left out are below 2^-54 and 2^-49 of the sums for |r| <= 0.79. Each
	// polynomial in z is formed in pairs of terms joined by powers of z
	// (z^2, z^4), so that few operations wait on one another
	const D z = r * r;
	const D z2 = z * z;
	const D z4 = z2 * z2;
	const D s01 = L::Set( -1.0 / 6.0 ) + z * L::Set( 1.0 / 120.0 );
	const D s23 = L::Set( -1.0 / 5040.0 ) + z * L::Set( 1.0 / 362880.0 );
	const D s45 = L::Set( -1.0 / 39916800.0 ) + z * L::Set( 1.0 / 6227020800.0 );
	const D s46 = s45 + z2 * L::Set( -1.0 / 1307674368000.0 );	// 1/15!
	const D hs = ( s01 + z2 * s23 ) + z4 * s46;
	const D c01 = L::Set( 0.5 ) + z * L::Set( -1.0 / 24.0 );
	const D c23 = L::Set( 1.0 / 720.0 ) + z * L::Set( -1.0 / 40320.0 );
	const D c45 = L::Set( 1.0 / 3628800.0 ) + z * L::Set( -1.0 / 479001600.0 );
	const D c46 = c45 + z2 * L::Set( 1.0 / 87178291200.0 );	 // 1/14!
	const D hc = ( c01 + z2 * c23 ) + z4 * c46;
	const D s = r + r * ( z * hs );
	const D c = L::Set( 1.0 ) - z * hc;
	// ( 0 - c ) / s is exactly -c / s, c being non-zero
	return L::Select( odd, L::Set( 0.0 ) - c, s ) / L::Select( odd, s, c );
}

/*
	Two registers of lanes of L as one lane type: every operation is done on
	both, one after the other. The two halves are independent, so the
	processor works on both at once where one half alone would wait on its
	own results; the bits of each lane are those L gives.
*/
template< typename L >
struct TwiceLanes {
	struct D {
		typename L::D lo, hi;
		friend D operator+( D a, D b ) { return { a.lo + b.lo, a.hi + b.hi }; }
		friend D operator-( D a, D b ) { return { a.lo - b.lo, a.hi - b.hi }; }
		friend D operator*( D a, D b ) { return { a.lo * b.lo, a.hi * b.hi }; }
		friend D operator/( D a, D b ) { return { a.lo / b.lo, a.hi / b.hi }; }
	};
	struct Mask {
		typename L::Mask lo, hi;
	};
	static constexpr int kLanes = 2 * L::kLanes;
	static D Set( double v ) { return { L::Set( v ), L::Set( v ) }; }
	static D Select( Mask m, D yes, D no ) { return { L::Select( m.lo, yes.lo, no.lo ), L::Select( m.hi, yes.hi, no.hi ) }; }
	static D Nearest( D q, Mask * odd ) {
		D k;
		k.lo = L::Nearest( q.lo, &odd->lo );
		k.hi = L::Nearest( q.hi, &odd->hi );
		return k;
	}
	static D Load( const float * thetas ) { return { L::Load( thetas ), L::Load( thetas + L::kLanes ) }; }
	static int InRange( D x ) { return L::InRange( x.lo ) | ( L::InRange( x.hi ) << L::kLanes ); }
	static int Store( D t, float * out ) {
		const int lo = L::Store( t.lo, out );
		return lo | ( L::Store( t.hi, out + L::kLanes ) << L::kLanes );
	}
};

// the lanes of L over a batch of rays, then RayTangent for each lane not trusted
template< typename L >
static inline void RayTangentLanes( const float * thetas, float * tangents, int count ) {
	constexpr int kAll = ( 1 << L::kLanes ) - 1;
	for ( int i = 0; i < count; i += L::kLanes ) {
		const typename L::D x = L::Load( thetas + i );
		const int trusted = L::Store( TangentSeries<L>( x ), tangents + i ) & L::InRange( x );
		if ( trusted == kAll ) {
			continue;
		}
		for ( int j = 0; j < L::kLanes && i + j < count; j++ ) {
			if ( ( ( trusted >> j ) & 1 ) == 0 ) {
				tangents[i + j] = RayTangent( thetas[i + j] );
			}
		}
	}
}

#endif
