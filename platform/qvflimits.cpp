#include "platform/qvflimits.h"

namespace qv {

namespace {
int g_megabytes = kDefaultMaxQvfMegabytes;
}  // namespace

void set_max_qvf_megabytes(int megabytes) {
  g_megabytes = megabytes < 1 ? 1 : (megabytes > kMaxQvfMegabytesCeiling ? kMaxQvfMegabytesCeiling : megabytes);
}
int max_qvf_megabytes() { return g_megabytes; }
uint64_t max_qvf_bytes() { return uint64_t(g_megabytes) << 20; }

void set_max_qvf_nodes(int64_t nodes) { detail::g_max_qvf_nodes = nodes < 1 ? 1 : nodes; }

int64_t& qvf_nodes_read() {
  // Reads run on one thread each; an embedded read saves and restores it.
  thread_local int64_t count = 0;
  return count;
}

}  // namespace qv
