// The kind table of the stretchy symbols (family, sizing and drawing), and
// the dispatch of the five stretch shapes by variable id.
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
#include <initializer_list>

namespace qv::sym {

namespace {

struct kind_row {
  family fam = family::none;
  kind_ops ops;
};
using kind_table = std::array<kind_row, kVariableCount>;

void put(kind_table& t, family fam, std::initializer_list<int32_t> ids, kind_ops ops) {
  for (int32_t id : ids) t[id] = {fam, ops};
}

// The one list of the stretchy symbols: each id's family and what layout
// does with it. Ids left out (the vertical arrows 26-28) are never sized
// or drawn.
kind_table make_table() {
  kind_table t{};
  put(t, family::root, {kVariableSqrt}, {.content = stretch_sqrt, .draw = draw_sqrt});
  put(t, family::rsqrt, {kVariableRsqrt}, {.content = stretch_rsqrt, .draw = draw_rsqrt});

  put(t, family::glyph_fence,
      {kVariableLparen, kVariableRparen, kVariableLbracket, kVariableRbracket, kVariableLbrace, kVariableRbrace,
       kVariableLfloor, kVariableRfloor, kVariableLceil, kVariableRceil, kVariableLbbracket, kVariableRbbracket,
       kVariableLopenbracket, kVariableRopenbracket},
      {.content = stretch_glyph_kind, .draw = draw_glyph_fence});
  put(t, family::angle, {kVariableLangle, kVariableRangle}, {.content = stretch_angle, .draw = draw_angle});
  // The program's alias of the upper left corner is sized and drawn as it.
  put(t, family::corner,
      {kVariableUlcorner, kVariableUrcorner, kVariableLlcorner, kVariableLrcorner, kVariableUllcorner,
       kVariableUlrcorner, kVariableUlcornerAlt69},
      {.content = stretch_corner, .draw = draw_corner});
  put(t, family::vertical_rules, {kVariableVerticalLine, kVariableVerticalDoubleLine, kVariableVerticalTripleLine},
      {.content = stretch_vertical_lines, .draw = draw_vertical_lines});

  // Integral signs: all four sized by the one stretch.
  put(t, family::integral, {kVariableIntegral}, {.content = stretch_integral, .draw = draw_integral});
  put(t, family::integral, {kVariableOintegral}, {.content = stretch_integral, .draw = draw_ointegral});
  put(t, family::integral, {kVariableOintArrowR, kVariableOintArrowL},
      {.content = stretch_integral, .draw = draw_oint_arrow});
  // Division signs; the angle signs are sized by their template.
  put(t, family::division, {kVariableDivision}, {.division = stretch_division_sign, .draw = draw_division});
  put(t, family::rdivision, {kVariableRdivision}, {.rdivision = stretch_rdivision_sign, .draw = draw_rdivision});
  put(t, family::angle_division, {kVariableAngleDivision, kVariableAngleDivisionVariable},
      {.draw = draw_angle_division});
  put(t, family::box_frame, {kVariableBox}, {.content = stretch_box_frame, .draw = draw_box_frame});

  // Braces over and under a box, the wide tilde and hat (content shape);
  // arrows and harpoons (width shape).
  put(t, family::brace,
      {kVariableOverbrace, kVariableUnderbrace, kVariableOverbracket, kVariableUnderbracket, kVariableOverparen,
       kVariableUnderparen, kVariableOvertilde, kVariableOverhat},
      {.content = stretch_brace, .draw = draw_brace});
  put(t, family::arrow,
      {kVariableLeftarrow, kVariableRightarrow, kVariableLeftrightarrow, kVariableSrightLleftArrows,
       kVariableLrightSleftArrows, kVariableLrightLleftArrows, kVariableSrightLleftHarpoons,
       kVariableLrightSleftHarpoons, kVariableLrightLleftHarpoons, kVariableLeftHarpoonUp, kVariableLeftHarpoonDown,
       kVariableRightHarpoonUp, kVariableRightHarpoonDown},
      {.width = stretch_arrow, .draw = draw_arrow});

  put(t, family::slash, {kVariableSlash}, {.draw = draw_slash});
  put(t, family::backslash, {kVariableBackslash}, {.draw = draw_backslash});
  put(t, family::cross, {kVariableCross}, {.draw = draw_cross});
  put(t, family::horizontal_rules, {kVariableHorizontalLine},
      {.rule = stretch_horizontal_line, .draw = draw_horizontal_rules});
  // The two aliases of the double rule are drawn as it is; its stretch
  // sizes only nodes of its own id.
  put(t, family::horizontal_rules,
      {kVariableHorizontalDoubleLine, kVariableHorizontalDoubleLineAlt60, kVariableHorizontalDoubleLineAlt61},
      {.rule = stretch_horizontal_double_line, .draw = draw_horizontal_rules});
  put(t, family::horizontal_rules, {kVariableHorizontalTripleLine},
      {.rule = stretch_horizontal_triple_line, .draw = draw_horizontal_rules});
  put(t, family::transparent_rule, {kVariableHorizontalTransparentLine},
      {.rule = stretch_horizontal_transparent_line});

  put(t, family::unknown, {kVariableUnknown}, {.content = stretch_unknown, .draw = draw_unknown});
  return t;
}

const kind_row& row_of(int32_t variable_id) {
  static const kind_table t = make_table();
  return t[variable_id >= 0 && variable_id < kVariableCount ? variable_id : kVariableUnknown];
}

bool sizable(ceqn* doc, ceq* symbol) { return doc && symbol && symbol->parent; }

}  // namespace

const kind_ops& ops_of(int32_t variable_id) { return row_of(variable_id).ops; }

family family_of(int32_t variable_id) { return row_of(variable_id).fam; }

bool is_fence_id(int32_t id) {
  switch (family_of(id)) {
    case family::glyph_fence:
    case family::angle:
    case family::corner:
    case family::vertical_rules:
      return true;
    default:
      return false;
  }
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
  if (symbol->kind == kNodeVariable && family_of(symbol->id) == family::integral) return;
  symbol->code = thickness;
}

}  // namespace qv::sym

void cvariable_base::draw(qv::Canvas* dc, ceqn_draw* drawer, ceqn_editor_state* editor, ceq* node) {
  if (!node || qv::sym::is_unsupported_fence_side(node)) return;
  if (qv::sym::draw_fn f = qv::sym::ops_of(node->id).draw) f(dc, drawer, editor, node);
}
