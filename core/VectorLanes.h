/*
===============================================================================

	What the module's vector kernels share: the instruction sets they are
	built for and the processor's answer to which of them it runs.

	LANES_SSE2	SSE2 kernels are built (x86-64, and the 32-bit
						module, which is built for SSE2)
	LANES_AVX2	AVX2 kernels are built as well (x86 with SSE2, GCC or
						clang, the 32-bit module too); they run only when
						CpuHasAVX2() says so, so the module loads and runs
						on any x86 with SSE2
	LANES_WASM	WebAssembly SIMD kernels are built (a WebAssembly
						build with SIMD, -msimd128): two doubles a register,
						as SSE2 has, which they stand in for at every
						dispatch point
	CORE_ALIGN_STACK	on a kernel that keeps vectors on the stack: the
						32-bit host may call with a stack aligned to 4 bytes
						only, so such a kernel aligns its own frame

	LaneKernel			the kernels a dispatch point chooses from, each
						level with the ones below it: FMA is the AVX2
						kernels, the vertex transform's fusing its
						multiplies with its adds, which it may because every
						such product is exact (ViewTransform.cpp); every
						other dispatch point runs its AVX2 kernel there. Every
						dispatch point runs KernelToRun(): the best kernel
						that the module is built with, the processor runs and
						the ceiling allows. The ceiling is FMA unless a test
						lowers it (LimitKernels); the module itself never
						changes it and reads no setting for it.

	No kernel depends on the stack's alignment otherwise (stack data is
	loaded and stored unaligned), and none changes or assumes more of the
	floating-point environment than the module's rounding to nearest.

===============================================================================
*/
#ifndef CORE_VECTORLANES_H
#define CORE_VECTORLANES_H

#if defined( __SSE2__ )
#define LANES_SSE2 1
#include <emmintrin.h>
#endif

#if defined( LANES_SSE2 ) && ( defined( __x86_64__ ) || defined( __i386__ ) ) && ( defined( __GNUC__ ) || defined( __clang__ ) )
#define LANES_AVX2 1
#include <immintrin.h>

// asked of the processor at each call: the answer is one load once known;
// static, so that the copy in the file built for AVX2 is that file's own
static inline bool CpuHasAVX2() {
	__builtin_cpu_init();
	return __builtin_cpu_supports( "avx2" );
}

// AVX2 and fused multiply-add both
static inline bool CpuHasFMA() {
	__builtin_cpu_init();
	return __builtin_cpu_supports( "avx2" ) && __builtin_cpu_supports( "fma" );
}
#endif

#if defined( __wasm_simd128__ )
#define LANES_WASM 1
#include <wasm_simd128.h>
#endif

enum class LaneKernel {
	Plain,
	SSE2,
	AVX2,
	FMA	 // AVX2 with fused multiply-add where a product is exact; else as AVX2
};

void LimitKernels( LaneKernel ceiling );  // the best kernel any dispatch point may run
LaneKernel KernelCeiling();
LaneKernel KernelToRun();  // min( ceiling, the best one built and supported )

#if defined( _WIN32 ) && defined( __i386__ )
#define CORE_ALIGN_STACK __attribute__( ( force_align_arg_pointer ) )
#else
#define CORE_ALIGN_STACK
#endif

#endif
