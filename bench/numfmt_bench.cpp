/*
 * Times formatting a double to three decimals and parsing a fixed decimal string.
 */
#include "platform/numfmt.h"

#include <benchmark/benchmark.h>

static void BM_FormatPointSize(benchmark::State& state) {
  double v = 12.5;
  for (auto _ : state) {
    std::string s = qv::format("%.3f", v);
    benchmark::DoNotOptimize(s);
    // Changes the last printed decimal, so successive passes format different text.
    v += 0.001;
  }
}
BENCHMARK(BM_FormatPointSize);

static void BM_ParseDouble(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(qv::parse_double("123.456"));
}
BENCHMARK(BM_ParseDouble);
