// The Clips grid's geometry, drop positions, fitted names, window width and labels.
#include "platform/clipgrid.h"

#include <gtest/gtest.h>

namespace {

using qv::GridRect;

TEST(ClipGrid, CellsRowsAndColumns) {
  const qv::ClipGridLayout g = qv::LayoutClipGrid(300, 250, 0, 5);
  EXPECT_EQ(g.columns, 2);  // (300 - 23) / 115
  EXPECT_EQ(g.rows, 3);     // 105 * 2 + 23 <= 250: the third row is cut
  ASSERT_EQ(g.cells.size(), 6u);
  EXPECT_EQ(g.cells[0], (GridRect{11, 11, 125, 115}));
  EXPECT_EQ(g.cells[3], (GridRect{126, 116, 240, 220}));
  EXPECT_EQ(g.total_rows, 3);
  EXPECT_EQ(g.bottom_band, (GridRect{0, 220, 300, 250}));
  // Every cell lies inside the client area's padding, whatever the size.
  for (int w : {23, 137, 138, 500})
    for (const GridRect& r : qv::LayoutClipGrid(w, 400, 0, 100).cells) EXPECT_LE(r.right + 12, w + 1) << w;
}

TEST(ClipGrid, TooNarrowForOneColumnShowsNothing) {
  for (int w : {1, 22, 23, 137}) {
    const qv::ClipGridLayout g = qv::LayoutClipGrid(w, 400, 3, 10);
    EXPECT_EQ(g.columns, 0) << w;
    EXPECT_TRUE(g.cells.empty()) << w;
    EXPECT_EQ(g.total_rows, 0) << w;
    EXPECT_EQ(g.first_row, 0) << w;
    EXPECT_EQ(qv::HitTestClipCell(g, 10, 20, 20), 10u) << w;
    EXPECT_EQ(qv::RowShowingClip(g, 9), 0) << w;
  }
  EXPECT_TRUE(qv::LayoutClipGrid(0, 0, 0, 10).cells.empty());
}

TEST(ClipGrid, ScrollPositionIsClamped) {
  // 10 clips in 2 columns need 5 rows; 3 rows are shown.
  struct Case {
    int wished, first_row;
  };
  const Case cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {10, 3}, {-4, 0}};
  for (const Case& c : cases) {
    const qv::ClipGridLayout g = qv::LayoutClipGrid(300, 250, c.wished, 10);
    EXPECT_EQ(g.first_row, c.first_row) << c.wished;
    EXPECT_EQ(g.first_index, static_cast<size_t>(c.first_row) * 2) << c.wished;
  }
  // Fewer clips than cells: always the first row.
  EXPECT_EQ(qv::LayoutClipGrid(300, 250, 7, 3).first_row, 0);
}

TEST(ClipGrid, DropPositionsAndSelectionScroll) {
  const qv::ClipGridLayout g = qv::LayoutClipGrid(300, 250, 1, 5);  // shows clips 2, 3, 4
  ASSERT_EQ(g.first_index, 2u);
  EXPECT_EQ(qv::HitTestClipCell(g, 5, 20, 20), 2u);    // first visible cell
  EXPECT_EQ(qv::HitTestClipCell(g, 5, 130, 20), 3u);
  EXPECT_EQ(qv::HitTestClipCell(g, 5, 20, 120), 4u);   // the view's second row
  EXPECT_EQ(qv::HitTestClipCell(g, 5, 125, 20), 5u);   // the gap between cards
  EXPECT_EQ(qv::HitTestClipCell(g, 5, 130, 120), 5u);  // a cell past the last clip
  // Selecting scrolls only when the clip is above or in the (cut) last row.
  const qv::ClipGridLayout top = qv::LayoutClipGrid(300, 250, 0, 10);
  EXPECT_EQ(qv::RowShowingClip(top, 3), 0);
  EXPECT_EQ(qv::RowShowingClip(top, 4), 2);
  EXPECT_EQ(qv::RowShowingClip(qv::LayoutClipGrid(300, 250, 2, 10), 1), 0);
}

TEST(ClipGrid, NamesAreFittedToTheirWidth) {
  // 7 pixels a character; a two-byte character counts once.
  auto width = [](std::string_view s) {
    int n = 0;
    for (char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return 7 * n;
  };
  EXPECT_EQ(qv::FitClipName("Quadratic", width), "Quadratic");
  EXPECT_EQ(qv::FitClipName("abcdefghijklmn", width), "abcdefghijklmn");  // exactly 98
  EXPECT_EQ(qv::FitClipName("abcdefghijklmno", width), "abcdefghijk...");
  std::string accents;
  for (int i = 0; i < 20; ++i) accents += "\xC3\xA9";
  const std::string fitted = qv::FitClipName(accents, width);
  EXPECT_EQ(fitted, accents.substr(0, 22) + "...");  // 11 whole characters
  EXPECT_EQ(qv::FitClipName("", width), "");
  // A font where even "x..." is too wide draws no name.
  EXPECT_EQ(qv::FitClipName("wide", [](std::string_view s) { return 40 * static_cast<int>(s.size()); }), "");
}

TEST(ClipGrid, FloatingWidthHoldsWholeColumns) {
  struct Case {
    int length;
    bool height;
    qv::WindowSize result;
  };
  const qv::WindowSize current{279, 300};
  const Case cases[] = {
      {300, false, {279, 300}}, {95, false, {164, 300}},  {209, false, {164, 300}},
      {210, false, {279, 300}}, {400, false, {394, 300}}, {94, false, {279, 300}},
      {250, true, {279, 250}},  {40, true, {279, 160}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(qv::ClipsFloatingSize(current, c.length, c.height), c.result) << c.length << " " << c.height;
  EXPECT_EQ(qv::ClipsFloatingSize({100, 100}, 50, false), (qv::WindowSize{160, 160}));
}

TEST(ClipGrid, Labels) {
  EXPECT_EQ(qv::ClipCountLabel(0), "   0 clip");
  EXPECT_EQ(qv::ClipCountLabel(1), "   1 clip");
  EXPECT_EQ(qv::ClipCountLabel(2), "   2 clips");
  EXPECT_EQ(qv::ClipCountLabel(12345), "12345 clips");
  EXPECT_EQ(qv::ClipSortLabel(false), "Ascending View");
  EXPECT_EQ(qv::ClipSortLabel(true), "Descending View");
}

}  // namespace
