// Inserting templates at the caret. Every kind runs one sequence, driven by
// its row of the kind table (kind_table.h): the size level each child takes,
// the box that receives the selection and the caret (which the "Western"
// order moves for four kinds), and whether the kind reads the script
// alignment keys. The accent templates wrap the node before the caret
// instead, and the matrix sizes every column and cell.
#include "core/ceq.h"
#include "core/ceqinfo.h"
#include "core/editorstate.h"
#include "layout/insert.h"
#include "layout/symbols/variables.h"
#include "layout/templates/kind_table.h"
#include "layout/templates/templates.h"
#include "platform/appsettings.h"
#include "platform/profile.h"

#include <algorithm>

namespace {

using qv::tpl::kind_row_of;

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
  for (const char* r = kind_row_of(node->id).children; *r && c; ++r, c = c->next)
    take_attributes(ed, c, qv::tpl::role_level(*r, c, L));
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
  const qv::tpl::kind_row& r = kind_row_of(node->id);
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
  take_levels(ed, node);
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
      !kind_row_of(node->id).inserted || !has_place(ed)) {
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
  if (kind_row_of(node->id).script_keys) read_script_alignment(ed, node);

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
