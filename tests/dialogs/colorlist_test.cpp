// The colour list: rows, scrolling and clamping, clicks, unique names and
// name fitting; the colour name and value dialog: modes and conversions,
// limits while typing, the web colours, automatic names and GetColor.
#include "dialogs/colordlg.h"
#include "dialogs/colorlist.h"
#include "document/framehelpers.h"
#include "platform/fontlibrary.h"
#include "platform/host.h"
#include "platform/imagecanvas.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace qv;

namespace {

color_unit_t rgb_color(const char* name, uint16_t r, uint16_t g, uint16_t b) {
  return make_color(0, name, RGB(r >> 8, g >> 8, b >> 8), kColorModelRgb, 1, r, g, b);
}

ceqn_color_table table_of(int n) {
  ceqn_color_table t;
  for (int i = 0; i < n; ++i) {
    int32_t id = 0;
    t.add(rgb_color(("c" + std::to_string(i)).c_str(), static_cast<uint16_t>(i), 0, 0), &id);
  }
  return t;
}

// A row's middle, for clicks.
int row_y(int row) { return 2 + CColorList::kRowPitch * row + 6; }

struct Messages {
  std::vector<std::pair<int, int>> sent;
  std::function<int(int, int)> owner() {
    return [this](int m, int c) {
      sent.emplace_back(m, c);
      return 1;
    };
  }
};

TEST(ColorList, RowsOfAListOf139Pixels) {
  CColorList list;
  list.SetClientSize(137, 139);
  ASSERT_EQ(list.visible_rows(), 9);
  EXPECT_EQ(list.rows()[0], (Rect{4, 2, 134, 15}));
  EXPECT_EQ(list.rows()[8], (Rect{4, 122, 134, 135}));
}

TEST(ColorList, TwelveColoursInNineRowsScrollAndKeepTheSelectionInView) {
  ceqn_color_table t = table_of(12);
  CColorList list;
  Messages m;
  list.SetOwner(m.owner());
  list.SetCode(0xF);
  list.SetClientSize(137, 139);
  list.SetTable(&t);
  list.OnLButtonDown(20, row_y(1));
  ASSERT_EQ(list.selected(), 1);
  EXPECT_EQ(m.sent, (std::vector<std::pair<int, int>>{{WM_COLORLIST_CLICK, 0xF}}));
  list.OnVScroll(kScrollPageDown, 0);
  EXPECT_EQ(list.top(), 3);
  EXPECT_EQ(list.selected(), 3);
  const CColorList::ScrollInfo s = list.scroll_info();
  EXPECT_EQ(s.min, 0);
  EXPECT_EQ(s.max, 12);
  EXPECT_EQ(s.page, 10);
  EXPECT_EQ(s.pos, 3);
  // Clamped at both ends; the selection follows into view.
  list.OnVScroll(kScrollThumbTrack, 40);
  EXPECT_EQ(list.top(), 3);
  list.ScrollBy(5);
  EXPECT_EQ(list.top(), 0);
  EXPECT_EQ(list.selected(), 3);
  list.OnLButtonDown(20, row_y(8));
  list.ScrollBy(-1);
  EXPECT_EQ(list.top(), 1);
  list.ScrollBy(1);
  EXPECT_EQ(list.selected(), 8);
  list.OnVScroll(kScrollLineDown, 0);
  list.OnVScroll(kScrollLineDown, 0);
  list.OnVScroll(kScrollPageUp, 0);
  EXPECT_EQ(list.top(), 0);
  EXPECT_EQ(list.selected(), 8);
  // The final thumb position changes nothing.
  list.OnVScroll(kScrollThumbPosition, 2);
  EXPECT_EQ(list.top(), 0);
}

TEST(ColorList, EmptyRowsAndEmptyTablesSelectNothingAndSendNothing) {
  Messages m;
  CColorList list;
  list.SetOwner(m.owner());
  list.SetClientSize(137, 139);
  // No table at all.
  list.OnLButtonDown(20, row_y(0));
  EXPECT_EQ(list.selected(), -1);
  ceqn_color_table empty;
  list.SetTable(&empty);
  list.OnLButtonDown(20, row_y(0));
  list.OnLButtonDblClk(20, row_y(0));
  EXPECT_EQ(list.selected(), -1);
  EXPECT_EQ(list.scroll_info().max, 9);
  // An empty table paints its white frame and no rows.
  ImageCanvas c(137, 139);
  list.Paint(c, 137, 139);
  EXPECT_EQ(c.GetPixel(0, 0), RGB(0, 0, 0));
  EXPECT_EQ(c.GetPixel(136, 138), RGB(0, 0, 0));
  EXPECT_EQ(c.GetPixel(10, 8), RGB(255, 255, 255));
  // Fewer colours than rows: the first empty row clears the selection.
  ceqn_color_table two = table_of(2);
  list.SetTable(&two);
  list.OnLButtonDown(20, row_y(1));
  ASSERT_EQ(list.selected(), 1);
  list.OnLButtonDown(20, row_y(2));
  EXPECT_EQ(list.selected(), -1);
  // Between rows is no row.
  list.OnLButtonDblClk(20, row_y(0));
  list.OnLButtonDown(20, 16);
  EXPECT_EQ(list.selected(), -1);
  EXPECT_EQ(m.sent, (std::vector<std::pair<int, int>>{{WM_COLORLIST_CLICK, 0}, {WM_COLORLIST_DBLCLK, 0}}));
}

TEST(ColorList, PaintsTheSelectionSwatchAndModelIcons) {
  ceqn_color_table t;
  t.add_defaults();
  CColorList list;
  list.SetClientSize(137, 139);
  list.SetTable(&t);
  list.OnLButtonDown(20, row_y(2));
  ImageCanvas c(137, 139);
  list.Paint(c, 137, 139);
  // Row 2 ("RGB-Red"): the selected background, a red swatch, RGB bars.
  const Rect r = list.rows()[2];
  EXPECT_EQ(c.GetPixel(r.right - 30, r.bottom - 1), RGB(200, 200, 255));
  EXPECT_EQ(c.GetPixel(r.right - 16, r.top + 6), RGB(255, 0, 0));
  EXPECT_EQ(c.GetPixel(r.right - 21, r.top + 6), RGB(0, 0, 0));
  EXPECT_EQ(c.GetPixel(r.right - 10, r.top + 5), RGB(255, 0, 0));
  EXPECT_EQ(c.GetPixel(r.right - 3, r.top + 5), RGB(0, 0, 255));
  // Row 5 ("CMYK-Cyan"): four squares; row 8 (gray): a ramp.
  const Rect r5 = list.rows()[5];
  EXPECT_EQ(c.GetPixel(r5.right - 10, r5.top + 2), RGB(0, 255, 255));
  EXPECT_EQ(c.GetPixel(r5.right - 1, r5.top + 11), RGB(0, 0, 0));
  const Rect r8 = list.rows()[8];
  EXPECT_NE(c.GetPixel(r8.right - 8, r8.top + 2), c.GetPixel(r8.right - 8, r8.top + 10));
}

TEST(ColorList, AddColorNamesCopiesUniquelyWithin63Characters) {
  ceqn_color_table t;
  int32_t id = 0;
  t.add(rgb_color("blue", 0, 0, 65535), &id);
  CColorList list;
  list.SetTable(&t);
  const color_unit_t blue = rgb_color("Blue", 0, 0, 50000);
  ASSERT_TRUE(list.AddColor(blue, &id));
  EXPECT_EQ(id, 129);
  color_unit_t c;
  ASSERT_TRUE(t.find(129, &c));
  EXPECT_STREQ(c.name, "Blue - 2");
  ASSERT_TRUE(list.AddColor(blue, &id));
  ASSERT_TRUE(t.find(id, &c));
  EXPECT_STREQ(c.name, "Blue - 3");
  // A 63-character name keeps within the field: the base gives way.
  const std::string long_name(63, 'x');
  ASSERT_TRUE(list.AddColor(rgb_color(long_name.c_str(), 1, 2, 3), &id));
  ASSERT_TRUE(list.AddColor(rgb_color(long_name.c_str(), 4, 5, 6), &id));
  ASSERT_TRUE(t.find(id, &c));
  EXPECT_EQ(std::string(c.name), std::string(59, 'x') + " - 2");
  EXPECT_EQ(UniqueColorName(t, "BLUE - 2"), "BLUE - 2 - 2");
}

TEST(ColorList, MatchingIgnoresLetterCaseAndModelsOtherThanRgb) {
  ceqn_color_table t;
  int32_t id = 0;
  t.add(make_color(0, "Teal", RGB(0, 128, 128), kColorModelCmyk, 1, 65535, 0, 20000, 30000), &id);
  t.add(rgb_color("Red", 65535, 0, 0), &id);
  color_unit_t found;
  EXPECT_TRUE(FindMatchingColor(t, rgb_color("teal", 1, 2, 3), kColorMatchSame, &found));
  EXPECT_EQ(found.id, 128);
  EXPECT_TRUE(FindMatchingColor(t, rgb_color("RED", 65535, 0, 0), kColorMatchSame, &found));
  EXPECT_FALSE(FindMatchingColor(t, rgb_color("red", 65535, 1, 0), kColorMatchSame, &found));
  // Another id of the same name (ReAssign's clash test).
  color_unit_t red = rgb_color("red", 0, 0, 0);
  red.id = 129;
  EXPECT_FALSE(FindMatchingColor(t, red, kColorMatchOtherId, &found));
  red.id = 5;
  EXPECT_TRUE(FindMatchingColor(t, red, kColorMatchOtherId, &found));
}

TEST(ColorList, FittingAWideNameEndsInAnEllipsis) {
  const TextMeasure six = [](const std::string& s) { return static_cast<int>(s.size()) * 6; };
  EXPECT_EQ(FitTextToWidth("abcde", 30, six), "abcde");
  EXPECT_EQ(FitTextToWidth("abcdef", 30, six), "ab...");
  EXPECT_EQ(FitTextToWidth("abcdef", 5, six), "...");
  EXPECT_EQ(FitTextToWidth("", 0, six), "");
  // A 63-character name in a real row font.
  ImageCanvas c(10, 10);
  if (!program_fonts()) {
    ASSERT_TRUE(install_program_fonts(FontSources::Bundled));
  }
  c.SelectFont(CreateDisplayFont("Arial", 0, 8, 96));
  const std::string name(63, 'W');
  const TextMeasure m = [&c](const std::string& s) { return CanvasTextWidth(c, s); };
  const std::string fitted = FitTextToWidth(name, 137 - 8 - 24, m);
  ASSERT_GE(fitted.size(), 4u);
  EXPECT_EQ(fitted.substr(fitted.size() - 3), "...");
  EXPECT_LE(m(fitted), 137 - 8 - 24);
}

// ---------------------------------------------------------------- the dialog

TEST(ColorDialog, WebTableHas147NamesAndNineDoubledValues) {
  EXPECT_EQ(web_color(0), nullptr);
  EXPECT_EQ(web_color(148), nullptr);
  EXPECT_STREQ(web_color(1)->name, "AliceBlue");
  EXPECT_EQ(web_color(147)->value, 0x9ACD32u);
  EXPECT_STREQ(web_color(60)->name, "IndianRed ");
  EXPECT_STREQ(web_color(61)->name, "Indigo ");
  std::vector<std::pair<std::string, std::string>> doubled;
  for (int id = 1; id <= kWebColorCount; ++id) {
    const WebColor* w = web_color(id);
    const int first = first_web_color(static_cast<int>(w->value >> 16), static_cast<int>((w->value >> 8) & 0xFF),
                                      static_cast<int>(w->value & 0xFF));
    if (first != id) continue;
    if (const int second = second_web_color(first)) doubled.emplace_back(w->name, web_color(second)->name);
  }
  EXPECT_EQ(doubled, (std::vector<std::pair<std::string, std::string>>{{"Aqua", "Cyan"},
                                                                        {"DarkGray", "DarkGrey"},
                                                                        {"DarkSlateGray", "DarkSlateGrey"},
                                                                        {"DimGray", "DimGrey"},
                                                                        {"Fuchsia", "Magenta"},
                                                                        {"Gray", "Grey"},
                                                                        {"LightGray", "LightGrey"},
                                                                        {"LightSlateGray", "LightSlateGrey"},
                                                                        {"SlateGray", "SlateGrey"}}));
}

std::vector<std::string> values(const CColorNameValue& d) {
  std::vector<std::string> out;
  for (int i = 0; i < 4; ++i)
    if (d.shown(kColorValue1Id + i)) out.push_back(d.text(kColorValue1Id + i));
  return out;
}

TEST(ColorDialog, ReAssignOfGray50OpensInGrayWithItsAutomaticName) {
  CColorNameValue d(builtin_color(8));
  ASSERT_TRUE(d.create());
  EXPECT_EQ(d.item(kColorModeId, 0), "RBG");
  EXPECT_EQ(d.selection(kColorModeId), kColorModeGray);
  EXPECT_EQ(values(d), (std::vector<std::string>{"50", "50"}));
  EXPECT_EQ(d.text(kColorLabel1Id), "Black :");
  EXPECT_EQ(d.text(kColorLabel1Id + 1), "Brightness :");
  EXPECT_FALSE(d.enabled(kColorValue1Id + 1));
  EXPECT_EQ(d.text(kColorNameId), "Gray=50");
  d.user_click(kColorAutoNameId);
  EXPECT_EQ(d.text(kColorNameId), "Gray=50");
  // Black drives brightness; the name follows; unchecking brings the typed
  // name back.
  d.user_type(kColorValue1Id, "20");
  EXPECT_EQ(d.text(kColorValue1Id + 1), "80");
  EXPECT_EQ(d.text(kColorNameId), "Gray=20");
  EXPECT_EQ(d.display_color(), RGB(204, 204, 204));
  d.user_click(kColorAutoNameId);
  EXPECT_EQ(d.text(kColorNameId), "Gray=50");
  color_unit_t e = builtin_color(8);
  e.tint = 0.5f;
  d.GetColor(&e);
  EXPECT_EQ(e.model, kColorModelGray);
  EXPECT_EQ(e.c1, 52428);
  EXPECT_EQ(e.flag, 0);
  EXPECT_EQ(e.id, 8);
  EXPECT_FLOAT_EQ(e.tint, 0.5f);
}

TEST(ColorDialog, ValuesAboveTheModesLimitKeepThePreviousValue) {
  CColorNameValue d;
  ASSERT_TRUE(d.create());
  d.user_type(kColorValue1Id, "200");
  d.user_type(kColorValue1Id, "300");
  EXPECT_EQ(d.text(kColorValue1Id), "200");
  EXPECT_EQ(d.value(0), 200u);
  d.user_select(kColorModeId, kColorModeCmyk);
  d.user_type(kColorValue1Id + 3, "100");
  d.user_type(kColorValue1Id + 3, "101");
  EXPECT_EQ(d.text(kColorValue1Id + 3), "100");
  const std::string before = d.text(kColorValue1Id + 2);
  d.user_type(kColorValue1Id + 2, "99999999999999");
  EXPECT_EQ(d.text(kColorValue1Id + 2), before);
  // The caret and the selection go back where the user left them: "2" of
  // "100" selected, a 9 typed over it.
  d.user_type(kColorValue1Id + 1, "100", 3);
  d.user_caret(kColorValue1Id + 1, 1, 0);
  d.user_type(kColorValue1Id + 1, "900", 1);
  EXPECT_EQ(d.text(kColorValue1Id + 1), "100");
  EXPECT_EQ(d.caret(kColorValue1Id + 1), 1);
  EXPECT_EQ(d.find(kColorValue1Id + 1)->anchor, 0);
  // After typing, the caret stands where the typing left it: a 1 typed at
  // the end of "10" is refused with the caret after the 0.
  d.user_type(kColorValue1Id + 1, "10", 2);
  d.user_type(kColorValue1Id + 1, "101", 3);
  EXPECT_EQ(d.text(kColorValue1Id + 1), "10");
  EXPECT_EQ(d.caret(kColorValue1Id + 1), 2);
  EXPECT_EQ(d.find(kColorValue1Id + 1)->anchor, -1);
}

TEST(ColorDialog, ModeChangesConvertTheValue) {
  CColorNameValue d;
  ASSERT_TRUE(d.create());
  d.user_type(kColorValue1Id, "255");
  EXPECT_EQ(d.display_color(), RGB(255, 0, 0));
  d.user_select(kColorModeId, kColorModeCmyk);
  EXPECT_EQ(values(d), (std::vector<std::string>{"0", "100", "100", "0"}));
  EXPECT_EQ(d.text(kColorUnit1Id), "%");
  EXPECT_EQ(d.display_color(), RGB(255, 0, 0));
  d.user_select(kColorModeId, kColorModeRgb);
  EXPECT_EQ(values(d), (std::vector<std::string>{"255", "0", "0"}));
  EXPECT_FALSE(d.shown(kColorUnit1Id));
  d.user_select(kColorModeId, kColorModeGray);
  EXPECT_EQ(values(d), (std::vector<std::string>{"70", "30"}));
  color_unit_t e{};
  d.GetColor(&e);
  EXPECT_EQ(e.model, kColorModelGray);
  EXPECT_EQ(e.c1, 19661);
}

TEST(ColorDialog, WebModeNamesTheTwoNamesOfAValueAndKeepsThePickedOne) {
  CColorNameValue d;
  ASSERT_TRUE(d.create());
  d.user_type(kColorValue1Id + 1, "255");
  d.user_type(kColorValue1Id + 2, "255");
  d.user_select(kColorModeId, kColorModeWeb);
  EXPECT_TRUE(d.shown(kColorWebListId));
  EXPECT_EQ(d.text(kColorWebNameId), "(Aqua =\n Cyan)");
  EXPECT_EQ(d.selection(kColorWebListId), 3);
  EXPECT_EQ(d.text(kColorUnit1Id + 1), "(0xFF)");
  d.user_select(kColorWebListId, 21);
  EXPECT_EQ(d.item(kColorWebListId, 21), "21  Cyan");
  d.user_type(kColorValue1Id + 1, "1");
  EXPECT_EQ(d.selection(kColorWebListId), 0);
  EXPECT_EQ(d.text(kColorWebNameId), "");
  d.user_type(kColorValue1Id + 1, "255");
  EXPECT_EQ(d.selection(kColorWebListId), 21);
  // "Custom color" keeps the values; a named one sets them.
  d.user_select(kColorWebListId, 0);
  EXPECT_EQ(values(d), (std::vector<std::string>{"0", "255", "255"}));
  d.user_select(kColorWebListId, 120);
  EXPECT_EQ(values(d), (std::vector<std::string>{"255", "0", "0"}));
  EXPECT_EQ(d.text(kColorWebNameId), "");
  d.user_click(kColorAutoNameId);
  EXPECT_EQ(d.text(kColorNameId), "Web #FF0000");
  color_unit_t e{};
  d.GetColor(&e);
  EXPECT_EQ(e.model, kColorModelWeb);
  EXPECT_EQ(e.c1, 65535);
  EXPECT_EQ(e.rgb, RGB(255, 0, 0));
}

TEST(ColorDialog, PickedColourStaysTheSwatchInCmyk) {
  set_color_picker([](COLORREF& c) {
    c = RGB(10, 200, 30);
    return true;
  });
  CColorNameValue d;
  ASSERT_TRUE(d.create());
  d.user_select(kColorModeId, kColorModeCmyk);
  d.user_click(kColorPickId);
  set_color_picker(nullptr);
  EXPECT_EQ(d.display_color(), RGB(10, 200, 30));
  EXPECT_EQ(values(d), (std::vector<std::string>{"75", "0", "67", "22"}));
  color_unit_t e{};
  d.GetColor(&e);
  EXPECT_EQ(e.rgb, RGB(10, 200, 30));
}

TEST(ColorDialog, OkWithAnEmptyValueAsksForANumberAndStaysOpen) {
  RecordingHost host;
  set_host(&host);
  CColorNameValue d;
  ASSERT_TRUE(d.create());
  d.begin_run();
  d.user_type(kColorValue1Id + 2, "");
  d.user_click(IDOK);
  EXPECT_FALSE(d.ended());
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].text, kIntegerMessage);
  d.user_type(kColorValue1Id + 2, "7");
  d.user_click(IDOK);
  EXPECT_TRUE(d.ended());
  EXPECT_EQ(d.result(), IDOK);
  set_host(nullptr);
}

TEST(ColorDialog, SpotAndOverprintComeBackAsTheyCame) {
  color_unit_t spot = make_color(130, "Ink", RGB(0, 0, 255), kColorModelRgb, 2, 0, 0, 65535);
  spot.extra = 3;
  CColorNameValue d(spot);
  ASSERT_TRUE(d.create());
  EXPECT_TRUE(d.checked(kColorSpotId));
  EXPECT_TRUE(d.checked(kColorOverprintOnId));
  EXPECT_FALSE(d.enabled(kColorSpotId));
  d.user_click(kColorAutoNameId);
  EXPECT_EQ(d.text(kColorNameId), "SPOT R=0 G=0 B=255");
  color_unit_t e = spot;
  d.GetColor(&e);
  EXPECT_EQ(e.flag, 2);
  EXPECT_EQ(e.extra, 3);
}

}  // namespace
