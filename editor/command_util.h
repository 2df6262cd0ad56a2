// Small pieces the format, adjustment, matrix, nudge and template-change
// commands share: a snapshot of the caret and selection that undo and redo
// put back, and the full relayout after a change of shape or kind.
#pragma once

#include "core/ceq.h"
#include "editor/editor.h"

// The caret, the anchor and the block selection of an editor. An anchor
// without a selection is kept by no snapshot: the edit that follows may
// take its node away, and a later Shift+click starts from the caret.
struct caret_snapshot : ceqn_caret_state {
  void capture(const ceqn_editor& ed) {
    static_cast<ceqn_caret_state&>(*this) = ed;
    if (!block_mode) anchor_box = anchor_node = nullptr;
  }
  void restore(ceqn_editor& ed) const { static_cast<ceqn_caret_state&>(ed) = *this; }
};

// Flags the whole tree for layout, lays it out in full and refreshes the
// editor's flags, current attributes and caret.
inline void relayout_everything(ceqn_editor& ed) {
  ceqn::change_flags_deep(ed.root, kCeqLaidOut | kCeqDrawn, false);
  ed.mark_changed();
  ed.relayout_full(ed.root);
  ed.update_current_attributes();
  ed.update_caret_rect();
  ed.remember_caret_x();
}

// A caret outside block mode must stand in a box, after one of its
// children; a caret left on a template's child (an object that was chosen
// alone) goes after `holder` in its box.
inline void settle_caret(ceqn_editor& ed, ceq* holder) {
  if (ed.block_mode) return;
  if (ed.caret_box && ed.caret_box->kind == kNodeBox && (!ed.caret_node || ed.caret_node->parent == ed.caret_box))
    return;
  if (holder && holder->parent && holder->parent->kind == kNodeBox) {
    ed.caret_box = holder->parent;
    ed.caret_node = holder;
  }
}
