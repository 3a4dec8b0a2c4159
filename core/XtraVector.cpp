/*
===============================================================================

	The kernel ceiling of every vector dispatch point: which of the plain,
	SSE2 and AVX2 kernels runs is the best one that is built, that the
	processor has and that the ceiling allows. Module-wide and not
	exported: tests lower it to run each kernel on any machine.

===============================================================================
*/
#include "XtraVector.h"

static XtraKernel gKernelCeiling = XtraKernel::AVX2;

void XtraLimitKernels( XtraKernel ceiling ) {
	gKernelCeiling = ceiling;
}

XtraKernel XtraKernelCeiling() {
	return gKernelCeiling;
}

/*
================
XtraKernelToRun
================
*/
XtraKernel XtraKernelToRun() {
	XtraKernel best = XtraKernel::Plain;
#if defined( XTRA_VECTOR_SSE2 ) || defined( XTRA_VECTOR_WASM )
	best = XtraKernel::SSE2;
#endif
#if defined( XTRA_VECTOR_AVX2 )
	if ( XtraHasAVX2() ) {
		best = XtraKernel::AVX2;
	}
#endif
	return static_cast<int>( gKernelCeiling ) < static_cast<int>( best ) ? gKernelCeiling : best;
}
