// The one list of the stretchy-symbol kinds, read at compile time: for every
// variable id its family, the id whose kind serves it, and what layout does
// with it. The symbols are sized and drawn through it (stretch_table.cpp),
// created with the record their family keeps (variables_qvf.cpp), and their
// kinds are registered from it (variables_register.cpp). Internal to
// layout/symbols.
#pragma once

#include "core/kind_ids.h"
#include "layout/symbols/families.h"
#include "layout/symbols/fence_glyphs.h"

#include <array>
#include <initializer_list>

namespace qv::sym {

struct kind_row {
  family fam = family::none;
  // The id whose kind (class and singleton) serves this one: its own, or
  // the id it repeats.
  int32_t kind = 0;
  kind_ops ops;
};
using kind_table = std::array<kind_row, kVariableCount>;

namespace kinds_detail {

constexpr void put(kind_table& t, family fam, std::initializer_list<int32_t> ids, kind_ops ops) {
  for (int32_t id : ids) t[id] = {fam, id, ops};
}

// An id the program uses for another id's kind: sized and drawn as it, and
// served by its singleton.
constexpr void repeat(kind_table& t, int32_t id, int32_t of) {
  t[id] = t[of];
  t[id].kind = of;
}

// Ids left out (the vertical arrows 26-28) are never sized or drawn.
constexpr kind_table make_table() {
  kind_table t{};
  for (int32_t id = 0; id < kVariableCount; ++id) t[id].kind = id;
  put(t, family::root, {kVariableSqrt}, {.content = stretch_sqrt, .draw = draw_sqrt});
  put(t, family::rsqrt, {kVariableRsqrt}, {.content = stretch_rsqrt, .draw = draw_rsqrt});

  put(t, family::glyph_fence,
      {kVariableLparen, kVariableRparen, kVariableLbracket, kVariableRbracket, kVariableLbrace, kVariableRbrace,
       kVariableLfloor, kVariableRfloor, kVariableLceil, kVariableRceil, kVariableLbbracket, kVariableRbbracket,
       kVariableLopenbracket, kVariableRopenbracket},
      {.content = stretch_glyph_kind, .draw = draw_glyph_fence});
  put(t, family::angle, {kVariableLangle, kVariableRangle}, {.content = stretch_angle, .draw = draw_angle});
  put(t, family::corner,
      {kVariableUlcorner, kVariableUrcorner, kVariableLlcorner, kVariableLrcorner, kVariableUllcorner,
       kVariableUlrcorner},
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
  put(t, family::horizontal_rules, {kVariableHorizontalDoubleLine},
      {.rule = stretch_horizontal_double_line, .draw = draw_horizontal_rules});
  put(t, family::horizontal_rules, {kVariableHorizontalTripleLine},
      {.rule = stretch_horizontal_triple_line, .draw = draw_horizontal_rules});
  put(t, family::transparent_rule, {kVariableHorizontalTransparentLine},
      {.rule = stretch_horizontal_transparent_line});

  put(t, family::unknown, {kVariableUnknown}, {.content = stretch_unknown, .draw = draw_unknown});

  // The program's own aliases. The double rule's stretch sizes only nodes
  // of its own id, so its aliases keep an empty box.
  repeat(t, kVariableHorizontalDoubleLineAlt60, kVariableHorizontalDoubleLine);
  repeat(t, kVariableHorizontalDoubleLineAlt61, kVariableHorizontalDoubleLine);
  repeat(t, kVariableUlcornerAlt69, kVariableUlcorner);
  return t;
}

}  // namespace kinds_detail

inline constexpr kind_table kKindTable = kinds_detail::make_table();

// The row of a variable id; ids without an entry (-1 and any id outside
// 0-70) read the unknown symbol's.
constexpr const kind_row& kind_row_of(int32_t variable_id) {
  return kKindTable[variable_id >= 0 && variable_id < kVariableCount ? variable_id : kVariableUnknown];
}

}  // namespace qv::sym
