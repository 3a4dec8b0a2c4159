/*
	ExactSin, ExactCos and ExactTan: correctly rounded on every build.

	The reference table holds exact results computed offline at high
	precision (gen_reference.py); every path must reproduce them bit for bit.
	Natively the results are also held against the platform library, which
	must agree wherever it is itself correctly rounded.
*/
#include "core/ExactTrig.h"
#include "core/ExactTrigPaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>

namespace {

struct referenceCase_t {
	uint64_t x;
	uint64_t sin;
	uint64_t cos;
	uint64_t tan;
};

const referenceCase_t referenceCases[] = {
#include "ExactTrigReference.inc"
};

struct hardCase_t {
	int func;
	uint64_t x;
};

const hardCase_t hardCases[] = {
#include "ExactTrigHard.inc"
};

const exactTrigFunc_t allFuncs[3] = { EXACT_TRIG_SIN, EXACT_TRIG_COS, EXACT_TRIG_TAN };
const char * const funcNames[3] = { "sin", "cos", "tan" };

uint64_t BitsOf( double d ) {
	uint64_t b;
	memcpy( &b, &d, sizeof( b ) );
	return b;
}

double DoubleOf( uint64_t b ) {
	double d;
	memcpy( &d, &b, sizeof( d ) );
	return d;
}

uint64_t Expected( const referenceCase_t & c, exactTrigFunc_t func ) {
	return func == EXACT_TRIG_SIN ? c.sin : func == EXACT_TRIG_COS ? c.cos
																   : c.tan;
}

double Public( exactTrigFunc_t func, double x ) {
	return func == EXACT_TRIG_SIN ? ExactSin( x ) : func == EXACT_TRIG_COS ? ExactCos( x )
																		   : ExactTan( x );
}

// the careful path alone, widened until it decides
bool Careful( exactTrigFunc_t func, double x, double * result ) {
	for ( int words = 8; words <= 32; words *= 2 ) {
		if ( ExactTrigCareful( func, x, words, result ) ) {
			return true;
		}
	}
	return false;
}

std::string Describe( exactTrigFunc_t func, double x, uint64_t got, uint64_t want ) {
	char text[160];
	snprintf( text, sizeof( text ), "%s(%a) [x bits %016llx]: got %a, want %a", funcNames[func], x,
		(unsigned long long)BitsOf( x ), DoubleOf( got ), DoubleOf( want ) );
	return text;
}

// a small deterministic generator, the same on every build
struct xorshift_t {
	uint64_t s = 0x9e3779b97f4a7c15ull;
	uint64_t Next() {
		s ^= s << 13;
		s ^= s >> 7;
		s ^= s << 17;
		return s;
	}
};

TEST( ExactTrig, PublicFunctionsMatchCorrectlyRoundedReference ) {
	int failures = 0;
	for ( const referenceCase_t & c : referenceCases ) {
		const double x = DoubleOf( c.x );
		for ( exactTrigFunc_t func : allFuncs ) {
			const uint64_t got = BitsOf( Public( func, x ) );
			if ( got != Expected( c, func ) && failures++ < 20 ) {
				ADD_FAILURE() << Describe( func, x, got, Expected( c, func ) );
			}
		}
	}
	EXPECT_EQ( failures, 0 );
}

// whenever the double-double path vouches for its rounding, it is right
TEST( ExactTrig, FastPathIsRightWheneverItVouches ) {
	int failures = 0;
	for ( const referenceCase_t & c : referenceCases ) {
		const double x = DoubleOf( c.x );
		for ( exactTrigFunc_t func : allFuncs ) {
			double y;
			if ( ExactTrigFast( func, x, &y ) && BitsOf( y ) != Expected( c, func ) && failures++ < 20 ) {
				ADD_FAILURE() << Describe( func, x, BitsOf( y ), Expected( c, func ) );
			}
		}
	}
	EXPECT_EQ( failures, 0 );
}

/*
	The fixed-point path on its own decides every case and gets it right at
	256 bits; wider, on a sample and on the largest arguments, which read
	the bits of 2/pi the farthest.
*/
TEST( ExactTrig, CarefulPathAloneMatchesReference ) {
	int failures = 0;
	int index = 0;
	for ( const referenceCase_t & c : referenceCases ) {
		const double x = DoubleOf( c.x );
		const bool large = std::fabs( x ) >= 0x1p900;
		const int widest = large ? 32 : index++ % 16 == 0 ? 16
														  : 8;
		for ( int words = 8; words <= widest; words *= 2 ) {
			for ( exactTrigFunc_t func : allFuncs ) {
				double y = 0.0;
				const bool decided = ExactTrigCareful( func, x, words, &y );
				if ( ( !decided || BitsOf( y ) != Expected( c, func ) ) && failures++ < 20 ) {
					ADD_FAILURE() << words << " words: " << Describe( func, x, BitsOf( y ), Expected( c, func ) )
								  << ( decided ? "" : " (undecided)" );
				}
			}
		}
	}
	EXPECT_EQ( failures, 0 );
}

// Next to a midpoint the fast path's error bound cannot vouch for either
// neighbour: it must hand over instead of guessing.
TEST( ExactTrig, FastPathHandsOverResultsNextToAMidpoint ) {
	for ( const hardCase_t & h : hardCases ) {
		const exactTrigFunc_t func = allFuncs[h.func];
		double y;
		EXPECT_FALSE( ExactTrigFast( func, DoubleOf( h.x ), &y ) ) << funcNames[func] << "(" << DoubleOf( h.x ) << ")";
	}
}

// At 32 to 128 bits the careful path must often refuse; its error bounds
// are sound only if it never claims a wrong rounding.
TEST( ExactTrig, NarrowCarefulPathRefusesRatherThanErrs ) {
	int failures = 0;
	for ( int words = 1; words <= 4; words++ ) {
		for ( const referenceCase_t & c : referenceCases ) {
			const double x = DoubleOf( c.x );
			for ( exactTrigFunc_t func : allFuncs ) {
				double y;
				if ( ExactTrigCareful( func, x, words, &y ) && BitsOf( y ) != Expected( c, func ) && failures++ < 20 ) {
					ADD_FAILURE() << words << " words: " << Describe( func, x, BitsOf( y ), Expected( c, func ) );
				}
			}
		}
	}
	EXPECT_EQ( failures, 0 );
}

TEST( ExactTrig, NaNForNaNAndInfinities ) {
	const double inputs[] = {
		std::numeric_limits<double>::quiet_NaN(),
		-std::numeric_limits<double>::quiet_NaN(),
		std::numeric_limits<double>::infinity(),
		-std::numeric_limits<double>::infinity()
	};
	for ( double x : inputs ) {
		for ( exactTrigFunc_t func : allFuncs ) {
			EXPECT_TRUE( std::isnan( Public( func, x ) ) ) << funcNames[func] << "(" << x << ")";
		}
	}
}

/*
	Single-precision angles in [-10, 10], as the module uses them: rounded to
	float, our results equal the platform's wherever the platform's double is
	correctly rounded. Floats can differ only where the doubles do, and there
	the careful path must side with ours, the platform being one ulp off.
*/
TEST( ExactTrig, FloatAnglesAgreeWithPlatformLibrary ) {
#ifdef _WIN32
	GTEST_SKIP() << "the Windows runtime's library is not held to correct rounding";
#endif
	xorshift_t rng;
	int failures = 0;
	for ( int i = 0; i < 1000000; i++ ) {
		const float xf = (float)( (double)( rng.Next() >> 11 ) * 0x1p-53 * 20.0 - 10.0 );
		const double x = xf;
		const double ours[3] = { ExactSin( x ), ExactCos( x ), ExactTan( x ) };
		const double platform[3] = { std::sin( x ), std::cos( x ), std::tan( x ) };
		for ( exactTrigFunc_t func : allFuncs ) {
			if ( BitsOf( ours[func] ) == BitsOf( platform[func] ) ) {
				continue;
			}
			double careful = 0.0;
			const bool platformWrong = Careful( func, x, &careful ) && BitsOf( careful ) == BitsOf( ours[func] );
			const bool oneUlp = std::nextafter( platform[func], ours[func] ) == ours[func];
			if ( ( !platformWrong || !oneUlp ) && failures++ < 20 ) {
				ADD_FAILURE() << Describe( func, x, BitsOf( ours[func] ), BitsOf( platform[func] ) )
							  << " (want: the platform's; careful path gives " << careful
							  << ( (float)ours[func] == (float)platform[func] ? ", floats agree)" : ", floats differ)" );
			}
		}
	}
	EXPECT_EQ( failures, 0 );
}

}  // namespace
