// Rules and strokes: their stretch by width and thickness, and their
// drawing on screen (filled outlines) and into a metafile (lines).
#include "tests/layout/templates/templates_helpers.h"

#include "layout/symbols/stretch.h"
#include "platform/recordcanvas.h"
#include "platform/runmode.h"

using namespace lt;
using namespace tt;

namespace {

// Checks the horizontal rules and the slash strokes in two stages: stretch_rule turns a width and
// a thickness into a box, an extent and a baseline, and the draw function found through ops_of
// paints whatever box and code the node holds. The drawing tests skip the first stage and set both
// fields by hand, so a failure there points at drawing alone. The fixture's drawn() runs one node
// on a recording canvas and returns its calls as text. Nodes are freed by hand with
// delete_node_tree.
class Rules : public LayoutTest {
 protected:
  Doc d{400};
  ceqn& doc = d.doc;
  // The metafile switch is set by a free function and is not part of the fixture, so without this
  // reset it would carry over into later tests.
  void TearDown() override {
    SetMetafileDrawing(false);
    LayoutTest::TearDown();
  }
  // Draws the node (its box already where it is painted) and lists the
  // calls that make shapes.
  std::vector<std::string> drawn(ceq* node, bool metafile) {
    SetMetafileDrawing(metafile);
    qv::RecordingCanvas dc;
    const qv::Pen pen_before = dc.GetPen();
    qv::sym::ops_of(node->id).draw(&dc, nullptr, &doc, node);
    // A draw function has to put back the pen it found.
    EXPECT_EQ(dc.GetPen(), pen_before);
    std::vector<std::string> out;
    for (const qv::CanvasCall& c : dc.calls)
      if (c.op != "SelectPen" && c.op != "SelectBrush") out.push_back(c.str());
    return out;
  }
};

TEST_F(Rules, StretchByWidthAndThickness) {
  struct row {
    int32_t id, width, t;
    myrect box;
    int32_t base;
  };
  // One layout unit is 4 at 400 per cent.
  const row rows[] = {
      {kVariableHorizontalLine, 100, 3, {0, 0, 100, 3}, 2},
      {kVariableHorizontalDoubleLine, 100, 3, {0, 0, 100, 10}, 3 + 4 + 2},
      {kVariableHorizontalTripleLine, 100, 3, {0, 0, 100, 17}, 3 + 4 + 2},
      {kVariableHorizontalTransparentLine, 100, 3, {0, 0, 100, 3}, 2},
      {kVariableHorizontalLine, -5, 2, {0, 0, 0, 2}, 1},  // a negative width is none
  };
  for (const row& r : rows) {
    ceq* s = sym(r.id);
    ceq* t = tmpl(kTemplateVerticalFraction, {slot(), slot(), s});
    qv::sym::stretch_rule(&doc, s, r.width, r.t);
    EXPECT_EQ(s->box, r.box) << r.id;
    EXPECT_EQ(s->extent, s->box) << r.id;
    EXPECT_EQ(s->baseline, r.base) << r.id;
    EXPECT_EQ(s->code, r.t) << r.id;
    // The template owns the rule, so deleting it frees both.
    delete_node_tree(t);
  }
  // The aliases of the double rule are never sized; a node of another
  // kind is refused.
  for (int32_t id : {kVariableHorizontalDoubleLineAlt60, kVariableHorizontalDoubleLineAlt61}) {
    ceq* s = sym(id);
    ceq* t = tmpl(kTemplateVerticalFraction, {slot(), slot(), s});
    qv::sym::stretch_rule(&doc, s, 100, 3);
    EXPECT_EQ(s->box, myrect(0, 0, 0, 0)) << id;
    delete_node_tree(t);
  }
  ceq* box = slot();
  // PenWidthsAndColour draws a horizontal line through this same id, so a matching id is not
  // enough for a node to be sized.
  box->id = 23;
  qv::sym::stretch_horizontal_line(&doc, box, 100, 3);
  EXPECT_EQ(box->box, myrect(0, 0, 0, 0));
  delete_node_tree(box);
}

TEST_F(Rules, RulesOnScreenAndInAMetafile) {
  ceq* s = sym(kVariableHorizontalTripleLine);
  s->code = 3;
  // Height 17 fits three lines of 3 with gaps of 4: tops at 20, 20 + 3 + 4 = 27 and 37 - 3 = 34.
  s->box.set(10, 20, 110, 37);
  EXPECT_EQ(drawn(s, false),
            (std::vector<std::string>{"BeginPath", "MoveTo 10,20", "LineTo 10,20 110,20", "LineTo 110,20 110,23",
                                      "LineTo 110,23 10,23", "CloseFigure", "EndPath", "FillPath",
                                      "BeginPath", "MoveTo 10,27", "LineTo 10,27 110,27", "LineTo 110,27 110,30",
                                      "LineTo 110,30 10,30", "CloseFigure", "EndPath", "FillPath",
                                      "BeginPath", "MoveTo 10,34", "LineTo 10,34 110,34", "LineTo 110,34 110,37",
                                      "LineTo 110,37 10,37", "CloseFigure", "EndPath", "FillPath"}));
  EXPECT_EQ(drawn(s, true), (std::vector<std::string>{"MoveTo 10,20", "LineTo 10,20 110,20", "MoveTo 10,27",
                                                      "LineTo 10,27 110,27", "MoveTo 10,34", "LineTo 10,34 110,34"}));
  // The double rule and its aliases: the top line and the one ending at
  // the bottom; a zero thickness draws one unit.
  for (int32_t id : {kVariableHorizontalDoubleLine, kVariableHorizontalDoubleLineAlt60}) {
    ceq* r = sym(id);
    r->box.set(0, 0, 50, 9);
    EXPECT_EQ(drawn(r, true), (std::vector<std::string>{"MoveTo 0,0", "LineTo 0,0 50,0", "MoveTo 0,8", "LineTo 0,8 50,8"}))
        << id;
    delete_node_tree(r);
  }
  ceq* single = sym(kVariableHorizontalLine);
  single->box.set(0, 5, 50, 6);
  EXPECT_EQ(drawn(single, false)[3], "LineTo 50,5 50,6");
  // The transparent rule paints nothing.
  EXPECT_EQ(qv::sym::ops_of(59).draw, nullptr);
  delete_node_tree(s);
  delete_node_tree(single);
}

TEST_F(Rules, PenWidthsAndColour) {
  ceq* s = sym(kVariableHorizontalLine);
  s->code = 5;
  s->box.set(0, 0, 10, 5);
  for (bool metafile : {false, true}) {
    SetMetafileDrawing(metafile);
    qv::RecordingCanvas dc;
    qv::sym::ops_of(23).draw(&dc, nullptr, &doc, s);
    // The first selection is the drawing's own pen; a later one may be the old pen going back.
    const qv::CanvasCall pen = dc.calls_named("SelectPen").front();
    EXPECT_EQ(pen.pen.width, metafile ? 5 : 0);
    EXPECT_EQ(pen.pen.color, 0u);
    EXPECT_EQ(dc.calls_named("SelectBrush").front().brush.style, qv::BS_SOLID);
  }
  delete_node_tree(s);
}

TEST_F(Rules, Strokes) {
  ceq* slash = sym(kVariableSlash);
  slash->code = 2;
  // On screen the stroke is a slanted band 2 wide, kept inside the box: its top edge runs from 20
  // - 2 = 18 to 20, its bottom edge from 0 to 2.
  slash->box.set(0, 0, 20, 40);
  EXPECT_EQ(drawn(slash, true), (std::vector<std::string>{"MoveTo 20,0", "LineTo 20,0 0,40"}));
  EXPECT_EQ(drawn(slash, false),
            (std::vector<std::string>{"BeginPath", "MoveTo 18,0", "LineTo 18,0 20,0", "LineTo 20,0 2,40",
                                      "LineTo 2,40 0,40", "LineTo 0,40 18,0", "CloseFigure", "EndPath",
                                      "StrokeAndFillPath"}));
  ceq* back = sym(kVariableBackslash);
  back->code = 2;
  back->box = slash->box;
  EXPECT_EQ(drawn(back, true), (std::vector<std::string>{"MoveTo 0,0", "LineTo 0,0 20,40"}));
  EXPECT_EQ(drawn(back, false)[1], "MoveTo 2,0");
  ceq* cross = sym(kVariableCross);
  cross->code = 2;
  cross->box = slash->box;
  // The lists are compared in order, so the slash has to come before the backslash.
  EXPECT_EQ(drawn(cross, true),
            (std::vector<std::string>{"MoveTo 20,0", "LineTo 20,0 0,40", "MoveTo 0,0", "LineTo 0,0 20,40"}));
  for (ceq* n : {slash, back, cross}) delete_node_tree(n);
}

}  // namespace
