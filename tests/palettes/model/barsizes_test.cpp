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

}  // namespace
}  // namespace qv
