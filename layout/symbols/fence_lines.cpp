// Sizing of the line-drawn fences: the angle brackets and the single,
// double and triple vertical lines. They carry no glyph record.
#include "core/ceq.h"
#include "core/ceqn.h"
#include "core/spacings.h"
#include "layout/lengths.h"
#include "layout/symbols/families.h"
#include "layout/symbols/fence_common.h"

#include <algorithm>

namespace qv::sym {

using qv::tpl::nearest;
using qv::tpl::trunc;

// Both angles: the right one is sized exactly as the left one.
void stretch_angle(ceqn* doc, ceq* symbol, ceq* content) {
  if (!doc || !symbol || !symbol->parent || !content) return;
  const fence_quantities q = fence_setup(doc, symbol, content, kFenceOverhangAdjustment);
  // The fixed mode sums its steps unrounded.
  const int64_t h = q.mode == kFenceBaselineFixed ? trunc(q.F + 2.0f * q.g + q.A * q.u) : fence_height(q);
  const int32_t H = at_least_m(q, h);
  set_fence_box(symbol, 0, H);
  set_fence_baseline(doc, symbol, content, q, H, base_rule::common);
  int32_t width = nearest(q.F / 4);
  if (q.mode != kFenceBaselineFixed) width = std::max(width, q.Ee / 7);
  set_fence_box(symbol, width, H);
}

// The bars have a gap of their own (with no least value), a thickness from
// the line thickness, and heights summed as reals and truncated once.
void stretch_vertical_lines(ceqn* doc, ceq* symbol, ceq* content) {
  if (!doc || !symbol || !symbol->parent || !content) return;
  const fence_quantities q = fence_setup(doc, symbol, content, kFenceLineHeightAdjustment);
  const float steps = q.A * q.u;
  const float gaps = 2.0f * q.g + steps;
  int64_t h;
  switch (q.mode) {
    case kFenceBaselineBalanced: h = trunc(q.Hc + gaps); break;
    case kFenceBaselineAdjusted:
    case kFenceCenterAdjusted: h = trunc(q.Eb + gaps); break;
    case kFenceBaselineSemiFixed:
    case kFenceCenterSemiFixed: {
      int32_t X = 0;
      if (q.u > 0) X = std::max(0, trunc(trunc((q.Ee - q.F) / q.u) * q.u));
      h = trunc(trunc(q.F) + gaps + X);
      break;
    }
    // The fixed mode: the height every other fence takes in it.
    default: h = fence_height(q); break;
  }
  const int32_t H = at_least_m(q, h);
  set_fence_box(symbol, 0, H);
  if (q.mode == kFenceBaselineAdjusted) symbol->baseline = trunc(steps / 2 + q.Bc + q.g);
  else set_fence_baseline(doc, symbol, content, q, H, base_rule::common);

  float T0 = doc->length_to_view(doc->get_spacing(kFenceLineThickness), q.fs);
  if (symbol->id == kVariableVerticalLine) T0 = static_cast<float>(trunc(T0));
  if (doc->get_style_bits(symbol) & kBitsBold)
    T0 *= 1 + doc->get_spacing(kFenceBoldLineThicknessAdjustment).value / 100;
  int32_t th = nearest(T0);
  if (th <= 1) th = 1;
  const float P = doc->scale_to_view(1.0f);
  int32_t width = th;
  if (symbol->id == kVariableVerticalDoubleLine) width = trunc(2.0f * th + P);
  else if (symbol->id == kVariableVerticalTripleLine) width = trunc(3.0f * th + 2 * P);
  set_fence_box(symbol, width, H);
}

}  // namespace qv::sym
