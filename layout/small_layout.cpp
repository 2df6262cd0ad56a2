// Layout of the small element kinds: spaces, struts, horizontal fills,
// wide symbols, large operators, integral signs and whole phantoms.
#include "core/ceq.h"
#include "core/ceqinfo.h"
#include "core/ceqn.h"
#include "core/gaps.h"
#include "core/symbol_codes.h"
#include "core/tables.h"
#include "layout/elements.h"
#include "layout/layoututil.h"

#include <algorithm>

using namespace qv::lay;

// Measures the small leaf elements: each layout writes a box, an extent and a baseline in view
// units into its node and draws nothing. The struts share one pair of truncated ascent and descent
// values. Large operators and integrals follow one order: measure the glyph, set the box from it,
// then centre on the axis, since each step reads what the one before it left. A null document or
// node returns early and leaves the old measures standing.
void celem_space::layout(ceqn* doc, ceq* node) {
  if (!doc || !node) return;
  const float view_s = doc->scale_to_view(line_points(doc, node));
  const int32_t a = round(view_s * (100 - descent_percent(doc)) / 100);
  const float one_pt = doc->scale_to_view(1.0f);
  // Half the ascent share of the line, but not less than one point: a line of 40 units with 25 per
  // cent descent gives a = 30 and a height of 15.
  const int32_t height = one_pt < a / 2 ? a / 2 : trunc(one_pt);
  const int32_t kind = node->id;
  int32_t width;
  // The empty kind still gets one point of width. A negative space with no element before it gets
  // none, as there is nothing to its left to pull back over.
  if (kind == kSpaceNone) width = trunc(one_pt);
  else if (kind >= kSpaceFirstNegative && kind <= kSpaceLastNegative && !node->prev) width = 0;
  else width = round(doc->space_width(kind, doc->get_view_font_size(node)));
  node->box.set(0, 0, width, height);
  node->extent = node->box;
  node->baseline = node->extent.bottom;
}

namespace {
struct strut_metrics {
  int32_t asc, desc;
  float view_s;
};
// Each share is truncated on its own, so 10.7 and 3.6 add up to 13, not 14. The full strut adds
// the same two integers that the half struts use, so their heights always match.
strut_metrics strut_shares(ceqn* doc, const ceq* node) {
  const float pts = line_points(doc, node);
  const shares s = line_shares(doc, pts);
  return {trunc(s.ascent), trunc(s.descent), doc->scale_to_view(pts)};
}
}  // namespace

void celem_mathstrut::layout(ceqn* doc, ceq* node) {
  if (!doc || !node) return;
  const strut_metrics m = strut_shares(doc, node);
  const float u = doc->scale_to_view(1.0f);
  node->box.set(0, 0, 0, m.asc + m.desc);
  // The box has no width, so the strut takes no room in its row, while the extent reaches one
  // point to either side.
  node->extent.set(trunc(-u), 0, trunc(u), m.asc + m.desc);
  node->baseline = m.asc;
}

void celem_mathstrut_ascent::layout(ceqn* doc, ceq* node) {
  if (!doc || !node) return;
  const strut_metrics m = strut_shares(doc, node);
  node->box.set(0, 0, 0, m.asc);
  node->extent = node->box;
  node->baseline = m.asc;
}

void celem_mathstrut_descent::layout(ceqn* doc, ceq* node) {
  if (!doc || !node) return;
  const strut_metrics m = strut_shares(doc, node);
  node->box.set(0, 0, 0, m.desc);
  node->extent = node->box;
  // A baseline of 0 puts the whole height below the line.
  node->baseline = 0;
}

void celem_mathstrut_h::layout(ceqn* doc, ceq* node) {
  if (!doc || !node) return;
  const strut_metrics m = strut_shares(doc, node);
  const int32_t width = (node->code >= 3 && node->code <= 5) ? trunc(m.view_s) : 0;
  node->box.set(0, 0, 0, 0);
  // A band two points high that ends on the baseline: with an ascent of 30 and two points making 8
  // units it runs from 22 to 30. Only codes 3 to 5 give it width, and the box stays empty for all
  // codes.
  node->extent.set(0, m.asc - trunc(doc->scale_to_view(2.0f)), width, m.asc);
  node->baseline = m.asc;
}

void celem_hfill::layout(ceqn* doc, ceq* node) {
  if (!doc || !node) return;
  const int32_t hh = doc->view_rate / 50;
  node->box.set(0, 0, 0, hh);
  node->extent.set(0, 0, 0, hh);
  node->baseline = hh;
}

void celem_widesymbol::layout(ceqn* doc, ceq* node) {
  if (!doc || !node) return;
  mychar& g = *node->glyph;
  g.style = doc->get_style_bits(node);
  const float size = doc->get_font_size(node);
  // A size of zero or less keeps the size the glyph already had.
  if (size > 0) g.size = size;
  g.code = static_cast<uint16_t>(ceqn_table::get_symbol(node->id).glyph);
  g.face = doc->get_font_name(node);
  g.measure(static_cast<float>(doc->view_rate));
  node->box.set(0, 0, w(g.box), h(g.box));
  node->extent = node->box;
  node->baseline = h(g.box);
}

namespace {

// The number of signs drawn side by side. The stored count is outside
// input: below 1 it draws one sign, and it is capped so that the box and
// the drawing loop stay within reason.
int32_t sign_count(const ceq* node) {
  const cinfo_largeop* lo = node_info<cinfo_largeop>(node);
  const int32_t n = lo ? lo->op_value : 1;
  return std::clamp(n, 1, cinfo_largeop::kMaxDrawnSigns);
}

void measure_operator_glyph(ceqn* doc, ceq* node, int32_t glyph_code) {
  mychar& g = *node->glyph;
  g.style = doc->get_style_bits(node);
  const float size = doc->get_font_size(node);
  if (size > 0) g.size = size;
  g.code = static_cast<uint16_t>(glyph_code);
  g.face = doc->get_font_name(node);
  g.measure(static_cast<float>(doc->view_rate));
}

// Needs the glyph measured and the box set, as the extent is copied from the box. A glyph 41 high
// with an axis offset of 5 gets its baseline at 20 + 5 = 25.
void centre_on_axis(ceqn* doc, ceq* node) {
  node->extent = node->box;
  node->baseline = h(node->glyph->box) / 2 + axis_offset(doc, line_points(doc, node));
}

}  // namespace

void celem_largeop::layout(ceqn* doc, ceq* node) {
  if (!doc || !node || !node->parent) return;
  const cinfo_largeop* lo = node_info<cinfo_largeop>(node);
  const int32_t op = lo ? lo->op_symbol : 0;
  // The sum sign comes from the document, the other operators from the shared table.
  measure_operator_glyph(doc, node, op == kSymSum ? doc->get_sum_symbol().glyph : ceqn_table::get_symbol(op).glyph);
  const mychar& g = *node->glyph;
  // Each sign after the first adds one advance: three signs of width 20 and advance 18 give 20 +
  // 36 - 1 = 55.
  node->box.set(0, 0, w(g.box) + (sign_count(node) - 1) * g.advance - 1, h(g.box));
  centre_on_axis(doc, node);
}

void celem_integral::layout(ceqn* doc, ceq* node) {
  if (!doc || !node || !node_info<cinfo_largeop>(node)) return;
  measure_operator_glyph(doc, node, doc->get_integral_symbol(kSymInt).glyph);
  const mychar& g = *node->glyph;
  const int32_t c = static_cast<int16_t>(doc->integral_circle_width(node));
  const int32_t ink = w(g.box);
  // The wider of the ink and the circle counts once, then one step per further sign: ink 12,
  // circle 16 and two signs at step 9 give 25.
  node->box.set(0, 0, (ink > c ? ink : c) + (sign_count(node) - 1) * integral_sign_step(g), h(g.box));
  centre_on_axis(doc, node);
}

void celem_hphantom::layout(ceqn* doc, ceq* node) {
  if (!doc || !node) return;
  const cinfo_phantom* ph = node_info<cinfo_phantom>(node);
  ceq* content = ph ? ph->content : nullptr;
  if (!content) {
    node->box.set(0, 0, 0, 0);
    node->extent = node->box;
    node->baseline = 0;
    return;
  }
  // The content is laid out here, at its own origin, whichever pass lays
  // the phantom out (the full pass does not reach it), and gives the
  // phantom its room; nothing draws it.
  doc->relayout_tree(content);
  // Only the box moves to the origin; the extent and baseline are copied as the relayout left
  // them.
  content->box.offset(-content->box.left, -content->box.top);
  node->box.set(0, 0, content->box.width(), content->box.height());
  node->extent = content->extent;
  node->baseline = content->baseline;
}
