// What the templates that set limits around an operator share: the large
// operators with a body, the integrals and the operator boxes. The
// lengths of one layout, the edges of a child where it stands now, and the
// four limit steps (beside and under the operator, below and above).
// Internal to layout/templates.
#pragma once

#include "core/ceq.h"
#include "core/ceqn.h"
#include "layout/lengths.h"
#include "layout/templates/frame.h"

#include <cstdint>

namespace qv::tpl {

// The lengths of one layout at a font size of `points`: layout parameters
// as view lengths truncated (or rounded, for the one kind that rounds
// them), one point, and the height of the math axis above the baseline.
struct op_lengths {
  op_lengths(ceqn* doc, float points, bool rounds);
  // Parameter `index` at the layout's size, and at the full size.
  int32_t view(int32_t index) const { return of(at(index, points)); }
  int32_t view_full(int32_t index) const { return of(at(index, doc->full_size_points())); }

  ceqn* doc;
  float points;
  bool rounds;
  int32_t p1;    // one point
  int32_t axis;  // a - (a + d) / 2 of the line's ascent and descent shares

 private:
  float at(int32_t index, float size) const { return doc->length_to_view(doc->get_spacing(index), size); }
  int32_t of(float v) const { return rounds ? nearest(v) : trunc(v); }
};

// Edges of a child where it stands now: its box, and its ink from the
// extent (in the child's own coordinates).
inline int64_t top(const ceq* x) { return x->box.top; }
inline int64_t bottom(const ceq* x) { return x->box.bottom; }
inline int64_t left(const ceq* x) { return x->box.left; }
inline int64_t right(const ceq* x) { return x->box.right; }
inline int64_t width(const ceq* x) { return x->box.width(); }
inline int64_t base(const ceq* x) { return x->baseline; }
inline int64_t ink_top(const ceq* x) { return int64_t(x->box.top) + x->extent.top; }
inline int64_t ink_bottom(const ceq* x) { return int64_t(x->box.top) + x->extent.bottom; }
inline int64_t half(int64_t n) { return n / 2; }
// The vertical centre the layouts place limits against.
inline int64_t mid(ceqn* doc, ceq* x) { return doc->get_node_vcenter(x); }

// The steps that start the layouts of the large operators and the
// integrals: measure the template's own font; centre a multi-line body (or
// any body with the position on the axis) on the math axis; then share the
// operator's and the body's baselines, moving down whichever is higher.
void align_operator_and_body(ceqn* doc, ceq* node, const op_lengths& q, ceq* op, ceq* body);
// The end: the body moved right to `x`, the template's box, its baseline
// on the body's and its extent.
void place_body(ceq* node, ceq* body, int64_t x);

// L1: a lower limit beside the operator, the line at `line` in it (its
// baseline, or the first line's baseline of an operator box's limit) a
// point below the operator's ink, its top no higher than a point below the
// operator's centre.
void limit_beside_lower(ceqn* doc, const op_lengths& q, ceq* op, ceq* lower, int64_t line);
// L2: an upper limit beside the operator, its centre a point below
// `op_top` (the operator's ink top, or an operator box's top), its bottom
// no lower than a point above the operator's centre.
void limit_beside_upper(ceqn* doc, const op_lengths& q, ceq* op, ceq* upper, int64_t op_top);
// L3: a lower limit under the operator, its baseline `depth` below the
// operator's ink and its top at least `gap` below it.
void limit_under(ceq* op, ceq* lower, int32_t depth, int32_t gap);
// L4: an upper limit over the operator, the operator's ink top `height`
// below the limit's baseline and at least `gap` below its ink. When the
// operator would have to rise above the template's top, the operator and
// the body move down instead.
void limit_over(ceq* op, ceq* body, ceq* upper, int32_t height, int32_t gap);

}  // namespace qv::tpl
