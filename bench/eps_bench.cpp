// The EPS writer on equations of about 50 and 1,000 nodes (characters,
// operators, fractions, roots and fences), warm, and the first export of a
// run, which reads the fonts' name tables and measures every glyph afresh.
#include "bench_fonts.h"
#include "core/ceqn.h"
#include "core/hooks.h"
#include "core/qvfreader.h"
#include "core/stream.h"
#include "export/eps.h"
#include "export/psnames.h"
#include "platform/fontlibrary.h"
#include "platform/host.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace {

// A line of `motifs` repetitions of a character, an operator, a fraction in
// parentheses and a square root (12 nodes each, with their boxes).
std::string equation(int motifs) {
  std::ifstream in(std::string(QV_TEST_DATA) + "/templates/boxes.qvf", std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  const std::string all = s.str();
  std::string content;
  for (int i = 0; i < motifs; ++i)
    content += "\\C(x)\\S(378)\\T(0,0){\\B{\\T(6){\\B{\\C(a)}\\B{\\C(b)}\\V(23)}}\\V(3)\\V(4)}\\T(11,0){\\B{\\C(y)}\\V(0)}";
  return all.substr(0, all.find("\\CONTENT")) + "\\CONTENT{\\B{" + content + "}}";
}

int count_nodes(const ceq* n) {
  int c = 0;
  for (; n; n = n->next) c += 1 + count_nodes(n->child);
  return c;
}

std::unique_ptr<ceqn> read(const std::string& text) {
  auto doc = std::make_unique<ceqn>();
  ceqn_import_mgr reader;
  mybufferinputstream stream(text.data(), text.size());
  ceq* root = reader.read_document(&stream, 0);
  doc->set_root(root);
  doc->copy_settings_from(reader);
  doc->replace_color_table(reader.colors);
  doc->view_rate = 100;
  doc->relayout_full(root);
  return doc;
}

void setup() {
  static bool once = [] {
    qv::set_style_sets_folder_hook([] { return std::string(); });
    static qv::RecordingHost host;
    qv::set_host(&host);
    qvbench::install_fonts();
    return true;
  }();
  (void)once;
}

void write_eps(benchmark::State& state, int motifs) {
  setup();
  auto doc = read(equation(motifs));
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
  setup();
  auto doc = read(equation(4));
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
