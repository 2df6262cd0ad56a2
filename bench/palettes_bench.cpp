// The palette pictures: the first opening of the 8 x 8 arrow group (its
// grid drawn by the editor), the 36 button pictures a start draws, one cell
// drawn, and the memory all 72 pictures take at 100 and 200 per cent.
#include "core/hooks.h"
#include "palettes/model/pictures.h"
#include "platform/appsettings.h"
#include "platform/fontlibrary.h"
#include "platform/profile.h"

#include <benchmark/benchmark.h>

namespace {

// The static initializer runs once per process, so the benchmarks share one set-up; a failed font
// install is remembered, and later calls return false without trying again.
bool setup() {
  static const bool ok = [] {
    qv::set_style_sets_folder_hook([] { return std::string(); });
    qv::set_profile(std::make_unique<qv::MemoryProfileStore>());
    qv::LoadAppSettings();
    // Set after LoadAppSettings, so loading cannot overwrite it.
    qv::app_settings().check_missing_font = 0;
    return qv::install_program_fonts(qv::FontSources::Bundled);
  }();
  return ok;
}

void BM_ArrowGroupFirstOpening(benchmark::State& state) {
  if (!setup()) return state.SkipWithError("no fonts");
  // The picture is a temporary, so freeing it is part of the timed pass.
  for (auto _ : state) benchmark::DoNotOptimize(qv::RenderGridPicture(qv::kSymbolPaletteKind, 2, 100).pixels.data());
}
BENCHMARK(BM_ArrowGroupFirstOpening)->Unit(benchmark::kMillisecond);

void BM_ThirtySixButtons(benchmark::State& state) {
  if (!setup()) return state.SkipWithError("no fonts");
  // One iteration covers every kind and group, so the reported time is for the whole set, not one
  // button.
  for (auto _ : state)
    for (int kind = 0; kind < qv::kPaletteKinds; ++kind)
      for (int g = 0; g < qv::kPaletteGroups; ++g)
        benchmark::DoNotOptimize(qv::RenderButtonPicture(kind, g, 100).pixels.data());
}
BENCHMARK(BM_ThirtySixButtons)->Unit(benchmark::kMillisecond);

void BM_AllPicturesMemory(benchmark::State& state) {
  if (!setup()) return state.SkipWithError("no fonts");
  const int zoom = static_cast<int>(state.range(0));
  size_t bytes = 0;
  for (auto _ : state) {
    // Restarted each pass, so the counter holds one set of pictures however many iterations run.
    bytes = 0;
    // Counts pixel data alone, four bytes a pixel: a 10 x 10 picture adds 400.
    for (int kind = 0; kind < qv::kPaletteKinds; ++kind)
      for (int g = 0; g < qv::kPaletteGroups; ++g)
        bytes += (qv::RenderGridPicture(kind, g, zoom).pixels.size() + qv::RenderButtonPicture(kind, g, zoom).pixels.size()) *
                 sizeof(uint32_t);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
// The arguments are the zoom in per cent.
BENCHMARK(BM_AllPicturesMemory)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
