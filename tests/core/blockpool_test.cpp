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

// The quick paths take and keep only what take() and give() would, and
// leave everything else to them: a size with nothing kept, sizes out of
// the steps, a full list, a reset not caught up with yet.
TEST(BlockPool, QuickPathsLeaveToTheFullOnesWhatTheyCannotDoAlike) {
  thread_local Pool pool;
  qv::reset_process_state();
  const int live_at_start = g_live;
  EXPECT_EQ(pool.try_take(16), nullptr) << "nothing kept yet";
  void* a = pool.take(16);
  void* b = pool.take(16);
  EXPECT_FALSE(pool.try_give(a, 16)) << "the first block kept arms the drain, which the full path does";
  pool.give(a, 16);
  EXPECT_TRUE(pool.try_give(b, 10)) << "a size of the same step";
  EXPECT_EQ(pool.try_take(1), b);
  EXPECT_EQ(pool.try_take(16), a);
  EXPECT_EQ(pool.try_take(16), nullptr);
  void* big = pool.take(65);
  void* empty = pool.take(0);
  EXPECT_FALSE(pool.try_give(big, 65)) << "past the last step";
  EXPECT_FALSE(pool.try_give(empty, 0));
  EXPECT_EQ(pool.try_take(65), nullptr);
  pool.give(big, 65);
  pool.give(empty, 0);
  // A full list of a size keeps no more.
  void* blocks[9];
  for (void*& p : blocks) p = pool.take(32);
  for (int i = 0; i < 8; ++i) EXPECT_TRUE(pool.try_give(blocks[i], 32)) << i;
  EXPECT_FALSE(pool.try_give(blocks[8], 32));
  pool.give(blocks[8], 32);
  // After a reset the quick paths neither hand out nor keep a block: the
  // full ones catch up first (the kept blocks go back).
  void* held = pool.take(16);
  pool.give(a, 16);
  qv::reset_process_state();
  EXPECT_EQ(pool.try_take(16), nullptr) << "a block is kept, but a reset is pending";
  EXPECT_FALSE(pool.try_give(held, 16));
  pool.give(held, 16);
  EXPECT_EQ(pool.counts[0] + pool.counts[1], 1u);
  EXPECT_EQ(pool.try_take(16), held);
  pool.give(held, 16);
  pool.give(b, 16);
  pool.release_kept();
  EXPECT_EQ(g_live, live_at_start);
}

}  // namespace
