// Characters the equation keeps by their code points, through "qvtool
// convert" to LaTeX: every standard command of LaTeX, amsmath and amssymb
// that the LaTeX reader keeps as a character (TeX Live's own list,
// tests/data/convert/latex/math-commands.tsv) is written back as a command
// and reads back as the same equation; characters read from MathML are
// written with the command TeX names them by, with the package it needs, and
// a character without a standard command is named in a warning.
#include "tool_runner.h"

#include <gtest/gtest.h>

#include "convert/model/mloptions.h"
#include "convert/readers/latex/latexconvert.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

struct ListedCommand {
  std::string name;  // with its backslash
  bool ams;          // defined by amsmath or amssymb (or a file they load), not by LaTeX itself
};

// The commands of the list that take no argument.
std::vector<ListedCommand> CommandsWithoutArguments() {
  std::ifstream in(std::string(QV_TEST_DATA) + "/convert/latex/math-commands.tsv");
  std::vector<ListedCommand> out;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string name, arguments, source;
    std::getline(fields, name, '\t');
    std::getline(fields, arguments, '\t');
    std::getline(fields, source, '\t');
    if (arguments != "0" || name.compare(0, 7, "\\begin{") == 0) continue;
    const bool latex_itself = source == "fontmath.ltx" || source.rfind("latex.ltx", 0) == 0 || source == "TeX primitive";
    out.push_back({name, !latex_itself});
  }
  return out;
}

// The content block of a QVF text, without its line ends.
std::string Content(const std::string& qvf) {
  std::string out;
  for (size_t i = qvf.find("\\CONTENT"); i < qvf.size(); ++i)
    if (qvf[i] != '\r' && qvf[i] != '\n') out += qvf[i];
  return out;
}

// The document's QVF text of a LaTeX text, read here as the tool reads it.
std::string ReadInProcess(const std::string& latex) {
  CMlImportOptions o;
  o.version = 832;
  o.platform = 0;
  std::string qvf, handed;
  bool plain_tex = false;
  return ConvertLatexToQvf(latex, &qvf, &o, &plain_tex, &handed) ? qvf : "";
}

std::string Out(const std::string& name) { return std::string(QV_TEST_OUT) + "/latexchars_" + name; }

}  // namespace

TEST(QvtoolLatexCharacters, StandardCommandsKeptAsCharactersComeBackUnchanged) {
  const std::vector<ListedCommand> commands = CommandsWithoutArguments();
  ASSERT_GT(commands.size(), 600u) << "the list of commands is missing or cut short";
  // The commands the equation keeps as a character by its code point ("\u"
  // in the document's text). The reader in this process picks the
  // candidates, whose own text holds such a character or one of the code
  // page (a tool's start for each of the hundreds would be most of the
  // test); the tool reads each of them, from which on the test takes its
  // road.
  std::vector<size_t> candidates;
  for (size_t i = 0; i < commands.size(); ++i) {
    const std::string content = Content(ReadInProcess("\\[" + commands[i].name + "\\]"));
    if (content.find("\\u") != std::string::npos ||
        std::any_of(content.begin(), content.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
      candidates.push_back(i);
  }
  std::vector<std::string> reads;
  for (size_t i : candidates) {
    qvtest::WriteOut("latexchars_" + std::to_string(i) + ".tex", "\\[" + commands[i].name + "\\]");
    reads.push_back("convert --from latex " + Out(std::to_string(i) + ".tex") + " " + Out(std::to_string(i) + ".qvf"));
  }
  ASSERT_EQ(qvtest::RunQvtoolBatch(reads, "latexchars-read").size(), reads.size());
  std::vector<size_t> kept;
  for (size_t i : candidates)
    if (Content(qvtest::read_all(Out(std::to_string(i) + ".qvf"))).find("\\u") != std::string::npos) kept.push_back(i);
  // The corners, the moustaches, the Maltese cross, the quadruple integral,
  // the yen and the pilcrow ...
  ASSERT_GE(kept.size(), 15u);

  // Written in AMS LaTeX, and in plain LaTeX, which has the commands of
  // LaTeX itself; with the package bit of amsmath and amssymb plain LaTeX
  // writes the others too.
  const std::vector<std::pair<std::string, std::string>> kWriters = {
      {"ams", "--to amslatex"}, {"plain", "--to latex"}, {"plain_ams", "--to latex --packages 0x1"}};
  std::vector<std::string> writes, rereads;
  for (size_t i : kept) {
    const std::string n = std::to_string(i);
    for (const auto& [name, switches] : kWriters) {
      writes.push_back("convert --from qvf " + switches + " " + Out(n + ".qvf") + " " + Out(n + "_" + name + ".tex") +
                       " 2>" + Out(n + "_" + name + ".err"));
      rereads.push_back("convert --from latex " + Out(n + "_" + name + ".tex") + " " + Out(n + "_" + name + ".qvf"));
    }
  }
  ASSERT_EQ(qvtest::RunQvtoolBatch(writes, "latexchars-write").size(), writes.size());
  ASSERT_EQ(qvtest::RunQvtoolBatch(rereads, "latexchars-reread").size(), rereads.size());

  for (size_t i : kept) {
    const ListedCommand& c = commands[i];
    const std::string n = std::to_string(i);
    const std::string first = Content(qvtest::read_all(Out(n + ".qvf")));
    const std::string ams = qvtest::read_all(Out(n + "_ams.tex"));
    EXPECT_EQ(qvtest::read_all(Out(n + "_ams.err")), "") << c.name << " in AMS LaTeX: " << ams;
    EXPECT_EQ(Content(qvtest::read_all(Out(n + "_ams.qvf"))), first) << c.name << " in AMS LaTeX: " << ams;
    EXPECT_EQ(qvtest::read_all(Out(n + "_plain_ams.tex")), ams) << c.name;
    const std::string plain = qvtest::read_all(Out(n + "_plain.tex"));
    const std::string said = qvtest::read_all(Out(n + "_plain.err"));
    if (!c.ams) {
      EXPECT_EQ(said, "") << c.name << " in LaTeX: " << plain;
      EXPECT_EQ(Content(qvtest::read_all(Out(n + "_plain.qvf"))), first) << c.name << " in LaTeX: " << plain;
    } else if (said != "") {
      // Not written without the packages, and the warning says which.
      EXPECT_NE(said.find("The Unicode was not converted"), std::string::npos) << c.name << ": " << said;
      EXPECT_NE(said.find("AMS-Latex"), std::string::npos) << c.name << ": " << said;
    }
  }
}

// A character read from MathML has the standard command TeX names it by,
// which AMS LaTeX and MediaWiki TeX write; plain LaTeX writes those of
// LaTeX itself and names the others with the package. One without a
// standard command (a double contour integral, which only other packages
// have; a Cyrillic letter; an emoji) is named in a warning in every flavour.
TEST(QvtoolLatexCharacters, CharactersReadFromMathMLAreWrittenWithTheirCommands) {
  struct Case {
    const char* character;  // UTF-8
    const char* ams;        // the command AMS LaTeX writes; "" for none
    const char* plain;      // the command plain LaTeX writes; "" for none
    const char* mediawiki;  // the command MediaWiki TeX writes; "" for none
    const char* warning;    // what plain LaTeX's warning says; "" for none
  };
  const Case kCases[] = {
      {"\xE2\x9C\xA0", "\\maltese", "", "", "U+2720  Please use AMS-Latex."},         // ✠
      {"\xE2\x8C\x9C", "\\ulcorner", "", "\\ulcorner", "U+231C  Please use AMS-Latex."},  // ⌜
      {"\xE2\x8C\x9F", "\\lrcorner", "", "\\lrcorner", "U+231F  Please use AMS-Latex."},  // ⌟
      {"\xE2\xA8\x8C", "\\iiiint", "", "\\iiiint", "U+2A0C  Please use AMS-Latex."},      // ⨌
      {"\xE2\x89\x82", "\\eqsim", "", "\\eqsim", "U+2242  Please use AMS-Latex."},        // ≂
      {"\xE2\x8E\xB0", "\\lmoustache", "\\lmoustache", "", ""},                           // ⎰
      {"\xE2\x9F\xAE", "\\lgroup", "\\lgroup", "", ""},                                   // ⟮
      {"\xE2\x8E\xAA", "\\bracevert", "\\bracevert", "", ""},                             // ⎪
      {"\xC2\xA5", "\\yen", "", "", "165  Please use AMS-Latex,textcomp."},              // ¥
      {"\xE2\x88\xAF", "", "", "", "\\oiint  Please use txfonts,pxfonts,wasysym."},       // ∯
      {"\xD0\x96", "", "", "", "U+0416"},                                                 // Ж
      {"\xF0\x9F\x98\x80", "", "", "", "U+1F600"},                                        // 😀
  };
  std::vector<std::string> commands;
  for (size_t i = 0; i < std::size(kCases); ++i) {
    const std::string n = std::to_string(i);
    qvtest::WriteOut("latexchars_mml" + n + ".mml", std::string("<math xmlns=\"http://www.w3.org/1998/Math/MathML\">"
                                                                "<mi>x</mi><mo>") +
                                                        kCases[i].character + "</mo><mi>y</mi></math>");
    for (const char* to : {"amslatex", "latex", "mediawiki"})
      commands.push_back(std::string("convert --from mathml --to ") + to + " " + Out("mml" + n + ".mml") + " " +
                         Out("mml" + n + "." + to) + " 2>" + Out("mml" + n + "_" + to + ".err"));
  }
  const std::vector<int> status = qvtest::RunQvtoolBatch(commands, "latexchars-mathml");
  ASSERT_EQ(status.size(), commands.size());
  for (int s : status) EXPECT_EQ(s, 0);
  for (size_t i = 0; i < std::size(kCases); ++i) {
    const Case& c = kCases[i];
    const std::string n = std::to_string(i);
    const std::map<std::string, std::string> expected = {{"amslatex", c.ams}, {"latex", c.plain}, {"mediawiki", c.mediawiki}};
    for (const auto& [to, command] : expected) {
      const std::string text = qvtest::read_all(Out("mml" + n + "." + to));
      const std::string said = qvtest::read_all(Out("mml" + n + "_" + to + ".err"));
      // The letters around stay, and the character is its command or is
      // named: never dropped without a word.
      EXPECT_NE(text.find('x'), std::string::npos) << c.character << " to " << to << ": " << text;
      if (!command.empty()) {
        EXPECT_NE(text.find(command + " "), std::string::npos) << c.character << " to " << to << ": " << text;
        EXPECT_EQ(said, "") << c.character << " to " << to;
      } else {
        EXPECT_NE(said.find("was not converted"), std::string::npos) << c.character << " to " << to << ": " << text;
      }
    }
    if (*c.warning) {
      EXPECT_NE(qvtest::read_all(Out("mml" + n + "_latex.err")).find(c.warning), std::string::npos)
            << c.character << ": " << qvtest::read_all(Out("mml" + n + "_latex.err"));
    }
  }
}
