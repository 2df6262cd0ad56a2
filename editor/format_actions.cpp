/*
 * Runs the format commands as undoable actions, with undo and redo sharing one exchange step. A
 * selection command stores its arguments and calls run(), which notes the selection, copies it and
 * only then lets the derived apply() change the tree. The background colour and style sheet
 * commands swap a held value with the document's instead. The exchange functions differ only in
 * the state they expect and the state they leave, so undo and redo have to alternate after a
 * successful execute().
 */
#include "editor/format_actions.h"
#include "editor/editor.h"
#include "platform/host.h"

#include <utility>

const char* const kSelectFirstMessage =
    "Please select a part before you apply this command.\n\nQuillvane automatically applies the default setting "
    "while typing. So some settings should be applied after typing.\n";

// ---------------------------------------------------------------------------
// Commands over the selected nodes

bool caction_attribute::run() {
  // An action runs once. The state moves only at the end, so a refused run leaves it new, and
  // undo() then returns false.
  if (state != kActionNew) return false;
  if (!editor->block_mode) {
    if (tell_) qv::host().message_box(kSelectFirstMessage, "", qv::MB_OK);
    return false;
  }
  // Noted before apply(), because a later exchange selects these nodes again wherever the
  // selection has gone since.
  sel_start_box = editor->sel_start_box;
  sel_end_box = editor->sel_end_box;
  sel_start_node = editor->sel_start_node;
  sel_end_node = editor->sel_end_node;
  if (keep_caret_) {
    caret_node = editor->caret_node;
    caret_box = editor->caret_box;
  }
  // The copy has to hold the attributes from before the change, so it is taken ahead of apply().
  // If it fails, the document has not been touched yet.
  if (!editor->copy_selection(copy)) {
    copy.free();
    return false;
  }
  apply();
  editor->finish_edit();
  state = kActionDone;
  return true;
}

bool caction_attribute::exchange(int32_t from, int32_t to) {
  if (state != from || !copy.kind) return false;
  editor->sel_start_box = sel_start_box;
  editor->sel_end_box = sel_end_box;
  editor->sel_start_node = sel_start_node;
  editor->sel_end_node = sel_end_node;
  if (keep_caret_) {
    editor->caret_node = caret_node;
    editor->caret_box = caret_box;
  }
  // The swap is handed only the copy, so the selection put back above tells it which nodes to work
  // on. Afterwards the copy holds what the tree had, ready for the opposite call.
  editor->block_mode = 1;
  editor->swap_selection_attributes(copy);
  // A colour exchange marks the whole tree, not just the selected nodes, as neither laid out nor
  // drawn.
  if (action_id == kActionColor) ceqn::change_flags_deep(editor->root, kCeqLaidOut | kCeqDrawn, false);
  editor->finish_edit();
  state = to;
  return true;
}

bool caction_attribute::undo() { return exchange(kActionDone, kActionUndone); }
bool caction_attribute::redo() { return exchange(kActionUndone, kActionDone); }

// The arguments go into members because apply() takes none.
bool caction_face::execute(int32_t bit, int32_t on) {
  bit_ = bit;
  on_ = on;
  return run();
}
void caction_face::apply() { editor->apply_style_bits(bit_, on_ != 0); }

namespace {
// The size levels and style indexes the menus offer; others would index
// past the document's tables.
constexpr int32_t kLastSizeLevel = 7;
constexpr int32_t kLastStyle = 37;
}  // namespace

bool caction_eqsize::execute(int32_t level) {
  // Checked ahead of run(), so a level of 8 fails without the message and leaves the action new.
  if (level < 0 || level > kLastSizeLevel) return false;
  level_ = level;
  return run();
}
void caction_eqsize::apply() { editor->apply_size_level(level_); }

bool caction_eqstyle::execute(int32_t style) {
  if (style < 0 || style > kLastStyle) return false;
  style_ = style;
  return run();
}
void caction_eqstyle::apply() { editor->apply_style(style_); }

bool caction_fontdlg::execute(const font_choice& choice) {
  choice_ = choice;
  return run();
}
void caction_fontdlg::apply() {
  // The three parts are independent, and a choice may carry one of them or several. With bits 3
  // and bits_on 0, bold and italic are both cleared; a point size of 2 with kSizeAdd turns a 12
  // point node into 14.
  if (choice_.apply_face) editor->apply_face(mystring(choice_.face.c_str()));
  if (choice_.apply_bits) editor->apply_style_bits(choice_.bits, choice_.bits_on != 0);
  if (choice_.apply_size) editor->apply_point_size(choice_.point_size, choice_.size_mode == kSizeAdd);
}

bool caction_defaultstyle::execute() { return run(); }
void caction_defaultstyle::apply() {
  // Re-levelling resets each node's explicit attributes: what remains is
  // what the node's place and the automatic styles give it.
  editor->update_selection_levels();
}

bool caction_color::execute(int32_t color) {
  color_ = color;
  return run();
}
void caction_color::apply() { editor->apply_color(color_); }

// ---------------------------------------------------------------------------
// Background colour

namespace {
// Ids 0 ("Normal Text") and 1 ("White") paint no background.
constexpr int32_t kFirstFillColor = 2;
}  // namespace

void caction_backcolor::store(int32_t id) {
  // The flag follows the id: storing 2 sets kCeqBkcolor on the target, storing 1 clears it.
  // Without a target the colour belongs to the whole document and has no flag.
  if (target) {
    target->bkcolor = id;
    target->set_flags(kCeqBkcolor, id >= kFirstFillColor);
  } else {
    editor->bkcolor = id;
  }
}

bool caction_backcolor::execute(int32_t id, ceq* target_) {
  if (state != kActionNew) return false;
  caret_box = editor->caret_box;
  caret_node = editor->caret_node;
  target = target_;
  // The old id is read before store() overwrites it, since it is all that undo has to go back to.
  color = target ? target->bkcolor : editor->bkcolor;
  store(id);
  ceqn::change_flags_deep(editor->root, kCeqLaidOut | kCeqDrawn, false);
  editor->finish_edit();
  state = kActionDone;
  return true;
}

bool caction_backcolor::exchange(int32_t from, int32_t to) {
  if (state != from) return false;
  // The kept caret goes back as the pair it was: a caret that stood at the
  // start of its box keeps no node, and the node of wherever the caret went
  // since would then stand in another box.
  if (caret_box) {
    editor->caret_box = caret_box;
    editor->caret_node = caret_node;
  }
  // Read before store(), or the id to return to would be lost. With 0 in the document, execute(5)
  // leaves color at 0; undo stores 0 and keeps 5, and redo turns that round.
  const int32_t now = target ? target->bkcolor : editor->bkcolor;
  store(color);
  color = now;
  // A box laid out again stands at its own origin: the lines and templates
  // around it place it again.
  ceq* flagged = target ? editor->caret_box : editor->root;
  // With a target, the caret's box is marked here and the target below; it may be null if there is
  // no caret. Without a target the root covers the whole tree.
  if (flagged) {
    ceqn::change_flags_deep(flagged, kCeqLaidOut | kCeqDrawn, false);
    editor->invalidate_upward(flagged);
  }
  if (target) {
    ceqn::change_flags_deep(target, kCeqLaidOut | kCeqDrawn, false);
    editor->invalidate_upward(target);
  }
  editor->finish_edit();
  state = to;
  return true;
}

bool caction_backcolor::undo() { return exchange(kActionDone, kActionUndone); }
bool caction_backcolor::redo() { return exchange(kActionUndone, kActionDone); }

// ---------------------------------------------------------------------------
// Style sheet

void caction_definestylesheet::swap_tables() {
  ceqn& doc = *editor;
  // Swapping in place leaves the former tables in `tables`, so a second call restores the first
  // state exactly. The loop bounds must match the array sizes in style_sheet_tables.
  for (int i = 0; i < style_sheet_tables::kSizes; ++i) std::swap(doc.get_size_entry(i), tables.sizes[i]);
  for (int i = 0; i < style_sheet_tables::kStyles; ++i) std::swap(doc.get_style(i), tables.styles[i]);
  for (int i = 0; i < style_sheet_tables::kSpacings; ++i) std::swap(doc.get_spacing(i), tables.spacings[i]);
  for (int r = 0; r < 12; ++r)
    for (int c = 0; c < 11; ++c) std::swap(doc.gap[r][c], tables.gap[r][c]);
  editor->mark_changed();
  // Existing layout was measured with the old tables, so the flags are cleared before the full
  // relayout, and the caret rectangle is computed after it.
  ceqn::change_flags_deep(editor->root, kCeqLaidOut | kCeqDrawn, false);
  editor->relayout_full(editor->root);
  editor->update_current_attributes();
  editor->update_caret_rect();
}

bool caction_definestylesheet::execute(const style_sheet_tables& given) {
  if (state != kActionNew) return false;
  // A copy, because swap_tables() fills the member with the document's old tables and the caller's
  // set must stay as it is.
  tables = given;
  swap_tables();
  state = kActionDone;
  return true;
}

bool caction_definestylesheet::exchange(int32_t from, int32_t to) {
  if (state != from) return false;
  swap_tables();
  state = to;
  return true;
}

bool caction_definestylesheet::undo() { return exchange(kActionDone, kActionUndone); }
bool caction_definestylesheet::redo() { return exchange(kActionUndone, kActionDone); }
