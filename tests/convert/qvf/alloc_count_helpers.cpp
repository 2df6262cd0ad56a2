#include "alloc_count_helpers.h"

#include <atomic>
#include <cstdlib>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QV_TEST_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define QV_TEST_ASAN 1
#endif

namespace {
std::atomic<long> g_allocations{0};
thread_local bool g_counting = false;
}  // namespace

#if defined(QV_TEST_ASAN)
#include <sanitizer/allocator_interface.h>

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
}  // namespace qvtest

#elif defined(__GLIBC__)
// The C library's own entry points: the program's malloc (and operator new,
// which calls it) is counted here and handed on.
extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void __libc_free(void*);

void* malloc(size_t n) {
  if (g_counting) g_allocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_malloc(n);
}
void* calloc(size_t n, size_t m) {
  if (g_counting) g_allocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_calloc(n, m);
}
void* realloc(void* p, size_t n) {
  if (g_counting) g_allocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_realloc(p, n);
}
void free(void* p) { __libc_free(p); }
}

namespace qvtest {
long CountAllocations(const std::function<void()>& work) {
  g_allocations = 0;
  g_counting = true;
  work();
  g_counting = false;
  return g_allocations.load();
}
}  // namespace qvtest

#else
namespace qvtest {
long CountAllocations(const std::function<void()>& work) {
  work();
  return -1;
}
}  // namespace qvtest
#endif
