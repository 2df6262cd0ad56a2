// A fraction inserted around a selected run of 1,000 nodes with the
// selection kept (copy, removal, fill of the numerator, re-levelling,
// relayout) through the template command, then undone. Each insertion and
// each undo is timed alone; the counters give the median, the 90th
// percentile and the slowest in milliseconds.
#include "bench_fonts.h"
#include "core/ceq.h"
#include "core/hooks.h"
#include "editor/editor.h"
#include "editor/palette.h"
#include "layout/elements.h"
#include "layout/templates/templates.h"
#include "platform/appsettings.h"
#include "platform/host.h"
#include "platform/profile.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

// Adapter that lets the editor run the fraction insertion as a registered template operation. The
// second argument of apply is ignored, and the line kind is fixed here.
class FractionOp : public ceqn_do {
 public:
  using ceqn_do::ceqn_do;
  bool apply(ceqn_do_info* info, uint32_t) override {
    return ctempl_vertical_fraction::insert(editor, info, kVariableHorizontalLine);
  }
};

double ms_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

void BM_FractionAroundThousandNodes(benchmark::State& state) {
  qv::set_style_sets_folder_hook([] { return std::string(); });
  qv::set_profile(std::make_unique<qv::MemoryProfileStore>());
  qv::LoadAppSettings();
  // Set after LoadAppSettings so that loading cannot overwrite it.
  qv::app_settings().keep_selection = 1;
  qvbench::install_fonts();
  qv::RecordingHost host;
  qv::set_host(&host);
  ceqn_editor ed;
  // The number 1 is the one insert_template is called with below.
  ed.set_template_op(1, std::make_unique<FractionOp>(&ed));
  ceq* box = ed.root;
  static const char kText[] = "x2yfabcde";
  // Two nodes more than the 1,000 measured: the first and the last stay outside the selection.
  for (int i = 0; i < 1002; ++i) {
    ceq* n = i % 4 == 1 ? celem_char::create(kCharSymbol, kSymPlus)
                        : celem_char::create(kCharPlain, kText[i % (sizeof kText - 1)]);
    if (box->child) append_run(box->child, n);
    else set_children(box, n);
  }
  ed.relayout_full(box);
  std::vector<double> insert_ms, undo_ms;
  for (auto _ : state) {
    for (int i = 0; i < 50; ++i) {
      // The run between the first and the last node.
      ed.clear_selection();
      ed.sel_start_box = ed.sel_end_box = box;
      // The start node is the one before the selected run, while the end node belongs to it. Of
      // 1,002 nodes this selects the 2nd to the 1,001st.
      ed.sel_start_node = box->child;
      ed.sel_end_node = last_sibling(box->child)->prev;
      ed.caret_box = box;
      ed.caret_node = ed.sel_end_node;
      ed.block_mode = 1;
      auto t0 = std::chrono::steady_clock::now();
      if (!ed.insert_template(1, 0)) state.SkipWithError("insert failed");
      insert_ms.push_back(ms_since(t0));
      // After the insertion the row is first node, fraction, last node; the numerator is the
      // second child of the fraction.
      ceq* numerator = box->child->next->child->next;
      if (count_run(numerator->child) != 1000 || numerator->box.width() <= box->child->box.width() * 100)
        state.SkipWithError("the numerator was not laid out");
      t0 = std::chrono::steady_clock::now();
      // Besides being measured, the undo brings back the plain row that the next round selects
      // from.
      ed.action_mgr.undo();
      undo_ms.push_back(ms_since(t0));
    }
  }
  std::sort(insert_ms.begin(), insert_ms.end());
  std::sort(undo_ms.begin(), undo_ms.end());
  // One iteration gives 50 samples, so the sorted indexes are 25 for the median, 45 for the 90th
  // percentile and 49 for the slowest.
  state.counters["insert_p50_ms"] = insert_ms[insert_ms.size() / 2];
  state.counters["insert_p90_ms"] = insert_ms[insert_ms.size() * 9 / 10];
  state.counters["insert_max_ms"] = insert_ms.back();
  state.counters["undo_p50_ms"] = undo_ms[undo_ms.size() / 2];
  state.counters["undo_p90_ms"] = undo_ms[undo_ms.size() * 9 / 10];
  state.counters["undo_max_ms"] = undo_ms.back();
  // The host is a local object, so the global pointer to it is cleared before it goes out of
  // scope.
  qv::set_host(nullptr);
}
// A single iteration already holds 50 rounds. Its overall time includes selecting and checking, so
// the counters are the figures to compare.
BENCHMARK(BM_FractionAroundThousandNodes)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
