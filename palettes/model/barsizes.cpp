#include "palettes/model/barsizes.h"

#include "palettes/model/geometry.h"

#include <algorithm>

namespace qv {

namespace {

constexpr int kDockSlack = 4;

BarSize docked_or_floating(const BarSize& horz, const BarSize& vert, const BarSize& floating, const LayoutAsk& ask,
                           bool turn_floating) {
  const int a = ask.stretch ? kStretchExtent : ask.extents.top_width + kDockSlack;
  const int b = ask.stretch ? kStretchExtent : ask.extents.left_height + kDockSlack;
  if (ask.dock == BarDock::Floating) {
    if (!ask.horz && turn_floating) return {floating.cy, floating.cx};
    return floating;
  }
  if (IsHorzDock(ask.dock)) return {a, horz.cy};
  return {vert.cx, b};
}

}  // namespace

BarSize OccupiedBarSizes::fixed_layout(const LayoutAsk& ask) const {
  return docked_or_floating(horz, vert, floating, ask, true);
}

BarSize PaletteBarLayout(PaletteBarKind kind, const OccupiedBarSizes& s, int zoom, const LayoutAsk& ask) {
  const double f = zoom_factor(zoom);
  // The stretch extent and the slack added to the dock bars differ per bar.
  int stretch = 32000, slack = kDockSlack;
  if (kind == PaletteBarKind::Template) stretch = kStretchExtent;
  if (kind == PaletteBarKind::Symbol) slack = 0;
  const int a = ask.stretch ? stretch : ask.extents.top_width + slack;
  const int b = ask.stretch ? stretch : ask.extents.left_height + slack;
  if (ask.dock == BarDock::Floating) {
    if (ask.horz) return {zoom_nearest(f * s.floating.cx), zoom_nearest(f * s.floating.cy)};
    return {zoom_nearest(f * s.floating.cy), zoom_nearest(f * s.floating.cx)};
  }
  if (IsHorzDock(ask.dock)) return {zoom_nearest(f * a), zoom_nearest(f * s.horz.cy)};
  return {zoom_nearest(f * s.vert.cx), zoom_nearest(f * b)};
}

Rect PlacePalette(int cx, int cy, bool floating) {
  if (cx == 0 || cy == 0) return {};
  const int x0 = floating ? 4 : 8, d = floating ? 0 : 4;
  if (cy < cx) return {x0, 2, x0 + cx - d - 8, 2 + cy - 4};
  return {2, x0, 2 + cx - 4, x0 + cy - d - 12};
}

Rect PlaceTabStrip(int cx, int cy, BarDock dock) {
  const bool floating = dock == BarDock::Floating;
  const int x0 = floating ? 4 : 8, d = floating ? 0 : 4;
  if (floating || IsHorzDock(dock)) return {x0, 2, x0 + cx - d - 4, 2 + cy - 4};
  return {2, x0, 2 + cx - 4, x0 + cy - d - 4};
}

void FloatBarSizes::create(int w, int h) {
  horz = {w, kEdge + kBorder + h};
  vert = {kEdge + kBorder + w, h};
  floating = {w, h};
  created = true;
}

BarSize FloatBarSizes::fixed_layout(const LayoutAsk& ask) const {
  return docked_or_floating(horz, vert, floating, ask, false);
}

BarSize FloatBarSizes::commit_length(int length) {
  floating.cx = length;
  return {length, floating.cy};
}

BarSize FloatBarSizes::length_in_y(int length) {
  floating.cy = std::max(length, min.cy);
  return floating;
}

BarSize FloatBarSizes::length_in_x(int length) const { return {std::max(length, min.cx), floating.cy}; }

void FloatBarSizes::end_tracking(BarDock dock, int start, int end, int frame_extent, bool cancelled) {
  if (cancelled || dock == BarDock::Floating) return;
  const bool horizontal = IsHorzDock(dock);
  const int a = horizontal ? horz.cy : vert.cx;
  const int m = horizontal ? min.cy : min.cx;
  // The tracker's move towards the inside of the bar.
  int proposed = a;
  switch (dock) {
    case BarDock::Top: case BarDock::Left: proposed = a + (end - start); break;
    case BarDock::Bottom: case BarDock::Right: proposed = a + (start - end); break;
    case BarDock::Floating: break;
  }
  const int size = std::max(m, std::min(a + frame_extent, proposed));
  if (horizontal) horz.cy = size;
  else vert.cx = size;
}

}  // namespace qv
