// Paste of a LaTeX formula into an open document, from the clipboard's text
// to the painted view: the LaTeX reading, the document's reading of the
// converter's text, the insertion (undoable), the relayout and the paint of
// the view into a picture. Each formula of the LaTeX corpus
// (tests/data/convert/latex/corpus.tex) is pasted in turn into the same
// document and taken back by Undo outside the timing, so the document does
// not grow. BM_PasteLatexOneCharacter pastes "x": the fixed cost of a paste.
//
// The cost in instructions, stable on a busy machine:
//   valgrind --tool=callgrind --toggle-collect='*PasteAndPaint*' build/bench/bench_paste_latex --benchmark_filter=Corpus --benchmark_min_time=0
#include "bench_fonts.h"
#include "bench_view.h"
#include "latex_corpus.h"
#include "document/doc.h"
#include "document/view.h"
#include "platform/clipboard.h"
#include "platform/host.h"
#include "platform/imagecanvas.h"
#include "platform/impexp.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

using qvbench::NoCommands;
using qvbench::QuietWindow;

struct Fixture {
  Fixture() {
    qvbench::install_quiet_program();
    qv::set_host(&host);
    qv::set_clipboard(&board);
    ImpExpOptionValues v;
    CImportExportOptions::GetDefaults(v);
    qv::impexp_options().SetOptionValues(v);
    view.OnCreate();
    view.OnInitialUpdate();
  }
  ~Fixture() {
    qv::set_clipboard(nullptr);
    qv::set_host(nullptr);
  }
  qv::RecordingHost host;
  qv::RecordingClipboard board;
  QuietWindow window;
  NoCommands commands;
  CQuillvaneDoc doc;
  CQuillvaneView view{&doc, &window, &commands};
  qv::ImageCanvas canvas{1000, 700};
};

// The user's Paste: the clipboard's text into the equation, then the view
// laid out and painted.
__attribute__((noinline)) bool PasteAndPaint(Fixture& f) {
  if (!f.doc.paste()) return false;
  f.view.RefreshEquation();
  f.view.OnDraw(&f.canvas);
  return true;
}

void Run(benchmark::State& state, const std::vector<std::string>& formulas) {
  Fixture f;
  size_t i = 0;
  for (auto _ : state) {
    state.PauseTiming();
    f.board.clear();
    f.board.set(qv::kClipText, formulas[i]);
    i = (i + 1) % formulas.size();
    state.ResumeTiming();
    if (!PasteAndPaint(f)) state.SkipWithError("paste failed");
    state.PauseTiming();
    f.doc.action_mgr.undo();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_PasteLatexCorpus(benchmark::State& state) {
  static const std::vector<std::string> corpus = qvbench::LatexCorpusFormulas();
  if (corpus.empty()) {
    state.SkipWithError("no corpus");
    return;
  }
  Run(state, corpus);
}
BENCHMARK(BM_PasteLatexCorpus)->Unit(benchmark::kMicrosecond);

void BM_PasteLatexOneCharacter(benchmark::State& state) { Run(state, {"$x$"}); }
BENCHMARK(BM_PasteLatexOneCharacter)->Unit(benchmark::kMicrosecond);

}  // namespace
