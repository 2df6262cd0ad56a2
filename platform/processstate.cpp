#include "platform/processstate.h"

#include "platform/threadcache.h"

#include <algorithm>
#include <vector>

namespace qv {

namespace detail {
std::atomic<std::uint64_t> g_process_state_resets{0};
}  // namespace detail

namespace {

struct Entry {
  StateLayer layer;
  const char* what;
  void (*reset)();
};

// Filled by static objects before main; read afterwards.
std::vector<Entry>& entries() {
  static std::vector<Entry> list;
  return list;
}

}  // namespace

ProcessStateReset::ProcessStateReset(StateLayer layer, const char* what, void (*reset)()) {
  std::vector<Entry>& list = entries();
  // Kept sorted by layer; within a layer in the order of registration.
  auto at = std::upper_bound(list.begin(), list.end(), layer,
                             [](StateLayer l, const Entry& e) { return l < e.layer; });
  list.insert(at, Entry{layer, what, reset});
}

void reset_process_state() {
  // Every thread's caches empty themselves at their next use.
  detail::g_process_state_resets.fetch_add(1, std::memory_order_relaxed);
  for (const Entry& e : entries()) e.reset();
}

}  // namespace qv
