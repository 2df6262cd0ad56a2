// The editing engine of one equation: the document settings and tree (from
// ceqn), the caret, the block selection, the current attributes (from
// ceqn_editor_state), the undo manager and the entry points through which
// the view, menus and palettes change the equation. Every entry point makes
// one command object and runs it (editor/action.h).
#pragma once

#include "core/editorstate.h"
#include "editor/action.h"
#include "editor/keys.h"
#include "editor/palette.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

class DialogHost;

class ceqn_editor : public ceqn_editor_state {
 public:
  ceqn_editor();
  ceqn_editor(const ceqn_editor&) = delete;
  ceqn_editor& operator=(const ceqn_editor&) = delete;
  ~ceqn_editor() override;

  // Caret, selection, flags and current attributes back to their start
  // values; the size unit is read again.
  void reset_state();
  // Makes a fresh empty root box with the caret in it (the tree before is
  // deleted) and clears the undo history.
  void reset_equation();
  // Recomputes the current attributes while they are stale.
  void update_current_attributes();
  void update_caret_rect();
  void remember_caret_x();
  // The notice about missing program fonts (nothing in the silent run or
  // with the notice switched off).
  void check_missing_fonts();
  // The tail of every command that changed the tree: flags, relayout from
  // the root, current attributes, caret rectangle and column.
  void finish_edit();
  // Sets the modified and autosave-pending flags and the stale attributes.
  void mark_changed() {
    attributes_stale = 1;
    modified = 1;
    autosave_pending = 1;
  }

  // Entry points (each returns the result of its command's execute; a
  // merged keystroke returns false).
  bool move_top();
  bool move_bottom();
  bool move_home();
  bool move_end();
  bool move_left();
  bool move_right();
  bool move_up();
  bool move_down();
  bool tab();
  bool backtab();
  bool insert_return();
  bool delete_forward();
  bool delete_backward();
  bool type_char(int32_t code);
  bool select_all();
  bool set_view_rate(int32_t rate);
  // A palette button: the operation at the palette index runs the variant.
  bool insert_template(int32_t palette, int32_t variant);
  bool insert_symbol(int32_t palette, int32_t variant);
  // Keyboard shortcuts (editor/shortcuts.cpp): true when the key was taken
  // (a prefix or palette key, or an insertion that succeeded); the key's
  // modifiers are those in `keys`.
  bool handle_ctrl_shortcut(int32_t vk);
  bool handle_app_key_shortcut(int32_t vk);
  // An equation fragment given as QVF text (a clip or a user item).
  bool insert_macro(const std::string& qvf);
  // An equation given as MathML (the handwriting panel's result).
  bool insert_mathml(std::string mathml);

  // The palette operations by palette index (null outside 0-17 or where
  // none is installed); installing one replaces the one before.
  ceqn_do* template_op(int32_t palette) const;
  ceqn_do* symbol_op(int32_t palette) const;
  void set_template_op(int32_t palette, std::unique_ptr<ceqn_do> op);
  void set_symbol_op(int32_t palette, std::unique_ptr<ceqn_do> op);

  // Caret movement (the tree is never changed).
  void step_left();
  void step_right();
  void step_left_over();
  void step_right_over();
  void move_caret_up(int32_t x);
  void move_caret_down(int32_t x);
  void tab_move();
  void backtab_move();
  void caret_to_box_start();
  void caret_to_box_end();
  void caret_to_top();
  void caret_to_bottom();
  void collapse_selection_left();
  void collapse_selection_right();
  bool select_all_nodes();
  void extend_selection();
  void scroll_caret_into_view();
  void scroll_by(int32_t dx, int32_t dy);
  ceq* box_above(ceq* box);
  ceq* box_below(ceq* box);
  // Puts the caret in `box` at the absolute column x.
  void place_caret_at_column(ceq* box, int32_t x);

  // Clears the selection fields, block mode and the anchor of Shift
  // extensions (whose node may leave the tree with the selection).
  void clear_selection();
  // A selection made other than by Shift and a move (Select All, an undo
  // that brings one back, a template chosen by Backspace) is extended from
  // its start.
  void anchor_at_selection_start();
  // The node after the caret, or null at the end of the box.
  ceq* node_after_caret() const;

  ceqn_action_mgr action_mgr{kUndoDepth};
  // The modifier keys of the key being handled; the view stores them before
  // it passes a key or character on.
  key_state keys;
  uint8_t swallow_next_char = 0;
  int32_t ctrl_prefix_state = 0;
  int32_t app_key_state = 0;
  // The dialogs palette buttons open (not owned); none answers Cancel.
  DialogHost* dialogs = nullptr;
  int32_t guide_display = 0;
  int32_t size_unit = kUnitPoint;

 private:
  std::array<std::unique_ptr<ceqn_do>, kPaletteCount> template_ops_;
  std::array<std::unique_ptr<ceqn_do>, kPaletteCount> symbol_ops_;

  // Runs a new command through the common sequence of an undoable entry
  // point; the merge flag is set afterwards when `merge_after`.
  bool run_undoable(ceqn_action* action, bool ok, bool merge_after);
  bool run_caret(ceqn_action* action);
  void next_slot(ceq* start);
  void previous_slot();
  // Caret into the nearest slot of a matrix column's neighbour cells.
  void enter_cell(ceq* cell, bool at_end, bool multi_first_line);
};

// The process-wide flag of the first editor, which runs the one-time work
// of the constructor; tests reset it.
void reset_first_editor_flag();
