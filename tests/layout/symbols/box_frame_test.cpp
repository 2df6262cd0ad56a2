// The box frame: its sizing by style group, its corners, the outlines it
// draws on screen and into a metafile, and the background fill that the
// tree drawer paints under a framed box's content.
#include "tests/layout/templates/ops_helpers.h"

#include "core/editorstate.h"
#include "core/qvfwriter.h"
#include "core/spacings.h"
#include "layout/draw.h"
#include "layout/symbols/frame_outline.h"
#include "layout/symbols/stretch.h"
#include "layout/symbols/variables.h"
#include "platform/numfmt.h"
#include "platform/recordcanvas.h"
#include "platform/runmode.h"

#include <fstream>
#include <sstream>

using namespace lt;
using namespace tt;

namespace {

class BoxFrame : public OpsTest {
 protected:
  // The sizing reads the test's document, the drawing the editor's.
  void spacing(int i, float v, int32_t unit = kUnitPoint) {
    OpsTest::spacing(i, v, unit);
    ed.get_spacing(i) = cunit(unit, v);
  }
  void TearDown() override {
    SetMetafileDrawing(false);
    OpsTest::TearDown();
  }
  // A frame of a style in a template, around a content of layout width 20,
  // ascent 12 and descent 3.
  struct sized {
    myrect frame;
    int32_t baseline, code, content_left;
  };
  sized size(int32_t style) {
    ceq* content = slot();
    content->box.set(0, 0, 20, 15);
    content->extent.set(0, 0, 20, 15);
    content->baseline = 12;
    ceq* frame = cvariable_base::create_box(style);
    ceq* t = tmpl(kTemplateBox, {content, frame});
    qv::sym::stretch_box_frame(&doc, frame, content);
    const sized s{frame->box, frame->baseline, frame->code, content->box.left};
    delete_node_tree(t);
    return s;
  }
  // What a frame of a style draws into a box.
  std::vector<qv::CanvasCall> drawn(int32_t style, const myrect& box, int32_t t, bool metafile) {
    ceq* frame = cvariable_base::create_box(style);
    ceq* tpl = tmpl(kTemplateBox, {slot(), frame});
    frame->box = box;
    frame->code = t;
    SetMetafileDrawing(metafile);
    qv::RecordingCanvas dc;
    element_of(frame)->draw(&dc, &drawer, &ed, frame);
    SetMetafileDrawing(false);
    delete_node_tree(tpl);
    std::vector<qv::CanvasCall> shapes;
    for (const qv::CanvasCall& c : dc.calls)
      if (c.op != "SelectPen" && c.op != "SelectBrush" && c.op != "SetBkMode") shapes.push_back(c);
    return shapes;
  }
  static std::string joined(const std::vector<qv::CanvasCall>& calls) {
    std::string s;
    for (const qv::CanvasCall& c : calls) s += c.str() + "\n";
    return s;
  }
  ceqn_editor_state ed;
  ceqn_draw drawer;
  void SetUp() override {
    OpsTest::SetUp();
    ed.view_rate = 100;
    drawer.editor = &ed;
  }
};

// The sizing groups, with lengths that are whole units at 100 per cent:
// least height 10, depth 2, side gap 1, least gap 1, thickness 1, circle
// thickness 2, circle gap 3, corner side gap 4.
TEST_F(BoxFrame, SizingGroups) {
  spacing(kBoxHeight, 10);
  spacing(kBoxDepth, 2);
  spacing(kBoxFrameSideGap, 1);
  spacing(kBoxMinimumGap, 1);
  spacing(kBoxFrameThickness, 1);
  spacing(kBoxCircleLineThickness, 2);
  spacing(kBoxCircleMinimumGap, 3);
  spacing(kBoxCornerSideGap, 4);
  struct Row {
    char group;
    myrect frame;
    int32_t baseline, code, content_left;
  };
  // Worked by hand from the groups' rules.
  const Row A{'A', {0, 0, 24, 19}, 14, 1, 2};      // sides: 20 + 2 (1 + 1) wide
  const Row Ak{'A', {0, 0, 30, 19}, 14, 1, 5};     // sides with the corner side gap
  const Row B{'B', {0, 0, 25, 25}, 17, 2, 3};      // a square, the content centred (2.5 rounds up)
  const Row C{'C', {0, 0, 32, 25}, 17, 2, 6};      // an ellipse
  const Row D{'D', {0, 0, 30, 19}, 14, 1, 5};      // shaped corners
  const Row E{'E', {0, 0, 22, 19}, 14, 1, 1};      // 2 x 19 / sqrt 3 = 21.94
  const Row F{'F', {2, 0, 18, 19}, 14, 1, 0};      // 19 x sqrt 3 / 2 = 16.45; the frame centred on the content
  const Row G{'G', {1, 0, 19, 19}, 14, 1, 0};      // a pentagon of radius 9: 17 + 1
  const Row H{'H', {2, 0, 18, 19}, 14, 1, 0};      // a hexagon of radius 9: 15 + 1
  const Row I{'I', {0, 0, 24, 19}, 14, 1, 2};      // at least as wide as high
  const Row table[cinfo_boxstyle::kMaxStyle + 1] = {
      A, A, A, A, A, A, A, B, C, D, D, D, D, D, D, D,  // 0-15
      E, F, D, D, E, F, D, D,                          // 16-23
      Ak, Ak, Ak, Ak, Ak, G, H, Ak, Ak, Ak, Ak, I, G,  // 24-36
  };
  for (int32_t style = 0; style <= cinfo_boxstyle::kMaxStyle; ++style) {
    SCOPED_TRACE(testing::Message() << "style " << style << " group " << table[style].group);
    const sized s = size(style);
    EXPECT_EQ(s.frame, table[style].frame);
    EXPECT_EQ(s.baseline, table[style].baseline);
    EXPECT_EQ(s.code, table[style].code);
    EXPECT_EQ(s.content_left, table[style].content_left);
  }
  // A style outside 0-36 is sized as style 0 and keeps its number.
  const sized outside = size(57);
  EXPECT_EQ(outside.frame, A.frame);
  ceq* frame = cvariable_base::create_box(57);
  mystring text;
  element_of(frame)->write(&doc, text, frame);
  EXPECT_EQ(std::string(text.c_str()), "(38,57)");
  delete_node_tree(frame);
  // A thickness of 0 is none; a positive one below a unit is one.
  spacing(kBoxFrameThickness, 0);
  EXPECT_EQ(size(0).code, 0);
  spacing(kBoxFrameThickness, 0.2f);
  EXPECT_EQ(size(0).code, 1);
}

// The sides of styles 0-6: filled bars on screen, lines a unit inside into
// a metafile; a frame of thickness 0 draws nothing.
TEST_F(BoxFrame, Sides) {
  const myrect box(10, 20, 50, 40);
  auto sides = [&](int32_t style, bool metafile) {
    std::string out;
    for (const qv::CanvasCall& c : drawn(style, box, 2, metafile))
      if (c.op == (metafile ? "LineTo" : "FillPath") || (!metafile && c.op == "MoveTo")) out += c.str() + ";";
    return out;
  };
  // Which sides each style draws, as the metafile lines show them.
  const char* left = "LineTo 11,21 11,39;", *top = "LineTo 11,21 49,21;", *right = "LineTo 49,21 49,39;",
              *bottom = "LineTo 11,39 49,39;";
  const std::string expected[7] = {
      std::string(left) + top + right + bottom, std::string(left) + top, std::string(top) + right,
      std::string(left) + bottom, std::string(right) + bottom, std::string(top) + bottom, std::string(left) + right,
  };
  for (int32_t style = 0; style <= 6; ++style) {
    SCOPED_TRACE(style);
    EXPECT_EQ(sides(style, true), expected[style]);
  }
  // On screen: the bars from the box's edges, 2 units thick.
  EXPECT_EQ(sides(1, false), "MoveTo 10,20;FillPath;MoveTo 10,20;FillPath;");
  const std::vector<qv::CanvasCall> bars = drawn(3, box, 2, false);
  std::string corners;
  for (const qv::CanvasCall& c : bars)
    if (c.op == "LineTo") corners += c.str() + ";";
  EXPECT_EQ(corners,
            "LineTo 10,20 12,20;LineTo 12,20 12,40;LineTo 12,40 10,40;"
            "LineTo 10,38 50,38;LineTo 50,38 50,40;LineTo 50,40 10,40;");
  for (int32_t style : {0, 7, 12, 20}) EXPECT_TRUE(drawn(style, box, 0, false).empty());
}

// Corners of styles 10-15 are at least a unit and at most half the frame.
TEST_F(BoxFrame, CornerBounds) {
  const myrect box(0, 0, 40, 20);
  spacing(kBoxCornerWidth, 0);
  spacing(kBoxCornerHeight, 0);
  auto round_rect = [&] {
    for (const qv::CanvasCall& c : drawn(10, box, 1, false))
      if (c.op == "RoundRect") return c.pts[2];
    return qv::Point{-1, -1};
  };
  EXPECT_EQ(round_rect(), (qv::Point{2, 2}));
  spacing(kBoxCornerWidth, 1000, kUnitPercent);
  spacing(kBoxCornerHeight, 1000, kUnitPercent);
  EXPECT_EQ(round_rect(), (qv::Point{40, 20}));
}

// The outlines of styles 7-15 as the drawing gives them, with the shaped
// corners of 12 checked point by point.
TEST_F(BoxFrame, ShapedOutlines) {
  spacing(kBoxCornerWidth, 4);
  spacing(kBoxCornerHeight, 3);
  const myrect box(0, 0, 40, 20);
  // t 2: l 1, top 1, r 38, b 18; corners 4 and 3.
  const std::vector<qv::CanvasCall> ellipse = drawn(7, box, 2, false);
  ASSERT_FALSE(ellipse.empty());
  EXPECT_EQ(ellipse.back().str(), "Ellipse 1,1 38,18");
  EXPECT_EQ(ellipse.back().pen.width, 2);
  const std::vector<qv::CanvasCall> bevel = drawn(12, box, 2, false);
  ASSERT_FALSE(bevel.empty());
  EXPECT_EQ(bevel.back().str(), "Polyline 5,1 34,1 38,4 38,15 34,18 5,18 1,15 1,4 5,1");
  // The same pen of the real thickness into a metafile.
  EXPECT_EQ(drawn(12, box, 2, true).back().str(), bevel.back().str());
}

// Styles 16-36 draw the shared outlines: triangles, quadrilaterals, the
// octagon widened by whole points, the star.
TEST_F(BoxFrame, PolygonOutlines) {
  qv::sym::frame_outline_input in;
  in.left = 0, in.top = 0, in.right = 40, in.bottom = 20, in.thickness = 2;
  in.corner_width = 3, in.font = 10, in.point = 1;
  auto pts = [&](int32_t style) {
    std::string s;
    for (const qv::sym::outline_point& p : qv::sym::frame_outline(style, in)) s += qv::format("%g,%g ", p.x, p.y);
    return s;
  };
  EXPECT_EQ(pts(16), "20,1 39,19 1,19 ");
  EXPECT_EQ(pts(17), "1,1 39,10 1,19 ");
  EXPECT_EQ(pts(19), "1,1 39,19 1,19 ");
  EXPECT_EQ(pts(21), "39,1 1,10 39,19 ");
  EXPECT_EQ(pts(24), "20,1 1,10 20,19 39,10 ");
  // The slant: the corner width times the height over the font size.
  EXPECT_EQ(pts(25), "7,1 39,1 33,19 1,19 ");
  EXPECT_TRUE(pts(15).empty());
  EXPECT_TRUE(pts(37).empty());
  // Output units: half a unit per layout unit.
  in.scale = 0.5f;
  EXPECT_EQ(pts(16), "10,0.5 19.5,9.5 0.5,9.5 ");
  in.scale = 1;

  // The octagon's side points move out by whole points only.
  in.point = 4;
  const std::vector<qv::sym::outline_point> oct = qv::sym::frame_outline(35, in);
  ASSERT_EQ(oct.size(), 9u);
  EXPECT_EQ(oct[8].x, oct[0].x);
  const float gap_right = 40 - oct[6].x;
  EXPECT_GE(gap_right, 0);
  EXPECT_LT(gap_right, 4);

  // The star: the two inner corners beside the top point lie at the first
  // outer point's height.
  const std::vector<qv::sym::outline_point> star = qv::sym::frame_outline(36, in);
  ASSERT_EQ(star.size(), 11u);
  EXPECT_EQ(star[7].y, star[0].y);
  EXPECT_EQ(star[9].y, star[0].y);
  EXPECT_LT(star[8].y, star[0].y);  // the top point

  // On screen a style of 16-36 strokes its outline with the real pen.
  const std::vector<qv::CanvasCall> tri = drawn(16, myrect(0, 0, 40, 20), 2, false);
  ASSERT_FALSE(tri.empty());
  EXPECT_EQ(tri.back().str(), "Polygon 20,1 39,19 1,19");
  EXPECT_EQ(tri.back().pen.width, 2);
  EXPECT_EQ(tri.back().brush.style, qv::BS_NULL);
}

// Every style's outline on screen and into a metafile, against a recording
// kept with the fixtures (QV_UPDATE_GOLDEN=1 writes it anew).
TEST_F(BoxFrame, RecordedOutlines) {
  std::string got;
  for (bool metafile : {false, true})
    for (int32_t style = 0; style <= cinfo_boxstyle::kMaxStyle; ++style)
      got += qv::format("style %d%s\n", style, metafile ? " metafile" : "") +
             joined(drawn(style, myrect(100, 50, 180, 90), 3, metafile));
  const std::string path = std::string(QV_TEST_DATA) + "/templates/frame_outlines.txt";
  if (std::getenv("QV_UPDATE_GOLDEN")) std::ofstream(path, std::ios::binary) << got;
  std::ifstream in(path, std::ios::binary);
  std::stringstream want;
  want << in.rdbuf();
  EXPECT_EQ(got, want.str());
}

// The background is painted before the content is drawn over it; the
// colour ids 0 and 1 paint none.
TEST_F(BoxFrame, BackgroundUnderTheContent) {
  const color_unit_t light = make_color(2, "Light", 0x80E0FF, kColorModelRgb, 1, 0);
  ed.colors.add_if_absent(light);
  for (int32_t bk : {2, 1, 0}) {
    for (int32_t style : {0, 7, 9, 11, 14, 24}) {
      SCOPED_TRACE(testing::Message() << "style " << style << " background " << bk);
      ceq* root = slot();
      ceq* frame = cvariable_base::create_box(style);
      frame->bkcolor = bk;
      add(root, tmpl(kTemplateBox, {line("x"), frame}));
      ed.set_root(root);
      ed.relayout_full(root);
      qv::RecordingCanvas dc;
      drawer.draw_tree_at_origin(&dc, root);
      int fill = -1, text = -1;
      for (size_t i = 0; i < dc.calls.size(); ++i) {
        const qv::CanvasCall& c = dc.calls[i];
        const bool filled = c.op == "FillRect" || c.op == "FillPath" || c.op == "Ellipse" || c.op == "RoundRect";
        if (filled && c.brush.style == qv::BS_SOLID && c.brush.color == ToDisplayColor(light.rgb) && fill < 0)
          fill = static_cast<int>(i);
        if (c.op == "TextOut" && text < 0) text = static_cast<int>(i);
      }
      if (bk > 1) {
        EXPECT_GE(fill, 0);
        EXPECT_LT(fill, text);
      } else {
        EXPECT_EQ(fill, -1);
      }
      delete_node_tree(root);
      ed.root = nullptr;
    }
  }
}

}  // namespace
