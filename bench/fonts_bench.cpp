// Cost of measuring a glyph through the program's font library: the cached
// path that layout takes for every character (mychar::measure and the
// measuring rules under it), and a first measurement.
#include "core/myfont.h"
#include "platform/fontlibrary.h"
#include "platform/glyphmeasure.h"

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>

namespace {

bool install() {
  static bool ok = qv::install_program_fonts(qv::FontSources::Bundled);
  return ok;
}

void BM_MeasureCharCached(benchmark::State& state, const char* face) {
  if (!install()) {
    state.SkipWithError("no fonts");
    return;
  }
  qv::CharMeasure m;
  qv::measure_char(face, 2, 12, 100, 'x', m);
  for (auto _ : state) {
    qv::measure_char(face, 2, 12, 100, 'x', m);
    benchmark::DoNotOptimize(m);
  }
}
BENCHMARK_CAPTURE(BM_MeasureCharCached, times_new_roman, "Times New Roman");
BENCHMARK_CAPTURE(BM_MeasureCharCached, qv_century_new, "QVCenturyNew");
BENCHMARK_CAPTURE(BM_MeasureCharCached, qv_century_old_greek, "QVCenturyOldGreek");

// The core's glyph record, as layout measures every character.
void BM_MycharMeasureCached(benchmark::State& state) {
  if (!install()) {
    state.SkipWithError("no fonts");
    return;
  }
  mychar c;
  c.face = "QVCenturyNew";
  c.style = 2;
  c.size = 12;
  c.code = 'x';
  c.measure(100);
  for (auto _ : state) {
    c.measure(100);
    benchmark::DoNotOptimize(c.advance);
  }
}
BENCHMARK(BM_MycharMeasureCached);

// Alternating sizes and codes: every call misses the last-font shortcut but
// hits the caches.
void BM_MeasureCharCachedMixed(benchmark::State& state) {
  if (!install()) {
    state.SkipWithError("no fonts");
    return;
  }
  qv::CharMeasure m;
  const float sizes[] = {12, 6, 4.2f, 17.4f};
  for (float s : sizes)
    for (unsigned c = 'a'; c <= 'z'; ++c) qv::measure_char("QVCenturyNew", 0, s, 100, c, m);
  unsigned i = 0;
  for (auto _ : state) {
    qv::measure_char("QVCenturyNew", 0, sizes[i & 3], 100, 'a' + (i % 26), m);
    benchmark::DoNotOptimize(m);
    ++i;
  }
}
BENCHMARK(BM_MeasureCharCachedMixed);

void BM_MeasureCharFirstTime(benchmark::State& state) {
  if (!install()) {
    state.SkipWithError("no fonts");
    return;
  }
  qv::CharMeasure m;
  for (auto _ : state) {
    qv::program_fonts()->clear_cache();
    qv::measure_char("QVCenturyNew", 0, 12, 100, 'x', m);
    benchmark::DoNotOptimize(m);
  }
}
BENCHMARK(BM_MeasureCharFirstTime);

// The start-up's installed-font listing over the bundled and the system's
// fonts: the families alone, and with their outline kinds (the font box's
// pictures) from the same listing.
void BM_InstalledFamilies(benchmark::State& state) {
  static std::unique_ptr<qv::FontLibrary> lib =
      qv::FontLibrary::create(qv::bundled_font_dir(), qv::FontSources::BundledAndSystem);
  if (!lib) {
    state.SkipWithError("no fonts");
    return;
  }
  const bool kinds = state.range(0) != 0;
  for (auto _ : state) {
    std::map<std::string, qv::FontLibrary::Kind> k;
    benchmark::DoNotOptimize(lib->families_and_kinds(kinds ? &k : nullptr));
  }
}
BENCHMARK(BM_InstalledFamilies)->Arg(0)->Arg(1)->ArgName("kinds")->Unit(benchmark::kMillisecond);

}  // namespace
