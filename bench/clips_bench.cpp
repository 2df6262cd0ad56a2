// Loading a clip folder from disk: the file part of showing the Clips
// window (each clip's thumbnail is rendered separately).
#include "platform/clipfolder.h"

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <string>

static void BM_LoadClipFolder200(benchmark::State& state) {
  char tmpl[] = "/tmp/qv-clips-bench-XXXXXX";
  if (!mkdtemp(tmpl)) {
    state.SkipWithError("no temporary folder");
    return;
  }
  const std::string folder = std::string(tmpl) + "/";
  qv::ClipFolder f;
  f.load(folder);
  // A QVF text of a typical equation's size.
  const std::string text(600, 'q');
  for (int i = 0; i < 200; ++i) f.add(text, "Clip", SIZE_MAX);
  for (auto _ : state) {
    qv::ClipFolder g;
    g.load(folder);
    benchmark::DoNotOptimize(g.size());
  }
  std::filesystem::remove_all(tmpl);
}
BENCHMARK(BM_LoadClipFolder200)->Unit(benchmark::kMillisecond);
