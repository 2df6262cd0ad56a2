#include "platform/profile.h"
#include "platform/tips.h"
#include "platform/userdata.h"
#include "temphome_helpers.h"

#include <sys/stat.h>
#include <utime.h>

#include <cstdio>

namespace {
using Tips = TempHome;

std::string style_sets() { return GetStyleSetsFolder(); }
}  // namespace

TEST_F(Tips, SkipsCommentsAndWraps) {
  write_file(std::string(style_sets().substr(home_.size() + 1)) + "tips.txt",
             "; tips for the editor\n\nFirst tip.\r\n Indented comment\nSecond tip.");
  qv::TipOfTheDay tips;
  ASSERT_TRUE(tips.has_file());
  EXPECT_TRUE(tips.show_at_startup());
  EXPECT_EQ(tips.tip(), "First tip.\n");
  tips.GetNextTip();
  EXPECT_EQ(tips.tip(), "Second tip.");
  tips.GetNextTip();
  EXPECT_EQ(tips.tip(), "First tip.\n");
}

TEST_F(Tips, PositionIsKeptAcrossRunsUntilTheFileChanges) {
  std::string path = style_sets() + "tips.txt";
  write_file(path.substr(home_.size() + 1), "one\ntwo\nthree\n");
  {
    qv::TipOfTheDay tips(path);
    EXPECT_EQ(tips.tip(), "one\n");
  }
  EXPECT_EQ(qv::profile().get_int("VEZudiriz", "FilePos", -1), 4);
  {
    qv::TipOfTheDay tips(path);
    EXPECT_EQ(tips.tip(), "two\n");
  }
  // A replaced file (another time stamp) starts from its first tip.
  write_file(path.substr(home_.size() + 1), "alpha\nbeta\ngamma\n");
  struct utimbuf t{1000000000, 1000000000};
  ASSERT_EQ(utime(path.c_str(), &t), 0);
  {
    qv::TipOfTheDay tips(path);
    EXPECT_EQ(tips.tip(), "alpha\n");
  }
  EXPECT_EQ(qv::profile().get_string("VEZudiriz", "TimeStamp"), qv::FileTimeText(1000000000));
  // A position beyond the end wraps to the beginning.
  qv::profile().write_int("VEZudiriz", "FilePos", 5000);
  qv::TipOfTheDay tips(path);
  EXPECT_EQ(tips.tip(), "alpha\n");
  EXPECT_TRUE(host_.messages.empty());
}

TEST_F(Tips, FileWithoutTipsStopsAfterOnePass) {
  std::string path = style_sets() + "tips.txt";
  for (const char* text : {"; only\n;comments\n\n \n", ""}) {
    write_file(path.substr(home_.size() + 1), text);
    qv::TipOfTheDay tips(path);
    EXPECT_TRUE(tips.has_file());
    EXPECT_EQ(tips.tip(), "");
    tips.GetNextTip();
    EXPECT_EQ(tips.tip(), "");
  }
}

TEST_F(Tips, MissingFileAndBadPosition) {
  {
    qv::TipOfTheDay tips;
    EXPECT_FALSE(tips.has_file());
    EXPECT_EQ(tips.tip(), "Tips file not found in the [Quillvane User Data v7] directory.");
    tips.GetNextTip();
    EXPECT_EQ(tips.tip(), "");
  }
  EXPECT_EQ(qv::profile().get_int("VEZudiriz", "FilePos", -1), -1);  // nothing stored

  std::string path = style_sets() + "tips.txt";
  write_file(path.substr(home_.size() + 1), "tip\n");
  { qv::TipOfTheDay first(path); }
  qv::profile().write_int("VEZudiriz", "FilePos", -7);
  qv::TipOfTheDay tips(path);
  EXPECT_EQ(tips.tip(), "");
  ASSERT_EQ(host_.messages.size(), 1u);
  EXPECT_EQ(host_.messages[0].text, "Trouble reading the tips file");
}

TEST_F(Tips, LongLinesAreReadInPieces) {
  std::string path = style_sets() + "tips.txt";
  write_file(path.substr(home_.size() + 1), std::string(1200, 'x') + "\n");
  qv::TipOfTheDay tips(path);
  EXPECT_EQ(tips.tip(), std::string(999, 'x'));
  tips.GetNextTip();
  EXPECT_EQ(tips.tip(), std::string(201, 'x') + "\n");
}

TEST_F(Tips, StartUpChoice) {
  qv::profile().write_int("VEZudiriz", "StartUp", 1);
  {
    qv::TipOfTheDay tips;
    EXPECT_FALSE(tips.show_at_startup());
    tips.set_show_at_startup(true);
    tips.StoreStartUp();
  }
  EXPECT_EQ(qv::profile().get_int("VEZudiriz", "StartUp", -1), 0);
  qv::TipOfTheDay tips;
  EXPECT_TRUE(tips.show_at_startup());
  tips.set_show_at_startup(false);
  tips.StoreStartUp();
  EXPECT_EQ(qv::profile().get_int("VEZudiriz", "StartUp", -1), 1);
}

TEST_F(Tips, TheProgramsTipsFileIsInstalledOnlyWhereNoneIs) {
  // The bundled file reads as tips: its first line that is one.
  {
    qv::TipOfTheDay bundled(qv::BundledTipsPath());
    ASSERT_TRUE(bundled.has_file());
    ASSERT_FALSE(bundled.tip().empty());
    EXPECT_NE(bundled.tip()[0], ';');
  }
  ASSERT_TRUE(qv::InstallTipsFile());
  {
    qv::TipOfTheDay tips;
    ASSERT_TRUE(tips.has_file());
    qv::TipOfTheDay bundled(qv::BundledTipsPath());
    EXPECT_EQ(tips.tip(), bundled.tip());
  }
  // A file of the user's own stays.
  write_file(std::string(style_sets().substr(home_.size() + 1)) + "tips.txt", "Mine.\n");
  EXPECT_TRUE(qv::InstallTipsFile());
  qv::TipOfTheDay tips;
  EXPECT_EQ(tips.tip(), "Mine.\n");
  std::remove((style_sets() + "tips.txt").c_str());
  EXPECT_FALSE(qv::InstallTipsFile(home_ + "/no-such-file"));
}
