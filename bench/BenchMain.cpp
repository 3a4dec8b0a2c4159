/*
===============================================================================

	tarnwick_bench: the benchmark suite of the module. Takes Google
	Benchmark's own options (--benchmark_filter, --benchmark_out, ...).

===============================================================================
*/
#include "BenchScene.h"
#include "Benchmarks.h"

#include <benchmark/benchmark.h>

int main( int argc, char ** argv ) {
	bench::RegisterTransformBenchmarks();
	bench::RegisterWalkBenchmarks();
	bench::RegisterFrameBenchmarks();
	benchmark::Initialize( &argc, argv );
	if ( benchmark::ReportUnrecognizedArguments( argc, argv ) ) {
		return 1;
	}
	benchmark::RunSpecifiedBenchmarks();
	benchmark::Shutdown();
	return bench::ReleaseScenes() ? 0 : 1;
}
