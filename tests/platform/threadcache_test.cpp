// A reset of the process state empties what every thread keeps between
// calls, whichever thread fills its cache or runs the reset.
#include "platform/threadcache.h"

#include "platform/processstate.h"

#include <gtest/gtest.h>

#include <future>
#include <string>
#include <thread>
#include <vector>

namespace {

std::vector<int>& numbers() {
  thread_local qv::ThreadCache<std::vector<int>> kept;
  return kept.get();
}

// Owns something a default-made value would not give back.
struct Owning {
  int* held = nullptr;
  int emptied = 0;
  void EmptyKept() {
    delete held;
    held = nullptr;
    ++emptied;
  }
};
Owning& owning() {
  thread_local qv::ThreadCache<Owning> kept;
  return kept.get();
}

TEST(ThreadCache, ResetEmptiesTheCacheAndGivesItsRoomBack) {
  numbers().assign(1000, 7);
  EXPECT_EQ(numbers().size(), 1000u) << "kept between uses";
  qv::reset_process_state();
  EXPECT_TRUE(numbers().empty());
  EXPECT_EQ(numbers().capacity(), 0u);
  numbers().push_back(1);
  EXPECT_EQ(numbers().size(), 1u) << "emptied once per reset, not at every use";
}

TEST(ThreadCache, ResetCallsTheValuesOwnEmptying) {
  qv::reset_process_state();
  Owning& o = owning();
  const int before = o.emptied;
  o.held = new int(3);
  qv::reset_process_state();
  qv::reset_process_state();
  EXPECT_EQ(owning().held, nullptr);
  EXPECT_EQ(owning().emptied, before + 1) << "two resets before a use empty it once";
}

TEST(ThreadCache, ResetReachesAnotherThreadsCache) {
  std::promise<void> filled, reset_done;
  std::future<void> reset_seen = reset_done.get_future();
  std::vector<int> seen_before, seen_after;
  std::thread worker([&] {
    numbers().assign({1, 2, 3});
    seen_before = numbers();
    filled.set_value();
    reset_seen.wait();
    seen_after = numbers();
  });
  filled.get_future().wait();
  numbers().assign({9});
  qv::reset_process_state();
  reset_done.set_value();
  worker.join();
  EXPECT_EQ(seen_before, (std::vector<int>{1, 2, 3}));
  EXPECT_TRUE(seen_after.empty()) << "the worker's copy was filled before the reset";
  EXPECT_TRUE(numbers().empty());
}

}  // namespace
