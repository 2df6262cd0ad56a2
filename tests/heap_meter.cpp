/*
 * Counts a callback's allocations and meters its heap bytes, in one of three ways picked by the
 * preprocessor. Under the address sanitizer, hooks supply the allocation count alone; with glibc,
 * replacements for malloc, calloc, realloc and free feed both the count and the byte tallies;
 * elsewhere the work merely runs and -1 comes back. The flags that switch the tallies on are
 * thread-local, so what other threads do meanwhile is left out. Calls must not be nested, since
 * each resets its tallies and clears its flag at the end.
 */
#include "heap_meter.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QV_TEST_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
// GCC announces the sanitizer by this macro, Clang by __has_feature; defining the same empty macro
// twice is allowed.
#define QV_TEST_ASAN 1
#endif

namespace {
std::atomic<long> g_allocations{0};
thread_local bool g_counting = false;
}  // namespace

#if defined(QV_TEST_ASAN)
#include <sanitizer/allocator_interface.h>

// The sanitizer's allocator tells of each allocation through its hooks; it
// does not say how much a block holds, so the peak is not measured.
namespace {
void on_malloc(const volatile void*, size_t) {
  if (g_counting) g_allocations.fetch_add(1, std::memory_order_relaxed);
}
void on_free(const volatile void*) {}
const bool g_hooked = __sanitizer_install_malloc_and_free_hooks(on_malloc, on_free) != 0;
}  // namespace

namespace qvtest {
long CountAllocations(const std::function<void()>& work) {
  if (!g_hooked) return -1;
  g_allocations = 0;
  g_counting = true;
  work();
  g_counting = false;
  return g_allocations.load();
}

long long PeakHeapBytes(const std::function<void()>& work) {
  work();
  return -1;
}

long long HeldHeapBytes(const std::function<void()>& work) {
  work();
  return -1;
}
}  // namespace qvtest

#elif defined(__GLIBC__)
#include <malloc.h>

namespace {
thread_local bool g_metering = false;
thread_local long long g_held = 0;
thread_local long long g_peak = 0;

void counted() {
  if (g_counting) g_allocations.fetch_add(1, std::memory_order_relaxed);
}
void took(void* p) {
  if (!g_metering || !p) return;
  g_held += static_cast<long long>(malloc_usable_size(p));
  g_peak = std::max(g_peak, g_held);
}
// Sizes the block as took() does, so a block taken and given back cancels out. Freeing a block
// older than the metering can push g_held below zero.
void gave(void* p) {
  if (g_metering && p) g_held -= static_cast<long long>(malloc_usable_size(p));
}
}  // namespace

// The C library's own entry points: the program's malloc (and operator new,
// which calls it) is counted and metered here and handed on.
extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void __libc_free(void*);

void* malloc(size_t n) {
  counted();
  void* p = __libc_malloc(n);
  took(p);
  return p;
}
void* calloc(size_t n, size_t m) {
  counted();
  void* p = __libc_calloc(n, m);
  took(p);
  return p;
}
void* realloc(void* p, size_t n) {
  counted();
  // The old block's size must be read before the call, which may release it.
  gave(p);
  void* q = __libc_realloc(p, n);
  // A failed resize leaves p allocated, so its size is added back; with n of 0 a null result means
  // p was freed, and nothing is.
  took(q ? q : (n ? p : nullptr));
  return q;
}
void free(void* p) {
  gave(p);
  __libc_free(p);
}
}

namespace qvtest {
long CountAllocations(const std::function<void()>& work) {
  g_allocations = 0;
  g_counting = true;
  work();
  g_counting = false;
  return g_allocations.load();
}

long long PeakHeapBytes(const std::function<void()>& work) {
  g_held = 0;
  g_peak = 0;
  g_metering = true;
  work();
  g_metering = false;
  return g_peak;
}

long long HeldHeapBytes(const std::function<void()>& work) {
  PeakHeapBytes(work);
  // g_held keeps its last value once metering is off.
  return g_held;
}
}  // namespace qvtest

#else
namespace qvtest {
long CountAllocations(const std::function<void()>& work) {
  work();
  return -1;
}

long long PeakHeapBytes(const std::function<void()>& work) {
  work();
  return -1;
}

long long HeldHeapBytes(const std::function<void()>& work) {
  work();
  return -1;
}
}  // namespace qvtest
#endif
