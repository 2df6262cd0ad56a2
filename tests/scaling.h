// Checks that a cost grows as it should, the same way on every machine.
//
// A test never compares a time with a bound, nor two times: processor time
// grows with the cache misses other processes cause, and a larger input
// misses more, so a ratio of times measures the machine and its neighbours
// as much as the code. A growth test counts the work instead, in one of two
// measures, the first this process is given:
//
//   instructions  the instructions this process retires in user space, as
//                 the processor counts them (Linux perf events); other
//                 processes do not change them;
//   work steps    where the processor's counter is refused (a virtual
//                 machine without one, a container that forbids it): the
//                 library's own count of the steps its long loops take
//                 (platform/workmeter.h: bytes read, elements built, nodes
//                 laid out or written).
//
// Either is exact: the same work gives the same count, so a growth is
// measured once, never the least of several tries. Each measure says on
// the test's output which measure it took.
#pragma once

#include <gtest/gtest.h>
#include <linux/perf_event.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/workmeter.h"

namespace qvtest {

// Whether the sanitizers watch this build: every run costs several times
// more, so tests may measure smaller sizes.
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

// The processor's count of the instructions this process retires in user
// space (the threads it starts while counting included), opened once.
class InstructionCounter {
 public:
  static InstructionCounter& Get() {
    static InstructionCounter counter;
    return counter;
  }
  bool usable() const { return fd_ >= 0; }
  // Why the counter was refused ("" when it was not).
  const std::string& refusal() const { return refusal_; }

  template <class Work>
  std::uint64_t Count(Work&& work) {
    ioctl(fd_, PERF_EVENT_IOC_RESET, 0);
    ioctl(fd_, PERF_EVENT_IOC_ENABLE, 0);
    work();
    ioctl(fd_, PERF_EVENT_IOC_DISABLE, 0);
    std::uint64_t count = 0;
    if (read(fd_, &count, sizeof count) != static_cast<ssize_t>(sizeof count)) return 0;
    return count;
  }

 private:
  InstructionCounter() {
    perf_event_attr attr{};
    attr.type = PERF_TYPE_HARDWARE;
    attr.size = sizeof attr;
    attr.config = PERF_COUNT_HW_INSTRUCTIONS;
    attr.disabled = 1;
    attr.inherit = 1;
    attr.exclude_kernel = 1;
    attr.exclude_hv = 1;
    fd_ = static_cast<int>(syscall(SYS_perf_event_open, &attr, 0, -1, -1, 0));
    if (fd_ < 0) {
      refusal_ = std::strerror(errno);
      return;
    }
    // A counter that opens but counts nothing (some hypervisors) is refused too.
    volatile unsigned sink = 0;
    if (Count([&] {
          for (unsigned i = 0; i < 1000; ++i) sink = sink + i;
        }) < 1000) {
      close(fd_);
      fd_ = -1;
      refusal_ = "the counter counted nothing";
    }
  }
  int fd_ = -1;
  std::string refusal_;
};

// The name of the measure this process counts work in.
inline const char* CostMeasure() {
  return InstructionCounter::Get().usable() ? "instructions" : "work steps";
}

// What `work()` costs in the measure of this process.
template <class Work>
std::uint64_t CostOf(Work&& work) {
  InstructionCounter& counter = InstructionCounter::Get();
  if (counter.usable()) return counter.Count(work);
  const std::uint64_t before = qv::WorkSteps();
  work();
  return qv::WorkSteps() - before;
}

// `large` over `small`, each at least 1.
inline double CostRatio(std::uint64_t large, std::uint64_t small) {
  return double(large ? large : 1) / double(small ? small : 1);
}

// Says on the test's output, and in its XML record, which measure a ratio
// of costs was taken in, and the counts.
inline void ReportCosts(const std::string& what, std::uint64_t small, std::uint64_t large) {
  const InstructionCounter& counter = InstructionCounter::Get();
  std::string measure = CostMeasure();
  if (!counter.usable()) measure += " (no instruction counter: " + counter.refusal() + ")";
  ::testing::Test::RecordProperty("cost_measure", measure);
  std::printf("[   cost   ] %s: %.2f (%llu against %llu %s)\n", what.c_str(), CostRatio(large, small),
              static_cast<unsigned long long>(large), static_cast<unsigned long long>(small), measure.c_str());
  std::fflush(stdout);
}

// A measure too small to compare: the work's loops feed no count (a ratio
// of nothing to nothing would pass any bound).
constexpr std::uint64_t kLeastCountedCost = 1000;
inline void ExpectCounted(const std::string& what, std::uint64_t cost) {
  EXPECT_GE(cost, kLeastCountedCost) << what << ": the " << CostMeasure()
                                     << " counted too little to compare; count where this work is done";
}

// The cost of `work(10 * n)` over that of `work(n)`: about 10 (and no more)
// for linear work, 100 for quadratic. Scale every dimension of the input
// with n (a nest's depth with its content), so that linear work is ten
// times dearer whatever its fixed and per-level parts cost. `work(n)` runs
// once before it is measured: a reader's first call makes its tables.
template <class Work>
double GrowthAtTenTimes(Work&& work, std::size_t n, const std::string& what = "growth at ten times") {
  work(n);
  const std::uint64_t small = CostOf([&] { work(n); });
  const std::uint64_t large = CostOf([&] { work(10 * n); });
  ReportCosts(what, small, large);
  ExpectCounted(what, small);
  return CostRatio(large, small);
}

// What `work(10 * n)` costs beyond `work(n)`: the part of a cost that grows
// with n, without the part that does not (the levels of a nest around a
// content that grows). Two such parts compare two ways of doing the work
// whatever their fixed costs.
template <class Work>
std::uint64_t CostOfGrowth(Work&& work, std::size_t n) {
  work(n);
  const std::uint64_t small = CostOf([&] { work(n); });
  const std::uint64_t large = CostOf([&] { work(10 * n); });
  ExpectCounted("what ten times the size adds", large > small ? large - small : 0);
  return large > small ? large - small : 0;
}

// The bound of GrowthAtTenTimes for work that should be linear. Counts are
// exact, so linear work stays at 10 or below, work of n log n at 13 or
// below (at n >= 1000); quadratic work reaches 100. Between them 20 fails
// any cost whose quadratic part is an eighth of the linear part at the
// smaller size: (10 a + 100 b) / (a + b) > 20 once b > a / 8.
constexpr double kLinearGrowthBound = 20;

}  // namespace qvtest
