#include "platform/host.h"
#include "platform/profile.h"
#include "platform/tips.h"
#include "platform/uihelpers.h"

#include <gtest/gtest.h>

#include <cerrno>

TEST(UiHelpers, Colours) {
  EXPECT_EQ(GrayOfColor(0x0000FF), 0x4C4C4Cu);
  EXPECT_EQ(GrayOfColor(0xFFFFFF), 0xFFFFFFu);
  EXPECT_EQ(GrayOfColor(0x000000), 0u);
  EXPECT_EQ(FlipColorHighByte(0x123456), 0xFF123456u);
  EXPECT_EQ(FlipColorHighByte(0xFF123456), 0x123456u);
  EXPECT_EQ(FlipColorHighByte(0x01000000), 0u);
}

TEST(UiHelpers, TextConversionsAndComparisons) {
  EXPECT_EQ(UnicodeToMacRoman(0x41), 0x41u);
  EXPECT_EQ(UnicodeToMacRoman(0xC4), 0x80u);
  EXPECT_EQ(UnicodeToMacRoman(0x20AC), 0xDBu);
  EXPECT_EQ(UnicodeToMacRoman(0x03C0), 0xB9u);
  EXPECT_EQ(UnicodeToMacRoman(0xFB02), 0xDFu);
  EXPECT_EQ(UnicodeToMacRoman(0x4E00), 0u);
  EXPECT_EQ(UnicodeToMacRoman(0xA4), 0u);  // the currency sign has no place

  EXPECT_EQ(AnsiToUtf8("caf\xE9 \x80"), "caf\xC3\xA9 \xE2\x82\xAC");

  EXPECT_EQ(CompareTextNoCase("Red", "rED"), 0);
  EXPECT_EQ(CompareTextNoCase("Navy", "red"), -1);
  EXPECT_EQ(CompareTextNoCase("red", "Re"), 1);
  EXPECT_EQ(CompareTextNoCase("a", "\xE9"), -1);  // bytes compare unsigned
  EXPECT_EQ(CompareTextNoCase("", ""), 0);

  EXPECT_EQ(HashText(""), 0u);
  EXPECT_EQ(HashText("ab"), 98u * 31 + 97);
  EXPECT_EQ(HashText("\xFF"), 255u);
}

TEST(UiHelpers, MessagesGoThroughTheHost) {
  qv::RecordingHost host;
  qv::set_host(&host);
  ShowMessageF("Error while Exporting!!\n%s from %s.", "Bad %s", "CMlLatex::Write");
  ShowMessageF("%s", std::string(1500, 'x').c_str());
  ShowLastErrorMessage(0);
  ShowLastErrorMessage(ENOENT);
  ShowLastErrorMessage(99999);
  ASSERT_EQ(host.messages.size(), 4u);
  EXPECT_EQ(host.messages[0].text, "Error while Exporting!!\nBad %s from CMlLatex::Write.");
  EXPECT_EQ(host.messages[1].text, std::string(1023, 'x'));
  EXPECT_EQ(host.messages[2].text, "No such file or directory");
  EXPECT_EQ(host.messages[2].caption, "Error");
  EXPECT_EQ(host.messages[3].text, "Error message 0x1869f not found");
  qv::set_host(nullptr);
}

TEST(UiHelpers, SettingsAndVersion) {
  qv::set_profile(std::make_unique<qv::MemoryProfileStore>());
  EXPECT_FALSE(GetAutoRecoverSetting());
  // Any value but 0 switches autosave and recovery on.
  for (const int on : {1, 2, -1}) {
    qv::profile().write_int("VEZudiriz", "CheckAutoRecover2", on);
    EXPECT_TRUE(GetAutoRecoverSetting()) << on;
  }
  qv::profile().write_int("VEZudiriz", "CheckAutoRecover2", 0);
  EXPECT_FALSE(GetAutoRecoverSetting());
  qv::set_profile(nullptr);
  EXPECT_EQ(GetWindowsVersionCode(), 8);
}
