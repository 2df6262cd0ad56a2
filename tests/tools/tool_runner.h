// Running the built qvtool from the tool tests and reading what it wrote.
#pragma once

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include <sys/wait.h>

namespace qvtest {

// Runs qvtool with `args` and the shell redirections given; answers its exit
// status, or -1 when it did not exit by itself.
inline int RunQvtool(const std::string& args, const std::string& redirections = "2>/dev/null") {
  const int rc = std::system((std::string(QVTOOL) + " " + args + " " + redirections).c_str());
  return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

// A file's bytes (empty when it cannot be read).
inline std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Writes `text` to a file of that name in the test output folder; answers
// its path.
inline std::string WriteOut(const std::string& name, const std::string& text) {
  std::string path = std::string(QV_TEST_OUT) + "/" + name;
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

// QVF text without the lines that name the file or the moment, so that two
// writings of one equation compare equal.
inline std::string QvfWithoutStamps(const std::string& qvf) {
  std::string out, line;
  for (char c : qvf + "\r") {
    if (c == '\r' || c == '\n') {
      if (line.find("\\DATE") == std::string::npos && line.find("\\TITLE") == std::string::npos) out += line + "\n";
      line.clear();
    } else {
      line += c;
    }
  }
  return out;
}

}  // namespace qvtest
