// The kind table of the stretchy symbols' sizing and drawing, and the
// dispatch of the five stretch shapes by variable id.
#include "core/ceq.h"
#include "core/ceqinfo.h"
#include "core/ceqn.h"
#include "core/editorstate.h"
#include "layout/lengths.h"
#include "layout/symbols/families.h"
#include "layout/symbols/fence_glyphs.h"
#include "layout/symbols/stretch.h"
#include "layout/symbols/variables.h"

#include <array>

namespace qv::sym {

namespace {

std::array<kind_ops, kVariableCount> make_table() {
  std::array<kind_ops, kVariableCount> t{};
  t[kVariableSqrt].content = stretch_sqrt;
  t[kVariableSqrt].draw = draw_sqrt;
  t[kVariableRsqrt].content = stretch_rsqrt;
  t[kVariableRsqrt].draw = draw_rsqrt;

  // Fences.
  for (int32_t id : {kVariableLparen, kVariableRparen, kVariableLbracket, kVariableRbracket, kVariableLbrace,
                     kVariableRbrace, kVariableLfloor, kVariableRfloor, kVariableLceil, kVariableRceil,
                     kVariableLbbracket, kVariableRbbracket, kVariableLopenbracket, kVariableRopenbracket}) {
    t[id].content = stretch_glyph_kind;
    t[id].draw = draw_glyph_fence;
  }
  t[kVariableUnknown].content = stretch_unknown;
  t[kVariableUnknown].draw = draw_unknown;
  for (int32_t id : {kVariableLangle, kVariableRangle}) {
    t[id].content = stretch_angle;
    t[id].draw = draw_angle;
  }
  for (int32_t id : {kVariableVerticalLine, kVariableVerticalDoubleLine, kVariableVerticalTripleLine}) {
    t[id].content = stretch_vertical_lines;
    t[id].draw = draw_vertical_lines;
  }
  for (int32_t id = kVariableUlcorner; id <= kVariableUlrcorner; ++id) {
    t[id].content = stretch_corner;
    t[id].draw = draw_corner;
  }

  // Integral signs: all four sized by the one stretch.
  for (int32_t id : {kVariableIntegral, kVariableOintegral, kVariableOintArrowR, kVariableOintArrowL})
    t[id].content = stretch_integral;
  t[kVariableIntegral].draw = draw_integral;
  t[kVariableOintegral].draw = draw_ointegral;
  t[kVariableOintArrowR].draw = t[kVariableOintArrowL].draw = draw_oint_arrow;
  // Division signs; the angle signs are sized by their template.
  t[kVariableDivision].division = stretch_division_sign;
  t[kVariableDivision].draw = draw_division;
  t[kVariableRdivision].rdivision = stretch_rdivision_sign;
  t[kVariableRdivision].draw = draw_rdivision;
  t[kVariableAngleDivision].draw = t[kVariableAngleDivisionVariable].draw = draw_angle_division;
  t[kVariableBox].content = stretch_box_frame;
  t[kVariableBox].draw = draw_box_frame;

  // Braces over and under a box, the wide tilde and hat (content shape);
  // arrows and harpoons (width shape). The vertical arrows 26-28 are never
  // sized or drawn.
  for (int32_t id : {kVariableOverbrace, kVariableUnderbrace, kVariableOverbracket, kVariableUnderbracket,
                     kVariableOverparen, kVariableUnderparen, kVariableOvertilde, kVariableOverhat}) {
    t[id].content = stretch_brace;
    t[id].draw = draw_brace;
  }
  for (int32_t id : {kVariableLeftarrow, kVariableRightarrow, kVariableLeftrightarrow, kVariableSrightLleftArrows,
                     kVariableLrightSleftArrows, kVariableLrightLleftArrows, kVariableSrightLleftHarpoons,
                     kVariableLrightSleftHarpoons, kVariableLrightLleftHarpoons, kVariableLeftHarpoonUp,
                     kVariableLeftHarpoonDown, kVariableRightHarpoonUp, kVariableRightHarpoonDown}) {
    t[id].width = stretch_arrow;
    t[id].draw = draw_arrow;
  }

  t[kVariableSlash].draw = draw_slash;
  t[kVariableBackslash].draw = draw_backslash;
  t[kVariableCross].draw = draw_cross;
  t[kVariableHorizontalLine].rule = stretch_horizontal_line;
  t[kVariableHorizontalDoubleLine].rule = stretch_horizontal_double_line;
  t[kVariableHorizontalTripleLine].rule = stretch_horizontal_triple_line;
  t[kVariableHorizontalTransparentLine].rule = stretch_horizontal_transparent_line;
  for (int32_t id : {kVariableHorizontalLine, kVariableHorizontalDoubleLine, kVariableHorizontalTripleLine})
    t[id].draw = draw_horizontal_rules;
  // The two aliases of the double rule are drawn as it is; its stretch
  // sizes only nodes of its own id.
  t[kVariableHorizontalDoubleLineAlt60] = t[kVariableHorizontalDoubleLineAlt61] = t[kVariableHorizontalDoubleLine];
  t[kVariableUlcornerAlt69] = t[kVariableUlcorner];
  return t;
}

const std::array<kind_ops, kVariableCount>& table() {
  static const std::array<kind_ops, kVariableCount> t = make_table();
  return t;
}

bool sizable(ceqn* doc, ceq* symbol) { return doc && symbol && symbol->parent; }

}  // namespace

const kind_ops& ops_of(int32_t variable_id) {
  return table()[variable_id >= 0 && variable_id < kVariableCount ? variable_id : kVariableUnknown];
}

bool is_fence_id(int32_t id) {
  return (id >= kVariableLparen && id <= kVariableRceil) || id == kVariableVerticalLine ||
         id == kVariableVerticalDoubleLine || id == kVariableLbbracket || id == kVariableRbbracket ||
         id == kVariableLopenbracket || id == kVariableRopenbracket || id == kVariableVerticalTripleLine ||
         (id >= kVariableUlcorner && id <= kVariableUlcornerAlt69);
}

bool is_unsupported_fence_side(const ceq* symbol) {
  const ceq* p = symbol && symbol->kind == kNodeVariable ? symbol->parent : nullptr;
  return p && p->kind == kNodeTemplate &&
         (p->id == kTemplateLeftRight || p->id == kTemplateLeft || p->id == kTemplateRight) &&
         !is_fence_id(symbol->id);
}

void stretch_content(ceqn* doc, ceq* symbol, ceq* content) {
  if (!sizable(doc, symbol) || !content) return;
  if (content_stretch f = ops_of(symbol->id).content) f(doc, symbol, content);
}

void stretch_width(ceqn* doc, ceq* symbol, uint32_t width) {
  if (!sizable(doc, symbol)) return;
  if (width_stretch f = ops_of(symbol->id).width) f(doc, symbol, width);
}

void stretch_rule(ceqn* doc, ceq* symbol, int32_t width, int32_t thickness) {
  if (!sizable(doc, symbol)) return;
  if (rule_stretch f = ops_of(symbol->id).rule) f(doc, symbol, width, thickness);
}

void stretch_division(ceqn* doc, ceq* symbol, ceq* content, int32_t top, int32_t glyph_width) {
  if (!sizable(doc, symbol) || !content) return;
  if (division_stretch f = ops_of(symbol->id).division) f(doc, symbol, content, top, glyph_width);
}

void stretch_rdivision(ceqn* doc, ceq* symbol, ceq* content, int32_t top, int32_t bottom, int32_t glyph_width) {
  if (!sizable(doc, symbol) || !content) return;
  if (rdivision_stretch f = ops_of(symbol->id).rdivision) f(doc, symbol, content, top, bottom, glyph_width);
}

void stretch_fence(ceqn* doc, ceq* symbol, ceq* content) {
  if (!sizable(doc, symbol) || !content) return;
  const int32_t id = is_fence_id(symbol->id) ? symbol->id : kVariableUnknown;
  if (content_stretch f = ops_of(id).content) f(doc, symbol, content);
}

cinfo_stretch* stretch_record(ceq* symbol) {
  if (cinfo_stretch* st = node_info<cinfo_stretch>(symbol)) return st;
  delete symbol->info;
  auto* st = new cinfo_stretch;
  symbol->info = st;
  return st;
}

float parent_points(ceqn* doc, const ceq* symbol) {
  return qv::tpl::level_points(doc, symbol->parent ? symbol->parent->effective_size_level()
                                                   : symbol->effective_size_level());
}

COLORREF display_color(ceqn* doc, int32_t color_id) {
  color_unit_t c;
  if (!doc || !doc->find_color(color_id, &c)) return ToDisplayColor(0);
  return ToDisplayColor(c.rgb);
}

int32_t stroke_width(const ceq* node) { return node->code > 1 ? node->code : 1; }

void set_stroke_thickness(ceq* symbol, int32_t thickness) {
  if (!symbol) return;
  if (symbol->kind == kNodeVariable &&
      (symbol->id == kVariableIntegral || symbol->id == kVariableOintegral || symbol->id == kVariableOintArrowR ||
       symbol->id == kVariableOintArrowL))
    return;
  symbol->code = thickness;
}

}  // namespace qv::sym

void cvariable_base::draw(qv::Canvas* dc, ceqn_draw* drawer, ceqn_editor_state* editor, ceq* node) {
  if (!node || qv::sym::is_unsupported_fence_side(node)) return;
  if (qv::sym::draw_fn f = qv::sym::ops_of(node->id).draw) f(dc, drawer, editor, node);
}
