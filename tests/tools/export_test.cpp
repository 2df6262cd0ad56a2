// qvtool export and open: each picture format written from a QVF file and
// read back to the same equation; the export rate; bad arguments.
#include "tool_runner.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

int Qvtool(const std::string& args) { return qvtest::RunQvtool(args); }



const std::string kDir = std::string(QV_TEST_OUT) + "/qvtool-export";
const std::string kIn = std::string(QV_TEST_DATA) + "/templates/radicals.qvf";

TEST(QvtoolExport, EachFormatOpensBackToTheSameEquation) {
  std::filesystem::create_directories(kDir);
  ASSERT_EQ(Qvtool("qvf " + kIn + " " + kDir + "/source.qvf"), 0);
  const std::string expected = qvtest::QvfWithoutStamps(qvtest::read_all(kDir + "/source.qvf"));
  for (const char* f : {"wmf", "emf", "bmp", "jpeg", "gif", "png"}) {
    const std::string pic = kDir + "/eq." + f, back = kDir + "/back-" + f + ".qvf";
    ASSERT_EQ(Qvtool(std::string("export --to ") + f + " " + kIn + " " + pic), 0) << f;
    ASSERT_EQ(Qvtool("open " + pic + " " + back), 0) << f;
    EXPECT_EQ(qvtest::QvfWithoutStamps(qvtest::read_all(back)), expected) << f;
    ASSERT_EQ(Qvtool("open " + pic + " " + back + " --filter 13"), 0) << f;
    EXPECT_EQ(qvtest::QvfWithoutStamps(qvtest::read_all(back)), expected) << f;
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
  // An empty file holds no equation, whatever its kind (the editor opens it
  // as an empty equation under its name).
  for (const char* f : {"png", "gif", "jpeg", "bmp", "wmf", "svg", "pdf", "eps", "qvf"}) {
    const std::string empty = kDir + "/empty." + f, out = kDir + "/empty-" + f + ".qvf";
    std::ofstream{empty};
    std::filesystem::remove(out);
    EXPECT_EQ(Qvtool("open " + empty + " " + out), 1) << f;
    EXPECT_EQ(Qvtool("open " + empty + " " + out + " --filter 13"), 1) << f;
    EXPECT_FALSE(std::filesystem::exists(out)) << f;
  }
}

}  // namespace
