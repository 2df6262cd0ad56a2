// Small quantities every element layout shares: truncation and rounding of
// layout lengths, the font size of a line in points, the ascent and descent
// shares of a line, and signed rectangle sizes.
#pragma once

#include "core/ceq.h"
#include "core/ceqn.h"
#include "core/spacings.h"
#include "platform/appsettings.h"

#include <cstdint>

namespace qv::lay {

// Float to layout units, toward zero; values beyond the int range saturate
// so that a wild setting cannot make the conversion undefined.
inline int32_t trunc(double v) {
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(v);
}
inline int32_t round(double v) { return RoundToInt(v); }

// The longest length a layout keeps where lengths from a file add up (about
// two kilometres at the finest view rate): sums of a few such lengths stay
// far inside the int range, and no view can show more.
constexpr int32_t kMaxLength = 1 << 26;
// A sum of lengths, computed in 64 bits, kept inside +-kMaxLength.
inline int32_t clamp_length(int64_t v) {
  return static_cast<int32_t>(v < -kMaxLength ? -kMaxLength : v > kMaxLength ? kMaxLength : v);
}
// Moves a rectangle by (dx, dy); its edges stay inside +-kMaxLength.
inline void shift(myrect& r, int64_t dx, int64_t dy) {
  r.set(clamp_length(r.left + dx), clamp_length(r.top + dy), clamp_length(r.right + dx), clamp_length(r.bottom + dy));
}

// Signed sizes: a negative space has its right edge left of its left edge.
inline int32_t w(const myrect& r) { return r.right - r.left; }
inline int32_t h(const myrect& r) { return r.bottom - r.top; }

// Moves a rectangle so that its top-left corner lies at (x, y).
inline void move_to(myrect& r, int32_t x, int32_t y) { r.offset(x - r.left, y - r.top); }

// a / b, or `fallback` when b is 0: every division by a measured or stored
// value goes through here.
inline double div(double a, double b, double fallback = 0.0) { return b != 0 ? a / b : fallback; }

// The font size in points of a size level (8 and 9 fold onto 3 and 4).
inline float level_points(ceqn* doc, int32_t level) {
  if (level < 0 || level >= kLevelCount) level = kLevelFull;
  return length_in_points(doc->get_size(level), doc->full_size_points());
}

// The size in points of the line a node stands in: its parent's size level,
// or the node's own when it has no parent.
inline float line_points(ceqn* doc, const ceq* node) {
  const ceq* p = node->parent ? node->parent : node;
  return level_points(doc, p->effective_size_level());
}

// Layout parameter `index` as a view length at a font size in points.
inline float param_view(ceqn* doc, int32_t index, float points) {
  return doc->length_to_view(doc->get_spacing(index), points);
}

// The descent share of a line (per cent).
inline float descent_percent(ceqn* doc) { return doc->get_spacing(kTextBaselineDisplacement).value; }

// Ascent and descent shares of a line of `points` at the view rate, as
// floats and truncated.
struct shares {
  float ascent = 0;
  float descent = 0;
};
inline shares line_shares(ceqn* doc, float points) {
  const float view = doc->scale_to_view(points);
  const float p98 = descent_percent(doc);
  return {view * (100 - p98) / 100, view * p98 / 100};
}

// The axis offset of a line: how far the math axis lies above the baseline.
inline int32_t axis_offset(ceqn* doc, float points) {
  const shares s = line_shares(doc, points);
  const int32_t a = trunc(s.ascent), d = trunc(s.descent);
  return a - (a + d) / 2;
}

// From one integral sign to the next in a double or triple integral. A
// sign whose ink stands inside its advance with room on both sides repeats
// at its ink width: its side bearings space it from its neighbours, and
// kept between the signs they set the signs far apart. A sign whose ink
// reaches past its advance is drawn to repeat at its advance.
inline int32_t integral_sign_step(const mychar& g) {
  const int32_t ink = g.box.right - g.box.left;
  const int32_t right_bearing = g.advance - g.left_bearing - ink;
  return g.left_bearing > 0 && right_bearing > 0 ? ink : g.advance;
}

inline bool has_flags(const ceq* n, uint32_t bits) { return (n->flags & bits) != 0; }

// Laid out and not forced: the node's box, extent and baseline are those of
// the last layout.
inline bool is_clean(const ceq* n) {
  return (n->flags & kCeqLaidOut) && !(n->flags & (kCeqForce | kCeqNew));
}

}  // namespace qv::lay
