// The memory a process keeps in use, as the kernel counts it: what a test
// reads before and after opening documents to find what each one costs.
#pragma once

#include <fstream>
#include <string>

namespace qvtest {

// The process's resident anonymous memory in bytes (its heap and the
// pictures, which are mapped on their own), or -1 when the kernel does not
// say.
inline long long resident_anonymous_bytes() {
  std::ifstream status("/proc/self/status");
  std::string key;
  long long kb = -1;
  while (status >> key) {
    if (key == "RssAnon:") {
      status >> kb;
      return kb * 1024;
    }
    status.ignore(1 << 16, '\n');
  }
  return -1;
}

}  // namespace qvtest
