#include "palettes/model/tabs.h"

#include <cstddef>

namespace qv {

namespace {

constexpr int kTabPadX = 8;       // text inset on each side
constexpr int kTabPadY = 4;
constexpr int kRowStart = 4;      // first tab x and first row y
constexpr int kTabGap = 1;
constexpr int kPageInset = 4;
constexpr int kSelectedGrow = 2;

int width(const Rect& r) { return r.right - r.left; }

void offset(Rect& r, int dx, int dy) {
  r.left += dx;
  r.right += dx;
  r.top += dy;
  r.bottom += dy;
}

void move_to(Rect& r, int x, int y) { offset(r, x - r.left, y - r.top); }

}  // namespace

TabLayout LayoutTabs(const std::vector<int>& text_widths, int font_height, const Rect& client, int selected,
                     const Rect& previous_page) {
  TabLayout out;
  out.page = previous_page;
  if (text_widths.empty()) return out;
  const int w_max = client.right - client.left - 2;
  const int n = static_cast<int>(text_widths.size());
  const int h = font_height + 2 * kTabPadY;
  // 1. Sizes; a tab wider than the strip is cut, its text by as much.
  for (int cx : text_widths) {
    TabBox t;
    t.tab = {0, 0, cx + 2 * kTabPadX, h};
    t.text = {kTabPadX, kTabPadY, kTabPadX + cx, kTabPadY + h};
    if (width(t.tab) > w_max) {
      const int cut = width(t.tab) - w_max;
      t.tab.right -= cut;
      t.text.right -= cut;
    }
    out.tabs.push_back(t);
  }
  // 2. Rows.
  int x = kRowStart, y = kRowStart;
  out.row_starts = {0};
  for (int j = 0; j < n; ++j) {
    Rect& r = out.tabs[static_cast<std::size_t>(j)].tab;
    if (x + width(r) > w_max) {
      y += r.bottom - r.top;
      out.row_starts.push_back(j);
      x = kRowStart;
    }
    move_to(r, x, y);
    x += width(r) + kTabGap;
  }
  out.row_starts.push_back(n);
  const int rows = static_cast<int>(out.row_starts.size()) - 1;
  // 3. Balancing, from the last row towards the second: tabs of the rows
  // before move down while they fill less than half of the row's gap.
  for (int row = rows - 1; row >= 1; --row) {
    const int b = out.row_starts[static_cast<std::size_t>(row)], e = out.row_starts[static_cast<std::size_t>(row) + 1];
    if (!(b < e)) break;
    int v = (w_max - out.tabs[static_cast<std::size_t>(e - 1)].tab.right) / 2;
    int l = -1;
    for (int t = b - 1; t >= 0; --t) {
      v -= width(out.tabs[static_cast<std::size_t>(t)].tab);
      if (v <= 0) {
        l = t;
        break;
      }
    }
    if (l < 0 || !(l + 1 < b)) continue;
    const int row_y = out.tabs[static_cast<std::size_t>(b)].tab.top;
    int px = kRowStart;
    for (int t = l + 1; t < e; ++t) {
      Rect& r = out.tabs[static_cast<std::size_t>(t)].tab;
      move_to(r, px, row_y);
      px += width(r) + kTabGap;
    }
    out.row_starts[static_cast<std::size_t>(row)] = l + 1;
  }
  // 4. Stretching to the full width, with two rows or more.
  if (rows >= 2) {
    for (int row = 0; row < rows; ++row) {
      const int b = out.row_starts[static_cast<std::size_t>(row)], e = out.row_starts[static_cast<std::size_t>(row) + 1];
      if (!(b < e)) continue;
      out.tabs[static_cast<std::size_t>(e - 1)].tab.right = w_max;
      int sum = 0;
      for (int t = b; t < e; ++t) sum += width(out.tabs[static_cast<std::size_t>(t)].tab);
      if (sum <= 0) continue;
      const int spare = w_max - sum - 4;
      int moved = 0;
      for (int t = b; t < e; ++t) {
        TabBox& tb = out.tabs[static_cast<std::size_t>(t)];
        // growth = trunc(width / row sum x (W - row sum - 4))
        const int grow = static_cast<int>(static_cast<double>(width(tb.tab)) / sum * spare);
        tb.tab.left += moved;
        tb.tab.right += moved + grow;
        moved += grow;
        if (tb.tab.right > w_max) tb.tab.right = w_max - 1;
        const int centre = (width(tb.tab) - tb.text.right - kTabPadX) / 2;
        if (centre > 0) offset(tb.text, centre, 0);
      }
    }
  }
  // 5. The page under the last tab.
  out.page = {client.left + kPageInset, out.tabs.back().tab.bottom + kPageInset, w_max - kPageInset,
              client.bottom - kPageInset};
  // The selected tab stands out by 2 pixels to the sides and upwards.
  if (selected >= 0 && selected < n) {
    TabBox& s = out.tabs[static_cast<std::size_t>(selected)];
    s.tab.left -= kSelectedGrow;
    s.tab.right += kSelectedGrow;
    s.tab.top -= kSelectedGrow;
    offset(s.text, kSelectedGrow, 0);
  }
  return out;
}

int HitTab(const TabLayout& layout, int selected, int x, int y) {
  for (std::size_t i = 0; i < layout.tabs.size(); ++i) {
    const Rect& r = layout.tabs[i].tab;
    if (static_cast<int>(i) != selected && x >= r.left && x < r.right && y >= r.top && y < r.bottom)
      return static_cast<int>(i);
  }
  return -1;
}

}  // namespace qv
