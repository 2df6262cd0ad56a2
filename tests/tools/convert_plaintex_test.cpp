// qvtool convert with the plain-TeX dialect: a corpus equation written as
// the dialect reads back into a document that writes the same text.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include <sys/wait.h>

namespace {
int RunTool(const std::string& args, const std::string& err = "/dev/null") {
  int status = std::system((std::string(QVTOOL) + " " + args + " >/dev/null 2>" + err).c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
std::string Slurp(const std::string& path) {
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

TEST(QvtoolConvertPlainTex, WritesAndReadsBack) {
  const std::string out = std::string(QV_TEST_OUT);
  const std::string fixture = std::string(QV_TEST_DATA) + "/templates/radicals.qvf";
  ASSERT_EQ(RunTool("convert --to plaintex " + fixture + " " + out + "/pt1.tex"), 0);
  const std::string first = Slurp(out + "/pt1.tex");
  EXPECT_NE(first.find("\\root{3}\\of{x}"), std::string::npos) << first;
  ASSERT_EQ(RunTool("convert --to plaintex --bracket-roots " + fixture + " " + out + "/pt2.tex"), 0);
  EXPECT_NE(Slurp(out + "/pt2.tex").find("\\sqrt[3]{x}"), std::string::npos);
  // The dialect's text reads into a document, which writes the same text.
  ASSERT_EQ(RunTool("convert --from plaintex " + out + "/pt1.tex " + out + "/pt1.qvf"), 0);
  EXPECT_NE(Slurp(out + "/pt1.qvf").find("\\CONTENT"), std::string::npos);
  ASSERT_EQ(RunTool("convert --to plaintex " + out + "/pt1.qvf " + out + "/pt3.tex"), 0);
  EXPECT_EQ(Slurp(out + "/pt3.tex"), first);

  const std::string bad = Write("pt_bad.tex", "no dollars here");
  const std::string err = out + "/pt_bad.err";
  EXPECT_EQ(RunTool("convert --from plaintex " + bad + " " + out + "/pt_bad.qvf", err), 1);
  EXPECT_NE(Slurp(err).find("plain-TeX"), std::string::npos);
}
