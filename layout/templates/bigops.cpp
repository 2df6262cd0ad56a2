// Layout of the large-operator templates: a sum, product or other big
// operator glyph before its body, with no limits, a lower limit or both
// limits beside it, or a lower limit or both limits under and over it. The
// body stands right of the operator, or right of a limit that would run
// into it. The limit steps here serve the integral templates too.
#include "core/ceq.h"
#include "core/ceqinfo.h"
#include "core/ceqn.h"
#include "core/spacings.h"
#include "layout/templates/frame.h"
#include "layout/templates/layouts.h"
#include "layout/templates/limits.h"

#include <algorithm>

namespace qv::tpl {

op_lengths::op_lengths(ceqn* d, float pts, bool rounds_lengths)
    : doc(d), points(pts), rounds(rounds_lengths), p1(trunc(d->scale_to_view(1.0f))) {
  // The axis of a line of this size: a - (a + d) / 2 of its ascent and
  // descent shares.
  const float S = d->scale_to_view(pts), p = d->get_spacing(kTextBaselineDisplacement).value;
  const float a = S * (100 - p) / 100, de = S * p / 100;
  axis = trunc(a - (a + de) * 0.5f);
}

void align_operator_and_body(ceqn* doc, ceq* node, const op_lengths& q, ceq* op, ceq* body) {
  measure_own_font(doc, node, false);
  if (body->kind == kNodeMultibox || alignment_mode(node) == kLimitsOnAxis)
    body->baseline = clamp(q.axis + half(top(body) + bottom(body)));
  if (base(op) <= base(body)) move(op, 0, base(body) - base(op));
  else move(body, 0, base(op) - base(body));
}

void place_body(ceq* node, ceq* body, int64_t x) {
  move(body, x, 0);
  set_box(node);
  node->baseline = clamp(top(body) + base(body));
  set_extent(node);
}

void limit_beside_lower(ceqn* doc, const op_lengths& q, ceq* op, ceq* lower, int64_t line) {
  move(lower, 0, ink_bottom(op) + q.p1 - line);
  const int64_t least = mid(doc, op) + q.p1;
  if (top(lower) < least) move(lower, 0, least - top(lower));
}

void limit_beside_upper(ceqn* doc, const op_lengths& q, ceq* op, ceq* upper, int64_t op_top) {
  move(upper, 0, op_top + q.p1 - mid(doc, upper));
  const int64_t most = mid(doc, op) - q.p1;
  if (bottom(upper) > most) move(upper, 0, most - bottom(upper));
}

void limit_under(ceq* op, ceq* lower, int32_t depth, int32_t gap) {
  move(lower, 0, ink_bottom(op) + std::max(int64_t(depth) - base(lower), int64_t(gap)));
}

void limit_over(ceq* op, ceq* body, ceq* upper, int32_t height, int32_t gap) {
  // G = max(ink bottom of the limit + gap, its baseline + height) - the
  // operator's ink top, counted from the limit's top.
  const int64_t G =
      std::max(int64_t(upper->extent.bottom) + gap, base(upper) + height) - ink_top(op);
  const int64_t y = top(upper) + G;
  if (y > 0) {
    move(body, 0, y);
    move(op, 0, y);
  } else {
    move(upper, 0, -y);
  }
}

namespace {

// The lengths of a large-operator layout: id 39 rounds its parameters,
// the others truncate them.
op_lengths lengths_of(ceqn* doc, const ceq* node) {
  return op_lengths(doc, level_points(doc, node->effective_size_level()), node->id == kTemplateOpUnderOverBox);
}

}  // namespace

void layout_op_box(ceqn* doc, ceq* node) {
  ceq* c[2];
  if (!fetch(node, {holds::box, holds::any}, c)) return;
  ceq *body = c[0], *op = c[1];
  const op_lengths q = lengths_of(doc, node);
  align_operator_and_body(doc, node, q, op, body);
  place_body(node, body, right(op) + q.view(kSumLargeOperatorGap));
}

void layout_op_sub_box(ceqn* doc, ceq* node) {
  ceq* c[3];
  if (!fetch(node, {holds::box, holds::box, holds::any}, c)) return;
  ceq *body = c[0], *lower = c[1], *op = c[2];
  const op_lengths q = lengths_of(doc, node);
  align_operator_and_body(doc, node, q, op, body);
  limit_beside_lower(doc, q, op, lower, base(lower));
  move(lower, right(op) + q.p1, 0);
  // A limit that reaches up beside the body's ink pushes the body right.
  const int64_t gap = q.view(kSumLargeOperatorGap);
  place_body(node, body, (top(lower) <= ink_bottom(body) ? right(lower) : right(op)) + gap);
}

void layout_op_sub_super_box(ceqn* doc, ceq* node) {
  ceq* c[4];
  if (!fetch(node, {holds::box, holds::box, holds::box, holds::any}, c)) return;
  ceq *body = c[0], *lower = c[1], *upper = c[2], *op = c[3];
  const op_lengths q = lengths_of(doc, node);
  align_operator_and_body(doc, node, q, op, body);
  limit_beside_upper(doc, q, op, upper, ink_top(op));
  limit_beside_lower(doc, q, op, lower, base(lower));
  if (top(upper) < 0) {
    const int64_t dy = -top(upper);
    for (ceq* n : {op, body, lower, upper}) move(n, 0, dy);
  }
  for (ceq* n : {upper, lower}) move(n, right(op) + q.p1, 0);
  const int64_t gap = q.view(kSumLargeOperatorGap);
  const bool limits_reach = top(lower) <= ink_bottom(body) || ink_bottom(upper) >= top(body);
  place_body(node, body, (limits_reach ? std::max(right(lower), right(upper)) : right(op)) + gap);
}

void layout_op_under_box(ceqn* doc, ceq* node) {
  ceq* c[3];
  if (!fetch(node, {holds::box, holds::box, holds::any}, c)) return;
  ceq *body = c[0], *lower = c[1], *op = c[2];
  const op_lengths q = lengths_of(doc, node);
  align_operator_and_body(doc, node, q, op, body);
  limit_under(op, lower, q.view_full(kSumUnderBoxDepth), q.view_full(kLimitMinimumGap));
  move(lower, half(width(op) - width(lower)), 0);
  if (left(lower) < 0) {
    const int64_t dx = -left(lower);
    move(op, dx, 0);
    move(lower, dx, 0);
  }
  // The body clears a limit wider than the operator only where the limit
  // reaches up beside it.
  const int64_t gap = q.view(kSumLargeOperatorGap);
  const bool clear = right(op) > right(lower) || top(lower) > ink_bottom(body);
  place_body(node, body, (clear ? right(op) : right(lower)) + gap);
}

void layout_op_under_over_box(ceqn* doc, ceq* node) {
  ceq* c[4];
  if (!fetch(node, {holds::box, holds::box, holds::box, holds::any}, c)) return;
  ceq *body = c[0], *lower = c[1], *upper = c[2], *op = c[3];
  const op_lengths q = lengths_of(doc, node);
  align_operator_and_body(doc, node, q, op, body);
  const int32_t gap12 = q.view_full(kLimitMinimumGap);
  limit_over(op, body, upper, q.view_full(kSumOverBoxHeight), gap12);
  limit_under(op, lower, q.view_full(kSumUnderBoxDepth), gap12);
  move(lower, half(width(op)) - half(width(lower)), 0);
  move(upper, half(width(op)) - half(width(upper)), 0);
  const int64_t m = std::min(left(lower), left(upper));
  if (m < 0)
    for (ceq* n : {op, lower, upper}) move(n, -m, 0);
  int64_t x = right(op);
  if (ink_bottom(upper) > top(body)) x = std::max(x, right(upper));
  if (top(lower) < ink_bottom(body)) x = std::max(x, right(lower));
  place_body(node, body, x + q.view(kSumLargeOperatorGap));
}

}  // namespace qv::tpl
