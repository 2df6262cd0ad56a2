// qvtool export and open: each picture format written from a QVF file and
// read back to the same equation; the export rate; bad arguments.
#include "tool_runner.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "document/filetypes.h"

namespace {

int Qvtool(const std::string& args) { return qvtest::RunQvtool(args); }

const std::string kDir = std::string(QV_TEST_OUT) + "/qvtool-export";
const std::string kIn = std::string(QV_TEST_DATA) + "/templates/radicals.qvf";

// Every format the editor writes (a row of its file types table with a
// writer, under the row's name) is a format of qvtool export, and each that
// carries the equation opens back to it; the metafile also as "emf".
TEST(QvtoolExport, EveryFormatTheEditorWritesOpensBackToTheSameEquation) {
  std::filesystem::create_directories(kDir);
  ASSERT_EQ(Qvtool("qvf " + kIn + " " + kDir + "/source.qvf"), 0);
  const std::string expected = qvtest::QvfWithoutStamps(qvtest::read_all(kDir + "/source.qvf"));
  struct Written {
    std::string name, path;
    bool carries;
  };
  std::vector<Written> written = {{"emf", kDir + "/eq.emf", true}};
  for (const qv::FileFormat& f : qv::file_formats())
    if (f.write) written.push_back({f.name, kDir + "/eq-" + f.name + f.ending, f.carries_equation});
  std::vector<std::string> commands;
  for (const Written& w : written) {
    commands.push_back("export --to " + w.name + " " + kIn + " " + w.path);
    if (!w.carries) continue;
    commands.push_back("open " + w.path + " " + w.path + ".qvf");
    commands.push_back("open " + w.path + " " + w.path + ".13.qvf --filter 13");
  }
  const std::vector<int> status = qvtest::RunQvtoolBatch(commands, "qvtool-export-every-format");
  ASSERT_EQ(status.size(), commands.size());
  for (size_t i = 0; i < commands.size(); ++i) EXPECT_EQ(status[i], 0) << commands[i];
  for (const Written& w : written) {
    if (!w.carries) continue;
    EXPECT_EQ(qvtest::QvfWithoutStamps(qvtest::read_all(w.path + ".qvf")), expected) << w.name;
    EXPECT_EQ(qvtest::QvfWithoutStamps(qvtest::read_all(w.path + ".13.qvf")), expected) << w.name;
  }
  // A larger rate gives a larger picture.
  ASSERT_EQ(Qvtool("export --to bmp --rate 400 " + kIn + " " + kDir + "/big.bmp"), 0);
  EXPECT_GT(std::filesystem::file_size(kDir + "/big.bmp"), 3 * std::filesystem::file_size(kDir + "/eq-bmp.bmp"));
}

TEST(QvtoolExport, RefusesBadArguments) {
  std::filesystem::create_directories(kDir);
  std::ofstream(kDir + "/junk.png") << "not a picture";
  EXPECT_EQ(Qvtool("export --to tiff " + kIn + " " + kDir + "/x.tiff"), 2);
  EXPECT_EQ(Qvtool("export --to png --rate 5 " + kIn + " " + kDir + "/x.png"), 2);
  EXPECT_EQ(Qvtool("export --to png /no/such.qvf " + kDir + "/x.png"), 1);
  EXPECT_EQ(Qvtool("open " + kDir + "/junk.png " + kDir + "/x.qvf"), 1);
  EXPECT_EQ(Qvtool("open " + kDir + "/junk.png"), 2);
  // An empty file holds no equation, whatever its kind.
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
