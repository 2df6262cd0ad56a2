// The message a later start hands to the running program, as arbitrary
// bytes: a message that reads gives absolute paths without zero bytes, and
// written again it is the same bytes.
#include "platform/instancelink.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string message(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> paths;
  if (!qv::parse_link_message(message, paths)) {
    if (!paths.empty()) std::abort();
    return 0;
  }
  std::string again = "QVLINK 1\n";
  for (const std::string& p : paths) {
    if (p.empty() || p[0] != '/' || p.find('\0') != std::string::npos) std::abort();
    again += p;
    again += '\0';
  }
  if (again != message) std::abort();
  return 0;
}
