// Freed blocks of a few small sizes, kept per thread for the thread's next
// blocks. Reading a text into a tree makes a block for nearly every item and
// frees the whole tree at once when it has been written out: so many blocks
// of a few sizes, freed together, are more than the general allocator keeps
// at hand and cost it a search each.
#pragma once

#include "platform/threadcache.h"

#include <cstddef>
#include <cstdint>

namespace qv {

// Whether freed memory may be kept for reuse. Not under AddressSanitizer: it
// must see every block freed to find uses after the free.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kReuseFreedMemory = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kReuseFreedMemory = false;
#else
inline constexpr bool kReuseFreedMemory = true;
#endif
#else
inline constexpr bool kReuseFreedMemory = true;
#endif

// Free lists by size, in steps of 16 bytes up to `kSizes` steps, at most
// `kKeep` blocks of each, in front of the allocator `Alloc`/`Release`.
// Meant as a thread_local, one of each kind a thread: trivially destructible
// and all zero at first, so that reaching it costs no start-up check; a drain
// armed with the first block kept gives everything back at the thread's end.
template <std::size_t kSizes, std::size_t kKeep, void* (*Alloc)(std::size_t), void (*Release)(void*)>
struct BlockPool {
  static constexpr std::size_t kStep = 16;

  struct Free {
    Free* next;
  };
  Free* heads[kSizes];
  std::size_t counts[kSizes];
  bool armed;  // the drain will run at the thread's end
  bool dead;   // the drain ran: nothing is kept any more
  std::uint64_t resets_seen;  // a process-state reset gives the free blocks back

  // The common cases of take() and give() alone, small enough to inline
  // where blocks are made and freed: null or false where take() or give()
  // has more to do (nothing kept of the size, a size or count out of the
  // pool's bounds, a reset to catch up with, the drain not armed yet).
  void* try_take(std::size_t n) {
    const std::size_t k = (n + kStep - 1) / kStep;
    if (dead || k == 0 || k > kSizes || reset_pending()) return nullptr;
    Free* f = heads[k - 1];
    if (!f) return nullptr;
    heads[k - 1] = f->next;
    --counts[k - 1];
    return f;
  }
  bool try_give(void* p, std::size_t n) {
    const std::size_t k = (n + kStep - 1) / kStep;
    if (dead || !armed || k == 0 || k > kSizes || counts[k - 1] >= kKeep || reset_pending())
      return false;
    Free* f = static_cast<Free*>(p);
    f->next = heads[k - 1];
    heads[k - 1] = f;
    ++counts[k - 1];
    return true;
  }

  void* take(std::size_t n) {
    const std::size_t k = (n + kStep - 1) / kStep;
    if (dead || k == 0 || k > kSizes) return Alloc(n ? n : 1);
    if (ThreadCacheStale(resets_seen)) [[unlikely]] release_kept();
    if (Free* f = heads[k - 1]) {
      heads[k - 1] = f->next;
      --counts[k - 1];
      return f;
    }
    // The block is of its whole step, so that it can serve any size of it.
    return Alloc(k * kStep);
  }

  void give(void* p, std::size_t n) {
    const std::size_t k = (n + kStep - 1) / kStep;
    if (dead || k == 0 || k > kSizes || counts[k - 1] >= kKeep) {
      Release(p);
      return;
    }
    if (ThreadCacheStale(resets_seen)) [[unlikely]] release_kept();
    if (!armed) arm_drain();
    Free* f = static_cast<Free*>(p);
    f->next = heads[k - 1];
    heads[k - 1] = f;
    ++counts[k - 1];
  }

  // A reset ran that take() or give() has yet to catch up with.
  bool reset_pending() const {
    return detail::g_process_state_resets.load(std::memory_order_relaxed) != resets_seen;
  }

  // Gives every free block back; blocks in use are not the pool's.
  void release_kept() {
    for (std::size_t i = 0; i < kSizes; ++i) {
      while (Free* f = heads[i]) {
        heads[i] = f->next;
        Release(f);
      }
      counts[i] = 0;
    }
  }

  void drain() {
    release_kept();
    dead = true;
  }

 private:
  void arm_drain() {
    struct Drain {
      BlockPool* pool;
      ~Drain() { pool->drain(); }
    };
    thread_local Drain drain{this};
    (void)drain;
    armed = true;
  }
};

}  // namespace qv
