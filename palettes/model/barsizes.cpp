/*
 * Works out how large toolbars and resizable bars are when docked or floating, and where their
 * contents go. Layout requests choose a stored size by dock side, taking the length along the dock
 * from the frame and the thickness from the bar. For resizable bars, the frame layout yields
 * rectangles that drive hit testing and start the edge tracker. When a drag ends, the tracker
 * passes its travel back into the stored docked sizes, so the next layout request picks up the new
 * thickness.
 */
#include "palettes/model/barsizes.h"

#include "palettes/model/geometry.h"

#include <algorithm>

namespace qv {

namespace {

constexpr int kDockSlack = 4;

// A docked bar keeps only its stored thickness: with a top width of 800 and no stretch, a top bar
// gets 804 by horz.cy. Floating ignores stretch and extents, and swaps width and height only when
// the caller allows turning.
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
  // The factor multiplies the finished extent, slack included: at 1.5, a width of 800 with slack 4
  // gives 1206.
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

// The shape, not the dock side, picks the orientation here, and a square counts as vertical. A
// docked 100 by 30 bar gives {8, 2, 96, 28}.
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

// Edge and border are added only across the bar, matching what FloatBarFrameLayout takes off
// again, so the docked client area is as thick as the floating one.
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

// Unlike length_in_x, this stores the clamped height, so a later commit_length returns it.
BarSize FloatBarSizes::length_in_y(int length) {
  floating.cy = std::max(length, min.cy);
  return floating;
}

BarSize FloatBarSizes::length_in_x(int length) const { return {std::max(length, min.cx), floating.cy}; }

// Adjusts the thickness for the current orientation only; a cancelled or floating drag leaves both
// as they were.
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
  // Growth is capped at frame_extent, but the minimum is applied last and wins. With a = 100, a
  // drag proposing 130 and frame_extent 20, the result is 120.
  const int size = std::max(m, std::min(a + frame_extent, proposed));
  if (horizontal) horz.cy = size;
  else vert.cx = size;
}

// The edge lies on the side facing the frame's interior, opposite the docked side. A floating bar
// is all client, and its other rectangles keep their defaults.
FloatBarFrame FloatBarFrameLayout(int w, int h, BarDock dock) {
  constexpr int g = FloatBarSizes::kGripper, e = FloatBarSizes::kEdge, b = FloatBarSizes::kBorder;
  FloatBarFrame f;
  f.client = {0, 0, w, h};
  if (dock == BarDock::Floating) return f;
  switch (dock) {
    case BarDock::Top:
      f.client = {g, b, w - b, h - e};
      f.edge = {0, h - e, w, h};
      break;
    case BarDock::Left:
      f.client = {b, g, w - e, h - b};
      f.edge = {w - e, 0, w, h};
      break;
    case BarDock::Right:
      f.client = {e, g, w - b, h - b};
      f.edge = {0, 0, e, h};
      break;
    case BarDock::Bottom:
      f.client = {g, e, w - b, h - b};
      f.edge = {0, 0, w, e};
      break;
    case BarDock::Floating: break;
  }
  // The gripper stands across the bar's length: down the left of a bar
  // docked at the top or bottom, along the top of one docked at a side.
  if (IsHorzDock(dock)) {
    // The gripper starts at 40, below both boxes, so they stay clear of it.
    f.gripper = {0, 40, g, h};
    f.close_box = {7, 10, 19, 22};
    f.float_box = {7, 23, 19, 35};
    f.grip_lines[0] = {10, 38, 13, h - 10};
    f.grip_lines[1] = {14, 38, 17, h - 10};
  } else {
    f.gripper = {0, 0, w - 40, g};
    f.close_box = {w - 21, 7, w - 10, 18};
    f.float_box = {w - 34, 7, w - 23, 18};
    f.grip_lines[0] = {10, 10, w - 38, 13};
    f.grip_lines[1] = {10, 14, w - 38, 17};
  }
  return f;
}

namespace {
// Right and bottom are exclusive, so rectangles that merely touch never both claim a point.
bool inside(const Rect& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }
}  // namespace

// Order settles overlaps: on a top bar the lower left corner lies in both gripper and edge, and
// reports Gripper.
BarHit FloatBarHitTest(const FloatBarFrame& f, BarDock dock, int x, int y) {
  if (dock == BarDock::Floating) return BarHit::None;
  if (inside(f.close_box, x, y)) return BarHit::Close;
  if (inside(f.float_box, x, y)) return BarHit::Float;
  if (inside(f.gripper, x, y)) return BarHit::Gripper;
  if (inside(f.edge, x, y)) return BarHit::Edge;
  if (inside(f.client, x, y)) return BarHit::Client;
  return BarHit::None;
}

void EdgeTracker::start(const FloatBarFrame& f, BarDock dock) {
  if (dock == BarDock::Floating || f.edge.empty()) return;
  rect_ = f.edge;
  dock_ = dock;
  // The start is the edge's centre, not the pressed point, so ending without a move gives zero
  // travel.
  start_x_ = (rect_.left + rect_.right) / 2;
  start_y_ = (rect_.top + rect_.bottom) / 2;
  if (!IsHorzDock(dock)) rect_.bottom -= 4;
  tracking_ = true;
}

void EdgeTracker::move(int x, int y) {
  if (!tracking_) return;
  // The tracker's centre line follows the pointer; the point is in window
  // coordinates, like the edge, so no client offset enters it.
  if (IsHorzDock(dock_)) {
    // Shifting by the distance from the centre keeps the thickness: an edge at 96 to 100 with y =
    // 120 moves by 22 to 118 to 122.
    const int d = y - (rect_.top + rect_.bottom) / 2;
    rect_.top += d;
    rect_.bottom += d;
  } else {
    const int d = x - (rect_.left + rect_.right) / 2;
    rect_.left += d;
    rect_.right += d;
  }
}

// True means a drag was in progress, even if it was cancelled; the flag is cleared first, so a
// second call returns false and changes nothing.
bool EdgeTracker::end(FloatBarSizes& sizes, int frame_extent, bool cancelled) {
  if (!tracking_) return false;
  tracking_ = false;
  const bool horizontal = IsHorzDock(dock_);
  const int start = horizontal ? start_y_ : start_x_;
  const int end = horizontal ? (rect_.top + rect_.bottom) / 2 : (rect_.left + rect_.right) / 2;
  sizes.end_tracking(dock_, start, end, frame_extent, cancelled);
  return true;
}

}  // namespace qv
