/*
===============================================================================

	tarnwick_bench: the benchmark suite of the module. Takes Google
	Benchmark's own options (--benchmark_filter, --benchmark_out, ...).

===============================================================================
*/
#include "BenchScene.h"
#include "Benchmarks.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

// Registers the benchmark groups, lets the library take its own options out of argv, runs what is
// left selected and then releases the scenes. Counted reads its count with strtol, so text without
// a leading number gives 0 and leaves the benchmark as it came.
benchmark::internal::Benchmark * bench::Counted( benchmark::internal::Benchmark * b ) {
	const char * fixed = std::getenv( "TARNWICK_BENCH_ITERATIONS" );
	const long n = fixed != nullptr ? std::strtol( fixed, nullptr, 10 ) : 0;
	return n > 0 ? b->Iterations( n ) : b;
}

int main( int argc, char ** argv ) {
	bench::RegisterTransformBenchmarks();
	bench::RegisterWalkBenchmarks();
	bench::RegisterFrameBenchmarks();
	bench::RegisterThreadBenchmarks();
	benchmark::Initialize( &argc, argv );
	if ( benchmark::ReportUnrecognizedArguments( argc, argv ) ) {
		return 1;
	}
	benchmark::RunSpecifiedBenchmarks();
	benchmark::Shutdown();
	// Scenes may go only once the last benchmark has run; a host still holding something makes the
	// exit code 1.
	return bench::ReleaseScenes() ? 0 : 1;
}
