/*
===============================================================================

	The benchmark suite, registered in this order: vertex transform, walk,
	frame, emission, views on threads. Names are GROUP/SUBJECT/ARGS; bench/report.py reads
	them back from the JSON output to form the ratios.

	Counted: every benchmark as it is registered. With the environment
	variable TARNWICK_BENCH_ITERATIONS=N a benchmark runs once, exactly N
	iterations, so that bench/instructions.py can count the instructions
	of an iteration under callgrind; without it, nothing changes.

===============================================================================
*/
#ifndef BENCH_BENCHMARKS_H
#define BENCH_BENCHMARKS_H

#include <benchmark/benchmark.h>

namespace bench {

benchmark::internal::Benchmark * Counted( benchmark::internal::Benchmark * b );

void RegisterTransformBenchmarks();
void RegisterWalkBenchmarks();
void RegisterFrameBenchmarks();
void RegisterThreadBenchmarks();  // only with TARNWICK_BENCH_THREADS set

}

#endif
