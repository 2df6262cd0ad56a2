#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

int Qvtool(const std::string& args) {
  const int rc = std::system((std::string(QVTOOL) + " " + args + " 2>/dev/null").c_str());
  return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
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
