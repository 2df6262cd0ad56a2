// The sizes the bars ask for by docking state and zoom, and where they put
// their palettes and tab strip.
#include "palettes/model/barsizes.h"
#include "palettes/model/geometry.h"
#include "palettes/model/tables.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

LayoutAsk ask(BarDock dock, int top_width = 800, int left_height = 500, bool horz = true, bool stretch = false) {
  LayoutAsk a;
  a.dock = dock;
  a.extents = {top_width, left_height};
  a.horz = horz;
  a.stretch = stretch;
  return a;
}

TEST(OccupiedBar, SizesPerDockingState) {
  OccupiedBarSizes s;
  EXPECT_EQ(s.horz, (BarSize{150, 150}));
  EXPECT_EQ(s.min, (BarSize{32, 32}));
  s.create(615, 44);
  EXPECT_EQ(s.vert, (BarSize{44, 615}));
  EXPECT_EQ(s.fixed_layout(ask(BarDock::Top)), (BarSize{804, 44}));
  EXPECT_EQ(s.fixed_layout(ask(BarDock::Bottom, 800, 500, true, true)), (BarSize{kStretchExtent, 44}));
  EXPECT_EQ(s.fixed_layout(ask(BarDock::Left)), (BarSize{44, 504}));
  EXPECT_EQ(s.fixed_layout(ask(BarDock::Floating)), (BarSize{615, 44}));
  EXPECT_EQ(s.fixed_layout(ask(BarDock::Floating, 800, 500, false)), (BarSize{44, 615}));
}

TEST(PaletteBars, ZoomedLayout) {
  OccupiedBarSizes s;
  s.create(kTemplateBarSpec.cx, kTemplateBarSpec.cy);
  EXPECT_EQ(PaletteBarLayout(PaletteBarKind::Template, s, 100, ask(BarDock::Top)), (BarSize{804, 44}));
  EXPECT_EQ(PaletteBarLayout(PaletteBarKind::Symbol, s, 100, ask(BarDock::Top)), (BarSize{800, 44}));
  EXPECT_EQ(PaletteBarLayout(PaletteBarKind::UserItem, s, 100, ask(BarDock::Top)), (BarSize{804, 44}));
  EXPECT_EQ(PaletteBarLayout(PaletteBarKind::Template, s, 200, ask(BarDock::Floating)), (BarSize{1230, 88}));
  EXPECT_EQ(PaletteBarLayout(PaletteBarKind::Template, s, 150, ask(BarDock::Floating, 0, 0, false)),
            (BarSize{66, 923}));  // nearest(922.5)
  EXPECT_EQ(PaletteBarLayout(PaletteBarKind::Symbol, s, 100, ask(BarDock::Top, 800, 500, true, true)),
            (BarSize{32000, 44}));
  EXPECT_EQ(PaletteBarLayout(PaletteBarKind::Template, s, 100, ask(BarDock::Left, 800, 500)), (BarSize{44, 504}));
  EXPECT_EQ(PaletteBarLayout(PaletteBarKind::Symbol, s, 100, ask(BarDock::Right, 800, 500)), (BarSize{44, 500}));
}

TEST(PaletteBars, PlacingThePaletteAndTabStrip) {
  const Rect docked = PlacePalette(615, 44, false);
  EXPECT_EQ(docked, (Rect{8, 2, 8 + 603, 2 + 40}));
  const Rect floating = PlacePalette(615, 44, true);
  EXPECT_EQ(floating, (Rect{4, 2, 4 + 607, 2 + 40}));
  EXPECT_EQ(PlacePalette(44, 615, false), (Rect{2, 8, 2 + 40, 8 + 599}));
  EXPECT_EQ(PlacePalette(0, 44, false), (Rect{}));
  EXPECT_EQ(PlaceTabStrip(600, 75, BarDock::Top), (Rect{8, 2, 8 + 592, 2 + 71}));
  EXPECT_EQ(PlaceTabStrip(75, 600, BarDock::Left), (Rect{2, 8, 2 + 71, 8 + 592}));
}

TEST(FloatBar, GroupBarSizesFromItsGrid) {
  FloatBarSizes s;
  // A zoom before the bar exists changes no size.
  s.set_grid(10, 10);
  EXPECT_EQ(s.floating, (BarSize{200, 200}));
  const ItemGrid fence = MakeItemGrid(123, 183, 100);
  s.create(fence.width, fence.height);
  EXPECT_EQ(s.fixed_layout(ask(BarDock::Floating)), (BarSize{123, 183}));
  EXPECT_EQ(s.horz, (BarSize{123, 192}));
  EXPECT_EQ(s.vert, (BarSize{132, 183}));
  const ItemGrid z = MakeItemGrid(123, 183, 200);
  s.set_grid(z.width, z.height);
  EXPECT_EQ(s.floating, (BarSize{246, 366}));
}

TEST(FloatBar, SizingDragKeepsWithinLimits) {
  FloatBarSizes s;
  s.create(123, 183);
  s.end_tracking(BarDock::Top, 100, 130, 600, false);
  EXPECT_EQ(s.horz.cy, 222);
  s.end_tracking(BarDock::Top, 100, 130, 600, true);  // cancelled
  EXPECT_EQ(s.horz.cy, 222);
  s.end_tracking(BarDock::Bottom, 100, 1000, 600, false);  // never below the minimum
  EXPECT_EQ(s.horz.cy, kBarMinSize);
  s.end_tracking(BarDock::Left, 0, 5000, 300, false);  // at most a + frame extent
  EXPECT_EQ(s.vert.cx, 132 + 300);
  s.end_tracking(BarDock::Right, 50, 40, 300, false);
  EXPECT_EQ(s.vert.cx, 442);
  EXPECT_EQ(s.length_in_y(5), (BarSize{123, kBarMinSize}));
  EXPECT_EQ(s.commit_length(300), (BarSize{300, kBarMinSize}));
}

// The docked frame of a 123 by 192 bar (the fence group's horizontal size)
// and of a 132 by 183 one (its vertical size): the client inset by the
// gripper, the border and the edge, the edge on the side facing the
// document, and the boxes at the gripper's end.
TEST(FloatBar, DockedFrameAndHitTest) {
  const FloatBarFrame top = FloatBarFrameLayout(123, 192, BarDock::Top);
  EXPECT_EQ(top.client, (Rect{20, 3, 120, 186}));
  EXPECT_EQ(top.edge, (Rect{0, 186, 123, 192}));
  EXPECT_EQ(top.gripper, (Rect{0, 40, 20, 192}));
  EXPECT_EQ(top.close_box, (Rect{7, 10, 19, 22}));
  EXPECT_EQ(top.float_box, (Rect{7, 23, 19, 35}));
  EXPECT_EQ(top.grip_lines[1], (Rect{14, 38, 17, 182}));
  EXPECT_EQ(FloatBarFrameLayout(123, 192, BarDock::Bottom).edge, (Rect{0, 0, 123, 6}));
  EXPECT_EQ(FloatBarFrameLayout(123, 192, BarDock::Bottom).client, (Rect{20, 6, 120, 189}));
  const FloatBarFrame left = FloatBarFrameLayout(132, 183, BarDock::Left);
  EXPECT_EQ(left.client, (Rect{3, 20, 126, 180}));
  EXPECT_EQ(left.edge, (Rect{126, 0, 132, 183}));
  EXPECT_EQ(left.close_box, (Rect{111, 7, 122, 18}));
  EXPECT_EQ(left.float_box, (Rect{98, 7, 109, 18}));
  EXPECT_EQ(FloatBarFrameLayout(132, 183, BarDock::Right).client, (Rect{6, 20, 129, 180}));
  const FloatBarFrame floating = FloatBarFrameLayout(123, 183, BarDock::Floating);
  EXPECT_EQ(floating.client, (Rect{0, 0, 123, 183}));
  EXPECT_TRUE(floating.edge.empty());

  struct Case {
    BarDock dock;
    int x, y;
    BarHit hit;
  } cases[] = {
      {BarDock::Top, 10, 12, BarHit::Close},     {BarDock::Top, 10, 30, BarHit::Float},
      {BarDock::Top, 10, 100, BarHit::Gripper},  {BarDock::Top, 10, 188, BarHit::Gripper},  // gripper over edge
      {BarDock::Top, 60, 188, BarHit::Edge},     {BarDock::Top, 60, 100, BarHit::Client},
      {BarDock::Top, 60, 1, BarHit::None},       // the border above the client area
      {BarDock::Top, 10, 36, BarHit::None},      // between the float box and the gripper
      {BarDock::Left, 115, 10, BarHit::Close},   {BarDock::Left, 100, 10, BarHit::Float},
      {BarDock::Left, 50, 10, BarHit::Gripper},  {BarDock::Left, 129, 100, BarHit::Edge},
      {BarDock::Floating, 10, 12, BarHit::None},
  };
  for (const Case& c : cases) {
    const FloatBarFrame f = FloatBarFrameLayout(c.dock == BarDock::Left ? 132 : 123, c.dock == BarDock::Left ? 183 : 192,
                                                c.dock);
    EXPECT_EQ(FloatBarHitTest(f, c.dock, c.x, c.y), c.hit) << c.x << "," << c.y;
  }
}

// A drag of the edge resizes the bar by the pointer's move across it, never
// below the minimum; a lost capture keeps the size; a floating bar has no
// edge to drag.
TEST(FloatBar, EdgeTrackerDrivesTheSizes) {
  FloatBarSizes s;
  s.create(123, 183);
  EdgeTracker t;
  const FloatBarFrame top = FloatBarFrameLayout(123, 192, BarDock::Top);
  t.start(top, BarDock::Top);
  ASSERT_TRUE(t.tracking());
  t.move(60, 189 + 40);  // 40 pixels down, away from the top dock
  EXPECT_EQ(t.rect(), (Rect{0, 226, 123, 232}));
  EXPECT_TRUE(t.end(s, 600, false));
  EXPECT_EQ(s.horz.cy, 192 + 40);
  EXPECT_FALSE(t.end(s, 600, false));  // nothing is tracked any more

  t.start(top, BarDock::Top);
  t.move(60, 10);
  EXPECT_TRUE(t.end(s, 600, true));  // cancelled
  EXPECT_EQ(s.horz.cy, 232);

  const FloatBarFrame bottom = FloatBarFrameLayout(123, 232, BarDock::Bottom);
  t.start(bottom, BarDock::Bottom);
  t.move(60, 900);  // dragged far into the bar: the minimum holds
  t.end(s, 600, false);
  EXPECT_EQ(s.horz.cy, kBarMinSize);

  const FloatBarFrame left = FloatBarFrameLayout(132, 183, BarDock::Left);
  t.start(left, BarDock::Left);
  EXPECT_EQ(t.rect(), (Rect{126, 0, 132, 179}));  // kept clear of the corner
  t.move(129 + 25, 50);
  t.end(s, 600, false);
  EXPECT_EQ(s.vert.cx, 132 + 25);

  t.start(FloatBarFrameLayout(123, 183, BarDock::Floating), BarDock::Floating);
  EXPECT_FALSE(t.tracking());
}

}  // namespace
}  // namespace qv
