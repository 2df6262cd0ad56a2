// What a reader of qvtool convert warns of (a command it ignored, a tag it
// does not know) reaches the user whatever the conversion writes: the
// writer's own conversion starts by clearing the collector the reader
// filled.
#include "tests/tools/tool_runner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The targets "qvtool convert --help" lists after "--to".
std::vector<std::string> ConvertTargets(const std::string& dir) {
  const std::string help = dir + "/help.txt";
  if (qvtest::RunQvtool("convert --help", ">" + help) != 0) return {};
  const std::string text = qvtest::read_all(help);
  const size_t at = text.find("--to ");
  if (at == std::string::npos) return {};
  std::istringstream names(text.substr(at + 5, text.find(' ', at + 5) - at - 5));
  std::vector<std::string> targets;
  for (std::string name; std::getline(names, name, '|');) targets.push_back(name);
  return targets;
}

size_t Occurrences(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

TEST(QvtoolConvertWarnings, EveryTargetGivesTheReadersWarningsOnce) {
  const std::string dir = std::string(QV_TEST_OUT) + "/qvtool-reader-warnings";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::vector<std::string> targets = ConvertTargets(dir);
  ASSERT_GE(targets.size(), 8u) << "no list of targets in convert --help";
  struct Source {
    std::string from, file, text;
    std::string warned;  // the name each warning names
  };
  const std::vector<Source> sources = {
      {"latex", "in.tex", "$a+\\nosuchcommand{b}$", "\\nosuchcommand"},
      {"mathml", "in.mml", "<math><mi>a</mi><mnosuchtag>x</mnosuchtag></math>", "mnosuchtag"},
  };
  std::vector<std::string> commands, errors;
  for (const Source& s : sources) {
    qvtest::write_all(dir + "/" + s.file, s.text);
    for (const std::string& to : targets) {
      const std::string stem = dir + "/" + s.from + "-" + to;
      commands.push_back("convert --from " + s.from + " --to " + to + " " + dir + "/" + s.file + " " + stem +
                         ".out 2>" + stem + ".err");
      errors.push_back(stem + ".err");
    }
  }
  const std::vector<int> status = qvtest::RunQvtoolBatch(commands, "qvtool-reader-warnings");
  ASSERT_EQ(status.size(), commands.size());
  size_t i = 0;
  for (const Source& s : sources)
    for (const std::string& to : targets) {
      EXPECT_EQ(status[i], 0) << commands[i];
      const std::string said = qvtest::read_all(errors[i]);
      EXPECT_EQ(Occurrences(said, s.warned), 1u) << s.from << " to " << to << ": " << said;
      ++i;
    }
}

}  // namespace
