// Checks that a cost grows as it should, independent of the machine's speed.
//
// A test never compares a time with a fixed bound: on a busy or a slow
// machine any bound fails, and on a fast one it proves little. Instead it
// measures the same work at two sizes in the same process and compares the
// two processor times: work that is linear in its input takes about ten
// times as long at ten times the size, quadratic work a hundred times.
#pragma once

#include <algorithm>
#include <cstddef>
#include <ctime>

namespace qvtest {

// Whether the sanitizers watch this build: every run costs several times
// more, so tests may measure smaller sizes (still far above the clock's
// grain) and take the least of fewer runs, which still finds the run the
// rest of the machine disturbed least, since processor time leaves out the
// time spent waiting for a processor.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif
constexpr int kLeastOfRuns = kSanitized ? 3 : 5;

// Processor time this process has used, in seconds (all threads).
inline double ProcessCpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// The least processor time of `tries` runs of `work()`: the least is the
// run the rest of the machine disturbed least.
template <class Work>
double LeastCpuSeconds(Work&& work, int tries = kLeastOfRuns) {
  double best = 1e300;
  for (int i = 0; i < tries; ++i) {
    const double start = ProcessCpuSeconds();
    work();
    best = std::min(best, ProcessCpuSeconds() - start);
  }
  return best;
}

// Processor time of `work(10 * n)` over that of `work(n)`. About 10 for
// linear work, 100 for quadratic; tests bound it at kLinearGrowthBound.
// Choose n so that work(n) takes a millisecond or more (a shorter run is
// dominated by the clock's grain), and both sizes on the same side of the
// steps that caches and the allocator's switch to whole pages put into the
// cost of a growing input: measure the curve once before choosing.
// Far above linear growth (10, or about 13 for n log n, plus what caches
// and allocators add at the larger size) and far below quadratic (100).
constexpr double kLinearGrowthBound = 35;

// A busy machine shares its caches with other processes, which slows the
// larger size more than the smaller: a measure above kLinearGrowthBound is
// taken again, up to three times, and the least ratio counts. Work that
// truly grows faster than linearly stays above the bound every time.
template <class Work>
double GrowthAtTenTimes(Work&& work, std::size_t n, int tries = kLeastOfRuns) {
  double least = 1e300;
  for (int round = 0; round < 3 && least >= kLinearGrowthBound; ++round) {
    const double small = LeastCpuSeconds([&] { work(n); }, tries);
    const double large = LeastCpuSeconds([&] { work(10 * n); }, tries);
    least = std::min(least, large / std::max(small, 1e-6));
  }
  return least;
}

}  // namespace qvtest
