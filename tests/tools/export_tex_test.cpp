// The TeX exports read back: what qvtool writes as LaTeX, AMS LaTeX (a
// whole document, without the equation's own data) or plain TeX, opened
// again, gives an equation that is written as the same text, and the
// equation that came back holds what the text stated.
#include "tool_runner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string kDir = std::string(QV_TEST_OUT) + "/qvtool-export-tex";

struct Case {
  const char* formats;   // blank-separated: latex amslatex plaintex
  const char* settings;  // the \SETTING block's items
  const char* content;   // the equation's box content
  const char* back;      // must occur in the reopened equation's file; null: no check
  const char* warning = nullptr;  // on the first export's standard error; null: none
  bool settles = true;            // the text written again is the first text
};

// The text a format's writer gives for `in`, written to `out`.
std::string ExportCommand(const std::string& format, const std::string& in, const std::string& out) {
  if (format == "plaintex") return "convert --from qvf --to plaintex " + in + " " + out;
  return "export --to " + format + " --no-own-data " + in + " " + out;
}

std::string OpenCommand(const std::string& format, const std::string& in, const std::string& out) {
  if (format == "plaintex") return "convert --from plaintex --to qvf " + in + " " + out;
  return "open " + in + " " + out;
}

// Without the writer's comment, which names the moment.
std::string WithoutStamp(const std::string& text) {
  std::string out, line;
  for (char c : text) {
    line += c;
    if (c != '\n') continue;
    if (line.rfind("%Translator", 0) != 0) out += line;
    line.clear();
  }
  return out + line;
}

// The file without its line ends (the editor's reader skips them).
std::string OneLine(const std::string& text) {
  std::string out;
  for (char c : text)
    if (c != '\r' && c != '\n') out += c;
  return out;
}

void ExpectFixedPoints(const std::vector<Case>& cases, const std::string& name) {
  std::filesystem::create_directories(kDir);
  struct Run {
    const Case* c;
    std::string format, stem;
  };
  std::vector<Run> runs;
  std::vector<std::string> commands;
  for (const Case& c : cases) {
    std::istringstream formats(c.formats);
    for (std::string format; formats >> format;) {
      const std::string stem = kDir + "/" + name + std::to_string(runs.size());
      std::ofstream(stem + ".qvf", std::ios::binary)
          << "\\INFORMATION{\\CREATOR(Quillvane Win v8.32)\\VERSION(5, 7, 0)}\\SETTING{" << c.settings
          << "}\\CONTENT{\\B{" << c.content << "}}";
      commands.push_back(ExportCommand(format, stem + ".qvf", stem + "-1.tex") + " 2>" + stem + ".err");
      commands.push_back(OpenCommand(format, stem + "-1.tex", stem + "-back.qvf"));
      commands.push_back(ExportCommand(format, stem + "-back.qvf", stem + "-2.tex"));
      runs.push_back({&c, format, stem});
    }
  }
  ASSERT_EQ(qvtest::RunQvtoolBatch(commands, name), std::vector<int>(commands.size(), 0));
  for (const Run& r : runs) {
    const std::string first = WithoutStamp(qvtest::read_all(r.stem + "-1.tex"));
    if (r.c->settles) {
      EXPECT_EQ(WithoutStamp(qvtest::read_all(r.stem + "-2.tex")), first) << r.format << " " << r.c->content;
    }
    const std::string err = qvtest::read_all(r.stem + ".err");
    if (r.c->warning) {
      EXPECT_NE(err.find(r.c->warning), std::string::npos) << r.c->content << ": " << err;
    } else {
      EXPECT_EQ(err, "") << r.format << " " << r.c->content;
    }
    if (!r.c->back) continue;
    const std::string back = OneLine(qvtest::read_all(r.stem + "-back.qvf"));
    EXPECT_NE(back.find(r.c->back), std::string::npos)
        << r.format << " " << r.c->content << " written\n" << first << "came back\n" << back;
  }
}

TEST(QvtoolExportTex, LatexDocumentsOpenBackAsWritten) {
  ExpectFixedPoints(
      {
          // The document class states the equation's size (10.5 pt is
          // written 11pt); it was not read, so the equation came back in
          // the default 12 pt.
          {"latex amslatex", "\\sz(0,2,10.5)", "\\C(abcd)", "\\sz(0,2,11)"},
          {"latex amslatex", "\\sz(0,2,10)", "\\C(x)", "\\sz(0,2,10)"},
          // An italic Greek letter is written \mathit{\alpha}; the reader
          // dropped the italic, so it came back upright. An italic capital
          // is a stated style of its own.
          {"latex amslatex", "", "\\S(57)\\C(1)", "\\B{\\S(57)\\C(1)}"},
          {"latex amslatex", "", "\\S[,,,,,,,4,,](14)\\C(x)", "\\B{\\S[,,,,,,,4,,](14)\\C(x)}"},
          // A label over a long arrow is written in \mbox{\scriptsize $...$};
          // read as a stated size, every piece of it was sized again.
          {"latex", "", "\\T(42,3){\\B{\\C(b)\\S(187)\\C(1)}\\V(31)}", "\\B{\\C(b)\\S(187)\\C(1)}"},
          // A root in the label: its sign states the arrow's size, which the
          // label, set at half of it, wrote as a size of its own.
          {"latex", "", "\\T(42,3){\\B{\\C(b)\\T(12,0){\\B{\\C(y)}\\B{\\C(3)}\\V(0)}}\\V(31)}", nullptr},
      },
      "latexdoc");
}

TEST(QvtoolExportTex, PlainTexReadsBackAsWritten) {
  ExpectFixedPoints(
      {
          // A script on the name of an operator with limits: bare, it read
          // back as a limit under the name.
          {"plaintex", "", "\\C(max)\\T(16){\\B{\\C(x)}}\\C(f)", "\\B{\\C(max)\\T(16){\\B{\\C(x)}}\\C(f)}"},
          {"plaintex", "", "\\C(lim)\\T(15){\\B{\\C(n)}\\B{\\C(2)}}", "\\B{\\C(lim)\\T(15)"},
          // A lone sign took the rest of its row as its operand; a lone
          // large operator was left out without a word.
          {"plaintex", "", "\\L(450,1)\\C(k)\\I(0,1)\\C(x)",
           "\\B{\\T(35,0){\\B{}\\L(450,1)}\\C(k)\\T(30,0){\\B{}\\I(0,1)}\\C(x)}"},
          // Signs whose names are operator or infix words, with accents:
          // the text did not read at all.
          {"plaintex", "", "\\A(2,12){\\S(450)}\\C(u)", "\\A(2,12)}\\C(u)}"},
          {"plaintex", "", "\\A(1,5){\\S(289)}", "\\A(1,5)}", nullptr, false},
          {"plaintex", "", "\\S(450)\\C(u)", "\\B{}\\L(450,1)}\\C(u)}"},
          // A horizontal strut has no word: it is said.
          {"plaintex", "", "\\C(g)\\MSH(3)\\C(i)", nullptr, "horizontal strut", false},
      },
      "plaintex");
}

// A slash through a group is plain TeX's \not over it, with a second pair
// of braces round one character, which alone is the character struck; in
// LaTeX an overlap strikes one sign. Both read back as the template; the
// strokes and contents the formats have no form for are told.
TEST(QvtoolExportTex, StruckGroupsReadBackAsWritten) {
  ExpectFixedPoints(
      {
          {"plaintex", "", "\\T(56){\\B{\\C(ab)}\\V(21)}\\S(187)\\C(c)",
           "\\B{\\T(56){\\B{\\C(ab)}\\V(21)}\\S(187)\\C(c)}"},
          {"plaintex", "", "\\C(a)\\T(56){\\B{\\C(x)}\\V(21)}\\C(b)", "\\B{\\C(a)\\T(56){\\B{\\C(x)}\\V(21)}\\C(b)}"},
          {"plaintex", "", "\\T(56){\\B{\\A(2,12){\\C(x)}}\\V(21)}", "\\B{\\T(56){\\B{\\A(2,12){\\C(x)}}\\V(21)}}"},
          {"plaintex", "", "\\T(56){\\B{}\\V(21)}", "\\B{\\T(56){\\B{}\\V(21)}}"},
          {"plaintex", "", "\\A(4,0){\\C(x)}", "\\B{\\A(4,0){\\C(x)}}"},
          {"plaintex", "", "\\T(56){\\B{\\C(ab)}\\V(23)}", nullptr, "negation", false},
          {"latex amslatex", "", "\\C(a)\\T(56){\\B{\\C(x)}\\V(21)}\\C(b)", "\\B{\\C(a)\\T(56){\\B{\\C(x)}\\V"},
          {"latex amslatex", "", "\\T(56){\\B{\\S(187)}\\V(23)}", "\\B{\\T(56){\\B{\\S(187)}\\V"},
          {"latex amslatex", "", "\\T(56){\\B{\\C(ab)}\\V(21)}", nullptr, "slash through equation", false},
      },
      "struck");
}

}  // namespace
