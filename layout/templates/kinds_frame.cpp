// What every template kind answers the same way, as tables by template id:
// its spacing classes, its level rule (which size level each child takes)
// and the layout of its family.
#include "core/ceq.h"
#include "core/ceqn.h"
#include "layout/elements.h"
#include "layout/templates/layouts.h"
#include "layout/templates/templates.h"

#include <array>

namespace {

// Row-spacing classes shown to the left and to the right neighbour.
constexpr int8_t kClasses[64][2] = {
    {5, 6}, {5, 0}, {0, 6}, {8, 8}, {8, 8}, {8, 8}, {8, 8}, {8, 8},  // 0-7
    {8, 8}, {8, 8}, {8, 8}, {8, 8}, {8, 8}, {8, 8}, {8, 8}, {0, 8},  // 8-15
    {0, 8}, {0, 8}, {8, 0}, {8, 0}, {8, 0}, {0, 0}, {0, 0}, {0, 0},  // 16-23
    {1, 0}, {1, 0}, {1, 0}, {1, 0}, {1, 0}, {1, 0}, {1, 0}, {1, 0},  // 24-31
    {1, 0}, {1, 0}, {1, 0}, {1, 0}, {1, 0}, {1, 0}, {1, 0}, {1, 0},  // 32-39
    {4, 4}, {4, 4}, {4, 4}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {8, 8},  // 40-47
    {8, 8}, {8, 8}, {8, 8}, {0, 0}, {0, 0}, {0, 0}, {8, 8}, {8, 8},  // 48-55
    {0, 0}, {8, 8}, {0, 0}, {0, 0}, {8, 8}, {8, 8}, {8, 8}, {0, 0},  // 56-63
};

// Level rules: one letter per child in child order.
//   L  a box at the template's level
//   S  a box at the script level of it (scripts, limits, labels, indexes)
//   Y  a box at the symbol level of it (operator boxes)
//   R  a symbol or element reset to the template's level
//   I  an integral sign: a stretchy sign at the level, a glyph at the
//      symbol level
//   O  a large operator reset to the symbol level
// The matrix (47) has its own rule: every column and every cell.
constexpr const char* kLevelRules[64] = {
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
constexpr std::array<layout_fn, 64> layouts() {
  std::array<layout_fn, 64> t{};
  t[0] = qv::tpl::layout_fence_both;
  t[1] = qv::tpl::layout_fence_left;
  t[2] = qv::tpl::layout_fence_right;
  t[5] = qv::tpl::layout_mid;
  t[6] = qv::tpl::layout_vertical_fraction;
  t[7] = qv::tpl::layout_vertical_fraction;
  t[9] = qv::tpl::layout_script_diagonal_fraction;
  t[10] = qv::tpl::layout_slash_fraction;
  t[11] = qv::tpl::layout_sqrt;
  t[12] = qv::tpl::layout_root_of;
  t[61] = qv::tpl::layout_sqrt;
  t[62] = qv::tpl::layout_root_of;
  return t;
}
constexpr std::array<layout_fn, 64> kLayouts = layouts();

// The template id of a kind's singleton.
int32_t id_of(const ceqn_element* e) {
  static const auto table = [] {
    std::array<const ceqn_element*, 64> t{};
    for (int32_t id = 0; id < 64; ++id) t[id] = get_template_element(id);
    return t;
  }();
  for (int32_t id = 0; id < 64; ++id)
    if (table[id] == e) return id;
  return -1;
}

void box_level(ceq* box, int32_t level) {
  if (box->kind == NODE_BOX || box->kind == NODE_MULTIBOX) celem_box::instance().set_level(box, level);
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
  if (!doc || !node || node->kind != NODE_TEMPLATE || node->id < 0 || node->id > 63) return;
  if (layout_fn f = kLayouts[node->id]) f(doc, node);
}

void ctempl_base::set_level(ceq* node, int32_t level) {
  if (!node || node->kind != NODE_TEMPLATE || node->id < 0 || node->id > 63) return;
  if (node->id == TEMPLATE_MATRIX) {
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
      case 'I': c->reset_attributes(c->kind == NODE_VARIABLE ? level : symbol_size_level(level)); break;
      case 'O': c->reset_attributes(symbol_size_level(level)); break;
      default: break;
    }
  }
}
