#include "core/myobj.h"

#include "core/myvm.h"

namespace {

// Whether freed objects may be kept for reuse. Not under AddressSanitizer:
// it must see every block freed to find uses after the free.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kReuseMemory = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kReuseMemory = false;
#else
constexpr bool kReuseMemory = true;
#endif
#else
constexpr bool kReuseMemory = true;
#endif

// Reading a text builds a node and often a record for nearly every item,
// and the whole tree goes at once when the text has been written back: so
// many blocks of a few sizes, freed together, are more than the general
// allocator keeps at hand and cost it a search each. Freed blocks are kept
// here per size (steps of 16 bytes up to 256), per thread, a bounded number
// of each, for the thread's next objects. Trivially destructible, so that
// reaching it costs no start-up check; a drain armed with the first block
// kept gives everything back at the thread's end.
struct ObjectPool {
  static constexpr size_t kStep = 16;
  static constexpr size_t kSizes = 16;
  static constexpr size_t kKeep = 2048;  // blocks kept per size

  struct Free {
    Free* next;
  };
  Free* heads[kSizes];
  size_t counts[kSizes];
  bool armed;  // the drain will run at the thread's end
  bool dead;   // the drain ran: nothing is kept any more

  void* take(size_t n) {
    const size_t k = (n + kStep - 1) / kStep;
    if (dead || k == 0 || k > kSizes) return vm().alloc(n ? n : 1);
    if (Free* f = heads[k - 1]) {
      heads[k - 1] = f->next;
      --counts[k - 1];
      return f;
    }
    // The block is of its whole step, so that it can serve any size of it.
    return vm().alloc(k * kStep);
  }

  void give(void* p, size_t n);

  void drain() {
    for (size_t i = 0; i < kSizes; ++i) {
      while (Free* f = heads[i]) {
        heads[i] = f->next;
        vm().free(f);
      }
      counts[i] = 0;
    }
    dead = true;
  }
};

thread_local ObjectPool t_pool;  // all zero: nothing kept yet

void arm_drain() {
  struct Drain {
    ~Drain() { t_pool.drain(); }
  };
  thread_local Drain drain;
  (void)drain;
  t_pool.armed = true;
}

void ObjectPool::give(void* p, size_t n) {
  const size_t k = (n + kStep - 1) / kStep;
  if (dead || k == 0 || k > kSizes || counts[k - 1] >= kKeep) {
    vm().free(p);
    return;
  }
  if (!armed) arm_drain();
  Free* f = static_cast<Free*>(p);
  f->next = heads[k - 1];
  heads[k - 1] = f;
  ++counts[k - 1];
}

}  // namespace

void* myobj::operator new(size_t n) {
  if (!kReuseMemory) return vm().alloc(n ? n : 1);
  return t_pool.take(n);
}

void myobj::operator delete(void* p, size_t n) noexcept {
  if (!p) return;
  if (!kReuseMemory) {
    vm().free(p);
    return;
  }
  t_pool.give(p, n);
}
