#include "core/myobj.h"

#include "core/blockpool.h"
#include "core/myvm.h"

namespace {

void* vm_alloc(size_t n) { return vm().alloc(n); }
void vm_free(void* p) { vm().free(p); }

// Nodes and their records: steps of 16 bytes up to 256, 2048 blocks of each.
thread_local qv::BlockPool<16, 2048, vm_alloc, vm_free> t_pool;

}  // namespace

void* myobj::operator new(size_t n) {
  if (!qv::kReuseFreedMemory) return vm().alloc(n ? n : 1);
  return t_pool.take(n);
}

void myobj::operator delete(void* p, size_t n) noexcept {
  if (!p) return;
  if (!qv::kReuseFreedMemory) {
    vm().free(p);
    return;
  }
  t_pool.give(p, n);
}
