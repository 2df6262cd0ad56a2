// Whether the converters may keep freed memory for reuse (element free
// lists, a document's pool block): not under AddressSanitizer.
#pragma once

#include "core/blockpool.h"

constexpr bool kMlReuseMemory = qv::kReuseFreedMemory;

#include <cstddef>
#include <new>

// Blocks of the element trees' own per-thread pool (sizes up to 512 bytes;
// larger ones come from the general allocator), for what an element owns
// besides itself: a template's list of children comes and goes with it.
void* MlTakeBlock(std::size_t n);
void MlGiveBlock(void* p, std::size_t n) noexcept;

template <class T>
struct CMlPoolAllocator {
  using value_type = T;
  CMlPoolAllocator() = default;
  template <class U>
  CMlPoolAllocator(const CMlPoolAllocator<U>&) noexcept {}
  T* allocate(std::size_t n) {
    if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
    return static_cast<T*>(MlTakeBlock(n * sizeof(T)));
  }
  void deallocate(T* p, std::size_t n) noexcept { MlGiveBlock(p, n * sizeof(T)); }
  friend bool operator==(const CMlPoolAllocator&, const CMlPoolAllocator&) { return true; }
};
