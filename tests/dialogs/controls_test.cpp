// The shared dialog controls: font lists, the arrowhead preview, the nudge
// pad, unit lists and measure fields with their conversions and checks.
#include "dialogs/controls.h"
#include "platform/recordcanvas.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace qv::dlg;

// The ids are the only handle the tests have on a control, so they must stay distinct within the
// page. A measure field takes two of them, one for its edit and one for its unit list.
enum : int { kFonts = 10, kPreview = 11, kPad = 12, kEdit = 20, kUnits = 21, kPercentEdit = 22, kPercentUnits = 23,
             kWidthEdit = 24, kWidthUnits = 25, kFullEdit = 26, kFullUnits = 27 };

// A page with the shared controls.
class Page : public Panel {
 public:
  // The field's unit list opens with per cent, so entry 1 is pt. In the list of `full`, which
  // opens with pt, entry 1 is q. An entry number therefore means nothing without its list.
  MeasureField field{{kEdit, kUnits, UnitList::FromPercent, FieldCheck::Range}};
  // 50 and 200 are the limits that typed text is pulled to without a message: 250 becomes 200 and
  // 30 becomes 50.
  MeasureField clamped{{kPercentEdit, kPercentUnits, UnitList::PercentOnly, FieldCheck::Clamp, 50, 200}};
  MeasureField width{{kWidthEdit, kWidthUnits, UnitList::FromPercent, FieldCheck::Width}};
  MeasureField full{{kFullEdit, kFullUnits, UnitList::FromPoint, FieldCheck::Range}};
  // The tests read pressed() and inside() from this member, so it has to be the same object that
  // build() hands to AddNudgePad.
  NudgePad pad;
  std::vector<int> nudges;

 protected:
  void build() override {
    // Sorting decides the entry numbers: "DejaVu Sans" is listed at 0 although it is added after
    // "Liberation Serif".
    add(kFonts, Kind::DropList).sorted = true;
    AddArrowPreview(*this, kPreview, 150, 130);
    AddNudgePad(*this, kPad, pad);
    // Stores the button number of a completed click, in order of arrival, so a test can compare
    // the whole sequence. The lambda holds `this`, so the page must not move or go away while its
    // controls are in use.
    on(kPad, Notify::Custom, [this](Event& e) { nudges.push_back(e.arg); });
    field.build(*this);
    clamped.build(*this);
    width.build(*this);
    full.build(*this);
  }
};

class ControlsTest : public ::testing::Test {
 protected:
  // The recording host is installed before the page is created, so that whatever the page reports
  // from then on lands in host.messages instead of on a screen.
  void SetUp() override {
    qv::set_host(&host);
    page.create();
  }
  // Runs before the fixture's members are destroyed, so the global host pointer is cleared while
  // `host` still exists.
  void TearDown() override { qv::set_host(nullptr); }
  qv::RecordingHost host;
  // Sets a 12 pt full size, the same figure the tests pass as the last argument of show(). Per
  // cent values below rest on it: 6 pt is 50 per cent. It is declared before the page, so it
  // outlives it.
  FullSizeScope full_size{12.0};
  Page page;
};

TEST_F(ControlsTest, FontListKeepsOneEntryPerFaceAndSkipsVerticalFaces) {
  using K = qv::FontLibrary::Kind;
  // The first list gives the names to add and the second gives their font types. Of four names two
  // remain: the repeated "Liberation Serif" counts once and "@Gothic" is dropped for its leading
  // @.
  FillFontList(page, kFonts,
               {{"Liberation Serif", "@Gothic", "DejaVu Sans", "Liberation Serif"},
                {{"Liberation Serif", K::TrueType}, {"@Gothic", K::TrueType}, {"DejaVu Sans", K::TrueType}}});
  ASSERT_EQ(page.item_count(kFonts), 2);
  EXPECT_EQ(page.item(kFonts, 0), "DejaVu Sans");
  EXPECT_EQ(page.item_data(kFonts, 0), kFontTypeTrueType);
  // A face that is already listed is refused with -1, and the count stays at 2.
  EXPECT_EQ(AddFont(page, kFonts, "DejaVu Sans", kFontTypeTrueType), -1);
  EXPECT_EQ(page.item_count(kFonts), 2);
  RemoveAllFonts(page, kFonts);
  EXPECT_EQ(page.item_count(kFonts), 0);
}

TEST_F(ControlsTest, ArrowPreviewDrawsNothingUntilSetThenTheHeadShaftAxisFrameAndHandles) {
  qv::RecordingCanvas before(150, 130);
  page.find(kPreview)->paint(before, 150, 130);
  EXPECT_TRUE(before.calls_named("Polygon").empty());
  EXPECT_TRUE(before.calls_named("FillRect").empty());

  // The figures give the points below. The height of 80 puts the axis at y = 40, and the shaft
  // thickness of 14 spreads 7 to either side, from 33 to 47. The outer corners of the head lie at
  // x = 120, its tip at x = 0.
  SetArrowPreview(page, kPreview, 80, 120, 80, 14);
  qv::RecordingCanvas c(150, 130);
  page.find(kPreview)->paint(c, 150, 130);
  const auto head = c.calls_named("Polygon");
  ASSERT_EQ(head.size(), 1u);
  EXPECT_EQ(head[0].pts, (std::vector<qv::Point>{{80, 47}, {120, 80}, {0, 40}, {120, 0}, {80, 33}}));
  EXPECT_EQ(head[0].brush.color, RGB(58, 58, 58));
  const auto shaft = c.calls_named("FillRect");
  ASSERT_EQ(shaft.size(), 1u);
  // The shaft starts at x = 53, inside the head and left of the notch at 80, so the two overlap
  // and leave no gap. It runs on to the right edge of the 150 wide canvas.
  EXPECT_EQ(shaft[0].pts, (std::vector<qv::Point>{{53, 33}, {150, 47}}));
  const auto axis = c.calls_named("LineTo");
  ASSERT_EQ(axis.size(), 1u);
  EXPECT_EQ(axis[0].pts, (std::vector<qv::Point>{{0, 40}, {140, 40}}));
  EXPECT_EQ(axis[0].pen.color, RGB(0, 0, 255));
  const auto frames = c.calls_named("Rectangle");
  // The first rectangle is the frame around the head. The second is a 3 by 3 handle starting one
  // pixel before (80, 47), which puts that corner of the head in its middle. The last two are only
  // counted.
  ASSERT_EQ(frames.size(), 4u);
  EXPECT_EQ(frames[0].pts, (std::vector<qv::Point>{{0, 0}, {121, 80}}));
  EXPECT_EQ(frames[1].pts, (std::vector<qv::Point>{{79, 46}, {82, 49}}));
  EXPECT_EQ(frames[1].pen.color, RGB(255, 0, 0));
}

TEST_F(ControlsTest, NudgePadClicksOnlyWhereThePressEndsInItsButton) {
  // The control is the pad image plus a one-pixel margin: origin (1, 1).
  auto at = [](int x, int y) { return std::pair<int, int>{x + 1, y + 1}; };
  // Coordinates are relative to the control, so the margin added by at() counts: the image point
  // (29, 30) is sent as (30, 31).
  auto press = [&](std::pair<int, int> p) { page.user_mouse(kPad, kMouseDown, p.first, p.second); };
  auto move = [&](std::pair<int, int> p) { page.user_mouse(kPad, kMouseMove, p.first, p.second); };
  auto release = [&](std::pair<int, int> p) { page.user_mouse(kPad, kMouseUp, p.first, p.second); };

  // Centre pressed, released on the up arrow: nothing.
  press(at(29, 30));
  EXPECT_EQ(page.pad.pressed(), kNudgeCentre);
  release(at(29, 5));
  // Press and release fell on two different buttons, so neither of them is sent.
  EXPECT_TRUE(page.nudges.empty());

  // Right arrow pressed, moved out and back, released inside: sent.
  press(at(50, 30));
  move(at(29, 30));
  // Leaving the button only clears inside(). The press itself is kept, which is why coming back
  // and releasing there still sends 5.
  EXPECT_FALSE(page.pad.inside());
  move(at(50, 31));
  EXPECT_TRUE(page.pad.inside());
  release(at(50, 31));
  // Each button once, released where it was pressed.
  const std::pair<int, int> centres[9] = {at(9, 9),   at(29, 7),  at(50, 9),  at(7, 30), at(29, 30),
                                          at(51, 30), at(9, 50),  at(29, 52), at(50, 50)};
  for (const auto& p : centres) {
    press(p);
    release(p);
  }
  // The leading 5 comes from the drag on the right arrow above, and the numbers 0 to 8 from the
  // loop, row by row. The centre release over the up arrow added nothing.
  EXPECT_EQ(page.nudges, (std::vector<int>{5, 0, 1, 2, 3, 4, 5, 6, 7, 8}));
  // A press outside every button presses nothing.
  press(at(1, 58));
  EXPECT_EQ(page.pad.pressed(), -1);
}

TEST_F(ControlsTest, UnitListsAndFieldTexts) {
  EXPECT_EQ(page.item_count(kUnits), 6);
  EXPECT_EQ(page.item(kUnits, 5), "pica");
  EXPECT_EQ(page.item(kFullUnits, 0), "pt");
  EXPECT_EQ(page.item(kFullUnits, 1), "q");
  EXPECT_EQ(page.item_count(kPercentUnits), 1);
  // The same entry number gives two units, depending on the list. Code that goes from entry to
  // unit has to pass the list its control was built with.
  EXPECT_EQ(UnitOfEntry(UnitList::FromPercent, 1), kUnitPoint);
  EXPECT_EQ(UnitOfEntry(UnitList::FromPoint, 1), kUnitQ);
  // Per cent is not in the list that starts at pt, and -1 says so.
  EXPECT_EQ(EntryOfUnit(UnitList::FromPoint, kUnitPercent), -1);

  struct Case {
    const char* in;
    const char* out;
  };
  // Zeros go only after a decimal point, and the point goes with them when nothing is left behind
  // it: "12.000" gives "12". A text that begins with its point, such as ".500", is left as it is.
  for (const Case& c : {Case{"12.000", "12"}, Case{"12.500", "12.5"}, Case{"0.000", "0"}, Case{".500", ".500"},
                        Case{"12", "12"}, Case{"-3.250", "-3.25"}})
    EXPECT_EQ(TrimTrailingZeros(c.in), c.out) << c.in;
  EXPECT_EQ(FormatFieldValue(0.35f), "0.35");
  // Negative zero must not show a minus sign.
  EXPECT_EQ(FormatFieldValue(-0.0f), "0");
}

TEST_F(ControlsTest, UnitChangesConvertFromTheUnitTheTextIsWrittenIn) {
  struct Case {
    float value;
    int from;
    int to;
    const char* text;
  };
  // Pica text takes the "p" form when the rest is whole points: 18 pt is 1 pica and 6 points,
  // "1p6". 13.5 pt would leave 1.5 points, so it is written as the decimal 1.125.
  for (const Case& c : {Case{0.35f, kUnitPoint, kUnitQ, "0.4938892"}, Case{18, kUnitPoint, kUnitPica, "1p6"},
                        Case{12, kUnitPoint, kUnitPica, "1p0"}, Case{13.5f, kUnitPoint, kUnitPica, "1.125"},
                        Case{72, kUnitPoint, kUnitMm, "25.3999612"}, Case{36, kUnitPoint, kUnitInch, "0.5"},
                        Case{6, kUnitPoint, kUnitPercent, "50"}}) {
    page.field.show(page, cunit(c.from, c.value), 12);
    // Choosing a unit converts the text already in the edit. The field must remember the unit
    // shown before, because the list holds the new one by then.
    page.user_select(kUnits, EntryOfUnit(UnitList::FromPercent, c.to));
    EXPECT_EQ(page.text(kEdit), c.text) << c.value << " to unit " << c.to;
  }
  // And back.
  page.field.show(page, cunit(kUnitPoint, 72), 12);
  page.user_select(kUnits, EntryOfUnit(UnitList::FromPercent, kUnitMm));
  page.user_select(kUnits, EntryOfUnit(UnitList::FromPercent, kUnitPoint));
  // The millimetre text was the rounded 25.3999612, yet the way back gives exactly 72 and not a
  // value just beside it.
  EXPECT_EQ(page.text(kEdit), "72");
  page.user_select(kUnits, EntryOfUnit(UnitList::FromPercent, kUnitPica));
  page.user_select(kUnits, EntryOfUnit(UnitList::FromPercent, kUnitPoint));
  EXPECT_EQ(page.text(kEdit), "72");
  // A converted text is checked in its new unit: 127 pt is 44.8027 mm,
  // above the millimetre range.
  EXPECT_TRUE(host.messages.empty());
  page.field.show(page, cunit(kUnitPoint, 127), 12);
  page.user_select(kUnits, EntryOfUnit(UnitList::FromPercent, kUnitMm));
  // The replacement is the limit to one decimal, 44.8, while the message names it as the whole
  // number 44.
  EXPECT_EQ(page.text(kEdit), "44.8");
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].text, "Please enter a value between 0~44");
  host.messages.clear();

  // "1p6" in pica reads as 1.5 pica.
  page.field.show(page, cunit(kUnitPica, 1.5f), 12);
  // show() writes pica as a decimal. The "p" form above came from a change of unit.
  EXPECT_EQ(page.text(kEdit), "1.5");
  page.user_type(kEdit, "1p6");
  const cunit read = page.field.read(page);
  EXPECT_EQ(read.unit, kUnitPica);
  EXPECT_FLOAT_EQ(read.value, 1.5f);
  // Text that does not read is 0.
  page.user_type(kEdit, "");
  EXPECT_EQ(page.field.read(page).value, 0.0f);
}

TEST_F(ControlsTest, ChecksRunOnStoredAndTypedValues) {
  // A stored value out of its range is reported and replaced, as typing it
  // would be.
  page.field.show(page, cunit(kUnitPoint, 150), 12);
  EXPECT_EQ(page.text(kEdit), "127");
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].text, "Please enter a value between 0~127");
  // Within a report scope the same message comes once, when it ends.
  host.messages.clear();
  {
    // The scope holds messages back until its closing brace. That is why the count is 0 inside the
    // block and 1 after it.
    FieldReportScope reports;
    page.field.show(page, cunit(kUnitPoint, 150), 12);
    page.field.show(page, cunit(kUnitPoint, -200), 12);
    EXPECT_TRUE(host.messages.empty());
  }
  EXPECT_EQ(host.messages.size(), 1u);
  host.messages.clear();

  struct Case {
    int unit;
    const char* typed;
    const char* message;  // empty: accepted
    const char* after;
  };
  // A refused entry is replaced by a value that depends on the unit and need not be the limit in
  // the message: 1000 per cent becomes 100, not 999. The messages name 0 as the lower end, yet
  // negative entries such as -20 pt are accepted.
  for (const Case& c : {Case{kUnitPoint, "200", "Please enter a value between 0~127", "127"},
                        Case{kUnitPoint, "-20", "", "-20"},
                        Case{kUnitMm, "50", "Please enter a value between 0~44", "44.8"},
                        Case{kUnitMm, "-250", "", "-250"},
                        Case{kUnitPercent, "-400", "", "-400"},
                        Case{kUnitPercent, "1000", "Please enter a value between 0~999", "100"},
                        Case{kUnitPica, "100", "Please enter a value between 0~1", "1p0"}}) {
    host.messages.clear();
    // Starts from 1 in the unit under test, so the text checked afterwards can only come from the
    // typed entry.
    page.field.show(page, cunit(c.unit, 1), 12);
    page.user_type(kEdit, c.typed);
    EXPECT_EQ(page.text(kEdit), c.after) << c.typed;
    if (*c.message) {
      ASSERT_EQ(host.messages.size(), 1u) << c.typed;
      EXPECT_EQ(host.messages[0].text, c.message);
    } else {
      EXPECT_TRUE(host.messages.empty()) << c.typed;
    }
  }

  // The full-size list starts at pt: its second entry is q, checked as q.
  host.messages.clear();
  page.full.show(page, cunit(kUnitQ, 10), 12);
  EXPECT_EQ(page.selection(kFullUnits), 1);
  page.user_type(kFullEdit, "180");
  // A q is a quarter of a millimetre, so the 127 pt limit, about 44.8 mm, is about 179.2 q and 180
  // is just above it. Read as pt, the entry would have become 127.
  EXPECT_EQ(page.text(kFullEdit), "179");
  EXPECT_EQ(host.messages.size(), 1u);

  // Clamped silently.
  host.messages.clear();
  for (const auto& [typed, after] : {std::pair{"150", "150"}, std::pair{"250", "200"}, std::pair{"30", "50"}}) {
    page.clamped.show(page, cunit(kUnitPercent, 100), 12);
    page.user_type(kPercentEdit, typed);
    EXPECT_EQ(page.text(kPercentEdit), after);
  }
  EXPECT_TRUE(host.messages.empty());
  // A per-cent-only field holding points shows per cent of the full size.
  page.clamped.show(page, cunit(kUnitPoint, 6), 12);
  // 6 of 12 points is 50 per cent, which is also the lower limit of this field, so the clamp
  // leaves it alone.
  EXPECT_EQ(page.text(kPercentEdit), "50");
  EXPECT_EQ(page.clamped.read(page).unit, kUnitPercent);

  // The width check: 0 and up to 2835 points pass.
  for (const char* ok : {"0", "1000"}) {
    page.width.show(page, cunit(kUnitMm, 100), 12);
    page.user_type(kWidthEdit, ok);
    EXPECT_EQ(page.text(kWidthEdit), ok);
  }
  EXPECT_TRUE(host.messages.empty());
  // The field still stands at millimetres from the last round of the loop, so this is 1001 mm.
  page.user_type(kWidthEdit, "1001");
  EXPECT_EQ(page.text(kWidthEdit), "100");
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].text, "Please enter a value between 0~999");
}

}  // namespace
