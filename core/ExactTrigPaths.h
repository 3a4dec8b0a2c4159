/*
===============================================================================

	The two evaluation paths behind ExactSin, ExactCos and ExactTan, each on its
	own, so that tests can hold either one against reference values.

	ExactTrigFast: double-double evaluation with an error bound; true when the
	bound proves *result correctly rounded (almost always), false otherwise
	(*result is then a guess within an ulp).

	ExactTrigCareful: fixed point with words 32-bit words of fraction (1..32);
	true when every error counted leaves a single rounding, and *result is
	that rounding; false when this width cannot decide.

	Both give the final answer at once (true) for NaN, infinities and
	arguments below 2^-27, exactly as the public functions do.

===============================================================================
*/
#ifndef CORE_EXACTTRIGPATHS_H
#define CORE_EXACTTRIGPATHS_H

enum exactTrigFunc_t {
	EXACT_TRIG_SIN,
	EXACT_TRIG_COS,
	EXACT_TRIG_TAN
};

bool ExactTrigFast( exactTrigFunc_t func, double x, double * result );
bool ExactTrigCareful( exactTrigFunc_t func, double x, int words, double * result );

#endif
