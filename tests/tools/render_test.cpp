#include "tool_runner.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

int Qvtool(const std::string& args, const std::string& redirections = "2>/dev/null") {
  return qvtest::RunQvtool(args, redirections);
}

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
  std::string full = qvtest::read_all(dir + "/new.qvf");
  const size_t at = full.find("\\CONTENT");
  ASSERT_NE(at, std::string::npos);
  ASSERT_NE(full.find("\\STYLE(30,"), std::string::npos);
  std::ofstream(dir + "/full.qvf", std::ios::binary) << full.substr(0, at) << content;
  ASSERT_EQ(Qvtool("render " + dir + "/bare.qvf " + dir + "/bare.png"), 0);
  ASSERT_EQ(Qvtool("render " + dir + "/full.qvf " + dir + "/full.png"), 0);
  const std::string bare = qvtest::read_all(dir + "/bare.png"), expected = qvtest::read_all(dir + "/full.png");
  EXPECT_FALSE(bare.empty());
  EXPECT_TRUE(bare == expected) << "the two pictures differ";
}

// Each side within its own cap but 96 megapixels in all (20 lines of 30
// wide letters at 3200 per cent): refused with the size, nothing written.
TEST(QvtoolRender, RefusesAPictureOfMoreThanItsPixelCap) {
  const std::string dir = std::string(QV_TEST_OUT) + "/qvtool-render-cap";
  std::filesystem::create_directories(dir);
  std::string rows;
  for (int i = 0; i < 20; ++i) rows += "\\B{\\C(" + std::string(30, 'W') + ")}";
  std::ofstream(dir + "/big.qvf", std::ios::binary)
      << "\\INFORMATION{\\VERSION(5,7,0)}\\SETTING{}\\CONTENT{\\M[,,1,,,,,,,](20,0){" << rows << "}}";
  std::filesystem::remove(dir + "/big.png");
  EXPECT_EQ(Qvtool("render " + dir + "/big.qvf " + dir + "/big.png --rate 3200", "2>" + dir + "/err.txt"), 1);
  EXPECT_FALSE(std::filesystem::exists(dir + "/big.png"));
  const std::string err = qvtest::read_all(dir + "/err.txt");
  int width = 0, height = 0;
  ASSERT_EQ(std::sscanf(err.c_str(), "qvtool render: a picture of %d x %d pixels is not drawn", &width, &height), 2)
      << err;
  EXPECT_LT(width, 20000);
  EXPECT_LT(height, 20000);
  EXPECT_GT(int64_t(width) * height, int64_t(64) << 20);
}
