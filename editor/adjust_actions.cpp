/*
 * Changes alignments, fence heights, rules and line spacing in the equation tree as undoable
 * commands. Each execute runs once, from the new state: it checks its target, keeps the old value
 * and the caret, writes the new value and has the layout redone. Undo and redo share one exchange,
 * which puts the kept value into the tree and keeps what it replaced, so the same code works in
 * both directions. The commands hold plain pointers to tree nodes, so those nodes must still exist
 * when a command is undone or redone, and the history has to be replayed in order.
 */
#include "editor/adjust_actions.h"
#include "editor/editor.h"

#include <utility>
#include <vector>

namespace {
bool is_matrix(const ceq* n) { return n && n->kind == kNodeTemplate && n->id == kTemplateMatrix; }

// The values of a multi-line box or matrix (horizontal, vertical).
bool read_alignment(const ceq* n, int32_t* h, int32_t* v) {
  if (n->kind == kNodeMultibox) {
    const auto* mi = node_info<cinfo_multibox>(n);
    if (!mi) return false;
    *h = mi->line_align, *v = mi->align_extra;
    return true;
  }
  const auto* mx = node_info<cinfo_matrix>(n);
  if (!mx) return false;
  *h = mx->align_column, *v = mx->align_row;
  return true;
}

// The alignments of a matrix's columns, each its own (none for a
// multi-line box).
std::vector<std::pair<int32_t, int32_t>> column_alignments(const ceq* n) {
  // Columns without multi-line info are skipped here and in restore_column_alignments alike, so
  // the n-th pair belongs to the same column in both as long as the matrix keeps its columns.
  std::vector<std::pair<int32_t, int32_t>> out;
  if (!is_matrix(n)) return out;
  for (const ceq* col = n->child; col; col = col->next)
    if (const auto* ci = node_info<cinfo_multibox>(col)) out.push_back({ci->line_align, ci->align_extra});
  return out;
}

void restore_column_alignments(ceq* n, const std::vector<std::pair<int32_t, int32_t>>& values) {
  size_t i = 0;
  for (ceq* col = n->child; col && i < values.size(); col = col->next)
    if (auto* ci = node_info<cinfo_multibox>(col)) {
      ci->line_align = values[i].first;
      ci->align_extra = values[i].second;
      ++i;
    }
}

// The bits of which choose the values to write: 1 horizontal, 2 vertical, 3 both. The node's info
// is used unchecked, so call this only after read_alignment has succeeded on the node. For a
// matrix the value also overwrites that of each column, which is why the columns' own values have
// to be saved beforehand.
void write_alignment(ceq* n, int32_t which, int32_t h, int32_t v) {
  constexpr int32_t kHorizontal = 1, kVertical = 2;
  if (n->kind == kNodeMultibox) {
    auto* mi = node_info<cinfo_multibox>(n);
    if (which & kHorizontal) mi->line_align = h;
    if (which & kVertical) mi->align_extra = v;
    return;
  }
  auto* mx = node_info<cinfo_matrix>(n);
  if (which & kHorizontal) mx->align_column = h;
  if (which & kVertical) mx->align_row = v;
  for (ceq* col = n->child; col; col = col->next)
    if (auto* ci = node_info<cinfo_multibox>(col)) {
      if (which & kHorizontal) ci->line_align = h;
      if (which & kVertical) ci->align_extra = v;
    }
}
}  // namespace

// ---------------------------------------------------------------------------
// Line alignment

bool caction_align::execute(int32_t which, int32_t h, int32_t v) {
  if (state != kActionNew) return false;
  // With a selection, the old attributes go into copy, and a nonzero copy.kind later tells
  // exchange to take the selection path. Without one, a single box or matrix is changed and target
  // is set instead.
  if (editor->block_mode) {
    selection.capture(*editor);
    if (!editor->copy_selection(copy)) {
      copy.free();
      return false;
    }
    if (!editor->set_alignment_in_selection(which, h, v)) {
      copy.free();
      copy.kind = 0;
      return false;
    }
  } else {
    // The search below begins at the parent of start. With a caret node or a first child that
    // takes in the caret's box itself; an empty box stands for itself, so the search begins at its
    // parent.
    ceq* start = editor->caret_node ? editor->caret_node
                                    : (editor->caret_box && editor->caret_box->child ? editor->caret_box->child
                                                                                      : editor->caret_box);
    ceq* t = start ? start->parent : nullptr;
    while (t && t->kind != kNodeMultibox && !is_matrix(t)) t = t->parent;
    // Reads the old values before anything is written, and also proves that the info
    // write_alignment needs is there.
    if (!t || !read_alignment(t, &saved_horizontal, &saved_vertical)) return false;
    saved_columns = column_alignments(t);
    selection.capture(*editor);
    target = t;
    write_alignment(t, which, h, v);
    editor->invalidate_upward(t);
  }
  relayout_everything(*editor);
  state = kActionDone;
  return true;
}

bool caction_align::exchange() {
  if (copy.kind) {
    selection.restore(*editor);
    editor->block_mode = 1;
    editor->swap_selection_attributes(copy);
  } else if (target) {
    // The current values are read before the saved ones overwrite them, and become the saved ones
    // for the next exchange.
    int32_t h = 0, v = 0;
    read_alignment(target, &h, &v);
    std::vector<std::pair<int32_t, int32_t>> columns = column_alignments(target);
    // Order matters: this gives every column the matrix's value, and the next call then puts back
    // the columns that differed. If two columns held 0 and 2 before the command, both get the
    // matrix's value here and return to 0 and 2 after it.
    write_alignment(target, 3, saved_horizontal, saved_vertical);
    restore_column_alignments(target, saved_columns);
    saved_horizontal = h, saved_vertical = v;
    saved_columns = std::move(columns);
    editor->invalidate_upward(target);
    editor->caret_box = selection.caret_box;
    editor->caret_node = selection.caret_node;
    editor->clear_selection();
  } else {
    return false;
  }
  relayout_everything(*editor);
  return true;
}

bool caction_align::undo() {
  if (state != kActionDone || !exchange()) return false;
  state = kActionUndone;
  return true;
}
bool caction_align::redo() {
  if (state != kActionUndone || !exchange()) return false;
  state = kActionDone;
  return true;
}

// ---------------------------------------------------------------------------
// Template alignment values

bool caction_align_value::store(int32_t value, int32_t second, int32_t* old, int32_t* old_second) {
  // Only the script family uses the second value. The others leave old_second untouched, so
  // saved_second stays 0 for them.
  switch (family_) {
    case Fence: return editor->set_fence_align_at_caret(value, old);
    case Template: return editor->set_template_align_at_caret(value, old);
    case Script: return editor->set_script_align_at_caret(value, old, second, old_second);
    case Largeop: return editor->set_largeop_align_at_caret(value, old);
  }
  return false;
}

void caction_align_value::finish() {
  editor->mark_changed();
  // A script's template stays flagged; the view's refresh after the
  // command lays it out.
  if (family_ != Script) {
    editor->relayout(editor->root);
    editor->update_current_attributes();
    editor->update_caret_rect();
  }
}

bool caction_align_value::execute(int32_t value, int32_t second) {
  if (state != kActionNew || editor->block_mode) return false;
  if (!store(value, second, &saved, &saved_second)) return false;
  // The caret is what leads back to the template: no pointer to it is kept, and exchange restores
  // this position before it stores again.
  caret_box = editor->caret_box;
  caret_node = editor->caret_node;
  finish();
  state = kActionDone;
  return true;
}

bool caction_align_value::exchange(int32_t to) {
  editor->caret_box = caret_box;
  editor->caret_node = caret_node;
  editor->clear_selection();
  // The old values arrive in locals first, so a store that fails leaves the saved pair as it was.
  int32_t old = saved, old_second = saved_second;
  if (store(saved, saved_second, &old, &old_second)) {
    saved = old;
    saved_second = old_second;
  }
  finish();
  state = to;
  return true;
}

// ---------------------------------------------------------------------------
// Fence height

bool caction_fence_height::execute(ceq* t, int32_t value) {
  if (state != kActionNew || !t || t->kind != kNodeTemplate) return false;
  // A template without info gets one here so that the height has a place to live. Undo puts back
  // the old number but leaves the info attached.
  if (!t->info) t->info = new cinfo_align;
  auto* a = node_info<cinfo_align>(t);
  if (!a) return false;
  templ = t;
  saved = a->align_c;
  caret_box = editor->caret_box;
  caret_node = editor->caret_node;
  a->align_c = value;
  relayout_everything(*editor);
  state = kActionDone;
  return true;
}

bool caction_fence_height::exchange(int32_t to) {
  auto* a = node_info<cinfo_align>(templ);
  if (!a) return false;
  // If the height was 0 and execute set 2, saved holds 0; undo leaves 0 in the tree and 2 in
  // saved, and redo swaps them again. The caret is swapped the same way, so redo returns it to
  // where it stood when undo was called.
  std::swap(a->align_c, saved);
  std::swap(editor->caret_box, caret_box);
  std::swap(editor->caret_node, caret_node);
  relayout_everything(*editor);
  state = to;
  return true;
}

// ---------------------------------------------------------------------------
// Rule below a line

int32_t line_rule_kind(const ceq* line) {
  // The widest rule is tested first and wins if a line carries both flags.
  if (line->flags & kCeqRuleWidest) return kRuleWidest;
  if (line->flags & kCeqRuleLine) return kRuleLineWide;
  return kRuleNone;
}

namespace {
// Sets both flags each time, so a line never keeps the old kind beside the new one, and kRuleNone
// clears both. The line loses its laid-out and drawn marks because its look has changed.
void set_rule_kind(ceq* line, int32_t kind) {
  line->set_flags(kCeqRuleLine, kind == kRuleLineWide);
  line->set_flags(kCeqRuleWidest, kind == kRuleWidest);
  line->flags &= ~(kCeqLaidOut | kCeqDrawn);
}
}  // namespace

bool caction_boxunderline::execute(ceq* l, int32_t kind) {
  if (state != kActionNew || !l || l->kind != kNodeBox) return false;
  if (kind != kRuleNone && kind != kRuleLineWide && kind != kRuleWidest) return false;
  const int32_t current = line_rule_kind(l);
  // Asking for the kind the line already has is refused, so no undo step is made that would change
  // nothing.
  if (current == kind) return false;
  line = l;
  saved_kind = current;
  set_rule_kind(l, kind);
  editor->invalidate_upward(l);
  editor->finish_edit();
  state = kActionDone;
  return true;
}

// The state must match from, so a second undo in a row is refused. Going from no rule (0) to kind
// 4, saved_kind is 0 after execute, 4 after undo and 0 again after redo.
bool caction_boxunderline::exchange(int32_t from, int32_t to) {
  if (state != from || !line || line->kind != kNodeBox) return false;
  const int32_t current = line_rule_kind(line);
  set_rule_kind(line, saved_kind);
  saved_kind = current;
  editor->invalidate_upward(line);
  editor->finish_edit();
  state = to;
  return true;
}

// ---------------------------------------------------------------------------
// Line spacing

void caction_line_spacing::finish() {
  // Marks the whole tree for layout, not just the changed line, and must come before finish_edit.
  ceqn::change_flags_deep(editor->root, kCeqLaidOut | kCeqDrawn, false);
  ceqn::change_flags_deep(editor->root, kCeqForce, true);
  editor->finish_edit();
}

bool caction_line_spacing::execute(cunit leading, cunit trailing) {
  if (state != kActionNew) return false;
  ceq* l = editor->caret_box;
  auto* info = node_info<cinfo_box>(l);
  if (!info) return false;
  // Both values must match for the command to be refused; a change to only one of them still
  // counts as an edit.
  if (info->line_space_1 == leading && info->line_space_2 == trailing) return false;
  line = caret_box = l;
  caret_node = editor->caret_node;
  saved_leading = info->line_space_1;
  saved_trailing = info->line_space_2;
  info->line_space_1 = leading;
  info->line_space_2 = trailing;
  finish();
  state = kActionDone;
  return true;
}

// Works on the line kept by execute, not on the box the caret is in now, so the caret may have
// moved in between.
bool caction_line_spacing::exchange(int32_t to) {
  auto* info = node_info<cinfo_box>(line);
  if (!info) return false;
  std::swap(info->line_space_1, saved_leading);
  std::swap(info->line_space_2, saved_trailing);
  std::swap(editor->caret_box, caret_box);
  std::swap(editor->caret_node, caret_node);
  finish();
  state = to;
  return true;
}
