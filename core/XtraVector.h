/*
===============================================================================

	What the module's vector kernels share: the instruction sets they are
	built for and the processor's answer to which of them it runs.

	XTRA_VECTOR_SSE2	SSE2 kernels are built (x86-64, and the 32-bit
						module, which is built for SSE2)
	XTRA_VECTOR_AVX2	AVX2 kernels are built as well (x86 with SSE2, GCC or
						clang, the 32-bit module too); they run only when
						XtraHasAVX2() says so, so the module loads and runs
						on any x86 with SSE2
	XTRA_VECTOR_WASM	WebAssembly SIMD kernels are built (a WebAssembly
						build with SIMD, -msimd128): two doubles a register,
						as SSE2 has, which they stand in for at every
						dispatch point
	XTRA_ALIGN_STACK	on a kernel that keeps vectors on the stack: the
						32-bit host may call with a stack aligned to 4 bytes
						only, so such a kernel aligns its own frame

	XtraKernel			the kernels a dispatch point chooses from. Every
						dispatch point runs XtraKernelToRun(): the best kernel
						that the module is built with, the processor runs and
						the ceiling allows. The ceiling is AVX2 unless a test
						lowers it (XtraLimitKernels); the module itself never
						changes it and reads no setting for it.

	No kernel depends on the stack's alignment otherwise (stack data is
	loaded and stored unaligned), and none changes or assumes more of the
	floating-point environment than the module's rounding to nearest.

===============================================================================
*/
#ifndef XTRA_XTRAVECTOR_H
#define XTRA_XTRAVECTOR_H

#if defined( __SSE2__ )
#define XTRA_VECTOR_SSE2 1
#include <emmintrin.h>
#endif

#if defined( XTRA_VECTOR_SSE2 ) && ( defined( __x86_64__ ) || defined( __i386__ ) ) && ( defined( __GNUC__ ) || defined( __clang__ ) )
#define XTRA_VECTOR_AVX2 1
#include <immintrin.h>

// asked of the processor at each call: the answer is one load once known;
// static, so that the copy in the file built for AVX2 is that file's own
static inline bool XtraHasAVX2() {
	__builtin_cpu_init();
	return __builtin_cpu_supports( "avx2" );
}
#endif

#if defined( __wasm_simd128__ )
#define XTRA_VECTOR_WASM 1
#include <wasm_simd128.h>
#endif

enum class XtraKernel {
	Plain,
	SSE2,
	AVX2
};

void XtraLimitKernels( XtraKernel ceiling );  // the best kernel any dispatch point may run
XtraKernel XtraKernelCeiling();
XtraKernel XtraKernelToRun();  // min( ceiling, the best one built and supported )

#if defined( _WIN32 ) && defined( __i386__ )
#define XTRA_ALIGN_STACK __attribute__( ( force_align_arg_pointer ) )
#else
#define XTRA_ALIGN_STACK
#endif

#endif
