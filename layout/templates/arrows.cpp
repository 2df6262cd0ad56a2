// Layout of the arrow templates: a long arrow with a label above (id 42),
// below (41) or both (40); an arrow over its content (44, the vector
// arrow), through its content's middle (63) or under it (43). A long arrow
// is its label's width and "Long arrow length" at each end; the others
// reach past their content by the head and tail overhangs, and are at
// least one point and "Min. arrow width" long.
#include "core/ceq.h"
#include "core/ceqinfo.h"
#include "core/ceqn.h"
#include "core/spacings.h"
#include "core/tables.h"
#include "layout/symbols/stretch.h"
#include "layout/templates/frame.h"
#include "layout/templates/layouts.h"
#include "layout/templates/placing.h"

#include <algorithm>

namespace qv::tpl {

namespace {

bool in(int32_t id, std::initializer_list<int32_t> ids) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

// The arrows a long-arrow template sizes; the others keep their empty box.
bool long_arrow(int32_t id, bool pairs_of_harpoons_only) {
  if (id == kVariableLeftarrow || id == kVariableRightarrow || id == kVariableLeftrightarrow) return true;
  if (pairs_of_harpoons_only) return id >= kVariableSrightLleftArrows && id <= kVariableLrightLleftHarpoons;
  return id >= kVariableSrightLleftArrows && id <= kVariableRightHarpoonDown;
}

void stretch_to(ceqn* doc, ceq* arrow, double length) { qv::sym::stretch_arrow(doc, arrow, length_arg(length)); }

// The long arrows' scale k = sv / (fsv x shaft): the head's outline units
// as layout units at the template's size (sv: the level's size entry as a
// view length at fs).
float long_arrow_scale(ceqn* doc, const ceq* node, const frame& f) {
  int32_t level = node->effective_size_level();
  if (level < kLevelFull || level > kLevelSubSubSubscript) level = kLevelFull;
  const float sv = doc->length_to_view(doc->get_size(level), f.fs);
  const float d = f.fsv * static_cast<float>(qv::sym::arrow_outline(doc, true).shaft);
  return d != 0 ? sv / d : 0.0f;
}

// The y of the right head's first and last points: where the shaft meets
// the head, above and below.
float first_point_y(ceqn* doc) { return static_cast<float>(qv::sym::arrow_outline(doc, true).point(0).y); }
float last_point_y(ceqn* doc) {
  const ceqn_glyph& g = qv::sym::arrow_outline(doc, true);
  return static_cast<float>(g.point(g.count - 1).y);
}

// The arrow under an upper label: the shaft's top edge at least `g` below
// the label's (last line's) baseline and below its ink.
void arrow_under_label(ceqn* doc, ceq* label, ceq* arrow, int32_t g, float k) {
  const ceq* line = label->kind == kNodeMultibox && label->child ? last_sibling(label->child) : label;
  const int64_t line_base = int64_t(line == label ? 0 : line->box.top) + line->baseline;
  const int64_t D = std::max<int64_t>(g, int64_t(label->extent.bottom) - line_base);
  move(arrow, 0, trunc(line_base - first_point_y(doc) * k + D));
}

// A lower label under the arrow: its (first line's) baseline at least `g`
// below the shaft's lower edge, its ink below the arrow.
void label_under_arrow(ceqn* doc, ceq* label, const ceq* arrow, int32_t g, float k) {
  const ceq* first = label->kind != kNodeBox && label->child ? label->child : label;
  const int32_t D = g - first->baseline > 0 ? g - first->baseline : 0;
  move(label, 0, trunc(arrow->box.bottom - last_point_y(doc) * k + D));
  const int64_t ink_top = int64_t(label->box.top) + label->extent.top;
  if (arrow->box.bottom > ink_top) move(label, 0, arrow->box.bottom - ink_top);
}

// Centres a label on the arrow; an arrow narrower than its label (one the
// template does not size, or a negative "Long arrow length") is centred
// under the label instead, so that nothing starts left of the template.
void center_on(ceq* arrow, ceq* label) {
  const int64_t d = int64_t(arrow->box.width()) - label->box.width();
  if (d >= 0) move(label, d / 2, 0);
  else move(arrow, -d / 2, 0);
}

// The template's baseline: its font's line centred on the arrow.
void finish_long(ceq* node, const ceq* arrow) {
  set_box(node);
  node->baseline = center_base(node, arrow->box);
  set_extent(node);
}

// Sizes and centres the arrow of 43, 44 and 63 on its content. Overhangs
// at the head (e1) and the tail (e2) make it longer than the content;
// `one` is the least length. The arrow is shifted by half the overhangs'
// difference toward its head.
struct overhangs {
  int64_t head, tail;
};

overhangs grow_to(int64_t width, overhangs e, bool both_heads, double one) {
  const int64_t W = width + e.head + (both_heads ? e.head : e.tail);
  if (one > W) {
    const int64_t d = trunc(W - one);
    e.head += -d / 2;
    if (!both_heads) e.tail += -d / 2;
  }
  return e;
}

int64_t length_of(int64_t width, overhangs e, bool both_heads) {
  return width + e.head + (both_heads ? e.head : e.tail);
}

// Centres the narrower of arrow and content on the other (44, 63).
void center_arrow(ceq* arrow, ceq* content) {
  if (arrow->box.width() > content->box.width())
    move(content, (int64_t(arrow->box.width()) - content->box.width()) / 2, 0);
  else
    move(arrow, (int64_t(content->box.width()) - arrow->box.width()) / 2, 0);
}

// Shifts the arrow by h toward its head (left or right) relative to the
// content: the one of the two that does not start at 0 moves, and when the
// other would then start left of it, both move right so that nothing
// starts left of 0.
void lean(ceq* arrow, ceq* content, int64_t h, bool head_left) {
  if (head_left) {
    if (arrow->box.left > content->box.left)
      move(arrow, -h, 0);
    else
      move(content, h, 0);
  } else {
    if (arrow->box.left > content->box.left)
      move(arrow, h, 0);
    else
      move(content, -h, 0);
  }
  lift_left({arrow, content});
}

// The over and centre arrows: length, centring and the shift toward the
// head.
void size_over_arrow(ceqn* doc, ceq* node, ceq* content, ceq* arrow, const frame& f) {
  const bool vector = node->id == kTemplateOverarrow;
  int32_t g70 = nearest(f.v(kArrowMinimumWidth));
  if (vector) g70 = std::max(g70, 1);
  overhangs e{nearest(f.v(kArrowHeadOverhang)), nearest(f.v(kArrowTailOverhang))};
  measure_own_font(doc, node, false);
  const int32_t id = arrow->id;
  const int64_t cw = content->box.width();
  const bool both = id == kVariableLeftrightarrow;
  if (both || in(id, {kVariableLeftarrow, kVariableRightarrow, kVariableLeftHarpoonUp, kVariableRightHarpoonUp})) {
    e = grow_to(cw, e, both, one_point(doc));
    stretch_to(doc, arrow, std::max<int64_t>(length_of(cw, e, both), g70));
  }
  center_arrow(arrow, content);
  if (e.head == e.tail || both) return;
  const int64_t h = vector ? nearest(0.5 * double(e.head - e.tail)) : (e.head - e.tail) / 2;
  if (id == kVariableLeftarrow || id == kVariableLeftHarpoonUp)
    lean(arrow, content, h, true);
  else if (id == kVariableRightarrow || id == kVariableRightHarpoonUp)
    lean(arrow, content, h, false);
}

int32_t base_by_mode(ceq* node, ceq* content) {
  switch (alignment_mode(node)) {
    case kValignCenter: return center_base(node, node->box);
    case kValignBottom: return bottom_base(content, node->box.top);
    default: return clamp(int64_t(content->box.top) + content->baseline);
  }
}

}  // namespace

namespace {

// Children: a label, arrow; the label above the arrow (42) or below it
// (41).
void layout_labelled_arrow(ceqn* doc, ceq* node, bool label_above) {
  ceq* c[2];
  if (!fetch(node, {holds::box, holds::symbol}, c)) return;
  ceq *label = c[0], *arrow = c[1];
  clear_size(arrow);
  const frame f(doc, node);
  const int32_t g = label_above
                        ? nearest(f.v(kArrowLongArrowOverGap))
                        : trunc(f.v_at(kArrowLongArrowUnderGap, level_points(doc, label->effective_size_level())));
  measure_own_font(doc, node, false);
  if (long_arrow(arrow->id, false)) stretch_to(doc, arrow, label->box.width() + 2.0 * f.v(kArrowLongArrowLength));
  const float k = long_arrow_scale(doc, node, f);
  if (label_above)
    arrow_under_label(doc, label, arrow, g, k);
  else
    label_under_arrow(doc, label, arrow, g, k);
  center_on(arrow, label);
  finish_long(node, arrow);
}

// Children: content, arrow (44, 63): the arrow sized and centred on the
// content, then `place` sets the two apart vertically.
template <class Place>
void layout_arrow_on_content(ceqn* doc, ceq* node, Place place) {
  ceq* c[2];
  if (!fetch(node, {holds::box, holds::symbol}, c)) return;
  ceq *content = c[0], *arrow = c[1];
  clear_size(arrow);
  const frame f(doc, node);
  size_over_arrow(doc, node, content, arrow, f);
  place(f, content, arrow);
  set_box(node);
  node->baseline = base_by_mode(node, content);
  set_extent(node);
}

}  // namespace

void layout_arrow_over_box(ceqn* doc, ceq* node) { layout_labelled_arrow(doc, node, true); }
void layout_arrow_under_box(ceqn* doc, ceq* node) { layout_labelled_arrow(doc, node, false); }

// Children: lower label, upper label, arrow.
void layout_arrow_under_over_box(ceqn* doc, ceq* node) {
  ceq* c[3];
  if (!fetch(node, {holds::box, holds::box, holds::symbol}, c)) return;
  ceq *lower = c[0], *upper = c[1], *arrow = c[2];
  clear_size(arrow);
  const frame f(doc, node);
  const int32_t g50 = nearest(f.v(kArrowLongArrowOverGap));
  const int32_t g51 = nearest(f.v_at(kArrowLongArrowUnderGap, level_points(doc, upper->effective_size_level())));
  // The font at a whole point size.
  node->glyph->face = doc->get_font_name(node);
  node->glyph->style = 0;
  const float size = static_cast<float>(nearest(doc->get_font_size(node)));
  if (size > 0) node->glyph->size = size;
  node->glyph->myfont::measure(static_cast<float>(doc->view_rate));
  const float k = long_arrow_scale(doc, node, f);
  if (long_arrow(arrow->id, true))
    stretch_to(doc, arrow, trunc(std::max(lower->box.width(), upper->box.width()) + 2.0 * f.v(kArrowLongArrowLength)));
  arrow_under_label(doc, upper, arrow, g50, k);
  center_on(arrow, upper);
  center_on(arrow, lower);
  label_under_arrow(doc, lower, arrow, g51, k);
  finish_long(node, arrow);
}

// The arrow at the top.
void layout_overarrow(ceqn* doc, ceq* node) {
  layout_arrow_on_content(doc, node, [doc](const frame& f, ceq* content, ceq* arrow) {
    const float H = f.v(kArrowOverArrowHeight), G = f.v(kOverMinimumGapAbove);
    // A slanted last letter reaches under a longer arrow; the arrow is not
    // sized again.
    if (ends_italic(doc, content)) {
      arrow->box.right = clamp(int64_t(arrow->box.right) + nearest(f.v(kArrowItalicOverhang)));
      arrow->extent.set(0, 0, arrow->box.width(), arrow->box.height());
    }
    // The content's baseline "Over arrow height" below the arrow's, its ink
    // at least "Minimum gap above" below; an arrow or bar nested in the
    // content keeps "Nested bar/arrow gap" instead of the first.
    const float nested = f.v(kOverNestedBarArrowGap);
    float first = arrow->baseline + H - content->baseline;
    int32_t p = 0;
    if (nested > 0 && doc->find_row_overbar_position(content, &p)) first = arrow->baseline + nested - p;
    move(content, 0, nearest(std::max(first, arrow->baseline + G - content->extent.top)));
  });
}

// The arrow's axis "Center arrow height" above the content's middle.
void layout_centerarrow(ceqn* doc, ceq* node) {
  layout_arrow_on_content(doc, node, [](const frame& f, ceq* content, ceq* arrow) {
    const float C = f.v(kArrowCenterArrowHeight);
    move(arrow, 0, nearest((int64_t(content->box.top) + content->box.bottom) * 0.5 - arrow->baseline - C));
    if (arrow->box.top < 0) {
      const int64_t d = -int64_t(arrow->box.top);
      move(arrow, 0, d);
      move(content, 0, d);
    }
  });
}

// Children: box, arrow; the arrow under the box.
void layout_underarrow(ceqn* doc, ceq* node) {
  ceq* c[2];
  if (!fetch(node, {holds::box, holds::symbol}, c)) return;
  ceq *box = c[0], *arrow = c[1];
  clear_size(arrow);
  const frame f(doc, node);
  const float ad = f.v(kArrowUnderArrowDepth);
  float gb = f.v(kOverMinimumGapBelow);
  if (!(gb > 0)) gb = 0;
  const int32_t mw = nearest(f.v(kArrowMinimumWidth));
  overhangs e{nearest(f.v(kArrowHeadOverhang)), nearest(f.v(kArrowTailOverhang))};
  measure_own_font(doc, node, false);

  const int32_t id = arrow->id;
  const bool both = id == kVariableLeftrightarrow;
  const int64_t bw = box->box.width();
  if (both || in(id, {kVariableLeftarrow, kVariableRightarrow, kVariableLeftHarpoonDown, kVariableRightHarpoonDown})) {
    // Shorter than a point: the overhangs grow by half the shortfall.
    const double s1 = f.view(1);
    const int64_t w = length_of(bw, e, both);
    if (w < s1) {
      const int64_t d = trunc(w - s1) / 2;
      e.head -= d;
      if (!both) e.tail -= d;
    }
    stretch_to(doc, arrow, std::max<int64_t>(mw, length_of(bw, e, both)));
  }
  if (box->box.width() < arrow->box.width())
    move(box, (int64_t(arrow->box.width()) - bw) / 2, 0);
  else
    move(arrow, (bw - arrow->box.width()) / 2, 0);
  if (e.head != e.tail && !both) {
    const int64_t k = (e.head - e.tail) / 2;
    if (id == kVariableLeftarrow || id == kVariableLeftHarpoonDown)
      lean(arrow, box, k, true);
    else if (id == kVariableRightarrow || id == kVariableRightHarpoonDown)
      lean(arrow, box, k, false);
  }

  // The arrow's baseline "Under arrow depth" below the box's, and at least
  // "Minimum gap below" below its ink; an arrow or bar nested in the box
  // keeps "Nested bar/arrow gap" below it instead.
  const float x = f.v(kOverNestedBarArrowGap);
  int32_t q = 0;
  double dy;
  if (x > 0 && doc->find_row_underbar_position(box, &q))
    dy = std::max<double>(q + x, box->baseline + ad) - arrow->baseline;
  else
    dy = std::max<double>(box->baseline + ad, box->extent.bottom + gb) - arrow->baseline;
  move(arrow, 0, nearest(dy));

  set_box(node);
  node->baseline = base_by_mode(node, box);
  set_extent(node);
}

}  // namespace qv::tpl
