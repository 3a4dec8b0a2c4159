/*
===============================================================================

	Correctly rounded sine, cosine and tangent.

	Every result is the double nearest to the exact function value (ties to
	even), computed with integer arithmetic and plain double operations only:
	no long double, no fused multiply-add, no platform library in the result
	path. Any target whose double operations round as IEEE 754 binary64
	(SSE2 on 32-bit x86 included) therefore gives the same bits.

	Steps:
	1. The argument's 53-bit significand is multiplied exactly by the bits of
	   2/pi that matter for its exponent. This gives the quadrant and the
	   fraction of a quarter turn to far more bits than cancellation can eat,
	   for every double, so arguments close to a multiple of pi/2 keep their
	   relative accuracy.
	2. Fast: the fraction times pi/2 and its sine and cosine (Taylor series)
	   in double-double, about 85 correct bits, with an error bound.
	3. When the bound does not decide the rounding (the result lies too close
	   to the midpoint between two doubles), the same steps run in fixed point
	   of 256, 512 or 1024 bits, where every error is counted in integers,
	   until the interval around the result rounds to a single double.

===============================================================================
*/
#include "ExactTrig.h"
#include "ExactTrigPaths.h"

#include <cstdint>
#include <cstring>

namespace {

typedef uint32_t u32;
typedef uint64_t u64;

// 2/pi = 0.twoOverPiBits[0] twoOverPiBits[1] ... (32 bits a word, first word
// first): as far as the widest reduction of the largest double reads
static const u32 twoOverPiBits[65] = {
	0xa2f9836e, 0x4e441529, 0xfc2757d1, 0xf534ddc0, 0xdb629599, 0x3c439041,
	0xfe5163ab, 0xdebbc561, 0xb7246e3a, 0x424dd2e0, 0x06492eea, 0x09d1921c,
	0xfe1deb1c, 0xb129a73e, 0xe88235f5, 0x2ebb4484, 0xe99c7026, 0xb45f7e41,
	0x3991d639, 0x835339f4, 0x9c845f8b, 0xbdf9283b, 0x1ff897ff, 0xde05980f,
	0xef2f118b, 0x5a0a6d1f, 0x6d367ecf, 0x27cb09b7, 0x4f463f66, 0x9e5fea2d,
	0x7527bac7, 0xebe5f17b, 0x3d0739f7, 0x8a5292ea, 0x6bfb5fb1, 0x1f8d5d08,
	0x56033046, 0xfc7b6bab, 0xf0cfbc20, 0x9af4361d, 0xa9e39161, 0x5ee61b08,
	0x6599855f, 0x14a06840, 0x8dffd880, 0x4d732731, 0x06061556, 0xca73a8c9,
	0x60e27bc0, 0x8c6b47c4, 0x19c367cd, 0xdce8092a, 0x8359c476, 0x8b961ca6,
	0xddaf44d1, 0x5719053e, 0xa5ff0705, 0x3f7e33e8, 0x32c2de4f, 0x98327dbb,
	0xc33d26ef, 0x6b1e5ef8, 0x9f3a1f35, 0xcaf27f1d, 0x87f12190
};

// pi/2 = 1.halfPiBits[0] halfPiBits[1] ...
static const u32 halfPiBits[32] = {
	0x921fb544, 0x42d18469, 0x898cc517, 0x01b839a2, 0x52049c11, 0x14cf98e8,
	0x04177d4c, 0x76273644, 0xa29410f3, 0x1c6809bb, 0xdf2a3367, 0x9a748636,
	0x605614db, 0xe4be286e, 0x9fc26ada, 0xdaa3848b, 0xc90b6aec, 0xc4bcfd8d,
	0xe89885d3, 0x4c6fdad6, 0x17feb96d, 0xe80d6fdb, 0xdc70d7f6, 0xb5133f4b,
	0x5d3e4822, 0xf8963fcc, 0x9250cca3, 0xd9c8b67b, 0x8400f971, 0x42c77e0b,
	0x31b4906c, 0x38aba734
};

// pi/2 as head and tail
static const double halfPi[2] = {
	0x1.921fb54442d18p+0, 0x1.1a62633145c07p-54
};

// (-1)^k / (2k+1)!, k = 1..5, head and tail; k = 6..13 as doubles
static const double sinTaylor[10] = {
	-0x1.5555555555555p-3, -0x1.5555555555555p-57,
	0x1.1111111111111p-7, 0x1.1111111111111p-63,
	-0x1.a01a01a01a01ap-13, -0x1.a01a01a01a01ap-73,
	0x1.71de3a556c734p-19, -0x1.c154f8ddc6c00p-73,
	-0x1.ae64567f544e4p-26, 0x1.c062e06d1f209p-80
};
static const double sinTaylorTail[8] = {
	0x1.6124613a86d09p-33, -0x1.ae7f3e733b81fp-41,
	0x1.952c77030ad4ap-49, -0x1.2f49b46814157p-57,
	0x1.71b8ef6dcf572p-66, -0x1.761b41316381ap-75,
	0x1.3f3ccdd165fa9p-84, -0x1.d1ab1c2dccea3p-94
};

// (-1)^k / (2k)!, k = 1..6, head and tail; k = 7..14 as doubles
static const double cosTaylor[12] = {
	-0x1.0000000000000p-1, 0.0,
	0x1.5555555555555p-5, 0x1.5555555555555p-59,
	-0x1.6c16c16c16c17p-10, 0x1.f49f49f49f49fp-65,
	0x1.a01a01a01a01ap-16, 0x1.a01a01a01a01ap-76,
	-0x1.27e4fb7789f5cp-22, -0x1.cbbc05b4fa99ap-76,
	0x1.1eed8eff8d898p-29, -0x1.2aec959e14c06p-83
};
static const double cosTaylorTail[8] = {
	-0x1.93974a8c07c9dp-37, 0x1.ae7f3e733b81fp-45,
	-0x1.6827863b97d97p-53, 0x1.e542ba4020225p-62,
	-0x1.0ce396db7f853p-70, 0x1.f2cf01972f578p-80,
	-0x1.88e85fc6a4e5ap-89, 0x1.0a18a2635085dp-98
};

static const int MAX_FRAC_WORDS = 32;	 // widest fixed point: 1024 fraction bits
static const int FAST_REDUCE_WORDS = 7;	 // 224 bits of a quarter turn for the fast path
static const int MAX_REDUCE_WORDS = MAX_FRAC_WORDS + 2;
static const int MAX_EXPONENT = 2046 - 1075;  // largest double: 53-bit integer * 2^971

static_assert( ( MAX_EXPONENT + 32 * ( MAX_REDUCE_WORDS - 1 ) ) / 32 + 1 < (int)( sizeof( twoOverPiBits ) / sizeof( twoOverPiBits[0] ) ),
	"the bits of 2/pi end before the widest reduction of the largest double" );
static_assert( MAX_FRAC_WORDS <= (int)( sizeof( halfPiBits ) / sizeof( halfPiBits[0] ) ), "pi/2 too short" );

static u64 BitsOf( double d ) {
	u64 b;
	memcpy( &b, &d, sizeof( b ) );
	return b;
}

static double DoubleOf( u64 b ) {
	double d;
	memcpy( &d, &b, sizeof( d ) );
	return d;
}

// x < 2^53 as a double, exactly: from two 32-bit pieces, so that the 32-bit
// build converts with SSE2 and never through the x87 unit
static double ExactDouble( u64 x ) {
	return (double)(int32_t)( x >> 26 ) * 0x1p26 + (double)(int32_t)( x & 0x3ffffff );
}

/*
===============================================================================

	Argument reduction

===============================================================================
*/

// bits s+1 .. s+32 after the binary point of 2/pi; bits before the point are 0
static u32 TwoOverPiWord( int s ) {
	if ( s <= -32 ) {
		return 0;
	}
	if ( s < 0 ) {
		return twoOverPiBits[0] >> -s;
	}
	const int j = s >> 5;
	const int sh = s & 31;
	u32 w = twoOverPiBits[j] << sh;
	if ( sh != 0 ) {
		w |= twoOverPiBits[j + 1] >> ( 32 - sh );
	}
	return w;
}

/*
	m * 2^e * 2/pi modulo 4: p[0] is the integer part (its two low bits are
	exact), p[1..words] the fraction, below the exact value by less than
	2^(53 - 32*words). Bits of 2/pi worth 4 or more times m are left out:
	they add whole turns.
*/
static void ReduceQuarterTurns( u64 m, int e, int words, u32 * p ) {
	u32 v[MAX_REDUCE_WORDS + 2];
	v[0] = TwoOverPiWord( e - 2 ) >> 30;
	for ( int k = 1; k <= words; k++ ) {
		v[k] = TwoOverPiWord( e + 32 * ( k - 1 ) );
	}
	v[words + 1] = 0;
	const u32 ml = (u32)m;
	const u32 mh = (u32)( m >> 32 );
	u64 carry = 0;
	for ( int j = words; j >= 0; j-- ) {
		const u64 a = (u64)v[j] * ml;
		const u64 b = (u64)v[j + 1] * mh;
		const u64 acc = carry + ( a & 0xffffffffu ) + ( b & 0xffffffffu );
		p[j] = (u32)acc;
		carry = ( a >> 32 ) + ( b >> 32 ) + ( acc >> 32 );
	}
}

/*
	Rounds the quarter turns to the nearest integer: returns the quadrant and
	leaves in p[1..words] the magnitude of what remains (at most half a
	quarter turn); *negative tells its sign.
*/
static int NearestQuadrant( u32 * p, int words, bool * negative ) {
	int quadrant = (int)( p[0] & 3 );
	*negative = ( p[1] >> 31 ) != 0;
	if ( *negative ) {
		quadrant = ( quadrant + 1 ) & 3;
		u64 carry = 1;
		for ( int j = words; j >= 1; j-- ) {
			const u64 t = (u64)(u32)~p[j] + carry;
			p[j] = (u32)t;
			carry = t >> 32;
		}
	}
	return quadrant;
}

/*
===============================================================================

	Double-double arithmetic: a value is hi + lo with |lo| <= ulp(hi) / 2.
	The small helpers are inlined even in unoptimised builds: the fast path
	is a few hundred of them.

===============================================================================
*/

#define DD_INLINE [[gnu::always_inline]] inline

struct dd_t {
	double hi;
	double lo;
};

DD_INLINE static dd_t TwoSum( double a, double b ) {
	const double s = a + b;
	const double bb = s - a;
	const dd_t r = { s, ( a - ( s - bb ) ) + ( b - bb ) };
	return r;
}

DD_INLINE static dd_t FastTwoSum( double a, double b ) {  // |a| >= |b| or a == 0
	const double s = a + b;
	const dd_t r = { s, b - ( s - a ) };
	return r;
}

// a * b exactly, as head and tail (Veltkamp splitting, Dekker product)
DD_INLINE static dd_t TwoProd( double a, double b ) {
	const double ta = 134217729.0 * a;	// 2^27 + 1
	const double ah = ta - ( ta - a );
	const double al = a - ah;
	const double tb = 134217729.0 * b;
	const double bh = tb - ( tb - b );
	const double bl = b - bh;
	const double p = a * b;
	const dd_t r = { p, ( ( ( ah * bh - p ) + ah * bl ) + al * bh ) + al * bl };
	return r;
}

DD_INLINE static dd_t Neg( dd_t a ) {
	const dd_t r = { -a.hi, -a.lo };
	return r;
}

// relative error below 2^-104
DD_INLINE static dd_t Mul( dd_t a, dd_t b ) {
	const dd_t p = TwoProd( a.hi, b.hi );
	return FastTwoSum( p.hi, p.lo + ( a.hi * b.lo + a.lo * b.hi ) );
}

/*
	a + b*c where |b*c| <= |a| / 2: no cancellation, so the tails can be
	summed without compensation; relative error below 2^-103.
*/
DD_INLINE static dd_t MulAdd( dd_t a, dd_t b, dd_t c ) {
	const dd_t p = TwoProd( b.hi, c.hi );
	const dd_t s = TwoSum( a.hi, p.hi );
	return FastTwoSum( s.hi, s.lo + ( ( p.lo + ( b.hi * c.lo + b.lo * c.hi ) ) + a.lo ) );
}

// a / b, relative error below 2^-103
DD_INLINE static dd_t Div( dd_t a, dd_t b ) {
	const double q1 = a.hi / b.hi;
	const dd_t p = TwoProd( q1, b.hi );
	const double r = ( ( a.hi - p.hi ) - p.lo ) + ( a.lo - q1 * b.lo );
	return FastTwoSum( q1, r / b.hi );
}

/*
	c + z*p for a Horner step: z split once for the whole polynomial, and
	|z*p| small beside |c| as in MulAdd.
*/
struct splitDD_t {
	dd_t v;
	double head;
	double tail;
};

DD_INLINE static splitDD_t SplitDD( dd_t z ) {
	const double t = 134217729.0 * z.hi;
	splitDD_t s;
	s.v = z;
	s.head = t - ( t - z.hi );
	s.tail = z.hi - s.head;
	return s;
}

DD_INLINE static dd_t HornerStep( double cHi, double cLo, const splitDD_t & z, dd_t p ) {
	const double t = 134217729.0 * p.hi;
	const double ph = t - ( t - p.hi );
	const double pl = p.hi - ph;
	const double m = z.v.hi * p.hi;
	const double mErr = ( ( ( z.head * ph - m ) + z.head * pl ) + z.tail * ph ) + z.tail * pl;
	const dd_t s = TwoSum( cHi, m );
	return FastTwoSum( s.hi, s.lo + ( ( mErr + ( z.v.hi * p.lo + z.v.lo * p.hi ) ) + cLo ) );
}

/*
	Kernels for |r| <= pi/4, z = r*r: the leading Taylor terms in
	double-double, the rest (below 2^-30 of the result) in double. Relative
	error below 2^-84.
*/
static dd_t SinKernel( dd_t r, dd_t z ) {
	double t = sinTaylorTail[7];
	for ( int k = 6; k >= 0; k-- ) {
		t = sinTaylorTail[k] + z.hi * t;
	}
	const splitDD_t zs = SplitDD( z );
	dd_t p = { t, 0.0 };
	for ( int k = 4; k >= 0; k-- ) {
		p = HornerStep( sinTaylor[2 * k], sinTaylor[2 * k + 1], zs, p );
	}
	return MulAdd( r, r, Mul( z, p ) );
}

static dd_t CosKernel( dd_t z ) {
	double t = cosTaylorTail[7];
	for ( int k = 6; k >= 0; k-- ) {
		t = cosTaylorTail[k] + z.hi * t;
	}
	const splitDD_t zs = SplitDD( z );
	dd_t p = { t, 0.0 };
	for ( int k = 5; k >= 0; k-- ) {
		p = HornerStep( cosTaylor[2 * k], cosTaylor[2 * k + 1], zs, p );
	}
	return HornerStep( 1.0, 0.0, zs, p );
}

/*
	True when every value within relErr (relative) of y rounds to y.hi.
	Each comparison errs only towards refusing: rounding is monotonic and
	the half-gaps are exact doubles.
*/
static bool RoundsToHead( dd_t y, double relErr ) {
	double h = y.hi;
	double l = y.lo;
	if ( h < 0.0 ) {
		h = -h;
		l = -l;
	}
	const u64 b = BitsOf( h );
	const int biased = (int)( b >> 52 );
	if ( biased < 54 || biased > 2045 ) {
		return false;
	}
	const double halfUp = DoubleOf( (u64)( biased - 53 ) << 52 );
	const double halfDown = ( b & 0xfffffffffffffull ) == 0 ? halfUp * 0.5 : halfUp;
	const double err = relErr * h;
	return l + err < halfUp && l - err > -halfDown;
}

/*
	Fast evaluation of the function at ax > 0 (finite, not tiny). Returns
	false when it cannot vouch for the rounding; *result is then only the
	nearest guess.
*/
static bool FastEval( exactTrigFunc_t func, double ax, double * result ) {
	*result = 0.0;
	dd_t r;
	int quadrant;
	double absErr;
	if ( ax <= 0.785 ) {  // below pi/4: nothing to reduce
		r.hi = ax;
		r.lo = 0.0;
		quadrant = 0;
		absErr = 0.0;
	} else {
		const u64 b = BitsOf( ax );
		const u64 m = ( b & 0xfffffffffffffull ) | ( 1ull << 52 );
		const int e = (int)( b >> 52 ) - 1075;
		u32 p[FAST_REDUCE_WORDS + 1];
		ReduceQuarterTurns( m, e, FAST_REDUCE_WORDS, p );
		bool negative;
		quadrant = NearestQuadrant( p, FAST_REDUCE_WORDS, &negative );
		// the fraction as a double-double: its leading 106 bits
		int lead = 1;
		while ( lead < FAST_REDUCE_WORDS - 4 && p[lead] == 0 ) {
			lead++;
		}
		if ( p[lead] == 0 ) {
			return false;
		}
		int shift = 0;
		while ( ( p[lead] << shift ) < 0x80000000u ) {
			shift++;
		}
		u64 w[4];
		for ( int i = 0; i < 4; i++ ) {
			w[i] = p[lead + i];
		}
		const u64 top = ( ( w[0] << 32 | w[1] ) << shift ) | ( shift != 0 ? w[2] >> ( 32 - shift ) : 0 );
		const u64 next = ( ( w[2] << 32 | w[3] ) << shift ) | ( shift != 0 ? (u64)p[lead + 4] >> ( 32 - shift ) : 0 );
		// top holds the bits from 2^-(32*(lead-1) + shift + 1) down, 64 of them
		const double unit = DoubleOf( (u64)( 1023 - 32 * ( lead - 1 ) - shift - 64 ) << 52 );
		const double head = ExactDouble( top >> 11 ) * ( unit * 0x1p11 );
		const double tail = ExactDouble( ( ( top & 0x7ff ) << 42 ) | ( next >> 22 ) ) * ( unit * 0x1p-42 );
		const dd_t f = FastTwoSum( head, tail );
		const dd_t hp = { halfPi[0], halfPi[1] };
		r = Mul( f, hp );
		if ( negative ) {
			r = Neg( r );
		}
		absErr = 0x1p-169;	// 2^(53 - 224) quarter turns, times pi/2
	}
	const double ar = r.hi < 0.0 ? -r.hi : r.hi;
	const double relErr = 3.0 * ( absErr / ar + 0x1p-101 ) + 0x1p-80;

	const dd_t z = Mul( r, r );
	dd_t y;
	switch ( func ) {
		case EXACT_TRIG_SIN:
			switch ( quadrant ) {
				case 0: y = SinKernel( r, z ); break;
				case 1: y = CosKernel( z ); break;
				case 2: y = Neg( SinKernel( r, z ) ); break;
				default: y = Neg( CosKernel( z ) ); break;
			}
			break;
		case EXACT_TRIG_COS:
			switch ( quadrant ) {
				case 0: y = CosKernel( z ); break;
				case 1: y = Neg( SinKernel( r, z ) ); break;
				case 2: y = Neg( CosKernel( z ) ); break;
				default: y = SinKernel( r, z ); break;
			}
			break;
		default: {
			const dd_t s = SinKernel( r, z );
			const dd_t c = CosKernel( z );
			y = ( quadrant & 1 ) == 0 ? Div( s, c ) : Neg( Div( c, s ) );
			break;
		}
	}
	*result = y.hi;
	return RoundsToHead( y, relErr );
}

/*
===============================================================================

	Fixed point for the careful path: w[0] is the integer part, w[1..n] the
	fraction, 32 bits a word, most significant first. Operations truncate;
	each loses less than one unit of the last word (an ulp).

===============================================================================
*/

struct fixed_t {
	u32 w[MAX_FRAC_WORDS + 1];
};

static void FixZero( fixed_t * a, int n ) {
	for ( int i = 0; i <= n; i++ ) {
		a->w[i] = 0;
	}
}

static bool FixIsZero( const fixed_t * a, int n ) {
	for ( int i = 0; i <= n; i++ ) {
		if ( a->w[i] != 0 ) {
			return false;
		}
	}
	return true;
}

static void FixAdd( const fixed_t * a, const fixed_t * b, fixed_t * c, int n ) {
	u64 carry = 0;
	for ( int i = n; i >= 0; i-- ) {
		const u64 t = (u64)a->w[i] + b->w[i] + carry;
		c->w[i] = (u32)t;
		carry = t >> 32;
	}
}

// c = a - b, a >= b
static void FixSub( const fixed_t * a, const fixed_t * b, fixed_t * c, int n ) {
	u64 borrow = 0;
	for ( int i = n; i >= 0; i-- ) {
		const u64 t = (u64)a->w[i] - b->w[i] - borrow;
		c->w[i] = (u32)t;
		borrow = ( t >> 32 ) & 1;
	}
}

// a + ulps
static void FixAddUlps( fixed_t * a, u32 ulps, int n ) {
	u64 carry = ulps;
	for ( int i = n; i >= 0 && carry != 0; i-- ) {
		const u64 t = (u64)a->w[i] + carry;
		a->w[i] = (u32)t;
		carry = t >> 32;
	}
}

// a - ulps; false, a untouched, when that would not stay above zero
static bool FixSubUlps( fixed_t * a, u32 ulps, int n ) {
	bool big = false;
	for ( int i = 0; i < n; i++ ) {
		if ( a->w[i] != 0 ) {
			big = true;
			break;
		}
	}
	if ( !big && a->w[n] <= ulps ) {
		return false;
	}
	u64 borrow = ulps;
	for ( int i = n; i >= 0 && borrow != 0; i-- ) {
		const u64 t = (u64)a->w[i] - borrow;
		a->w[i] = (u32)t;
		borrow = ( t >> 32 ) & 1;
	}
	return true;
}

static void FixMul( const fixed_t * a, const fixed_t * b, fixed_t * c, int n ) {
	u32 t[2 * MAX_FRAC_WORDS + 2];
	for ( int i = 0; i <= 2 * n + 1; i++ ) {
		t[i] = 0;
	}
	// t[p + 1] holds the word worth 2^(-32 p)
	for ( int i = n; i >= 0; i-- ) {
		u64 carry = 0;
		for ( int j = n; j >= 0; j-- ) {
			const u64 s = (u64)a->w[i] * b->w[j] + t[i + j + 1] + carry;
			t[i + j + 1] = (u32)s;
			carry = s >> 32;
		}
		t[i] = (u32)carry;
	}
	for ( int i = 0; i <= n; i++ ) {
		c->w[i] = t[i + 1];
	}
}

static void FixDivSmall( const fixed_t * a, u32 d, fixed_t * c, int n ) {
	u64 rem = 0;
	for ( int i = 0; i <= n; i++ ) {
		const u64 cur = ( rem << 32 ) | a->w[i];
		c->w[i] = (u32)( cur / d );
		rem = cur % d;
	}
}

/*
	Sine and cosine of r (0 <= r <= pi/4 + an ulp) by their Taylor series.
	Each term is within 2 ulps of its exact value, so the sums are within
	2 ulps a term of sin r and cos r; *terms tells how many were summed.
*/
static void FixSinCos( const fixed_t * r, int n, fixed_t * s, fixed_t * c, int * terms ) {
	fixed_t z, term, pos, neg;
	FixMul( r, r, &z, n );
	int count = 0;

	term = *r;
	pos = *r;
	FixZero( &neg, n );
	for ( u32 k = 1;; k++ ) {
		FixMul( &term, &z, &term, n );
		FixDivSmall( &term, ( 2 * k ) * ( 2 * k + 1 ), &term, n );
		count++;
		if ( FixIsZero( &term, n ) ) {
			break;
		}
		FixAdd( ( k & 1 ) ? &neg : &pos, &term, ( k & 1 ) ? &neg : &pos, n );
	}
	FixSub( &pos, &neg, s, n );

	FixZero( &term, n );
	term.w[0] = 1;
	pos = term;
	FixZero( &neg, n );
	for ( u32 k = 1;; k++ ) {
		FixMul( &term, &z, &term, n );
		FixDivSmall( &term, ( 2 * k - 1 ) * ( 2 * k ), &term, n );
		count++;
		if ( FixIsZero( &term, n ) ) {
			break;
		}
		FixAdd( ( k & 1 ) ? &neg : &pos, &term, ( k & 1 ) ? &neg : &pos, n );
	}
	FixSub( &pos, &neg, c, n );
	*terms = count;
}

/*
	Big integers for the final division, least significant word first; only
	the first len words are used (the quotient's operands stay below
	2^(32 * len)).
*/
static const int BIG_WORDS = MAX_FRAC_WORDS + 3;

struct big_t {
	u32 w[BIG_WORDS];
	int len;
};

static void BigFromFixed( const fixed_t * a, int n, big_t * b ) {
	b->len = n + 3;
	for ( int i = 0; i < b->len; i++ ) {
		b->w[i] = i <= n ? a->w[n - i] : 0;
	}
}

static int BigBitLength( const big_t * a ) {
	for ( int i = a->len - 1; i >= 0; i-- ) {
		if ( a->w[i] != 0 ) {
			int bits = 32 * i;
			for ( u32 v = a->w[i]; v != 0; v >>= 1 ) {
				bits++;
			}
			return bits;
		}
	}
	return 0;
}

static void BigShiftLeft( big_t * a, int s ) {
	const int words = s >> 5;
	const int bits = s & 31;
	for ( int i = a->len - 1; i >= 0; i-- ) {
		const int from = i - words;
		u32 v = 0;
		if ( from >= 0 ) {
			v = a->w[from] << bits;
			if ( bits != 0 && from >= 1 ) {
				v |= a->w[from - 1] >> ( 32 - bits );
			}
		}
		a->w[i] = v;
	}
}

static bool BigLess( const big_t * a, const big_t * b ) {
	for ( int i = a->len - 1; i >= 0; i-- ) {
		if ( a->w[i] != b->w[i] ) {
			return a->w[i] < b->w[i];
		}
	}
	return false;
}

static void BigSub( big_t * a, const big_t * b ) {
	u64 borrow = 0;
	for ( int i = 0; i < a->len; i++ ) {
		const u64 t = (u64)a->w[i] - b->w[i] - borrow;
		a->w[i] = (u32)t;
		borrow = ( t >> 32 ) & 1;
	}
}

/*
	The double nearest to num / den (both positive, same scale), ties to
	even. False when the quotient lies outside the normal doubles, which the
	careful path never produces.
*/
static bool RoundQuotient( const fixed_t * num, const fixed_t * den, int n, double * out ) {
	if ( FixIsZero( num, n ) || FixIsZero( den, n ) ) {
		return false;
	}
	big_t rem, div;
	BigFromFixed( num, n, &rem );
	BigFromFixed( den, n, &div );
	const int e = BigBitLength( &rem ) - BigBitLength( &div ) + 1;	// num/den < 2^e
	if ( e > 0 ) {
		BigShiftLeft( &div, e );
	} else if ( e < 0 ) {
		BigShiftLeft( &rem, -e );
	}
	// rem < div; 56 quotient bits: num/den >= 2^(e-2), so q >= 2^54
	u64 q = 0;
	for ( int i = 0; i < 56; i++ ) {
		BigShiftLeft( &rem, 1 );
		q <<= 1;
		if ( !BigLess( &rem, &div ) ) {
			BigSub( &rem, &div );
			q |= 1;
		}
	}
	bool sticky = false;
	for ( int i = 0; i < rem.len; i++ ) {
		sticky = sticky || rem.w[i] != 0;
	}
	const int drop = q >= ( 1ull << 55 ) ? 3 : 2;
	u64 mant = q >> drop;
	const u64 rest = q & ( ( 1ull << drop ) - 1 );
	const u64 half = 1ull << ( drop - 1 );
	if ( rest > half || ( rest == half && ( sticky || ( mant & 1 ) != 0 ) ) ) {
		mant++;
	}
	int exp2 = e - 56 + drop;  // value = mant * 2^exp2
	if ( mant == ( 1ull << 53 ) ) {
		mant >>= 1;
		exp2++;
	}
	const int biased = exp2 + 52 + 1023;
	if ( biased < 1 || biased > 2046 ) {
		return false;
	}
	*out = DoubleOf( ( (u64)biased << 52 ) | ( mant & 0xfffffffffffffull ) );
	return true;
}

/*
	The function at ax > 0 in fixed point of n fraction words. Returns false
	when the interval around the result still straddles a rounding boundary;
	*result is then the rounding of its centre.
*/
static bool CarefulEval( exactTrigFunc_t func, double ax, int n, double * result ) {
	const u64 b = BitsOf( ax );
	const u64 m = ( b & 0xfffffffffffffull ) | ( 1ull << 52 );
	const int e = (int)( b >> 52 ) - 1075;
	u32 p[MAX_REDUCE_WORDS + 1] = {};
	ReduceQuarterTurns( m, e, n + 2, p );
	bool negative;
	const int quadrant = NearestQuadrant( p, n + 2, &negative );

	// r = fraction * pi/2: within 4 ulps (fraction 1, pi/2 1, product 1, times pi/2)
	fixed_t f, hp, r;
	f.w[0] = 0;
	hp.w[0] = 1;
	for ( int i = 1; i <= n; i++ ) {
		f.w[i] = p[i];
		hp.w[i] = halfPiBits[i - 1];
	}
	FixMul( &f, &hp, &r, n );

	fixed_t s, c;
	int terms;
	FixSinCos( &r, n, &s, &c, &terms );
	const u32 err = 4 + 4 * (u32)terms + 16;

	// the sign of the result and which of s, c (or their quotient) it is
	const fixed_t * num;
	const fixed_t * den = nullptr;
	bool resultNegative;
	switch ( func ) {
		case EXACT_TRIG_SIN:
			num = ( quadrant & 1 ) ? &c : &s;
			resultNegative = quadrant >= 2;
			if ( ( quadrant & 1 ) == 0 && negative ) {
				resultNegative = !resultNegative;
			}
			break;
		case EXACT_TRIG_COS:
			num = ( quadrant & 1 ) ? &s : &c;
			resultNegative = quadrant == 1 || quadrant == 2;
			if ( ( quadrant & 1 ) != 0 && negative ) {
				resultNegative = !resultNegative;
			}
			break;
		default:
			num = ( quadrant & 1 ) ? &c : &s;
			den = ( quadrant & 1 ) ? &s : &c;
			resultNegative = ( ( quadrant & 1 ) != 0 ) != negative;
			break;
	}

	fixed_t one;
	FixZero( &one, n );
	one.w[0] = 1;
	fixed_t numLo = *num, numHi = *num;
	fixed_t denLo = den != nullptr ? *den : one;
	fixed_t denHi = denLo;
	double centre;
	if ( !RoundQuotient( &numLo, &denLo, n, &centre ) ) {
		return false;
	}
	*result = resultNegative ? -centre : centre;
	if ( !FixSubUlps( &numLo, err, n ) ) {
		return false;
	}
	FixAddUlps( &numHi, err, n );
	if ( den != nullptr ) {
		if ( !FixSubUlps( &denLo, err, n ) ) {
			return false;
		}
		FixAddUlps( &denHi, err, n );
	}
	double lo, hi;
	if ( !RoundQuotient( &numLo, &denHi, n, &lo ) || !RoundQuotient( &numHi, &denLo, n, &hi ) ) {
		return false;
	}
	return BitsOf( lo ) == BitsOf( hi );
}

/*
	The answer for NaN, infinities and |x| < 2^-27, where no evaluation is
	needed; false for every other x.
*/
static bool Immediate( exactTrigFunc_t func, double x, double * result ) {
	const u64 ab = BitsOf( x ) & ~( 1ull << 63 );
	if ( ab >= 0x7ff0000000000000ull ) {
		*result = x - x;  // NaN for NaN and both infinities
		return true;
	}
	if ( ab < 0x3e40000000000000ull ) {
		// sin x and tan x lie within a quarter ulp of x, cos x within an
		// eighth of an ulp of 1: they round to x and 1
		*result = func == EXACT_TRIG_COS ? 1.0 : x;
		return true;
	}
	return false;
}

// sin and tan are odd, cos even: evaluation runs on |x|
static double WithSign( exactTrigFunc_t func, double x, double y ) {
	return x < 0.0 && func != EXACT_TRIG_COS ? -y : y;
}

static double AbsOf( double x ) {
	return DoubleOf( BitsOf( x ) & ~( 1ull << 63 ) );
}

static double Eval( exactTrigFunc_t func, double x ) {
	double y = 0.0;
	if ( Immediate( func, x, &y ) ) {
		return y;
	}
	const double ax = AbsOf( x );
	if ( !FastEval( func, ax, &y ) ) {
		for ( int n = 8; n <= MAX_FRAC_WORDS; n *= 2 ) {
			if ( CarefulEval( func, ax, n, &y ) ) {
				break;
			}
		}
	}
	return WithSign( func, x, y );
}

}  // namespace

bool ExactTrigFast( exactTrigFunc_t func, double x, double * result ) {
	if ( Immediate( func, x, result ) ) {
		return true;
	}
	double y = 0.0;
	const bool ok = FastEval( func, AbsOf( x ), &y );
	*result = WithSign( func, x, y );
	return ok;
}

bool ExactTrigCareful( exactTrigFunc_t func, double x, int words, double * result ) {
	if ( Immediate( func, x, result ) ) {
		return true;
	}
	if ( words < 1 || words > MAX_FRAC_WORDS ) {
		return false;
	}
	double y = 0.0;
	const bool ok = CarefulEval( func, AbsOf( x ), words, &y );
	*result = WithSign( func, x, y );
	return ok;
}

double ExactSin( double x ) {
	return Eval( EXACT_TRIG_SIN, x );
}

double ExactCos( double x ) {
	return Eval( EXACT_TRIG_COS, x );
}

double ExactTan( double x ) {
	return Eval( EXACT_TRIG_TAN, x );
}
