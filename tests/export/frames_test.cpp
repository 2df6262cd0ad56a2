// Box frames, framed-box backgrounds and box backgrounds and rules in both
// writers.
#include "export_helpers.h"

#include "core/ceqinfo.h"
#include "core/spacings.h"
#include "layout/elements.h"

using namespace qv::vec;

namespace {

// Compares the EPS text and SVG markup drawn for hand-built nodes with values worked out by hand.
// A test builds a node, pairs it with a rectangle (left, top, right, bottom) in an item, and hands
// that item to the EPS and SVG drawing functions. Both fixtures set a view rate of 3200, which
// makes 32 layout units a point, so the expected coordinates are units divided by 32. No layout
// pass runs, so boxes, extents and rectangles are set by hand and must agree with one another.
// Nodes and spacings are read when drawing happens, which lets a test change them after its item
// is made and draw again.
struct Frames : ::testing::Test {
  void SetUp() override { s.doc->view_rate = 3200; }
  // The line thickness t is in layout units and lands in the node's code field, so 32 gives a line
  // one point thick.
  ceq* frame(int32_t style, int32_t t) {
    ceq* f = s.node(kNodeVariable, kVariableBox, t);
    f->info = new cinfo_boxstyle(style);
    return f;
  }
  et::Shapes s;
};

TEST_F(Frames, RectangleStyleInBothWriters) {
  epsf_t it = s.item(frame(0, 32), {1000, 2000, 4200, 3600});
  // The stroke is centred on its path, so the path lies half a thickness inside the box: left
  // (1000 + 16) / 32 = 31.75, top 2016 / 32 = 63, width (3200 - 32) / 32 = 99.
  EXPECT_EQ(s.eps(DrawEpsBoxFrame, it), "1.000 setlinewidth 31.750 63.000 99.000 49.000 rectstroke\n");
  // SVG builds the frame from one filled rectangle per side, where EPS strokes a single path.
  EXPECT_EQ(et::count(s.svg(DrawSvgBoxFrame, it), "<rect"), 4);
}

TEST_F(Frames, SidesAndProcedures) {
  struct {
    int32_t style;
    const char* eps;  // the part that shows the rule
    EpsProc proc;
  } cases[] = {
      {5, "0.000 0.000 10.000 0.500 ZUZ0line\n0.000 4.500 10.000 5.000 ZUZ0line\n", kProcLine},
      {6, "0.000 0.000 0.500 5.000 ZUZ0line\n9.500 0.000 10.000 5.000 ZUZ0line\n", kProcLine},
      {7, "ZUZ0circle", kProcCircle},
      {8, "0 360 ZUZ0oval", kProcOval},
      {10, "  ZUZ0rrect", kProcRrect},
      {11, "  ZUZ0rRrect", kProcRRrect},
  };
  // The box is 10 by 5 points and the line half a point. Style 5 rules the top and bottom, style 6
  // the left and right, each rule lying wholly inside the box.
  for (const auto& c : cases) {
    epsf_t it = s.item(frame(c.style, 16), {0, 0, 320, 160});
    const std::string eps = s.eps(DrawEpsBoxFrame, it);
    if (c.proc == kProcLine) {
      EXPECT_EQ(eps, c.eps) << c.style;
    } else {
      EXPECT_NE(eps.find(c.eps), std::string::npos) << eps;
    }
    EXPECT_TRUE(s.used(c.proc)) << c.style;
  }
  // No thickness: nothing, but the rule procedure is still wanted.
  epsf_t thin = s.item(frame(0, 0), {0, 0, 320, 160});
  EXPECT_EQ(s.eps(DrawEpsBoxFrame, thin), "");
  EXPECT_TRUE(s.used(kProcLine));
  EXPECT_EQ(s.svg(DrawSvgBoxFrame, thin), "<svg/>");
}

TEST_F(Frames, PillStyleNeedsAWideBox) {
  // With equal sides the pill has no straight part left, so both writers fall back to the oval.
  epsf_t square = s.item(frame(9, 16), {0, 0, 320, 320});
  EXPECT_NE(s.eps(DrawEpsBoxFrame, square).find("ZUZ0oval"), std::string::npos);
  EXPECT_NE(s.svg(DrawSvgBoxFrame, square).find("<ellipse"), std::string::npos);
  // One unit more width than height is enough to switch to the rounded rectangle.
  epsf_t wide = s.item(frame(9, 16), {0, 0, 321, 320});
  EXPECT_NE(s.eps(DrawEpsBoxFrame, wide).find("ZUZ0rrect"), std::string::npos);
  EXPECT_NE(s.svg(DrawSvgBoxFrame, wide).find("<rect"), std::string::npos);
}

TEST_F(Frames, CornerClampsPerWriter) {
  // A corner of 13 units: EPS raises it to a point (steps of 16 units),
  // SVG keeps it (steps of RoundToInt(6.5) = 7).
  s.doc->get_spacing(kBoxCornerWidth) = cunit(kUnitPoint, 13 / 32.0f);
  s.doc->get_spacing(kBoxCornerHeight) = cunit(kUnitPoint, 13 / 32.0f);
  epsf_t it = s.item(frame(14, 0), {0, 0, 3200, 3200});
  // Half the thickness is h = 16 units. EPS then starts at 0 + 16 + 2 * 16 = 48 units, which is
  // 1.5 points; SVG starts at 16 + 2 * 7 = 30 units, printed as 0.938.
  it.node->code = 32;  // h = 16
  // The first point is (L + h + 2a, T + h).
  EXPECT_EQ(s.eps(DrawEpsBoxFrame, it).substr(0, 40), "newpath 1.000 setlinewidth 1.500 0.500 m");
  const std::string svg = s.svg(DrawSvgBoxFrame, it);
  EXPECT_NE(svg.find("d=\"M 0.938 0.500 L"), std::string::npos) << svg;
  // Narrow boxes: half the width (SVG style 12: less the thickness).
  epsf_t narrow = s.item(frame(12, 32), {0, 0, 100, 3200});
  // Ten points are 320 units, far more than a box 100 units wide can hold, so the clamp decides in
  // both writers.
  s.doc->get_spacing(kBoxCornerWidth) = cunit(kUnitPoint, 10);
  // EPS clamps the corner to 100 / 2 = 50 units and starts at 16 + 50 = 66, or 2.063 points. SVG
  // clamps it to 50 - 32 = 18 and starts at 34, or 1.063.
  EXPECT_EQ(s.eps(DrawEpsBoxFrame, narrow).substr(0, 40), "newpath 1.000 setlinewidth 2.063 0.500 m");
  EXPECT_NE(s.svg(DrawSvgBoxFrame, narrow).find("d=\"M 1.063 0.500 L"), std::string::npos);
}

TEST_F(Frames, PolygonStylesDrawInSvgTooAndStarPointsLevel) {
  epsf_t star = s.item(frame(36, 32), {0, 0, 3200, 3200});
  const std::string eps = s.eps(DrawEpsBoxFrame, star);
  EXPECT_NE(eps.find("  closepath stroke \n"), std::string::npos);
  // The star has ten corners and its point list repeats the first one at the end: eleven points,
  // hence one moveto and ten linetos.
  EXPECT_EQ(et::count(eps, "lineto"), 10);
  const FrameGeometry g = frame_geometry(s.doc.get(), star.node, star.rect, Writer::Eps);
  const std::vector<Pt> p = frame_polygon(g);
  ASSERT_EQ(p.size(), 11u);
  EXPECT_EQ(p[7].y, p[0].y);
  EXPECT_EQ(p[9].y, p[0].y);
  const std::string svg = s.svg(DrawSvgBoxFrame, star);
  EXPECT_NE(svg.find(" z\" stroke-width=\"1\" stroke=\"#000000\" fill=\"none\""), std::string::npos) << svg;
  EXPECT_EQ(svg.find("#FF0000"), std::string::npos);
  // Style 36 is the last one drawn; a higher number yields empty output and no error.
  epsf_t beyond = s.item(frame(37, 32), {0, 0, 3200, 3200});
  EXPECT_EQ(s.eps(DrawEpsBoxFrame, beyond), "");
  EXPECT_EQ(s.svg(DrawSvgBoxFrame, beyond), "<svg/>");
}

TEST_F(Frames, OctagonWidensByWholePoints) {
  // A frame much wider than high: the side points move out by whole points.
  epsf_t it = s.item(frame(35, 32), {0, 0, 32000, 1600});
  // At 32 units a point this box is 1000 points wide and 50 high, which is why the limits below
  // are 10 and 990.
  const FrameGeometry g = frame_geometry(s.doc.get(), it.node, it.rect, Writer::Eps);
  const std::vector<Pt> p = frame_polygon(g);
  ASSERT_EQ(p.size(), 9u);
  EXPECT_LT(p[2].x, 10);   // the left side reaches the box's left part
  EXPECT_GT(p[6].x, 990);  // the right side its right part
  // The ninth point closes the outline by returning to the first.
  EXPECT_EQ(p[8].x, p[0].x);
}

// A framed box's template item: the frame is its second child.
struct FramedBox {
  // The background colour goes on the frame node, while the tests draw the template's item, so the
  // drawing code has to find the frame through the template. The content must be attached first,
  // because the frame is appended to the run that the content begins.
  FramedBox(et::Shapes& s, int32_t style, int32_t bk) {
    tmpl = s.node(kNodeTemplate, kTemplateBox);
    ceq* content = celem_box::create(0, 0);
    frame = new_ceq(kNodeVariable, kVariableBox, 32);
    frame->info = new cinfo_boxstyle(style);
    frame->bkcolor = bk;
    frame->box = {0, 0, 3200, 1600};
    set_children(tmpl, content);
    append_run(content, frame);
    tmpl->box = {0, 0, 3200, 1600};
  }
  ceq* tmpl;
  ceq* frame;
};

TEST_F(Frames, BackgroundsFollowTheFrameStyle) {
  ASSERT_TRUE(s.doc->colors.add_if_absent(make_color(3, "grey", 0, kColorModelGray, 0, 32768)));
  struct {
    int32_t style;
    const char* eps;
    const char* svg;
  } cases[] = {
      // A grey of 50 % is 128 in RGB, and its grey 0.30 R + 0.59 G + 0.11 B
      // falls just below 128.
      {0, "0.500 0.500 99.500 49.500 ZUZ0line", "<rect x=\"0\" y=\"0\" width=\"100\" height=\"50\" fill=\"#7f7f7f\"/>"},
      {7, "newpath 0 setlinewidth 50.000 25.000 24.750 0 360 arc closepath fill", "<circle"},
      {8, "0 setlinewidth 50.000 25.000 49.750 24.750 0 360 ZUZ0ovalfill", "rx=\"49.5\" ry=\"24.5\""},
      {9, "ZUZ0rrectfill", "rx=\"24.75\""},
      {11, "ZUZ0rRrectfill", "<path d=\"M"},
      {16, "newpath 0 setlinewidth 50.000 0.500 moveto 99.500 49.500 lineto 0.500 49.500 lineto closepath fill",
       "<path d=\"M 50.000 0.500 L 99.500 49.500 L 0.500 49.500 z\" fill=\"#7f7f7f\"/>"},
  };
  // The box is 100 by 50 points with a line of one point. The EPS fill for style 0 stops half a
  // point inside the box, while the SVG one covers all of it. For the ellipse EPS takes a quarter
  // point off each radius (49.75, 24.75) and SVG half a point (49.5, 24.5).
  for (const auto& c : cases) {
    FramedBox fb(s, c.style, 3);
    epsf_t it = s.item(fb.tmpl, fb.tmpl->box);
    const std::string eps = s.eps(DrawEpsFrameBackground, it);
    // The fill sits between gsave and grestore so that its grey does not carry over to whatever is
    // drawn next.
    EXPECT_EQ(eps.substr(0, 11), "gsave  %% \n") << c.style;
    EXPECT_NE(eps.find(c.eps), std::string::npos) << eps;
    EXPECT_EQ(eps.substr(eps.size() - 9), "grestore\n");
    EXPECT_NE(s.svg(DrawSvgFrameBackground, it).find(c.svg), std::string::npos) << s.svg(DrawSvgFrameBackground, it);
  }
  // A style past the last one leaves no trace at all, not even an empty gsave and grestore pair.
  FramedBox above(s, 37, 3);
  epsf_t it = s.item(above.tmpl, above.tmpl->box);
  EXPECT_EQ(s.eps(DrawEpsFrameBackground, it), "");
  EXPECT_EQ(s.svg(DrawSvgFrameBackground, it), "<svg/>");
}

// Box backgrounds and the rules under lines of a multi-line box.
struct Boxes : ::testing::Test {
  void SetUp() override {
    s.doc->view_rate = 3200;
    s.doc->get_spacing(kBoundingOverprintBlackLimit) = cunit(kUnitPercent, 0);
    ASSERT_TRUE(s.doc->colors.add_if_absent(make_color(3, "grey", 0, kColorModelGray, 0, 32768)));
    multi = s.node(kNodeMultibox, 0);
    multi->box = {0, 0, 6400, 3200};
    line1 = celem_box::create(0, 0);
    line2 = celem_box::create(0, 0);
    line1->box = {0, 0, 3200, 1000};
    // An extent is measured from its own box's top: line2's begins at 1200 + 100 = 1300 in the
    // parent's units.
    line1->extent = {0, 100, 3200, 900};
    line2->box = {0, 1200, 3000, 2200};
    line2->extent = {0, 100, 3000, 900};
    set_children(multi, line1);
    append_run(line1, line2);
  }
  et::Shapes s;
  ceq *multi, *line1, *line2;
};

TEST_F(Boxes, BackgroundsPerWriter) {
  // Colour 0 means no background, so neither writer emits anything.
  line1->bkcolor = 0;
  epsf_t it = s.item(line1, {0, 0, 3200, 1000});
  EXPECT_EQ(s.eps(DrawEpsBox, it), "");
  EXPECT_EQ(s.svg(DrawSvgBox, it), "<svg/>");
  line1->bkcolor = 1;  // white: EPS paints it, SVG leaves it
  EXPECT_EQ(s.eps(DrawEpsBox, it), "gsave\n1 setgray\n0.000 0.000 100.000 31.250 ZUZ0line\ngrestore\n");
  EXPECT_EQ(s.svg(DrawSvgBox, it), "<svg/>");
  line1->bkcolor = 3;
  const std::string eps = s.eps(DrawEpsBox, it);
  EXPECT_NE(eps.find("0.5 setgray\n"), std::string::npos) << eps;
  EXPECT_EQ(s.svg(DrawSvgBox, it),
            "<svg><rect x=\"0\" y=\"0\" width=\"100\" height=\"31.25\" stroke-width=\"0\" stroke=\"#7f7f7f\" "
            "fill=\"#7f7f7f\"/></svg>");
}

TEST_F(Boxes, RulesRunMidwayToTheNextLine) {
  // Rule thickness 1 pt (32 units), overhang 2 pt (64 units).
  s.doc->get_spacing(kFractBarThickness) = cunit(kUnitPoint, 1);
  s.doc->get_spacing(kTextLineBetweenBoxesOverhang) = cunit(kUnitPoint, 2);
  // The rule is centred on y = 1100 units, 34.375 points, and reaches half a point to either side:
  // 33.875 to 34.875. The overhang widens it at both ends, from -64 to 3264 units.
  line1->flags |= kCeqRuleLine;
  epsf_t it = s.item(line1, {0, 0, 3200, 1000});
  // g = ((1200 + 100) - (0 + 900)) / 2 = 200; y = 900 + 200 = 1100.
  EXPECT_EQ(s.eps(DrawEpsBox, it), "0 setgray\n-2.000 33.875 102.000 34.875 ZUZ0line\n");
  // The plain assignment drops the line-wide flag. The rule now spans the multi-line box: (6400 +
  // 64) / 32 = 202.
  line1->flags = kCeqRuleWidest;
  EXPECT_EQ(s.eps(DrawEpsBox, it), "0 setgray\n-2.000 33.875 202.000 34.875 ZUZ0line\n");
  // The last line: centred on its extent's bottom.
  line2->flags |= kCeqRuleLine;
  epsf_t last = s.item(line2, {0, 1200, 3000, 2200});
  EXPECT_EQ(s.eps(DrawEpsBox, last), "0 setgray\n-2.000 65.125 95.750 66.125 ZUZ0line\n");
  // A rule and a background: both in either writer.
  line1->bkcolor = 3;
  const std::string svg = s.svg(DrawSvgBox, it);
  EXPECT_EQ(et::count(svg, "<rect"), 2);
  // Lines of alignment marks only start their rule at their right end.
  ceq* mark = celem_align::create();
  set_children(line2, mark);
  // The overhang still applies at the start: (3000 - 64) / 32 = 91.75.
  EXPECT_EQ(s.eps(DrawEpsBox, last).substr(0, 19), "0 setgray\n91.750 65");
}

TEST_F(Boxes, ThinRulesAtScriptLevels) {
  s.doc->get_spacing(kFractBarThickness) = cunit(kUnitPoint, 1);
  s.doc->get_spacing(kFractSubBarThickness) = cunit(kUnitPoint, 0.5f);
  s.doc->get_spacing(kTextLineBetweenBoxesOverhang) = cunit(kUnitPoint, 0);
  line1->flags |= kCeqRuleLine;
  epsf_t it = s.item(line1, {0, 0, 3200, 1000});
  // These levels take the full bar thickness of one point, the same span around 34.375 as in the
  // test above.
  for (int32_t level : {kLevelFull, kLevelSymbol, kLevelUser1}) {
    line1->size_level = level;
    EXPECT_NE(s.eps(DrawEpsBox, it).find(" 33.875 100.000 34.875"), std::string::npos) << level;
  }
  // The script levels take the sub-bar thickness: half a point around the same centre gives 34.125
  // to 34.625.
  for (int32_t level : {kLevelSubscript, kLevelSubSubscript, kLevelSubSymbol, kLevelSubSubSubscript}) {
    line1->size_level = level;
    EXPECT_NE(s.eps(DrawEpsBox, it).find(" 34.125 100.000 34.625"), std::string::npos) << level;
  }
  // 0.01 point is 0.32 units, which would round to nothing; the thickness is kept at one unit or
  // more, so the rule runs from 1099.5 to 1100.5 units.
  s.doc->get_spacing(kFractBarThickness) = cunit(kUnitPoint, 0.01f);
  line1->size_level = kLevelFull;
  EXPECT_NE(s.eps(DrawEpsBox, it).find(" 34.359 100.000 34.391"), std::string::npos);  // one unit
}

}  // namespace
