#include "qvtool.h"

#include "platform/filenames.h"
#include "platform/numfmt.h"
#include "platform/processstate.h"
#include "platform/qvflimits.h"
#include "platform/safefile.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <map>

namespace qvtool {
namespace {
std::map<std::string, Command>& commands() {
  static std::map<std::string, Command> m;
  return m;
}

void usage() {
  std::fprintf(stderr, "usage: qvtool --version\n");
  for (auto& [name, cmd] : commands()) std::fprintf(stderr, "       qvtool %s\n", cmd.usage);
}
}  // namespace

int run_words(const std::vector<std::string>& words) {
  // Each command starts as a separate run of the program would.
  qv::reset_process_state();
  auto it = words.empty() ? commands().end() : commands().find(words[0]);
  if (it == commands().end()) {
    std::fprintf(stderr, "qvtool: unknown command '%s'\n", words.empty() ? "" : words[0].c_str());
    usage();
    return 2;
  }
  return it->second.run(std::vector<std::string>(words.begin() + 1, words.end()));
}

bool register_command(const Command& cmd) {
  commands()[cmd.name] = cmd;
  return true;
}

std::string shown(const std::string& path) { return qv::EscapedFileName(path); }

bool read_file(const std::string& path, std::string& out) {
  // Files above the limit are refused unread: the readers take many times
  // a text's size.
  const qv::FileRead r = qv::read_regular_file(path, out, qv::max_qvf_bytes());
  if (r == qv::FileRead::TooLarge) {
    std::fprintf(stderr, "qvtool: %s is larger than %llu MiB; such files are not read (setting MaxQvfFileMB)\n",
                 shown(path).c_str(), static_cast<unsigned long long>(qv::max_qvf_bytes() >> 20));
    return false;
  }
  if (r != qv::FileRead::Ok) {
    const int err = errno;
    std::fprintf(stderr, "qvtool: cannot open %s: %s\n", shown(path).c_str(),
                 qv::file_read_failure_text(r, err).c_str());
    return false;
  }
  return true;
}

bool write_file(const std::string& path, std::string_view data) {
  if (path.empty() || path == "-") {
    std::cout.write(data.data(), static_cast<std::streamsize>(data.size()));
    std::cout.flush();
    if (!std::cout) {
      std::fprintf(stderr, "qvtool: cannot write to standard output: %s\n",
                   errno ? std::strerror(errno) : "the output failed");
      return false;
    }
    return true;
  }
  // Files are replaced whole, as the program saves: a failed write keeps
  // the old file, and a link, the mode and the owner stay. Anything but a
  // regular file is refused as the output, as it is as the input: a pipe
  // without a reader would hold the tool for ever. The tool's own streams
  // named as paths (/dev/stdout, /dev/fd/2) are written where they stand.
  std::cout.flush();
  std::string error;
  if (!qv::write_file_replacing(path, data, error)) {
    std::fprintf(stderr, "qvtool: cannot write %s: %s\n", shown(path).c_str(), error.c_str());
    return false;
  }
  return true;
}

std::string output_path(const std::string& path) { return path == "-" ? "/dev/stdout" : path; }

bool binary_output_allowed(const char* command, const std::string& path, const std::string& what) {
  if (path != "-" || !::isatty(STDOUT_FILENO)) return true;
  std::fprintf(stderr, "qvtool %s: %s is not written to a terminal: redirect standard output or name a file\n",
               command, what.c_str());
  return false;
}

int take_rate(const char* command, const std::vector<std::string>& args, size_t& i, int least, int most, int& rate) {
  long long v = 0;
  if (i + 1 >= args.size() || !qv::parse_int_strict(args[i + 1].c_str(), v) || v < least || v > most) {
    std::fprintf(stderr, "qvtool %s: %s takes a whole per cent from %d to %d\n", command, args[i].c_str(), least,
                 most);
    return 2;
  }
  rate = static_cast<int>(v);
  ++i;
  return 0;
}

int take_path(const char* command, const std::string& word, std::string& in, std::string& out) {
  if (in.empty()) {
    in = word;
  } else if (out.empty()) {
    out = word;
  } else {
    std::fprintf(stderr, "qvtool %s: too many arguments\n", command);
    return 2;
  }
  return 0;
}

}  // namespace qvtool

int main(int argc, char** argv) {
  // A file-size limit (ulimit -f) makes a write fail with EFBIG instead of
  // ending the tool without a word: the save then says so and removes its
  // temporary file.
  std::signal(SIGXFSZ, SIG_IGN);
  if (argc < 2 || !std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h")) {
    qvtool::usage();
    return argc < 2 ? 2 : 0;
  }
  if (!std::strcmp(argv[1], "--version")) {
    std::printf("qvtool %s\n", QV_VERSION);
    return 0;
  }
  return qvtool::run_words(std::vector<std::string>(argv + 1, argv + argc));
}
