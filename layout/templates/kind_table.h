// The one list of the template kinds, read at compile time: for every
// template id its spacing classes, its children (each child's role, and
// with it the size level the child takes), its QVF arguments, its layout and
// how it is inserted. The kinds are registered from it
// (templates_register.cpp), answer their classes, layouts and level rules
// through it (kinds_frame.cpp), are read and written through it
// (templates_qvf.cpp) and inserted through it (inserts.cpp). A kind's
// factory, for the kinds the editor or a reader builds, stays with the
// factories (templates_qvf.cpp). Internal to layout/templates.
#pragma once

#include "core/gaps.h"
#include "core/kind_ids.h"
#include "layout/templates/layouts.h"

#include <array>
#include <cstdint>

namespace qv::tpl {

// How the arguments after the template id are read and written.
enum class arg_form : uint8_t {
  none,     // ignored when read, the id alone when written; no record
  fence,    // the mode required, the height step optional
  mid,      // the mode and the height step optional
  exact2,   // the vertical alignment when exactly one argument follows the id
  radical,  // the vertical alignment, required and always written
  script,   // the alignment mode, then the shift of mode 5
  limits,   // the limit position when present, always written
  matrix,   // the matrix's own form
};

// Child roles, one letter a child in child order. Each names what the QVF
// text holds there and the size level the child takes from the template's
// level L, the same at insertion, after a size change (set_level) and when
// a file is read:
//   M  main box ("\B" with box id 0, or "\M"), at L
//   L  lower box (box id 1: a script, limit, label or index below), at the
//      script level of L
//   U  upper box (box id 2), at the script level of L
//   O  operator box (box id 4), at the symbol level of L
//   V  stretchy symbol ("\V"), at L (also the bar and the slash of the
//      small fractions, whose boxes are at the script level, and the
//      arrows, which their layouts size from the template's level)
//   I  integral sign: a stretchy sign ("\V") at L, a glyph ("\I") at the
//      symbol level of L
//   G  large-operator glyph ("\L"), at the symbol level of L
//   A  accent ("\A"), at L
//   W  wide symbol ("\VS"), at L
// The matrix has its own rule: every column and every cell at L.
constexpr bool is_box_role(char role) { return role == 'M' || role == 'L' || role == 'U' || role == 'O'; }

struct kind_row {
  // Row-spacing classes shown to the left and to the right neighbour.
  int8_t left = kClassOrdinary, right = kClassOrdinary;
  const char* children = nullptr;
  arg_form args = arg_form::none;
  layout_fn layout = nullptr;
  // Insertion: the child that takes the selection and the caret, the one
  // that does when "Western" is 0 (-1: the same); whether scripts take the
  // alignment keys of the editor's level; false for the kinds only a reader
  // makes.
  int8_t target = 0, eastern = -1;
  bool script_keys = false;
  bool inserted = true;
};
using kind_table = std::array<kind_row, kTemplateCount>;

namespace kinds_detail {

constexpr int8_t Ord = kClassOrdinary, Lop = kClassLargeOperator, Rel = kClassRelation, Opn = kClassOpening,
                 Cls = kClassClosing, Inn = kClassInner;
using enum arg_form;

// One row per kind, set by its template id.
constexpr kind_table make_table() {
  kind_table t{};
  t[kTemplateLeftRight] = {Opn, Cls, "MVV", fence, layout_fence_both};
  t[kTemplateLeft] = {Opn, Ord, "MV", fence, layout_fence_left};
  t[kTemplateRight] = {Ord, Cls, "MV", fence, layout_fence_right};
  // The braces' labels are read as upper boxes (the factories make lower
  // ones); the level is the same.
  t[kTemplateUpperHorizontal] = {Inn, Inn, "MUV", exact2, layout_upper_horizontal};
  t[kTemplateLowerHorizontal] = {Inn, Inn, "MLV", exact2, layout_lower_horizontal};
  t[kTemplateMid] = {Inn, Inn, "MMV", mid, layout_mid};
  t[kTemplateVerticalFraction] = {Inn, Inn, "MMV", exact2, layout_vertical_fraction, 1, 0};
  t[kTemplateScriptVerticalFraction] = {Inn, Inn, "LUV", exact2, layout_vertical_fraction, 1, 0};
  t[kTemplateDiagonalFraction] = {Inn, Inn, "MMV", exact2, layout_diagonal_fraction};
  t[kTemplateScriptDiagonalFraction] = {Inn, Inn, "LUV", exact2, layout_script_diagonal_fraction};
  t[kTemplateSlashFraction] = {Inn, Inn, "MMV", exact2, layout_slash_fraction};
  t[kTemplateSqrt] = {Inn, Inn, "MV", radical, layout_sqrt};
  t[kTemplateRootOf] = {Inn, Inn, "MUV", radical, layout_root_of};
  t[kTemplateDivision] = {Inn, Inn, "MV", exact2, layout_division};
  t[kTemplateDivisionQuotient] = {Inn, Inn, "MMV", exact2, layout_division_quotient};
  t[kTemplateSubscriptSuperscript] = {Ord, Inn, "LU", script, layout_right_scripts, 0, -1, true};
  t[kTemplateSubscript] = {Ord, Inn, "L", script, layout_right_scripts, 0, -1, true};
  t[kTemplateSuperscript] = {Ord, Inn, "U", script, layout_right_scripts, 0, -1, true};
  t[kTemplateLsubscriptLsuperscript] = {Inn, Ord, "LU", script, layout_left_scripts, 0, -1, true};
  t[kTemplateLsubscript] = {Inn, Ord, "L", script, layout_left_scripts, 0, -1, true};
  t[kTemplateLsuperscript] = {Inn, Ord, "U", script, layout_left_scripts, 0, -1, true};
  t[kTemplateUnderOverScript] = {Ord, Ord, "MLU", none, layout_under_over_script};
  t[kTemplateUnderScript] = {Ord, Ord, "ML", exact2, layout_under_script};
  t[kTemplateOverScript] = {Ord, Ord, "MU", exact2, layout_over_script};
  t[kTemplateOpSubSuper] = {Lop, Ord, "OLU", none, layout_op_sub_super};
  t[kTemplateOpSub] = {Lop, Ord, "OL", none, layout_op_sub};
  t[kTemplateOpSuper] = {Lop, Ord, "OU", none, layout_op_super};
  t[kTemplateOpUnderOver] = {Lop, Ord, "OLU", none, layout_op_under_over};
  t[kTemplateOpUnder] = {Lop, Ord, "OL", none, layout_op_under};
  t[kTemplateOpOver] = {Lop, Ord, "OU", none, layout_op_over};
  t[kTemplateIntBox] = {Lop, Ord, "MI", limits, layout_int_box};
  t[kTemplateIntSubBox] = {Lop, Ord, "MLI", limits, layout_int_sub_box};
  t[kTemplateIntSubSuperBox] = {Lop, Ord, "MLUI", limits, layout_int_sub_super_box};
  t[kTemplateIntUnderBox] = {Lop, Ord, "MLI", limits, layout_int_under_box};
  t[kTemplateIntUnderOverBox] = {Lop, Ord, "MLUI", limits, layout_int_under_over_box};
  t[kTemplateOpBox] = {Lop, Ord, "MG", limits, layout_op_box};
  t[kTemplateOpSubBox] = {Lop, Ord, "MLG", limits, layout_op_sub_box};
  t[kTemplateOpSubSuperBox] = {Lop, Ord, "MLUG", limits, layout_op_sub_super_box};
  t[kTemplateOpUnderBox] = {Lop, Ord, "MLG", limits, layout_op_under_box};
  t[kTemplateOpUnderOverBox] = {Lop, Ord, "MLUG", limits, layout_op_under_over_box};
  t[kTemplateArrowUnderOverBox] = {Rel, Rel, "LUV", exact2, layout_arrow_under_over_box, 1, 0};
  t[kTemplateArrowUnderBox] = {Rel, Rel, "LV", exact2, layout_arrow_under_box};
  t[kTemplateArrowOverBox] = {Rel, Rel, "UV", exact2, layout_arrow_over_box};
  t[kTemplateUnderarrow] = {Ord, Ord, "MV", exact2, layout_underarrow};
  t[kTemplateOverarrow] = {Ord, Ord, "MV", exact2, layout_overarrow};
  t[kTemplateUnder] = {Ord, Ord, "MV", exact2, layout_under};
  t[kTemplateOver] = {Ord, Ord, "MV", exact2, layout_over};
  t[kTemplateMatrix] = {Inn, Inn, "", matrix, layout_matrix};
  t[kTemplateLeftAccent] = {Inn, Inn, "MA", none, layout_side_accent};
  t[kTemplateUpperAccent] = {Inn, Inn, "MA", none, layout_upper_accent};
  t[kTemplateRightAccent] = {Inn, Inn, "MA", none, layout_side_accent};
  // Made around a run by its factory, never inserted.
  t[kTemplateEquation] = {Ord, Ord, "M", none, layout_equation, 0, -1, false, false};
  t[kTemplateBuildrel] = {Ord, Ord, "MM", exact2, layout_buildrel, 0, 1};
  // Made only by the reader.
  t[kTemplateWide] = {Ord, Ord, "MW", none, layout_wide, 0, -1, false, false};
  t[kTemplateRdivision] = {Inn, Inn, "MV", exact2, layout_rdivision, 0, -1, false, false};
  t[kTemplateRdivisionQuotient] = {Inn, Inn, "MMV", exact2, layout_rdivision_quotient, 0, -1, false, false};
  t[kTemplateNegate] = {Ord, Ord, "MV", none, layout_negate};
  t[kTemplateBox] = {Inn, Inn, "MV", exact2, layout_box};
  t[kTemplateSlotFull] = {Ord, Ord, "M", none, layout_slot};
  t[kTemplateSlotSymbol] = {Ord, Ord, "O", none, layout_slot};
  t[kTemplateAngleDivision] = {Inn, Inn, "MV", exact2, layout_angle_division, 0, -1, false, false};
  t[kTemplateRsqrt] = {Inn, Inn, "MV", radical, layout_sqrt};
  t[kTemplateRrootOf] = {Inn, Inn, "MUV", radical, layout_root_of};
  t[kTemplateCenterarrow] = {Ord, Ord, "MV", exact2, layout_centerarrow};
  return t;
}

// Every kind has a row with a layout, its roles are known letters, and the
// insertion targets are boxes among its children.
constexpr bool rows_are_whole(const kind_table& t) {
  for (int32_t id = 0; id < kTemplateCount; ++id) {
    const kind_row& r = t[id];
    if (!r.children || !r.layout || (!*r.children && id != kTemplateMatrix)) return false;
    int n = 0;
    for (const char* c = r.children; *c; ++c, ++n)
      if (!is_box_role(*c) && *c != 'V' && *c != 'I' && *c != 'G' && *c != 'A' && *c != 'W')
        return false;
    if (id == kTemplateMatrix) continue;
    for (int8_t target : {r.target, r.eastern})
      if (target >= n || (target >= 0 && !is_box_role(r.children[target]))) return false;
  }
  return true;
}

}  // namespace kinds_detail

inline constexpr kind_table kKindTable = kinds_detail::make_table();
static_assert(kinds_detail::rows_are_whole(kKindTable));

// The row of a template id (which the caller has checked).
constexpr const kind_row& kind_row_of(int32_t template_id) { return kKindTable[template_id]; }

// The size level a child of `role` takes in a template of level `level`;
// `child` tells an integral sign's glyph (node kind 10) from a stretchy sign.
int32_t role_level(char role, const ceq* child, int32_t level);

}  // namespace qv::tpl
