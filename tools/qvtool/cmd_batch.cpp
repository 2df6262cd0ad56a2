// qvtool batch [LIST]: runs many qvtool commands from one start. LIST (or
// standard input when it is absent or "-") holds one command a line, as its
// words after "qvtool", separated by blanks; a word "2>FILE" sends that
// command's standard error, ">FILE" its standard output, to FILE (without
// ">FILE" its standard output is dropped: the batch's own output is the
// statuses). Empty lines and lines starting with "#" are skipped.
//
// Each command runs in a child process forked from this one before any
// command ran, so it starts from the same state as a separate "qvtool ..."
// run and gives the same result, without the cost of starting the program
// again (loading its libraries and building its tables), which dominates
// small conversions and, under the sanitizers, takes most of a test's time.
//
// Standard output gets one line a command, in order: its exit status, or
// "signal N" when it did not exit by itself. The batch itself exits with 0
// when it ran every line, 2 when LIST cannot be read.
#include "qvtool.h"

#include "platform/safefile.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>

namespace {

// A list of commands, one a line: a few megabytes at the most.
constexpr uint64_t kMaxListBytes = uint64_t(64) << 20;

bool redirect(const std::string& path, int fd) {
  const int out = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (out < 0) return false;
  const bool ok = ::dup2(out, fd) >= 0;
  ::close(out);
  return ok;
}

std::string run_line(const std::string& line) {
  std::vector<std::string> words;
  std::string err_path, out_path;
  std::istringstream in(line);
  for (std::string w; in >> w;) {
    if (w.rfind("2>", 0) == 0) err_path = w.substr(2);
    else if (w.rfind(">", 0) == 0) out_path = w.substr(1);
    else words.push_back(w);
  }
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid < 0) return "fork failed";
  if (pid == 0) {
    if (out_path.empty()) out_path = "/dev/null";
    if ((!err_path.empty() && !redirect(err_path, 2)) || !redirect(out_path, 1)) {
      std::fprintf(stderr, "qvtool batch: cannot redirect to %s\n", (err_path.empty() ? out_path : err_path).c_str());
      std::_Exit(2);
    }
    // exit, not _exit: the child ends as a separate run would, flushing its
    // streams and running the leak check of the sanitizer build.
    std::exit(qvtool::run_words(words));
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
  }
  if (WIFEXITED(status)) return std::to_string(WEXITSTATUS(status));
  return "signal " + std::to_string(WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

int run_batch(const std::vector<std::string>& args) {
  if (args.size() > 1) {
    std::fprintf(stderr, "usage: qvtool batch [LIST]\n");
    return 2;
  }
  std::istringstream file;
  std::istream* in = &std::cin;
  if (!args.empty() && args[0] != "-") {
    std::string list;
    if (qv::read_regular_file(args[0], list, kMaxListBytes) != qv::FileRead::Ok) {
      std::fprintf(stderr, "qvtool batch: cannot read %s\n", args[0].c_str());
      return 2;
    }
    file.str(std::move(list));
    in = &file;
  }
  for (std::string line; std::getline(*in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == '#') continue;
    std::cout << run_line(line) << '\n' << std::flush;
  }
  return 0;
}

}  // namespace

QVTOOL_COMMAND("batch", "batch [LIST]   (one qvtool command a line; prints each one's exit status)", run_batch);
