/*
 * Checks number rounding, the stored settings, grey display colours, the host that answers
 * dialogs, the run mode flags and the web address of the program's pages. The settings tests fill
 * a memory store, hand it over with set_profile and then call LoadAppSettings, since app_settings
 * gives the values of the last load. Profile, settings, host and run mode outlive a single test,
 * so the tests that change them put them back at their end.
 */
#include "platform/appsettings.h"
#include "platform/browser.h"
#include "platform/host.h"
#include "platform/profile.h"
#include "platform/qvflimits.h"

#include <gtest/gtest.h>

#include <memory>

TEST(RoundToInt, AddsHalfAndTruncates) {
  // Half is added and the fraction cut off towards zero, so -2.7 becomes -2.2 and then -2, not -3.
  // Values beyond the int range stop at its ends; the lowest int is written as a subtraction
  // because 2147483648 does not fit an int.
  struct Case { double v; int want; } cases[] = {
      {2.5, 3}, {-2.7, -2}, {-2.5, -2}, {0.49, 0}, {-0.5, 0}, {-4.5, -4}, {1.8, 2}, {1e12, 2147483647},
      {-1e12, -2147483647 - 1},
  };
  for (auto c : cases) EXPECT_EQ(RoundToInt(c.v), c.want) << c.v;
}

TEST(AppSettings, DefaultsAndStoredValues) {
  auto store = std::make_unique<qv::MemoryProfileStore>();
  store->write_int("VEZudiriz", "Western", 0);
  store->write_int("VEZudiriz", "AntiAliasingOFF", 3);
  store->write_int("VEZudiriz", "Space2", 9);
  // The store is moved away here, so every value has to be written before this line.
  qv::set_profile(std::move(store));
  qv::LoadAppSettings();
  const auto& s = qv::app_settings();
  EXPECT_EQ(s.western, 0);
  EXPECT_EQ(s.font_quality, 3);
  EXPECT_EQ(s.space2, 9);
  EXPECT_EQ(s.space_shift, 6);
  EXPECT_EQ(s.keep_selection, 1);
  EXPECT_EQ(s.check_missing_font, 1);
  EXPECT_EQ(s.s_color_in_gray, 1);
  EXPECT_EQ(s.s_bound, 0);
  EXPECT_EQ(s.caret_blink, 1);
  EXPECT_EQ(s.allow_older_format_prompt, 1);
  // Without a profile the load goes back to the defaults, so the stored 3 gives way to 2.
  qv::set_profile(nullptr);
  qv::LoadAppSettings();
  EXPECT_EQ(qv::app_settings().font_quality, 2);
}

// "AntiAliasingOFF" holds the font quality itself: 2 is the normal value,
// only 3 turns smoothing off.
TEST(AppSettings, AntiAliasingValueIsTheFontQuality) {
  for (int stored : {0, 2, 3}) {
    auto store = std::make_unique<qv::MemoryProfileStore>();
    store->write_int("VEZudiriz", "AntiAliasingOFF", stored);
    qv::set_profile(std::move(store));
    qv::LoadAppSettings();
    EXPECT_EQ(qv::app_settings().font_quality, stored);
    EXPECT_EQ(qv::app_settings().antialiased(), stored != 3) << stored;
  }
  qv::set_profile(nullptr);
  qv::LoadAppSettings();
  EXPECT_TRUE(qv::app_settings().antialiased());
}

TEST(AppSettings, DisplayColourInGrey) {
  qv::app_settings().s_color_in_gray = 1;
  // Grey is the weighted brightness: pure red gives 0.299 * 255 = 76.2, hence 76 in all three
  // channels.
  EXPECT_EQ(ToDisplayColor(RGB(255, 0, 0)), RGB(76, 76, 76));
  EXPECT_EQ(ToDisplayColor(RGB(255, 255, 255)), RGB(255, 255, 255));
  qv::app_settings().s_color_in_gray = 0;
  EXPECT_EQ(ToDisplayColor(RGB(255, 0, 0)), RGB(255, 0, 0));
  qv::app_settings().s_color_in_gray = 1;
}

TEST(Host, RecordingHostAnswersFromQueue) {
  qv::RecordingHost h;
  // Only one answer is queued: the first question takes it, and the second finds the queue empty
  // and gets yes.
  h.answers = {qv::IDNO};
  qv::set_host(&h);
  EXPECT_FALSE(qv::host().ask_yes_no("Open the newer format?"));
  EXPECT_TRUE(qv::host().ask_yes_no("Again?"));
  qv::host().beep();
  ASSERT_EQ(h.messages.size(), 2u);
  EXPECT_EQ(h.messages[0].text, "Open the newer format?");
  EXPECT_EQ(h.beeps, 1);
  // The host is a local object, so it must be unhooked before the test returns.
  qv::set_host(nullptr);
  EXPECT_EQ(qv::host().message_box("headless", "", qv::MB_YESNO), qv::IDYES);
}

#include "platform/runmode.h"

TEST(RunMode, SilentImpliesEmbeddedAndResolutionIs72) {
  EXPECT_FALSE(IsRunEmbedded());
  EXPECT_FALSE(IsMetafileDrawing());
  SetSilentMode(true);
  EXPECT_TRUE(IsRunEmbedded());
  EXPECT_TRUE(IsSilentMode());
  SetSilentMode(false);
  SetMetafileDrawing(true);
  EXPECT_TRUE(IsMetafileDrawing());
  SetMetafileDrawing(false);
  EXPECT_EQ(GetLogPixelsX(), 72);
  EXPECT_EQ(GetLogPixelsY(), 72);
}

// Settings of this port that no dialog edits: the QVF file size limit and
// the web host of the program's pages, each read from "VEZudiriz" and
// refused when out of range or malformed.
TEST(AppSettings, FileSizeLimitAndWebHostComeFromTheSettings) {
  struct Limit {
    const char* stored;  // nullptr: absent
    int want;
  };
  // Numbers are clamped, so 0 and -5 become 1, while text that is no number gives the default.
  const Limit limits[] = {{nullptr, qv::kDefaultMaxQvfMegabytes}, {"8", 8}, {"0", 1}, {"-5", 1},
                          {"999999", qv::kMaxQvfMegabytesCeiling}, {"many", qv::kDefaultMaxQvfMegabytes}};
  for (const Limit& l : limits) {
    SCOPED_TRACE(l.stored ? l.stored : "absent");
    auto store = std::make_unique<qv::MemoryProfileStore>();
    if (l.stored) store->write_string("VEZudiriz", "MaxQvfFileMB", l.stored);
    qv::set_profile(std::move(store));
    qv::LoadAppSettings();
    EXPECT_EQ(qv::max_qvf_megabytes(), l.want);
  }
  struct Host {
    const char* stored;
    const char* want;
  };
  const Host hosts[] = {{nullptr, ""},
                        {"www.example.org", "https://www.example.org/support/a.html"},
                        {"localhost:8080", "https://localhost:8080/support/a.html"},
                        {"evil.org/x?", ""},
                        {"a b", ""}};
  for (const Host& h : hosts) {
    SCOPED_TRACE(h.stored ? h.stored : "absent");
    auto store = std::make_unique<qv::MemoryProfileStore>();
    if (h.stored) store->write_string("VEZudiriz", "WebHost", h.stored);
    qv::set_profile(std::move(store));
    // No LoadAppSettings is needed here: the address follows the profile just set. A port is kept,
    // but a slash, question mark or space in the host gives an empty address.
    EXPECT_EQ(qv::ProgramWebAddress("/support/a.html"), h.want);
  }
  qv::set_profile(std::make_unique<qv::MemoryProfileStore>());
  qv::LoadAppSettings();
}
