// The per-thread pools of freed blocks give their free blocks back at a
// reset of the process state, and never a block still in use.
#include "core/blockpool.h"

#include "platform/processstate.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

int g_live = 0;  // blocks the allocator handed out and did not get back
void* counted_alloc(std::size_t n) {
  ++g_live;
  return std::malloc(n);
}
void counted_release(void* p) {
  --g_live;
  std::free(p);
}

using Pool = qv::BlockPool<4, 8, counted_alloc, counted_release>;

TEST(BlockPool, ResetGivesTheFreeBlocksBackAndKeepsThoseInUse) {
  thread_local Pool pool;  // zero at first, as the program's are
  qv::reset_process_state();
  const int live_at_start = g_live;
  void* in_use = pool.take(40);
  void* freed[3] = {pool.take(16), pool.take(16), pool.take(64)};
  for (void* p : freed) pool.give(p, p == freed[2] ? 64 : 16);
  EXPECT_EQ(g_live, live_at_start + 4) << "freed blocks are kept for reuse";
  EXPECT_EQ(pool.take(16), freed[1]) << "the last block freed of its size comes back first";

  qv::reset_process_state();
  void* after = pool.take(48);
  EXPECT_EQ(pool.counts[0] + pool.counts[1] + pool.counts[2] + pool.counts[3], 0u);
  // In use: `in_use`, the 16-byte block taken back, and `after`.
  EXPECT_EQ(g_live, live_at_start + 3);
  static_cast<char*>(in_use)[39] = 1;  // still the caller's
  pool.give(in_use, 40);
  pool.give(after, 48);
  pool.give(freed[1], 16);
  pool.release_kept();
  EXPECT_EQ(g_live, live_at_start);
}

}  // namespace
