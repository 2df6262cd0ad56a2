// What the program keeps between runs and reads from its command line: the
// window placement, the recent files, the accelerators.
#include "document/appcore.h"
#include "document/commands.h"
#include "document/placement.h"
#include "document/recentfiles.h"
#include "platform/profile.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace qv;

// Each test starts with a fresh in-memory profile, so settings saved by one case never reach the
// next. The command line and accelerator tests below use plain TEST because they don't need it.
class Settings : public ::testing::Test {
 protected:
  void SetUp() override { set_profile(std::make_unique<MemoryProfileStore>()); }
};

TEST_F(Settings, PlacementDefaultsRoundTripsAndRejectsABrokenRect) {
  // Nothing is stored yet, so this read has to supply the defaults itself.
  WindowPlacement p = read_placement();
  EXPECT_EQ(p.left, 1);
  EXPECT_EQ(p.top, 1);
  EXPECT_EQ(p.right, 1000);
  EXPECT_EQ(p.bottom, 700);
  EXPECT_FALSE(p.iconic || p.maximized);
  // The last two values are iconic and maximized, in that order.
  p = {-20, 30, 820, 630, false, true};
  write_placement(p);
  // Each number is padded with zeros to four characters and a minus sign counts as one of them, so
  // -20 is stored as -020.
  EXPECT_EQ(profile().get_string("window size", "rect"), "-020 0030 0820 0630");
  const WindowPlacement back = read_placement();
  EXPECT_EQ(back.left, -20);
  EXPECT_EQ(back.bottom, 630);
  EXPECT_TRUE(back.maximized);
  // Too few numbers, too many, one that is not a number, an empty string and blanks: each must
  // give the whole default rect, not a partly read one.
  for (const char* bad : {"12 34", "1 2 3 4 5", "1 2 x 4", "", "   "}) {
    profile().write_string("window size", "rect", bad);
    const WindowPlacement d = read_placement();
    EXPECT_EQ(d.left, 1) << bad;
    // Left alone proves little, since two of the bad strings also begin with 1; right tells a
    // default from a parsed value.
    EXPECT_EQ(d.right, 1000) << bad;
  }
}

TEST_F(Settings, PlacementIsClampedOntoTheScreens) {
  struct Case {
    WindowPlacement in;
    int l, t, r, b;
  };
  // A 1920 x 1080 screen at (0, 0).
  for (const Case& c : {Case{{1, 1, 1000, 700}, 1, 1, 1000, 700},             // fits
                        Case{{2500, 300, 3300, 900}, 1120, 300, 1920, 900},   // a monitor that is gone
                        Case{{-900, -50, -100, 400}, 0, 0, 800, 450},        // left of the screen
                        Case{{10, 10, 5000, 4000}, 0, 0, 1920, 1080}}) {     // larger than the screen
    // A window that fits on the screen is moved, not resized: 2500..3300 is 800 wide, so it ends
    // at 1920 and starts at 1120. Only a side longer than the screen is cut, as 4990 x 3990
    // becomes 1920 x 1080.
    WindowPlacement p = c.in;
    clamp_placement(p, 0, 0, 1920, 1080);
    EXPECT_EQ(p.left, c.l);
    EXPECT_EQ(p.top, c.t);
    EXPECT_EQ(p.right, c.r);
    EXPECT_EQ(p.bottom, c.b);
  }
}

TEST_F(Settings, RecentFilesKeepTheNewestFourWithoutRepeats) {
  RecentFileList list;
  // The fifth path pushes out 1.qvf, leaving 5, 4, 3, 2. Adding 3.qvf again moves it to the front
  // instead of storing it twice, so nothing more is lost.
  for (const char* p : {"/a/1.qvf", "/a/2.qvf", "/a/3.qvf", "/a/4.qvf", "/a/5.qvf", "/a/3.qvf"}) list.add(p);
  EXPECT_EQ(list.files(), (std::vector<std::string>{"/a/3.qvf", "/a/5.qvf", "/a/4.qvf", "/a/2.qvf"}));
  list.save();
  RecentFileList again;
  again.load();
  EXPECT_EQ(again.files(), list.files());
  // The index counts from 0, the underlined digit in the menu from 1.
  EXPECT_EQ(again.menu_text(0), "&1 3.qvf");
  again.add("/b/3.qvf");  // two files of one name show their folders
  EXPECT_EQ(again.menu_text(0), "&1 /b/3.qvf");
  again.remove(0);
  again.save();
  RecentFileList third;
  third.load();
  // The first save wrote four entries and this one three; a fourth left over in the profile would
  // show up here.
  EXPECT_EQ(third.files().size(), 3u);
}

TEST(CommandLine, SlashRegEndsTheRunOnlyAsAWholeArgument) {
  EXPECT_TRUE(parse_command_line({"/reg"}).reg);
  EXPECT_TRUE(parse_command_line({"x.qvf", "/reg"}).reg);
  // The path contains "/reg" inside a folder name, so a substring search would wrongly match it.
  const CommandLine cl = parse_command_line({"/home/u/regression/eq.qvf"});
  EXPECT_FALSE(cl.reg);
  EXPECT_EQ(cl.file, "/home/u/regression/eq.qvf");
  EXPECT_FALSE(parse_command_line({"/regs.qvf"}).reg);
  EXPECT_TRUE(parse_command_line({}).file.empty());
}

// Switches are recognised, whatever their case or prefix; everything else is
// a file name, "./" giving a file named like a switch.
TEST(CommandLine, SwitchesAndFileNames) {
  struct Case {
    std::vector<std::string> args;
    const char* file;
    bool reg, print, print_to, ignored;
  } cases[] = {
      {{"/p", "eq.qvf"}, "eq.qvf", false, true, false, false},
      {{"-P", "eq.qvf"}, "eq.qvf", false, true, false, false},
      {{"/pt", "eq.qvf", "Printer", "Driver", "Port"}, "eq.qvf", false, false, true, false},
      {{"/Embedding"}, "", false, false, false, true},
      {{"-embedding", "eq.qvf"}, "eq.qvf", false, false, false, true},
      {{"/Automation"}, "", false, false, false, true},
      {{"/dde"}, "", false, false, false, true},
      {{"/Unregister"}, "", true, false, false, false},
      {{"-regserver"}, "", true, false, false, false},
      {{"./-p"}, "./-p", false, false, false, false},
      {{"/p", "./-p"}, "./-p", false, true, false, false},
      {{"/tmp/p.qvf", "/x"}, "/tmp/p.qvf", false, false, false, false},
  };
  for (const Case& c : cases) {
    const CommandLine cl = parse_command_line(c.args);
    // The first argument labels failures, so every case needs at least one.
    const std::string what = c.args[0];
    EXPECT_EQ(cl.file, c.file) << what;
    EXPECT_EQ(cl.reg, c.reg) << what;
    EXPECT_EQ(cl.print, c.print) << what;
    EXPECT_EQ(cl.print_to, c.print_to) << what;
    // An ignored switch does not end parsing: "-embedding eq.qvf" still yields the file.
    EXPECT_EQ(cl.ignored_switch, c.ignored) << what;
  }
  const CommandLine pt = parse_command_line({"/pt", "eq.qvf", "Printer", "Driver", "Port"});
  EXPECT_EQ(pt.printer, "Printer");
  EXPECT_EQ(pt.driver, "Driver");
  EXPECT_EQ(pt.port, "Port");
}

// Every file name is kept, in order, the first one also as the file;
// switches and the printer's three names are none.
TEST(CommandLine, SeveralFileNames) {
  using Files = std::vector<std::string>;
  const struct {
    std::vector<std::string> args;
    Files files;
  } cases[] = {
      {{"a.qvf", "b.qvf", "c.qvf"}, {"a.qvf", "b.qvf", "c.qvf"}},
      {{"a.qvf", "/dde", "b.qvf", "a.qvf"}, {"a.qvf", "b.qvf", "a.qvf"}},
      {{"/pt", "eq.qvf", "Printer", "Driver", "Port", "more.qvf"}, {"eq.qvf", "more.qvf"}},
      {{"/Embedding"}, {}},
  };
  for (const auto& c : cases) {
    const CommandLine cl = parse_command_line(c.args);
    // Unlike the recent files, repeated names are kept, and a name after the printer's three
    // counts as a file again.
    EXPECT_EQ(cl.files, c.files) << c.args[0];
    EXPECT_EQ(cl.file, c.files.empty() ? std::string() : c.files[0]) << c.args[0];
  }
}

TEST(Accelerators, KeysOfTheFramesTable) {
  // Returns the command bound to the key with exactly these modifiers, or 0 when the table has
  // none.
  auto key = [](int vk, bool ctrl, bool shift, bool alt) {
    key_state k;
    k.ctrl = ctrl, k.shift = shift, k.alt = alt;
    return find_accelerator(vk, k);
  };
  EXPECT_EQ(key('Y', true, false, false), ID_SHOW_CONTROLS);
  EXPECT_EQ(key('Z', true, true, false), ID_EDIT_REDO);
  EXPECT_EQ(key('Z', true, false, false), 0);  // the view's own undo
  EXPECT_EQ(key(VK_F5, false, false, false), ID_REFRESH);
  EXPECT_EQ(key('W', true, false, false), ID_FILE_CLOSE_DOC);
  EXPECT_EQ(key('A', true, false, false), 0);
  // The tab and the shortcut after it are dropped along with the mnemonic mark; a doubled
  // ampersand stands for one real one.
  EXPECT_EQ(plain_menu_text("&Paste as Text\tCtrl+shift+V"), "Paste as Text");
  EXPECT_EQ(plain_menu_text("A && B"), "A & B");
}

}  // namespace
