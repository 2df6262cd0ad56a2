/*
 * Checks how version numbers are looked up and written, and how the preference model stores
 * colours, fonts and sizes and writes its setting block. Most tests fill a model with SetDefaults
 * for a platform and version, change it, then compare the written text or a look-up's answer. Two
 * tests cover reuse: setting blocks kept between writes, and models handed out again by Make after
 * an earlier owner let them go. The expected texts are exact, so a changed space or line break
 * fails them.
 */
#include "convert/model/mlinfo.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "convert/model/mlerror.h"
#include "platform/host.h"

TEST(MlInformation, VersionTables) {
  struct Case {
    short platform;
    short version;
    bool ok;
    const char* text;
    short format;
    const char* format_text;
  } cases[] = {
      {0, 832, true, "8.32", 715, "5, 7, 0"}, {0, 199, false, "1.9.9", -1, ""}, {0, 370, true, "3.7.0", 538, "2, 1, 0"},
      {0, 371, true, "3.7.1", 538, "2, 1, 0"}, {0, 372, true, "3.72", 672, "3, 8, 0"}, {1, 932, true, "9.32", 715, "7, 2, 1"},
      {1, 439, false, "4.39", -1, ""}, {0, 40, false, "4.0", -1, ""}, {0, 5, false, "5", -1, ""},
      // A platform without a table lists no version.
      {2, 832, false, "8.32", -1, ""}, {-1, 832, false, "8.32", -1, ""},
  };
  // A refused version still gets its text, as 199 reads "1.9.9", but its format code is -1 and its
  // format text empty. The format text depends on the platform as well as the code: 715 reads "5,
  // 7, 0" on platform 0 and "7, 2, 1" on platform 1.
  for (const Case& c : cases) {
    CMlInformation info;
    EXPECT_EQ(info.SetVersion(c.platform, c.version), c.ok) << c.version;
    EXPECT_EQ(info.GetVersionText(), c.text);
    EXPECT_EQ(info.GetFormatCode(), c.format);
    EXPECT_EQ(info.GetFormatVersionText(), c.format_text);
  }
}

TEST(MlInformation, VersionText) {
  struct Case {
    const char* text;
    short product;
    bool ok;
  } cases[] = {{"8.32", 832, true}, {"v8.32", 832, true}, {"6.0", 600, true}, {"10", 100, false}, {"abc", 0, false}, {"8", 800, true}};
  // The product number is set even when the version is refused: "10" gives 100 and false. A short
  // text is scaled to three digits, so "8" gives 800, and text without digits leaves 0.
  for (const Case& c : cases) {
    CMlInformation info;
    EXPECT_EQ(info.SetVersionText(0, c.text), c.ok) << c.text;
    EXPECT_EQ(info.GetProductVersion(), c.product) << c.text;
  }
}

TEST(MlInformation, WriteQvfUsesTheHostClock) {
  qv::RecordingHost host;
  std::tm tm{};
  tm.tm_year = 2024 - 1900;
  // Months in std::tm count from 0, so 2 is March and the block must show 3.
  tm.tm_mon = 2;
  tm.tm_mday = 7;
  tm.tm_hour = 9;
  tm.tm_min = 5;
  tm.tm_sec = 3;
  tm.tm_isdst = -1;
  // mktime reads the fields as local time, and the expected date has these same fields, so the
  // test does not depend on the machine's time zone.
  host.clock = std::mktime(&tm);
  qv::set_host(&host);
  CMlInformation info;
  info.SetVersion(1, 932);
  EXPECT_EQ(info.WriteQvf(),
            "\\INFORMATION\n{\n\\CREATOR(Quillvane QVF converter Mac v9.32)\n\\DATE(3, 7, 2024, 09:05:03)\n"
            "\\WINLOC(100,100,600,800)\n\\EXPLAIN()\n}\n");
  tm.tm_year = 2026 - 1900, tm.tm_mon = 11, tm.tm_mday = 13, tm.tm_hour = 23, tm.tm_min = 59, tm.tm_sec = 58;
  // mktime stores the daylight saving state it found for March in this field, so -1 must be set
  // again before the December date is converted.
  tm.tm_isdst = -1;
  host.clock = std::mktime(&tm);
  info.SetVersion(0, 371);
  EXPECT_EQ(info.WriteQvf(), "\\INFORMATION\n{\n\\CREATOR(Quillvane QVF converter Win v3.7.1)\n\\DATE(12, 13, 2026, 23:59:58)\n"
                             "\\EXPLAIN()\n}\n");
  // The host is a local of this test, so the global pointer must be dropped before it is
  // destroyed.
  qv::set_host(nullptr);
}

TEST(MlPreference, DefaultSettingBlockIsByteExact) {
  CMlPreference p;
  p.SetDefaults(0, 832);
  EXPECT_EQ(p.WriteQvf(),
            "\\SETTING\n{\n\\SSNAME(User Setting)\n\\CLR(0,Normal Text,1,1,0,0,0,0,1.0)\n\\BKCLR(0)\n\\SUM(2)\n"
            "\\INT(1)\n\\SHOWBASE(0)\n}\n");
  CMlPreference old;
  old.SetDefaults(0, 371);
  EXPECT_EQ(old.WriteQvf(), "\\SETTING\n{\n\\CLR(0,Normal Text,1,1,0,0,0,0,1.0)\n\\BKCLR(0)\n}\n");
  // Styles and sizes are filled in for the old version too, although its block shows none of them.
  EXPECT_EQ(old.Styles().size(), 8u);
  EXPECT_EQ(old.Sizes().size(), 5u);
}

TEST(MlPreference, AKeptSettingBlockFollowsEveryChange) {
  // Each preference differs from the first in one thing the block is made
  // of; written in turn (twice, so the second round comes from what was
  // kept) each must equal its block made afresh.
  auto color = [](int id, const char* name, double r, double fourth) {
    CMlColorEntry c;
    c.id = id;
    c.name = name;
    c.red = r;
    c.fourth = fourth;
    return c;
  };
  auto font = [](int id, const char* name) {
    CMlFontEntry f;
    f.id = id;
    f.name = name;
    return f;
  };
  // The first entry changes nothing and is the baseline. "Red" and "Rod" have the same length, so
  // comparing lengths alone would not tell them apart, and "Arial,(x)" contains the block's own
  // separators.
  std::vector<std::function<void(CMlPreference&)>> changes = {
      [](CMlPreference&) {},
      [](CMlPreference& p) { p.SetPlatform(1); },
      [](CMlPreference& p) { p.AddSettingName("Other"); },
      [&](CMlPreference& p) { p.AddColor(color(130, "Red", 1, 1)); },
      [&](CMlPreference& p) { p.AddColor(color(130, "Rod", 1, 1)); },
      [&](CMlPreference& p) { p.AddColor(color(130, "Red", 0.5, 1)); },
      [&](CMlPreference& p) { p.AddColor(color(130, "Red", 1, 0.25)); },
      [&](CMlPreference& p) { p.AddColor(color(131, "Red", 1, 1)); },
      [&](CMlPreference& p) { p.AddFont(font(3, "Arial")); },
      [&](CMlPreference& p) { p.AddFont(font(4, "Arial")); },
      [&](CMlPreference& p) { p.AddFont(font(3, "Arial,(x)")); },
      [](CMlPreference& p) { p.StateFullSize(11); },
  };
  for (int round = 0; round < 2; ++round) {
    for (size_t i = 0; i < changes.size(); ++i) {
      CMlPreference p;
      p.SetDefaults(0, 832);
      changes[i](p);
      // WriteQvf may answer from a kept block, while WriteQvfText builds the text afresh, so a
      // difference means a block was reused for preferences it does not fit.
      EXPECT_EQ(p.WriteQvf(), p.WriteQvfText()) << "change " << i << " round " << round;
    }
  }
  CMlPreference old;
  old.SetDefaults(0, 371);
  EXPECT_EQ(old.WriteQvf(), old.WriteQvfText());
}

TEST(MlPreference, AModelUsedBeforeStartsAsANewOne) {
  // Everything a conversion may change, on a model that goes back to the
  // thread's spares; the next conversion's model must hold none of it.
  CMlPreference::Owned used = CMlPreference::Make();
  used->SetDefaults(1, 932);
  used->SetPlatform(1);
  used->AddSettingName("Other");
  used->StateFullSize(14);
  used->SetLatexBaseSizeValue(12);
  used->AddStyle(CMlStyleEntry{3, "Arial", 2});
  used->AddSpacing(CMlSpacingEntry{1, 2, 3});
  used->AddQvFont(CMlFontEntry{5, "QVExtra"});
  // New colour ids start at 128 and count up, while font ids start at 0.
  EXPECT_EQ(used->FindOrAddColor(0x00FF00, true, 1), 128);
  EXPECT_EQ(used->FindOrAddColor(0x0000FF, true, 1), 129);
  EXPECT_EQ(used->FindOrAddFont("Arial", true), 0);
  // Only the address is remembered. It is compared after the reset but must not be dereferenced.
  const CMlPreference* first = used.get();
  used.reset();

  // The model goes back to the spares at the end of each round, so the second round also has to
  // shed the colour and font added by the first.
  for (short version : {832, 371}) {
    CMlPreference::Owned again = CMlPreference::Make();
    ASSERT_EQ(again.get(), first);  // the spare, or this test proves nothing
    again->SetDefaults(0, version);
    // Built directly instead of through Make, so it cannot be a used model.
    CMlPreference fresh;
    fresh.SetDefaults(0, version);
    EXPECT_EQ(again->WriteQvfText(), fresh.WriteQvfText()) << version;
    EXPECT_TRUE(again->AnswersAlike(fresh, 11)) << version;
    EXPECT_EQ(again->Styles(), fresh.Styles()) << version;
    EXPECT_EQ(again->Sizes().size(), fresh.Sizes().size()) << version;
    EXPECT_TRUE(again->Spacings().empty() && again->QvFonts().empty() && again->Fonts().empty()) << version;
    EXPECT_EQ(again->GetLatexBaseSize(), 11);
    EXPECT_EQ(again->StatedFullSize(), 0);
    // Ids start again where a new model starts them, and found entries are
    // the new ones, not the earlier conversion's.
    EXPECT_EQ(again->FindOrAddColor(0x0000FF, false, 0), -1);
    EXPECT_EQ(again->FindOrAddColor(0x0000FF, true, 0), 128);
    EXPECT_EQ(again->FindOrAddFont("Arial", false), -1);
    EXPECT_EQ(again->FindOrAddFont("Times", true), 0);
    // Starts at a value that is no colour, so a look-up that leaves it unwritten is noticed.
    int rgb = -1;
    EXPECT_TRUE(again->GetColor(128, &rgb, 0));
    EXPECT_EQ(rgb, 0x0000FF);
  }
}

TEST(MlPreference, ColoursAreFoundAddedAndWrittenOnTheSixteenBitScale) {
  CMlPreference p;
  p.SetDefaults(0, 832);
  EXPECT_EQ(p.FindOrAddColor(0xFF0000, false, 0), -1);
  EXPECT_EQ(p.FindOrAddColor(0xFF0000, true, 0), 128);
  EXPECT_EQ(p.FindOrAddColor(0xFF0000, true, 0), 128);
  // The two entries are the default colour 0 and the one added above; asking for red again adds
  // nothing.
  EXPECT_EQ(p.Colors().size(), 2u);
  // Black is already the default "Normal Text" colour, so its id 0 comes back even though adding
  // is allowed.
  EXPECT_EQ(p.FindOrAddColor(0x000000, true, 0), 0);
  int rgb = -1;
  EXPECT_TRUE(p.GetColor(128, &rgb, 0));
  EXPECT_EQ(rgb, 0xFF0000);
  // An id that is not in the list still succeeds and yields black.
  EXPECT_TRUE(p.GetColor(77, &rgb, 0));
  EXPECT_EQ(rgb, 0);
  // Imported colours keep their value in the QVF text (not 1 truncated to 0).
  EXPECT_NE(p.WriteQvf().find("\\CLR(128,Color 128,1,1,65535,0,0,0,1.0)"), std::string::npos);

  CMlPreference mac;
  mac.SetDefaults(1, 932);
  EXPECT_EQ(mac.FindOrAddColor(0x0080FF, true, 1), 128);
  EXPECT_TRUE(mac.GetColor(128, &rgb, 1));
  EXPECT_EQ(rgb, 0x0080FF);
  // Each 8-bit part is multiplied by 257 to reach the 16-bit scale: 0x80 is 128 and gives 32896,
  // and 0xFF gives 65535.
  EXPECT_NE(mac.WriteQvf().find("\\CLR(128,Color 128,1,1,0,32896,65535,0,1.0)"), std::string::npos);
}

TEST(MlPreference, FontsAndSizes) {
  CMlPreference p;
  p.SetDefaults(0, 832);
  EXPECT_EQ(p.FindOrAddFont("Arial", false), -1);
  EXPECT_EQ(p.FindOrAddFont("Arial", true), 0);
  EXPECT_EQ(p.FindOrAddFont("Symbol", true), 1);
  EXPECT_EQ(p.FindOrAddFont("Arial", true), 0);
  EXPECT_EQ(p.FindOrAddFont(std::string(200, 'x'), true), 2);
  // The long name must be found again under the same id, so storing it must not make it differ
  // from the name asked for.
  EXPECT_EQ(p.FindOrAddFont(std::string(200, 'x'), false), 2);
  double v = 0;
  std::string unit;
  EXPECT_TRUE(p.GetFontSize(0, &v, &unit));
  EXPECT_EQ(v, 12);
  EXPECT_EQ(unit, "pt");
  EXPECT_TRUE(p.GetFontSize(3, &v, &unit));
  EXPECT_EQ(unit, "%");
  ClearMlCollectors();
  EXPECT_FALSE(p.GetFontSize(42, &v, &unit));
  EXPECT_EQ(CMlError::GetInstance()->GetCode(), kMlIllegalQvf);
  EXPECT_EQ(CMlError::GetInstance()->GetWhere(), "CMlPreference::GetFontSize");
  CMlSizeEntry odd{12, 9, 1};
  p.AddSize(odd);
  // Id 12 exists this time, yet the look-up must still return false, with the unit ending as "pt"
  // and not the "%" read for id 3.
  EXPECT_FALSE(p.GetFontSize(12, &v, &unit));
  EXPECT_EQ(unit, "pt");
}

TEST(MlPreference, LatexSizeCommands) {
  CMlPreference p;
  p.SetDefaults(0, 832);
  p.SetLatexBaseSize();
  EXPECT_EQ(p.GetLatexBaseSize(), 12);
  CMlPreference huge;
  // 2.2e22 is far beyond the int range, where a plain conversion is undefined in C++. The base
  // size must come out as 12.
  huge.AddSize(CMlSizeEntry{0, 2, 2.2e22});
  huge.SetLatexBaseSize();
  EXPECT_EQ(huge.GetLatexBaseSize(), 12);
  struct Case {
    int base;
    double size;
    const char* command;
    const char* math_style;
  } cases[] = {{10, 10, "\\large", ""}, {10, 9, "\\normalsize", ""}, {10, 4, "\\tiny", "\\scriptscriptstyle"},
               {10, 7.5, "\\small", "\\scriptstyle"}, {11, 8, "\\footnotesize", "\\scriptstyle"},
               {12, 25, "\\Huge", ""}, {12, 30, "\\Huge", ""},
               // Sizes from files beyond the int range (undefined to convert before).
               {12, 2.2e22, "\\Huge", ""}, {12, -1e30, "\\tiny", "\\scriptscriptstyle"}};
  // The command depends on the base as well as the size, and sizes past either end take the
  // outermost command: at base 12 both 25 and 30 give \Huge.
  for (const Case& c : cases) {
    p.SetLatexBaseSizeValue(c.base);
    EXPECT_EQ(p.GetLatexSizeCommand(c.size), c.command) << c.base << " " << c.size;
    EXPECT_EQ(p.GetLatexMathStyleCommand(c.size), c.math_style) << c.base << " " << c.size;
  }
  // The cases above left the base at 12, and the sizes read below are those for base 10.
  p.SetLatexBaseSizeValue(10);
  double size = 0;
  // \small is only a prefix of this longer command, so nothing is matched and 0 is returned.
  EXPECT_EQ(p.ParseLatexSizeCommand("x\\smallskip", 1, &size), 0);
  // The result is the number of characters taken from the given position: the backslash and five
  // letters, without the brace.
  EXPECT_EQ(p.ParseLatexSizeCommand("x\\small{", 1, &size), 6);
  EXPECT_EQ(size, 9);
  EXPECT_EQ(p.ParseLatexSizeCommand("\\Huge", 0, &size), 5);
  EXPECT_EQ(size, 25);
}

TEST(MlPreference, CjkFonts) {
  EXPECT_EQ(GetDefaultCjkFontWin("Japanese_Japan.932"), "MS UI Gothic");
  EXPECT_EQ(GetDefaultCjkFontWin("Korean_Korea.949"), "GulimChe");
  EXPECT_EQ(GetDefaultCjkFontWin("C"), "");
  EXPECT_EQ(GetDefaultCjkFontMac("Korean_Korea.949"), "AppleMyungjo");
  // Only the end of the name is compared. substr skips the first 12 bytes and would throw if the
  // name were shorter than that.
  EXPECT_EQ(GetDefaultCjkFontMac("Japanese_Japan.932").substr(12), " Pro W3");
}
