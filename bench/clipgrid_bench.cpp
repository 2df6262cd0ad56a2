// The Clips window's grid: showing a folder of 200 clips (files read and
// every card drawn), a repaint of the whole grid, and a double click's
// insertion of a 60-node clip up to the relaid-out equation.
#include "bench_fonts.h"
#include "core/hooks.h"
#include "document/doc.h"
#include "document/macropalette.h"
#include "platform/appsettings.h"
#include "platform/clipfolder.h"
#include "platform/host.h"
#include "platform/imagecanvas.h"
#include "platform/profile.h"
#include "platform/userdata.h"

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <string>

namespace {

qv::RecordingHost g_host;
std::string g_home;

void setup() {
  static bool done = [] {
    qvbench::install_quiet_program();
    qv::set_host(&g_host);
    char tmpl[] = "/tmp/qv-clipgrid-bench-XXXXXX";
    if (!mkdtemp(tmpl)) return false;
    g_home = tmpl;
    setenv("HOME", tmpl, 1);
    unsetenv("XDG_DOCUMENTS_DIR");
    qv::reset_userdata_state();
    std::atexit([] { std::filesystem::remove_all(g_home); });
    return true;
  }();
  (void)done;
}

// An equation of about `nodes` nodes: character runs and fractions.
std::string equation(int nodes) {
  std::string content;
  for (int n = 0; n < nodes; n += 15) content += "\\C(ab+cd=ef2)\\T(6){\\B{\\C(x)}\\B{\\C(y)}\\V(23)}";
  return "\\INFORMATION{\\TITLE(Bench)\\VERSION(5,7,0)}\\SETTING{}\\CONTENT{\\B{" + content + "}}";
}

// A folder of `count` clips of about 60 nodes; answers its name.
std::string folder_of(int count) {
  const std::string name = "bench" + std::to_string(count);
  std::string path;
  if (!GetClipsFolder(path, name)) return {};
  qv::ClipFolder f;
  f.load(path);
  for (int i = static_cast<int>(f.size()); i < count; ++i) f.add(equation(60), "Bench", SIZE_MAX);
  return name;
}

void BM_ShowFolderOf200Clips(benchmark::State& state) {
  setup();
  const std::string name = folder_of(200);
  for (auto _ : state) {
    qv::CMacroPalette grid;
    grid.SetClientSize(279, 400);
    grid.SetFolder(name);
    benchmark::DoNotOptimize(grid.count());
    state.counters["clips"] = static_cast<double>(grid.count());
  }
}
BENCHMARK(BM_ShowFolderOf200Clips)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_RepaintGrid(benchmark::State& state) {
  setup();
  qv::CMacroPalette grid;
  grid.SetClientSize(394, 600);
  grid.SetFolder(folder_of(200));
  qv::ImageCanvas picture(394, 600);
  for (auto _ : state) grid.PaintGrid(picture);
}
BENCHMARK(BM_RepaintGrid)->Unit(benchmark::kMillisecond);

void BM_DoubleClickInserts60NodeClip(benchmark::State& state) {
  setup();
  qv::CMacroPalette grid;
  grid.SetClientSize(279, 400);
  grid.SetFolder(folder_of(1));
  grid.SelectClip(0);
  CQuillvaneDoc doc;
  doc.OnNewDocument();
  for (auto _ : state) {
    grid.InsertInto(doc);
    doc.relayout_full(doc.root);
    state.PauseTiming();
    doc.action_mgr.undo();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_DoubleClickInserts60NodeClip)->Unit(benchmark::kMillisecond);

}  // namespace
