/*
===============================================================================

	Sine, cosine and tangent in double precision, the same on every build.

	Each returns the correctly rounded double of the exact function at x
	(x finite); NaN for NaN or infinite x. The module uses these instead of
	the platform's library so that the native and the 32-bit Windows module
	give the same bits.

===============================================================================
*/
#ifndef CORE_EXACTTRIG_H
#define CORE_EXACTTRIG_H

double ExactSin( double x );
double ExactCos( double x );
double ExactTan( double x );

#endif
