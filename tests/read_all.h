// Whole-file reads and writes for tests: fixtures, the program's outputs and
// the small files a test makes to feed the program. Binary mode, so that the
// bytes compared are the bytes on disk (CR, NUL and all).
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

namespace qvtest {

// The file's bytes; empty when it is missing or cannot be read.
inline std::string read_all(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Replaces the file's content with the bytes.
inline void write_all(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace qvtest
