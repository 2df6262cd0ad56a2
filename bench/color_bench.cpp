// The Color window after every key: ShowCurrentColor with the repaint it
// causes (the bar and its two lists painted into pictures of their sizes);
// and Apply on a selection of 2,000 symbols up to the repainted view.
#include "bench_fonts.h"
#include "bench_view.h"
#include "core/ceq.h"
#include "core/hooks.h"
#include "dialogs/colorwindow.h"
#include "document/doc.h"
#include "document/view.h"
#include "layout/elements.h"
#include "platform/appsettings.h"
#include "platform/host.h"
#include "platform/imagecanvas.h"
#include "platform/profile.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <unistd.h>

namespace {

using qvbench::NoCommands;
using qvbench::QuietWindow;

struct Fixture {
  Fixture() {
    qvbench::install_quiet_program();
    qv::set_host(&host);
    view.OnCreate();
    view.OnInitialUpdate();
    qvbench::set_row_of_characters(doc, 2000);
    view.RefreshEquation();
    folder = std::filesystem::temp_directory_path().string() + "/qv-color-bench-" + std::to_string(getpid());
    std::filesystem::create_directories(folder);
    win.user_colors_path = folder + "/UserDefaultColor";
    win.active_document = [this] { return &doc; };
    win.Create();
    win.SetDocumentColorTable(&doc.colors);
  }
  ~Fixture() {
    std::filesystem::remove_all(folder);
    qv::set_host(nullptr);
  }
  qv::RecordingHost host;
  QuietWindow window;
  NoCommands commands;
  CQuillvaneDoc doc;
  CQuillvaneView view{&doc, &window, &commands};
  qv::ColorWindow win;
  std::string folder;
};

// What ShowCurrentColor repaints: the bar around its lists.
void BM_ShowCurrentColorAndRepaint(benchmark::State& state) {
  Fixture f;
  qv::ImageCanvas bar(qv::kColorBarWidth, qv::kColorBarHeight);
  int color = 0;
  for (auto _ : state) {
    // Alternate so that every call changes what is shown.
    f.win.ShowCurrentColor(color, 0);
    color = color == 0 ? 2 : 0;
    f.win.Paint(bar);
  }
}
BENCHMARK(BM_ShowCurrentColorAndRepaint)->Unit(benchmark::kMicrosecond);

// RedrawLists after a key: both lists painted again.
void BM_RedrawLists(benchmark::State& state) {
  Fixture f;
  qv::ImageCanvas list(qv::kColorListWidth, qv::kColorListHeight);
  for (auto _ : state) {
    f.win.app_list().Paint(list, qv::kColorListWidth, qv::kColorListHeight);
    f.win.doc_list().Paint(list, qv::kColorListWidth, qv::kColorListHeight);
  }
}
BENCHMARK(BM_RedrawLists)->Unit(benchmark::kMicrosecond);

void BM_Apply2000Symbols(benchmark::State& state) {
  Fixture f;
  f.doc.select_all();
  int32_t id = 0;
  f.doc.colors.add(make_color(0, "Teal", RGB(0, 128, 128), kColorModelRgb, 1, 0, 32896, 32896), &id);
  int32_t ids[2] = {id, 0};
  int i = 0;
  for (auto _ : state) f.doc.ApplyColor(ids[i++ & 1]);
}
BENCHMARK(BM_Apply2000Symbols)->Unit(benchmark::kMillisecond);

}  // namespace
