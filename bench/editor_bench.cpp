// Keystroke to rendered buffer: the view's handling of a typed character or
// a Backspace (the command, the layout and the rendering into the
// off-screen buffer) at view rate 300 in a 1000 x 700 view, over 1,000
// keystrokes, in an equation of 60 nodes and in one row of 2,000 symbols;
// and Ctrl+F (a fraction from the palette shortcut, undone between the
// timed keys) in the equation of 60 nodes. The counters give the median, the 99th percentile and the slowest
// keystroke in milliseconds.
#include "bench_fonts.h"
#include "bench_view.h"
#include "core/ceq.h"
#include "core/hooks.h"
#include "document/doc.h"
#include "document/view.h"
#include "layout/elements.h"
#include "platform/appsettings.h"
#include "platform/host.h"
#include "platform/profile.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <vector>

namespace {

using qvbench::NoCommands;
using qvbench::QuietWindow;

ceq* add(ceq* box, ceq* n) {
  if (box->child) append_run(box->child, n);
  else set_children(box, n);
  return n;
}

ceq* row(int n) {
  static const char kText[] = "x2yfabcde";
  ceq* box = celem_box::create(0, 0);
  for (int i = 0; i < n; ++i)
    add(box, i % 4 == 1 ? celem_char::create(2, 378) : celem_char::create(0, kText[i % (sizeof kText - 1)]));
  return box;
}

// Five lines of eleven symbols in a multi-line box: 61 nodes.
ceq* small_equation() {
  ceq* m = celem_multibox::create(0, 0);
  for (int i = 0; i < 5; ++i) add(m, row(11));
  return m;
}

// Times `step` 1,000 times (after each, `reset` runs untimed).
template <class Step, class Reset>
void run_keystrokes(benchmark::State& state, ceq* (*make)(), Step step, Reset reset) {
  qvbench::install_quiet_program();
  qv::RecordingHost host;
  qv::set_host(&host);
  QuietWindow window;
  NoCommands commands;
  CQuillvaneDoc doc;
  CQuillvaneView view(&doc, &window, &commands);
  view.OnCreate();
  view.OnInitialUpdate();
  ceq* root = make();
  ceq* old = doc.root;
  doc.set_root(root);
  delete_node_tree(old);
  doc.relayout_full(root);
  doc.caret_box = root->kind == kNodeMultibox ? root->child->next->next : root;
  doc.caret_node = doc.caret_box->child;
  for (int i = 0; i < 5 && doc.caret_node->next; ++i) doc.caret_node = doc.caret_node->next;
  doc.set_view_rate(300);
  view.RefreshEquation();
  std::vector<double> ms;
  ms.reserve(1000);
  for (auto _ : state) {
    for (int i = 0; i < 1000; ++i) {
      const auto t0 = std::chrono::steady_clock::now();
      step(view, i);
      ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
      reset(view, i);
    }
  }
  std::sort(ms.begin(), ms.end());
  state.counters["p50_ms"] = ms[ms.size() / 2];
  state.counters["p99_ms"] = ms[ms.size() * 99 / 100];
  state.counters["max_ms"] = ms.back();
  qv::set_host(nullptr);
}

// A typed "z", then a Backspace.
void type_and_erase(CQuillvaneView& view, int i) {
  const key_state none;
  if (i % 2 == 0) {
    if (!view.OnKeyDown('Z', none)) view.OnChar('z', none);
  } else {
    view.OnKeyDown(VK_BACK, none);
  }
}
void nothing(CQuillvaneView&, int) {}

void BM_KeystrokeSmallEquation(benchmark::State& state) {
  run_keystrokes(state, small_equation, type_and_erase, nothing);
}
void BM_KeystrokeLongRow(benchmark::State& state) {
  run_keystrokes(state, [] { return row(2000); }, type_and_erase, nothing);
}
void BM_CtrlFSmallEquation(benchmark::State& state) {
  key_state ctrl;
  ctrl.ctrl = true;
  run_keystrokes(
      state, small_equation,
      [&](CQuillvaneView& view, int) {
        if (!view.OnKeyDown('F', ctrl)) std::abort();
      },
      [&](CQuillvaneView& view, int) { view.OnKeyDown('Z', ctrl); });
}
BENCHMARK(BM_KeystrokeSmallEquation)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeystrokeLongRow)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CtrlFSmallEquation)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
