#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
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
  EXPECT_NE(RunQvtool("convert --to nosuchformat " + in + " " + out), 0);
  EXPECT_NE(RunQvtool("convert --to mathml " + std::string(QV_TEST_DATA) + "/convert/qvf/missing.qvf " + out), 0);
}

TEST(QvtoolConvert, WhatTheQvfCommandWritesConverts) {
  // Every corpus file that converts also converts once the QVF command has
  // written it back in its default settings form, which may use the other
  // keyword form; the escapes of kw_C and the compact keywords read as well.
  std::string dir = std::string(QV_TEST_DATA) + "/qvf";
  std::string out = std::string(QV_TEST_OUT) + "/qvtool_roundtrip";
  int converted = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    std::string in = entry.path().string();
    if (entry.path().extension() != ".qvf") continue;
    std::string name = entry.path().filename().string();
    if (RunQvtool("convert --to mathml " + in + " " + out + ".xml") != 0) {
      EXPECT_EQ(name, "kw_SP.qvf");  // a space kind outside the table: refused
      continue;
    }
    ++converted;
    ASSERT_EQ(RunQvtool("qvf " + in + " " + out + ".qvf"), 0) << name;
    EXPECT_EQ(RunQvtool("convert --to mathml " + out + ".qvf " + out + ".xml"), 0) << name;
  }
  EXPECT_GT(converted, 100);
}

TEST(QvtoolConvert, TextTargetsAndTheirSwitches) {
  std::string in = std::string(QV_TEST_DATA) + "/convert/qvf/simple.qvf";
  std::string out = std::string(QV_TEST_OUT) + "/qvtool_text";
  ASSERT_EQ(RunQvtool("convert --to latex --document --packages 0x3 --line-end crlf " + in + " " + out), 0);
  std::string doc = Slurp(out);
  EXPECT_EQ(doc.rfind("\\documentclass[12pt]{article}\r\n\\usepackage{amsmath}\r\n", 0), 0u) << doc;
  EXPECT_NE(doc.find("\\end{document}\r\n"), std::string::npos) << doc;
  ASSERT_EQ(RunQvtool("convert --to mediawiki --document " + in + " " + out), 0);
  EXPECT_EQ(Slurp(out).rfind("<math>\n", 0), 0u);
  ASSERT_EQ(RunQvtool("convert --to asciimath --delimiter 1 " + in + " " + out), 0);
  EXPECT_EQ(Slurp(out).front(), '`');
  ASSERT_EQ(RunQvtool("convert --to speech --dash-between " + in + " " + out), 0);
  EXPECT_EQ(Slurp(out), "x equals 2 alpha\n");
  for (const char* bad : {"--to latex --packages 0x1000", "--to latex --line-end nl", "--to asciimath --delimiter 4"})
    EXPECT_EQ(RunQvtool(std::string("convert ") + bad + " " + in + " " + out), 2 << 8) << bad;
}

TEST(QvtoolConvert, WrittenLatexReadsBack) {
  // The LaTeX documents the writer makes are read by the LaTeX reader.
  std::string out = std::string(QV_TEST_OUT) + "/qvtool_latex_back";
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(std::string(QV_TEST_DATA) + "/qvf")) {
    if (entry.path().extension() != ".qvf") continue;
    std::string name = entry.path().filename().string();
    if (RunQvtool("convert --to latex --document " + entry.path().string() + " " + out + ".tex") != 0) continue;
    ++files;
    EXPECT_EQ(RunQvtool("convert --from latex " + out + ".tex " + out + ".qvf"), 0) << name;
  }
  EXPECT_GT(files, 100);
}
