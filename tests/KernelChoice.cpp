/*
===============================================================================

	The kernel a test program runs, chosen by its ctest entry: the
	environment variable TARNWICK_KERNEL (plain, sse2, avx2 or fma) lowers the
	module's kernel ceiling before any test runs; without it every dispatch
	point runs the best kernel the processor has. Linked into the programs
	whose tests run once per kernel (tarnwick_add_kernel_tests). The module
	itself never reads the variable.

	KernelChoice.RunsTheKernelAsked fails when the variable names no kernel
	and is skipped when the processor cannot run the one asked for (AVX2 or FMA
	on an older machine): the run then says so instead of passing silently.

===============================================================================
*/
#include "core/VectorLanes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace {

struct KernelName {
	const char * name;
	LaneKernel kernel;
};

constexpr KernelName kKernelNames[] = {
	{ "plain", LaneKernel::Plain },
	{ "sse2", LaneKernel::SSE2 },
	{ "avx2", LaneKernel::AVX2 },
	{ "fma", LaneKernel::FMA },
};

const char * Asked() {
	const char * asked = std::getenv( "TARNWICK_KERNEL" );
	return asked != nullptr && asked[0] != '\0' ? asked : nullptr;
}

const KernelName * Lookup( const char * asked ) {
	for ( const KernelName & k : kKernelNames ) {
		if ( std::strcmp( k.name, asked ) == 0 ) {
			return &k;
		}
	}
	return nullptr;
}

// before main: every test of the program runs under the ceiling
const bool kCeilingSet = [] {
	const char * asked = Asked();
	const KernelName * k = asked != nullptr ? Lookup( asked ) : nullptr;
	if ( k != nullptr ) {
		LimitKernels( k->kernel );
	}
	return true;
}();

TEST( KernelChoice, RunsTheKernelAsked ) {
	ASSERT_TRUE( kCeilingSet );
	const char * asked = Asked();
	if ( asked == nullptr ) {
		GTEST_SKIP() << "TARNWICK_KERNEL not set: the best kernel of this processor runs";
	}
	const KernelName * k = Lookup( asked );
	ASSERT_NE( k, nullptr ) << "TARNWICK_KERNEL=" << asked << " names no kernel (plain, sse2, avx2, fma)";
	EXPECT_EQ( KernelCeiling(), k->kernel );
	if ( KernelToRun() != k->kernel ) {
		GTEST_SKIP() << "this processor or build cannot run the " << asked << " kernel";
	}
	EXPECT_EQ( KernelToRun(), k->kernel );
}

}
