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

namespace {
// A document of the program's own header around `content`.
std::string document_with(const std::string& content) {
  return "\\INFORMATION{\\CREATOR(Quillvane Win v8.32)\\VERSION(5,7,0)}\\SETTING{\\SIZE(0,2,12)\\SIZE(1,1,50)"
         "\\SIZE(2,1,35)}\\CONTENT{" +
         content + "}";
}
std::string column_of(int cells) {
  std::string c = "\\R(1,0){";
  for (int i = 0; i < cells; ++i) c += "\\B{\\C(x)}";
  return c + "}";
}
}  // namespace

// A matrix holding more cells than its header gives is refused with both
// counts on every route that reads it: the editor's (qvf, render, export,
// open) and the text conversions'. None keeps the header's cells alone.
TEST(QvtoolQvf, AMatrixHoldingMoreCellsThanItsHeaderIsRefusedWithTheCounts) {
  struct Case {
    const char* name;
    std::string columns;
    const char* counts;
  } cases[] = {
      {"rows", column_of(33) + column_of(33), "holds 66 cells in 2 columns where its header gives 2 rows and 2 columns"},
      {"cols", column_of(2) + column_of(2) + column_of(2),
       "holds 6 cells in 3 columns where its header gives 2 rows and 2 columns"},
  };
  for (const Case& c : cases) {
    const std::string in = std::string(QV_TEST_OUT) + "/matrix_" + c.name + ".qvf";
    std::ofstream(in, std::ios::binary) << document_with("\\B{\\T(47,2,2,0,1){" + c.columns + "}}");
    const std::string out = in + ".out";
    for (const std::string& command :
         {"qvf " + in + " " + out, "render " + in + " " + out, "export --to png " + in + " " + out,
          "open " + in + " " + out, "convert --to mathml " + in, "convert --to latex-body " + in,
          "convert --to asciimath " + in, "convert --to speech " + in, "convert --to plaintex " + in}) {
      std::string err;
      EXPECT_NE(run(command, &err), 0) << command;
      EXPECT_NE(err.find(c.counts), std::string::npos) << command << ": " << err;
    }
  }
}

// Parts of another version (a template, an item, a symbol the program does
// not know) are named on the editor's routes, as the conversions name them,
// and what a template's boxes hold is kept.
TEST(QvtoolQvf, PartsOfAnotherVersionAreNamedAndTheirBoxesKept) {
  const std::string in = std::string(QV_TEST_OUT) + "/other_version.qvf";
  std::ofstream(in, std::ios::binary) << document_with(
      "\\B{\\C(a)\\T(9999){\\B{\\C(x)}}\\ZZ(1){\\B{}}\\S(99999)\\C(b)}");
  const std::string out = std::string(QV_TEST_OUT) + "/other_version.out";
  const char* said[] = {"template this version does not know (number 9999)", "(\\ZZ)", "(number 99999)"};
  for (const std::string& command : {"qvf " + in + " " + out + ".qvf", "render " + in + " " + out + ".png",
                                     "export --to svg " + in + " " + out + ".svg", "open " + in + " " + out + ".2.qvf",
                                     "convert --to plaintex " + in}) {
    std::string err;
    EXPECT_EQ(run(command, &err), 0) << command << ": " << err;
    for (const char* s : said) EXPECT_NE(err.find(s), std::string::npos) << command << " " << s << ": " << err;
  }
  // The template's x stands between a and b.
  const std::string written = read_all(out + ".qvf");
  EXPECT_NE(written.find("\\C(a)\\B{\\C(x)}"), std::string::npos) << written;
}
