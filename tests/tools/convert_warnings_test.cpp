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

// qvtool open of another program's text says what its reader left out, as
// File Open does (the file, then the warnings), by the open handler's way
// and by File Open's filters; the equation is written all the same, and a
// clean file says nothing.
TEST(QvtoolOpenWarnings, TextFilesSayWhatTheirReaderLeftOut) {
  const std::string dir = std::string(QV_TEST_OUT) + "/qvtool-open-warnings";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::string math = "<math><mi>x</mi></math>";
  struct Case {
    std::string file, text, filter;  // filter: "" for the open handler's way
    std::string said;                // the warning lines; "" for none
  };
  const std::vector<Case> cases = {
      {"unknown.tex", "$\\nosuchcommand{a}+b$", "", "The Command was kept as its letters : \\nosuchcommand"},
      {"unknown.tex", "$\\nosuchcommand{a}+b$", "--filter 10 ", "The Command was kept as its letters : \\nosuchcommand"},
      {"ends.tex", "$\\begin{matrix} a & b \\end{pmatrix}$", "",
       "The environment was closed by an \\end of another name : \\begin{matrix} ... \\end{pmatrix}"},
      {"rows.tex", "$\\begin{pmatrix}1\\\\[1ex]2\\end{pmatrix}$", "--filter 10 ", "The Command was left out : \\\\[1ex]"},
      {"tag.mml", "<math><mi>a</mi><mnosuchtag>x</mnosuchtag></math>", "",
       "The Tag is not supported. Ignored. : mnosuchtag"},
      {"two.html", "<html><body><p>" + math + "</p><p>" + math + "</p></body></html>", "--filter 9 ",
       "The text holds 2 formulas; only the first was read. : 1 formula left out"},
      {"clean.tex", "$a+b$", "", ""},
  };
  std::vector<std::string> commands;
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    qvtest::write_all(dir + "/" + c.file, c.text);
    const std::string stem = dir + "/" + std::to_string(i);
    commands.push_back("open " + c.filter + dir + "/" + c.file + " " + stem + ".qvf 2>" + stem + ".err");
  }
  const std::vector<int> status = qvtest::RunQvtoolBatch(commands, "qvtool-open-warnings");
  ASSERT_EQ(status.size(), commands.size());
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    const std::string stem = dir + "/" + std::to_string(i);
    EXPECT_EQ(status[i], 0) << commands[i];
    EXPECT_NE(qvtest::read_all(stem + ".qvf").find("\\CONTENT"), std::string::npos) << commands[i];
    EXPECT_EQ(qvtest::read_all(stem + ".err"), c.said.empty() ? "" : dir + "/" + c.file + "\n\n" + c.said + "\n")
        << commands[i];
  }
}

}  // namespace

// The equation has no sans-serif Greek letters: a bold one (U+1D756, or a
// Greek letter in a sans-serif mathvariant) is read as the bold serif
// letter, and every reader it comes in by says so, naming the character.
TEST(QvtoolConvertWarnings, SansSerifGreekIsSaidWhereItIsSetSerif) {
  const std::string dir = std::string(QV_TEST_OUT) + "/qvtool-sans-greek";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const struct {
    const char* from;
    const char* text;
    const char* named;
  } kSources[] = {
      {"mathml", "<math><mi>\xF0\x9D\x9D\x96</mi></math>", "U+1D756"},              // bold capital alpha
      {"mathml", "<math><mi>&#x1D770;</mi></math>", "U+1D770"},                        // bold small alpha
      {"mathml", "<math><mi>&#x1D790;</mi></math>", "U+1D790"},                        // bold italic capital alpha
      {"mathml", "<math><mi mathvariant=\"bold-sans-serif\">&#x3B1;</mi></math>", "U+03B1"},
      {"latex", "$\xF0\x9D\x9D\x96$", "U+1D756"},
      {"asciimath", "\xF0\x9D\x9D\x96", "U+1D756"},
  };
  std::vector<std::string> commands, errors, outs;
  for (const auto& s : kSources) {
    const std::string stem = dir + "/" + std::to_string(commands.size());
    qvtest::write_all(stem + ".in", s.text);
    commands.push_back(std::string("convert --from ") + s.from + " --to mathml " + stem + ".in " + stem + ".out 2>" +
                       stem + ".err");
    errors.push_back(stem + ".err");
    outs.push_back(stem + ".out");
  }
  const std::vector<int> status = qvtest::RunQvtoolBatch(commands, "qvtool-sans-greek");
  ASSERT_EQ(status.size(), commands.size());
  for (size_t i = 0; i < commands.size(); ++i) {
    EXPECT_EQ(status[i], 0) << commands[i];
    const std::string said = qvtest::read_all(errors[i]);
    EXPECT_NE(said.find("sans-serif Greek letter"), std::string::npos) << commands[i] << ": " << said;
    EXPECT_NE(said.find(kSources[i].named), std::string::npos) << commands[i] << ": " << said;
    EXPECT_NE(qvtest::read_all(outs[i]).find("\"bold"), std::string::npos) << qvtest::read_all(outs[i]);
  }
  // The bold serif letters are what they are, without a word.
  qvtest::write_all(dir + "/serif.mml", "<math><mi>&#x1D6C2;</mi><mi mathvariant=\"bold\">&#x3B1;</mi></math>");
  ASSERT_EQ(qvtest::RunQvtool("convert --from mathml --to mathml " + dir + "/serif.mml " + dir + "/serif.out",
                              "2>" + dir + "/serif.err"),
            0);
  EXPECT_EQ(qvtest::read_all(dir + "/serif.err"), "");
}
