// Bold on a selected run of 1,000 nodes (selection copy, the style bits of
// every node, relayout) through the format command, then undone (attribute
// exchange with the copy, relayout). Each command and each undo is timed
// alone; the counters give the median, the 90th percentile and the slowest
// in milliseconds.
#include "bench_fonts.h"
#include "core/ceq.h"
#include "core/hooks.h"
#include "core/symbol_codes.h"
#include "editor/editor.h"
#include "layout/elements.h"
#include "platform/appsettings.h"
#include "platform/host.h"
#include "platform/profile.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

constexpr int32_t kBold = 1;

double ms_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

void BM_BoldOnThousandNodes(benchmark::State& state) {
  qvbench::install_quiet_program();
  qv::RecordingHost host;
  qv::set_host(&host);
  ceqn_editor ed;
  ceq* box = ed.root;
  static const char kText[] = "x2yfabcde";
  for (int i = 0; i < 1000; ++i) {
    ceq* n = i % 4 == 1 ? celem_char::create(kCharSymbol, kSymPlus)
                        : celem_char::create(kCharPlain, kText[i % (sizeof kText - 1)]);
    if (box->child) append_run(box->child, n);
    else set_children(box, n);
  }
  ed.relayout_full(box);
  std::vector<double> bold_ms, undo_ms;
  for (auto _ : state) {
    for (int i = 0; i < 50; ++i) {
      ed.clear_selection();
      ed.sel_start_box = ed.sel_end_box = box;
      ed.sel_start_node = nullptr;
      ed.sel_end_node = last_sibling(box->child);
      ed.caret_box = box;
      ed.caret_node = ed.sel_end_node;
      ed.block_mode = 1;
      auto t0 = std::chrono::steady_clock::now();
      if (!ed.set_face_bits(kBold, 1)) state.SkipWithError("bold failed");
      bold_ms.push_back(ms_since(t0));
      if (!(ed.get_style_bits(box->child) & kBold)) state.SkipWithError("not bold");
      t0 = std::chrono::steady_clock::now();
      ed.action_mgr.undo();
      undo_ms.push_back(ms_since(t0));
      if (ed.get_style_bits(box->child) & kBold) state.SkipWithError("undo left it bold");
    }
  }
  std::sort(bold_ms.begin(), bold_ms.end());
  std::sort(undo_ms.begin(), undo_ms.end());
  state.counters["bold_p50_ms"] = bold_ms[bold_ms.size() / 2];
  state.counters["bold_p90_ms"] = bold_ms[bold_ms.size() * 9 / 10];
  state.counters["bold_max_ms"] = bold_ms.back();
  state.counters["undo_p50_ms"] = undo_ms[undo_ms.size() / 2];
  state.counters["undo_p90_ms"] = undo_ms[undo_ms.size() * 9 / 10];
  state.counters["undo_max_ms"] = undo_ms.back();
  qv::set_host(nullptr);
}
BENCHMARK(BM_BoldOnThousandNodes)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
