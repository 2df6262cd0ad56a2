// A hostile file of 85 bytes whose fence asks for 2147483647 units of extra
// height (fuzz/corpus/fuzz_templates/hostile_fence_height.qvf): the editor
// opens it and paints. Before lengths were bounded and extender runs capped,
// every paint drew a column of 67 million pixels (12-20 s a paint). Measured:
// the open with its first paint, a full repaint at the top of the equation,
// and a full repaint scrolled into the middle of the fence, where the whole
// window is extenders.
#include "bench_fonts.h"
#include "core/hooks.h"
#include "document/doc.h"
#include "document/view.h"
#include "platform/appsettings.h"
#include "platform/host.h"
#include "platform/imagecanvas.h"
#include "platform/profile.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

const std::string kFenceFile = std::string(QV_TEST_DATA) + "/../../fuzz/corpus/fuzz_templates/hostile_fence_height.qvf";
constexpr int kWindowWidth = 1000;
constexpr int kWindowHeight = 700;

class Window : public qv::ViewWindow {
 public:
  void invalidate() override {}
  void client_size(int& w, int& h) const override { w = kWindowWidth, h = kWindowHeight; }
  void set_scroll_sizes(int w, int h) override { scroll_w = w, scroll_h = h; }
  void set_scroll_position(int, int) override {}
  void start_timer(int, int) override {}
  void stop_timer(int) override {}
  int caret_blink_time() const override { return 530; }
  uint32_t tick() const override { return 0; }
  int scroll_w = 0, scroll_h = 0;
};

class NoCommands : public qv::CommandTarget {
 public:
  bool update(int, qv::CmdUI&) override { return false; }
  bool run(int) override { return false; }
};

void prepare() {
  static qv::RecordingHost host;
  qv::set_host(&host);
  qv::set_style_sets_folder_hook([] { return std::string(); });
  qv::set_font_available_hook([](const std::string&) { return true; });
  qv::set_profile(std::make_unique<qv::MemoryProfileStore>());
  qv::LoadAppSettings();
  qvbench::install_fonts();
}

// An opened document with its view, painted once.
struct Opened {
  Opened() {
    if (!doc.OnOpenDocument(kFenceFile)) throw std::runtime_error("cannot open " + kFenceFile);
    view = std::make_unique<CQuillvaneView>(&doc, &window, &commands);
    view->OnCreate();
    view->OnInitialUpdate();
    view->OnDraw(&canvas);
  }
  CQuillvaneDoc doc;
  Window window;
  NoCommands commands;
  std::unique_ptr<CQuillvaneView> view;
  qv::ImageCanvas canvas{kWindowWidth, kWindowHeight};
};

void BM_OpenHostileFenceAndPaint(benchmark::State& state) {
  prepare();
  for (auto _ : state) {
    Opened o;
    benchmark::DoNotOptimize(o.canvas.GetPixel(0, 0));
  }
}
BENCHMARK(BM_OpenHostileFenceAndPaint)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// One full repaint: everything rendered again, then the window painted.
void repaint(benchmark::State& state, bool middle) {
  prepare();
  Opened o;
  if (middle) o.view->OnScrollBy(0, o.window.scroll_h / 2);
  for (auto _ : state) {
    o.view->RenderAndPaint(true);
    o.view->OnDraw(&o.canvas);
  }
  state.counters["height_px"] = o.window.scroll_h;
}
void BM_RepaintHostileFenceTop(benchmark::State& state) { repaint(state, false); }
void BM_RepaintHostileFenceMiddle(benchmark::State& state) { repaint(state, true); }
BENCHMARK(BM_RepaintHostileFenceTop)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_RepaintHostileFenceMiddle)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

}  // namespace
