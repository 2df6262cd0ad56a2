// Drawing with the recording canvas: glyph output, the extensible builds,
// the sizing tests, guides, caret and selection.
#include "core/spacings.h"
#include "layout_helpers.h"

#include "core/editorstate.h"
#include "core/tables.h"
#include "layout/draw.h"
#include "layout/layoututil.h"
#include "platform/appsettings.h"
#include "platform/recordcanvas.h"

using namespace lt;

namespace {

class Drawing : public LayoutTest {
 protected:
  void SetUp() override {
    LayoutTest::SetUp();
    saved_ = qv::app_settings();
  }
  void TearDown() override {
    qv::app_settings() = saved_;
    LayoutTest::TearDown();
  }
  qv::AppSettings saved_;
};

myfont font_of(const char* face, float size) {
  myfont f;
  f.face = face;
  f.size = size;
  return f;
}

std::vector<qv::CanvasCall> text_calls(const qv::RecordingCanvas& dc) { return dc.calls_named("TextOut"); }

// A stretchy symbol node of a size, placed at (left, top).
ceq* symbol_node(ceqn_editor_state& doc, int32_t left, int32_t top, int32_t w, int32_t h) {
  ceq* n = new_ceq(kNodeVariable, kVariableLparen, 0);
  n->size_level = 0;
  n->box.set(left, top, left + w, top + h);
  doc.set_root(n);
  return n;
}

}  // namespace

TEST_F(Drawing, CharacterIsWrittenWithItsCellTopAboveTheBaseline) {
  ceqn_draw d;
  qv::RecordingCanvas dc;
  d.draw_char(&dc, font_of("QVTimes", 45), 100, 50, 'x');  // ascent 0.9 x 45 = 40
  auto t = text_calls(dc);
  ASSERT_EQ(t.size(), 1u);
  EXPECT_EQ(t[0].pts[0], (qv::Point{100, 10}));
  EXPECT_EQ(t[0].text, "x");
  EXPECT_EQ(t[0].font.height, -45);
  EXPECT_EQ(t[0].font.face, "QVTimes");
  // The font selected before is selected again.
  EXPECT_EQ(dc.GetFont(), qv::LogFont{});

  d.draw_char(&dc, font_of("QVTimes", 45), 0, 0, 0x141);
  d.draw_dbcs_char(&dc, font_of("QVTimes", 45), 0, 0, 0x8140);
  t = text_calls(dc);
  EXPECT_EQ(t[1].text, "\x41");
  EXPECT_EQ(t[2].text, "\x81\x40");
}

TEST_F(Drawing, FittedGlyphFillsItsRectangle) {
  ceqn_draw d;
  qv::RecordingCanvas dc;
  myfont f = font_of("QVTimes", 20);
  d.draw_glyph_fitted(&dc, f, myrect(10, 20, 60, 120), 'a');
  auto t = text_calls(dc);
  ASSERT_EQ(t.size(), 1u);
  // First font: em 20, so the ink is 10 x 14; the second is scaled by
  // 100 / 14 vertically and 50 / 10 horizontally.
  EXPECT_EQ(t[0].font.height, 100 * -20 / 14);
  EXPECT_EQ(t[0].font.width, 50 * 50 / 10);
}

TEST_F(Drawing, VerticalBuildStacksOverlappingExtenders) {
  for (int32_t rate : {100, 400}) {
    ceqn_editor_state doc;
    doc.view_rate = rate;
    ceqn_draw d;
    d.editor = &doc;
    qv::RecordingCanvas dc;
    dc.SetBkMode(qv::OPAQUE);
    ceq* n = symbol_node(doc, 5, 7, 30, 40 * rate / 100 * 3);
    d.draw_vertical_extensible(&dc, n, 369, 368, 367);  // \parenlefttp, \parenleftex, \parenleftbt
    auto t = text_calls(dc);
    ASSERT_GE(t.size(), 4u);
    for (const auto& c : t) EXPECT_EQ(c.pts[0].x, t[0].pts[0].x);  // one column
    for (const auto& c : t) EXPECT_EQ(c.bk_mode, qv::TRANSPARENT);
    EXPECT_EQ(dc.GetBkMode(), qv::OPAQUE);  // restored
    // Consecutive extenders (the third and fourth calls) overlap by a point.
    mychar x;
    x.face = doc.get_font_family(ceqn_table::get_symbol(368).slot);
    x.size = doc.get_view_font_size(n);
    x.code = static_cast<uint16_t>(ceqn_table::get_symbol(368).glyph);
    x.measure(100);
    const int32_t ink = x.box.bottom - x.box.top;
    EXPECT_EQ(t[3].pts[0].y - t[2].pts[0].y, ink - rate / 100) << rate;
    delete_node_tree(n);
    doc.set_root(nullptr);
  }
}

TEST_F(Drawing, RoomOfExactlyOneExtenderTakesTwo) {
  ceqn_editor_state doc;
  doc.view_rate = 100;
  ceqn_draw d;
  d.editor = &doc;
  // At 12 pt and 100 %: every segment's ink is 8 high, standing on the
  // baseline (hi 8, lo 0), so the room between the top's baseline and the
  // bottom's ink top is the box height less 16.
  ceq* n = symbol_node(doc, 0, 0, 10, 24);
  qv::RecordingCanvas dc;
  d.draw_vertical_extensible(&dc, n, 369, 368, 367);
  EXPECT_EQ(text_calls(dc).size(), 4u);  // top, bottom, two extenders
  // Segments that overlap leave no room: only the closing extender.
  n->box.bottom = 10;
  qv::RecordingCanvas low;
  d.draw_vertical_extensible(&low, n, 369, 368, 367);
  EXPECT_EQ(text_calls(low).size(), 3u);
  delete_node_tree(n);
  doc.set_root(nullptr);
}

TEST_F(Drawing, BracesAndHorizontalBuilds) {
  ceqn_editor_state doc;
  doc.view_rate = 100;
  ceqn_draw d;
  d.editor = &doc;
  ceq* n = symbol_node(doc, 0, 0, 10, 100);
  qv::RecordingCanvas dc;
  d.draw_vertical_brace(&dc, n, 114, 113, 111, 112);  // \bracelefttp, mid, bt, ex
  auto t = text_calls(dc);
  ASSERT_GE(t.size(), 5u);
  // The middle segment's ink is centred: its baseline at round((8 + 100) / 2) + 0.
  EXPECT_EQ(t[1].pts[0].y + 10, 54);  // TextOut y is the baseline less the ascent (10)

  n->box.set(0, 0, 200, 10);
  n->baseline = 8;
  qv::RecordingCanvas h;
  d.draw_horizontal_extensible(&h, n, 363, 364, 365);  // overparen bt, ex, tp
  auto ht = text_calls(h);
  ASSERT_GE(ht.size(), 3u);
  for (const auto& c : ht) EXPECT_EQ(c.pts[0].y + 10, 8);  // all on the baseline
  EXPECT_EQ(ht[0].pts[0].x, 0);                          // left bearing 0 at 12 pt
  EXPECT_EQ(ht[1].pts[0].x, 200 - 6);                    // the right piece's ink ends at the right edge

  // The horizontal brace: left, right, a centred middle and two runs of
  // extenders.
  qv::RecordingCanvas hb;
  d.draw_horizontal_brace(&hb, n, 354, 356, 357, 355);  // \overbrace bt, mid, tp, ex
  auto bt = text_calls(hb);
  ASSERT_GE(bt.size(), 5u);
  EXPECT_EQ(bt[2].pts[0].x, 200 / 2 - 6 / 2);  // the middle's ink centred
  int left_run = 0, right_run = 0;
  for (size_t i = 3; i < bt.size(); ++i) (bt[i].pts[0].x < 100 ? left_run : right_run)++;
  EXPECT_GT(left_run, 1);
  EXPECT_GT(right_run, 1);
  delete_node_tree(n);
  doc.set_root(nullptr);
}

TEST_F(Drawing, GlyphOrBuildTests) {
  ceqn_editor_state doc;
  doc.view_rate = 100;
  ceq* n = symbol_node(doc, 0, 0, 10, 39);
  EXPECT_TRUE(doc.glyph_covers_height(n, 282, 2));  // 330 % of 12 pt: 39.6 -> 40 > 39
  n->box.bottom = 40;
  EXPECT_FALSE(doc.glyph_covers_height(n, 282, 2));
  n->box.bottom = 11;
  doc.spacings[kEnlargingVerticalFences].value = 0;
  EXPECT_TRUE(doc.glyph_covers_height(n, 282, 2));  // lower than the font size
  n->box.bottom = 20;
  EXPECT_FALSE(doc.glyph_covers_height(n, 282, 2));  // the largest variant's ink (8) decides
  // The width test starts at one and a half font sizes.
  n->box.set(0, 0, 17, 10);
  EXPECT_TRUE(doc.glyph_covers_width(n, 282, 2));
  n->box.right = 18;
  EXPECT_TRUE(doc.glyph_covers_width(n, 282, 2));  // 250 % of 12 pt = 30
  n->box.right = 30;
  EXPECT_FALSE(doc.glyph_covers_width(n, 282, 2));
  delete_node_tree(n);
  doc.set_root(nullptr);
}

namespace {
// Glyphs 'A', 'B', 'C' with ink heights 20, 30, 50; 'X' an extender 10 high.
class VariantMeasurer : public FakeMeasurer {
 public:
  bool glyph_metrics(const qv::LogFont& f, unsigned code, qv::GlyphMetrics& out) override {
    FakeMeasurer::glyph_metrics(f, code, out);
    if (code >= 'A' && code <= 'C') out.black_box_y = code == 'A' ? 20 : (code == 'B' ? 30 : 50);
    if (code == 'X') out.black_box_y = 10, out.origin_y = 10;
    return true;
  }
};
}  // namespace

TEST_F(Drawing, VariantChoiceByMidpoints) {
  VariantMeasurer vm;
  qv::set_font_measurer(&vm);
  ceqn_editor_state doc;
  doc.view_rate = 100;
  ceq* n = symbol_node(doc, 0, 0, 10, 0);
  // Symbol 0 (\Alpha) draws glyph 65 of slot 4: 'A', then 'B', 'C'.
  for (auto [height, variant] : std::vector<std::pair<int, int>>{{24, 0}, {25, 1}, {39, 1}, {40, 2}, {100, 2}}) {
    n->box.bottom = height;
    EXPECT_EQ(doc.choose_glyph_variant_by_height(n, 0, 2), variant) << height;
  }
  delete_node_tree(n);
  doc.set_root(nullptr);
  qv::set_font_measurer(&measurer);
}

TEST_F(Drawing, BraceBuildNeedsRoomForTwoExtenders) {
  VariantMeasurer vm;
  qv::set_font_measurer(&vm);
  ceqn_editor_state doc;
  doc.view_rate = 100;
  // Top, middle and bottom segments are \Alpha (glyph 'A'); the extender is
  // \Omega (glyph 'X', ink 10 high).
  ceq* n = symbol_node(doc, 0, 0, 10, 0);
  mychar probe;
  auto measure = [&](int32_t code) {
    probe.face = doc.get_font_family(ceqn_table::get_symbol(code).slot);
    probe.size = doc.get_view_font_size(n);
    probe.code = static_cast<uint16_t>(ceqn_table::get_symbol(code).glyph);
    probe.measure(100);
    return probe;
  };
  const mychar t = measure(0), m = measure(0), b = measure(0);
  const int32_t fixed = t.box.bottom + m.ascent + (b.ascent - b.box.top);
  n->box.bottom = fixed + 19;
  EXPECT_FALSE(doc.extensible_brace_fits_height(n, 0, 0, 0, 29));  // \Omega: ink 10
  n->box.bottom = fixed + 20;
  EXPECT_TRUE(doc.extensible_brace_fits_height(n, 0, 0, 0, 29));
  delete_node_tree(n);
  doc.set_root(nullptr);
  qv::set_font_measurer(&measurer);
}
