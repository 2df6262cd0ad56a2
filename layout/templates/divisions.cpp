// Layout of the long-division templates: the bracket-and-bar sign over a
// dividend (with or without a quotient above the bar), the reversed sign
// with its bar below (with or without a quotient under it), and the angle
// sign around its content. The bracket is a parenthesis glyph, which the
// template measures for its width; each kind sets its baseline by its
// vertical alignment.
#include "core/ceq.h"
#include "core/ceqinfo.h"
#include "core/ceqn.h"
#include "core/spacings.h"
#include "core/symbol_codes.h"
#include "core/tables.h"
#include "layout/symbols/stretch.h"
#include "layout/templates/frame.h"
#include "layout/templates/layouts.h"

#include <algorithm>
#include <cstdlib>
#include <initializer_list>

namespace qv::tpl {

namespace {

// What every division layout computes first.
struct division_setup {
  division_setup(ceqn* doc, ceq* node, const ceq* symbol, int32_t thickness_index, bool bold_glyph)
      : f(doc, node), p1(trunc(doc->scale_to_view(1.0f))) {
    const bool bold = doc->get_style_bits(symbol) & kBitsBold;
    // The bar: a bold sign's thicker by its percentage, at least a unit.
    float t = f.v(thickness_index);
    if (bold) t *= 1 + f.p(kFenceBoldLineThicknessAdjustment);
    th = t > 1 ? nearest(t) : 1;
    // The ascent share of a line of the template's size.
    A = f.fsv * (100 - f.number(kTextBaselineDisplacement)) / 100;
    // The bracket: a parenthesis in the template's font size; its ink width
    // is the width the signs leave for it.
    const ceqn_symbol& paren = ceqn_table::get_symbol(kSymRparen);
    mychar& g = *node->glyph;
    g.face = doc->get_font_family(paren.slot >= 0 && paren.slot < kFontSlots ? paren.slot : 0);
    const float size = doc->get_font_size(node);
    if (size > 0) g.size = size;
    g.style = bold_glyph && bold ? kBitsBold : 0;
    g.code = static_cast<uint16_t>(paren.glyph);
    g.measure(static_cast<float>(doc->view_rate));
    glyph_width = g.box.width();
  }
  // Parameter `index` at the size of a box, truncated.
  int32_t at_box(int32_t index, const ceq* box) const {
    return trunc(f.v_at(index, level_points(f.doc, box->effective_size_level())));
  }
  // The gap between the bar and the dividend's baseline side: "Denominator
  // depth" less the ascent share, at least a point.
  int32_t gap_below_bar(const ceq* dividend) const {
    const int32_t y = trunc(at_box(kFractDenominatorDepth, dividend) - A);
    return y > p1 ? y : p1;
  }

  frame f;
  int32_t p1;  // one point
  int32_t th;  // the bar's thickness
  float A;
  int32_t glyph_width;
};

// A box, or the last (first) line of a multi-line box.
ceq* last_line(ceq* box) { return box->kind == kNodeMultibox && box->child ? last_sibling(box->child) : box; }
ceq* first_line(ceq* box) { return box->kind == kNodeMultibox && box->child ? box->child : box; }
// The offset of a line inside its box (0 for a plain box).
int64_t line_top(const ceq* box, const ceq* line) { return line == box ? 0 : line->box.top; }

// Right-aligns two boxes.
void right_align(ceq* a, ceq* b) {
  const int64_t d = int64_t(a->box.width()) - b->box.width();
  move(d > 0 ? b : a, std::llabs(d), 0);
}

// A sign whose left runs past the template's left moves everything right.
void keep_right_of_zero(ceq* symbol, std::initializer_list<ceq*> boxes) {
  if (symbol->box.left >= 0) return;
  const int64_t dx = -int64_t(symbol->box.left);
  for (ceq* b : boxes) move(b, dx, 0);
  move(symbol, dx, 0);
}

// The baseline by the vertical alignment, after the box is set: centred on
// the bracket glyph's axis, the lowest baseline of the named box, or the
// kind's own.
void set_base(ceq* node, ceq* named, int64_t own) {
  switch (alignment_mode(node)) {
    case kValignCenter: node->baseline = center_base(node, node->box); break;
    case kValignBottom: node->baseline = bottom_base(named, node->box.top); break;
    default: node->baseline = clamp(own); break;
  }
}

// The dividend's own baseline: that of its first line when it has several.
int64_t dividend_base(ceq* dividend) {
  const ceq* line = first_line(dividend);
  return int64_t(dividend->box.top) + line_top(dividend, line) + line->baseline;
}

// The baseline on the last line of a reversed division's reference box.
int64_t last_line_base(ceq* box) {
  const ceq* q = last_line(box);
  return int64_t(box->box.top) + line_top(box, q) + q->baseline;
}

void finish(ceq* node, ceq* named, int64_t own) {
  set_box(node);
  set_base(node, named, own);
  set_extent(node);
}

}  // namespace

void layout_division(ceqn* doc, ceq* node) {
  ceq* c[2];
  if (!fetch(node, {holds::box, holds::symbol}, c)) return;
  ceq *dividend = c[0], *sign = c[1];
  const division_setup s(doc, node, sign, kFractBarThickness, true);
  move(dividend, 0, int64_t(s.gap_below_bar(dividend)) + s.th);
  qv::sym::stretch_division_sign(doc, sign, dividend, 0, s.glyph_width);
  keep_right_of_zero(sign, {dividend});
  finish(node, dividend, dividend_base(dividend));
}

void layout_division_quotient(ceqn* doc, ceq* node) {
  ceq* c[3];
  if (!fetch(node, {holds::box, holds::box, holds::symbol}, c)) return;
  ceq *dividend = c[0], *quotient = c[1], *sign = c[2];
  const division_setup s(doc, node, sign, kFractBarThickness, true);
  const int32_t Eq = s.at_box(kFractNumeratorHeight, dividend);
  right_align(dividend, quotient);
  // The bar: "Numerator height" below the quotient's last baseline, and a
  // point below its ink.
  const ceq* q = last_line(quotient);
  const int64_t P = std::max(line_top(quotient, q) + q->baseline + Eq,
                             int64_t(quotient->extent.bottom) + s.p1);
  move(dividend, 0, P + s.gap_below_bar(dividend) + s.th);
  qv::sym::stretch_division_sign(doc, sign, dividend, clamp(P), s.glyph_width);
  // A wider quotient extends the bar to its left edge.
  const int64_t wider = int64_t(quotient->box.width()) - dividend->box.width();
  if (wider > 0) sign->box.left = clamp(sign->box.left - wider);
  sign->extent.set(0, 0, sign->box.width(), sign->box.height());
  keep_right_of_zero(sign, {quotient, dividend});
  finish(node, dividend, dividend_base(dividend));
}

void layout_rdivision(ceqn* doc, ceq* node) {
  ceq* c[2];
  if (!fetch(node, {holds::box, holds::symbol}, c)) return;
  ceq *dividend = c[0], *sign = c[1];
  const division_setup s(doc, node, sign, kFractBarThickness, true);
  const ceq* q = last_line(dividend);
  qv::sym::stretch_rdivision_sign(doc, sign, dividend, clamp(line_top(dividend, q)),
                                  clamp(line_top(dividend, q) + q->box.height()), s.glyph_width);
  keep_right_of_zero(sign, {dividend});
  finish(node, dividend, last_line_base(dividend));
}

void layout_rdivision_quotient(ceqn* doc, ceq* node) {
  ceq* c[3];
  if (!fetch(node, {holds::box, holds::box, holds::symbol}, c)) return;
  ceq *quotient = c[0], *dividend = c[1], *sign = c[2];
  const division_setup s(doc, node, sign, kFractBarThickness, true);
  const int32_t Ed = s.at_box(kFractDenominatorDepth, dividend), Eq = s.at_box(kFractNumeratorHeight, dividend);
  right_align(dividend, quotient);
  const ceq* q = last_line(dividend);
  const int64_t qtop = line_top(dividend, q);
  qv::sym::stretch_rdivision_sign(doc, sign, dividend, clamp(qtop),
                                  q == dividend ? 0 : clamp(qtop + q->box.height()), s.glyph_width);
  const int64_t wider = int64_t(quotient->box.width()) - dividend->box.width();
  if (wider > 0) sign->box.left = clamp(sign->box.left - wider);
  // The dividend's last line stands "Numerator height" (at least a point)
  // and the bar's thickness above the sign's bottom; the quotient hangs
  // below the bar by "Denominator depth" less the ascent share.
  const int64_t M1 = Eq > s.p1 ? Eq : s.p1;
  move(dividend, 0, trunc(double(sign->box.bottom) - (M1 + q->extent.bottom + qtop + s.th)));
  const int32_t m2 = trunc(Ed - s.A);
  const int64_t M2 = m2 > s.p1 ? m2 : s.p1;
  move(quotient, 0, int64_t(sign->box.bottom) + M2);
  keep_right_of_zero(sign, {quotient, dividend});
  finish(node, quotient, last_line_base(dividend));
}

void layout_angle_division(ceqn* doc, ceq* node) {
  ceq* c[2];
  if (!fetch(node, {holds::box, holds::symbol}, c)) return;
  ceq *content = c[0], *sign = c[1];
  sign->size_level = content->effective_size_level();
  const division_setup s(doc, node, sign, line_thickness_index(node), false);
  qv::sym::set_stroke_thickness(sign, s.th);
  const int32_t Eq = trunc(s.f.v(kFractNumeratorHeight));
  const int32_t Ov = nearest(s.f.v(kFractBarOverhang));
  const int32_t Wa = nearest(s.f.v(kFractAngleDivisionWidth));
  int32_t Ha = nearest(s.f.v(kFractAngleDivisionHeight));
  // The variable sign grows with its content.
  if (sign->id == kVariableAngleDivisionVariable && content->extent.height() >= Ha) Ha = content->extent.height();
  const int32_t H = clamp(int64_t(Ha) + Eq + s.th);
  const int32_t W = clamp(int64_t(content->box.width()) + Wa + 2 * int64_t(Ov));
  sign->box.set(0, 0, W, H);
  sign->extent = sign->box;
  move(content, int64_t(W) - Ov - content->box.width(), 0);
  // The base line lies below the content's last baseline, under its ink.
  const ceq* q = last_line(content);
  const int64_t qtop = line_top(content, q);
  const int64_t G = std::max(qtop + Eq, int64_t(s.p1) + content->extent.bottom - q->baseline);
  move(sign, 0, int64_t(q->baseline) - H + s.th + G);
  finish(node, content, last_line_base(content));
}

}  // namespace qv::tpl
