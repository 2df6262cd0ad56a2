/*
 * Runs caret moves, Select All and a change of view rate directly on the editor's state. Each
 * command checks that it is still new, acts once and ends as kActionDone; a refused one returns
 * false and keeps its state. A move places the caret first and then refreshes what depends on it:
 * the attributes, the caret rectangle and the remembered column.
 */
#include "editor/caret_actions.h"
#include "editor/editor.h"

caction_caret::caction_caret(ceqn_editor* ed, int32_t id, Move move)
    : ceqn_action(ed, id, false), move_(move) {}

bool caction_caret::execute() {
  if (state != kActionNew || !editor) return false;
  ceqn_editor& e = *editor;
  const bool collapse = !e.extending && e.block_mode;
  // Extending a selection takes the _over steps even when step_over is unset.
  const bool over = e.extending || e.step_over;
  bool attributes = true;
  bool column = true;
  switch (move_) {
    case Left:
      if (collapse) e.collapse_selection_left();
      else if (over) e.step_left_over();
      else e.step_left();
      break;
    case Right:
      if (collapse) e.collapse_selection_right();
      else if (over) e.step_right_over();
      else e.step_right();
      attributes = false;
      break;
    case Up:
      if (collapse) e.collapse_selection_left();
      else e.move_caret_up(e.remembered_x);
      // Up and Down keep remembered_x, so a run of them aims at the same column throughout.
      column = false;
      break;
    case Down:
      if (collapse) e.collapse_selection_right();
      else e.move_caret_down(e.remembered_x);
      column = false;
      break;
    case Home:
      if (collapse) e.collapse_selection_left();
      else e.caret_to_box_start();
      break;
    case End:
      if (collapse) e.collapse_selection_right();
      else e.caret_to_box_end();
      break;
    case Top:
      if (collapse) e.collapse_selection_left();
      else e.caret_to_top();
      attributes = false;
      break;
    case Bottom:
      if (collapse) e.collapse_selection_right();
      else e.caret_to_bottom();
      break;
    case Tab:
      if (collapse) e.collapse_selection_right();
      else e.tab_move();
      attributes = false;
      break;
    case Backtab:
      if (collapse) e.collapse_selection_left();
      else e.backtab_move();
      break;
  }
  // The selection goes only after the collapse call has placed the caret.
  if (collapse) e.clear_selection();
  // Set for Right, Top and Tab too, which skip the update below and so leave the attributes marked
  // stale.
  e.attributes_stale = 1;
  if (attributes) e.update_current_attributes();
  e.update_caret_rect();
  if (column) e.remember_caret_x();
  state = kActionDone;
  return true;
}

bool caction_selectall::execute() {
  if (state != kActionNew || !editor) return false;
  if (!editor->select_all_nodes()) return false;
  editor->attributes_stale = 1;
  editor->update_current_attributes();
  state = kActionDone;
  return true;
}

bool caction_viewrate::execute(int32_t rate) {
  if (state != kActionNew || !editor || !editor->root || rate <= 0) return false;
  editor->view_rate = rate;
  // The flags change on the whole tree before relayout_full(), so that no node keeps a layout made
  // at the old rate.
  ceqn::change_flags_deep(editor->root, kCeqNew | kCeqForce, true);
  ceqn::change_flags_deep(editor->root, kCeqLaidOut | kCeqDrawn, false);
  editor->relayout_full(editor->root);
  editor->update_caret_rect();
  editor->remember_caret_x();
  state = kActionDone;
  return true;
}
