// The main window's boxes and Size window over a real document: what they
// show for a selection, and what a choice in them applies.
#include "../document/document_helpers.h"
#include "core/cunit.h"
#include "dialogs/mainboxes.h"
#include "dialogs/sizeinfo.h"
#include "core/hooks.h"
#include "platform/profile.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

using namespace qv;

namespace {

// Fixture with a real document and the boxes bound to it through a callback. Font sizes sent to
// the document are recorded in applied instead of being carried out.
class Boxes : public dt::DocTest {
 protected:
  void SetUp() override {
    dt::DocTest::SetUp();
    // The operations table is shared by the whole program, so it is saved here and put back in
    // TearDown. The replacement below captures this and must not outlive the fixture.
    defaults_ = box_ops();
    box_ops().apply_font_size = [this](CQuillvaneDoc&, float p) { applied.push_back(p); };
  }
  void TearDown() override {
    box_ops() = defaults_;
    dt::DocTest::TearDown();
  }
  // Clearing have_doc plays a window without a document while the real one stays alive. The boxes
  // ask through this callback, so a change in mid-test takes effect.
  CQuillvaneDoc* active() { return have_doc ? doc.get() : nullptr; }
  std::vector<std::string> items(const dlg::Panel& p, int id) {
    std::vector<std::string> out;
    for (int i = 0; i < p.item_count(id); ++i) out.push_back(p.item(id, i));
    return out;
  }

  bool have_doc = true;
  std::vector<float> applied;
  BoxOps defaults_;
  MainBoxes boxes{[this] { return active(); }};
};

TEST_F(Boxes, ZoomBoxKeepsOneFreeSlot) {
  // Five fixed rates and a sixth, free slot, which starts as a second 300%. The selection is 3 and
  // not 5: a rate with a fixed entry selects that entry.
  EXPECT_EQ(items(boxes, kZoomBoxId), (std::vector<std::string>{"100%", "150%", "200%", "300%", "400%", "300%"}));
  EXPECT_EQ(boxes.selection(kZoomBoxId), 3);
  // 250 has no fixed entry, so it is written into the free slot and selected there.
  boxes.SetZoomCombo(250);
  EXPECT_EQ(boxes.item(kZoomBoxId, 5), "250%");
  EXPECT_EQ(boxes.selection(kZoomBoxId), 5);
  // 125 takes the free slot from 250. 200 then selects its fixed entry at index 2 and leaves 125
  // in the slot.
  boxes.SetZoomCombo(125);
  boxes.SetZoomCombo(200);
  EXPECT_EQ(items(boxes, kZoomBoxId), (std::vector<std::string>{"100%", "150%", "200%", "300%", "400%", "125%"}));
  EXPECT_EQ(boxes.selection(kZoomBoxId), 2);
  // Choosing the free entry zooms the document to it.
  boxes.user_select(kZoomBoxId, 5);
  EXPECT_EQ(doc->view_rate, 125);
  boxes.user_select(kZoomBoxId, 4);
  EXPECT_EQ(doc->view_rate, 400);
}

TEST_F(Boxes, SizeListsFollowTheDocumentsUnit) {
  struct Case {
    int unit;
    std::vector<std::string> first_last;
  };
  // The texts are those of entries 0, 1, 8 and 9 of ten. A document in percent gets the same list
  // as one in points.
  for (const Case& c : {Case{kUnitQ, {"7 q", "9 q", "16 q", "24 q"}}, Case{kUnitMm, {"2 mm", "2.5 mm", "7 mm", "8 mm"}},
                        Case{kUnitInch, {"0.075 in", "0.1 in", "0.3 in", "0.35 in"}},
                        Case{kUnitPoint, {"6 pt", "7 pt", "18 pt", "24 pt"}},
                        Case{kUnitPercent, {"6 pt", "7 pt", "18 pt", "24 pt"}}}) {
    doc->size_unit = c.unit;
    // The list is filled when it drops down, so this has to follow the change of unit.
    boxes.OnSizeBoxDropDown();
    const std::vector<std::string> got = items(boxes, kSizeBoxId);
    ASSERT_EQ(got.size(), 10u) << c.unit;
    EXPECT_EQ((std::vector<std::string>{got[0], got[1], got[8], got[9]}), c.first_last) << c.unit;
  }
  // Choosing 12 q applies 12 q in points.
  doc->size_unit = kUnitQ;
  boxes.OnSizeBoxDropDown();
  // Entry 4 of the list for q is 12 q.
  boxes.user_select(kSizeBoxId, 4);
  ASSERT_EQ(applied.size(), 1u);
  EXPECT_NEAR(applied[0], cunit(kUnitQ, 12).to_points(0), 1e-4);
  // Worked out apart from cunit: 12 q are 3 mm, and 3 / 25.4 * 72 = 8.504 points.
  EXPECT_NEAR(applied[0], 8.504, 1e-3);
  // Without a document the list holds one blank entry.
  have_doc = false;
  boxes.OnSizeBoxDropDown();
  EXPECT_EQ(items(boxes, kSizeBoxId), (std::vector<std::string>{" "}));
}

TEST_F(Boxes, SizeTextInEachUnit) {
  struct Case {
    int unit;
    double points;
    const char* text;
  };
  // 12 points are 12 / 72 = 0.167 inch or 4.233 mm, and four times that in q. 18 points are one
  // pica and 6 points. The percent case measures 6 against the base size of 12 passed as the last
  // argument. Texts are rounded to three decimals, with no trailing zeros.
  for (const Case& c : {Case{kUnitInch, 12, "0.167 in"}, Case{kUnitPoint, 12, "12 pt"}, Case{kUnitPoint, 10.5, "10.5 pt"},
                        Case{kUnitQ, 12, "16.933 q"}, Case{kUnitMm, 12, "4.233 mm"}, Case{kUnitPica, 18, "1p6"},
                        Case{kUnitPercent, 6, "50 ??"}})
    EXPECT_EQ(font_size_text(c.points, c.unit, 12), c.text) << c.unit << " " << c.points;
  doc->size_unit = kUnitInch;
  boxes.ShowFontSize(12);
  EXPECT_EQ(boxes.text(kSizeBoxId), "0.167 in");
  // A size of 0 stands for nothing to show and empties the box.
  boxes.ShowFontSize(0);
  EXPECT_EQ(boxes.text(kSizeBoxId), "");
}

TEST_F(Boxes, EnterAppliesTheTypedSize) {
  // A number without a unit is taken in the document's unit, here points.
  boxes.set_text(kSizeBoxId, "14");
  boxes.ApplySizeText();
  ASSERT_EQ(applied.size(), 1u);
  EXPECT_FLOAT_EQ(applied[0], 14);
  doc->size_unit = kUnitMm;
  boxes.set_text(kSizeBoxId, "5 mm");
  boxes.ApplySizeText();
  // 5 / 25.4 * 72 = 14.173 points.
  EXPECT_NEAR(applied.back(), 14.173, 1e-3);
  have_doc = false;
  // The box still holds "5 mm", so it is the absent document that keeps a third size from being
  // applied.
  boxes.ApplySizeText();
  EXPECT_EQ(applied.size(), 2u);
}

TEST_F(Boxes, SelectionShownInPaneAndBoxes) {
  press("x");
  boxes.UpdateBarsFromSelection(*doc);
  EXPECT_EQ(boxes.text(kSizeBoxId), "12 pt");
  EXPECT_EQ(boxes.item(kStyleBoxId, boxes.selection(kStyleBoxId)), "Italic");  // a variable
  EXPECT_EQ(boxes.selection(kZoomBoxId), boxes.find_exact(kZoomBoxId, std::to_string(doc->view_rate) + "%"));
  doc->select_all();
  boxes.UpdateBarsFromSelection(*doc);
  EXPECT_EQ(boxes.pane_text(), "\tVariable");  // one style over the selection
  // The END key drops the selection first; typed straight away, the 1 would replace the x and
  // leave a single style.
  press("<END>1");
  doc->select_all();
  boxes.UpdateBarsFromSelection(*doc);
  EXPECT_EQ(boxes.pane_text(), "\tMulti Styles");  // a variable and a number
  struct Case {
    int n;
    const char* pane;
  };
  // The order of the cases matters: the last one leaves "Monospace" in the pane, which the checks
  // after the loop rely on.
  for (const Case& c : {Case{0, "\tMath Default"}, Case{3, "\tL.C. Greek"}, Case{10, "\tOperator"},
                        Case{20, "\tBlackboard Bold"}, Case{24, "\tMonospace"}}) {
    boxes.ShowStyleIndex(c.n);
    EXPECT_EQ(boxes.pane_text(), c.pane);
  }
  boxes.ShowStyleIndex(12);
  EXPECT_EQ(boxes.selection(kStyleBoxId), 9);  // "Bold"; the pane stays
  EXPECT_EQ(boxes.pane_text(), "\tMonospace");
  // Index 15 leaves the pane alone too.
  boxes.ShowStyleIndex(15);
  EXPECT_EQ(boxes.pane_text(), "\tMonospace");
}

TEST_F(Boxes, StyleBoxRunsTheDocumentsCommands) {
  std::vector<int> ran;
  // The command table is shared, and the bindings below refer to this test's locals. The old
  // commands are kept so they can be put back at the end, with an empty one standing in where none
  // was bound.
  std::vector<DocumentCommand> saved;
  for (int id : {ID_STYLE_FUNCTION, ID_BOLD_ITALIC}) {
    saved.push_back(document_command(id) ? *document_command(id) : DocumentCommand{});
    bind_document_command(id, {nullptr, [&ran, id](CQuillvaneDoc&) { ran.push_back(id); }});
  }
  int focused = 0;
  boxes.focus_frame = [&] { ++focused; };
  boxes.user_select(kStyleBoxId, 1);
  boxes.user_select(kStyleBoxId, 11);
  EXPECT_EQ(ran, (std::vector<int>{ID_STYLE_FUNCTION, ID_BOLD_ITALIC}));
  // Each choice hands the focus back to the frame once.
  EXPECT_EQ(focused, 2);
  bind_document_command(ID_STYLE_FUNCTION, saved[0]);
  bind_document_command(ID_BOLD_ITALIC, saved[1]);
}

TEST_F(Boxes, StyleSetChoices) {
  const std::string folder = tmp + "/sets/";
  std::filesystem::create_directories(folder);
  // Written out of order and with a foreign extension, so the list has to sort the names and pick
  // out the style sets.
  for (const char* f : {"Zeta.qvs", "Alpha.qvs", "notes.txt"}) std::ofstream(folder + f) << "x";
  set_style_sets_folder_hook([folder] { return folder; });
  std::vector<std::string> files;
  box_ops().apply_style_set_file = [&](CQuillvaneDoc&, const std::string& p) { files.push_back(p); };

  boxes.FillStyleSetList();
  // File entries follow the separator and appear without their extension, which puts Zeta at index
  // 6.
  EXPECT_EQ(items(boxes, kStyleSetBoxId),
            (std::vector<std::string>{"User Setting", "Default Setting", "Factory Setting", "StyleSet dialog...",
                                      kStyleSetSeparator, "Alpha", "Zeta"}));
  boxes.user_select(kStyleSetBoxId, 6);
  // Closing the box ends a choice: the file entries are dropped again and the selection returns to
  // "User Setting". Index 6 exists again after another FillStyleSetList.
  boxes.OnStyleSetBoxCloseUp();
  EXPECT_EQ(files, (std::vector<std::string>{folder + "Zeta.qvs"}));
  EXPECT_EQ(boxes.item_count(kStyleSetBoxId), kStyleSetFixedEntries);
  EXPECT_EQ(boxes.selection(kStyleSetBoxId), 0);

  // The separator and the dialog entry only go back to "User Setting".
  for (int entry : {4, 3}) {
    boxes.user_select(kStyleSetBoxId, entry);
    boxes.OnStyleSetBoxCloseUp();
    EXPECT_EQ(boxes.selection(kStyleSetBoxId), 0);
  }
  boxes.user_select(kStyleSetBoxId, 1);
  boxes.OnStyleSetBoxCloseUp();
  // No such file was created in the folder, yet its path is passed on: the box doesn't check that
  // the file exists and leaves that to the operation.
  EXPECT_EQ(files.back(), folder + "DefaultSetting7.5.qvd");
  // Two calls in all, so the separator and the dialog entry applied nothing.
  EXPECT_EQ(files.size(), 2u);

  // Without the file, the program's own handling reports it.
  box_ops().apply_style_set_file = defaults_.apply_style_set_file;
  boxes.user_select(kStyleSetBoxId, 1);
  boxes.OnStyleSetBoxCloseUp();
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].text, "The specified StyleSet file is not found or invalid.\n\n   " + folder +
                                       "DefaultSetting7.5.qvd   \n");
}

TEST_F(Boxes, SizeWindow) {
  SizeInfoPanel size([this] { return active(); });
  // The order fixes the indices used below: 2 is mm and 4 is pica.
  EXPECT_EQ(items(size, kSizeUnitBoxId), (std::vector<std::string>{"pt", "q", "mm", "inch", "pica"}));
  press("x+1");
  size.UpdateSizeInfo();
  EXPECT_TRUE(size.enabled(kSizeUnitBoxId));
  const std::string width = size.text(kSizeWidthId);
  const std::string margin = size.text(kSizeLeftMarginId);
  EXPECT_FALSE(width.empty());
  EXPECT_FALSE(margin.empty());
  // Zooming changes no value: the measures are laid out in whole pixels of
  // the view, so they agree to a pixel of the smaller zoom.
  const int rate = doc->view_rate;
  doc->SetZoom(200);
  size.UpdateSizeInfo();
  // One pixel at the smaller zoom is 100 / zoom points, for example 0.5 at 200%.
  EXPECT_NEAR(std::stod(size.text(kSizeWidthId)), std::stod(width), 100.0 / std::min(rate, 200));
  // The margin gets no such tolerance; its text must stay the same.
  EXPECT_EQ(size.text(kSizeLeftMarginId), margin);
  // mm: two decimals for measures, three for margins.
  size.user_select(kSizeUnitBoxId, 2);
  const std::string mm = size.text(kSizeWidthId);
  // The difference counts the decimal point itself, so 3 means at most two decimals.
  EXPECT_LE(mm.size() - mm.find('.'), 3u);
  // Picas: whole points as picas and points.
  size.user_select(kSizeUnitBoxId, 4);
  EXPECT_NE(size.text(kSizeHeightId).find('p'), std::string::npos);
  // The fraction is dropped, and 26 = 2 * 12 + 2.
  EXPECT_EQ(PicaPointsText(26.4), "2p2");
  EXPECT_EQ(PicaPointsText(12), "1p0");
  EXPECT_EQ(PicaPointsText(0.3), "0p0");
  // No document: disabled and empty.
  have_doc = false;
  // The panel notices the missing document when it is updated, so the call has to follow the
  // change.
  size.UpdateSizeInfo();
  EXPECT_FALSE(size.enabled(kSizeUnitBoxId));
  for (int id : {kSizeWidthId, kSizeHeightId, kSizeAscentId, kSizeTopMarginId, kSizeBottomMarginId})
    EXPECT_EQ(size.text(id), "");
}

}  // namespace

namespace {

// The font box's recent section: the newest six picks on top, a recent
// pick moved up without growing the section, typed text checked at
// close-up, and completion of a typed start.
TEST(FontBox, RecentSectionValidationAndCompletion) {
  // No document is needed, since the test looks at the list and the texts alone.
  MainBoxes boxes{[]() -> CQuillvaneDoc* { return nullptr; }};
  boxes.create();
  // A fixed list keeps the test independent of the fonts installed on the machine.
  const std::vector<std::string> families = {"Arial", "Courier New", "Liberation Mono", "Liberation Sans",
                                             "Liberation Serif", "QVTimes", "Symbol", "Times New Roman"};
  boxes.FillFontList(families);
  // Taken before the first pick, as the base against which the growth of the recent section is
  // measured.
  const int total = boxes.item_count(kFontBoxId);
  auto pick = [&](const std::string& name) {
    // Starts below the recent section, because a recent font is listed twice and the test means
    // the entry in the full list. The section grows with the picks, so its size is asked for each
    // time.
    for (int i = boxes.recent_font_count(); i < boxes.item_count(kFontBoxId); ++i)
      if (boxes.item(kFontBoxId, i) == name) return boxes.user_select(kFontBoxId, i);
    // FAIL returns from the lambda alone; the test itself goes on.
    FAIL() << name;
  };
  auto recent = [&] {
    std::vector<std::string> out;
    for (int i = 0; i < boxes.recent_font_count(); ++i) out.push_back(boxes.item(kFontBoxId, i));
    return out;
  };
  // Seven picks for six places: Arial, the oldest, drops out.
  for (const char* f : {"Arial", "Courier New", "Liberation Mono", "Liberation Sans", "Liberation Serif", "QVTimes",
                        "Symbol"})
    pick(f);
  EXPECT_EQ(recent(), (std::vector<std::string>{"Symbol", "QVTimes", "Liberation Serif", "Liberation Sans",
                                                "Liberation Mono", "Courier New"}));
  // Recent fonts are added on top and keep their place in the full list, hence six entries more.
  EXPECT_EQ(boxes.item_count(kFontBoxId), total + 6);
  EXPECT_EQ(boxes.selection(kFontBoxId), 0);
  // Picked again: to the top, the section does not grow.
  pick("Liberation Sans");
  EXPECT_EQ(recent(), (std::vector<std::string>{"Liberation Sans", "Symbol", "QVTimes", "Liberation Serif",
                                                "Liberation Mono", "Courier New"}));
  EXPECT_EQ(boxes.item_count(kFontBoxId), total + 6);
  // The two-blank entry never becomes recent.
  boxes.user_select(kFontBoxId, boxes.item_count(kFontBoxId) - 1);
  EXPECT_EQ(boxes.recent_font_count(), 6);
  // Close-up: a name of no family is emptied, a family kept (case aside).
  EXPECT_EQ(boxes.ValidateFontText("Nofont"), "");
  // The text comes back as typed, not in the family's own spelling.
  EXPECT_EQ(boxes.ValidateFontText("arial"), "arial");
  // Completion of a typed start.
  EXPECT_EQ(boxes.CompleteFontText("Liberation S"), "Liberation Sans");
  // Completion ignores case as well, but returns the family's spelling.
  EXPECT_EQ(boxes.CompleteFontText("times"), "Times New Roman");
  EXPECT_EQ(boxes.CompleteFontText("Zz"), "");
}

}  // namespace
