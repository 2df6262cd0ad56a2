/*
 * Limits lengths to +-kMaxLength before they narrow to int32_t.
 */
#include "layout/lengths.h"

#include "core/ceq.h"

#include <algorithm>
#include <cmath>

namespace qv::tpl {

int32_t trunc(double v) {
  // NaN would slip past both range checks below and make the cast undefined.
  if (!(v == v)) return 0;
  if (v >= kMaxLength) return kMaxLength;
  if (v <= -kMaxLength) return -kMaxLength;
  return static_cast<int32_t>(v);
}

int32_t nearest(double v) { return trunc(std::trunc(v + 0.5)); }

int32_t clamp(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, -kMaxLength, kMaxLength)); }

void move(ceq* child, int64_t dx, int64_t dy) {
  myrect& b = child->box;
  // Edges clamp separately, so a 10-wide box touching the right limit shrinks to 5 when moved 5
  // further.
  b.set(clamp(b.left + dx), clamp(b.top + dy), clamp(b.right + dx), clamp(b.bottom + dy));
}

}  // namespace qv::tpl
