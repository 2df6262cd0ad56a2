// The EPS writer on equations of about 50 and 1,000 nodes (characters,
// operators, fractions, roots and fences), warm, and the first export of a
// run, which reads the fonts' name tables and measures every glyph afresh.
#include "bench_export.h"
#include "bench_fonts.h"
#include "core/ceqn.h"
#include "export/eps.h"
#include "export/psnames.h"
#include "platform/fontlibrary.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

int count_nodes(const ceq* n) {
  int c = 0;
  for (; n; n = n->next) c += 1 + count_nodes(n->child);
  return c;
}

void write_eps(benchmark::State& state, int motifs) {
  qvbench::setup_export();
  auto doc = qvbench::read_laid_out(qvbench::motif_equation(motifs));
  std::string eps, body;
  WriteEps(doc.get(), eps, body);
  for (auto _ : state) {
    WriteEps(doc.get(), eps, body);
    benchmark::DoNotOptimize(eps.data());
  }
  state.counters["nodes"] = count_nodes(doc->root);
  state.counters["bytes"] = static_cast<double>(eps.size());
}

void BM_WriteEps50(benchmark::State& state) { write_eps(state, 4); }
void BM_WriteEps1000(benchmark::State& state) { write_eps(state, 83); }

// The first export of a run: the catalogue of PostScript names is read and
// no glyph has been measured yet.
void BM_FirstWriteEps50(benchmark::State& state) {
  qvbench::setup_export();
  auto doc = qvbench::read_laid_out(qvbench::motif_equation(4));
  std::string eps, body;
  for (auto _ : state) {
    state.PauseTiming();
    ResetPostScriptCatalogue();
    qv::program_fonts()->clear_cache();
    state.ResumeTiming();
    WriteEps(doc.get(), eps, body);
    benchmark::DoNotOptimize(eps.data());
  }
}

BENCHMARK(BM_WriteEps50)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WriteEps1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FirstWriteEps50)->Unit(benchmark::kMicrosecond);

}  // namespace
