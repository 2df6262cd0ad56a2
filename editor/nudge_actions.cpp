/*
 * Carries out the nudge commands. Each execute calls prepare to capture the links and copy the
 * selection, changes the offsets, then calls finish to lay the tree out again. Undo and redo share
 * one exchange that needs that copy.
 */
#include "editor/nudge_actions.h"
#include "editor/editor.h"

bool caction_nudge::prepare() {
  if (state != kActionNew || !editor->block_mode) return false;
  links.capture(*editor);
  if (!editor->copy_selection(copy)) {
    copy.free();
    // Kind zero makes exchange refuse, so a failed copy can't be swapped in.
    copy.kind = 0;
    return false;
  }
  return true;
}

void caction_nudge::finish() {
  editor->sync_nudge_list();
  ceqn::change_flags_deep(editor->root, kCeqLaidOut | kCeqDrawn, false);
  ceqn::change_flags_deep(editor->root, kCeqForce, true);
  editor->mark_changed();
  editor->relayout_full(editor->root);
  editor->update_current_attributes();
  editor->update_caret_rect();
}

bool caction_nudge::exchange(int32_t from, int32_t to) {
  if (state != from || !copy.kind) return false;
  links.restore(*editor);
  editor->block_mode = 1;
  // After an undo the copy holds the nudged values, which redo swaps back.
  editor->swap_selection_attributes(copy);
  finish();
  state = to;
  return true;
}

bool caction_nudge::undo() { return exchange(kActionDone, kActionUndone); }
bool caction_nudge::redo() { return exchange(kActionUndone, kActionDone); }

bool caction_nudge_step::execute() {
  if (!prepare()) return false;
  step = static_cast<int16_t>(editor->nudge_step());
  editor->nudge_selection_by(sx_ * step, sy_ * step);
  finish();
  state = kActionDone;
  return true;
}

bool caction_nudge_set::execute(int32_t x, int32_t y) {
  if (!prepare()) return false;
  const ceq* end = editor->sel_end_node;
  // Taken before the offset is overwritten: an end node at 3 set to 10 records 7.
  change_x = static_cast<int16_t>(end ? x - end->nudge.x : x);
  change_y = static_cast<int16_t>(end ? y - end->nudge.y : y);
  editor->set_selection_nudge(x, y);
  finish();
  state = kActionDone;
  return true;
}
