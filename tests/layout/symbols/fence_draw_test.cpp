// Fence drawing on the recording canvas, on screen and into a metafile:
// angles, the three bars, the corners and the font-drawn kinds.
#include "tests/layout/templates/templates_helpers.h"

#include "core/editorstate.h"
#include "core/tables.h"
#include "layout/draw.h"
#include "layout/symbols/stretch.h"
#include "layout/symbols/variables.h"
#include "platform/recordcanvas.h"
#include "platform/runmode.h"

#include <algorithm>

using namespace lt;
using namespace tt;

namespace {

class FenceDraw : public LayoutTest {
 protected:
  void SetUp() override {
    LayoutTest::SetUp();
    ed.view_rate = 400;
    drawer.editor = &ed;
  }
  void TearDown() override {
    SetMetafileDrawing(false);
    LayoutTest::TearDown();
  }
  // The shape calls of a node's drawing through its kind.
  std::vector<std::string> drawn(ceq* node, bool metafile) {
    SetMetafileDrawing(metafile);
    qv::RecordingCanvas dc;
    const qv::Pen pen = dc.GetPen();
    const COLORREF text = dc.GetTextColor();
    element_of(node)->draw(&dc, &drawer, &ed, node);
    EXPECT_EQ(dc.GetPen(), pen);
    EXPECT_EQ(dc.GetTextColor(), text);
    last_pen_width = -1;
    std::vector<std::string> out;
    for (const qv::CanvasCall& c : dc.calls) {
      if (c.op == "SelectPen") {
        if (last_pen_width < 0) last_pen_width = c.pen.width;
        continue;
      }
      if (c.op == "SelectBrush" || c.op == "SetTextColor" || c.op == "SelectFont") continue;
      out.push_back(c.str());
    }
    return out;
  }
  // The glyph codes a node's drawing writes, in order.
  std::string glyphs(ceq* node, bool metafile) {
    SetMetafileDrawing(metafile);
    qv::RecordingCanvas dc;
    element_of(node)->draw(&dc, &drawer, &ed, node);
    std::string out;
    for (const qv::CanvasCall& c : dc.calls_named("TextOut")) out += c.text;
    return out;
  }
  ceq* box_of(int32_t id, int32_t l, int32_t t, int32_t r, int32_t b, int32_t w) {
    ceq* s = sym(id);
    s->box.set(l, t, r, b);
    s->code = w;
    owned.push_back(s);
    return s;
  }
  ~FenceDraw() override {
    for (ceq* n : owned) delete_node_tree(n);
  }
  std::vector<ceq*> owned;
  ceqn_editor_state ed;
  ceqn_draw drawer;
  int last_pen_width = -1;
};

using calls = std::vector<std::string>;

TEST_F(FenceDraw, Angles) {
  ceq* l = box_of(kVariableLangle, 10, 0, 22, 40, 3);
  EXPECT_EQ(drawn(l, true), (calls{"Polyline 19,0 10,20 19,40"}));
  EXPECT_EQ(last_pen_width, 3);
  EXPECT_EQ(drawn(l, false), (calls{"BeginPath", "MoveTo 19,0", "LineTo 19,0 22,0", "LineTo 22,0 13,20",
                                    "LineTo 13,20 22,40", "LineTo 22,40 19,40", "LineTo 19,40 10,20",
                                    "LineTo 10,20 19,0", "CloseFigure", "EndPath", "StrokeAndFillPath"}));
  EXPECT_EQ(last_pen_width, 0);
  ceq* r = box_of(kVariableRangle, 10, 0, 22, 40, 1);
  EXPECT_EQ(drawn(r, true), (calls{"Polyline 11,0 22,20 11,40"}));
  EXPECT_EQ(drawn(r, false)[3], "LineTo 11,0 22,20");
}

// Each bar is a filled rectangle on screen and one stroke of the real pen
// width in a metafile; the triple line's middle bar starts a point after
// the first.
TEST_F(FenceDraw, Bars) {
  ceq* one = box_of(kVariableVerticalLine, 10, 0, 12, 30, 2);
  EXPECT_EQ(drawn(one, true), (calls{"MoveTo 10,0", "LineTo 10,0 10,30"}));
  EXPECT_EQ(last_pen_width, 2);
  EXPECT_EQ(drawn(one, false), (calls{"BeginPath", "MoveTo 10,0", "LineTo 10,0 10,30", "LineTo 10,30 12,30",
                                      "LineTo 12,30 12,0", "LineTo 12,0 10,0", "CloseFigure", "EndPath",
                                      "FillPath"}));
  ceq* two = box_of(kVariableVerticalDoubleLine, 10, 0, 18, 30, 2);
  EXPECT_EQ(drawn(two, true), (calls{"MoveTo 10,0", "LineTo 10,0 10,30", "MoveTo 18,0", "LineTo 18,0 18,30"}));
  EXPECT_EQ(drawn(two, false)[10], "MoveTo 18,0");
  EXPECT_EQ(drawn(two, false)[12], "LineTo 18,30 16,30");
  ceq* three = box_of(kVariableVerticalTripleLine, 10, 0, 24, 30, 2);
  EXPECT_EQ(drawn(three, true),
            (calls{"MoveTo 10,0", "LineTo 10,0 10,30", "MoveTo 16,0", "LineTo 16,0 16,30", "MoveTo 24,0",
                   "LineTo 24,0 24,30"}));
  const calls screen = drawn(three, false);
  ASSERT_EQ(screen.size(), 27u);
  EXPECT_EQ(screen[10], "MoveTo 16,0");
  EXPECT_EQ(screen[12], "LineTo 16,30 18,30");
  // A stored thickness of 0 or 1 paints one unit.
  ceq* thin = box_of(kVariableVerticalLine, 0, 0, 1, 10, 0);
  EXPECT_EQ(drawn(thin, false)[3], "LineTo 0,10 1,10");
}

// Corners: arms as long as the box is wide, at its top or bottom; the pen
// is the real thickness on screen too.
TEST_F(FenceDraw, Corners) {
  ceq* ll = box_of(kVariableLlcorner, 0, 0, 10, 30, 2);
  EXPECT_EQ(drawn(ll, false), (calls{"Polyline 1,21 1,29 9,29"}));
  EXPECT_EQ(last_pen_width, 2);
  EXPECT_EQ(drawn(ll, true), drawn(ll, false));
  struct row {
    int32_t id;
    calls want;
  };
  for (const row& r : {row{63, {"Polyline 9,1 1,1 1,9"}}, row{64, {"Polyline 1,1 9,1 9,9"}},
                       row{66, {"Polyline 1,29 9,29 9,21"}},
                       row{67, {"Polyline 9,1 1,1 1,9", "Polyline 1,21 1,29 9,29"}},
                       row{68, {"Polyline 1,1 9,1 9,9", "Polyline 1,29 9,29 9,21"}},
                       row{69, {"Polyline 9,1 1,1 1,9"}}}) {
    EXPECT_EQ(drawn(box_of(r.id, 0, 0, 10, 30, 2), false), r.want) << r.id;
  }
}

// The font-drawn kinds paint the glyph their stretch chose, fitted to the
// box, or the pieces of a build; the unknown symbol as the double bracket.
TEST_F(FenceDraw, GlyphOrPieces) {
  auto code = [](int32_t symbol, int32_t offset = 0) {
    return std::string(1, static_cast<char>(ceqn_table::get_symbol(symbol).glyph + offset));
  };
  ceq* glyph = box_of(kVariableLbracket, 0, 0, 12, 40, 1);
  auto* st = node_info<cinfo_stretch>(glyph);
  st->use_glyph = 1;
  st->glyph_offset = 2;
  EXPECT_EQ(glyphs(glyph, false), code(244, 2));
  EXPECT_EQ(glyphs(glyph, true), code(244, 2));

  ceq* pieces = box_of(kVariableLbracket, 0, 0, 12, 400, 1);
  const std::string p = glyphs(pieces, false);
  ASSERT_GE(p.size(), 3u);
  auto count = [&](const std::string& c) { return std::count(p.begin(), p.end(), c[0]); };
  EXPECT_EQ(count(code(121)), 1);
  EXPECT_EQ(count(code(119)), 1);
  EXPECT_EQ(count(code(120)), static_cast<long>(p.size()) - 2);
  // Braces have their middle piece.
  ceq* brace = box_of(kVariableLbrace, 0, 0, 12, 400, 1);
  EXPECT_NE(glyphs(brace, false).find(code(113)), std::string::npos);

  ceq* unknown = box_of(-1, 0, 0, 12, 40, 1);
  node_info<cinfo_stretch>(unknown)->use_glyph = 1;
  EXPECT_EQ(glyphs(unknown, false), code(242));
  // Without a stretch record a fence paints its pieces.
  ceq* bare = box_of(kVariableLparen, 0, 0, 12, 400, 1);
  delete bare->info;
  bare->info = nullptr;
  EXPECT_GE(glyphs(bare, false).size(), 3u);
}

}  // namespace
