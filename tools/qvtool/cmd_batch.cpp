// qvtool batch [LIST]: runs many qvtool commands from one start. LIST (or
// standard input when it is absent or "-") holds one command a line, as its
// words after "qvtool", separated by blanks; a word "2>FILE" sends that
// command's standard error, ">FILE" its standard output, to FILE (without
// ">FILE" its standard output is dropped: the batch's own output is the
// statuses; without "2>FILE" its standard error is the batch's, so that a
// command that fails says why). Empty lines and lines starting with "#" are
// skipped. A line may not run "batch" itself: a list that named itself would
// start batches without end, each waiting on the next.
//
// FILE is written as the tool writes its own outputs: only a regular file
// (or one to be made; a link to one is followed) takes it, and "/dev/null"
// drops it; anything else (a pipe, which would hold the batch for ever, a
// device, a folder) is refused before the command runs. The output goes to
// a new file beside FILE, through the batch, which sees every write, and
// replaces FILE only once all of it is written: standard output only after
// the command ended with 0, standard error whatever its end. A failed write
// (a full disk, a file-size limit) keeps the old FILE and is said on the
// batch's standard error, and the command's status line then says 1.
// A FILE that names one of the batch's own streams ("2>/dev/stderr",
// ">/dev/fd/1") is that stream: the output is written to it as it comes.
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
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A list of commands, one a line: a few megabytes at the most.
constexpr uint64_t kMaxListBytes = uint64_t(64) << 20;
// The word that drops an output.
constexpr const char* kDropped = "/dev/null";

// Set while this process runs a list; a command forked from it inherits it.
bool g_in_batch = false;

// Where one of a command's outputs goes: the batch's own stream of that
// number (`own`), dropped (no sink), or into a sink of the file that takes
// it; `failed` once a write to the sink failed (the rest is read and
// dropped, so that the command is never held).
struct Destination {
  qv::FileSink* sink = nullptr;
  bool own = false;
  bool failed = false;
  int error = 0;  // errno of the failed write
};

// Runs the command in a child with its standard output and error going to
// the destinations (through pipes the batch reads); the status text.
std::string run_child(const std::vector<std::string>& words, Destination& out, Destination& err) {
  int pipes[2][2] = {{-1, -1}, {-1, -1}};
  Destination* to[2] = {&out, &err};
  const auto close_all = [&] {
    for (auto& p : pipes)
      for (int& fd : p)
        if (fd >= 0) ::close(fd), fd = -1;
  };
  for (int k = 0; k < 2; ++k)
    if (to[k]->sink && ::pipe2(pipes[k], O_CLOEXEC) != 0) {
      close_all();
      return "pipe failed";
    }
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid < 0) {
    close_all();
    return "fork failed";
  }
  if (pid == 0) {
    for (int k = 0; k < 2; ++k) {
      if (to[k]->own) continue;
      const int fd = to[k]->sink ? pipes[k][1] : ::open(kDropped, O_WRONLY | O_CLOEXEC);
      if (fd < 0 || ::dup2(fd, k + 1) < 0) std::_Exit(2);
    }
    // exit, not _exit: the child ends as a separate run would, flushing its
    // streams and running the leak check of the sanitizer build.
    std::exit(qvtool::run_words(words));
  }
  for (auto& p : pipes)
    if (p[1] >= 0) ::close(p[1]), p[1] = -1;
  // Both pipes are read as they fill, so that neither holds the child.
  std::vector<char> buf(65536);
  for (;;) {
    pollfd fds[2];
    int n = 0;
    int which[2];
    for (int k = 0; k < 2; ++k)
      if (pipes[k][0] >= 0) fds[n] = {pipes[k][0], POLLIN, 0}, which[n++] = k;
    if (n == 0) break;
    if (::poll(fds, static_cast<nfds_t>(n), -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < n; ++i) {
      if (!fds[i].revents) continue;
      const int k = which[i];
      const ssize_t got = ::read(pipes[k][0], buf.data(), buf.size());
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) {
        ::close(pipes[k][0]);
        pipes[k][0] = -1;
        continue;
      }
      Destination& d = *to[k];
      if (!d.failed && !d.sink->write(buf.data(), static_cast<size_t>(got))) {
        d.failed = true;
        d.error = errno;
      }
    }
  }
  close_all();
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
  }
  if (WIFEXITED(status)) return std::to_string(WEXITSTATUS(status));
  return "signal " + std::to_string(WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

// Runs `body` with a sink of a new file that replaces `path` when the body
// answers true (a null sink for a dropped output); false when the file was
// refused or could not be written, with the reason in `why`.
bool into_file(const std::string& path, const std::function<bool(qv::FileSink*)>& body, std::string& why) {
  if (path.empty() || path == kDropped) return body(nullptr);
  return qv::write_file_replacing(path, [&](qv::FileSink& sink, std::string&) { return body(&sink); }, why);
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
  // One file for both outputs takes them as they come.
  const bool shared = !out_path.empty() && out_path == err_path;
  if (shared) err_path.clear();
  std::string status, out_why, err_why;
  bool ran = false, out_taken = false, out_done = false, err_done = false;
  Destination out, err;
  err.own = err_path.empty() && !shared;
  const bool out_ok = into_file(
      out_path,
      [&](qv::FileSink* out_sink) {
        out_taken = true;
        out.sink = out_sink;
        err_done = into_file(
            err_path,
            [&](qv::FileSink* err_sink) {
              err.sink = shared ? out_sink : err_sink;
              status = run_child(words, out, err);
              ran = true;
              return shared || !err.failed;
            },
            err_why);
        // Standard output stands only for a command that ended well (with
        // standard error in the same file, whatever its end).
        out_done = ran && !out.failed && !err.failed && (shared || status == "0");
        return err_done && out_done;
      },
      out_why);
  const auto report = [](const std::string& path, const Destination& d, const std::string& why) {
    std::fprintf(stderr, "qvtool batch: cannot write %s: %s\n", qvtool::shown(path).c_str(),
                 d.failed ? std::strerror(d.error) : why.c_str());
  };
  if (!ran) {
    // A file refused before the command ran.
    if (!out_taken) report(out_path, out, out_why);
    else report(err_path, err, err_why);
    return "2";
  }
  bool written = true;
  if (!err_done) report(err_path, err, err_why), written = false;
  if (shared && err.failed) report(out_path, err, out_why), written = false;
  else if (out.failed || (out_done && err_done && !out_ok)) report(out_path, out, out_why), written = false;
  return written ? status : "1";
}

int run_batch(const std::vector<std::string>& args) {
  if (g_in_batch) {
    std::fprintf(stderr, "qvtool batch: a batch does not run another batch\n");
    return 2;
  }
  if (args.size() > 1) {
    std::fprintf(stderr, "usage: qvtool batch [LIST]\n");
    return 2;
  }
  g_in_batch = true;
  std::istringstream file;
  std::istream* in = &std::cin;
  if (!args.empty() && args[0] != "-") {
    std::string list;
    if (qv::read_regular_file(args[0], list, kMaxListBytes) != qv::FileRead::Ok) {
      std::fprintf(stderr, "qvtool batch: cannot read %s\n", qvtool::shown(args[0]).c_str());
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

QVTOOL_COMMAND("batch", "batch [LIST]   (one qvtool command a line, no batch; prints each one's exit status)",
               run_batch);
