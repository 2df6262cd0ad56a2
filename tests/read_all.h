// Whole-file reads and writes for tests: fixtures, the program's outputs and
// the small files a test makes to feed the program. Binary mode, so that the
// bytes compared are the bytes on disk (CR, NUL and all). Also the list of a
// fixture folder's equations.
#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace qvtest {

// The file's bytes; empty when it is missing or cannot be read.
inline std::string read_all(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The bytes of an ASCII text in UTF-16 with its byte-order mark, as other
// programs write text files (either byte order).
inline std::string utf16_with_mark(std::string_view ascii, bool big_endian) {
  std::string bytes = big_endian ? "\xFE\xFF" : "\xFF\xFE";
  for (char c : ascii) bytes += big_endian ? std::string{'\0', c} : std::string{c, '\0'};
  return bytes;
}

// Replaces the file's content with the bytes.
inline void write_all(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The names of the folder's ".qvf" files, sorted; none when the folder is
// missing.
inline std::vector<std::string> qvf_names(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::string n = it->path().filename().string();
    if (n.size() > 4 && n.compare(n.size() - 4, 4, ".qvf") == 0) names.push_back(std::move(n));
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The lines of a fixture of one case a line, without its blank lines and
// the notes that start with "%".
inline std::vector<std::string> case_lines(const std::filesystem::path& path) {
  std::istringstream in(read_all(path));
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line[0] != '%') lines.push_back(std::move(line));
  }
  return lines;
}

}  // namespace qvtest
