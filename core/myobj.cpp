/*
 * Out-of-line half of object allocation: with reuse on, blocks pass through the calling thread's
 * pool; otherwise they go straight to vm(), where size 0 becomes 1 because vm().alloc(0) gives
 * null.
 */
#include "core/myobj.h"

#include "core/blockpool.h"
#include "core/myvm.h"

namespace qv::detail {
void* myobj_vm_alloc(size_t n) { return vm().alloc(n); }
void myobj_vm_free(void* p) { vm().free(p); }
thread_local constinit MyobjPool t_myobj_pool{};
}  // namespace qv::detail

void* myobj::allocate(size_t n) {
  if (!qv::kReuseFreedMemory) return vm().alloc(n ? n : 1);
  return qv::detail::t_myobj_pool.take(n);
}

void myobj::release(void* p, size_t n) noexcept {
  if (!p) return;
  if (!qv::kReuseFreedMemory) {
    vm().free(p);
    return;
  }
  qv::detail::t_myobj_pool.give(p, n);
}
