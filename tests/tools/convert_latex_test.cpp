#include "tool_runner.h"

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
