// The kind table of the stretchy symbols' sizing and drawing, and the
// dispatch of the five stretch shapes by variable id.
#include "core/ceq.h"
#include "core/ceqinfo.h"
#include "core/ceqn.h"
#include "layout/lengths.h"
#include "layout/symbols/families.h"
#include "layout/symbols/fence_glyphs.h"
#include "layout/symbols/stretch.h"
#include "layout/symbols/variables.h"
#include "core/editorstate.h"

#include <array>

namespace qv::sym {

namespace {

constexpr int32_t kUnknown = 70;

std::array<kind_ops, 71> make_table() {
  std::array<kind_ops, 71> t{};
  t[0].content = stretch_sqrt;
  t[0].draw = draw_sqrt;
  t[62].content = stretch_rsqrt;
  t[62].draw = draw_rsqrt;

  // Fences.
  for (int32_t id : {3, 4, 5, 6, 7, 8, 11, 12, 13, 14, 33, 34, 39, 40}) {
    t[id].content = stretch_glyph_kind;
    t[id].draw = draw_glyph_fence;
  }
  t[70].content = stretch_unknown;
  t[70].draw = draw_unknown;
  for (int32_t id : {9, 10}) {
    t[id].content = stretch_angle;
    t[id].draw = draw_angle;
  }
  for (int32_t id : {22, 24, 57}) {
    t[id].content = stretch_vertical_lines;
    t[id].draw = draw_vertical_lines;
  }
  for (int32_t id = 63; id <= 68; ++id) {
    t[id].content = stretch_corner;
    t[id].draw = draw_corner;
  }

  t[21].draw = draw_slash;
  t[36].draw = draw_backslash;
  t[37].draw = draw_cross;
  t[23].rule = stretch_horizontal_line;
  t[25].rule = stretch_horizontal_double_line;
  t[58].rule = stretch_horizontal_triple_line;
  t[59].rule = stretch_horizontal_transparent_line;
  for (int32_t id : {23, 25, 58}) t[id].draw = draw_horizontal_rules;
  // The two aliases of the double rule are drawn as it is; its stretch
  // sizes only nodes of its own id.
  t[60] = t[61] = t[25];
  t[69] = t[63];
  return t;
}

const std::array<kind_ops, 71>& table() {
  static const std::array<kind_ops, 71> t = make_table();
  return t;
}

bool sizable(ceqn* doc, ceq* symbol) { return doc && symbol && symbol->parent; }

}  // namespace

const kind_ops& ops_of(int32_t variable_id) {
  return table()[variable_id >= 0 && variable_id <= kUnknown ? variable_id : kUnknown];
}

bool is_fence_id(int32_t id) {
  return (id >= 3 && id <= 14) || id == 22 || id == 24 || id == 33 || id == 34 || id == 39 || id == 40 ||
         id == 57 || (id >= 63 && id <= 69);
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
  const int32_t id = is_fence_id(symbol->id) ? symbol->id : kUnknown;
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

}  // namespace qv::sym

void cvariable_base::draw(qv::Canvas* dc, ceqn_draw* drawer, ceqn_editor_state* editor, ceq* node) {
  if (!node) return;
  if (qv::sym::draw_fn f = qv::sym::ops_of(node->id).draw) f(dc, drawer, editor, node);
}
