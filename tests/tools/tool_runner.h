// Running the built qvtool from the tool tests and reading what it wrote.
#pragma once

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>

#include "tests/read_all.h"
#include "tests/test_paths.h"

namespace qvtest {

// A shell command line's exit status (-1 when it did not exit by itself).
inline int Shell(const std::string& line) {
  const int rc = std::system(line.c_str());
  return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

// Runs qvtool with `args` and the shell redirections given; answers its exit
// status, or -1 when it did not exit by itself.
inline int RunQvtool(const std::string& args, const std::string& redirections = "2>/dev/null") {
  const int rc = std::system((std::string(QVTOOL) + " " + args + " " + redirections).c_str());
  return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

// Runs many qvtool commands from one start of the tool ("qvtool batch"):
// each entry is a command's words after "qvtool", blank-separated, and may
// end in "2>FILE" to keep its standard error. Answers their exit statuses in
// order (-1 for one that did not exit by itself); an empty list when the
// batch itself could not run. Each command still runs as if alone, in a
// process of its own, but the tool's start is paid once. In the sanitizer
// build the commands end without the leak check, whose scan of the heap
// would cost more than most conversions: these runs check what the tool
// writes, and the converters' leaks are checked in-process and by their
// fuzz targets.
inline std::vector<int> RunQvtoolBatch(const std::vector<std::string>& commands, const std::string& name) {
  const std::string list = std::string(QV_TEST_OUT) + "/" + name + ".batch";
  const std::string statuses = list + ".status";
  {
    std::ofstream out(list, std::ios::binary);
    for (const std::string& c : commands) out << c << "\n";
  }
  std::vector<int> out;
  const std::string run = "ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\" " + std::string(QVTOOL) +
                          " batch " + list + " >" + statuses + " 2>/dev/null";
  const int rc = std::system(run.c_str());
  if (!WIFEXITED(rc) || WEXITSTATUS(rc) != 0) return out;
  std::ifstream in(statuses);
  for (std::string line; std::getline(in, line);) out.push_back(line.rfind("signal", 0) == 0 ? -1 : std::atoi(line.c_str()));
  if (out.size() != commands.size()) out.clear();
  return out;
}

// Writes `text` to a file of that name in the test output folder; answers
// its path.
inline std::string WriteOut(const std::string& name, const std::string& text) {
  std::string path = std::string(QV_TEST_OUT) + "/" + name;
  write_all(path, text);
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
