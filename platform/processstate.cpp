#include "platform/processstate.h"

#include <algorithm>
#include <vector>

namespace qv {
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
  for (const Entry& e : entries()) e.reset();
}

}  // namespace qv
