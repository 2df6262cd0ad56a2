// One idle update pass: the update rule of every menu item and accelerator
// command, as the toolkit asks them when it is idle, with the caret deep in
// an equation of about 2,000 nodes (fences nested 150 deep, each holding a
// fraction and a few characters).
#include "bench_fonts.h"
#include "bench_view.h"
#include "core/ceq.h"
#include "core/hooks.h"
#include "document/doc.h"
#include "document/view.h"
#include "platform/appsettings.h"
#include "platform/host.h"
#include "platform/profile.h"

#include <benchmark/benchmark.h>

#include <set>

namespace {

using qvbench::QuietWindow;

void collect(const std::vector<qv::MenuEntry>& items, std::set<int>& out) {
  for (const qv::MenuEntry& e : items) {
    if (e.is_popup()) collect(e.items, out);
    else if (e.id) out.insert(e.id);
  }
}

void BM_IdleUpdatePass(benchmark::State& state) {
  qvbench::install_quiet_program();
  qv::RecordingHost host;
  qv::set_host(&host);
  QuietWindow window;
  CQuillvaneDoc doc;
  CQuillvaneView view(&doc, &window, &doc);
  view.OnCreate();
  view.OnInitialUpdate();
  constexpr int kDepth = 150;
  std::string content;
  for (int i = 0; i < kDepth; ++i) content += "\\B{\\C(a+)\\T(6){\\B{\\C(x)}\\B{\\C(y)}\\V(23)}\\C(b)\\T(0,2){";
  content += "\\B{\\C(z)}";
  for (int i = 0; i < kDepth; ++i) content += "\\V(3)\\V(4)}}";
  const std::string text = "\\INFORMATION{\\VERSION(5,7,0)}\\SETTING{}\\CONTENT{" + content + "}";
  if (!doc.LoadQvfStream(text.data(), text.size())) {
    state.SkipWithError("fixture does not read");
    return;
  }
  // The caret in the innermost box.
  ceq* box = doc.root;
  while (box) {
    ceq* fence = nullptr;
    for (ceq* n = box->child; n; n = n->next)
      if (n->kind == kNodeTemplate && n->id == 0) fence = n;
    if (!fence) break;
    box = fence->child;
  }
  doc.caret_box = box;
  doc.caret_node = box ? box->child : nullptr;
  doc.attributes_stale = 1;
  doc.update_current_attributes();
  std::set<int> ids;
  collect(qv::main_menu(), ids);
  for (const qv::Accelerator& a : qv::accelerator_table()) ids.insert(a.command);
  const std::vector<int> all(ids.begin(), ids.end());
  int enabled = 0;
  for (auto _ : state) {
    for (int id : all) {
      qv::CmdUI ui;
      if (doc.update(id, ui) && ui.enabled) ++enabled;
    }
    benchmark::DoNotOptimize(enabled);
  }
  state.counters["commands"] = static_cast<double>(all.size());
  qv::set_host(nullptr);
}
BENCHMARK(BM_IdleUpdatePass)->Unit(benchmark::kMicrosecond);

}  // namespace
