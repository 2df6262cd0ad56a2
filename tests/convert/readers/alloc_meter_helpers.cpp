/*
 * Counts heap bytes by standing in for glibc's malloc, calloc, realloc and free. While
 * PeakHeapBytes runs its work, took adds each new block's usable size to g_held and raises g_peak,
 * and gave subtracts it. This state is per thread, so what the work allocates on other threads
 * goes uncounted.
 */
#include "alloc_meter_helpers.h"

#include <algorithm>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QV_TEST_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define QV_TEST_ASAN 1
#endif

#if !defined(QV_TEST_ASAN) && defined(__GLIBC__)
#include <malloc.h>

namespace {
thread_local bool g_metering = false;
thread_local long long g_held = 0;
thread_local long long g_peak = 0;

void took(void* p) {
  if (!g_metering || !p) return;
  g_held += static_cast<long long>(malloc_usable_size(p));
  g_peak = std::max(g_peak, g_held);
}
void gave(void* p) {
  if (g_metering && p) g_held -= static_cast<long long>(malloc_usable_size(p));
}
}  // namespace

// The C library's own entry points: the program's malloc (and operator new,
// which calls it) is metered here and handed on.
extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void __libc_free(void*);

void* malloc(size_t n) {
  void* p = __libc_malloc(n);
  took(p);
  return p;
}
void* calloc(size_t n, size_t m) {
  void* p = __libc_calloc(n, m);
  took(p);
  return p;
}
void* realloc(void* p, size_t n) {
  // Must come before the call below, after which p may no longer be a live block to measure.
  gave(p);
  void* q = __libc_realloc(p, n);
  // A null q with n above 0 leaves p alive, so it is counted again.
  took(q ? q : (n ? p : nullptr));
  return q;
}
void free(void* p) {
  gave(p);
  __libc_free(p);
}
}

namespace qvtest {
long long PeakHeapBytes(const std::function<void()>& work) {
  g_held = 0;
  g_peak = 0;
  g_metering = true;
  work();
  g_metering = false;
  return g_peak;
}
}  // namespace qvtest

#else
namespace qvtest {
long long PeakHeapBytes(const std::function<void()>& work) {
  work();
  return -1;
}
}  // namespace qvtest
#endif
