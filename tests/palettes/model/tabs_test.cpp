// Tab rows: wrapping, balancing, stretching, the raised selected tab and
// the page rectangle.
#include "palettes/model/tabs.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

constexpr int kFontHeight = 13;  // tabs 21 high

TEST(TabStrip, TwoTabsInOneRow) {
  const TabLayout t = LayoutTabs({50, 40}, kFontHeight, {0, 0, 300, 75}, 1);
  ASSERT_EQ(t.row_starts, (std::vector<int>{0, 2}));
  EXPECT_EQ(t.tabs[0].tab, (Rect{4, 4, 70, 25}));
  EXPECT_EQ(t.tabs[0].text, (Rect{8, 4, 58, 25}));
  // The selected one stands 2 out to the sides and upwards, text 2 right.
  EXPECT_EQ(t.tabs[1].tab, (Rect{71 - 2, 4 - 2, 127 + 2, 25}));
  EXPECT_EQ(t.tabs[1].text.left, 10);
  EXPECT_EQ(t.page, (Rect{4, 29, 294, 71}));
  EXPECT_EQ(HitTab(t, 1, 80, 10), -1);  // the selected one
  EXPECT_EQ(HitTab(t, 1, 10, 10), 0);
}

TEST(TabStrip, RowsAreBalancedAndStretched) {
  // 116 + 26 fit in 200, the third wraps; half the last row's gap (40)
  // takes the 26-pixel tab down with it.
  const TabLayout t = LayoutTabs({100, 10, 100}, kFontHeight, {0, 0, 202, 100}, -1);
  ASSERT_EQ(t.row_starts, (std::vector<int>{0, 1, 3}));
  EXPECT_EQ(t.tabs[1].tab.left, 4);
  EXPECT_EQ(t.tabs[1].tab.top, 25);
  EXPECT_EQ(t.tabs[2].tab.left, 31);
  // Stretched: each row reaches the full width.
  EXPECT_EQ(t.tabs[0].tab.right, 200);
  EXPECT_EQ(t.tabs[2].tab.right, 200);
  EXPECT_EQ(t.page.top, 46 + 4);
  // Unbalanced wrap: no tab before the row fits in half its gap.
  const TabLayout u = LayoutTabs({60, 60, 60}, kFontHeight, {0, 0, 202, 100}, -1);
  EXPECT_EQ(u.row_starts, (std::vector<int>{0, 2, 3}));
  EXPECT_EQ(u.tabs[1].tab.right, 200);
}

TEST(TabStrip, WideTabIsCutAndNoTabsKeepThePage) {
  const TabLayout t = LayoutTabs({400}, kFontHeight, {0, 0, 300, 100}, -1);
  EXPECT_LE(t.tabs[0].tab.right, 298);
  EXPECT_EQ(t.tabs[0].text.right, 408 - (416 - 298));
  const Rect before{1, 2, 3, 4};
  EXPECT_EQ(LayoutTabs({}, kFontHeight, {0, 0, 300, 100}, 0, before).page, before);
}

}  // namespace
}  // namespace qv
