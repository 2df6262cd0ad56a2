// What every template kind answers the same way, as tables by template id:
// its spacing classes, its level rule (which size level each child takes)
// and the layout of its family.
#include "core/ceq.h"
#include "core/ceqn.h"
#include "core/gaps.h"
#include "layout/elements.h"
#include "layout/templates/layouts.h"
#include "layout/templates/templates.h"

#include <array>

namespace {

// Row-spacing classes shown to the left and to the right neighbour.
constexpr int8_t Ord = kClassOrdinary, Lop = kClassLargeOperator, Rel = kClassRelation, Opn = kClassOpening,
                 Cls = kClassClosing, Inn = kClassInner;
constexpr int8_t kClasses[kTemplateCount][2] = {
    {Opn, Cls}, {Opn, Ord}, {Ord, Cls}, {Inn, Inn}, {Inn, Inn}, {Inn, Inn}, {Inn, Inn}, {Inn, Inn},  // 0-7
    {Inn, Inn}, {Inn, Inn}, {Inn, Inn}, {Inn, Inn}, {Inn, Inn}, {Inn, Inn}, {Inn, Inn}, {Ord, Inn},  // 8-15
    {Ord, Inn}, {Ord, Inn}, {Inn, Ord}, {Inn, Ord}, {Inn, Ord}, {Ord, Ord}, {Ord, Ord}, {Ord, Ord},  // 16-23
    {Lop, Ord}, {Lop, Ord}, {Lop, Ord}, {Lop, Ord}, {Lop, Ord}, {Lop, Ord}, {Lop, Ord}, {Lop, Ord},  // 24-31
    {Lop, Ord}, {Lop, Ord}, {Lop, Ord}, {Lop, Ord}, {Lop, Ord}, {Lop, Ord}, {Lop, Ord}, {Lop, Ord},  // 32-39
    {Rel, Rel}, {Rel, Rel}, {Rel, Rel}, {Ord, Ord}, {Ord, Ord}, {Ord, Ord}, {Ord, Ord}, {Inn, Inn},  // 40-47
    {Inn, Inn}, {Inn, Inn}, {Inn, Inn}, {Ord, Ord}, {Ord, Ord}, {Ord, Ord}, {Inn, Inn}, {Inn, Inn},  // 48-55
    {Ord, Ord}, {Inn, Inn}, {Ord, Ord}, {Ord, Ord}, {Inn, Inn}, {Inn, Inn}, {Inn, Inn}, {Ord, Ord},  // 56-63
};

// Level rules: one letter per child in child order.
//   L  a box at the template's level
//   S  a box at the script level of it (scripts, limits, labels, indexes)
//   Y  a box at the symbol level of it (operator boxes)
//   R  a symbol or element reset to the template's level
//   I  an integral sign: a stretchy sign at the level, a glyph at the
//      symbol level
//   O  a large operator reset to the symbol level
// The matrix has its own rule: every column and every cell.
constexpr const char* kLevelRules[kTemplateCount] = {
    "LRR", "LR",  "LR",   "LSR",  "LSR",  "LLR", "LLR",  "SSR",  // 0-7
    "LLR", "SSR", "LLR",  "LR",   "LSR",  "LR",  "LLR",  "SS",   // 8-15
    "S",   "S",   "SS",   "S",    "S",    "LSS", "LS",   "LS",   // 16-23
    "YSS", "YS",  "YS",   "YSS",  "YS",   "YS",  "LI",   "LSI",  // 24-31
    "LSSI", "LSI", "LSSI", "LO",  "LSO",  "LSSO", "LSO", "LSSO",  // 32-39
    "SSR", "SR",  "SR",   "LR",   "LR",   "LR",  "LR",   "",     // 40-47
    "LR",  "LR",  "LR",   "L",    "LL",   "LR",  "LR",   "LLR",  // 48-55
    "LR",  "LR",  "L",    "Y",    "LR",   "LR",  "LSR",  "LR",   // 56-63
};

using qv::tpl::layout_fn;
constexpr std::array<layout_fn, kTemplateCount> layouts() {
  std::array<layout_fn, kTemplateCount> t{};
  t[kTemplateLeftRight] = qv::tpl::layout_fence_both;
  t[kTemplateLeft] = qv::tpl::layout_fence_left;
  t[kTemplateRight] = qv::tpl::layout_fence_right;
  t[kTemplateMid] = qv::tpl::layout_mid;
  t[kTemplateVerticalFraction] = qv::tpl::layout_vertical_fraction;
  t[kTemplateScriptVerticalFraction] = qv::tpl::layout_vertical_fraction;
  t[kTemplateScriptDiagonalFraction] = qv::tpl::layout_script_diagonal_fraction;
  t[kTemplateSlashFraction] = qv::tpl::layout_slash_fraction;
  t[kTemplateSqrt] = qv::tpl::layout_sqrt;
  t[kTemplateRootOf] = qv::tpl::layout_root_of;
  t[kTemplateRsqrt] = qv::tpl::layout_sqrt;
  t[kTemplateRrootOf] = qv::tpl::layout_root_of;
  t[kTemplateDivision] = qv::tpl::layout_division;
  t[kTemplateDivisionQuotient] = qv::tpl::layout_division_quotient;
  t[kTemplateRdivision] = qv::tpl::layout_rdivision;
  t[kTemplateRdivisionQuotient] = qv::tpl::layout_rdivision_quotient;
  t[kTemplateAngleDivision] = qv::tpl::layout_angle_division;
  t[kTemplateOpSubSuper] = qv::tpl::layout_op_sub_super;
  t[kTemplateOpSub] = qv::tpl::layout_op_sub;
  t[kTemplateOpSuper] = qv::tpl::layout_op_super;
  t[kTemplateOpUnderOver] = qv::tpl::layout_op_under_over;
  t[kTemplateOpUnder] = qv::tpl::layout_op_under;
  t[kTemplateOpOver] = qv::tpl::layout_op_over;
  t[kTemplateIntBox] = qv::tpl::layout_int_box;
  t[kTemplateIntSubBox] = qv::tpl::layout_int_sub_box;
  t[kTemplateIntSubSuperBox] = qv::tpl::layout_int_sub_super_box;
  t[kTemplateIntUnderBox] = qv::tpl::layout_int_under_box;
  t[kTemplateIntUnderOverBox] = qv::tpl::layout_int_under_over_box;
  t[kTemplateOpBox] = qv::tpl::layout_op_box;
  t[kTemplateOpSubBox] = qv::tpl::layout_op_sub_box;
  t[kTemplateOpSubSuperBox] = qv::tpl::layout_op_sub_super_box;
  t[kTemplateOpUnderBox] = qv::tpl::layout_op_under_box;
  t[kTemplateOpUnderOverBox] = qv::tpl::layout_op_under_over_box;
  t[kTemplateMatrix] = qv::tpl::layout_matrix;
  t[kTemplateEquation] = qv::tpl::layout_equation;
  t[kTemplateNegate] = qv::tpl::layout_negate;
  t[kTemplateBox] = qv::tpl::layout_box;

  t[kTemplateDiagonalFraction] = qv::tpl::layout_diagonal_fraction;
  for (int32_t id : {kTemplateSubscriptSuperscript, kTemplateSubscript, kTemplateSuperscript})
    t[id] = qv::tpl::layout_right_scripts;
  for (int32_t id : {kTemplateLsubscriptLsuperscript, kTemplateLsubscript, kTemplateLsuperscript})
    t[id] = qv::tpl::layout_left_scripts;
  t[kTemplateUnderOverScript] = qv::tpl::layout_under_over_script;
  t[kTemplateUnderScript] = qv::tpl::layout_under_script;
  t[kTemplateOverScript] = qv::tpl::layout_over_script;
  t[kTemplateBuildrel] = qv::tpl::layout_buildrel;
  t[kTemplateOver] = qv::tpl::layout_over;
  t[kTemplateUnder] = qv::tpl::layout_under;
  t[kTemplateUpperHorizontal] = qv::tpl::layout_upper_horizontal;
  t[kTemplateLowerHorizontal] = qv::tpl::layout_lower_horizontal;
  t[kTemplateArrowUnderOverBox] = qv::tpl::layout_arrow_under_over_box;
  t[kTemplateArrowUnderBox] = qv::tpl::layout_arrow_under_box;
  t[kTemplateArrowOverBox] = qv::tpl::layout_arrow_over_box;
  t[kTemplateOverarrow] = qv::tpl::layout_overarrow;
  t[kTemplateCenterarrow] = qv::tpl::layout_centerarrow;
  t[kTemplateUnderarrow] = qv::tpl::layout_underarrow;
  t[kTemplateUpperAccent] = qv::tpl::layout_upper_accent;
  t[kTemplateLeftAccent] = qv::tpl::layout_side_accent;
  t[kTemplateRightAccent] = qv::tpl::layout_side_accent;
  t[kTemplateSlotFull] = qv::tpl::layout_slot;
  t[kTemplateSlotSymbol] = qv::tpl::layout_slot;
  t[kTemplateWide] = qv::tpl::layout_wide;
  return t;
}
constexpr std::array<layout_fn, kTemplateCount> kLayouts = layouts();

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
  return id >= 0 ? kClasses[id][0] : 0;
}

int32_t ctempl_base::right_class() {
  const int32_t id = id_of(this);
  return id >= 0 ? kClasses[id][1] : 0;
}

void ctempl_base::layout(ceqn* doc, ceq* node) {
  if (!doc || !node || node->kind != kNodeTemplate || node->id < 0 || node->id >= kTemplateCount) return;
  if (layout_fn f = kLayouts[node->id]) f(doc, node);
}

bool ctempl_base::has_layout(int32_t template_id) {
  return template_id >= 0 && template_id < kTemplateCount && kLayouts[template_id] != nullptr;
}

void ctempl_base::set_level(ceq* node, int32_t level) {
  if (!node || node->kind != kNodeTemplate || node->id < 0 || node->id >= kTemplateCount) return;
  if (node->id == kTemplateMatrix) {
    matrix_level(node, level);
    return;
  }
  ceq* c = node->child;
  for (const char* r = kLevelRules[node->id]; *r && c; ++r, c = c->next) {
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
