/*
 * Adds or deletes a matrix row or column at the caret, or swaps a whole matrix for another, and
 * reverses each of these. An edit first locates the caret's cell, saves the rule records and
 * counts, links or unlinks the part, shifts the rule records, and then places the caret and lays
 * the equation out again. Undo and redo relink the same nodes and write the saved records back
 * instead of computing them anew. Nodes outside the tree belong to the action, so its destructor
 * depends on the state that undo and redo keep up to date.
 */
#include "editor/matrix_actions.h"
#include "editor/editor.h"
#include "layout/elements.h"
#include "platform/host.h"

// The records are copied along with their node pointers, not the rule nodes themselves, so a
// snapshot shares those nodes with the matrix and owns none.
void matrix_rules::take(const cinfo_matrix& m) {
  rows = m.rows;
  columns = m.columns;
  for (int k = 0; k < cinfo_matrix::kLines; ++k) hlines[k] = m.hlines[k], vlines[k] = m.vlines[k];
}

void matrix_rules::give(cinfo_matrix& m) const {
  m.rows = rows;
  m.columns = columns;
  for (int k = 0; k < cinfo_matrix::kLines; ++k) m.hlines[k] = hlines[k], m.vlines[k] = vlines[k];
}

namespace {

// Gives null past the last child or for a null parent. An index of 0 or less gives the first
// child, so callers wanting the node before position 0 must test for that themselves.
ceq* nth_child(ceq* parent, int32_t i) {
  ceq* c = parent ? parent->child : nullptr;
  while (c && i-- > 0) c = c->next;
  return c;
}

// A cell of a matrix column: a box, or a multi-line box once Return was
// pressed in it.
bool is_cell(const ceq* n) {
  return n && (n->kind == kNodeBox || n->kind == kNodeMultibox) && n->parent && n->parent->kind == kNodeRowbox;
}

// Where the caret goes in a cell: the cell itself, or the first line of a
// multi-line cell (the caret always stands in a plain box).
ceq* caret_box_of_cell(ceq* cell) {
  return cell && cell->kind == kNodeMultibox ? cell->child : cell;
}

// Records between rows (or columns) after one was added at `at`: those from
// `at` on move up, and every rule across the other direction that reaches
// `at` grows.
void rules_after_add(cinfo_line* between, int32_t count, cinfo_line* across, int32_t at) {
  // `count` is the count before the addition. The walk runs downwards so that no record is
  // overwritten before it is copied: with count 3 and `at` 1, record 2 goes to 3, then 1 to 2, and
  // slot 1 is emptied.
  for (int32_t k = count - 1; k >= at; --k)
    if (k + 1 < cinfo_matrix::kLines) between[k + 1] = between[k];
  if (at < cinfo_matrix::kLines) between[at] = cinfo_line{};
  for (int k = 0; k < cinfo_matrix::kLines; ++k) {
    if (!across[k].line) continue;
    // A rule from 0 to 2 with `at` 1 becomes 0 to 3, spanning the new part, while one from 1 to 2
    // moves to 2 to 3.
    if (across[k].line_a >= at) ++across[k].line_a;
    if (across[k].line_b >= at) ++across[k].line_b;
  }
}

// The same after the one at `at` was deleted; the rules that go with it
// are appended to `removed`.
void rules_after_delete(cinfo_line* between, int32_t count, cinfo_line* across, int32_t at,
                        std::vector<ceq*>& removed) {
  if (at < cinfo_matrix::kLines && between[at].line) removed.push_back(between[at].line);
  // `count` is still the old count. With count 3 and `at` 1, record 2 moves to 1, and slot 2 is
  // then emptied so that no rule is recorded twice.
  for (int32_t k = at; k + 1 < count && k + 1 < cinfo_matrix::kLines; ++k) between[k] = between[k + 1];
  if (count - 1 >= 0 && count - 1 < cinfo_matrix::kLines) between[count - 1] = cinfo_line{};
  for (int k = 0; k < cinfo_matrix::kLines; ++k) {
    if (!across[k].line) continue;
    if (across[k].line_a == at && across[k].line_b == at) {
      removed.push_back(across[k].line);
      across[k] = cinfo_line{};
      continue;
    }
    // The two tests differ on purpose of the range: the end at `at` shrinks back, but a start
    // there stays, as the next part moves into that place. With `at` 1, a rule 0 to 1 becomes 0 to
    // 0 and a rule 1 to 2 becomes 1 to 1.
    if (across[k].line_a > at) --across[k].line_a;
    if (across[k].line_b >= at) --across[k].line_b;
  }
}

}  // namespace

caction_matrix_edit::~caction_matrix_edit() {
  if (!part_in_tree_) {
    delete_node_tree(part_column_);
    for (ceq* c : part_cells_) delete_node_tree(c);
  }
  // The rule nodes belong to the action only while the deletion stands; after an undo the matrix's
  // records point to them again.
  if (!adds_ && state == kActionDone)
    for (ceq* r : removed_rules_) delete_node_tree(r);
}

bool caction_matrix_edit::locate() {
  ceq* m = find_enclosing_template(editor->caret_box, kTemplateMatrix);
  auto* mx = node_info<cinfo_matrix>(m);
  if (!mx) return false;
  ceq* cell = editor->caret_box;
  while (cell && !is_cell(cell)) cell = cell->parent;
  if (!cell) return false;
  int32_t i = 0;
  // The counts bound both walks, so children beyond them are never taken for cells. A cell that
  // belongs to some other row box is not found, and the result is false.
  for (ceq* col = m->child; col && i < mx->columns; col = col->next, ++i) {
    int32_t j = 0;
    for (ceq* c = col->child; c && j < mx->rows; c = c->next, ++j)
      if (c == cell) {
        matrix = m;
        column = static_cast<int16_t>(i);
        row = static_cast<int16_t>(j);
        before_.capture(*editor);
        return true;
      }
  }
  return false;
}

void caction_matrix_edit::insert_part() {
  if (kind == kMatrixColumn) {
    // A null predecessor puts the part in front of the first child.
    link_run(matrix, column > 0 ? nth_child(matrix, column - 1) : nullptr, part_column_, part_column_);
  } else {
    int32_t c = 0;
    for (ceq* col = matrix->child; col && c < cinfo_matrix::kMaxSize; col = col->next, ++c)
      if (ceq* cell = part_cells_[c]) link_run(col, row > 0 ? nth_child(col, row - 1) : nullptr, cell, cell);
  }
  part_in_tree_ = true;
}

// `row` and `column` must hold the index of the part itself. The unlinked nodes are kept, so
// insert_part can put the very same ones back.
void caction_matrix_edit::remove_part() {
  if (kind == kMatrixColumn) {
    part_column_ = unlink_node(nth_child(matrix, column));
  } else {
    int32_t c = 0;
    for (ceq* col = matrix->child; col && c < cinfo_matrix::kMaxSize; col = col->next, ++c)
      part_cells_[c] = unlink_node(nth_child(col, row));
  }
  part_in_tree_ = false;
}

void caction_matrix_edit::caret_to_cell(int32_t col, int32_t r, bool first_child) {
  ceq* cell = caret_box_of_cell(nth_child(nth_child(matrix, col), r));
  if (!cell) return;
  editor->clear_selection();
  editor->caret_box = cell;
  editor->caret_node = first_child ? cell->child : nullptr;
  editor->sel_start_box = editor->sel_end_box = cell;
}

// Expects the caret to be set already: the layout has to run before the caret rectangle is
// computed from it.
void caction_matrix_edit::finish(bool full) {
  ceqn::change_flags_deep(editor->root, kCeqLaidOut | kCeqDrawn, false);
  editor->invalidate_upward(matrix);
  if (full) editor->relayout_full(editor->root);
  else editor->relayout(editor->root);
  editor->update_caret_rect();
  editor->remember_caret_x();
  editor->modified = 1;
  editor->autosave_pending = 1;
}

bool caction_matrix_add::execute_at(int32_t k, int32_t b) {
  if (state != kActionNew || (k != kMatrixRow && k != kMatrixColumn) || !locate()) return false;
  auto* mx = node_info<cinfo_matrix>(matrix);
  if ((k == kMatrixColumn ? mx->columns : mx->rows) >= cinfo_matrix::kMaxSize) {
    qv::host().beep();
    return false;
  }
  kind = static_cast<int16_t>(k);
  before = static_cast<int16_t>(b);
  rules_before_.take(*mx);
  if (kind == kMatrixColumn) {
    // From here `column` is the index of the new part, not of the caret's old cell: adding after
    // column 1 makes it 2, which insert_part, undo and redo all use.
    if (!before) ++column;
    part_column_ = celem_rowbox::create(mx->align_column, mx->align_row);
    for (int32_t r = 0; r < mx->rows; ++r) {
      ceq* cell = celem_box::create(kSlotMain, kLevelFull);
      link_run(part_column_, last_sibling(part_column_->child), cell, cell);
    }
    insert_part();
    // Has to come before the count goes up, since the shift works with the old count.
    rules_after_add(mx->vlines, mx->columns, mx->hlines, column);
    ++mx->columns;
  } else {
    if (!before) ++row;
    for (int32_t c = 0; c < mx->columns && c < cinfo_matrix::kMaxSize; ++c)
      part_cells_[c] = celem_box::create(kSlotMain, kLevelFull);
    insert_part();
    rules_after_add(mx->hlines, mx->rows, mx->vlines, row);
    ++mx->rows;
  }
  rules_after_.take(*mx);
  caret_to_cell(column, row, false);
  finish(false);
  after_.capture(*editor);
  state = kActionDone;
  return true;
}

bool caction_matrix_del::execute_at(int32_t k) {
  if (state != kActionNew || (k != kMatrixRow && k != kMatrixColumn) || !locate()) return false;
  auto* mx = node_info<cinfo_matrix>(matrix);
  // The last row or column cannot be deleted, so a matrix never shrinks to nothing through this
  // command.
  if ((k == kMatrixColumn ? mx->columns : mx->rows) <= 1) {
    qv::host().beep();
    return false;
  }
  kind = static_cast<int16_t>(k);
  rules_before_.take(*mx);
  remove_part();
  if (kind == kMatrixColumn) {
    rules_after_delete(mx->vlines, mx->columns, mx->hlines, column, removed_rules_);
    --mx->columns;
  } else {
    rules_after_delete(mx->hlines, mx->rows, mx->vlines, row, removed_rules_);
    --mx->rows;
  }
  rules_after_.take(*mx);
  // Only the caret's index is clamped; the members keep the deleted position for undo. Deleting
  // column 2 of 3 leaves 2 columns and puts the caret in column 1, while deleting column 0 puts it
  // in the column that moved into place 0.
  caret_to_cell(column < mx->columns ? column : mx->columns - 1, row < mx->rows ? row : mx->rows - 1, true);
  finish(true);
  after_.capture(*editor);
  state = kActionDone;
  return true;
}

bool caction_matrix_edit::undo() {
  auto* mx = node_info<cinfo_matrix>(matrix);
  if (state != kActionDone || !mx) return false;
  if (adds_) {
    remove_part();
    rules_before_.give(*mx);
    before_.restore(*editor);
  } else {
    insert_part();
    rules_before_.give(*mx);
    // Undoing a deletion puts the caret in the restored cell, not at the exact place it had
    // before.
    caret_to_cell(column, row, true);
  }
  finish(true);
  state = kActionUndone;
  return true;
}

bool caction_matrix_edit::redo() {
  auto* mx = node_info<cinfo_matrix>(matrix);
  if (state != kActionUndone || !mx) return false;
  if (adds_) insert_part();
  else remove_part();
  rules_after_.give(*mx);
  after_.restore(*editor);
  finish(true);
  state = kActionDone;
  return true;
}

// ---------------------------------------------------------------------------
// Change Matrix

caction_matrix_change::~caction_matrix_change() { delete_node_tree(out_of_tree); }

bool caction_matrix_change::execute_at(ceq* old_matrix, ceq* new_matrix) {
  // The test for a first column also matters further down, where the caret is placed through the
  // new matrix's first child.
  auto matrix_like = [](const ceq* m) {
    return m && m->kind == kNodeTemplate && m->id == kTemplateMatrix && node_info<cinfo_matrix>(m) && m->child &&
           m->child->kind == kNodeRowbox;
  };
  if (state != kActionNew || !matrix_like(old_matrix) || !matrix_like(new_matrix)) return false;
  saved_.capture(*editor);
  editor->set_node_level(new_matrix, old_matrix->effective_size_level());
  if (!editor->replace_node(old_matrix, new_matrix)) return false;
  // From here the action owns whichever matrix is out of the tree; when a check above fails, it
  // has taken neither.
  in_tree = new_matrix;
  out_of_tree = old_matrix;
  const auto* om = node_info<cinfo_matrix>(old_matrix);
  const auto* nm = node_info<cinfo_matrix>(new_matrix);
  ceq* ocol = old_matrix->child;
  ceq* ncol = new_matrix->child;
  for (int32_t c = 0; c < om->columns && c < nm->columns && ocol && ncol; ++c, ocol = ocol->next, ncol = ncol->next) {
    ceq* ocell = ocol->child;
    ceq* ncell = ncol->child;
    for (int32_t r = 0; r < om->rows && r < nm->rows && ocell && ncell; ++r) {
      // Cells are cloned, not moved, so the old matrix stays whole for undo. Only the overlap is
      // copied: from 2 rows by 3 columns to 3 by 2, rows 0 and 1 of columns 0 and 1 are filled,
      // and the new row 2 keeps its own cells.
      ceq* copy = clone_node(ocell);
      // Fetched first, because the new cell is freed once its copy has taken its place.
      ceq* next_new = ncell->next;
      if (copy && replace_node(ncell, copy)) delete_node_tree(ncell);
      else delete_node_tree(copy);
      ocell = ocell->next;
      ncell = next_new;
    }
  }
  editor->clear_selection();
  editor->caret_box = caret_box_of_cell(new_matrix->child->child);
  editor->caret_node = editor->caret_box ? editor->caret_box->child : nullptr;
  ceqn::change_flags_deep(editor->root, kCeqLaidOut | kCeqDrawn, false);
  editor->invalidate_upward(new_matrix);
  editor->relayout_full(editor->root);
  editor->update_caret_rect();
  editor->remember_caret_x();
  editor->modified = 1;
  editor->autosave_pending = 1;
  state = kActionDone;
  return true;
}

bool caction_matrix_change::exchange(int32_t from, int32_t to) {
  if (state != from || !in_tree || !out_of_tree) return false;
  if (!editor->replace_node(in_tree, out_of_tree)) return false;
  std::swap(in_tree, out_of_tree);
  // One snapshot serves both directions: the present caret is captured before the saved one is
  // restored, and then takes its place for the next exchange.
  caret_snapshot now;
  now.capture(*editor);
  saved_.restore(*editor);
  saved_ = now;
  ceqn::change_flags_deep(editor->root, kCeqLaidOut | kCeqDrawn, false);
  editor->invalidate_upward(in_tree);
  editor->relayout_full(editor->root);
  editor->update_caret_rect();
  editor->remember_caret_x();
  editor->modified = 1;
  editor->autosave_pending = 1;
  state = to;
  return true;
}
