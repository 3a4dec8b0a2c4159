/*
===============================================================================

	The kernel ceiling of every vector dispatch point: which of the plain,
	SSE2, AVX2 and FMA kernels runs is the best one that is built, that the
	processor has and that the ceiling allows. Module-wide and not
	exported: tests lower it to run each kernel on any machine.

===============================================================================
*/
#include "VectorLanes.h"

static LaneKernel gKernelCeiling = LaneKernel::FMA;

void LimitKernels( LaneKernel ceiling ) {
	gKernelCeiling = ceiling;
}

LaneKernel KernelCeiling() {
	return gKernelCeiling;
}

/*
================
KernelToRun
================
*/
LaneKernel KernelToRun() {
	LaneKernel best = LaneKernel::Plain;
#if defined( LANES_SSE2 ) || defined( LANES_WASM )
	best = LaneKernel::SSE2;
#endif
#if defined( LANES_AVX2 )
	if ( CpuHasFMA() ) {
		best = LaneKernel::FMA;
	} else if ( CpuHasAVX2() ) {
		best = LaneKernel::AVX2;
	}
#endif
	return static_cast<int>( gKernelCeiling ) < static_cast<int>( best ) ? gKernelCeiling : best;
}
