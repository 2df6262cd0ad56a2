// The multi-row tab strip's layout without any window: tabs sized from
// their texts, wrapped into rows, the rows balanced from the last towards
// the second and, with two rows or more, stretched to the full width; the
// selected tab raised; the page rectangle under the tabs.
#pragma once

#include "platform/region.h"

#include <vector>

namespace qv {

struct TabBox {
  Rect tab;    // client coordinates
  Rect text;   // relative to the tab's top-left corner
};

struct TabLayout {
  std::vector<TabBox> tabs;
  std::vector<int> row_starts;  // the first tab of each row, then the count
  Rect page;
};

// Lays the tabs out. `text_widths` are the texts' extents, `font_height`
// the font's ascent + descent, `client` the strip's client rectangle,
// `selected` the selected index. Without tabs the page rectangle is
// `previous_page`.
TabLayout LayoutTabs(const std::vector<int>& text_widths, int font_height, const Rect& client, int selected,
                     const Rect& previous_page = {});
// The tab a click selects: the first holding the point that is not the
// selected one, or -1.
int HitTab(const TabLayout& layout, int selected, int x, int y);

}  // namespace qv
