#include "tool_runner.h"

#include "tests/symbol_names.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include <sys/wait.h>

namespace {
int RunLatex(const std::string& args, const std::string& err = "/dev/null") {
  return qvtest::RunQvtool(args, ">/dev/null 2>" + err);
}
}  // namespace

TEST(QvtoolConvertLatex, SegmentsHandOverAndChaining) {
  std::string out = std::string(QV_TEST_OUT) + "/qvtool_latex.out";
  // UTF-8 text is read in the core's code page.
  std::string doc = qvtest::WriteOut("qvtool_latex.tex", "Caf\xC3\xA9: $a^2$, then $$x^2$$ and \\(\\text{\xC3\xA9}\\).\n");
  ASSERT_EQ(RunLatex("convert --from latex " + doc + " " + out), 0);
  EXPECT_NE(qvtest::read_all(out).find("\\C(a)\\T(17){\\B{\\C(2)}}"), std::string::npos) << qvtest::read_all(out);
  // The "$$" segment comes back for the plain-TeX dialect, whose reader
  // takes it, as the document's import does.
  ASSERT_EQ(RunLatex("convert --from latex --segment 2 " + doc + " " + out), 0);
  EXPECT_NE(qvtest::read_all(out).find("\\C(x)\\T(17){\\B{\\C(2)}}"), std::string::npos) << qvtest::read_all(out);
  ASSERT_EQ(RunLatex("convert --from latex --segment 3 " + doc + " " + out), 0);
  EXPECT_NE(qvtest::read_all(out).find("\\u[,,,7,,,012,1,,](233)"), std::string::npos)
      << qvtest::read_all(out);  // text style
  // The document's text has its full settings; the converter's own text
  // stays available.
  EXPECT_NE(qvtest::read_all(out).find("\\SIZE(0,2,12)"), std::string::npos);
  ASSERT_EQ(RunLatex("convert --from latex --raw " + doc + " " + out), 0);
  EXPECT_NE(qvtest::read_all(out).find("\\CONTENT\n{\n\\B{\\C(a)\\T(17){\\B{\\C(2)}}}\n}"), std::string::npos)
      << qvtest::read_all(out);
  ASSERT_EQ(RunLatex("convert --from latex --to mathml --segment 1 " + doc + " " + out), 0);
  EXPECT_NE(qvtest::read_all(out).find("<msup>"), std::string::npos) << qvtest::read_all(out);

  std::string err = std::string(QV_TEST_OUT) + "/qvtool_latex.err";
  EXPECT_EQ(RunLatex("convert --from latex --segment 4 " + doc + " " + out, err), 1);
  // The program's message, then the file it failed on.
  EXPECT_EQ(qvtest::read_all(err), "Error while Importing LaTeX!!\nQvf data is not found from CMlLatex::FindMath.\n"
                                   "qvtool convert: no equation could be read from " + doc + "\n");
  EXPECT_EQ(RunLatex("convert --from latex --segment x " + doc + " " + out), 2);
}

// A LaTeX file in UTF-8 holds characters the code page lacks: each reads as
// the symbol the character table gives it (the less-or-equal sign, the
// minus, the arrow), or stays itself (a Cyrillic letter), in a formula, in
// text, in a fence and in a "$$" segment, which the plain-TeX dialect reads;
// none of them is a "?".
TEST(QvtoolConvertLatex, CharactersTheCodePageLacksReadAsTheirSymbolsOrThemselves) {
  const auto s = [](const char* name) { return "\\S(" + std::to_string(qvtest::symbol_code(name)) + ")"; };
  const struct {
    const char* latex;
    std::string content;
  } kCases[] = {
      {"a\xE2\x89\xA4" "b\xE2\x88\x92" "c", "\\C(a)" + s("\\leq") + "\\C(b)" + s("\\minus") + "\\C(c)"},
      {"f : X \xE2\x86\x92 Y", "\\C(f)\\C(:)\\C(X)" + s("\\rightarrow") + "\\C(Y)"},
      {"\xCE\xB1+\xCE\xB2", "\\S[,,,,,,,1,,](57)" + s("\\plus") + "\\S[,,,,,,,1,,](81)"},
      {"\xD0\xB6x", "\\u[,,,,,,,1,,](1078)\\C(x)"},
      {"\\text{\xD0\xB6 \xE2\x89\xA4}", "\\u[,,,7,,,012,1,,](1078)\\C[,,,7,,,012,1,,]( )\\u[,,,7,,,012,1,,](8804)"},
      {"\\left\xE2\x9F\xA8x\\right\xE2\x9F\xA9", "\\T(0,3){\\B{\\C(x)}\\V[,,,,,,012,,,](9)\\V[,,,,,,012,,,](10)}"},
      {"$$a\xE2\x89\xA4" "b$$", "\\C(a)" + s("\\leq") + "\\C(b)"},
  };
  const std::string out = std::string(QV_TEST_OUT) + "/qvtool_latex_chars.qvf";
  for (const auto& c : kCases) {
    const std::string in = qvtest::WriteOut("qvtool_latex_chars.tex", c.latex);
    ASSERT_EQ(RunLatex("convert --from latex " + in + " " + out), 0) << c.latex;
    const std::string qvf = qvtest::read_all(out);
    EXPECT_NE(qvf.find("\\B{" + c.content + "}"), std::string::npos) << c.latex << "\n" << qvf;
    EXPECT_EQ(qvf.find("\\C(?)"), std::string::npos) << c.latex << "\n" << qvf;
  }
}
