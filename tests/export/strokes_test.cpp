// Arrows and harpoons, angle brackets and corners, rules, slashes and the
// angle division in both writers, on hand-made items.
#include "export_helpers.h"

#include "core/ceqinfo.h"
#include "core/spacings.h"

using namespace qv::vec;

namespace {

// Box units are 1/32 point, so the box runs from 10 to 110 across and starts at 20 down. The tip
// touches the left edge at 10.000 and the shaft ends on the right edge at 110.000. Both writers
// must give the same eight points, the last repeating the first.
TEST(Arrows, LeftArrowInBothWriters) {
  et::Shapes s;
  epsf_t it = s.item(s.node(kNodeVariable, kVariableLeftarrow), {320, 640, 3520, 718});
  EXPECT_EQ(s.eps(DrawEpsArrow, it),
            "newpath\n12.424 21.424 moveto\n13.636 22.424 lineto\n10.000 21.212 lineto\n13.636 20.000 lineto\n"
            "12.424 21.000 lineto\n110.000 21.000 lineto\n110.000 21.424 lineto\n12.424 21.424 lineto\n"
            "closepath fill\n");
  // The outline is filled as a plain path, so none of these procedures may be marked as used.
  for (EpsProc p : {kProcLine, kProcAngle, kProcSlash}) EXPECT_FALSE(s.used(p));
  EXPECT_NE(s.svg(DrawSvgArrow, it).find("<path d=\"M 12.424 21.424 L 13.636 22.424 L 10.000 21.212 L 13.636 20.000 "
                                         "L 12.424 21.000 L 110.000 21.000 L 110.000 21.424 L 12.424 21.424\" "
                                         "stroke-width=\"0\" stroke=\"#000000\" fill=\"#000000\"/>"),
            std::string::npos);
}

TEST(Arrows, RightArrowAndHarpoons) {
  et::Shapes s;
  epsf_t right = s.item(s.node(kNodeVariable, kVariableRightarrow), {320, 640, 3520, 718});
  const std::string eps = s.eps(DrawEpsArrow, right);
  // This is the left arrow turned half round within its box: x becomes 120 - x and y becomes
  // 42.424 - y, so its first point 12.424 21.424 turns into 107.576 21.000.
  EXPECT_EQ(eps.substr(0, eps.find("lineto")), "newpath\n107.576 21.000 moveto\n106.364 20.000 ");
  EXPECT_NE(eps.find("110.000 21.212 lineto\n"), std::string::npos);
  EXPECT_NE(s.svg(DrawSvgArrow, right).find("stroke-width=\"0.1\""), std::string::npos);

  struct {
    myrect box;
    const char* first;
  } harpoons[] = {
      {{320, 640, 3520, 718}, "newpath\n12.424 21.574 moveto\n"},
      // At the top of an equation the base lies above the box: it is signed.
      {{0, 0, 640, 39}, "newpath\n2.424 0.355 moveto\n"},
  };
  // Both outlines start about 0.864 points short of the box's bottom, which lies at 718 / 32 =
  // 22.438 and 39 / 32 = 1.219. The offset is thus the same whether the box is 78 or 39 units
  // tall.
  for (const auto& h : harpoons) {
    epsf_t it = s.item(s.node(kNodeVariable, kVariableLeftHarpoonDown), h.box);
    EXPECT_EQ(s.eps(DrawEpsArrow, it).substr(0, std::strlen(h.first)), h.first);
  }
}

TEST(Arrows, PairsShortenOneMember) {
  et::Shapes s;
  epsf_t it = s.item(s.node(kNodeVariable, kVariableSrightLleftArrows), {0, 0, 3200, 155});
  const std::string eps = s.eps(DrawEpsArrow, it);
  // The short right arrow spans 174 to 3083 layout units (its tail corner
  // on the left edge, its tip on the right edge); the lower arrow starts
  // at T + 77.
  ASSERT_EQ(et::count(eps, "newpath"), 2);
  // The tip: 3083 / 32 = 96.344.
  EXPECT_NE(eps.find("96.344 1.212 lineto\n"), std::string::npos) << eps;
  // The two tail corners: 174 / 32 = 5.438.
  EXPECT_NE(eps.find("5.438 1.424 lineto\n5.438 1.000 lineto\n"), std::string::npos) << eps;
  // The lower arrow is a left arrow moved down by 77 / 32 = 2.406, so its first point goes from
  // 1.424 to 3.830.
  EXPECT_NE(eps.find("newpath\n2.424 3.830 moveto\n"), std::string::npos) << eps;
}

TEST(Arrows, ShortOutlineDrawsTheBuiltInOne) {
  et::Shapes s;
  epsf_t it = s.item(s.node(kNodeVariable, kVariableLeftarrow), {320, 640, 3520, 718});
  const std::string normal = s.eps(DrawEpsArrow, it);
  const int32_t xy[6] = {0, 0, 10, 10, 20, 0};
  // Three points are too few for an arrow, so the stored outline must be passed over and the
  // output stay as it was before.
  s.doc->arrow_left.set_points(xy, 3);
  EXPECT_EQ(s.eps(DrawEpsArrow, it), normal);
}

// The procedure takes three points and a thickness. For the left bracket these are the top right
// end, the tip at half height and the bottom right end.
TEST(Angles, BracketsAndCorners) {
  et::Shapes s;
  struct {
    int32_t id;
    myrect box;
    // The thickness goes in as the node's code: 16 units come out as 0.500 and 32 as 1.000. The
    // box 641 units tall shows that halving keeps the fraction: 320.5 / 32 gives 10.016, where
    // whole units would give 10.000.
    int32_t t;
    const char* eps;
  } cases[] = {
      {kVariableLangle, {0, 0, 160, 640}, 16, "5.000 0.000 0.000 10.000 5.000 20.000 0.500 ZUZ0angle\n"},
      {kVariableRangle, {0, 0, 160, 641}, 16, "0.000 0.000 5.000 10.016 0.000 20.031 0.500 ZUZ0angle\n"},
      // Arms as long as the box is wide, even past the box.
      {kVariableUlcorner, {0, 0, 160, 640}, 16, "5.000 0.000 0.000 0.000 0.000 5.000 0.500 ZUZ0angle\n"},
      {kVariableUlcorner, {0, 0, 320, 160}, 16, "10.000 0.000 0.000 0.000 0.000 10.000 0.500 ZUZ0angle\n"},
      {kVariableUllcorner, {0, 0, 160, 640}, 32,
       "5.000 0.000 0.000 0.000 0.000 5.000 1.000 ZUZ0angle\n0.000 15.000 0.000 20.000 5.000 20.000 1.000 ZUZ0angle\n"},
  };
  for (const auto& c : cases) {
    epsf_t it = s.item(s.node(kNodeVariable, c.id, c.t), c.box);
    EXPECT_EQ(s.eps(DrawEpsAngle, it), c.eps) << c.id;
    EXPECT_TRUE(s.used(kProcAngle));
    EXPECT_FALSE(s.used(kProcLine));
  }
  epsf_t it = s.item(s.node(kNodeVariable, kVariableLangle, 16), {0, 0, 160, 640});
  EXPECT_NE(s.svg(DrawSvgAngle, it).find("<path d=\"M 5.000 0.000 L 0.000 10.000 L 5.000 20.000\" stroke-width=\"0.5\" "
                                         "stroke=\"#000000\" fill=\"none\"/>"),
            std::string::npos);
  // One symbol with two corners needs two separate open paths.
  epsf_t two = s.item(s.node(kNodeVariable, kVariableUlrcorner, 16), {0, 0, 160, 640});
  EXPECT_EQ(et::count(s.svg(DrawSvgAngle, two), "<path"), 2);
}

// Lines are given as left, top, right and bottom. In the triple line the first bar ends at 0.5 and
// the second starts a point later at 1.5, while the last is set back from the right edge: 800 / 32
// = 25, less 0.5.
TEST(Rules, BarsStrokesAndTheAngleDivision) {
  et::Shapes s;
  // 2 points of angle division width: 64 units at view rate 3200.
  s.doc->view_rate = 3200;
  s.doc->get_spacing(kFractAngleDivisionWidth) = cunit(kUnitPoint, 2);
  struct {
    int32_t id;
    myrect box;
    int32_t t;
    const char* eps;
    EpsProc proc;
  } cases[] = {
      {kVariableVerticalLine, {320, 640, 352, 960}, 32, "10.000 20.000 11.000 30.000 ZUZ0line\n", kProcLine},
      {kVariableAngleDivision, {0, 0, 640, 320}, 16, "2.000 0.000 0.000 10.000 20.000 10.000 0.500 ZUZ0angle\n",
       kProcAngle},
      {kVariableCross, {0, 0, 320, 640}, 32,
       "10.000 0.000 0.000 20.000 1.000 ZUZ0slash\n0.000 0.000 10.000 20.000 1.000 ZUZ0slash\n", kProcSlash},
      // The middle bar is placed from the first and one point's gap.
      {kVariableVerticalTripleLine, {0, 0, 800, 320}, 16,
       "0.000 0.000 0.500 10.000 ZUZ0line\n1.500 0.000 2.000 10.000 ZUZ0line\n24.500 0.000 25.000 10.000 ZUZ0line\n",
       kProcLine},
      {kVariableHorizontalDoubleLine, {0, 0, 320, 64}, 16,
       "0.000 0.000 10.000 0.500 ZUZ0line\n0.000 1.500 10.000 2.000 ZUZ0line\n", kProcLine},
  };
  // The used marks belong to the latest eps call, so one document can serve all the cases.
  for (const auto& c : cases) {
    epsf_t it = s.item(s.node(kNodeVariable, c.id, c.t), c.box);
    EXPECT_EQ(s.eps(DrawEpsRule, it), c.eps) << c.id;
    EXPECT_TRUE(s.used(c.proc)) << c.id;
  }
  // A transparent line takes up room in the layout but writes nothing and asks for no procedure.
  epsf_t none = s.item(s.node(kNodeVariable, kVariableHorizontalTransparentLine, 16), {0, 0, 320, 16});
  EXPECT_EQ(s.eps(DrawEpsRule, none), "");
  EXPECT_FALSE(s.used(kProcLine));

  epsf_t bar = s.item(s.node(kNodeVariable, kVariableVerticalLine, 32), {320, 640, 352, 960});
  EXPECT_NE(s.svg(DrawSvgRule, bar).find("<rect x=\"10\" y=\"20\" width=\"1\" height=\"10\" stroke-width=\"0\" "
                                         "stroke=\"#000000\" fill=\"#000000\"/>"),
            std::string::npos);
  epsf_t cross = s.item(s.node(kNodeVariable, kVariableCross, 32), {0, 0, 320, 640});
  const std::string svg = s.svg(DrawSvgRule, cross);
  // The stroke from the top right comes first, the same order as in the EPS case above.
  EXPECT_LT(svg.find("d=\"M 10.000 0.000 L 0.000 20.000\" stroke-width=\"1\""),
            svg.find("d=\"M 0.000 0.000 L 10.000 20.000\" stroke-width=\"1\""));
  epsf_t angle = s.item(s.node(kNodeVariable, kVariableAngleDivision, 16), {0, 0, 640, 320});
  EXPECT_NE(s.svg(DrawSvgRule, angle).find("d=\"M 2.000 0.000 L 0.000 10.000 L 20.000 10.000\" stroke-width=\"0.5\""),
            std::string::npos);
}

// A percentage width is taken from the font size of the node's level. The subscript level is 50
// percent of 12 points, that is 6, and half of that gives an offset of 3.
TEST(Rules, AngleOffsetFollowsTheSizeLevel) {
  et::Shapes s;
  s.doc->view_rate = 3200;
  s.doc->get_spacing(kFractAngleDivisionWidth) = cunit(kUnitPercent, 50);  // 6 pt at 12 pt
  s.doc->get_size_entry(kLevelSubscript) = cunit(kUnitPercent, 50);
  epsf_t full = s.item(s.node(kNodeVariable, kVariableAngleDivision, 16), {0, 0, 640, 320});
  epsf_t half = s.item(s.node(kNodeVariable, kVariableAngleDivision, 16, kLevelSubscript), {0, 0, 640, 320});
  // The first five characters are the x of the upper end, which is the offset itself because the
  // box starts at 0.
  EXPECT_EQ(s.eps(DrawEpsRule, full).substr(0, 5), "6.000");
  EXPECT_EQ(s.eps(DrawEpsRule, half).substr(0, 5), "3.000");
}

}  // namespace
