// Layout of the integral templates: a sign before its integrand, with no
// limits, a lower limit or both limits beside the sign, or a lower limit
// or both limits under and over it. The sign is a stretchy symbol grown to
// the integrand or a glyph of its size level. The limits are placed by the
// large operators' steps; the integrand then stands right after the sign
// between the limits when they leave room, else right of the limits.
#include "core/ceq.h"
#include "core/ceqinfo.h"
#include "core/ceqn.h"
#include "core/spacings.h"
#include "layout/symbols/stretch.h"
#include "layout/templates/frame.h"
#include "layout/templates/layouts.h"
#include "layout/templates/limits.h"

#include <algorithm>

namespace qv::tpl {

namespace {

// What the integral layouts read of the sign and the document.
struct integral_setup {
  integral_setup(ceqn* doc, ceq* node)
      : q(doc, level_points(doc, node->effective_size_level()), false),
        // The limits move right by a point per integral style beyond the
        // first (two for the third), at the view rate.
        k(trunc(style_offset(doc->int_style) * double(doc->view_rate) / 100)),
        upright_or_normal(doc->int_style == 1 || doc->int_style == 3) {}
  static int32_t style_offset(int32_t int_style) { return int_style == 1 ? 0 : (int_style == 3 ? 2 : 1); }

  op_lengths q;
  int32_t k;
  bool upright_or_normal;  // the styles whose glyph leans on its advance
};

// The sign's count, advance and left bearing: a glyph's own count and
// glyph record.
int64_t glyph_count(const ceq* sign) {
  const cinfo_largeop* lo = node_info<cinfo_largeop>(sign);
  return std::clamp(lo ? lo->op_value : 1, 1, cinfo_largeop::kMaxDrawnSigns);
}
bool stretchy(const ceq* sign) { return sign->kind == kNodeVariable; }

// Sizes a stretchy sign to the integrand, then the start of every layout.
void start(ceqn* doc, ceq* node, const integral_setup& s, ceq* sign, ceq* integrand) {
  if (stretchy(sign)) qv::sym::stretch_integral(doc, sign, integrand);
  align_operator_and_body(doc, node, s.q, sign, integrand);
}

// H: a lower limit beside the sign, past the sign's last glyph by the
// integral style's offset and the subbox shift, never left of the sign.
void lower_beside(const integral_setup& s, ceq* sign, ceq* lower) {
  const int64_t shift = s.k + s.q.view(kSumIntegralSubboxShift);
  if (stretchy(sign)) {
    move(lower, right(sign) + shift, 0);
  } else {
    move(lower, left(sign) + (glyph_count(sign) - 1) * qv::lay::integral_sign_step(*sign->glyph) + sign->glyph->advance -
                    sign->glyph->left_bearing + shift,
         0);
  }
  if (left(lower) < left(sign)) move(lower, left(sign) - left(lower), 0);
}

// Whether the integrand stays between the limits, right after the sign:
// never with a negative "Max height to stay inbetween script boxes" or an
// integrand at least that tall; else (or with 0) unless a limit's ink
// reaches the integrand's.
bool stays_between(const integral_setup& s, const ceq* integrand, const ceq* lower, const ceq* upper) {
  const int32_t h = s.q.view(kSumMaxHeightBetweenScriptBoxes);
  if (h < 0) return false;
  if (h > 0 && integrand->extent.height() >= h) return false;
  if (lower && ink_top(lower) <= ink_bottom(integrand)) return false;
  if (upper && ink_bottom(upper) >= ink_top(integrand)) return false;
  return true;
}

// The end of every integral layout: the integrand at x, the sign raised by
// "Integral vertical shift" (the limits stay), the box, the baseline.
void finish(ceq* node, const integral_setup& s, ceq* sign, ceq* integrand, int64_t outside_x, bool between) {
  const int64_t gap = s.q.view(kSumIntegralBoxGap);
  move(integrand, (between ? right(sign) : outside_x) + gap, 0);
  move(sign, 0, -int64_t(s.q.view(kSumIntegralVerticalShift)));
  set_box(node);
  node->baseline = clamp(top(integrand) + base(integrand));
  set_extent(node);
}

// Moves a limit under or over the sign to its centre; the upright and
// normal shapes lean, so the lower limit sits left of centre and the upper
// right of it by half of (advance - left bearing).
void centre_on_sign(const integral_setup& s, ceq* sign, ceq* limit, bool lower) {
  if (s.upright_or_normal) {
    const int64_t lean = lower ? int64_t(sign->glyph->left_bearing) - sign->glyph->advance
                               : int64_t(sign->glyph->advance) - sign->glyph->left_bearing;
    move(limit, half(width(sign) + lean) - half(width(limit)), 0);
  } else {
    move(limit, -half(width(limit) - width(sign)), 0);
  }
}

}  // namespace

void layout_int_box(ceqn* doc, ceq* node) {
  ceq* c[2];
  if (!fetch(node, {holds::box, holds::any}, c)) return;
  ceq *integrand = c[0], *sign = c[1];
  const integral_setup s(doc, node);
  start(doc, node, s, sign, integrand);
  finish(node, s, sign, integrand, right(sign), true);
}

void layout_int_sub_box(ceqn* doc, ceq* node) {
  ceq* c[3];
  if (!fetch(node, {holds::box, holds::box, holds::any}, c)) return;
  ceq *integrand = c[0], *lower = c[1], *sign = c[2];
  const integral_setup s(doc, node);
  start(doc, node, s, sign, integrand);
  limit_beside_lower(doc, s.q, sign, lower, base(lower));
  lower_beside(s, sign, lower);
  finish(node, s, sign, integrand, right(lower), stays_between(s, integrand, lower, nullptr));
}

void layout_int_sub_super_box(ceqn* doc, ceq* node) {
  ceq* c[4];
  if (!fetch(node, {holds::box, holds::box, holds::box, holds::any}, c)) return;
  ceq *integrand = c[0], *lower = c[1], *upper = c[2], *sign = c[3];
  const integral_setup s(doc, node);
  start(doc, node, s, sign, integrand);
  limit_beside_upper(doc, s.q, sign, upper, ink_top(sign));
  limit_beside_lower(doc, s.q, sign, lower, base(lower));
  if (top(upper) < 0) {
    const int64_t dy = -top(upper);
    for (ceq* n : {sign, integrand, lower, upper}) move(n, 0, dy);
  }
  move(upper, right(sign) + s.q.p1, 0);
  lower_beside(s, sign, lower);
  finish(node, s, sign, integrand, std::max(right(lower), right(upper)), stays_between(s, integrand, lower, upper));
}

void layout_int_under_box(ceqn* doc, ceq* node) {
  ceq* c[3];
  if (!fetch(node, {holds::box, holds::box, holds::any}, c)) return;
  ceq *integrand = c[0], *lower = c[1], *sign = c[2];
  const integral_setup s(doc, node);
  start(doc, node, s, sign, integrand);
  limit_under(sign, lower, s.q.view_full(kSumUnderBoxDepth), s.q.view_full(kLimitMinimumGap));
  centre_on_sign(s, sign, lower, true);
  if (left(lower) < 0) {
    const int64_t dx = -left(lower);
    move(sign, dx, 0);
    move(lower, dx, 0);
  }
  finish(node, s, sign, integrand, std::max(right(lower), right(sign)), stays_between(s, integrand, lower, nullptr));
}

void layout_int_under_over_box(ceqn* doc, ceq* node) {
  ceq* c[4];
  if (!fetch(node, {holds::box, holds::box, holds::box, holds::any}, c)) return;
  ceq *integrand = c[0], *lower = c[1], *upper = c[2], *sign = c[3];
  const integral_setup s(doc, node);
  start(doc, node, s, sign, integrand);
  const int32_t gap12 = s.q.view_full(kLimitMinimumGap);
  limit_over(sign, integrand, upper, s.q.view_full(kSumOverBoxHeight), gap12);
  limit_under(sign, lower, s.q.view_full(kSumUnderBoxDepth), gap12);
  centre_on_sign(s, sign, lower, true);
  centre_on_sign(s, sign, upper, false);
  const int64_t m = std::min(left(lower), left(upper));
  if (m < 0)
    for (ceq* n : {sign, lower, upper}) move(n, -m, 0);
  finish(node, s, sign, integrand, std::max({right(lower), right(upper), right(sign)}),
         stays_between(s, integrand, lower, upper));
}

}  // namespace qv::tpl
