// The radical signs' drawing: one connected polyline of tail end, tail,
// slope and bar, each with its own pen.
#include "core/spacings.h"
#include "tests/layout/templates/templates_helpers.h"

#include "core/cunit.h"
#include "layout/symbols/stretch.h"
#include "layout/templates/frame.h"
#include "platform/imagecanvas.h"
#include "platform/recordcanvas.h"
#include "platform/runmode.h"

#include <set>

using namespace lt;
using namespace tt;

namespace {

class RadicalSigns : public LayoutTest {
 protected:
  Doc d{400};
  ceqn& doc = d.doc;
  struct stroke {
    int width;
    std::string call;
  };
  std::vector<stroke> drawn(ceq* node) {
    qv::RecordingCanvas dc;
    qv::sym::ops_of(node->id).draw(&dc, nullptr, &doc, node);
    std::vector<stroke> out;
    for (const qv::CanvasCall& c : dc.calls)
      if (c.op == "MoveTo" || c.op == "LineTo") out.push_back({c.pen.width, c.str()});
    EXPECT_EQ(dc.GetPen(), qv::RecordingCanvas().GetPen());
    return out;
  }
  // The end point of a recorded line.
  static std::string to(const stroke& s) { return s.call.substr(s.call.rfind(' ') + 1); }
};

// A sign 100 high and 200 wide at full size (48 units): tail end from 30 %
// of the height with a 5 % rise, tail to the bottom, slope to the top.
TEST_F(RadicalSigns, PolylineOfTheSign) {
  ceq* s = sym(kVariableSqrt);
  s->code = 2;
  s->box.set(10, 20, 210, 120);
  const std::vector<stroke> got = drawn(s);
  // Pens: the tail end len(85) / 1.3 = 1.54 -> 2; the tail len(74) / 1.3
  // x k, k = 1 + 0.1 (100 - 72) / 48; the slope and bar the thickness 2.
  const float k = 1 + 0.1f * (100 - 72) / 48.0f;
  const int tail = qv::tpl::nearest(2.8f / 1.3f * k);
  ASSERT_EQ(got.size(), 5u);
  // E = 48 + 52 x 0.5 = 74: tail-end width 0.04 E, tail 0.16 E, slope 0.53 E.
  const float E = 48 + 52 * 0.5f;
  const int extra = tail - 2;
  EXPECT_EQ(got[0].call, "MoveTo 10,90");
  EXPECT_EQ(got[1].width, 2);
  EXPECT_EQ(got[1].call, "LineTo 10,90 " + std::to_string(qv::tpl::trunc(10 + 0.04f * E + extra)) + ",85");
  EXPECT_EQ(got[2].width, tail);
  EXPECT_EQ(to(got[2]), std::to_string(10 + qv::tpl::nearest(0.16f * E)) + ",120");
  EXPECT_EQ(got[3].width, 2);
  EXPECT_EQ(to(got[3]), std::to_string(qv::tpl::trunc(10 + 0.53f * E)) + ",20");
  EXPECT_EQ(to(got[4]), "210,20");
  delete_node_tree(s);
}

// The mirrored sign starts at the bar's left end and ends in the tail end
// on the right; into a metafile it draws the same strokes.
TEST_F(RadicalSigns, MirroredSign) {
  ceq* s = sym(kVariableRsqrt);
  s->code = 2;
  s->box.set(10, 20, 210, 120);
  SetMetafileDrawing(true);
  const std::vector<stroke> meta = drawn(s);
  SetMetafileDrawing(false);
  const std::vector<stroke> screen = drawn(s);
  ASSERT_EQ(screen.size(), 6u);
  EXPECT_EQ(screen[0].call, "MoveTo 10,20");
  EXPECT_EQ(screen[1].width, 2);
  EXPECT_EQ(to(screen.back()), "208,90");
  EXPECT_EQ(screen.back().width, 2);
  ASSERT_EQ(meta.size(), screen.size());
  for (size_t i = 0; i < meta.size(); ++i) EXPECT_EQ(meta[i].call, screen[i].call);
  delete_node_tree(s);
}

// At the smallest script size every pen is thinner, but never below the
// sign's thickness or one unit.
TEST_F(RadicalSigns, ThinnerAtScriptSizes) {
  doc.get_spacing(kRoot2SubBoxLineThickness) = cunit(kUnitPercent, 50);
  ceq* s = sym(kVariableSqrt);
  s->code = 1;
  s->box.set(0, 0, 100, 50);
  s->size_level = 10;
  for (const stroke& st : drawn(s)) EXPECT_EQ(st.width, 1) << st.call;
  delete_node_tree(s);
}

// Settings from a file may zero the width shares or the font size: the
// drawing divides by neither.
TEST_F(RadicalSigns, ZeroSharesAndSizeAreGuarded) {
  for (int k : {kRoot2TailEndWidth, kRoot2TailWidth, kRoot2SlopeWidth}) doc.get_spacing(k) = cunit(kUnitPercent, 0);
  ceq* s = sym(kVariableSqrt);
  s->code = 2;
  s->box.set(0, 0, 100, 50);
  const std::vector<stroke> no_width = drawn(s);
  ASSERT_EQ(no_width.size(), 5u);
  EXPECT_EQ(to(no_width[3]), "0,0");
  doc.get_size(0) = cunit(kUnitPoint, 0);
  doc.view_rate = 0;
  EXPECT_EQ(drawn(s).size(), 5u);
  delete_node_tree(s);
}

// On a pixel canvas the slope of the sign is smoothed like the glyphs: more
// than two grey levels along it, unless smoothing is off.
TEST_F(RadicalSigns, SlopeIsSmoothedOnPixels) {
  ceq* s = sym(kVariableSqrt);
  s->code = 2;
  s->box.set(10, 20, 210, 120);
  for (bool smooth : {true, false}) {
    qv::ImageCanvas c(230, 140);
    c.set_smoothing(smooth);
    c.FillRect({0, 0, 230, 140}, qv::StockBrush(qv::WHITE_BRUSH));
    qv::sym::ops_of(s->id).draw(&c, nullptr, &doc, s);
    // The slope runs from the tail's foot up to the bar; its middle rows.
    std::set<COLORREF> levels;
    for (int y = 50; y < 90; ++y)
      for (int x = 20; x < 60; ++x) levels.insert(c.GetPixel(x, y));
    if (smooth) {
      EXPECT_GT(levels.size(), 2u);
    } else {
      EXPECT_EQ(levels.size(), 2u);
    }
  }
  delete_node_tree(s);
}

}  // namespace
