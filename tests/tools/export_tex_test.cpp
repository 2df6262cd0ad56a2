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
      commands.push_back(ExportCommand(format, stem + ".qvf", stem + "-1.tex"));
      commands.push_back(OpenCommand(format, stem + "-1.tex", stem + "-back.qvf"));
      commands.push_back(ExportCommand(format, stem + "-back.qvf", stem + "-2.tex"));
      runs.push_back({&c, format, stem});
    }
  }
  ASSERT_EQ(qvtest::RunQvtoolBatch(commands, name), std::vector<int>(commands.size(), 0));
  for (const Run& r : runs) {
    const std::string first = WithoutStamp(qvtest::Slurp(r.stem + "-1.tex"));
    EXPECT_EQ(WithoutStamp(qvtest::Slurp(r.stem + "-2.tex")), first) << r.format << " " << r.c->content;
    if (!r.c->back) continue;
    const std::string back = OneLine(qvtest::Slurp(r.stem + "-back.qvf"));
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

}  // namespace
