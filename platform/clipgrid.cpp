/*
 * Turns plain pixel sizes and clip counts into grid geometry, a scroll position, shortened names
 * and label texts. LayoutClipGrid builds a ClipGridLayout, which HitTestClipCell and
 * RowShowingClip then read to get from a point or a clip back to the grid. The layout does not
 * keep the clip count, so the caller passes it again to clip_at and HitTestClipCell and must lay
 * out afresh when it changes.
 */
#include "platform/clipgrid.h"

#include <algorithm>
#include <cstdio>

namespace qv {

namespace {

constexpr std::string_view kEllipsis = "...";
// Smallest dragged width that still makes a one-column window.
constexpr int kSnapThreshold = 95;
// A window of n columns is 115 n + 49 wide: the grid's padding, the bar's
// borders and the scroll bar.
constexpr int kWindowExtra = 49;
constexpr int kCountDigits = 4;

bool is_continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

int ClipGridColumns(int width) { return width < kClipGridPadding ? 0 : (width - kClipGridPadding) / kClipCellPitchX; }

// The + 1 counts a row that begins inside the height even if it is cut: 127 gives 1 row, 128 gives
// 2.
int ClipGridRows(int height) { return height < kClipGridPadding ? 0 : (height - kClipGridPadding) / kClipCellPitchY + 1; }

GridRect ClipCell(int row, int column) {
  const int left = kClipGridMargin + kClipCellPitchX * column;
  const int top = kClipGridMargin + kClipCellPitchY * row;
  return {left, top, left + kClipCellWidth, top + kClipCellHeight};
}

size_t ClipGridLayout::clip_at(size_t cell, size_t clip_count) const {
  if (cell >= cells.size()) return static_cast<size_t>(-1);
  const size_t index = first_index + cell;
  return index < clip_count ? index : static_cast<size_t>(-1);
}

ClipGridLayout LayoutClipGrid(int width, int height, int first_row, size_t clip_count) {
  ClipGridLayout g;
  if (width <= 0 || height <= 0) return g;
  g.columns = ClipGridColumns(width);
  g.rows = ClipGridRows(height);
  g.top_band = {0, 0, width, kClipBandHeight};
  g.bottom_band = {0, height - kClipBandHeight, width, height};
  if (g.columns == 0) return g;  // nothing fits; no division by zero below
  for (int r = 0; r < g.rows; ++r)
    for (int c = 0; c < g.columns; ++c) g.cells.push_back(ClipCell(r, c));
  const auto cols = static_cast<size_t>(g.columns);
  g.total_rows = static_cast<int>((clip_count + cols - 1) / cols);
  int first = std::min(first_row, g.total_rows);
  // With 10 clips in 3 columns there are 4 rows; for 3 rows on screen and a wish of 9, first
  // becomes 4, then 4 - 3 + 1 = 2, so rows 2 and 3 show above an empty one.
  if (g.total_rows < g.rows + first) first = g.total_rows - g.rows + 1;
  g.first_row = std::max(first, 0);
  g.first_index = static_cast<size_t>(g.first_row) * cols;
  return g;
}

size_t HitTestClipCell(const ClipGridLayout& layout, size_t clip_count, int x, int y) {
  for (size_t i = 0; i < layout.cells.size(); ++i) {
    const size_t index = layout.clip_at(i, clip_count);
    // Clip indexes rise with the cells, so after the first cell without a clip the rest are empty
    // too.
    if (index == static_cast<size_t>(-1)) break;
    if (layout.cells[i].contains(x, y)) return index;
  }
  return clip_count;
}

int RowShowingClip(const ClipGridLayout& layout, size_t index) {
  if (layout.columns == 0) return layout.first_row;
  const int row = static_cast<int>(index / static_cast<size_t>(layout.columns));
  // With a single row on screen the bound equals first_row, so the clip's own row is returned.
  if (row < layout.first_row || row >= layout.first_row + layout.rows - 1) return row;
  return layout.first_row;
}

std::string FitClipName(std::string_view name, const std::function<int(std::string_view)>& width) {
  if (width(name) <= kClipNameWidth) return std::string(name);
  // The shortest start (ending between characters) already too wide.
  size_t k = name.size();
  // Finds where the bare name overflows, so the loop below need not measure longer starts with the
  // dots added.
  for (size_t m = 1; m < name.size(); ++m) {
    if (is_continuation(name[m])) continue;
    if (width(name.substr(0, m)) > kClipNameWidth) {
      k = m;
      break;
    }
  }
  for (size_t m = k; m >= 1; --m) {
    if (m < name.size() && is_continuation(name[m])) continue;
    std::string text(name.substr(0, m));
    text += kEllipsis;
    if (width(text) <= kClipNameWidth) return text;
  }
  return {};
}

WindowSize ClipsFloatingSize(WindowSize current, int length, bool length_is_height) {
  WindowSize s = current;
  if (length_is_height) {
    s.height = length;
  } else if (length >= kSnapThreshold) {
    // Lengths 95 to 209 give one column (164), 210 gives two (279).
    s.width = kClipCellPitchX * (1 + (length - kSnapThreshold) / kClipCellPitchX) + kWindowExtra;
  }
  s.width = std::max(s.width, kClipsWindowMinSize);
  s.height = std::max(s.height, kClipsWindowMinSize);
  return s;
}

std::string ClipCountLabel(size_t count) {
  char buf[32];
  // The four digits are a minimum width; 12345 is printed whole.
  std::snprintf(buf, sizeof buf, "%*zu ", kCountDigits, count);
  return std::string(buf) + (count <= 1 ? "clip" : "clips");
}

std::string ClipSortLabel(bool descending) { return descending ? "Descending View" : "Ascending View"; }

}  // namespace qv
