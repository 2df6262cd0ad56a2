// The tip of the day played by a scripted user: tips in turn, the start-up
// choice stored by Close, and the dialog without a tips file.
#include "dialogs/tipsdlg.h"
#include "platform/appsettings.h"
#include "platform/fontlibrary.h"
#include "platform/imagecanvas.h"
#include "platform/profile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

using namespace qv::dlg;

// Each test starts with a new in-memory profile, so a setting stored by one test can't reach the
// next.
class TipsDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qv::set_host(&host);
    qv::set_profile(std::make_unique<qv::MemoryProfileStore>());
    set_modal_runner(&runner);
    path = std::string(QV_TEST_OUT) + "/tipsdlg.txt";
    std::filesystem::create_directories(QV_TEST_OUT);
    // The comment line and the blank line are there to be skipped: the tests expect "First tip."
    // as the first text shown.
    std::ofstream(path, std::ios::binary) << "; comment\n\nFirst tip.\nSecond tip.\n";
  }
  // The runner and the host are members of the fixture, so the global pointers to them are cleared
  // before they are destroyed.
  void TearDown() override {
    set_modal_runner(nullptr);
    qv::set_host(nullptr);
    std::remove(path.c_str());
  }
  // The script is queued before DoModal, which plays it. The tips object lasts for one call only,
  // so a later run has to find its place through the profile.
  int run(const std::string& file, ScriptedRunner::Script script) {
    runner.scripts.push_back(std::move(script));
    qv::TipOfTheDay tips(file);
    TipsDialog d(tips);
    return d.DoModal();
  }
  // -1 stands for a key that was never stored, distinct from the stored values 0 and 1.
  int stored(const char* key) const { return qv::profile().get_int(qv::kAppSection, key, -1); }

  qv::RecordingHost host;
  ScriptedRunner runner;
  std::string path;
};

TEST_F(TipsDialogTest, NextTipWrapsAndCloseStoresTheChoice) {
  std::vector<std::string> seen;
  run(path, [&](Dialog& d) {
    EXPECT_TRUE(d.checked(kTipsStartUpId));
    EXPECT_TRUE(d.enabled(kTipsNextId));
    // The text is read before each click, so the third click leaves "Second tip." showing,
    // unrecorded in seen.
    for (int i = 0; i < 3; ++i) {
      seen.push_back(d.text(kTipsTextId));
      d.user_click(kTipsNextId);
    }
    // The box starts checked, so this click clears it, and OK then stores StartUp as 1: the stored
    // value is the inverse of the box.
    d.user_click(kTipsStartUpId);
    d.user_click(qv::IDOK);
  });
  EXPECT_EQ(seen, (std::vector<std::string>{"First tip.\n", "Second tip.\n", "First tip.\n"}));
  EXPECT_EQ(runner.shown, std::vector<int>{kTipsDialogId});
  EXPECT_EQ(stored("StartUp"), 1);
  // The next run goes on after the tip shown last ("Second tip.").
  std::string first;
  run(path, [&](Dialog& d) {
    first = d.text(kTipsTextId);
    EXPECT_FALSE(d.checked(kTipsStartUpId));
    d.user_close();
  });
  EXPECT_EQ(first, "First tip.\n");
  EXPECT_EQ(stored("StartUp"), 1);  // closed by the title bar: unchanged
}

TEST_F(TipsDialogTest, MissingFileGreysNextTip) {
  run(path + ".missing", [&](Dialog& d) {
    EXPECT_EQ(d.text(kTipsTextId), "Tips file not found in the [Quillvane User Data v7] directory.");
    EXPECT_FALSE(d.enabled(kTipsNextId));
    d.user_click(qv::IDOK);
  });
  // The box was left alone, so OK stores 0, while FilePos stays unwritten without a file.
  EXPECT_EQ(stored("StartUp"), 0);
  EXPECT_EQ(stored("FilePos"), -1);
}

TEST_F(TipsDialogTest, HeaderIsWhiteWithTheBulb) {
  // Static, so a repeated test in the same process doesn't install the fonts again.
  static const bool fonts = qv::install_program_fonts(qv::FontSources::Bundled);
  ASSERT_TRUE(fonts);
  qv::ImageCanvas c(300, 40);
  PaintTipsHeader(c, 300, 40);
  EXPECT_EQ(c.GetPixel(299, 39), RGB(255, 255, 255));
  EXPECT_EQ(c.GetPixel(20, 14), RGB(255, 230, 80));  // the glass
  // One pixel that isn't white from x = 44 on is enough; the wording isn't checked.
  bool text = false;
  for (int x = 44; x < 200 && !text; ++x)
    for (int y = 0; y < 40 && !text; ++y) text = c.GetPixel(x, y) != RGB(255, 255, 255);
  EXPECT_TRUE(text);
}

}  // namespace
