#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include "tests/read_all.h"

namespace {
using qvtest::read_all;
std::string without_date(const std::string& s) { return std::regex_replace(s, std::regex("\\\\DATE\\([^)]*\\)"), ""); }
int run(const std::string& args, std::string* err = nullptr) {
  const std::string errfile = std::string(QV_TEST_OUT) + "/qvf_tool.err";
  const int rc = std::system((std::string(QVTOOL) + " " + args + " 2>" + errfile).c_str());
  if (err) *err = read_all(errfile);
  return rc;
}
}  // namespace

TEST(QvtoolQvf, WritesTheDocumentBack) {
  const std::string in = std::string(QV_TEST_DATA) + "/qvf/template_47.qvf";
  const std::string out = std::string(QV_TEST_OUT) + "/qvf_tool_out.qvf";
  ASSERT_EQ(run("qvf --long " + in + " " + out), 0);
  EXPECT_EQ(without_date(read_all(out)), without_date(read_all(in)));
}

TEST(QvtoolQvf, ParseFailureExitsNonZero) {
  const std::string bad = std::string(QV_TEST_OUT) + "/qvf_tool_bad.qvf";
  std::ofstream(bad, std::ios::binary) << "\\INFORMATION{}\\SETTING{}\\CONTENT{\\B{\\T(0){\\B{}}}}";
  std::string err;
  EXPECT_NE(run("qvf " + bad + " " + bad + ".out", &err), 0);
  EXPECT_NE(err.find("not readable QVF text (error 2"), std::string::npos) << err;
}
