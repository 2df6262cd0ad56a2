// Layout of the stacking templates without a symbol: limits below and
// above a main box (ids 21, 22), a box over a main box (23), and a box set
// over a relation (52). The limits hang at "Limit height" and "Limit depth"
// from the main box's baseline, kept apart from its ink by a least gap; the
// boxes are centred on the widest.
#include "core/ceq.h"
#include "core/ceqn.h"
#include "core/spacings.h"
#include "layout/templates/frame.h"
#include "layout/templates/layouts.h"
#include "layout/templates/placing.h"

#include <algorithm>

namespace qv::tpl {

namespace {

// Lengths of the limit layouts, at the font size of the main box's level.
float main_points(ceqn* doc, const ceq* main) { return level_points(doc, main->effective_size_level()); }

// Moves the lower box under the main box: its (first line's) baseline at
// least `depth` below the main baseline, its top at least `gap` below the
// main box's ink.
void hang_below(ceq* main, ceq* lower, int32_t depth, int32_t gap) {
  const int64_t by_base = int64_t(main->baseline) - first_line_base(lower) + depth;
  const int64_t by_ink = int64_t(main->extent.bottom) + gap;
  move(lower, 0, int64_t(main->box.top) + std::max(by_base, by_ink));
}

}  // namespace

// Children: main box, lower box, upper box.
void layout_under_over_script(ceqn* doc, ceq* node) {
  ceq* c[3];
  if (!fetch(node, {holds::box, holds::box, holds::box}, c)) return;
  ceq *main = c[0], *lower = c[1], *upper = c[2];
  const frame f(doc, node);
  const float pts = main_points(doc, main);
  const int32_t lh = trunc(f.v_at(kLimitHeight, pts)), ld = trunc(f.v_at(kLimitDepth, pts));
  int32_t g = trunc(f.v_at(kLimitMinimumGap, pts));
  if (g <= 1) g = 1;
  measure_own_font(doc, node, false);

  // Main baseline "Limit height" below the upper baseline, or the main box
  // a least gap below the upper box's ink.
  const int64_t by_base = int64_t(upper->baseline) - main->baseline + lh;
  const int64_t by_ink = int64_t(upper->extent.bottom) + g;
  move(main, 0, int64_t(upper->box.top) + std::max(by_base, by_ink));
  hang_below(main, lower, ld, g);

  // Centred on the widest: the upper box when it is wider than the main box
  // and at least as wide as the lower one, else the lower box when it is
  // wider than both, else the main box.
  const int32_t wm = main->box.width(), wl = lower->box.width(), wu = upper->box.width();
  ceq* widest = main;
  if (wu > wm && wu >= wl)
    widest = upper;
  else if (wl > wm && (wu <= wm || wl > wu))
    widest = lower;
  for (ceq* b : {main, lower, upper})
    if (b != widest) move(b, (int64_t(widest->box.width()) - b->box.width()) / 2, 0);

  set_box(node);
  node->baseline = clamp(int64_t(main->box.top) + main->baseline);
  set_extent(node);
}

// Children: main box, lower box.
void layout_under_script(ceqn* doc, ceq* node) {
  ceq* c[2];
  if (!fetch(node, {holds::box, holds::box}, c)) return;
  ceq *main = c[0], *lower = c[1];
  const frame f(doc, node);
  const int32_t ld = trunc(f.v_at(kLimitDepth, main_points(doc, main)));
  measure_own_font(doc, node, false);
  hang_below(main, lower, ld, trunc(f.view(1)));
  center_pair(main, lower);
  set_box(node);
  node->baseline = clamp(int64_t(main->box.top) + main->baseline);
  set_extent(node);
}

// Children: main box, upper box.
void layout_over_script(ceqn* doc, ceq* node) {
  ceq* c[2];
  if (!fetch(node, {holds::box, holds::box}, c)) return;
  ceq *main = c[0], *upper = c[1];
  const frame f(doc, node);
  const int32_t g = trunc(f.v_at(kLimitHeight, main_points(doc, main)));
  measure_own_font(doc, node, false);
  // Y = max(one point + upper ink bottom, upper base - main base + g).
  const int64_t by_ink = int64_t(one_point(doc)) + upper->extent.bottom;
  const int64_t by_base = int64_t(upper->baseline) - main->baseline + g;
  move(main, 0, std::max(by_ink, by_base) + upper->box.top);
  center_pair(main, upper);
  set_box(node);
  node->baseline = clamp(int64_t(main->box.top) + main->baseline);
  set_extent(node);
}

// Children: upper box, relation box. The relation's ink starts one point
// below the upper box's ink.
void layout_buildrel(ceqn* doc, ceq* node) {
  ceq* c[2];
  if (!fetch(node, {holds::box, holds::box}, c)) return;
  ceq *upper = c[0], *relation = c[1];
  measure_own_font(doc, node, false);
  center_pair(upper, relation);
  move(relation, 0, int64_t(upper->extent.bottom) + upper->box.top - relation->extent.top + one_point(doc));
  set_box(node);
  node->baseline = clamp(int64_t(relation->box.top) + relation->baseline);
  set_extent(node);
}

}  // namespace qv::tpl
