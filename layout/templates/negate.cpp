// Layout of the strike-through template: a slash, backslash, cross, or
// single or double horizontal or vertical line through a box, sized by the
// template itself from the overhangs and the through-line thickness.
#include "core/ceq.h"
#include "core/ceqn.h"
#include "core/spacings.h"
#include "layout/symbols/stretch.h"
#include "layout/templates/frame.h"
#include "layout/templates/layouts.h"

#include <algorithm>
#include <cstdlib>

namespace qv::tpl {

namespace {

// The narrower (lower) of the two moves right (down) by half the
// difference, rounded.
void centre(ceq* box, ceq* stroke, bool vertical) {
  const int64_t b = vertical ? box->box.height() : box->box.width();
  const int64_t k = vertical ? stroke->box.height() : stroke->box.width();
  if (b == k) return;
  const int32_t d = nearest(std::llabs(b - k) * 0.5);
  ceq* n = b > k ? stroke : box;
  if (vertical) move(n, 0, d);
  else move(n, d, 0);
}

// Both share a baseline: whichever is higher moves down.
void align_baselines(ceq* box, ceq* stroke) {
  if (stroke->baseline > box->baseline) move(box, 0, int64_t(stroke->baseline) - box->baseline);
  else move(stroke, 0, int64_t(box->baseline) - stroke->baseline);
}

}  // namespace

void layout_negate(ceqn* doc, ceq* node) {
  ceq* c[2];
  if (!fetch(node, {holds::box, holds::symbol}, c)) return;
  ceq *box = c[0], *stroke = c[1];
  const frame f(doc, node);
  // The stroke: "Through line thickness", a bold one thicker by its
  // percentage; below two units it is one.
  float t = f.v(kNotThroughLineThickness);
  if (doc->get_style_bits(stroke) & kBitsBold) t *= f.p(kFenceBoldLineThicknessAdjustment) + 1;
  const int32_t T = nearest(t) >= 2 ? nearest(t) : 1;
  const float side = f.v(kNotSideOverhang), above = f.v(kNotTopOverhang), below = f.v(kNotBottomOverhang);
  const float one = f.view(1.0f);
  const int32_t across = std::max(1, nearest(box->box.width() + 2 * side));
  const int32_t through = std::max(1, nearest(box->box.height() + above + below));
  // A slanted or upright stroke reaches the top overhang above the box.
  auto upright_base = [&] { return nearest(box->box.top + above + box->baseline); };

  stroke->box.set(0, 0, 0, 0);
  switch (stroke->id) {
    case kVariableSlash: case kVariableBackslash: case kVariableCross:
    case kVariableVerticalLine: case kVariableVerticalDoubleLine: {
      const int32_t wide = stroke->id == kVariableVerticalLine         ? T
                           : stroke->id == kVariableVerticalDoubleLine ? trunc(2.0 * T + one)
                                                                        : across;
      stroke->box.set(0, 0, wide, through);
      stroke->baseline = upright_base();
      align_baselines(box, stroke);
      centre(box, stroke, false);
      break;
    }
    case kVariableHorizontalLine: case kVariableHorizontalDoubleLine:
      stroke->box.set(0, 0, across, stroke->id == kVariableHorizontalLine ? T : trunc(2.0 * T + one));
      stroke->baseline = clamp(int64_t(box->baseline) + box->box.top);
      centre(box, stroke, false);
      centre(box, stroke, true);
      break;
    default: break;
  }
  stroke->extent = stroke->box;
  qv::sym::set_stroke_thickness(stroke, T);

  set_box(node);
  node->baseline = clamp(int64_t(box->baseline) + box->box.top);
  set_extent(node);
}

}  // namespace qv::tpl
