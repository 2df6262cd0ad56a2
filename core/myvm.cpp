/*
 * Wraps malloc, realloc and free so that a failed request leaves as a thrown kQvErrAlloc. In
 * countdown builds each request first asks should_fail, and alloc and free keep one block count
 * shared by the threads; otherwise both hooks do nothing.
 */
#include "core/myvm.h"

#include "platform/alloc_countdown.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>

namespace {
// No block of the core comes near this; a larger request (a length read from
// damaged data) fails like any allocation instead of reaching malloc.
constexpr size_t kMaxBlock = size_t(1) << 36;

#if defined(QV_ALLOC_COUNTDOWN)
std::atomic<long> g_live{0};

bool should_fail() { return qv::alloc_countdown::tick(); }
void count_block(long delta) { g_live.fetch_add(delta, std::memory_order_relaxed); }
#else
constexpr bool should_fail() { return false; }
constexpr void count_block(long) {}
#endif
}  // namespace

#if defined(QV_ALLOC_COUNTDOWN)
long vm_live_blocks() { return g_live.load(std::memory_order_relaxed); }
#endif

void* myvm_pc::alloc(size_t n) {
  if (n == 0) return nullptr;
  if (n > kMaxBlock || should_fail()) throw static_cast<unsigned>(kQvErrAlloc);
  void* p = std::malloc(n);
  if (!p) throw static_cast<unsigned>(kQvErrAlloc);
  count_block(1);
  return p;
}

void* myvm_pc::realloc(void* p, size_t n) {
  if (!p) return nullptr;
  if (n > kMaxBlock || should_fail()) throw static_cast<unsigned>(kQvErrAlloc);
  // Size 0 is raised to 1, since std::realloc may free the block for 0 and return null, which
  // would be thrown as a failure with p already gone.
  void* q = std::realloc(p, n ? n : 1);
  if (!q) throw static_cast<unsigned>(kQvErrAlloc);
  return q;
}

void myvm_pc::free(void* p) {
  const uintptr_t v = reinterpret_cast<uintptr_t>(p);
  // Tested before counting, so an ignored value does not lower the live count.
  if (v == 0 || v == 1 || v == static_cast<uintptr_t>(-1) || v == 0xEDEDEDEDu) return;
  count_block(-1);
  std::free(p);
}

myvm_pc& vm() {
  static myvm_pc instance;
  return instance;
}
