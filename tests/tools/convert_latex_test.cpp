#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include <sys/wait.h>

namespace {
int RunLatex(const std::string& args, const std::string& err = "/dev/null") {
  int status = std::system((std::string(QVTOOL) + " " + args + " >/dev/null 2>" + err).c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
std::string SlurpFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}
std::string Write(const std::string& name, const std::string& text) {
  std::string path = std::string(QV_TEST_OUT) + "/" + name;
  std::ofstream(path, std::ios::binary) << text;
  return path;
}
}  // namespace

TEST(QvtoolConvertLatex, SegmentsHandOverAndChaining) {
  std::string out = std::string(QV_TEST_OUT) + "/qvtool_latex.out";
  // UTF-8 text is read in the core's code page.
  std::string doc = Write("qvtool_latex.tex", "Caf\xC3\xA9: $a^2$, then $$x^2$$ and \\(\\text{\xC3\xA9}\\).\n");
  ASSERT_EQ(RunLatex("convert --from latex " + doc + " " + out), 0);
  EXPECT_NE(SlurpFile(out).find("\\C(a)\\T(17){\\B{\\C(2)}}"), std::string::npos) << SlurpFile(out);
  // The "$$" segment comes back for the plain-TeX dialect, whose reader
  // takes it, as the document's import does.
  ASSERT_EQ(RunLatex("convert --from latex --segment 2 " + doc + " " + out), 0);
  EXPECT_NE(SlurpFile(out).find("\\C(x)\\T(17){\\B{\\C(2)}}"), std::string::npos) << SlurpFile(out);
  ASSERT_EQ(RunLatex("convert --from latex --segment 3 " + doc + " " + out), 0);
  EXPECT_NE(SlurpFile(out).find("\\u(233)"), std::string::npos) << SlurpFile(out);
  // The document's text has its full settings; the converter's own text
  // stays available.
  EXPECT_NE(SlurpFile(out).find("\\SIZE(0,2,12)"), std::string::npos);
  ASSERT_EQ(RunLatex("convert --from latex --raw " + doc + " " + out), 0);
  EXPECT_NE(SlurpFile(out).find("\\CONTENT\n{\n\\B{\\C(a)\\T(17){\\B{\\C(2)}}}\n}"), std::string::npos) << SlurpFile(out);
  ASSERT_EQ(RunLatex("convert --from latex --to mathml --segment 1 " + doc + " " + out), 0);
  EXPECT_NE(SlurpFile(out).find("<msup>"), std::string::npos) << SlurpFile(out);

  std::string err = std::string(QV_TEST_OUT) + "/qvtool_latex.err";
  EXPECT_EQ(RunLatex("convert --from latex --segment 4 " + doc + " " + out, err), 1);
  EXPECT_EQ(SlurpFile(err), "Error while Importing LaTeX!!\nQvf data is not found from CMlLatex::FindMath.\n");
  EXPECT_EQ(RunLatex("convert --from latex --segment x " + doc + " " + out), 2);
}
