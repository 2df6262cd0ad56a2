// What every template kind answers the same way, as one table with a row
// per template id: its spacing classes, its level rule (which size level
// each child takes) and the layout of its family.
#include "core/ceq.h"
#include "core/ceqn.h"
#include "core/gaps.h"
#include "layout/elements.h"
#include "layout/templates/layouts.h"
#include "layout/templates/templates.h"

#include <array>

namespace {

constexpr int8_t Ord = kClassOrdinary, Lop = kClassLargeOperator, Rel = kClassRelation, Opn = kClassOpening,
                 Cls = kClassClosing, Inn = kClassInner;

using qv::tpl::layout_fn;

// What a template kind answers the same way for every node of it.
struct kind_row {
  // Row-spacing classes shown to the left and to the right neighbour.
  int8_t left = Ord, right = Ord;
  // The level rule: one letter per child in child order.
  //   L  a box at the template's level
  //   S  a box at the script level of it (scripts, limits, labels, indexes)
  //   Y  a box at the symbol level of it (operator boxes)
  //   R  a symbol or element reset to the template's level
  //   I  an integral sign: a stretchy sign at the level, a glyph at the
  //      symbol level
  //   O  a large operator reset to the symbol level
  // The matrix has its own rule: every column and every cell.
  const char* levels = nullptr;
  // The layout of the kind's family (layout/templates/layouts.h).
  layout_fn layout = nullptr;
};
using kind_table = std::array<kind_row, kTemplateCount>;

// One row per kind, set by its template id.
constexpr kind_table make_rows() {
  using namespace qv::tpl;
  kind_table t{};
  t[kTemplateLeftRight] = {Opn, Cls, "LRR", layout_fence_both};
  t[kTemplateLeft] = {Opn, Ord, "LR", layout_fence_left};
  t[kTemplateRight] = {Ord, Cls, "LR", layout_fence_right};
  t[kTemplateUpperHorizontal] = {Inn, Inn, "LSR", layout_upper_horizontal};
  t[kTemplateLowerHorizontal] = {Inn, Inn, "LSR", layout_lower_horizontal};
  t[kTemplateMid] = {Inn, Inn, "LLR", layout_mid};
  t[kTemplateVerticalFraction] = {Inn, Inn, "LLR", layout_vertical_fraction};
  t[kTemplateScriptVerticalFraction] = {Inn, Inn, "SSR", layout_vertical_fraction};
  t[kTemplateDiagonalFraction] = {Inn, Inn, "LLR", layout_diagonal_fraction};
  t[kTemplateScriptDiagonalFraction] = {Inn, Inn, "SSR", layout_script_diagonal_fraction};
  t[kTemplateSlashFraction] = {Inn, Inn, "LLR", layout_slash_fraction};
  t[kTemplateSqrt] = {Inn, Inn, "LR", layout_sqrt};
  t[kTemplateRootOf] = {Inn, Inn, "LSR", layout_root_of};
  t[kTemplateDivision] = {Inn, Inn, "LR", layout_division};
  t[kTemplateDivisionQuotient] = {Inn, Inn, "LLR", layout_division_quotient};
  t[kTemplateSubscriptSuperscript] = {Ord, Inn, "SS", layout_right_scripts};
  t[kTemplateSubscript] = {Ord, Inn, "S", layout_right_scripts};
  t[kTemplateSuperscript] = {Ord, Inn, "S", layout_right_scripts};
  t[kTemplateLsubscriptLsuperscript] = {Inn, Ord, "SS", layout_left_scripts};
  t[kTemplateLsubscript] = {Inn, Ord, "S", layout_left_scripts};
  t[kTemplateLsuperscript] = {Inn, Ord, "S", layout_left_scripts};
  t[kTemplateUnderOverScript] = {Ord, Ord, "LSS", layout_under_over_script};
  t[kTemplateUnderScript] = {Ord, Ord, "LS", layout_under_script};
  t[kTemplateOverScript] = {Ord, Ord, "LS", layout_over_script};
  t[kTemplateOpSubSuper] = {Lop, Ord, "YSS", layout_op_sub_super};
  t[kTemplateOpSub] = {Lop, Ord, "YS", layout_op_sub};
  t[kTemplateOpSuper] = {Lop, Ord, "YS", layout_op_super};
  t[kTemplateOpUnderOver] = {Lop, Ord, "YSS", layout_op_under_over};
  t[kTemplateOpUnder] = {Lop, Ord, "YS", layout_op_under};
  t[kTemplateOpOver] = {Lop, Ord, "YS", layout_op_over};
  t[kTemplateIntBox] = {Lop, Ord, "LI", layout_int_box};
  t[kTemplateIntSubBox] = {Lop, Ord, "LSI", layout_int_sub_box};
  t[kTemplateIntSubSuperBox] = {Lop, Ord, "LSSI", layout_int_sub_super_box};
  t[kTemplateIntUnderBox] = {Lop, Ord, "LSI", layout_int_under_box};
  t[kTemplateIntUnderOverBox] = {Lop, Ord, "LSSI", layout_int_under_over_box};
  t[kTemplateOpBox] = {Lop, Ord, "LO", layout_op_box};
  t[kTemplateOpSubBox] = {Lop, Ord, "LSO", layout_op_sub_box};
  t[kTemplateOpSubSuperBox] = {Lop, Ord, "LSSO", layout_op_sub_super_box};
  t[kTemplateOpUnderBox] = {Lop, Ord, "LSO", layout_op_under_box};
  t[kTemplateOpUnderOverBox] = {Lop, Ord, "LSSO", layout_op_under_over_box};
  t[kTemplateArrowUnderOverBox] = {Rel, Rel, "SSR", layout_arrow_under_over_box};
  t[kTemplateArrowUnderBox] = {Rel, Rel, "SR", layout_arrow_under_box};
  t[kTemplateArrowOverBox] = {Rel, Rel, "SR", layout_arrow_over_box};
  t[kTemplateUnderarrow] = {Ord, Ord, "LR", layout_underarrow};
  t[kTemplateOverarrow] = {Ord, Ord, "LR", layout_overarrow};
  t[kTemplateUnder] = {Ord, Ord, "LR", layout_under};
  t[kTemplateOver] = {Ord, Ord, "LR", layout_over};
  t[kTemplateMatrix] = {Inn, Inn, "", layout_matrix};
  t[kTemplateLeftAccent] = {Inn, Inn, "LR", layout_side_accent};
  t[kTemplateUpperAccent] = {Inn, Inn, "LR", layout_upper_accent};
  t[kTemplateRightAccent] = {Inn, Inn, "LR", layout_side_accent};
  t[kTemplateEquation] = {Ord, Ord, "L", layout_equation};
  t[kTemplateBuildrel] = {Ord, Ord, "LL", layout_buildrel};
  t[kTemplateWide] = {Ord, Ord, "LR", layout_wide};
  t[kTemplateRdivision] = {Inn, Inn, "LR", layout_rdivision};
  t[kTemplateRdivisionQuotient] = {Inn, Inn, "LLR", layout_rdivision_quotient};
  t[kTemplateNegate] = {Ord, Ord, "LR", layout_negate};
  t[kTemplateBox] = {Inn, Inn, "LR", layout_box};
  t[kTemplateSlotFull] = {Ord, Ord, "L", layout_slot};
  t[kTemplateSlotSymbol] = {Ord, Ord, "Y", layout_slot};
  t[kTemplateAngleDivision] = {Inn, Inn, "LR", layout_angle_division};
  t[kTemplateRsqrt] = {Inn, Inn, "LR", layout_sqrt};
  t[kTemplateRrootOf] = {Inn, Inn, "LSR", layout_root_of};
  t[kTemplateCenterarrow] = {Ord, Ord, "LR", layout_centerarrow};
  return t;
}
constexpr kind_table kRows = make_rows();

constexpr bool every_kind_has_a_row() {
  for (const kind_row& r : kRows)
    if (!r.levels || !r.layout) return false;
  return true;
}
static_assert(every_kind_has_a_row());

// The template id of a kind's singleton.
int32_t id_of(const ceqn_element* e) {
  static const auto table = [] {
    std::array<const ceqn_element*, kTemplateCount> t{};
    for (int32_t id = 0; id < kTemplateCount; ++id) t[id] = get_template_element(id);
    return t;
  }();
  for (int32_t id = 0; id < kTemplateCount; ++id)
    if (table[id] == e) return id;
  return -1;
}

void box_level(ceq* box, int32_t level) {
  if (box->kind == kNodeBox || box->kind == kNodeMultibox) celem_box::instance().set_level(box, level);
  else box->reset_attributes(level);
}

void matrix_level(ceq* node, int32_t level) {
  for (ceq* column = node->child; column; column = column->next) {
    column->reset_attributes(level);
    for (ceq* cell = column->child; cell; cell = cell->next) box_level(cell, level);
  }
}

}  // namespace

int32_t ctempl_base::left_class() {
  const int32_t id = id_of(this);
  return id >= 0 ? kRows[id].left : 0;
}

int32_t ctempl_base::right_class() {
  const int32_t id = id_of(this);
  return id >= 0 ? kRows[id].right : 0;
}

void ctempl_base::layout(ceqn* doc, ceq* node) {
  if (!doc || !node || node->kind != kNodeTemplate || node->id < 0 || node->id >= kTemplateCount) return;
  if (layout_fn f = kRows[node->id].layout) f(doc, node);
}

bool ctempl_base::has_layout(int32_t template_id) {
  return template_id >= 0 && template_id < kTemplateCount && kRows[template_id].layout != nullptr;
}

void ctempl_base::set_level(ceq* node, int32_t level) {
  if (!node || node->kind != kNodeTemplate || node->id < 0 || node->id >= kTemplateCount) return;
  if (node->id == kTemplateMatrix) {
    matrix_level(node, level);
    return;
  }
  ceq* c = node->child;
  for (const char* r = kRows[node->id].levels; *r && c; ++r, c = c->next) {
    switch (*r) {
      case 'L': box_level(c, level); break;
      case 'S': box_level(c, script_size_level(level)); break;
      case 'Y': box_level(c, symbol_size_level(level)); break;
      case 'R': c->reset_attributes(level); break;
      case 'I': c->reset_attributes(c->kind == kNodeVariable ? level : symbol_size_level(level)); break;
      case 'O': c->reset_attributes(symbol_size_level(level)); break;
      default: break;
    }
  }
}
