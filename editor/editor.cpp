/*
 * Runs the undoable edits, caret moves and resets of one equation editor. An undoable entry point
 * creates a heap command, executes it and passes the result to run_undoable, which records or
 * deletes it; insertions that could nest too deeply go through refuse_too_deep in between. Typing,
 * Return and the two deletions may instead execute the newest recorded command again while the
 * merge flag is set, so that a burst of keys is undone as one step. Caret moves go through
 * run_caret and are never recorded. The current attributes are recomputed lazily: code that moves
 * the caret or changes the tree sets attributes_stale first, or update_current_attributes returns
 * at once.
 */
#include "editor/editor.h"
#include "core/autostyle.h"
#include "core/ceq.h"
#include "core/hooks.h"
#include "editor/caret_actions.h"
#include "editor/delete_actions.h"
#include "editor/insert_actions.h"
#include "editor/palette_ops.h"
#include "editor/typing.h"
#include "layout/elements.h"
#include "layout/insert.h"
#include "platform/appsettings.h"
#include "platform/host.h"
#include "platform/limits.h"
#include "platform/numfmt.h"
#include "platform/profile.h"
#include "platform/runmode.h"
#include "platform/processstate.h"

#include <string>

namespace {
// Shared by all editors in the process, so the font check runs for the first editor constructed
// and for no later one until the flag is reset.
bool g_first_editor = true;
// The levels an insertion leaves below every box: a character and an
// accent on it, so that whatever box the editor makes can still be typed in.
constexpr int32_t kRoomInBoxes = 2;
}

void reset_first_editor_flag() { g_first_editor = true; }

// The order matters: the hooks are in place before any command can run, and the font check may
// substitute families before the first box is laid out. reset_state leaves the caret null and the
// root untouched, so the root box is made and given the caret only after it.
ceqn_editor::ceqn_editor() {
  // The inserts of the element and template kinds replace a selection
  // through the editor's block removal.
  qv::set_block_delete([](ceqn_editor_state* state) -> caction_blockdelete* {
    // On success the caller takes over the command, since it holds the removed nodes for undo, and
    // gives it back through the release hook below. The downcast relies on each state passed in
    // being a ceqn_editor.
    auto* bd = new caction_blockdelete(static_cast<ceqn_editor*>(state));
    if (bd->execute()) return bd;
    delete bd;
    return nullptr;
  });
  qv::set_block_release([](caction_blockdelete* bd) { delete bd; });
  // The fence- and frame-type dialogs change the template around the caret
  // through the editor's own undoable commands.
  template_change_hooks().change_fence_type = [](ceqn_editor* e, int32_t left, int32_t right) {
    return e->change_fence_type(left, right);
  };
  template_change_hooks().change_frame_type = [](ceqn_editor* e, int32_t style) {
    return e->change_frame_type(style);
  };
  if (g_first_editor) {
    g_first_editor = false;
    check_missing_fonts();
  }
  reset_state();
  view_rate = 400;
  ceq* box = celem_box::create(kSlotMain, kLevelFull);
  relayout_full(box);
  apply_auto_style(box);
  caret_box = box;
  caret_node = nullptr;
  set_root(box);
  clear_selection();
  // reset_state cleared this flag; without setting it again the next call would return without
  // reading the new box's attributes.
  attributes_stale = 1;
  update_current_attributes();
  update_caret_rect();
  remember_caret_x();
  swallow_next_char = 0;
  guide_display = 0;
  install_palette_ops(this);
}

ceqn_editor::~ceqn_editor() {
  // The commands may own nodes that the tree no longer holds; they go
  // before the tree does.
  action_mgr.clear();
}

// Leaves the root and the view rate alone. Afterwards caret_box is null, so a caller must place
// the caret in a box before using the editor.
void ceqn_editor::reset_state() {
  caret_box = caret_node = nullptr;
  anchor_box = anchor_node = nullptr;
  sel_start_box = sel_end_box = sel_start_node = sel_end_node = nullptr;
  action_mgr.clear();
  caret_rect = myrect();
  caret_extent = myrect();
  caret_x = 0;
  remembered_x = 0;
  scroll_pos.set(0, 0);
  drawn_scroll_pos.set(0, 0);
  caret_shown = 1;
  caret_drawn = 0;
  block_mode = 0;
  selection_drawn = 0;
  extending = 0;
  attributes_stale = 0;
  step_over = 0;
  modified = 0;
  autosave_pending = 0;
  show_controls = 1;
  show_empty_slots = 1;
  ctrl_prefix_state = 0;
  app_key_state = 0;
  cur_face.clear();
  cur_style_bits = 0;
  cur_size_level = 0;
  cur_style = 0;
  cur_halign = 0;
  cur_valign = 0;
  cur_flags = 0;
  cur_mask = 0;
  size_unit = qv::profile().get_int(qv::kAppSection, "SizeUnit", kUnitPoint);
}

// The undo history goes first because its commands may own or point at nodes of the old tree. The
// new root is installed before the old tree is deleted, so the root never points at freed nodes.
// The modified and autosave flags keep their values.
void ceqn_editor::reset_equation() {
  action_mgr.clear();
  ceq* old = root;
  ceq* box = celem_box::create(kSlotMain, kLevelFull);
  set_root(box);
  delete_node_tree(old);
  relayout_full(box);
  clear_selection();
  anchor_box = anchor_node = nullptr;
  caret_box = box;
  caret_node = nullptr;
  scroll_pos.set(0, 0);
  attributes_stale = 1;
  update_current_attributes();
  update_caret_rect();
  remember_caret_x();
}

// Works in two modes. With a block selection each value is taken only if the whole selection
// shares it, and cur_mask tells which ones are valid. With a plain caret the values come from a
// single node and the mask is full, except for alignment when no enclosing multi-line box or
// matrix supplies it.
void ceqn_editor::update_current_attributes() {
  if (!attributes_stale) return;
  if (block_mode) {
    // The values common to the whole selection; the stale flag stays set,
    // so that the next call looks at the selection again.
    uint32_t mask = 0;
    if (get_selection_face(&cur_face)) mask |= kAttributesFace;
    else cur_face.clear();
    int32_t bits = 0;
    if (get_selection_style_bits(&bits)) mask |= kAttributesStyleBits;
    cur_style_bits = static_cast<uint32_t>(bits);
    // Without a common size cur_point_size keeps its earlier value, unlike the style and size
    // level, which fall back to 0; the missing mask bit is what marks it as not valid.
    float size = 0;
    if (get_selection_font_size(&size) && size > 0) {
      cur_point_size = size;
      mask |= kAttributesPointSize;
    }
    cur_style = 0;
    if (get_selection_style(&cur_style)) mask |= kAttributesStyle;
    else cur_style = 0;
    if (get_selection_size_level(&cur_size_level)) mask |= kAttributesSizeLevel;
    else cur_size_level = 0;
    if (get_selection_color(&cur_color)) mask |= kAttributesColor;
    const bool h = get_selection_halign(&cur_halign);
    const bool v = get_selection_valign(&cur_valign);
    if (!h) cur_halign = 0;
    if (!v) cur_valign = 0;
    // One bit covers both directions: if only the horizontal value is common, the bit is set and
    // cur_valign is 0.
    if (h || v) mask |= kAttributesAlignment;
    cur_mask = mask;
    return;
  }
  if (!caret_box) return;
  // The node before the caret decides; at the start of a box it is the first node, and in an empty
  // box the box itself.
  ceq* n = caret_node ? caret_node : (caret_box->child ? caret_box->child : caret_box);
  cur_face.assign_text(get_font_name(n));
  const float size = get_font_size(n);
  if (size > 0) cur_point_size = size;
  cur_style_bits = static_cast<uint32_t>(get_style_bits(n));
  cur_style = n->style;
  cur_size_level = n->effective_size_level();
  cur_color = n->color;
  cur_flags = n->flags & kAttrMaskChar;
  attributes_stale = 0;
  uint32_t mask = kAttributesAll;
  cur_halign = cur_valign = 0;
  // Climbs to the nearest multi-line box or matrix template, so a matrix inside a line of a
  // multi-line box gives its own alignment, not that of the lines around it.
  ceq* a = caret_box->parent;
  while (a && a->kind != kNodeMultibox && !(a->kind == kNodeTemplate && a->id == kTemplateMatrix)) a = a->parent;
  if (!a) {
    mask &= ~kAttributesAlignment;
  } else if (a->kind == kNodeMultibox) {
    if (auto* mi = node_info<cinfo_multibox>(a)) cur_halign = mi->line_align, cur_valign = mi->align_extra;
  } else if (auto* mx = node_info<cinfo_matrix>(a)) {
    cur_halign = mx->align_column;
    cur_valign = mx->align_row;
  }
  cur_mask = mask;
}

// Goes through the font slots, first trying to swap a missing family for its counterpart in kPairs
// and collecting only the names that have none. The notices appear only if a name was collected,
// so a successful swap is silent.
void ceqn_editor::check_missing_fonts() {
  if (IsSilentMode() || qv::app_settings().check_missing_font != 1) return;
  static const char* const kPairs[][2] = {
      {"DEDevavudu", "DEDevavudu2"},
      {"DEDevavudu Bold", "DEDevavudu2 Bold"},
      {"ZIv Variable", "ZIv Variable2"},
      {"ZIv Variable Bold", "ZIv Variable2 Bold"},
  };
  std::string missing;
  bool any = false;
  std::vector<std::string> seen;
  for (int slot = kFontSlotOperator; slot < kFontSlots; ++slot) {
    // A reference, so the assignment below changes the slot's family itself.
    mystring& family = get_font_family(slot);
    const std::string name = family.str();
    if (qv::is_font_available(name)) continue;
    bool replaced = false;
    for (const auto& pair : kPairs) {
      // Tries the pair in both directions: with side 0 a missing "DEDevavudu" becomes
      // "DEDevavudu2" if that is available, with side 1 the reverse. The new name is checked
      // first, so a slot never moves to another missing font.
      for (int side = 0; side < 2 && !replaced; ++side) {
        if (name == pair[side] && qv::is_font_available(pair[1 - side])) {
          family.assign_text(pair[1 - side]);
          replaced = true;
        }
      }
    }
    if (replaced) continue;
    // Several slots may name the same family; it is listed once. The check comes after the
    // substitution, so every slot with a replaceable family is still changed.
    bool dup = false;
    for (const auto& s : seen) dup = dup || s == name;
    if (dup) continue;
    seen.push_back(name);
    if (any) missing += ", ";
    missing += name;
    any = true;
    // Tested after a name is added, so the list may pass 120 characters by part of one name but is
    // never cut inside it. Stopping here also leaves the later slots without a substitution
    // attempt.
    if (missing.size() > 120) {
      missing += ", ...";
      break;
    }
  }
  if (!any) return;
  qv::host().message_box(qv::format("%s  \n\n  %s \n\n", "The following Quillvane fonts are not found.",
                                    missing.c_str()),
                         "", qv::MB_OK);
  qv::host().message_box(
      "One or more of required Quillvane fonts are not installed properly.\nPlease install Quillvane fonts "
      "again by using the installer.\n\nMissing font checking can be turned On/Off from Preferences "
      "dialog.\n\n",
      "", qv::MB_OK);
}

// Each step needs the one before: mark_changed makes the attributes stale so that they are read
// again, and the caret rectangle and remembered column are taken from the new layout.
void ceqn_editor::finish_edit() {
  mark_changed();
  relayout(root);
  update_current_attributes();
  update_caret_rect();
  remember_caret_x();
}

void ceqn_editor::clear_selection() {
  sel_start_box = sel_end_box = sel_start_node = sel_end_node = nullptr;
  block_mode = 0;
  anchor_box = anchor_node = nullptr;
}

void ceqn_editor::drop_loose_anchor() {
  if (!block_mode) anchor_box = anchor_node = nullptr;
}

// When the selection covers whole lines its start box is the multi-line box, which is no place for
// a caret, so the anchor goes to the start of its first line.
void ceqn_editor::anchor_at_selection_start() {
  const bool lines = sel_start_box && sel_start_box->kind == kNodeMultibox;
  anchor_box = lines ? sel_start_box->child : sel_start_box;
  anchor_node = lines ? nullptr : sel_start_node;
}

// ---------------------------------------------------------------------------
// Entry points

bool ceqn_editor::run_undoable(ceqn_action* action, bool ok, bool merge_after) {
  // A command that did nothing is deleted here, and the merge flag is cleared so that the next key
  // starts a command of its own.
  if (!ok) {
    action_mgr.merge = 0;
    delete action;
    return false;
  }
  drop_loose_anchor();
  // The redo commands were recorded against the tree as it was before this edit and no longer fit
  // it.
  action_mgr.clear_redo();
  action_mgr.merge = 0;
  // If the manager does not take the command, only its undo is lost: the edit stands, so the
  // result is still true.
  if (!action_mgr.push_undo(action)) {
    delete action;
    return true;
  }
  if (merge_after) action_mgr.merge = 1;
  return true;
}

// Must be called before the command executes, as refuse_too_deep compares the result with this
// state.
ceqn_editor::insertion_start ceqn_editor::begin_insertion() const {
  return {nesting_depth(root, kRoomInBoxes), modified, autosave_pending};
}

bool ceqn_editor::refuse_too_deep(ceqn_action* action, const insertion_start& start) {
  const int32_t depth = nesting_depth(root, kRoomInBoxes);
  // An equation already over the limit can still be edited if it gets no deeper: at three levels
  // over, an insertion that leaves it at three is kept and one that makes it four is refused.
  if (depth <= qv::kMaxNestingDepth || depth <= start.depth) return false;
  action->undo();
  delete action;
  action_mgr.merge = 0;
  // Put back after the undo, so that a refused insertion does not leave the equation marked as
  // changed.
  modified = start.modified;
  autosave_pending = start.autosave_pending;
  attributes_stale = 1;
  update_current_attributes();
  qv::host().beep();
  return true;
}

// Takes ownership of the command and deletes it whatever the result. A successful move ends a
// burst, so typing after it starts a new undo step; a move that fails leaves the burst open.
bool ceqn_editor::run_caret(ceqn_action* action) {
  const bool ok = action->execute();
  if (ok) action_mgr.merge = 0;
  delete action;
  return ok;
}

bool ceqn_editor::move_top() { return run_caret(new caction_top(this)); }
bool ceqn_editor::move_bottom() { return run_caret(new caction_bottom(this)); }
bool ceqn_editor::move_home() { return run_caret(new caction_home(this)); }
bool ceqn_editor::move_end() { return run_caret(new caction_end(this)); }
bool ceqn_editor::move_left() { return run_caret(new caction_left(this)); }
bool ceqn_editor::move_right() { return run_caret(new caction_right(this)); }
bool ceqn_editor::move_up() { return run_caret(new caction_up(this)); }
bool ceqn_editor::move_down() { return run_caret(new caction_down(this)); }
bool ceqn_editor::tab() { return run_caret(new caction_tab(this)); }
bool ceqn_editor::backtab() { return run_caret(new caction_backtab(this)); }
bool ceqn_editor::select_all() { return run_caret(new caction_selectall(this)); }

bool ceqn_editor::set_view_rate(int32_t rate) {
  caction_viewrate action(this);
  return action.execute(rate);
}

// While a burst is open the newest caction_char takes the further character itself, and nothing
// new is pushed. A block selection rules this out, since replacing it needs a command of its own.
bool ceqn_editor::type_char(int32_t code) {
  ceqn_action* top = action_mgr.top_undo();
  if (action_mgr.merge && top && top->action_id == kActionChar && !block_mode) {
    static_cast<caction_char*>(top)->execute(code);
    return false;
  }
  auto* action = new caction_char(this);
  const bool ok = action->execute(code);
  return run_undoable(action, ok, true);
}

bool ceqn_editor::insert_return() {
  ceqn_action* top = action_mgr.top_undo();
  if (action_mgr.merge && top && top->action_id == kActionReturn && !block_mode) {
    top->execute();
    return false;
  }
  const insertion_start start = begin_insertion();
  auto* action = new caction_return(this);
  const bool ok = action->execute();
  // refuse_too_deep has already deleted the command when it returns true, so the command must not
  // reach run_undoable.
  if (ok && refuse_too_deep(action, start)) return false;
  return run_undoable(action, ok, true);
}

// Continues the last command only if that one made a normal record and the node after the caret
// can be taken out whole; otherwise a new command is made, which opens a burst only if its own
// record is normal.
bool ceqn_editor::delete_forward() {
  ceqn_action* top = action_mgr.top_undo();
  if (action_mgr.merge && top && top->action_id == kActionDelete &&
      static_cast<caction_deletion*>(top)->info.kind == kDeleteNormal && !block_mode &&
      removed_whole(node_after_caret())) {
    top->execute();
    return false;
  }
  auto* action = new caction_delete(this);
  const bool ok = action->execute();
  // Read before run_undoable, which may delete the command.
  const bool normal = action->info.kind == kDeleteNormal;
  return run_undoable(action, ok, normal);
}

bool ceqn_editor::delete_backward() {
  ceqn_action* top = action_mgr.top_undo();
  if (action_mgr.merge && top && top->action_id == kActionBackdelete &&
      static_cast<caction_deletion*>(top)->info.kind == kDeleteNormal && !block_mode &&
      removed_whole(caret_node)) {
    top->execute();
    // This path bypasses run_undoable, so it drops the anchor itself; the anchor may be the node
    // just removed.
    drop_loose_anchor();
    return false;
  }
  auto* action = new caction_backdelete(this);
  const bool ok = action->execute();
  const bool normal = action->info.kind == kDeleteNormal;
  return run_undoable(action, ok, normal);
}

// Passes false for merging, as do the symbol, macro and MathML insertions, so each one is an undo
// step of its own.
bool ceqn_editor::insert_template(int32_t palette, int32_t variant) {
  const insertion_start start = begin_insertion();
  auto* action = new caction_template(this);
  const bool ok = action->execute(palette, variant);
  if (ok && refuse_too_deep(action, start)) return false;
  return run_undoable(action, ok, false);
}

bool ceqn_editor::insert_symbol(int32_t palette, int32_t variant) {
  const insertion_start start = begin_insertion();
  auto* action = new caction_symbol(this);
  const bool ok = action->execute(palette, variant);
  if (ok && refuse_too_deep(action, start)) return false;
  return run_undoable(action, ok, false);
}

bool ceqn_editor::insert_macro(const std::string& qvf) {
  const insertion_start start = begin_insertion();
  auto* action = new caction_macro(this);
  const bool ok = action->execute(qvf);
  if (ok && refuse_too_deep(action, start)) return false;
  return run_undoable(action, ok, false);
}

bool ceqn_editor::insert_mathml(std::string mathml) {
  const insertion_start start = begin_insertion();
  auto* action = new caction_insert_mathml(this, std::move(mathml));
  const bool ok = action->execute();
  if (ok && refuse_too_deep(action, start)) return false;
  return run_undoable(action, ok, false);
}

// The editor keeps ownership; the pointer is valid until another operation is installed at the
// same index.
ceqn_do* ceqn_editor::template_op(int32_t palette) const {
  return palette >= 0 && palette < kPaletteCount ? template_ops_[static_cast<size_t>(palette)].get() : nullptr;
}

ceqn_do* ceqn_editor::symbol_op(int32_t palette) const {
  return palette >= 0 && palette < kPaletteCount ? symbol_ops_[static_cast<size_t>(palette)].get() : nullptr;
}

// With an index out of range nothing is installed, and the operation is destroyed with the
// parameter.
void ceqn_editor::set_template_op(int32_t palette, std::unique_ptr<ceqn_do> op) {
  if (palette >= 0 && palette < kPaletteCount) template_ops_[static_cast<size_t>(palette)] = std::move(op);
}

void ceqn_editor::set_symbol_op(int32_t palette, std::unique_ptr<ceqn_do> op) {
  if (palette >= 0 && palette < kPaletteCount) symbol_ops_[static_cast<size_t>(palette)] = std::move(op);
}

namespace {
// Registers the flag's reset under the editor layer, so that resetting the process state lets the
// next editor run the font check again.
const qv::ProcessStateReset kReset(qv::StateLayer::Editor, "the first editor's one-time work", reset_first_editor_flag);
}  // namespace
