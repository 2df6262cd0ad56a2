// Layout of the fraction templates: the built-up fraction with a bar
// (also at script size), the small diagonal fraction and the in-line slash
// fraction.
#include "core/ceq.h"
#include "core/ceqinfo.h"
#include "core/ceqn.h"
#include "core/spacings.h"
#include "layout/symbols/stretch.h"
#include "layout/templates/frame.h"
#include "layout/templates/layouts.h"

#include <algorithm>

namespace qv::tpl {

namespace {

// The rule thickness: the bar thickness, or the thinner one in script
// fractions, in script lines and anywhere inside another fraction (a
// fraction stands in a box of the outer one, so its parent alone does not
// tell); bold symbols thicker by a percentage.
int32_t thickness_index(ceqn* doc, const ceq* node) {
  return line_thickness_index(node) == kFractSubBarThickness ? kFractSubBarThickness
                                                              : doc->nested_line_thickness_index(node);
}

int32_t rule_thickness(const frame& f, const ceq* node, const ceq* symbol, bool bold_adjusts) {
  float th = f.v(thickness_index(f.doc, node));
  if (bold_adjusts) {
    if (f.doc->get_style_bits(symbol) & kBitsBold) th *= 1 + f.p(kFenceBoldLineThicknessAdjustment);
    const int32_t r = nearest(th);
    return r > 1 ? r : 1;
  }
  const int32_t r = trunc(th);
  return r > 1 ? r : 1;
}

// x / slope, where a zero ascent (a font that could not be measured) gives
// an upright stroke instead of a division by zero.
struct slope {
  float s = 0;
  float over(float x) const { return s != 0 ? x / s : 0.0f; }
};

}  // namespace

// The upper box is the numerator, the lower box the denominator.
void layout_vertical_fraction(ceqn* doc, ceq* node) {
  ceq* c[3];
  if (!fetch(node, {holds::box, holds::box, holds::symbol}, c)) return;
  ceq *den = c[0], *num = c[1], *bar = c[2];
  const frame f(doc, node);
  const int32_t nh = trunc(f.v_at(kFractNumeratorHeight, level_points(doc, num->effective_size_level())));
  const int32_t dd = trunc(f.v_at(kFractDenominatorDepth, level_points(doc, den->effective_size_level())));
  const int32_t ov = trunc(f.v(kFractBarOverhang));
  const int32_t th = rule_thickness(f, node, bar, true);
  const int32_t gap = std::max(0, trunc(f.v(kFractMinimumGapToBar)));
  measure_own_font(doc, node, true);

  // The bar is any of the rules (single, double, triple, transparent) by its
  // id; an id without a rule stretch keeps its box.
  qv::sym::stretch_rule(doc, bar, clamp(int64_t(std::max(num->box.width(), den->box.width())) + 2 * int64_t(ov)), th);
  bar->extent.set(0, 0, bar->box.width(), bar->box.height());
  qv::sym::set_stroke_thickness(bar, th);

  for (ceq* b : {num, den}) move(b, (int64_t(bar->box.width()) - b->box.width()) / 2, 0);

  int32_t lb = num->baseline;
  if (num->kind == kNodeMultibox && num->child) lb = last_sibling(num->child)->baseline;
  const int64_t X = std::max<int64_t>(nh, int64_t(num->extent.bottom) - lb + gap);
  move(bar, 0, lb + X);

  const float asc = f.fsv * (100 - f.number(kTextBaselineDisplacement)) / 100;
  const float desc = f.fsv * f.p(kTextBaselineDisplacement);
  const int64_t Y = std::max<int64_t>(int64_t(dd) - trunc(asc), int64_t(gap) - den->extent.top);
  move(den, 0, bar->box.bottom + Y);

  set_box(node);
  switch (alignment_mode(node)) {
    case kValignCenter: node->baseline = center_base(node, node->box); break;
    case kValignBottom: node->baseline = bottom_base(den, node->box.top); break;
    default:
      node->baseline = clamp((int64_t(bar->box.top) + bar->box.bottom) / 2 + trunc(asc - (asc + desc) * 0.5f));
      break;
  }
  set_extent(node);
}

// The numerator up left, the denominator down right, and a slash of slope
// (a + d) / a of the template's font between them.
void layout_diagonal_fraction(ceqn* doc, ceq* node) {
  ceq* c[3];
  if (!fetch(node, {holds::box, holds::box, holds::symbol}, c)) return;
  ceq *num = c[0], *den = c[1], *stroke = c[2];
  const frame f(doc, node);
  const int32_t gap = trunc(f.v(kFractSlashGap));
  float t = f.v(doc->nested_line_thickness_index(node));
  if (doc->get_style_bits(stroke) & kBitsBold) t *= 1 + f.p(kFenceBoldLineThicknessAdjustment);
  const int32_t th = nearest(t) > 1 ? nearest(t) : 1;
  measure_own_font(doc, node, false);
  const int32_t a = node->glyph->ascent, d = node->glyph->descent;

  // Yb = numerator ink bottom + 1: where the slash crosses the gap.
  const int64_t Yb = int64_t(num->box.top) + num->extent.bottom + 1;
  move(den, int64_t(num->box.right) + 2 * int64_t(gap) + th, Yb);
  // The slash runs along slope R through (X1, Yb), from the top down to the
  // denominator's ink bottom.
  const slope r{a != 0 ? float(a + d) / a : 0.0f};
  const float X1 = static_cast<float>(int64_t(num->box.right) + gap + 1);
  const int32_t bottom = clamp(int64_t(den->box.top) + den->extent.bottom);
  stroke->box.set(trunc(X1 - r.over(static_cast<float>(bottom - Yb))), 0,
                  trunc(X1 + r.over(static_cast<float>(Yb)) + th), bottom);
  const int32_t m = std::min(num->box.left, stroke->box.left);
  if (m < 0)
    for (ceq* n : {num, den, stroke}) move(n, -int64_t(m), 0);
  stroke->extent.set(0, 0, stroke->box.width(), stroke->box.height());
  qv::sym::set_stroke_thickness(stroke, th);

  set_box(node);
  switch (alignment_mode(node)) {
    case kValignCenter: node->baseline = center_base(node, node->box); break;
    case kValignBottom: node->baseline = bottom_base(den, node->box.top); break;
    default: node->baseline = clamp(int64_t(den->box.top) + a - (int64_t(a) + d) / 2); break;
  }
  set_extent(node);
}

void layout_script_diagonal_fraction(ceqn* doc, ceq* node) {
  ceq* c[3];
  if (!fetch(node, {holds::box, holds::box, holds::symbol}, c)) return;
  ceq *upper = c[0], *lower = c[1], *stroke = c[2];
  const frame f(doc, node);
  const int32_t gap = trunc(f.v(kFractSlashGap));
  const int32_t th = rule_thickness(f, node, stroke, false);
  measure_own_font(doc, node, false);
  const int32_t a = node->glyph->ascent, d = node->glyph->descent;

  move(lower, int64_t(upper->box.right) + 2 * int64_t(gap) + th,
       int64_t(upper->box.top) + upper->extent.bottom + 1);
  const slope r{a != 0 ? float(a + d) / a : 0.0f};
  const float xr = static_cast<float>(int64_t(upper->box.right) + gap + 1);
  stroke->box.set(trunc(xr - r.over(lower->extent.bottom)), 0,
                  trunc(xr + r.over(upper->extent.bottom + 1.0f) + th),
                  clamp(int64_t(lower->box.top) + lower->extent.bottom));
  const int32_t m = std::min(upper->box.left, stroke->box.left);
  for (ceq* n : {upper, lower, stroke}) move(n, -int64_t(m), 0);
  stroke->extent.set(0, 0, stroke->box.width(), stroke->box.height());
  qv::sym::set_stroke_thickness(stroke, th);

  set_box(node);
  switch (alignment_mode(node)) {
    case kValignCenter: node->baseline = center_base(node, node->box); break;
    case kValignBottom: node->baseline = bottom_base(lower, node->box.top); break;
    default: node->baseline = clamp(int64_t(lower->box.top) - (int64_t(a) + d) / 2 + a); break;
  }
  set_extent(node);
}

void layout_slash_fraction(ceqn* doc, ceq* node) {
  ceq* c[3];
  if (!fetch(node, {holds::box, holds::box, holds::symbol}, c)) return;
  ceq *first = c[0], *second = c[1], *stroke = c[2];
  const frame f(doc, node);
  const int32_t gap = trunc(f.v(kFractSlashGap));
  const int32_t th = rule_thickness(f, node, stroke, true);
  measure_own_font(doc, node, false);
  const int32_t a = node->glyph->ascent, d = node->glyph->descent;

  if (first->baseline < second->baseline) move(first, 0, int64_t(second->baseline) - first->baseline);
  else move(second, 0, int64_t(first->baseline) - second->baseline);
  const int32_t Bm = std::max(first->box.bottom, second->box.bottom);

  // The stroke rises with slope 2 (a + d) / a through (xr, yr).
  const slope s{a != 0 ? -float(a + d) / (0.5f * a) : 0.0f};
  const float xr = static_cast<float>(int64_t(first->box.right) + gap);
  const int32_t m1 = std::max(d, clamp(int64_t(first->extent.bottom) - first->baseline));
  const float yr = static_cast<float>(int64_t(first->baseline) + m1 + gap);
  stroke->box.set(trunc(xr + s.over(Bm - yr)), 0, trunc(xr - s.over(yr) + th), Bm);

  move(first, trunc(s.over(first->box.bottom - yr) + xr - (int64_t(first->box.right) + gap)), 0);
  move(second, trunc(s.over(second->box.top - yr) + xr + th + gap), 0);
  stroke->extent.set(0, 0, stroke->box.width(), stroke->box.height());
  qv::sym::set_stroke_thickness(stroke, th);

  const int32_t m = std::min(stroke->box.left, first->box.left);
  for (ceq* n : {first, second, stroke}) move(n, -int64_t(m), 0);

  set_box(node);
  switch (alignment_mode(node)) {
    case kValignCenter: node->baseline = center_base(node, node->box); break;
    case kValignBottom:
      node->baseline = clamp(int64_t(node->box.top) +
                             std::max(deepest_box_offset(first, first->effective_size_level()),
                                      deepest_box_offset(second, second->effective_size_level())));
      break;
    default:
      node->baseline = std::max(clamp(int64_t(first->box.top) + first->baseline),
                                clamp(int64_t(second->box.top) + second->baseline));
      break;
  }
  set_extent(node);
}

}  // namespace qv::tpl
