// The editor's entry points of the format, template adjustment, matrix,
// nudge and template change commands: each makes its command, runs it and
// records it when it changed something.
#include "editor/adjust_actions.h"
#include "editor/change_actions.h"
#include "editor/editor.h"
#include "editor/format_actions.h"
#include "editor/matrix_actions.h"
#include "editor/nudge_actions.h"
#include "layout/templates/templates.h"

// Shows the pattern of the entries below: execute() runs while the arguments are worked out, so
// run_undoable() receives a command that has already run, together with its result.
bool ceqn_editor::set_face_bits(int32_t bit, int32_t on) {
  auto* a = new caction_face(this);
  return run_undoable(a, a->execute(bit, on), false);
}
bool ceqn_editor::set_size_level(int32_t level) {
  auto* a = new caction_eqsize(this);
  return run_undoable(a, a->execute(level), false);
}
bool ceqn_editor::set_style(int32_t style) {
  auto* a = new caction_eqstyle(this);
  return run_undoable(a, a->execute(style), false);
}
bool ceqn_editor::apply_font(const font_choice& choice) {
  auto* a = new caction_fontdlg(this);
  return run_undoable(a, a->execute(choice), false);
}
bool ceqn_editor::apply_math_default_style() {
  auto* a = new caction_defaultstyle(this);
  return run_undoable(a, a->execute(), false);
}
bool ceqn_editor::set_color(int32_t color) {
  auto* a = new caction_color(this);
  return run_undoable(a, a->execute(color), false);
}
bool ceqn_editor::set_back_color(int32_t color, ceq* target) {
  auto* a = new caction_backcolor(this);
  return run_undoable(a, a->execute(color, target), false);
}
bool ceqn_editor::define_style_sheet(const style_sheet_tables& tables) {
  auto* a = new caction_definestylesheet(this);
  return run_undoable(a, a->execute(tables), false);
}

// A negative id leaves that side without a symbol, and two negative ids take the fence away while
// its content stays in the surrounding box.
bool ceqn_editor::change_fence_type(int32_t left_id, int32_t right_id) {
  auto* a = new caction_change_fence_type(this);
  return run_undoable(a, a->execute(left_id, right_id), false);
}
// Accepts 0 to cinfo_boxstyle::kMaxStyle. Another value makes execute() return false, as does a
// caret outside a kTemplateBox.
bool ceqn_editor::change_frame_type(int32_t frame_style) {
  auto* a = new caction_change_frame_type(this);
  return run_undoable(a, a->execute(frame_style), false);
}
// Takes no argument because the command toggles: the sign changes between its variable and
// integral kinds, and a second call changes it back.
bool ceqn_editor::change_integral_height() {
  auto* a = new caction_change_variable_integral(this);
  return run_undoable(a, a->execute(), false);
}
// Toggles too: the nearest template with a partner id switches to it, such as kTemplateOpSub to
// kTemplateOpUnder, and the next call switches it back.
bool ceqn_editor::change_limit_position() {
  auto* a = new caction_change_limit_position(this);
  return run_undoable(a, a->execute(), false);
}

// The values go to the command unchecked, as in the alignment and spacing entries below, so a
// range check has to be in execute().
bool ceqn_editor::set_alignment(int32_t which, int32_t horizontal, int32_t vertical) {
  auto* a = new caction_align(this);
  return run_undoable(a, a->execute(which, horizontal, vertical), false);
}
bool ceqn_editor::set_root_align(int32_t value) {
  auto* a = new caction_root_align(this);
  return run_undoable(a, a->execute(value), false);
}
bool ceqn_editor::set_script_align(int32_t mode, int32_t shift) {
  auto* a = new caction_scriptbox_align(this);
  return run_undoable(a, a->execute(mode, shift), false);
}
bool ceqn_editor::set_largeop_align(int32_t value) {
  auto* a = new caction_largeop_align(this);
  return run_undoable(a, a->execute(value), false);
}
bool ceqn_editor::set_fence_align(int32_t mode) {
  auto* a = new caction_fence_align(this);
  return run_undoable(a, a->execute(mode), false);
}
bool ceqn_editor::set_fence_height(ceq* fence_template, int32_t step) {
  auto* a = new caction_fence_height(this);
  return run_undoable(a, a->execute(fence_template, step), false);
}
bool ceqn_editor::set_line_spacing(cunit leading, cunit trailing) {
  auto* a = new caction_line_spacing(this);
  return run_undoable(a, a->execute(leading, trailing), false);
}
bool ceqn_editor::set_box_line(ceq* line, int32_t kind) {
  // Tested before the command is made, so a missing line leaves nothing to clean up.
  if (!line) return false;
  auto* a = new caction_boxunderline(this);
  return run_undoable(a, a->execute(line, kind), false);
}

// Toggles the rule between the caret's line and a neighbour. The rule belongs to the line above
// the gap: with lines A, B and C and the caret in B, `below` works on B, and without it the call
// works on A.
bool ceqn_editor::add_line_rule(bool below) {
  if (block_mode || !caret_box || caret_box->kind != kNodeBox) return false;
  // A line is needed on both sides of the gap, so below the last line and above the first this
  // gives null and the call returns false.
  ceq* line = below ? (caret_box->next ? caret_box : nullptr) : caret_box->prev;
  if (!line || line->kind != kNodeBox) return false;
  // A line without a rule gets kRuleWidest, or kRuleLineWide in a right-aligned multibox. A line
  // that has one, of whatever kind, loses it.
  int32_t kind = kRuleWidest;
  if (line_rule_kind(line) != kRuleNone) {
    kind = kRuleNone;
  } else if (line->parent && line->parent->kind == kNodeMultibox) {
    const auto* mi = node_info<cinfo_multibox>(line->parent);
    if (mi && mi->line_align == kLineAlignRight) kind = kRuleLineWide;
  }
  return set_box_line(line, kind);
}

// The direction lies in the command class and no amount is passed; set_nudge() is the entry that
// hands over x and y.
bool ceqn_editor::nudge_left() {
  auto* a = new caction_nudgeleft(this);
  return run_undoable(a, a->execute(), false);
}
bool ceqn_editor::nudge_right() {
  auto* a = new caction_nudgeright(this);
  return run_undoable(a, a->execute(), false);
}
bool ceqn_editor::nudge_up() {
  auto* a = new caction_nudgeup(this);
  return run_undoable(a, a->execute(), false);
}
bool ceqn_editor::nudge_down() {
  auto* a = new caction_nudgedown(this);
  return run_undoable(a, a->execute(), false);
}
bool ceqn_editor::set_nudge(int32_t x, int32_t y) {
  auto* a = new caction_nudge_set(this);
  return run_undoable(a, a->execute(x, y), false);
}

bool ceqn_editor::matrix_insert(int32_t kind, int32_t before) {
  auto* a = new caction_matrix_add(this);
  return run_undoable(a, a->execute_at(kind, before), false);
}
bool ceqn_editor::matrix_delete(int32_t kind) {
  auto* a = new caction_matrix_del(this);
  return run_undoable(a, a->execute_at(kind), false);
}
bool ceqn_editor::matrix_change(ceq* matrix, const MatrixSettings* settings) {
  if (!matrix || !settings) return false;
  // Built before the command, so settings that give no matrix end the call with nothing to record.
  ceq* fresh = ctempl_matrix::create_from_settings(*settings);
  if (!fresh) return false;
  auto* a = new caction_matrix_change(this);
  // Kept in a variable because the result decides two things: who owns `fresh`, and what
  // run_undoable() is told.
  const bool ok = a->execute_at(matrix, fresh);
  // The new matrix is the command's once it stands in the tree.
  if (!ok) delete_node_tree(fresh);
  // When `ok` is false, `fresh` is already freed here, so a refused command must not touch it in
  // its destructor.
  return run_undoable(a, ok, false);
}
