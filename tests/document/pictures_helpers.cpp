/*
 * Passes byte vectors through the string-based file writer and turns shell runs into exit codes,
 * on which the tool lookup rests.
 */
#include "pictures_helpers.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace pt {

void write_all(const std::string& path, const std::vector<uint8_t>& bytes) { write_all(path, as_string(bytes)); }

std::string as_string(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

std::string block_of(size_t n) {
  std::string s;
  // Runs from '0' to 'o' ('0' + 63), then starts over at the 65th character.
  for (size_t i = 0; i < n; ++i) s.push_back(static_cast<char>('0' + i % 64));
  return s;
}

int shell(const std::string& command) {
  const int r = std::system(command.c_str());
  // A command killed by a signal gives -1, so it never passes for success.
  return WIFEXITED(r) ? WEXITSTATUS(r) : -1;
}

bool have_tool(const char* name) {
  if (shell(std::string("command -v ") + name + " >/dev/null 2>&1") == 0) return true;
  // Records a non-fatal failure; the caller still gets false and goes on.
  if (std::getenv("CI")) ADD_FAILURE() << name << " is missing (tools/install-deps.sh installs it)";
  return false;
}

}  // namespace pt
