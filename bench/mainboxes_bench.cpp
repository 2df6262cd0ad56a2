// The main window's boxes follow the selection after every key: the update
// of the style, size, font and zoom boxes, the status pane and the Size
// window for a caret in one row of 2,000 symbols, with the font box holding
// 400 faces.
#include "bench_fonts.h"
#include "bench_view.h"
#include "core/ceq.h"
#include "core/hooks.h"
#include "dialogs/mainboxes.h"
#include "dialogs/sizeinfo.h"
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

void BM_UpdateBarsFromSelection(benchmark::State& state) {
  qvbench::install_quiet_program();
  qv::RecordingHost host;
  qv::set_host(&host);
  QuietWindow window;
  NoCommands commands;
  CQuillvaneDoc doc;
  CQuillvaneView view(&doc, &window, &commands);
  view.OnCreate();
  view.OnInitialUpdate();
  qvbench::set_row_of_characters(doc, 2000);
  for (int i = 0; i < 1000; ++i) doc.caret_node = doc.caret_node->next;
  view.RefreshEquation();
  qv::MainBoxes boxes([&] { return &doc; });
  std::vector<std::string> faces;
  for (int i = 0; i < 400; ++i) faces.push_back(qv::format("Face %03d", i));
  faces.push_back("QVTimes");
  boxes.FillFontList(faces);
  qv::SizeInfoPanel size([&] { return &doc; });
  boxes.after_update = [&] { size.UpdateSizeInfo(); };
  for (auto _ : state) boxes.UpdateBarsFromSelection(doc);
  qv::set_host(nullptr);
}
BENCHMARK(BM_UpdateBarsFromSelection)->Unit(benchmark::kMicrosecond);

}  // namespace
