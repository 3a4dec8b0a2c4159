/*
===============================================================================

	The tangents of the rays of a query: (float)ExactTan( theta ) for each
	single-precision ray angle theta, over vector lanes where the processor
	has them, every lane giving the bits of the plain path.

	(float)ExactTan( theta ) is found without forming the correctly rounded
	double when the single does not depend on it. The tangent is computed in
	plain double: theta less the nearest multiple of pi/2, with pi/2 in three
	parts (no single in the range below lies closer than 1.1e-8 to a
	multiple of pi/2, so the rest keeps its relative accuracy), then the
	tangent of the rest as a quotient of two short polynomials: together
	within a relative 2^-47 of the exact tangent. When no rounding boundary
	of singles lies within a relative 2^-40 of that value, the exact
	tangent, its correctly rounded double and this value all round to the
	same single, which is returned. Otherwise, and for |theta| > 64, theta 0
	or theta not finite, the plain path decides (ExactTan). Every single in
	[-64, 64] has been checked against (float)ExactTan, by the plain path and
	by the SSE2 and AVX2 lanes: all agree, and about one in 340,000 is
	decided by ExactTan.

	TangentSeries is written once for a lane type (the lane types live in
	the files that are built for their instruction sets): a plain double, or
	two (SSE2, WebAssembly SIMD) or four (AVX2) doubles in a register, on
	which every operation is the same IEEE operation lane by lane, with no
	fused multiply-add. A lane is trusted only when its theta is a number in
	the lanes' range (non-zero, or for AVX2 at least 2^-120, and at most 64
	in size) and the series decides it; every other lane is done again by
	RayTangent. The AVX2 lanes find the nearest multiple with halves to
	even, where the others take halves away from zero, and make the test on
	the bits of the value (below): a tie can give them another rest, and a
	value near a boundary can be left to RayTangent, but a single they
	return is always the one RayTangent returns.

===============================================================================
*/
#ifndef CORE_RAYTANGENT_H
#define CORE_RAYTANGENT_H

#include "VectorLanes.h"

#include <cstdint>

// one ray's tangent, the plain path
float RayTangent( float theta );

// tangents[i] = RayTangent( thetas[i] ) for i < count; both arrays hold count
// rounded up to a multiple of 4, and the thetas past count are numbers
void RayTangents( const float * thetas, float * tangents, int count );

// RayTangents by the lanes of one instruction set, whichever the processor has
#if defined( LANES_SSE2 )
void RayTangentsSSE2( const float * thetas, float * tangents, int count );
#endif
#if defined( LANES_WASM )
void RayTangentsWasm( const float * thetas, float * tangents, int count );
#endif
#if defined( LANES_AVX2 )
void RayTangentsAVX2( const float * thetas, float * tangents, int count );	// RayTangentAVX2.cpp
#endif

// the distance from t, relative, within which no rounding boundary of singles may lie
constexpr double kTangentMargin = 0x1.0p-40;

// The same test as the lanes make it, on the bits of t: for a t of a normal
// single's size, the rounding boundaries of singles are where the 29 bits
// below a single's last bit are 2^28. The lanes trust t when those bits lie
// at least 2^13 from 2^28 (2^13 units of t's last bit, at least a relative
// 2^-40 of t), that is when ( ( bits & kTangentLowBits ) - kTangentNearFrom )
// >> kTangentNearShift is not 0, unsigned and 64 bits wide. A theta of at
// least 2^-120 has a t of a normal single's size.
constexpr uint64_t kTangentLowBits = ( uint64_t( 1 ) << 29 ) - 1;
constexpr uint64_t kTangentNearFrom = ( uint64_t( 1 ) << 28 ) - ( uint64_t( 1 ) << 13 );
constexpr int kTangentNearShift = 14;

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

	// tan r = r n(z) / d(z), z = r^2: the continued fraction
	// r / (1 - z / (3 - z / (5 - ... - z / 15))) as a quotient of two
	// polynomials with integer coefficients (exact in double), within a
	// relative 2^-50 for |r| <= pi/4. Each polynomial is formed in pairs of
	// terms joined by z^2, so that few operations wait on one another; no
	// term cancels much of another (d falls to 0.72 of its first term, n to
	// 0.92)
	const D z = r * r;
	const D z2 = z * z;
	const D n01 = L::Set( 2027025.0 ) + z * L::Set( -270270.0 );
	const D n23 = L::Set( 6930.0 ) + z * L::Set( -36.0 );
	const D n = r * ( n01 + z2 * n23 );
	const D d01 = L::Set( 2027025.0 ) + z * L::Set( -945945.0 );
	const D d23 = L::Set( 51975.0 ) + z * L::Set( -630.0 );
	const D d = ( d01 + z2 * d23 ) + z2 * z2;
	// odd k: the tangent is -d / n, and ( 0 - d ) / n is exactly that, d being non-zero
	return L::Select( odd, L::Set( 0.0 ) - d, n ) / L::Select( odd, n, d );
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
