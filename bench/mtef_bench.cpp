// MTEF 5 through the MTEF conversion entry point and through the
// fallback converter: an equation of some 250 records (fractions, scripts,
// fences, integrals, sums, roots, a matrix) and the same content ten times
// over, to show that the time grows with the records and no faster.
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>

#include "convert/mtef/mlmtefconvert.h"
#include "convert/mtef/mteffallback.h"

namespace {

std::string Load(const char* name) {
  std::ifstream in(std::string(QV_TEST_DATA) + "/convert/mtef/" + name, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void Convert(benchmark::State& state, const char* name) {
  const std::string mtef = Load(name);
  if (mtef.empty()) {
    state.SkipWithError("missing equation file");
    return;
  }
  CMlImportOptions options;
  std::string out;
  for (auto _ : state) {
    out.clear();
    if (!ConvertMtefToQvf(mtef.data(), static_cast<int>(mtef.size()), &out, &options)) state.SkipWithError("conversion failed");
    benchmark::DoNotOptimize(out);
  }
}

void Fallback(benchmark::State& state, const char* name) {
  const std::string mtef = Load(name);
  if (mtef.empty()) {
    state.SkipWithError("missing equation file");
    return;
  }
  std::string out;
  for (auto _ : state) {
    out.clear();
    if (!convert_mtef_to_qvf(mtef.data(), static_cast<int>(mtef.size()), false, &out)) state.SkipWithError("conversion failed");
    benchmark::DoNotOptimize(out);
  }
}

void BM_Mtef200(benchmark::State& state) { Convert(state, "bench_200.mtef"); }
void BM_Mtef2000(benchmark::State& state) { Convert(state, "bench_2000.mtef"); }
void BM_MtefFallback200(benchmark::State& state) { Fallback(state, "bench_200.mtef"); }
void BM_MtefFallback2000(benchmark::State& state) { Fallback(state, "bench_2000.mtef"); }

}  // namespace

BENCHMARK(BM_Mtef200);
BENCHMARK(BM_Mtef2000);
BENCHMARK(BM_MtefFallback200);
BENCHMARK(BM_MtefFallback2000);
