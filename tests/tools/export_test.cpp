// qvtool export and open: each picture format written from a QVF file and
// read back to the same equation; the export rate; bad arguments.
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

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// QVF text without the lines that name the file or the moment.
std::string content_of(const std::string& qvf) {
  std::string out, line;
  for (char c : qvf + "\r") {
    if (c == '\r' || c == '\n') {
      if (line.find("\\DATE") == std::string::npos && line.find("\\TITLE") == std::string::npos) out += line + "\n";
      line.clear();
    } else {
      line += c;
    }
  }
  return out;
}

const std::string kDir = std::string(QV_TEST_OUT) + "/qvtool-export";
const std::string kIn = std::string(QV_TEST_DATA) + "/templates/radicals.qvf";

TEST(QvtoolExport, EachFormatOpensBackToTheSameEquation) {
  std::filesystem::create_directories(kDir);
  ASSERT_EQ(Qvtool("qvf " + kIn + " " + kDir + "/source.qvf"), 0);
  const std::string expected = content_of(slurp(kDir + "/source.qvf"));
  for (const char* f : {"wmf", "bmp", "jpeg", "gif", "png"}) {
    const std::string pic = kDir + "/eq." + f, back = kDir + "/back-" + f + ".qvf";
    ASSERT_EQ(Qvtool(std::string("export --to ") + f + " " + kIn + " " + pic), 0) << f;
    ASSERT_EQ(Qvtool("open " + pic + " " + back), 0) << f;
    EXPECT_EQ(content_of(slurp(back)), expected) << f;
    ASSERT_EQ(Qvtool("open " + pic + " " + back + " --filter 13"), 0) << f;
    EXPECT_EQ(content_of(slurp(back)), expected) << f;
  }
  // A larger rate gives a larger picture.
  ASSERT_EQ(Qvtool("export --to bmp --rate 400 " + kIn + " " + kDir + "/big.bmp"), 0);
  EXPECT_GT(std::filesystem::file_size(kDir + "/big.bmp"), 3 * std::filesystem::file_size(kDir + "/eq.bmp"));
}

TEST(QvtoolExport, RefusesBadArguments) {
  std::filesystem::create_directories(kDir);
  std::ofstream(kDir + "/junk.png") << "not a picture";
  EXPECT_EQ(Qvtool("export --to tiff " + kIn + " " + kDir + "/x.tiff"), 2);
  EXPECT_EQ(Qvtool("export --to png --rate 5 " + kIn + " " + kDir + "/x.png"), 2);
  EXPECT_EQ(Qvtool("export --to png /no/such.qvf " + kDir + "/x.png"), 1);
  EXPECT_EQ(Qvtool("open " + kDir + "/junk.png " + kDir + "/x.qvf"), 1);
  EXPECT_EQ(Qvtool("open " + kDir + "/junk.png"), 2);
}

}  // namespace
