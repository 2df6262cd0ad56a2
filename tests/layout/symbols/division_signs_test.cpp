// Drawing of the division signs: where the bracket meets the bar at
// different view rates, and the bars and strokes on screen and into a
// metafile.
#include "tests/layout/templates/templates_helpers.h"

#include "core/editorstate.h"
#include "layout/draw.h"
#include "platform/recordcanvas.h"
#include "platform/runmode.h"

using namespace lt;
using namespace tt;

namespace {

class DivisionSigns : public LayoutTest {
 protected:
  void TearDown() override {
    SetMetafileDrawing(false);
    LayoutTest::TearDown();
  }
  // The calls of a sign's drawing in a box with a bar 3 units thick.
  std::vector<qv::CanvasCall> drawn(int32_t id, int32_t rate, bool metafile = false) {
    ed.view_rate = rate;
    ceq* s = sym(id);
    s->box.set(10, 20, 90, 80);
    s->code = 3;
    SetMetafileDrawing(metafile);
    qv::RecordingCanvas dc;
    element_of(s)->draw(&dc, &drawer, &ed, s);
    SetMetafileDrawing(false);
    delete_node_tree(s);
    return dc.calls;
  }
  // The height of the rectangle the bracket is scaled into: the first font
  // selected is as high as it.
  int32_t bracket_height(int32_t id, int32_t rate) {
    for (const qv::CanvasCall& c : drawn(id, rate))
      if (c.op == "SelectFont") return -c.font.height;
    return -1;
  }
  ceqn_editor_state ed;
  ceqn_draw drawer;
  void SetUp() override {
    LayoutTest::SetUp();
    drawer.editor = &ed;
  }
};

// The bracket starts a unit above the bar's bottom, or view rate / 1000
// units from 2000 per cent; the reversed sign's reaches 2 units into its
// bar, or view rate / 800 from 2400 per cent.
TEST_F(DivisionSigns, BracketMeetsTheBar) {
  const struct {
    int32_t rate, up, down;
  } cases[] = {{400, 1, 2}, {2000, 2, 2}, {2400, 2, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rate);
    EXPECT_EQ(bracket_height(kVariableDivision, c.rate), 60 - 3 + c.up);
    EXPECT_EQ(bracket_height(kVariableRdivision, c.rate), 60 - 3 + c.down);
  }
}

// On screen the bars are filled rectangles along the top (or the bottom);
// into a metafile a line through the bar's middle with a pen as thick.
TEST_F(DivisionSigns, Bars) {
  auto first_path = [](const std::vector<qv::CanvasCall>& calls) {
    std::string s;
    for (const qv::CanvasCall& c : calls) {
      if (c.op == "FillPath") break;
      if (c.op == "MoveTo" || c.op == "LineTo") s += c.str() + ";";
    }
    return s;
  };
  EXPECT_EQ(first_path(drawn(kVariableDivision, 400)), "MoveTo 10,20;LineTo 10,20 90,20;LineTo 90,20 90,23;LineTo 90,23 10,23;");
  EXPECT_EQ(first_path(drawn(kVariableRdivision, 400)), "MoveTo 10,77;LineTo 10,77 90,77;LineTo 90,77 90,80;LineTo 90,80 10,80;");
  const std::vector<qv::CanvasCall> meta = drawn(kVariableDivision, 400, true);
  const std::vector<qv::CanvasCall> lines = [&] {
    std::vector<qv::CanvasCall> out;
    for (const qv::CanvasCall& c : meta)
      if (c.op == "LineTo") out.push_back(c);
    return out;
  }();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0].str(), "LineTo 10,21 90,21");
  EXPECT_EQ(lines[0].pen.width, 3);
  // The angle sign: a filled outline on screen, a polyline into a metafile.
  bool polyline = false;
  for (const qv::CanvasCall& c : drawn(kVariableAngleDivision, 400, true)) polyline |= c.op == "Polyline";
  EXPECT_TRUE(polyline);
  bool filled = false;
  for (const qv::CanvasCall& c : drawn(kVariableAngleDivisionVariable, 400)) filled |= c.op == "FillPath";
  EXPECT_TRUE(filled);
}

}  // namespace
