// Small pieces the format, adjustment, matrix, nudge and template-change
// commands share: a snapshot of the caret and selection that undo and redo
// put back, and the full relayout after a change of shape or kind.
#pragma once

#include "core/ceq.h"
#include "editor/editor.h"

// The caret, the anchor and the block selection of an editor.
struct caret_snapshot {
  ceq* caret_box = nullptr;
  ceq* caret_node = nullptr;
  ceq* anchor_box = nullptr;
  ceq* anchor_node = nullptr;
  ceq* sel_start_box = nullptr;
  ceq* sel_end_box = nullptr;
  ceq* sel_start_node = nullptr;
  ceq* sel_end_node = nullptr;
  uint8_t block_mode = 0;

  void capture(const ceqn_editor& ed) {
    caret_box = ed.caret_box;
    caret_node = ed.caret_node;
    anchor_box = ed.anchor_box;
    anchor_node = ed.anchor_node;
    sel_start_box = ed.sel_start_box;
    sel_end_box = ed.sel_end_box;
    sel_start_node = ed.sel_start_node;
    sel_end_node = ed.sel_end_node;
    block_mode = ed.block_mode;
  }
  void restore(ceqn_editor& ed) const {
    ed.caret_box = caret_box;
    ed.caret_node = caret_node;
    ed.anchor_box = anchor_box;
    ed.anchor_node = anchor_node;
    ed.sel_start_box = sel_start_box;
    ed.sel_end_box = sel_end_box;
    ed.sel_start_node = sel_start_node;
    ed.sel_end_node = sel_end_node;
    ed.block_mode = block_mode;
  }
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
