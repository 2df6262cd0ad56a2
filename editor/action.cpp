/*
 * Keeps executed commands on two fixed-size stacks and moves them between the two as they are
 * undone and redone. The slots are made up front and the counts mark how many are in use, with the
 * newest command at count - 1. A command's state decides which stack accepts it: done for undo,
 * undone for redo. The manager owns what it has accepted. Recording a command does not empty the
 * redo stack; that takes a separate call to clear_redo.
 */
#include "editor/action.h"

// At least one slot is needed, because a full undo stack writes to slot 0 and to slot capacity -
// 1.
ceqn_action_mgr::ceqn_action_mgr(int32_t capacity_) : capacity(capacity_ > 0 ? capacity_ : 1) {
  undo_stack.append_empty(static_cast<uint32_t>(capacity));
  redo_stack.append_empty(static_cast<uint32_t>(capacity));
}

ceqn_action_mgr::~ceqn_action_mgr() = default;  // the stacks delete what they hold

ceqn_action* ceqn_action_mgr::top_undo() const {
  return undo_count > 0 ? undo_stack.at(static_cast<uint32_t>(undo_count - 1)) : nullptr;
}

ceqn_action* ceqn_action_mgr::top_redo() const {
  return redo_count > 0 ? redo_stack.at(static_cast<uint32_t>(redo_count - 1)) : nullptr;
}

// On true the manager owns the command; on false ownership stays with the caller, which is why
// redo deletes a command that is refused here.
bool ceqn_action_mgr::push_undo(ceqn_action* action) {
  if (!action || !action->undoable || action->state != kActionDone) return false;
  if (undo_count < capacity) {
    undo_stack.set(static_cast<uint32_t>(undo_count++), action);
    return true;
  }
  // With a capacity of 20, the command in slot 0 is deleted, slots 1 to 19 move down to 0 to 18,
  // and the new one takes slot 19. The count stays at 20.
  delete undo_stack.at(0);
  for (int32_t i = 1; i < capacity; ++i)
    undo_stack.set(static_cast<uint32_t>(i - 1), undo_stack.at(static_cast<uint32_t>(i)));
  undo_stack.set(static_cast<uint32_t>(capacity - 1), action);
  return true;
}

// Unlike push_undo, a full stack refuses the command instead of dropping its oldest one.
bool ceqn_action_mgr::push_redo(ceqn_action* action) {
  if (!action || !action->undoable || action->state != kActionUndone || redo_count >= capacity)
    return false;
  redo_stack.set(static_cast<uint32_t>(redo_count++), action);
  return true;
}

bool ceqn_action_mgr::undo() {
  if (undo_count == 0) return false;
  merge = 0;
  const uint32_t top = static_cast<uint32_t>(undo_count - 1);
  ceqn_action* action = undo_stack.at(top);
  // The slot is emptied before the command runs, so the pointer is never held by both stacks, nor
  // left behind if the command is deleted below.
  undo_stack.set(top, nullptr);
  --undo_count;
  if (action) {
    action->undo();
    // A command whose undo failed stays done; it cannot go on the redo
    // stack, and the history behind it no longer matches the tree.
    if (!push_redo(action)) delete action;
  }
  return true;
}

bool ceqn_action_mgr::redo() {
  if (redo_count == 0) return false;
  merge = 0;
  const uint32_t top = static_cast<uint32_t>(redo_count - 1);
  ceqn_action* action = redo_stack.at(top);
  redo_stack.set(top, nullptr);
  --redo_count;
  if (action) {
    action->redo();
    // A command whose redo failed is still in the undone state, so push_undo refuses it and it is
    // deleted.
    if (!push_undo(action)) delete action;
  }
  return true;
}

void ceqn_action_mgr::clear_redo() {
  for (int32_t i = 0; i < redo_count; ++i) {
    delete redo_stack.at(static_cast<uint32_t>(i));
    redo_stack.set(static_cast<uint32_t>(i), nullptr);
  }
  redo_count = 0;
}

// Deletes the commands but keeps the slots, so the manager can be used again at once.
void ceqn_action_mgr::clear() {
  clear_redo();
  for (int32_t i = 0; i < undo_count; ++i) {
    delete undo_stack.at(static_cast<uint32_t>(i));
    undo_stack.set(static_cast<uint32_t>(i), nullptr);
  }
  undo_count = 0;
  merge = 0;
}
