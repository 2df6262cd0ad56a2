#include "platform/openbudget.h"

#include "platform/processstate.h"
#include "platform/qvflimits.h"
#include "platform/safefile.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace qv {

namespace {

int64_t g_setting = 0;
int64_t g_from_memory = 0;

// The process's mapped size in bytes (the first field of statm, in pages).
int64_t mapped_bytes() {
  std::string text;
  if (read_regular_file("/proc/self/statm", text, 4096) != FileRead::Ok) return 0;
  const long long pages = std::strtoll(text.c_str(), nullptr, 10);
  const long page = sysconf(_SC_PAGESIZE);
  return pages > 0 && page > 0 ? static_cast<int64_t>(pages) * page : 0;
}

// A limit of the process in bytes, or -1 for none.
int64_t limit_of(int resource) {
  rlimit r{};
  if (getrlimit(resource, &r) != 0 || r.rlim_cur == RLIM_INFINITY) return -1;
  return r.rlim_cur > static_cast<rlim_t>(INT64_MAX) ? -1 : static_cast<int64_t>(r.rlim_cur);
}

const ProcessStateReset kReset(StateLayer::Platform, "the budget of the documents kept open", [] {
  g_setting = 0;
  g_from_memory = 0;
});

}  // namespace

MemoryRoom machine_memory_room() {
  MemoryRoom room;
  const long pages = sysconf(_SC_PHYS_PAGES), page = sysconf(_SC_PAGESIZE);
  if (pages > 0 && page > 0) room.physical = static_cast<int64_t>(pages) * page;
  room.address_space_used = mapped_bytes();
  // The data limit counts the heap and the private mappings, the address
  // limit everything mapped: both are taken against the whole mapped size,
  // which is at least either.
  int64_t limit = -1;
  for (const int resource : {RLIMIT_AS, RLIMIT_DATA}) {
    const int64_t l = limit_of(resource);
    if (l >= 0) limit = limit < 0 ? l : std::min(limit, l);
  }
  if (limit >= 0) room.address_space_left = std::max<int64_t>(0, limit - room.address_space_used);
  return room;
}

int64_t element_budget_for(const MemoryRoom& room, int64_t largest_read) {
  int64_t bytes = -1;
  if (room.physical >= 0) bytes = room.physical / 2;
  if (room.address_space_left >= 0) bytes = bytes < 0 ? room.address_space_left : std::min(bytes, room.address_space_left);
  // Nothing known: the budget of a machine of 4 GiB.
  if (bytes < 0) bytes = int64_t{2} << 30;
  const int64_t usable = bytes - kProgramReserveBytes - std::max<int64_t>(largest_read, 0) * kReadElementBytes;
  return std::clamp(usable / kOpenElementBytes, kMinOpenElements, kMaxOpenElementsSetting);
}

void set_max_open_elements(int64_t setting) {
  g_setting = setting <= 0 ? 0 : std::min(setting, kMaxOpenElementsSetting);
}

int64_t max_open_elements_setting() { return g_setting; }

void take_element_budget_from_memory() { g_from_memory = element_budget_for(machine_memory_room(), max_qvf_nodes()); }

int64_t open_element_budget() {
  if (g_setting > 0) return g_setting;
  if (g_from_memory <= 0) take_element_budget_from_memory();
  return g_from_memory;
}

}  // namespace qv
