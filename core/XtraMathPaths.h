/*
===============================================================================

	The two evaluation paths behind XtraSin, XtraCos and XtraTan, each on its
	own, so that tests can hold either one against reference values.

	XtraMathFast: double-double evaluation with an error bound; true when the
	bound proves *result correctly rounded (almost always), false otherwise
	(*result is then a guess within an ulp).

	XtraMathCareful: fixed point with words 32-bit words of fraction (1..32);
	true when every error counted leaves a single rounding, and *result is
	that rounding; false when this width cannot decide.

	Both give the final answer at once (true) for NaN, infinities and
	arguments below 2^-27, exactly as the public functions do.

===============================================================================
*/
#ifndef XTRA_XTRAMATHPATHS_H
#define XTRA_XTRAMATHPATHS_H

enum xtraMathFunc_t {
	XTRA_MATH_SIN,
	XTRA_MATH_COS,
	XTRA_MATH_TAN
};

bool XtraMathFast( xtraMathFunc_t func, double x, double * result );
bool XtraMathCareful( xtraMathFunc_t func, double x, int words, double * result );

#endif
