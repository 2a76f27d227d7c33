// Entry of the analysis benchmarks.
#include <benchmark/benchmark.h>

BENCHMARK_MAIN();
