#include "tool_runner.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

int Qvtool(const std::string& args) { return qvtest::RunQvtool(args); }

std::string Fixture(const char* name) { return std::string(QV_TEST_DATA) + "/layout/" + name + ".qvf"; }

}  // namespace

TEST(QvtoolRender, DrawsAnEquationIntoAPng) {
  const std::string out = std::string(QV_TEST_OUT) + "/qvtool-render.png";
  std::filesystem::remove(out);
  ASSERT_EQ(Qvtool("render " + Fixture("characters") + " " + out), 0);
  std::ifstream png(out, std::ios::binary);
  char sig[8] = {};
  png.read(sig, 8);
  EXPECT_EQ(std::string(sig, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  // A larger rate gives a larger picture.
  const auto small = std::filesystem::file_size(out);
  ASSERT_EQ(Qvtool("render " + Fixture("characters") + " " + out + " --rate 800 --guides"), 0);
  EXPECT_GT(std::filesystem::file_size(out), small);
}

TEST(QvtoolRender, RefusesBadInput) {
  const std::string out = std::string(QV_TEST_OUT) + "/qvtool-render-bad.png";
  const std::string junk = std::string(QV_TEST_OUT) + "/qvtool-render-junk.qvf";
  std::ofstream(junk) << "\\INFORMATION{}\\SETTING{}\\CONTENT{\\B{\\C(x)";
  EXPECT_EQ(Qvtool("render " + junk + " " + out), 1);
  EXPECT_EQ(Qvtool("render /no/such/file.qvf " + out), 1);
  EXPECT_EQ(Qvtool("render " + Fixture("characters") + " " + out + " --rate 5"), 2);
  EXPECT_EQ(Qvtool("render " + Fixture("characters")), 2);
}

// A text without style lines draws in the built-in styles, whatever its
// version: the same picture as the equation under a full default settings
// block.
TEST(QvtoolRender, ATextWithoutStyleLinesDrawsInTheBuiltInStyles) {
  const std::string dir = std::string(QV_TEST_OUT) + "/qvtool-render-styles";
  std::filesystem::create_directories(dir);
  const std::string content = "\\CONTENT{\\B{\\C(a+b=c)}}";
  std::ofstream(dir + "/bare.qvf", std::ios::binary)
      << "\\INFORMATION{\\VERSION(5,7,0)}\\SETTING{}" << content;
  ASSERT_EQ(Qvtool("qvf --long --new " + dir + "/new.qvf"), 0);
  std::string full = qvtest::Slurp(dir + "/new.qvf");
  const size_t at = full.find("\\CONTENT");
  ASSERT_NE(at, std::string::npos);
  ASSERT_NE(full.find("\\STYLE(30,"), std::string::npos);
  std::ofstream(dir + "/full.qvf", std::ios::binary) << full.substr(0, at) << content;
  ASSERT_EQ(Qvtool("render " + dir + "/bare.qvf " + dir + "/bare.png"), 0);
  ASSERT_EQ(Qvtool("render " + dir + "/full.qvf " + dir + "/full.png"), 0);
  const std::string bare = qvtest::Slurp(dir + "/bare.png"), expected = qvtest::Slurp(dir + "/full.png");
  EXPECT_FALSE(bare.empty());
  EXPECT_TRUE(bare == expected) << "the two pictures differ";
}
