// Saturating layout lengths: what the template layouts and the stretchy
// symbols they size turn settings and measured sizes into.
//
// Settings come from files, so every float that becomes a layout length
// saturates at +-kMaxLength (NaN gives 0): no setting can make a
// conversion or a later sum of lengths undefined.
#pragma once

#include "layout/layoututil.h"

#include <cstdint>

class ceq;

namespace qv::tpl {

// The longest length a template layout stores, in layout units (about two
// kilometres at the finest view rate): sums of a few such lengths stay far
// inside the int range.
constexpr int32_t kMaxLength = 1 << 26;

// Saturating conversions of a length to layout units: toward zero, and to
// the nearest unit with halves rounded up (-4.5 gives -4).
int32_t trunc(double v);
int32_t nearest(double v);
// An int sum kept inside +-kMaxLength.
int32_t clamp(int64_t v);

// The font size in points of a size level (levels outside 0-10 read level
// 0; 8 and 9 read 3 and 4).
using qv::lay::level_points;

// Moves a child by (dx, dy); its edges stay inside +-kMaxLength.
void move(ceq* child, int64_t dx, int64_t dy);

}  // namespace qv::tpl
