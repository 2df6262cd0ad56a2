// Rectangle arithmetic of the editing view's tree drawer: node boxes
// (myrect, edges as layout gives them), buffer rectangles (qv::Rect, right
// and bottom edges excluded) and nudges in device units. Internal to
// layout/.
#pragma once

#include "core/geometry.h"
#include "platform/appsettings.h"
#include "platform/region.h"

#include <algorithm>
#include <cstdint>

namespace qv::draw {

// A box wholly left, right, above or below the view (touching counts as
// inside).
inline bool outside(const myrect& r, const myrect& v) {
  return r.right < v.left || r.bottom < v.top || r.left > v.right || r.top > v.bottom;
}

// Every edge of r strictly between the opposite edges of p.
inline bool strictly_inside(const myrect& r, const myrect& p) {
  auto between = [](int32_t x, int32_t lo, int32_t hi) { return lo < x && x < hi; };
  return between(r.left, p.left, p.right) && between(r.right, p.left, p.right) && between(r.top, p.top, p.bottom) &&
         between(r.bottom, p.top, p.bottom);
}

inline myrect moved(myrect r, int32_t dx, int32_t dy) {
  r.offset(dx, dy);
  return r;
}

inline Rect moved(Rect r, int dx, int dy) { return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy}; }

inline Rect intersection(const Rect& p, const Rect& q) {
  const Rect r{std::max(p.left, q.left), std::max(p.top, q.top), std::min(p.right, q.right),
               std::min(p.bottom, q.bottom)};
  return r.empty() ? Rect{} : r;
}

// Whether two buffer rectangles share a pixel.
inline bool meets(const Rect& p, const Rect& q) {
  return p.left < q.right && q.left < p.right && p.top < q.bottom && q.top < p.bottom;
}

// The smallest rectangle holding both (an empty one adds nothing).
inline Rect bounding(const Rect& p, const Rect& q) {
  if (p.empty()) return q;
  if (q.empty()) return p;
  return {std::min(p.left, q.left), std::min(p.top, q.top), std::max(p.right, q.right), std::max(p.bottom, q.bottom)};
}

// One more pixel to the right and below: ink on a box's right and bottom
// edge.
inline myrect widened(myrect r) {
  r.right += 1;
  r.bottom += 1;
  return r;
}

// A nudge (1/32 point) in device units at a view rate.
inline int32_t nudge_units(int32_t rate, int32_t v) { return RoundToInt(rate / 3200.0 * v); }

}  // namespace qv::draw
