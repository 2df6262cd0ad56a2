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
}

// --rate takes the rates the options sheet takes, 50 to 300 per cent, each
// drawn at its size; a rate beyond them, or not a whole number, is refused
// with the range and writes nothing (it was drawn at another rate).
TEST(QvtoolExport, TheRateKeepsToItsRange) {
  const std::string dir = kDir + "/rate";
  std::filesystem::create_directories(dir);
  const char* const rates[] = {"50", "300", "49", "301", "10", "3200", "150.5", "-200", "200%"};
  std::vector<std::string> commands;
  for (const char* rate : rates)
    commands.push_back("export --to bmp --rate " + std::string(rate) + " " + kIn + " " + dir + "/" + rate + ".bmp 2>" +
                       dir + "/" + rate + ".err");
  const std::vector<int> status = qvtest::RunQvtoolBatch(commands, "qvtool-export-rate");
  ASSERT_EQ(status.size(), commands.size());
  for (size_t i = 0; i < commands.size(); ++i) {
    const std::string stem = dir + "/" + rates[i];
    if (i < 2) {
      EXPECT_EQ(status[i], 0) << rates[i];
      continue;
    }
    EXPECT_EQ(status[i], 2) << rates[i];
    EXPECT_EQ(qvtest::read_all(stem + ".err"), "qvtool export: --rate takes a whole per cent from 50 to 300\n")
        << rates[i];
    EXPECT_FALSE(std::filesystem::exists(stem + ".bmp")) << rates[i];
  }
  // Six times the rate, about 36 times the pixels.
  EXPECT_GT(std::filesystem::file_size(dir + "/300.bmp"), 20 * std::filesystem::file_size(dir + "/50.bmp"));
}

// A character no font has (U+0378, which Unicode leaves unassigned) is
// named once on the error output of every picture export, which still
// writes the picture; an equation without one says nothing there.
TEST(QvtoolExport, PicturesNameTheCharactersNoFontHas) {
  const std::string dir = kDir + "/lacking";
  std::filesystem::create_directories(dir);
  const std::string head = "\\INFORMATION{\\VERSION(5,7,0)}\\SETTING{}\\CONTENT{\\B{\\C(x)";
  std::ofstream(dir + "/lacking.qvf") << head << "\\u[,,,7,,,012,1,,](888)\\C(y)\\u[,,,7,,,012,1,,](888)}}";
  std::ofstream(dir + "/plain.qvf") << head << "}}";
  const char* const pictures[] = {"png", "jpeg", "gif", "bmp", "wmf", "emf", "svg", "pdf", "eps"};
  std::vector<std::string> commands;
  for (const char* input : {"lacking", "plain"})
    for (const char* f : pictures)
      commands.push_back("export --to " + std::string(f) + " " + dir + "/" + input + ".qvf " + dir + "/" + input +
                         "." + f + " 2>" + dir + "/" + input + "." + f + ".err");
  const std::vector<int> status = qvtest::RunQvtoolBatch(commands, "qvtool-export-lacking");
  ASSERT_EQ(status.size(), commands.size());
  for (size_t i = 0; i < commands.size(); ++i) {
    EXPECT_EQ(status[i], 0) << commands[i];
    const bool lacking = i < std::size(pictures);
    const std::string out = dir + "/" + (lacking ? "lacking." : "plain.") + pictures[i % std::size(pictures)];
    EXPECT_TRUE(std::filesystem::exists(out)) << commands[i];
    const std::string said = qvtest::read_all(out + ".err");
    if (!lacking) {
      EXPECT_EQ(said, "") << commands[i];
      continue;
    }
    EXPECT_EQ(said, out + "\n\nThe font that sets this character has no glyph for it, so it shows as an empty box or "
                          "not at all: U+0378 (Times New Roman).\n")
        << commands[i];
  }
}

TEST(QvtoolExport, RefusesBadArguments) {
  std::filesystem::create_directories(kDir);
  std::ofstream(kDir + "/junk.png") << "not a picture";
  EXPECT_EQ(Qvtool("export --to tiff " + kIn + " " + kDir + "/x.tiff"), 2);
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
