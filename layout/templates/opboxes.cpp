// Layout of the operator-box templates: an operator the user types into a
// box of its own, with limits beside it as scripts or under and over it.
// The limit distances scale with the operator box's size, and every kind
// puts the middle of the template's font on the operator box's middle.
#include "core/ceq.h"
#include "core/ceqn.h"
#include "core/spacings.h"
#include "layout/templates/frame.h"
#include "layout/templates/layouts.h"
#include "layout/templates/limits.h"

#include <algorithm>
#include <initializer_list>

namespace qv::tpl {

namespace {

op_lengths lengths_of(ceqn* doc, const ceq* op) {
  return op_lengths(doc, level_points(doc, op->effective_size_level()), false);
}

// The least clearance between a limit and the operator: "Minimum gap", at
// least one unit.
int32_t least_gap(const op_lengths& q) { return std::max(1, q.view(kLimitMinimumGap)); }

// A lower limit of several lines is placed by its first line's baseline.
int64_t limit_base(const ceq* lower) {
  if (lower->kind == kNodeMultibox && lower->child) return int64_t(lower->child->box.top) + lower->child->baseline;
  return base(lower);
}

// The limits beside the operator box as scripts: the subscript by its
// (first line's) baseline, the superscript against the box's top.
void subscript(ceqn* doc, const op_lengths& q, ceq* op, ceq* lower) {
  limit_beside_lower(doc, q, op, lower, limit_base(lower));
}
void superscript(ceqn* doc, const op_lengths& q, ceq* op, ceq* upper) {
  limit_beside_upper(doc, q, op, upper, top(op));
}

// The lower limit's baseline "Limit depth" below the operator's, its top
// at least the gap below the operator's ink.
void under(const op_lengths& q, ceq* op, ceq* lower) {
  move(lower, 0,
       top(op) + std::max(base(op) - limit_base(lower) + q.view(kLimitDepth), int64_t(op->extent.bottom) + least_gap(q)));
}

// The operator's baseline "Limit height" below the upper limit's, its top
// at least the gap below the limit's ink.
void over(const op_lengths& q, ceq* op, ceq* upper) {
  move(op, 0,
       top(upper) + std::max(int64_t(upper->extent.bottom) + least_gap(q), base(upper) - base(op) + q.view(kLimitHeight)));
}

// The narrower of two moves right by half the difference.
void centre_pair(ceq* a, ceq* b) {
  if (width(b) <= width(a)) move(b, half(width(a) - width(b)), 0);
  else move(a, half(width(b) - width(a)), 0);
}

// The box, the baseline with the template font's middle on the operator
// box's middle, the extent.
void finish(ceq* node, ceq* op) {
  set_box(node);
  node->baseline = center_base(node, op->box);
  set_extent(node);
}

void shift_down_to_top(ceq* upper, std::initializer_list<ceq*> all) {
  if (top(upper) >= 0) return;
  const int64_t dy = -top(upper);
  for (ceq* n : all) move(n, 0, dy);
}

}  // namespace

void layout_op_sub_super(ceqn* doc, ceq* node) {
  ceq* c[3];
  if (!fetch(node, {holds::box, holds::box, holds::box}, c)) return;
  ceq *op = c[0], *lower = c[1], *upper = c[2];
  const op_lengths q = lengths_of(doc, op);
  measure_own_font(doc, node, false);
  for (ceq* n : {upper, lower}) move(n, right(op) + q.p1, 0);
  superscript(doc, q, op, upper);
  subscript(doc, q, op, lower);
  shift_down_to_top(upper, {op, lower, upper});
  finish(node, op);
}

void layout_op_sub(ceqn* doc, ceq* node) {
  ceq* c[2];
  if (!fetch(node, {holds::box, holds::box}, c)) return;
  ceq *op = c[0], *lower = c[1];
  const op_lengths q = lengths_of(doc, op);
  measure_own_font(doc, node, false);
  move(lower, right(op) + q.p1, 0);
  subscript(doc, q, op, lower);
  finish(node, op);
}

void layout_op_super(ceqn* doc, ceq* node) {
  ceq* c[2];
  if (!fetch(node, {holds::box, holds::box}, c)) return;
  ceq *op = c[0], *upper = c[1];
  const op_lengths q = lengths_of(doc, op);
  measure_own_font(doc, node, false);
  move(upper, right(op) + q.p1, 0);
  superscript(doc, q, op, upper);
  shift_down_to_top(upper, {op, upper});
  finish(node, op);
}

void layout_op_under_over(ceqn* doc, ceq* node) {
  ceq* c[3];
  if (!fetch(node, {holds::box, holds::box, holds::box}, c)) return;
  ceq *op = c[0], *lower = c[1], *upper = c[2];
  const op_lengths q = lengths_of(doc, op);
  measure_own_font(doc, node, false);
  over(q, op, upper);
  under(q, op, lower);
  // Centred on the widest of the three.
  if (width(upper) <= width(op) && width(lower) <= width(op)) {
    centre_pair(op, upper);
    centre_pair(op, lower);
  } else if (width(lower) <= width(upper)) {
    centre_pair(upper, op);
    centre_pair(upper, lower);
  } else {
    centre_pair(lower, upper);
    centre_pair(lower, op);
  }
  finish(node, op);
}

void layout_op_under(ceqn* doc, ceq* node) {
  ceq* c[2];
  if (!fetch(node, {holds::box, holds::box}, c)) return;
  ceq *op = c[0], *lower = c[1];
  const op_lengths q = lengths_of(doc, op);
  measure_own_font(doc, node, false);
  under(q, op, lower);
  centre_pair(op, lower);
  finish(node, op);
}

void layout_op_over(ceqn* doc, ceq* node) {
  ceq* c[2];
  if (!fetch(node, {holds::box, holds::box}, c)) return;
  ceq *op = c[0], *upper = c[1];
  const op_lengths q = lengths_of(doc, op);
  measure_own_font(doc, node, false);
  over(q, op, upper);
  centre_pair(op, upper);
  finish(node, op);
}

}  // namespace qv::tpl
