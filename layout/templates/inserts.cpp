// Inserting templates at the caret. Every kind runs one sequence, driven by
// a table of what differs: the size level each child takes, the box that
// receives the selection and the caret (which the "Western" order moves
// for four kinds), and whether the kind reads the script alignment keys.
// The accent templates wrap the node before the caret instead, and the
// matrix sizes every column and cell.
#include "core/ceq.h"
#include "core/ceqinfo.h"
#include "core/editorstate.h"
#include "layout/insert.h"
#include "layout/symbols/variables.h"
#include "layout/templates/templates.h"
#include "platform/appsettings.h"
#include "platform/profile.h"

#include <algorithm>

namespace {

struct insert_rule {
  // One letter per child in child order: L the editor's level, S its
  // script level, Y its symbol level.
  const char* levels;
  // The child that takes the selection and the caret, and the one that
  // does when "Western" is 0 (-1: the same).
  int8_t target;
  int8_t eastern;
  // Scripts take their alignment from the keys of the editor's level.
  bool script;
};

// Kinds without an insert (51, 53-55, 60) and those with their own (47-50)
// have no letters.
constexpr insert_rule kRules[kTemplateCount] = {
    {"LLL", 0, -1, false},  {"LL", 0, -1, false},   {"LL", 0, -1, false},   {"LSL", 0, -1, false},   // 0-3
    {"LSL", 0, -1, false},  {"LLL", 0, -1, false},  {"LLL", 1, 0, false},   {"SSS", 1, 0, false},    // 4-7
    {"LLL", 0, -1, false},  {"SSS", 0, -1, false},  {"LLL", 0, -1, false},  {"LL", 0, -1, false},    // 8-11
    {"LSL", 0, -1, false},  {"LL", 0, -1, false},   {"LLL", 0, -1, false},  {"SS", 0, -1, true},     // 12-15
    {"S", 0, -1, true},     {"S", 0, -1, true},     {"SS", 0, -1, true},    {"S", 0, -1, true},      // 16-19
    {"S", 0, -1, true},     {"LSS", 0, -1, false},  {"LS", 0, -1, false},   {"LS", 0, -1, false},    // 20-23
    {"YSS", 0, -1, false},  {"YS", 0, -1, false},   {"YS", 0, -1, false},   {"YSS", 0, -1, false},   // 24-27
    {"YS", 0, -1, false},   {"YS", 0, -1, false},   {"LY", 0, -1, false},   {"LSY", 0, -1, false},   // 28-31
    {"LSSY", 0, -1, false}, {"LSY", 0, -1, false},  {"LSSY", 0, -1, false}, {"LY", 0, -1, false},    // 32-35
    {"LSY", 0, -1, false},  {"LSSY", 0, -1, false}, {"LSY", 0, -1, false},  {"LSSY", 0, -1, false},  // 36-39
    {"SSY", 1, 0, false},   {"SY", 0, -1, false},   {"SY", 0, -1, false},   {"LY", 0, -1, false},    // 40-43
    {"LY", 0, -1, false},   {"LL", 0, -1, false},   {"LL", 0, -1, false},   {"", 0, -1, false},      // 44-47
    {"LL", 0, -1, false},   {"LL", 0, -1, false},   {"LL", 0, -1, false},   {"", 0, -1, false},      // 48-51
    {"LL", 0, 1, false},    {"", 0, -1, false},     {"", 0, -1, false},     {"", 0, -1, false},      // 52-55
    {"LL", 0, -1, false},   {"LL", 0, -1, false},   {"L", 0, -1, false},    {"Y", 0, -1, false},     // 56-59
    {"", 0, -1, false},     {"LL", 0, -1, false},   {"LSL", 0, -1, false},  {"LY", 0, -1, false},    // 60-63
};

bool is_accent_template(int32_t id) { return id >= kTemplateLeftAccent && id <= kTemplateRightAccent; }

// The editor's size level, fixed-size flag and colour, at `level`.
void take_attributes(const ceqn_editor_state* ed, ceq* n, int32_t level) {
  n->size_level = level;
  n->color = ed->cur_color;
  n->flags = (n->flags & ~kCeqExplicitLevel) | (ed->cur_flags & kCeqExplicitLevel);
}

void take_levels(const ceqn_editor_state* ed, ceq* node) {
  const int32_t L = ed->cur_size_level;
  take_attributes(ed, node, L);
  if (node->id == kTemplateMatrix) {
    for (ceq* column = node->child; column; column = column->next) {
      take_attributes(ed, column, L);
      for (ceq* cell = column->child; cell; cell = cell->next) take_attributes(ed, cell, L);
    }
    return;
  }
  ceq* c = node->child;
  for (const char* r = kRules[node->id].levels; *r && c; ++r, c = c->next)
    take_attributes(ed, c, *r == 'S' ? script_size_level(L) : (*r == 'Y' ? symbol_size_level(L) : L));
}

// The script alignment keys of a size level: one pair for the first script
// levels, one for the second, one for the rest.
void read_script_alignment(const ceqn_editor_state* ed, ceq* node) {
  auto* align = node_info<cinfo_align>(node);
  if (!align) return;
  const char* mode = "sbalign";
  const char* value = "sbalignval";
  switch (ed->cur_size_level) {
    case kLevelSubscript: case kLevelSubSymbol: case kLevelIntegralSubSymbol:
      mode = "sbalign1", value = "sbalign1val";
      break;
    case kLevelSubSubscript: case kLevelSubSubSubscript: mode = "sbalign2", value = "sbalign2val"; break;
    default: break;
  }
  align->align_a = qv::profile().get_int(qv::kAppSection, mode, 0);
  align->align_c = qv::profile().get_int(qv::kAppSection, value, 0);
}

ceq* target_box(ceq* node) {
  if (node->id == kTemplateMatrix) return get_matrix_first_box(node);
  const insert_rule& r = kRules[node->id];
  int index = r.target;
  if (r.eastern >= 0 && qv::app_settings().western != 1) index = r.eastern;
  ceq* c = node->child;
  for (int i = 0; c && i < index; ++i) c = c->next;
  return c;
}

// Where the caret may take a new node: outside block mode a box in the
// tree; in block mode the selection's boxes must be there.
bool has_place(const ceqn_editor_state* ed) {
  if (ed->block_mode) return ed->sel_start_box && ed->sel_end_box;
  return ed->caret_box && ed->caret_box->kind == kNodeBox &&
         (!ed->caret_node || ed->caret_node->parent == ed->caret_box);
}

// Hands the record to the do-info; without one nobody could undo the
// removal, which is then dropped with the record.
void record_insert(ceqn_do_info* info, ceq* node, caction_blockdelete* removal) {
  auto* rec = new cinfo_do_insert_template;
  rec->node = node;
  rec->block_delete = removal;
  if (info) {
    info->set_insert_template(rec);
  } else {
    qv::release_block_delete(removal);
    delete rec;
  }
}

void flag_for_layout(ceq* n) { ceqn::change_flags_deep(n, kCeqLaidOut | kCeqDrawn, false); }

// The accent templates: the node before the caret (with the scripts before
// it and their base) is copied into the template's box, the originals are
// removed as a selection, and the template takes their place with the
// caret after it.
bool insert_wrapping(ceqn_editor_state* ed, ceq* node, ceqn_do_info* info) {
  ceq* last = ed->block_mode || !has_place(ed) ? nullptr : ed->caret_node;
  ceq* box = node->child;
  if (!last || !box || box->kind != kNodeBox) {
    delete_node_tree(node);
    return false;
  }
  const int32_t L = ed->cur_size_level;
  take_attributes(ed, node, L);
  for (ceq* c = node->child; c; c = c->next) take_attributes(ed, c, L);
  ceq* first = last;
  if (is_script_template(last)) {
    while (first->prev && is_script_template(first->prev)) first = first->prev;
    if (first->prev) first = first->prev;
  }
  for (ceq* n = first; n; n = n->next) {
    ceq* copy = clone_node(n);
    if (!copy) {
      delete_node_tree(node);
      return false;
    }
    link_run(box, last_sibling(box->child), copy, copy);
    if (n == last) break;
  }
  ceq* caret_box = ed->caret_box;
  ed->sel_start_box = ed->sel_end_box = caret_box;
  ed->sel_start_node = first->prev;
  ed->sel_end_node = last;
  ed->block_mode = 1;
  caction_blockdelete* removal = qv::delete_block_selection(ed);
  if (!removal) {
    ed->sel_start_box = ed->sel_end_box = ed->sel_start_node = ed->sel_end_node = nullptr;
    ed->block_mode = 0;
    delete_node_tree(node);
    return false;
  }
  record_insert(info, node, removal);
  flag_for_layout(node);
  qv::link_at_caret(ed, node);
  ed->modified = 1;
  ed->attributes_stale = 1;
  return true;
}

}  // namespace

bool insert_template_node(ceqn_editor_state* ed, ceqn_do_info* info, ceq* node) {
  if (!node) return false;
  if (!ed || node->kind != kNodeTemplate || node->id < 0 || node->id >= kTemplateCount ||
      (!*kRules[node->id].levels && node->id != kTemplateMatrix) || !has_place(ed)) {
    delete_node_tree(node);
    return false;
  }
  if (is_accent_template(node->id)) return insert_wrapping(ed, node, info);
  ceq* target = target_box(node);
  if (!target || target->kind != kNodeBox) {
    delete_node_tree(node);
    return false;
  }
  take_levels(ed, node);
  if (kRules[node->id].script) read_script_alignment(ed, node);

  ceqn_selection_copy copy;
  bool wrap = false;
  caction_blockdelete* removal = nullptr;
  if (ed->block_mode) {
    if (qv::block_selection_is_empty(ed)) {
      qv::collapse_block_selection(ed);
      ed->attributes_stale = 1;
    } else {
      wrap = qv::app_settings().keep_selection != 0 && ed->copy_selection(copy);
      removal = qv::delete_block_selection(ed);
      if (!removal) {
        delete_node_tree(node);
        return false;
      }
    }
  }
  record_insert(info, node, removal);
  if (wrap) wrap = fill_box_from_selection_copy(target, copy);
  flag_for_layout(node);
  qv::link_at_caret(ed, node);
  ed->caret_node = nullptr;
  if (target->kind == kNodeMultibox) {
    // A copy of several lines made the target a multi-line box: they stay
    // selected line by line, the caret at the start of the first.
    ed->caret_box = target->child;
    ed->sel_start_box = target->child;
    ed->sel_end_box = last_sibling(target->child);
  } else {
    ed->caret_box = target;
    ed->sel_start_box = ed->sel_end_box = target;
  }
  if (wrap) {
    ed->sel_start_node = nullptr;
    ed->sel_end_node = last_sibling(ed->sel_end_box->child);
    ed->block_mode = 1;
    ed->anchor_box = ed->sel_start_box;
    ed->anchor_node = nullptr;
    ed->update_selection_levels();
  } else {
    ed->sel_start_box = ed->sel_end_box = nullptr;
    ed->sel_start_node = ed->sel_end_node = nullptr;
  }
  ed->modified = 1;
  ed->attributes_stale = 1;
  return true;
}

// The kinds' inserts: each makes its node and runs the common sequence.
bool ctempl_left_right::insert(ceqn_editor_state* ed, ceqn_do_info* info, int32_t l, int32_t r) {
  return insert_template_node(ed, info, create(l, r));
}
bool ctempl_left::insert(ceqn_editor_state* ed, ceqn_do_info* info, int32_t f) {
  return insert_template_node(ed, info, create(f));
}
bool ctempl_right::insert(ceqn_editor_state* ed, ceqn_do_info* info, int32_t f) {
  return insert_template_node(ed, info, create(f));
}
bool ctempl_upper_horizontal::insert(ceqn_editor_state* ed, ceqn_do_info* info, int32_t b) {
  return insert_template_node(ed, info, create(b));
}
bool ctempl_lower_horizontal::insert(ceqn_editor_state* ed, ceqn_do_info* info, int32_t b) {
  return insert_template_node(ed, info, create(b));
}
bool ctempl_mid::insert(ceqn_editor_state* ed, ceqn_do_info* info, int32_t b) {
  return insert_template_node(ed, info, create(b));
}
bool ctempl_vertical_fraction::insert(ceqn_editor_state* ed, ceqn_do_info* info, int32_t b) {
  return insert_template_node(ed, info, create(b));
}
#define QV_PLAIN_INSERT(cls) \
  bool cls::insert(ceqn_editor_state* ed, ceqn_do_info* info) { return insert_template_node(ed, info, create()); }
QV_PLAIN_INSERT(ctempl_script_vertical_fraction)
QV_PLAIN_INSERT(ctempl_diagonal_fraction)
QV_PLAIN_INSERT(ctempl_script_diagonal_fraction)
QV_PLAIN_INSERT(ctempl_slash_fraction)
QV_PLAIN_INSERT(ctempl_sqrt)
QV_PLAIN_INSERT(ctempl_root_of)
QV_PLAIN_INSERT(ctempl_division)
QV_PLAIN_INSERT(ctempl_division_quotient)
QV_PLAIN_INSERT(ctempl_subscript_superscript)
QV_PLAIN_INSERT(ctempl_subscript)
QV_PLAIN_INSERT(ctempl_superscript)
QV_PLAIN_INSERT(ctempl_lsubscript_lsuperscript)
QV_PLAIN_INSERT(ctempl_lsubscript)
QV_PLAIN_INSERT(ctempl_lsuperscript)
QV_PLAIN_INSERT(ctempl_under_over_script)
QV_PLAIN_INSERT(ctempl_under_script)
QV_PLAIN_INSERT(ctempl_over_script)
QV_PLAIN_INSERT(ctempl_op_sub_super)
QV_PLAIN_INSERT(ctempl_op_sub)
QV_PLAIN_INSERT(ctempl_op_super)
QV_PLAIN_INSERT(ctempl_op_under_over)
QV_PLAIN_INSERT(ctempl_op_under)
QV_PLAIN_INSERT(ctempl_op_over)
QV_PLAIN_INSERT(ctempl_buildrel)
QV_PLAIN_INSERT(ctempl_slot_full)
QV_PLAIN_INSERT(ctempl_slot_symbol)
QV_PLAIN_INSERT(ctempl_rsqrt)
QV_PLAIN_INSERT(ctempl_rroot_of)
#undef QV_PLAIN_INSERT

#define QV_INTEGRAL_INSERT(cls)                                                                        \
  bool cls::insert(ceqn_editor_state* ed, ceqn_do_info* info, int32_t stretchy, int32_t shape, int32_t n) { \
    return insert_template_node(ed, info, create(stretchy, shape, n));                                 \
  }
QV_INTEGRAL_INSERT(ctempl_int_box)
QV_INTEGRAL_INSERT(ctempl_int_sub_box)
QV_INTEGRAL_INSERT(ctempl_int_sub_super_box)
QV_INTEGRAL_INSERT(ctempl_int_under_box)
QV_INTEGRAL_INSERT(ctempl_int_under_over_box)
#undef QV_INTEGRAL_INSERT

#define QV_OPERATOR_INSERT(cls)                                                      \
  bool cls::insert(ceqn_editor_state* ed, ceqn_do_info* info, int32_t code, int32_t n) { \
    return insert_template_node(ed, info, create(code, n));                          \
  }
QV_OPERATOR_INSERT(ctempl_op_box)
QV_OPERATOR_INSERT(ctempl_op_sub_box)
QV_OPERATOR_INSERT(ctempl_op_sub_super_box)
QV_OPERATOR_INSERT(ctempl_op_under_box)
QV_OPERATOR_INSERT(ctempl_op_under_over_box)
#undef QV_OPERATOR_INSERT

#define QV_ONE_ARG_INSERT(cls)                                                \
  bool cls::insert(ceqn_editor_state* ed, ceqn_do_info* info, int32_t arg) { \
    return insert_template_node(ed, info, create(arg));                       \
  }
QV_ONE_ARG_INSERT(ctempl_arrow_under_over_box)
QV_ONE_ARG_INSERT(ctempl_arrow_under_box)
QV_ONE_ARG_INSERT(ctempl_arrow_over_box)
QV_ONE_ARG_INSERT(ctempl_underarrow)
QV_ONE_ARG_INSERT(ctempl_overarrow)
QV_ONE_ARG_INSERT(ctempl_centerarrow)
QV_ONE_ARG_INSERT(ctempl_under)
QV_ONE_ARG_INSERT(ctempl_over)
QV_ONE_ARG_INSERT(ctempl_left_accent)
QV_ONE_ARG_INSERT(ctempl_upper_accent)
QV_ONE_ARG_INSERT(ctempl_right_accent)
QV_ONE_ARG_INSERT(ctempl_negate)
QV_ONE_ARG_INSERT(ctempl_box)
#undef QV_ONE_ARG_INSERT

bool ctempl_matrix::insert(ceqn_editor_state* ed, ceqn_do_info* info, int32_t columns, int32_t rows,
                           int32_t column_align, int32_t row_align) {
  return insert_template_node(ed, info, create(columns, rows, column_align, row_align));
}

ceq* ctempl_matrix::create_from_settings(const MatrixSettings& s) {
  ceq* node = create(s.columns, s.rows, s.column_alignment, s.row_alignment);
  cinfo_matrix* m = node_info<cinfo_matrix>(node);
  if (!m) return node;
  m->flag_a = s.same_width;
  m->flag_b = s.second_flag;
  // A rule spans from the smaller to the larger of its two ends, cut at the
  // last column (row); one that starts beyond the grid is dropped.
  auto add_rules = [&](const MatrixRuleSetting* rules, int32_t count, int32_t across, bool horizontal) {
    for (int32_t i = 0; i < count && i < MatrixSettings::kRules; ++i) {
      const MatrixRuleSetting& r = rules[i];
      const int32_t from = std::min(r.from, r.to);
      const int32_t to = std::min(std::max(r.from, r.to), across - 1);
      if (!r.present || from < 0 || from >= across) continue;
      ceq* line = cvariable_base::create_by_id(horizontal ? kVariableHorizontalLine : kVariableVerticalLine);
      line->parent = node;
      if (horizontal) m->set_hline(i, from, to, line);
      else m->set_vline(i, from, to, line);
    }
  };
  add_rules(s.horizontal, s.rows, s.columns, true);
  add_rules(s.vertical, s.columns, s.rows, false);
  return node;
}

bool ctempl_matrix::insert_from_settings(ceqn_editor_state* ed, ceqn_do_info* info, const MatrixSettings& s) {
  return insert_template_node(ed, info, create_from_settings(s));
}
