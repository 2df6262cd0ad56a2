// Arrows and harpoons: the head scale, the box the stretch gives, and the
// outlines drawn on screen (paths) and into a metafile (polygons).
#include "tests/layout/templates/templates_helpers.h"

#include "core/cunit.h"
#include "core/qvfreader.h"
#include "core/qvfwriter.h"
#include "core/stream.h"
#include "core/tables.h"
#include "layout/symbols/stretch.h"
#include "platform/recordcanvas.h"
#include "platform/runmode.h"

#include <cmath>

using namespace lt;
using namespace tt;

namespace {

constexpr int32_t kHorizontalArrows[] = {
    kVariableLeftarrow,           kVariableRightarrow,          kVariableLeftrightarrow,
    kVariableSrightLleftArrows,   kVariableLrightSleftArrows,   kVariableLrightLleftArrows,
    kVariableSrightLleftHarpoons, kVariableLrightSleftHarpoons, kVariableLrightLleftHarpoons,
    kVariableLeftHarpoonUp,       kVariableLeftHarpoonDown,     kVariableRightHarpoonUp,
    kVariableRightHarpoonDown};

// One outline unit is one layout unit at full size when the view rate is
// 33 x 100 (s = V / (D x F) with the built-in divisor 33).
constexpr int32_t kUnitScaleRate = 3300;

class Arrows : public LayoutTest {
 protected:
  Doc d{100};
  ceqn& doc = d.doc;
  void TearDown() override {
    SetMetafileDrawing(false);
    LayoutTest::TearDown();
  }
  // An arrow of `id` held by an over-arrow template of `level`, stretched
  // to `width`.
  ceq* arrow(int32_t id, uint32_t width, int32_t level = 0) {
    ceq* s = sym(id);
    holders.push_back(tmpl(kTemplateArrowOverBox, {slot(kLevelSubscript), s}));
    holders.back()->size_level = level;
    qv::sym::stretch_width(&doc, s, width);
    return s;
  }
  // The vertex lists drawn: one per path on screen, one per polygon in a
  // metafile.
  std::vector<std::vector<qv::Point>> outlines(ceq* s, bool metafile) {
    SetMetafileDrawing(metafile);
    qv::RecordingCanvas dc;
    const qv::Pen pen = dc.GetPen();
    qv::sym::ops_of(s->id).draw(&dc, nullptr, &doc, s);
    EXPECT_EQ(dc.GetPen(), pen);
    std::vector<std::vector<qv::Point>> out;
    for (const qv::CanvasCall& c : dc.calls) {
      if (c.op == "Polygon")
        out.push_back(c.pts);
      else if (c.op == "MoveTo")
        out.push_back(c.pts);
      else if (c.op == "LineTo")
        out.back().push_back(c.pts.back());
    }
    return out;
  }
  ~Arrows() override {
    for (ceq* h : holders) delete_node_tree(h);
  }
  std::vector<ceq*> holders;
};

TEST_F(Arrows, AHeadAtFullSizeAndViewRate100) {
  // rnd(120 / 33) = 4 wide, rnd(80 / 33) = 2 high, whatever the full size.
  for (float full : {12.0f, 20.0f}) {
    doc.get_size_entry(0) = cunit(kUnitPoint, full);
    ceq* s = arrow(kVariableRightarrow, 0);
    EXPECT_EQ(s->box, myrect(0, 0, 4, 2)) << full;
    EXPECT_EQ(s->extent, s->box);
  }
  // A longer request is taken as it is.
  EXPECT_EQ(arrow(kVariableRightarrow, 57)->box.width(), 57);
}

// The heads of 29 and 30 scale with the level's size, those of 31 and
// 45-54 with its square.
TEST_F(Arrows, HeadsAtAFiftyPerCentLevel) {
  doc.view_rate = kUnitScaleRate;
  doc.get_size_entry(kLevelSubscript) = cunit(kUnitPercent, 50);
  struct row {
    int32_t id;
    myrect full, half;
  };
  const row rows[] = {
      {kVariableLeftarrow, {0, 0, 120, 80}, {0, 0, 60, 40}},
      {kVariableRightarrow, {0, 0, 120, 80}, {0, 0, 60, 40}},
      {kVariableLeftrightarrow, {0, 0, 240, 80}, {0, 0, 60, 20}},
      {kVariableRightHarpoonUp, {0, 0, 120, 40}, {0, 0, 30, 10}},
      {kVariableLrightLleftArrows, {0, 0, 120, 160}, {0, 0, 30, 40}},
  };
  for (const row& r : rows) {
    EXPECT_EQ(arrow(r.id, 0, kLevelFull)->box, r.full) << r.id;
    EXPECT_EQ(arrow(r.id, 0, kLevelSubscript)->box, r.half) << r.id;
  }
}

// An odd height of 5: the single arrows and the left harpoon with its barb
// below round the half up, the others down.
TEST_F(Arrows, BaselineOfAnOddHeight) {
  struct row {
    int32_t id, rate, outline_height, baseline;
  };
  const row rows[] = {
      {kVariableLeftarrow, 3300, 5, 3},           {kVariableRightarrow, 3300, 5, 3},
      {kVariableLeftrightarrow, 3300, 5, 3},      {kVariableLeftHarpoonDown, 3300, 10, 3},
      {kVariableLeftHarpoonUp, 3300, 10, 2},      {kVariableRightHarpoonUp, 3300, 10, 2},
      {kVariableRightHarpoonDown, 3300, 10, 2},   {kVariableSrightLleftArrows, 1650, 5, 2},
      {kVariableLrightSleftArrows, 1650, 5, 2},   {kVariableLrightLleftArrows, 1650, 5, 2},
      {kVariableSrightLleftHarpoons, 3300, 3, 2}, {kVariableLrightSleftHarpoons, 3300, 3, 2},
      {kVariableLrightLleftHarpoons, 3300, 3, 2},
  };
  for (const row& r : rows) {
    doc.view_rate = r.rate;
    doc.arrow_left.height = doc.arrow_right.height = r.outline_height;
    ceq* s = arrow(r.id, 0);
    ASSERT_EQ(s->box.height(), 5) << r.id;
    EXPECT_EQ(s->baseline, r.baseline) << r.id;
  }
}

// The right arrow's outline at one layout unit per outline unit, from the
// vertex table: the joint spacing 14 less one unit gives the shaft 13
// thick around the tip's height 40.
TEST_F(Arrows, RightArrowOutline) {
  doc.view_rate = kUnitScaleRate;
  ceq* s = arrow(kVariableRightarrow, 200);
  const std::vector<qv::Point> want = {{120, 34}, {80, 0}, {200, 40}, {80, 80}, {120, 47}, {0, 47}, {0, 34}, {120, 34}};
  for (bool metafile : {false, true}) {
    const auto got = outlines(s, metafile);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], want) << metafile;
  }
}

// Screen and metafile lists agree except where the metafile truncates the
// left head of 29 and 31 and draws 52 one unit lower.
TEST_F(Arrows, ScreenAndMetafileVertexLists) {
  doc.view_rate = 437;  // a scale with fractions in every coordinate
  int truncated = 0;
  for (int32_t id : kHorizontalArrows) {
    ceq* s = arrow(id, 131);
    s->box.offset(10, 20);
    const auto screen = outlines(s, false), meta = outlines(s, true);
    const size_t members = id >= kVariableSrightLleftArrows && id <= kVariableLrightLleftHarpoons ? 2 : 1;
    ASSERT_EQ(screen.size(), members) << id;
    ASSERT_EQ(meta.size(), members) << id;
    const ceqn_glyph& L = doc.arrow_left;
    const float sc = 437.0f / 100 / 33;
    for (size_t m = 0; m < members; ++m) {
      ASSERT_EQ(screen[m].size(), meta[m].size()) << id;
      for (size_t i = 0; i < screen[m].size(); ++i) {
        qv::Point want = screen[m][i];
        if (id == kVariableLeftHarpoonDown) want.y += 1;
        // Left-head points 1 to 4 of 29 and 31 are vertices 1 to 4.
        if ((id == kVariableLeftarrow || id == kVariableLeftrightarrow) && i >= 1 && i <= 4)
          want.x = static_cast<int>(std::trunc(s->box.left + L.point(static_cast<uint32_t>(i)).x * sc));
        EXPECT_EQ(meta[m][i], want) << id << " member " << m << " vertex " << i;
        if (want.x != screen[m][i].x) ++truncated;
      }
    }
  }
  EXPECT_GT(truncated, 0);  // the scale makes rounding and truncating differ
}

// A short member of a pair starts its head one head width inside the box
// and ends its shaft one and a half head widths short of the other edge.
TEST_F(Arrows, ShortPairMembers) {
  doc.view_rate = kUnitScaleRate;  // W x s = 120
  struct row {
    int32_t id;
    bool short_upper, short_lower;
  };
  for (const row& r :
       {row{kVariableSrightLleftArrows, true, false}, row{kVariableLrightSleftArrows, false, true},
        row{kVariableLrightLleftArrows, false, false}, row{kVariableSrightLleftHarpoons, true, false},
        row{kVariableLrightSleftHarpoons, false, true}, row{kVariableLrightLleftHarpoons, false, false}}) {
    ceq* s = arrow(r.id, 600);
    const auto o = outlines(s, false);
    ASSERT_EQ(o.size(), 2u);
    int up_tip = 0, up_tail = 1 << 20, low_tip = 1 << 20, low_tail = 0;
    for (const qv::Point& p : o[0]) up_tip = std::max(up_tip, p.x), up_tail = std::min(up_tail, p.x);
    for (const qv::Point& p : o[1]) low_tip = std::min(low_tip, p.x), low_tail = std::max(low_tail, p.x);
    EXPECT_EQ(up_tip, r.short_upper ? 600 - 120 : 600) << r.id;
    EXPECT_EQ(up_tail, r.short_upper ? 180 : 0) << r.id;
    EXPECT_EQ(low_tip, r.short_lower ? 120 : 0) << r.id;
    EXPECT_EQ(low_tail, r.short_lower ? 600 - 180 : 600) << r.id;
  }
}

// So small that the head rounds to nothing: a 1 x 1 box, and a shaft of
// thickness 0 whose two edges coincide.
TEST_F(Arrows, TinySize) {
  doc.view_rate = 1;
  ceq* s = arrow(kVariableRightarrow, 0);
  EXPECT_EQ(s->box, myrect(0, 0, 1, 1));
  const auto o = outlines(s, false);
  ASSERT_EQ(o.size(), 1u);
  EXPECT_EQ(o[0][4].y, o[0][0].y);  // yb = yt + t
}

// An outline from a file that is not five points with a positive
// divisor, width and height is kept (and written back) while the built-in
// head is sized and drawn. (The reader itself refuses fewer than five.)
TEST_F(Arrows, UnusableOutlinesFromAFile) {
  struct row {
    const char* settings;
    const char* written;  // what the settings writer gives back
  };
  const row rows[] = {
      {"\\al(4,33,120,80,80,47,120,80,0,40,120,0,80,33)", "\\al(5,33,120,80,80,47,"},
      {"\\al(5,0,120,80,80,47,120,80,0,40,120,0,80,33)\\ar(5,0,120,80,40,33,0,0,120,40,0,80,40,47)",
       "\\ar(5,0,120,80,"},
      {"\\al(5,33,0,80,80,47,120,80,0,40,120,0,80,33)\\ar(5,33,120,-8,40,33,0,0,120,40,0,80,40,47)",
       "\\ar(5,33,120,-8,"},
      {"\\ar(6,33,120,80,40,33,0,0,120,40,0,80,40,47,9,9)", "\\ar(6,33,120,80,"},
  };
  // The same equation with the settings given and with the built-in ones.
  auto read = [](const char* settings, int32_t id, Doc& into) {
    const std::string text = std::string("\\INFORMATION{}\\SETTING{") + settings + "}\\CONTENT{\\B{\\T(" +
                             std::to_string(kTemplateOverarrow) + "){\\B{\\C(x)}\\V(" + std::to_string(id) + ")}}}";
    ceqn_import_mgr reader;
    mybufferinputstream in(text.data(), text.size());
    ceq* root = reader.read_document(&in, 0);
    if (!root) return static_cast<ceq*>(nullptr);
    into.doc.copy_settings_from(reader);
    into.set_root(root);
    into.doc.relayout_full(root);
    return nth(nth(root, 0), 1);
  };
  for (const row& r : rows) {
    for (int32_t id : {kVariableLeftarrow, kVariableRightarrow, kVariableLeftrightarrow}) {
      Doc file(400), plain(400);
      ceq* a = read(r.settings, id, file);
      ceq* b = read("", id, plain);
      ASSERT_NE(a, nullptr) << r.settings;
      ASSERT_NE(b, nullptr);
      EXPECT_EQ(a->box, b->box) << r.settings;
      for (bool metafile : {false, true}) {
        SetMetafileDrawing(metafile);
        qv::RecordingCanvas x, y;
        qv::sym::ops_of(id).draw(&x, nullptr, &file.doc, a);
        qv::sym::ops_of(id).draw(&y, nullptr, &plain.doc, b);
        ASSERT_EQ(x.calls.size(), y.calls.size()) << r.settings;
        for (size_t i = 0; i < x.calls.size(); ++i) EXPECT_EQ(x.calls[i].str(), y.calls[i].str()) << r.settings;
      }
      SetMetafileDrawing(false);
      mystring out;
      ASSERT_TRUE(ceqn_export_mgr::write_settings(&file.doc, out));
      EXPECT_NE(std::string(out.str()).find(r.written), std::string::npos) << out.str();
    }
  }
}

// The vertical arrows have no stretch and no drawing: their box stays.
TEST_F(Arrows, VerticalArrowsAreNeverSized) {
  for (int32_t id : {kVariableUparrow, kVariableDownarrow, kVariableUpdownarrow}) {
    ceq* s = arrow(id, 100);
    EXPECT_EQ(s->box, myrect(0, 0, 0, 0)) << id;
    EXPECT_EQ(qv::sym::ops_of(id).draw, nullptr) << id;
  }
}

}  // namespace
