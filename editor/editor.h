// The editing engine of one equation: the document settings and tree (from
// ceqn), the caret, the block selection, the current attributes (from
// ceqn_editor_state), the undo manager and the entry points through which
// the view, menus and palettes change the equation. Every entry point makes
// one command object and runs it (editor/action.h).
#pragma once

#include "core/editorstate.h"
#include "editor/action.h"
#include "editor/format_values.h"
#include "editor/keys.h"
#include "editor/palette.h"
#include "layout/templates/matrix_settings.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

class DialogHost;
struct pasted_text_plan;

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
  // Up or down from a cell of the matrix row `row` to its neighbour `cell`
  // (a box, or a multi-line box entered at its nearer line) at column x;
  // without a neighbour, onto the matrix in the box that holds it (the
  // caret before the matrix going up, after it going down).
  void step_to_cell(ceq* cell, ceq* row, int32_t x, bool down);
  // Up or down from `box` (a box or multi-line box of a template) to the
  // template's box above or below it; without one, out onto the template
  // in the box that holds it (before it going up, after it going down).
  void leave_template_box(ceq* box, bool down);
  // Up or down from the caret's box, a box of a template: into the box
  // above or below; without one, or while a selection grows, the caret
  // steps out sideways.
  void step_in_template(bool down);

  // Clears the selection fields, block mode and the anchor of Shift
  // extensions (whose node may leave the tree with the selection).
  void clear_selection();
  // A selection made other than by Shift and a move (Select All, an undo
  // that brings one back, a template chosen by Backspace) is extended from
  // its start.
  void anchor_at_selection_start();
  // After an edit without a selection the anchor goes (its node may be gone
  // with the edit): the next extension starts at the caret.
  void drop_loose_anchor();
  // The node after the caret, or null at the end of the box.
  ceq* node_after_caret() const;

  // ---- format, adjustment, matrix, nudge and template change -------------
  // Undoable entry points; each returns false, recording nothing, when its
  // command changed nothing.
  // Bold (1) or italic (2) on (1) or off (0) over the block selection.
  bool set_face_bits(int32_t bit, int32_t on);
  bool set_size_level(int32_t level);
  bool set_style(int32_t style);
  bool apply_font(const font_choice& choice);
  bool apply_math_default_style();
  bool set_color(int32_t color);
  // A background colour for `target` (a box or a frame symbol), or for the
  // document when it is null; 0 takes an existing background away.
  bool set_back_color(int32_t color, ceq* target);
  bool define_style_sheet(const style_sheet_tables& tables);
  // which: 1 horizontal, 2 vertical (a sum of these).
  bool set_alignment(int32_t which, int32_t horizontal, int32_t vertical);
  bool set_root_align(int32_t value);
  bool set_script_align(int32_t mode, int32_t shift);
  bool set_largeop_align(int32_t value);
  bool set_fence_align(int32_t mode);
  bool set_fence_height(ceq* fence_template, int32_t step);
  bool set_line_spacing(cunit leading, cunit trailing);
  // Rule below `line`: 0 none, 4 as wide as the line, 8 as the widest line.
  bool set_box_line(ceq* line, int32_t kind);
  // Add Line Above / Below: a rule under the line before the caret's line
  // or under the caret's line (when a line follows), removed again when
  // that line already carries one.
  bool add_line_rule(bool below);
  // kind: 1 row, 2 column; before: 1 above or left, 0 below or right.
  bool matrix_insert(int32_t kind, int32_t before);
  bool matrix_delete(int32_t kind);
  // Replaces `matrix` by the one the settings describe, keeping the cells
  // that still fit.
  bool matrix_change(ceq* matrix, const MatrixSettings* settings);
  bool nudge_left();
  bool nudge_right();
  bool nudge_up();
  bool nudge_down();
  bool set_nudge(int32_t x, int32_t y);
  // Fence around the caret: variable ids of the sides, -1 for none; both
  // -1 removes the fence and keeps its content.
  bool change_fence_type(int32_t left_id, int32_t right_id);
  bool change_frame_type(int32_t frame_style);
  bool change_integral_height();
  bool change_limit_position();

  // Attribute application over nodes and the block selection
  // (editor/attributes.cpp).
  void set_node_face(ceq* node, const mystring& face);
  void set_node_point_size(ceq* node, float size, bool relative);
  void set_node_style_bits(ceq* node, int32_t bits, bool on);
  void set_node_style(ceq* node, int32_t style);
  void set_node_size_level(ceq* node, int32_t level);
  void set_node_color(ceq* node, int32_t color);
  void apply_face(const mystring& face);
  void apply_point_size(float size, bool relative);
  void apply_style_bits(int32_t bits, bool on);
  void apply_style(int32_t style);
  void apply_size_level(int32_t level);
  void apply_color(int32_t color);
  bool get_selection_face(mystring* out);
  bool get_selection_font_size(float* out);
  bool get_selection_style_bits(int32_t* out);
  bool get_selection_style(int32_t* out);
  bool get_selection_size_level(int32_t* out);
  bool get_selection_color(int32_t* out);
  bool get_selection_halign(int32_t* out);
  bool get_selection_valign(int32_t* out);

  // Alignment values and nudges (editor/align_nudge.cpp).
  bool set_alignment_deep(ceq* node, int32_t which, int32_t horizontal, int32_t vertical);
  bool set_alignment_at_caret(int32_t which, int32_t horizontal, int32_t vertical);
  bool set_alignment_in_selection(int32_t which, int32_t horizontal, int32_t vertical);
  bool set_fence_align_at_caret(int32_t mode, int32_t* old_mode);
  bool set_template_align_at_caret(int32_t value, int32_t* old_value);
  bool set_script_align_at_caret(int32_t value, int32_t* old_value, int32_t second, int32_t* old_second);
  bool set_largeop_align_at_caret(int32_t value, int32_t* old_value);
  void nudge_node_by(ceq* node, int32_t dx, int32_t dy);
  void set_node_nudge(ceq* node, int32_t x, int32_t y);
  bool subtree_has_nudge(const ceq* node, int32_t x, int32_t y) const;
  void nudge_selection_by(int32_t dx, int32_t dy);
  void set_selection_nudge(int32_t x, int32_t y);
  bool nudge_selection_left();
  bool nudge_selection_right();
  bool nudge_selection_up();
  bool nudge_selection_down();
  bool get_selection_nudge(mypoint* out);
  // One nudge step at the current view rate (one screen unit).
  int32_t nudge_step() const;
  // The nudge list made again from the nodes of the tree.
  void sync_nudge_list();

  // Mouse placement and selection (editor/mouse.cpp). Points are in the
  // view coordinates of the layout boxes (the scroll position added).
  bool set_caret_at_point(mypoint point);
  bool extend_selection_to_point(mypoint point);
  bool select_run();
  bool select_box();
  // The deepest box under the point and the position in it (leaf mode: the
  // symbol, rule line or attachment of a template or character under it).
  // `origin` is the absolute top-left of the node's parent.
  bool hit_test(ceq* node, mypoint origin, mypoint point, bool leaf, ceq** out_box, ceq** out_node);
  // The position (or leaf) inside one box whose parent has its absolute
  // top-left at `origin`; false when the point is outside the box.
  bool find_position_in_box(ceq* box, mypoint origin, mypoint point, bool leaf, ceq** out_node);
  // The position under the point in the nearest box level at or above the
  // box that holds it.
  bool find_position_upward(ceq* box, mypoint point, ceq** out_box, ceq** out_node);
  // Copy, cut, the copy-as commands and paste (editor/copy_actions.cpp,
  // editor/paste.cpp). Copy and the copy-as commands change nothing in the
  // equation and record nothing; Cut and a paste that inserts are undoable.
  bool copy();
  bool cut();
  bool copy_as_latex(int32_t variant);
  bool copy_as_asciimath();
  bool copy_as_mathspeech();
  bool paste();
  // What the next paste is to do; the caller sets it before paste() and
  // clears it after.
  struct paste_request {
    bool as_text = false;      // Paste as Text
    bool convert_tex = false;  // the selected characters read as TeX
    const std::string* drop_text = nullptr;  // dropped text instead of the clipboard's
    const std::string* drop_utf8 = nullptr;  // that text as UTF-8, where it came so
    const std::string* drop_qvf = nullptr;   // a dropped equation's QVF text
    // A text the converters already read (a window's paste read on a thread
    // of its own): carried out instead of reading the clipboard.
    pasted_text_plan* planned = nullptr;
  } paste_modes;
  // While set, typed characters and new lines skip their layout (a pasted
  // text is laid out once at its end).
  uint8_t defer_layout = 0;
  // The view's double-click toggle: set by a run selection, cleared by
  // every caret placement, so that a second double click takes the box.
  uint8_t double_click_toggle = 0;

  ceqn_action_mgr action_mgr{kUndoDepth};
  // The modifier keys of the key being handled; the view stores them before
  // it passes a key or character on.
  key_state keys;
  uint8_t swallow_next_char = 0;
  int32_t ctrl_prefix_state = 0;
  int32_t app_key_state = 0;
  // The dialogs palette buttons open (not owned); none answers Cancel.
  DialogHost* dialogs = nullptr;
  int32_t size_unit = kUnitPoint;

 private:
  std::array<std::unique_ptr<ceqn_do>, kPaletteCount> template_ops_;
  std::array<std::unique_ptr<ceqn_do>, kPaletteCount> symbol_ops_;

  // Runs a new command through the common sequence of an undoable entry
  // point; the merge flag is set afterwards when `merge_after`.
  bool run_undoable(ceqn_action* action, bool ok, bool merge_after);
  bool run_caret(ceqn_action* action);
  // What an insertion is measured against: the equation's depth with room
  // for an accented character in every box, and the flags it changes.
  struct insertion_start {
    int32_t depth;
    uint8_t modified, autosave_pending;
  };
  insertion_start begin_insertion() const;
  // True when the insertion just executed left the equation deeper than
  // the program's nesting limit (and deeper than it was): it is then undone
  // and deleted, the flags restored, and the editor beeps.
  bool refuse_too_deep(ceqn_action* action, const insertion_start& start);
  void next_slot(ceq* start);
  void previous_slot();
  // Caret into the nearest slot of a matrix column's neighbour cells.
  void enter_cell(ceq* cell, bool at_end, bool multi_first_line);
  // Left or right from an end of the caret's box: into the neighbouring
  // line of a multi-line box or cell of a matrix row (at its near end),
  // else out beside the template or matrix that holds the box.
  void step_out_sideways(bool right);
  // Left or right over the end of the caret's box (a step over a node):
  // as step_out_sideways between the lines of a multi-line box, else out
  // beside the template that holds the box.
  void step_over_box_end(bool right);
};

// The process-wide flag of the first editor, which runs the one-time work
// of the constructor; tests reset it.
void reset_first_editor_flag();
