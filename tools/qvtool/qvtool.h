// Subcommand registry of the developers' driver.
#pragma once

#include <string>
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

// Reads a whole file as bytes; false (with a message on stderr) on failure.
bool read_file(const std::string& path, std::string& out);
// Writes bytes to a file, or to standard output for "-" or an empty path.
bool write_file(const std::string& path, const std::string& data);

}  // namespace qvtool

#define QVTOOL_CONCAT2(a, b) a##b
#define QVTOOL_CONCAT(a, b) QVTOOL_CONCAT2(a, b)
#define QVTOOL_COMMAND(name, usage, fn) \
  static const bool QVTOOL_CONCAT(qvtool_reg_, __LINE__) = ::qvtool::register_command({name, usage, fn})
