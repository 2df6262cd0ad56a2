// Layout of the bar and brace templates: a rule, brace, bracket,
// parenthesis, tilde or hat over a box (id 46) or under it (45), and a
// brace, bracket or parenthesis with a label box above a main box (3) or
// below it (4). A bar reaches past its box by the left and right overhangs
// and is at least "Min. line width" long; nested bars keep "Nested
// bar/arrow gap" between them.
#include "core/ceq.h"
#include "core/ceqinfo.h"
#include "core/ceqn.h"
#include "core/spacings.h"
#include "layout/symbols/stretch.h"
#include "layout/templates/frame.h"
#include "layout/templates/layouts.h"
#include "layout/templates/placing.h"

#include <algorithm>

namespace qv::tpl {

namespace {

bool is_over_brace(int32_t id) {
  return id == kVariableOverbrace || id == kVariableOverbracket || id == kVariableOverparen;
}
bool is_under_brace(int32_t id) {
  return id == kVariableUnderbrace || id == kVariableUnderbracket || id == kVariableUnderparen;
}

// Sizes a bar symbol by its id: braces over the box, rules by the box's
// width and the thickness. Other ids keep their empty box.
void stretch_bar(ceqn* doc, ceq* bar, ceq* box, int32_t th, bool over) {
  const int32_t id = bar->id;
  if (over ? (is_over_brace(id) || id == kVariableOvertilde || id == kVariableOverhat) : is_under_brace(id))
    qv::sym::stretch_brace(doc, bar, box);
  else if (id == kVariableHorizontalLine || id == kVariableHorizontalDoubleLine)
    qv::sym::stretch_rule(doc, bar, box->box.width(), th);
}

// The bar as long as the box and the left and right overhangs, `least` at
// the shortest, centred on the box and off centre by half the overhangs'
// difference; where it would start left of the box, both move right.
void span_bar(ceq* bar, ceq* box, int64_t left, int64_t right, int64_t least) {
  const int64_t w = box->box.width();
  bar->box.right = clamp(int64_t(bar->box.left) + std::max<int64_t>(w + left + right, least));
  move(bar, (w - bar->box.width()) / 2, 0);
  if (left != right) move(bar, -(left - right) / 2, 0);
  if (bar->box.left < box->box.left) {
    const int64_t d = int64_t(box->box.left) - bar->box.left;
    move(box, d, 0);
    move(bar, d, 0);
  }
}

int32_t base_by_mode(ceq* node, ceq* ref) {
  switch (alignment_mode(node)) {
    case kValignCenter: return center_base(node, node->box);
    case kValignBottom: return bottom_base(ref, node->box.top);
    default: return clamp(int64_t(ref->box.top) + ref->baseline);
  }
}

bool bold(ceqn* doc, const ceq* symbol) { return (doc->get_style_bits(symbol) & kBitsBold) != 0; }

}  // namespace

// Children: content box, bar.
void layout_over(ceqn* doc, ceq* node) {
  ceq* c[2];
  if (!fetch(node, {holds::box, holds::symbol}, c)) return;
  ceq *content = c[0], *bar = c[1];
  const frame f(doc, node);
  const float A = f.v(kOverEmbellishmentHeight);
  float G = f.v(kOverMinimumGapAbove);
  if (!(G > 0)) G = 0;
  int32_t t = nearest(f.v(kOverLineThickness));
  if (bold(doc, bar)) t = nearest(t * (1 + f.p(kFenceBoldLineThicknessAdjustment)));
  const int32_t th = std::max(t, 1);
  const int32_t Lmin = std::max(nearest(f.v(kOverMinimumLineWidth)), 1);
  int64_t e1 = nearest(f.v(kOverRightOverhang)), e2 = nearest(f.v(kOverLeftOverhang));
  measure_own_font(doc, node, false);

  clear_size(bar);
  stretch_bar(doc, bar, content, th, true);
  // A bar shorter than a point grows at both ends until it is one.
  const int64_t cw = content->box.width();
  const int64_t W = cw + e1 + e2, one = one_point(doc);
  if (one > W) {
    const int64_t d = W - one;
    e1 += -d / 2;
    e2 += -d / 2;
  }
  span_bar(bar, content, e2, e1, Lmin);
  if (ends_italic(doc, content)) bar->box.right = clamp(int64_t(bar->box.right) + nearest(f.v(kOverItalicOverhang)));

  // The content's baseline "Embellishment height" below the bar's, its ink
  // at least "Minimum gap above" below it; a bar nested in the content
  // keeps "Nested bar/arrow gap" instead.
  const float nested = f.v(kOverNestedBarArrowGap);
  const float by_base = bar->baseline + A - content->baseline;
  float Y = std::max(by_base, bar->baseline + G - content->extent.top);
  int32_t p = 0;
  if (nested > 0 && doc->find_row_overbar_position(content, &p)) Y = std::max(bar->baseline + nested - p, by_base);
  move(content, 0, nearest(Y));

  set_box(node);
  node->baseline = base_by_mode(node, content);
  set_extent(node);
}

// Children: box, bar.
void layout_under(ceqn* doc, ceq* node) {
  ceq* c[2];
  if (!fetch(node, {holds::box, holds::symbol}, c)) return;
  ceq *box = c[0], *bar = c[1];
  const frame f(doc, node);
  const int32_t em = trunc(f.v(kOverEmbellishmentDepth));
  int32_t th = trunc(f.v(kOverLineThickness));
  if (bold(doc, bar)) th = nearest((1 + f.p(kFenceBoldLineThicknessAdjustment)) * th);
  if (th <= 1) th = 1;
  const int32_t ml = nearest(f.v(kOverMinimumLineWidth));
  int64_t lo = nearest(f.v(kOverLeftOverhang)), ro = nearest(f.v(kOverRightOverhang));
  measure_own_font(doc, node, false);

  clear_size(bar);
  stretch_bar(doc, bar, box, th, false);
  // A bar shorter than "Min. line width" grows at both ends until it is.
  const int64_t sum = int64_t(bar->box.width()) + ro + lo;
  if (sum < ml) {
    lo -= (sum - ml) / 2;
    ro -= (sum - ml) / 2;
  }
  span_bar(bar, box, lo, ro, ml);

  // The bar's baseline "Embellishment depth" below the box's, the bar one
  // point below the box's ink at least; a bar nested in the box keeps
  // "Nested bar/arrow gap" below it instead.
  const float x = f.v(kOverNestedBarArrowGap);
  int32_t q = 0;
  double dy;
  if (x > 0 && doc->find_row_underbar_position(box, &q))
    dy = std::max<double>(q + x, int64_t(box->baseline) + em) - bar->baseline;
  else
    dy = std::max<double>(int64_t(trunc(f.view(1))) + box->extent.bottom + box->box.top,
                          int64_t(box->baseline) + em - bar->baseline);
  move(bar, 0, nearest(dy));

  set_box(node);
  node->baseline = base_by_mode(node, box);
  set_extent(node);
}

namespace {

// Children: main box, label box, brace. The narrower of main box and label
// is centred on the wider, the brace (stretched over the main box when it
// opens toward it) stands over the main box. From the top: the brace one
// point below the ink of what stands above it, what stands below it one
// point below the brace.
void layout_horizontal_brace(ceqn* doc, ceq* node, bool label_above) {
  ceq* c[3];
  if (!fetch(node, {holds::box, holds::box, holds::symbol}, c)) return;
  ceq *main = c[0], *label = c[1], *brace = c[2];
  const frame f(doc, node);
  const int32_t s = trunc(f.view(1));
  measure_own_font(doc, node, false);
  const int64_t wm = main->box.width(), wl = label->box.width();
  const int64_t shift = wm <= wl ? (wl - wm) / 2 : 0;
  if (wm <= wl)
    move(main, shift, 0);
  else
    move(label, (wm - wl) / 2, 0);
  clear_size(brace);
  if (label_above ? is_over_brace(brace->id) : is_under_brace(brace->id)) qv::sym::stretch_brace(doc, brace, main);
  move(brace, shift, 0);
  ceq* upper = label_above ? label : main;
  ceq* lower = label_above ? main : label;
  move(brace, 0, int64_t(s) + upper->extent.bottom + upper->box.top);
  move(lower, 0, int64_t(brace->box.bottom) + s);
  set_box(node);
  node->baseline = base_by_mode(node, main);
  set_extent(node);
}

}  // namespace

void layout_upper_horizontal(ceqn* doc, ceq* node) { layout_horizontal_brace(doc, node, true); }
void layout_lower_horizontal(ceqn* doc, ceq* node) { layout_horizontal_brace(doc, node, false); }

}  // namespace qv::tpl
