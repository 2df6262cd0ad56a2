// The Color window over a real document: the user colour file, New and
// ReAssign with their checks, Delete, the copy arrows, Apply and the
// background buttons, the current-colour area and its values line.
#include "../document/document_helpers.h"
#include "core/qvfwriter.h"
#include "dialogs/colordlg.h"
#include "dialogs/colorwindow.h"
#include "dialogs/kit.h"
#include "document/commands.h"
#include "platform/imagecanvas.h"
#include "tests/read_all.h"

#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

using namespace qv;
namespace fs = std::filesystem;

namespace {

using qvtest::read_all;
using qvtest::write_all;

// Every field of every entry, in order.
std::vector<std::string> dump(const ceqn_color_table& t) {
  std::vector<std::string> out;
  color_unit_t c;
  for (uint32_t i = 0; t.get(i, &c); ++i)
    out.push_back(std::to_string(c.id) + " " + c.name + " " + std::to_string(c.rgb) + " " + std::to_string(c.model) +
                  " " + std::to_string(c.flag) + " " + std::to_string(c.c1) + "," + std::to_string(c.c2) + "," +
                  std::to_string(c.c3) + "," + std::to_string(c.c4) + " " + std::to_string(c.tint) + " " +
                  std::to_string(c.extra));
  return out;
}

class ColorWin : public dt::DocTest {
 protected:
  void SetUp() override {
    dt::DocTest::SetUp();
    dlg::set_modal_runner(&runner);
    saved_default_ = user_default_color;
    path = tmp + "/Color/UserDefaultColor";
    fs::create_directories(tmp + "/Color");
  }
  void TearDown() override {
    win.reset();
    dlg::set_modal_runner(nullptr);
    user_default_color = saved_default_;
    dt::DocTest::TearDown();
  }
  // The window, created over the test's file, showing the document.
  ColorWindow& open() {
    win = std::make_unique<ColorWindow>();
    win->user_colors_path = path;
    win->active_document = [this] { return have_doc ? doc.get() : nullptr; };
    win->Create();
    win->SetDocumentColorTable(&doc->colors);
    return *win;
  }
  // Selects a colour of a list by its index (scrolling it into view).
  void pick(CColorList& list, int index) {
    list.OnVScroll(kScrollThumbTrack, index);
    list.OnLButtonDown(20, 2 + CColorList::kRowPitch * (index - list.top()) + 6);
    ASSERT_EQ(list.selected(), index);
  }
  int index_of(const ceqn_color_table& t, const char* name) {
    color_unit_t c;
    for (uint32_t i = 0; t.get(i, &c); ++i)
      if (std::string(c.name) == name) return static_cast<int>(i);
    return -1;
  }
  // A script that types into the dialog and presses OK.
  static dlg::ScriptedRunner::Script ok_with(std::string name, std::vector<std::string> rgb = {}) {
    return [name, rgb](dlg::Dialog& d) {
      if (!name.empty() || rgb.empty()) d.user_type(kColorNameId, name);
      for (size_t i = 0; i < rgb.size(); ++i) d.user_type(kColorValue1Id + static_cast<int>(i), rgb[i]);
      d.user_click(IDOK);
    };
  }
  std::vector<std::string> messages() const {
    std::vector<std::string> out;
    for (const auto& m : host.messages) out.push_back(m.text);
    return out;
  }
  // The middle of the arrows.
  static constexpr Point kRight{160, 79}, kLeft{158, 104};

  dlg::ScriptedRunner runner;
  std::unique_ptr<ColorWindow> win;
  std::string path;
  bool have_doc = true;
  color_unit_t saved_default_{};
};

TEST_F(ColorWin, FirstRunShowsTheNineBuiltInsAndClosingWritesThemBack) {
  ColorWindow& w = open();
  ceqn_color_table builtins;
  builtins.add_defaults();
  ASSERT_EQ(w.app_table().count(), 9u);
  EXPECT_EQ(dump(w.app_table()), dump(builtins));
  EXPECT_STREQ(user_default_color.name, "Normal Text");
  // Colour 0 of the document is selected.
  EXPECT_EQ(w.doc_list().selected(), 0);
  w.OnClose();
  ASSERT_TRUE(fs::exists(path));
  const std::string text = read_all(path);
  EXPECT_NE(text.find("\\CLR(8,Gray=50,3,0,32767,0,0,0,1.0,1)"), std::string::npos);
  EXPECT_NE(text.find("\\CLR(2,RGB-Red,1,1,65535,0,0,0,1.0,1)"), std::string::npos);
  EXPECT_NE(text.find("\\BKCLR(0)"), std::string::npos);
  // What was written reads back to the same table.
  ceqn_color_table back;
  ASSERT_TRUE(ReadUserColors(path, back));
  EXPECT_EQ(dump(back), dump(builtins));
}

TEST_F(ColorWin, ClosingWritesTheFileOnlyWhenItsColoursChanged) {
  auto inode = [](const std::string& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 ? st.st_ino : ino_t{0};
  };
  ceqn_color_table table;
  table.add_defaults();
  std::string why;
  ASSERT_TRUE(WriteUserColors(path, table, &why)) << why;
  const ino_t first = inode(path);
  ASSERT_NE(first, ino_t{0});
  // The same colours: the file is not replaced, though its date would differ.
  ASSERT_TRUE(WriteUserColors(path, table, &why)) << why;
  EXPECT_EQ(inode(path), first);
  // Another colour, or a file that does not read as colours: written anew.
  table.add_if_absent(make_color(40, "Teal", 0x808000, kColorModelRgb, 1, 0, 32768, 32768));
  ASSERT_TRUE(WriteUserColors(path, table, &why)) << why;
  const ino_t second = inode(path);
  EXPECT_NE(second, first);
  ceqn_color_table back;
  ASSERT_TRUE(ReadUserColors(path, back));
  EXPECT_EQ(dump(back), dump(table));
  write_all(path, "not a colour file");
  ASSERT_TRUE(WriteUserColors(path, table, &why)) << why;
  ASSERT_TRUE(ReadUserColors(path, back));
  EXPECT_EQ(dump(back), dump(table));
}

TEST_F(ColorWin, NewChecksTheNameInOrderAndReopensWithTheUsersValues) {
  ColorWindow& w = open();
  std::vector<std::string> seen_names;
  auto expect_kept = [&](dlg::Dialog& d) {
    seen_names.push_back(d.text(kColorNameId));
    EXPECT_EQ(d.text(kColorValue1Id), "10");
  };
  runner.scripts = {
      ok_with("red", {"10", "20", "30"}),
      [&](dlg::Dialog& d) {
        expect_kept(d);
        ok_with("a,b")(d);
      },
      [&](dlg::Dialog& d) {
        expect_kept(d);
        ok_with("")(d);
      },
      [&](dlg::Dialog& d) {
        expect_kept(d);
        ok_with(std::string(64, 'n'))(d);
      },
      [&](dlg::Dialog& d) {
        expect_kept(d);
        ok_with("Rust")(d);
      },
  };
  // "red" clashes with nothing yet: make one named "Red" first.
  int32_t id = 0;
  w.app_list().AddColor(make_color(0, "Red", RGB(255, 0, 0), kColorModelRgb, 1, 65535, 0, 0), &id);
  w.OnNew();
  EXPECT_EQ(messages(), (std::vector<std::string>{kMsgNameExists, kMsgReservedNameChar, kMsgEmptyName, kMsgNameTooLong}));
  EXPECT_EQ(seen_names, (std::vector<std::string>{"red", "a,b", "", std::string(64, 'n')}));
  color_unit_t rust;
  ASSERT_TRUE(w.app_table().find(id + 1, &rust));
  EXPECT_STREQ(rust.name, "Rust");
  EXPECT_EQ(rust.model, kColorModelRgb);
  EXPECT_EQ(rust.c2, 20 * 257);
  EXPECT_EQ(rust.rgb, RGB(10, 20, 30));
  // The application table was saved at once.
  ceqn_color_table back;
  ASSERT_TRUE(ReadUserColors(path, back));
  EXPECT_EQ(dump(back), dump(w.app_table()));
  // Cancelling or closing the dialog changes no table.
  const auto before = dump(w.app_table());
  runner.scripts = {[](dlg::Dialog& d) {
    d.user_type(kColorNameId, "Other");
    d.user_click(IDCANCEL);
  }};
  w.OnNew();
  runner.scripts = {[](dlg::Dialog& d) { d.user_type(kColorNameId, "Other"); }};
  w.OnNew();
  pick(w.app_list(), 3);
  runner.scripts = {[](dlg::Dialog& d) {
    d.user_type(kColorValue1Id, "1");
    d.user_click(IDCANCEL);
  }};
  w.OnReAssign();
  EXPECT_EQ(dump(w.app_table()), before);
}

TEST_F(ColorWin, ReAssignKeepsIdAndPlaceAndRefusesAnotherColoursName) {
  ColorWindow& w = open();
  pick(w.app_list(), 0);
  runner.scripts = {ok_with("white", {"30"}), ok_with("Ink", {"30"})};
  w.OnReAssign();
  EXPECT_EQ(messages(), (std::vector<std::string>{kMsgNameExists}));
  color_unit_t c;
  ASSERT_TRUE(w.app_table().get(0, &c));
  EXPECT_EQ(c.id, 0);
  EXPECT_STREQ(c.name, "Ink");
  EXPECT_EQ(c.c1, 45875);  // 70 % white
  // Colour 0 of the application table is the default text colour.
  EXPECT_STREQ(user_default_color.name, "Ink");
  // Its own name again is no clash.
  runner.scripts = {ok_with("INK")};
  w.OnReAssign();
  ASSERT_TRUE(w.app_table().get(0, &c));
  EXPECT_STREQ(c.name, "INK");
  EXPECT_EQ(host.messages.size(), 1u);
}

TEST_F(ColorWin, CopiesThroughTheArrowsGetNumberedNames) {
  int32_t id = 0;
  doc->colors.add(make_color(0, "blue", RGB(0, 0, 255), kColorModelRgb, 1, 0, 0, 65535), &id);
  ColorWindow& w = open();
  w.app_list().AddColor(make_color(0, "Blue", RGB(0, 0, 200), kColorModelRgb, 1, 0, 0, 51400), &id);
  pick(w.app_list(), index_of(w.app_table(), "Blue"));
  w.OnColorListClick(kColorAppListCode);
  EXPECT_TRUE(w.right_arrow_enabled());
  EXPECT_FALSE(w.left_arrow_enabled());
  EXPECT_FALSE(doc->IsModified());
  for (int i = 0; i < 2; ++i) {
    w.OnLButtonDown(kRight.x, kRight.y);
    w.OnLButtonUp(kRight.x, kRight.y);
  }
  EXPECT_GE(index_of(doc->colors, "Blue - 2"), 0);
  EXPECT_GE(index_of(doc->colors, "Blue - 3"), 0);
  EXPECT_TRUE(doc->IsModified());
  // A release outside the arrow copies nothing.
  const uint32_t n = doc->colors.count();
  w.OnLButtonDown(kRight.x, kRight.y);
  w.OnLButtonUp(10, 10);
  EXPECT_EQ(doc->colors.count(), n);
  // Document to application: the left arrow.
  pick(w.doc_list(), index_of(doc->colors, "blue"));
  w.OnColorListClick(kColorDocListCode);
  EXPECT_TRUE(w.left_arrow_enabled());
  w.OnLButtonDown(kLeft.x, kLeft.y);
  w.OnLButtonUp(kLeft.x, kLeft.y);
  EXPECT_GE(index_of(w.app_table(), "blue - 2"), 0);
}

TEST_F(ColorWin, ACmykAndAnRgbColourOfOneNameMatch) {
  int32_t doc_id = 0, app_id = 0;
  doc->colors.add(make_color(0, "Leaf", RGB(0, 200, 0), kColorModelRgb, 1, 0, 51400, 0), &doc_id);
  ColorWindow& w = open();
  w.app_list().AddColor(make_color(0, "leaf", RGB(0, 255, 0), kColorModelCmyk, 1, 65535, 0, 65535, 0), &app_id);
  press("x");
  press("<S-LEFT>");
  w.EnableApplyButton(true);
  pick(w.app_list(), index_of(w.app_table(), "leaf"));
  w.OnColorListClick(kColorAppListCode);
  EXPECT_FALSE(w.right_arrow_enabled());
  const uint32_t n = doc->colors.count();
  w.OnApply();
  EXPECT_EQ(doc->colors.count(), n);
  doc->update_current_attributes();
  EXPECT_EQ(doc->cur_color, doc_id);
}

TEST_F(ColorWin, ApplyAddsAnApplicationColourOnceInOneUndoStep) {
  ColorWindow& w = open();
  int32_t app_id = 0;
  w.app_list().AddColor(make_color(0, "Plum", RGB(221, 160, 221), kColorModelRgb, 1, 56797, 41120, 56797), &app_id);
  press("ab<S-LEFT><S-LEFT>");
  pick(w.app_list(), index_of(w.app_table(), "Plum"));
  w.OnColorListClick(kColorAppListCode);
  const uint32_t n = doc->colors.count();
  w.OnApply();
  ASSERT_EQ(doc->colors.count(), n + 1);
  color_unit_t added;
  ASSERT_TRUE(doc->colors.get(n, &added));
  EXPECT_STREQ(added.name, "Plum");
  doc->update_current_attributes();
  EXPECT_EQ(doc->cur_color, added.id);
  w.OnApply();
  EXPECT_EQ(doc->colors.count(), n + 1);
  // Two Applies, two steps; undoing both keeps the colour in the table.
  doc->run(ID_EDIT_UNDO);
  doc->run(ID_EDIT_UNDO);
  doc->update_current_attributes();
  EXPECT_EQ(doc->cur_color, 0);
  EXPECT_EQ(doc->colors.count(), n + 1);
  // A double click applies too.
  pick(w.doc_list(), static_cast<int>(n));
  w.OnColorListClick(kColorDocListCode);
  w.doc_list().OnLButtonDblClk(20, 2 + CColorList::kRowPitch * (static_cast<int>(n) - w.doc_list().top()) + 6);
  doc->update_current_attributes();
  EXPECT_EQ(doc->cur_color, added.id);
}

TEST_F(ColorWin, BackgroundButtonsRefuseTheDefaultTextColour) {
  ColorWindow& w = open();
  ASSERT_EQ(w.doc_list().selected(), 0);
  w.OnApplyBoxBackground();
  w.OnApplyFullBackground();
  EXPECT_EQ(messages(), (std::vector<std::string>{kMsgDefaultTextAsBackground, kMsgDefaultTextAsBackground}));
  EXPECT_EQ(doc->caret_box->bkcolor, 0);
  EXPECT_EQ(doc->bkcolor, 0);
  EXPECT_FALSE(doc->action_mgr.can_undo());
  // Background 1 (White) counts as none.
  doc->caret_box->bkcolor = 1;
  w.UpdateButtons();
  EXPECT_EQ(w.button(kColorBoxBackId)->caption, "Apply Box Background");
  int32_t red = 0;
  w.doc_list().AddColor(builtin_color(2), &red);
  pick(w.doc_list(), 1);
  w.OnApplyBoxBackground();
  EXPECT_EQ(doc->caret_box->bkcolor, red);
  w.UpdateButtons();
  EXPECT_EQ(w.button(kColorBoxBackId)->caption, "Remove Box Background");
  EXPECT_EQ(w.BoxRow().name, "RGB-Red");
  w.OnApplyFullBackground();
  EXPECT_EQ(doc->bkcolor, red);
  w.UpdateButtons();
  EXPECT_EQ(w.button(kColorFullBackId)->caption, "Remove Full Background");
  // Pressed again, each takes its background away.
  w.OnApplyBoxBackground();
  w.OnApplyFullBackground();
  EXPECT_EQ(doc->caret_box->bkcolor, 0);
  EXPECT_EQ(doc->bkcolor, 0);
  // A background whose colour is not in the table: no name, still removable.
  doc->bkcolor = 4242;
  const ColorWindow::BackgroundRow row = w.FrameRow();
  EXPECT_EQ(row.caption, "Remove Full Background");
  EXPECT_TRUE(row.has_background);
  EXPECT_FALSE(row.known);
  EXPECT_EQ(row.name, "");
  // Without a document the buttons are grey and do nothing.
  have_doc = false;
  w.UpdateButtons();
  EXPECT_FALSE(w.button(kColorBoxBackId)->enabled);
  EXPECT_FALSE(w.button(kColorFullBackId)->enabled);
  w.OnApplyFullBackground();
  EXPECT_EQ(doc->bkcolor, 4242);
}

TEST_F(ColorWin, DeleteRefusesColoursInUse) {
  ColorWindow& w = open();
  press("x");
  ASSERT_EQ(w.doc_list().selected(), 0);
  w.OnDelete();
  EXPECT_EQ(messages(), (std::vector<std::string>{kMsgColorInUse}));
  EXPECT_EQ(doc->colors.count(), 1u);
  // An unused document colour goes; so does an application colour.
  int32_t id = 0;
  w.doc_list().AddColor(builtin_color(3), &id);
  pick(w.doc_list(), 1);
  w.OnDelete();
  EXPECT_EQ(doc->colors.count(), 1u);
  pick(w.app_list(), 4);
  w.OnColorListClick(kColorAppListCode);
  w.OnDelete();
  EXPECT_EQ(w.app_table().count(), 8u);
  EXPECT_EQ(index_of(w.app_table(), "RGB-Blue"), -1);
  ceqn_color_table back;
  ReadUserColors(path, back);
  EXPECT_EQ(back.count(), 8u);
}

TEST_F(ColorWin, TheCurrentColourAreaShowsAClickForThreeSeconds) {
  ColorWindow& w = open();
  host.clock = 1000;
  // The selection's colour: id 0.
  w.ShowCurrentColor(0, 0);
  color_unit_t shown;
  ASSERT_TRUE(w.CurrentColorShown(&shown));
  EXPECT_STREQ(shown.name, "Normal Text");
  pick(w.app_list(), 2);
  w.OnColorListClick(kColorAppListCode);
  ASSERT_TRUE(w.CurrentColorShown(&shown));
  EXPECT_STREQ(shown.name, "RGB-Red");
  // ShowCurrentColor ends the three seconds at once.
  w.ShowCurrentColor(0, 0);
  ASSERT_TRUE(w.CurrentColorShown(&shown));
  EXPECT_STREQ(shown.name, "Normal Text");
  // Without a single colour: the click shows until three seconds passed.
  w.ShowCurrentColor(-1, 0);
  EXPECT_FALSE(w.CurrentColorShown(&shown));
  pick(w.app_list(), 5);
  w.OnColorListClick(kColorAppListCode);
  host.clock += 3;
  ASSERT_TRUE(w.CurrentColorShown(&shown));
  EXPECT_STREQ(shown.name, "CMYK-Cyan");
  host.clock += 1;
  EXPECT_FALSE(w.CurrentColorShown(&shown));
}

TEST_F(ColorWin, SelectDocumentColorFollowsTheSelectionsColour) {
  ColorWindow& w = open();
  int32_t id = 0;
  w.doc_list().AddColor(builtin_color(4), &id);
  pick(w.app_list(), 1);
  w.OnColorListClick(kColorAppListCode);
  EXPECT_EQ(w.doc_list().selected(), -1);
  // With no document selection nothing changes.
  w.ShowCurrentColor(id, 0);
  EXPECT_EQ(w.app_list().selected(), 1);
  pick(w.doc_list(), 0);
  w.OnColorListClick(kColorDocListCode);
  w.ShowCurrentColor(0, 0);
  w.ShowCurrentColor(id, 0);
  EXPECT_EQ(w.doc_list().selected(), 1);
  EXPECT_EQ(w.app_list().selected(), -1);
  // Without a table nothing happens.
  w.SetDocumentColorTable(nullptr);
  EXPECT_EQ(w.doc_list().selected(), -1);
  w.SelectDocumentColor(0);
  EXPECT_EQ(w.doc_list().selected(), -1);
}

TEST_F(ColorWin, ValuesLinesByModel) {
  struct Case {
    color_unit_t color;
    const char* line;
  } cases[] = {
      {builtin_color(2), "RGB :  255,  0,  0  (Process)"},
      {builtin_color(5), "CMYK :  100%,  0%,  0%,  0%  (Process)"},
      {builtin_color(8), "Gray :  50%"},
      {make_color(0, "w", 0, kColorModelWeb, 2, 65535, 32768, 0), " Web RGB :  #FF 80 00  (Spot)"},
      {make_color(0, "u", 0, 9, 0, 257, 514, 771), "Unknown Color format :  1, 2, 3"},
  };
  for (const Case& c : cases) EXPECT_EQ(ColorValuesLine(c.color), c.line) << c.color.name;
}

TEST_F(ColorWin, PaintsArrowsHeadingsRowsAndTheCurrentColour) {
  ColorWindow& w = open();
  host.clock = 1000;
  w.ShowCurrentColor(0, 0);
  pick(w.app_list(), 2);
  w.OnColorListClick(kColorAppListCode);
  ASSERT_TRUE(w.right_arrow_enabled());
  ImageCanvas c(kColorBarWidth, kColorBarHeight);
  c.FillRect(Rect{0, 0, kColorBarWidth, kColorBarHeight}, Brush{BS_SOLID, RGB(240, 240, 240)});
  w.Paint(c);
  EXPECT_EQ(c.GetPixel(kRight.x, kRight.y), RGB(63, 63, 63));
  EXPECT_EQ(c.GetPixel(kLeft.x, kLeft.y), RGB(143, 143, 143));
  EXPECT_EQ(c.GetPixel(20, 221), RGB(153, 153, 153));
  EXPECT_EQ(c.GetPixel(20, 178), RGB(255, 0, 0));
  // A headline was written.
  int dark = 0;
  for (int x = 13; x < 138; ++x)
    for (int y = 5; y < 20; ++y) dark += c.GetPixel(x, y) != RGB(240, 240, 240);
  EXPECT_GT(dark, 50);
  // A name wider than 250 pixels is fitted with "...".
  const TextMeasure m = [&c](const std::string& s) { return CanvasTextWidth(c, s); };
  c.SelectFont(w.current_font);
  const std::string fitted = FitTextToWidth(std::string(63, 'M'), kColorNameWidth, m);
  EXPECT_EQ(fitted.substr(fitted.size() - 3), "...");
  EXPECT_LE(m(fitted), kColorNameWidth);
}

TEST_F(ColorWin, HostileUserColourFilesGiveClearTablesAndLoseNothing) {
  // Repeated ids are skipped; names come back within 63 bytes.
  {
    ceqn_color_table src;
    src.add_if_absent(make_color(5, "A", 0, kColorModelRgb, 1, 1, 2, 3));
    src.add_if_absent(make_color(6, "B", 0, kColorModelRgb, 1, 4, 5, 6));
    src.add_if_absent(make_color(7, "LONGNAME", 0, kColorModelCmyk, 1, 1, 2, 3, 4));
    std::string why;
    ASSERT_TRUE(WriteUserColors(path, src, &why)) << why;
    std::string text = read_all(path);
    for (const char* key : {"\\CLR(", "\\COLOR("}) {
      const size_t at = text.find(std::string(key) + "6,");
      ASSERT_NE(at, std::string::npos);
      text[at + std::strlen(key)] = '5';
    }
    for (size_t at; (at = text.find("LONGNAME")) != std::string::npos;) text.replace(at, 8, std::string(200, 'z'));
    write_all(path, text);
  }
  ceqn_color_table t;
  EXPECT_TRUE(ReadUserColors(path, t));
  ASSERT_EQ(t.count(), 2u);
  color_unit_t c;
  t.get(0, &c);
  EXPECT_STREQ(c.name, "A");
  t.get(1, &c);
  EXPECT_EQ(std::string(c.name), std::string(63, 'z'));
  // A file that is not there gives the built-ins.
  EXPECT_FALSE(ReadUserColors(tmp + "/none", t));
  EXPECT_EQ(t.count(), 9u);
  // Something that cannot be read as a file is left where it is, and no
  // write goes there.
  fs::remove(path);
  fs::create_directories(path);
  EXPECT_FALSE(ReadUserColors(path, t));
  EXPECT_EQ(t.count(), 9u);
  EXPECT_FALSE(fs::exists(path + ".unreadable"));
  std::string why;
  EXPECT_FALSE(WriteUserColors(path, t, &why));
  EXPECT_TRUE(fs::is_directory(path));
  // A write that fails keeps the old file and is told once.
  write_all(tmp + "/Color/plain", "x");
  win = std::make_unique<ColorWindow>();
  win->user_colors_path = tmp + "/Color/plain/UserDefaultColor";
  win->Create();
  runner.scripts = {ok_with("One")};
  win->OnNew();
  runner.scripts = {ok_with("Two")};
  win->OnNew();
  EXPECT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(read_all(tmp + "/Color/plain"), "x");
}

}  // namespace
