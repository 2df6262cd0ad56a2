// Layout of the accent templates: an accent element centred over a box
// (id 49; a bar spans the box), and a prime, back prime or degree sign raised beside a box on
// its left (48) or right (50).
#include "core/ceq.h"
#include "core/ceqinfo.h"
#include "core/ceqn.h"
#include "core/spacings.h"
#include "layout/templates/frame.h"
#include "layout/templates/layouts.h"
#include "layout/templates/placing.h"

#include <algorithm>
#include <cstdint>

namespace qv::tpl {

namespace {

bool is_bar_accent(const ceq* accent) {
  const cinfo_accent* a = accent->kind == kNodeAccent ? node_info<cinfo_accent>(accent) : nullptr;
  if (!a) return false;
  const int32_t t = a->accent_type;
  return t == kAccentTypeMidbar || t == kAccentTypeDoubleBar || t == kAccentTypeVerticalBar ||
         t == kAccentTypeDoubleVerticalBar;
}

// A bar accent is as large as what it marks, which here is the box (its
// own layout would copy the template's box of an earlier layout).
void fit_bar_accent(ceq* accent, const ceq* box) {
  if (!is_bar_accent(accent)) return;
  accent->box.set(0, 0, box->box.width(), box->box.height());
  accent->extent = accent->box;
}

// A bar over a box reaches across the whole box, as an overline does: its
// glyph, as high as it is, is stretched to the box's width (the outputs
// draw a bar wider than its glyph fitted to its box).
void widen_bar_over(ceq* accent, const ceq* box) {
  const cinfo_accent* a = accent->kind == kNodeAccent ? node_info<cinfo_accent>(accent) : nullptr;
  if (!a || a->accent_type != kAccentTypeBar) return;
  // From the glyph's own width each time: the box may have narrowed since.
  const int32_t ink = accent->glyph->box.right - accent->glyph->box.left;
  accent->box.set(0, 0, std::max(ink, box->box.width()), accent->glyph->box.bottom - accent->glyph->box.top);
  accent->extent = accent->box;
}

}  // namespace

// Children: box, accent element. The box's top lies "Upper accent gap"
// below the accent's ink; the narrower ink is centred on the wider.
void layout_upper_accent(ceqn* doc, ceq* node) {
  ceq* c[2];
  if (!fetch(node, {holds::box, holds::any}, c)) return;
  ceq *box = c[0], *accent = c[1];
  const frame f(doc, node);
  const int32_t gap = trunc(f.v(kAccentUpperAccentGap));
  measure_own_font(doc, node, false);
  fit_bar_accent(accent, box);
  widen_bar_over(accent, box);
  move(box, 0, int64_t(gap) + accent->box.top + accent->extent.bottom);
  const int64_t d = int64_t(box->extent.width()) - accent->extent.width();
  if (d > 0)
    move(accent, d / 2, 0);
  else
    move(box, -d / 2, 0);
  set_box(node);
  node->baseline = clamp(int64_t(box->box.top) + box->baseline);
  set_extent(node);
}

// Children: box, accent element. The sign stands "Left accent offset" or
// "Right accent offset" from the box's ink, and the box's top lies a share
// ("Left/Right accent height", per cent) of the sign's height below the
// sign's top.
void layout_side_accent(ceqn* doc, ceq* node) {
  ceq* c[2];
  if (!fetch(node, {holds::box, holds::any}, c)) return;
  ceq *box = c[0], *accent = c[1];
  const frame f(doc, node);
  const bool left = node->id == kTemplateLeftAccent;
  // The offset as the dialogs store it: a signed 16-bit number.
  const int32_t g = static_cast<int16_t>(trunc(f.v(left ? kAccentLeftAccentOffset : kAccentRightAccentOffset)));
  const float r = f.p(kAccentLeftRightAccentHeight);
  measure_own_font(doc, node, false);
  fit_bar_accent(accent, box);
  if (left)
    move(box, int64_t(accent->extent.right) + g, 0);
  else
    move(accent, int64_t(box->extent.right) + g, 0);
  move(box, 0, int64_t(accent->box.top) + nearest(accent->box.height() * r));
  set_box(node);
  node->baseline = clamp(int64_t(box->box.top) + box->baseline);
  set_extent(node);
}

}  // namespace qv::tpl
