// Subcommand registry of the developers' driver.
#pragma once

#include <cstdio>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace qvtool {

using Handler = int (*)(const std::vector<std::string>& args);

struct Command {
  const char* name;
  const char* usage;  // one line, shown by "qvtool --help"
  Handler run;
};

// Runs the subcommand named by words[0] with the rest as its arguments;
// answers its exit status (2 for an unknown command).
int run_words(const std::vector<std::string>& words);

// Registers a subcommand; used through QVTOOL_COMMAND at namespace scope.
bool register_command(const Command& cmd);

// A file name as the tool's output names it: on one line, whatever it
// holds (qv::EscapedFileName), so that it cannot forge a line of output.
std::string shown(const std::string& path);

// Reads a whole file as bytes; false (with a message on stderr) on failure.
bool read_file(const std::string& path, std::string& out);
// Writes bytes to a file, or to standard output for "-" or an empty path.
bool write_file(const std::string& path, std::string_view data);

// An output path as the program's writers, which take only paths, take it:
// "-" (standard output) becomes the path of the tool's own standard output,
// which the safe save writes where it stands; any other path is itself.
std::string output_path(const std::string& path);
// False, after a message naming `what` (a format, "a PNG picture"), when
// `path` is "-" and standard output is a terminal: a picture's bytes would
// only garble it. A file or a pipe there takes them.
bool binary_output_allowed(const char* command, const std::string& path, const std::string& what);

// An option of a format of "convert" or "export" (without the leading
// dashes); the usage text shows its help.
struct FormatFlag {
  const char* name;
  bool takes_value;
  const char* help;  // e.g. "MASK  LaTeX package bits"
};

// The usage lines of the options of every format in `formats` (a map from
// the format's name to a record with its `flags`).
template <class Formats>
std::string format_flags_usage(const Formats& formats) {
  std::string text;
  for (auto& [name, f] : formats)
    for (auto& flag : f.flags) text += "  --" + std::string(flag.name) + " " + flag.help + "  (" + name + ")\n";
  return text;
}

// Takes the format option args[i] ("--NAME", or "--NAME=VALUE" where
// `equals` allows it) into `values`, its value from the next word for an
// option that takes one (i moves past it). 0, or the exit status after a
// message: the usage text follows an unknown option.
template <class Formats>
int take_format_flag(const char* command, const Formats& formats, const std::vector<std::string>& args, size_t& i,
                     bool equals, const std::string& usage, std::map<std::string, std::string>& values) {
  std::string name = args[i].substr(2), value = "1";
  const size_t eq = equals ? name.find('=') : std::string::npos;
  if (eq != std::string::npos) {
    value = name.substr(eq + 1);
    name.erase(eq);
  }
  const FormatFlag* flag = nullptr;
  for (auto& [key, f] : formats)
    for (auto& candidate : f.flags)
      if (!flag && name == candidate.name) flag = &candidate;
  if (!flag) {
    std::fprintf(stderr, "qvtool %s: unknown option --%s\n%s", command, name.c_str(), usage.c_str());
    return 2;
  }
  if (flag->takes_value && eq == std::string::npos) {
    if (i + 1 >= args.size()) {
      std::fprintf(stderr, "qvtool %s: --%s needs a value\n", command, name.c_str());
      return 2;
    }
    value = args[++i];
  }
  values[name] = value;
  return 0;
}

// The view rates (per cent) the commands that lay an equation out for the
// screen take: render and font.
constexpr int kMinViewRate = 10, kMaxViewRate = 3200;

// Takes the value of the option args[i] ("--rate"; i moves past its
// value) into `rate`: a whole per cent from `least` to `most`, the one
// form every command takes. 0, or 2 after a message naming the range.
int take_rate(const char* command, const std::vector<std::string>& args, size_t& i, int least, int most, int& rate);

// Takes a word that is no option as IN, then as OUT. 0, or 2 after a
// message for a third.
int take_path(const char* command, const std::string& word, std::string& in, std::string& out);

}  // namespace qvtool

#define QVTOOL_CONCAT2(a, b) a##b
#define QVTOOL_CONCAT(a, b) QVTOOL_CONCAT2(a, b)
#define QVTOOL_COMMAND(name, usage, fn) \
  static const bool QVTOOL_CONCAT(qvtool_reg_, __COUNTER__) = ::qvtool::register_command({name, usage, fn})
