// The Clips window's grid as numbers, without any window: where the cards
// go, which clips are visible, where a drop lands, how a name is shortened to
// fit under its card, how wide the floating window may be and what its
// labels say. The window code only draws what these functions answer.
//
// All coordinates are client pixels of the grid; rectangles exclude their
// right and bottom edges.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

inline constexpr int kClipCellPitchX = 115;
inline constexpr int kClipCellPitchY = 105;
inline constexpr int kClipGridMargin = 11;   // left and top of the first cell
inline constexpr int kClipGridPadding = 23;  // both margins and the frame
inline constexpr int kClipCellWidth = 114;
inline constexpr int kClipCellHeight = 104;
inline constexpr int kClipBandHeight = 30;   // auto-scroll strips while dragging
inline constexpr int kClipNameWidth = 98;    // widest name drawn under a card

struct GridRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
  bool operator==(const GridRect&) const = default;
};

// columns = floor((width - 23) / 115), never negative.
int ClipGridColumns(int width);
// The rows r >= 0 with 105 r + 23 <= height (the last one may be cut).
int ClipGridRows(int height);
// left 11 + 115 c, top 11 + 105 r, 114 x 104.
GridRect ClipCell(int row, int column);

struct ClipGridLayout {
  int columns = 0, rows = 0;
  int total_rows = 0;        // ceil(clips / columns); 0 without a whole column
  int first_row = 0;         // clamped scroll position
  size_t first_index = 0;    // clip shown in the first cell
  std::vector<GridRect> cells;  // rows x columns, row by row
  GridRect top_band, bottom_band;
  // The clip shown in cell i, or npos when the clips run out first.
  size_t clip_at(size_t cell, size_t clip_count) const;
};

// Lays the grid out for a client size, a wished first row and a clip
// count. The first row is clamped so that the last rows of clips stay in
// view: first := min(first, T); when T < rows + first, first := T - rows + 1;
// then at least 0. A grid too narrow for one column has no cells.
ClipGridLayout LayoutClipGrid(int width, int height, int first_row, size_t clip_count);

// The index of the visible clip whose cell holds the point, or the clip
// count when none does (a drop there means "after the last").
size_t HitTestClipCell(const ClipGridLayout& layout, size_t clip_count, int x, int y);

// The first row that shows clip `index`: unchanged when it is already in
// one of the visible rows before the last (a cut last row does not count as
// visible enough), else the index's own row.
int RowShowingClip(const ClipGridLayout& layout, size_t index);

// The name as drawn in kClipNameWidth pixels: whole when it fits, else its
// longest start (cut between UTF-8 characters) followed by "..." that fits,
// else nothing. `width` measures a text in pixels.
std::string FitClipName(std::string_view name, const std::function<int(std::string_view)>& width);

// The floating Clips window's width for a dragged length: whole columns
// (115 x (1 + floor((length - 95) / 115)) + 49: 164, 279, 394, ...), or the
// current width for a length under 95. Both sizes are then raised to 160.
inline constexpr int kClipsWindowMinSize = 160;
struct WindowSize {
  int width = 0, height = 0;
  bool operator==(const WindowSize&) const = default;
};
WindowSize ClipsFloatingSize(WindowSize current, int length, bool length_is_height);

// "%4d " and "clip" (0 or 1) or "clips".
std::string ClipCountLabel(size_t count);
std::string ClipSortLabel(bool descending);

}  // namespace qv
