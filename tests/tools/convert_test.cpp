#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {
int RunQvtool(const std::string& args) { return std::system((std::string(QVTOOL) + " " + args + " >/dev/null 2>&1").c_str()); }
std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}
}  // namespace

TEST(QvtoolConvert, MathMLAndPage) {
  std::string in = std::string(QV_TEST_DATA) + "/convert/qvf/simple.qvf";
  std::string out = std::string(QV_TEST_OUT) + "/qvtool_convert.xml";
  ASSERT_EQ(RunQvtool("convert --to mathml " + in + " " + out), 0);
  EXPECT_EQ(Slurp(out).rfind("<math><semantics><mstyle mathsize=\"12.0pt\">", 0), 0u);
  ASSERT_EQ(RunQvtool("convert --to xhtml " + in + " " + out), 0);
  EXPECT_EQ(Slurp(out).rfind("<!DOCTYPE html PUBLIC", 0), 0u);
  EXPECT_NE(RunQvtool("convert --to latex " + in + " " + out), 0);
  EXPECT_NE(RunQvtool("convert --to mathml " + std::string(QV_TEST_DATA) + "/convert/qvf/missing.qvf " + out), 0);
}
