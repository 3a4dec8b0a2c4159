/*
===============================================================================

	The benchmark suite, registered in this order: vertex transform, walk,
	frame, emission. Names are GROUP/SUBJECT/ARGS; bench/report.py reads
	them back from the JSON output to form the ratios.

===============================================================================
*/
#ifndef BENCH_BENCHMARKS_H
#define BENCH_BENCHMARKS_H

namespace bench {

void RegisterTransformBenchmarks();
void RegisterWalkBenchmarks();
void RegisterFrameBenchmarks();

}

#endif
