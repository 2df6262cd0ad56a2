// The Equation Preferences sheet without a window: opening it with every
// page and nested page filled and 400 faces in each of the eleven font lists,
// and OK with a new full size on an equation of 1,000 nodes, through the
// relayout to the repainted view.
#include "bench_fonts.h"
#include "bench_view.h"
#include "core/ceq.h"
#include "core/hooks.h"
#include "dialogs/stylesheet.h"
#include "document/doc.h"
#include "document/view.h"
#include "layout/elements.h"
#include "platform/appsettings.h"
#include "platform/host.h"
#include "platform/numfmt.h"
#include "platform/profile.h"

#include <benchmark/benchmark.h>

namespace {

using qvbench::NoCommands;
using qvbench::QuietWindow;

struct Setup {
  Setup() {
    qvbench::install_quiet_program();
    qv::set_host(&host);
    view = std::make_unique<CQuillvaneView>(&doc, &window, &commands);
    view->OnCreate();
    view->OnInitialUpdate();
    qv::dlg::FontFamilies faces;
    for (int i = 0; i < 400; ++i) {
      faces.names.push_back(qv::format("Face %03d", i));
      faces.kinds[faces.names.back()] = qv::FontLibrary::Kind::TrueType;
    }
    qv::dlg::set_style_sheet_fonts([faces] { return faces; });
    qv::dlg::set_modal_runner(&runner);
  }
  ~Setup() {
    qv::dlg::set_modal_runner(nullptr);
    qv::dlg::set_style_sheet_fonts(nullptr);
    view.reset();
    qv::set_host(nullptr);
  }
  // An equation of n characters.
  void fill(int n) {
    qvbench::set_row_of_characters(doc, n, "x2yf+");
    view->RefreshEquation();
  }
  qv::RecordingHost host;
  QuietWindow window;
  NoCommands commands;
  CQuillvaneDoc doc;
  std::unique_ptr<CQuillvaneView> view;
  qv::dlg::ScriptedRunner runner;
};

void BM_OpenSheetWithEveryPage(benchmark::State& state) {
  Setup s;
  for (auto _ : state) {
    s.runner.scripts.push_back([](qv::dlg::Dialog& d) { d.user_key(VK_ESCAPE); });
    qv::dlg::RunStyleSheet(&s.doc, qv::dlg::kDefineSpacingPage);
  }
}
BENCHMARK(BM_OpenSheetWithEveryPage)->Unit(benchmark::kMillisecond);

// OK alone: the sheet is open and filled before the clock runs.
void BM_OkOn1000Nodes(benchmark::State& state) {
  Setup s;
  s.fill(1000);
  int n = 0;
  for (auto _ : state) {
    state.PauseTiming();
    qv::dlg::CDefineStyleSheet sheet(&s.doc, qv::dlg::kDefineSizePage);
    sheet.begin_run();
    sheet.create();
    sheet.size_page().user_type(1020, (n++ % 2) ? "12" : "13");
    state.ResumeTiming();
    sheet.user_click(qv::dlg::kSheetOkButton);
  }
}
BENCHMARK(BM_OkOn1000Nodes)->Unit(benchmark::kMillisecond);

}  // namespace
