#include "core/autostyle.h"
#include "core/ceq.h"
#include "core/symbol_codes.h"
#include "editor/delete_actions.h"
#include "editor/editor.h"
#include "editor/typing.h"
#include "layout/elements.h"
#include "layout/insert.h"
#include "platform/appsettings.h"

namespace {

ceq* last_child(const ceq* n) { return n ? last_sibling(n->child) : nullptr; }

// The symbol a typed sign becomes, or -1: the keyboard's operators and the
// code page's are set as the palette's signs are, in the math fonts and
// spaced as operators, and every writer knows them by name.
int32_t typed_sign_symbol(int32_t code) {
  switch (code) {
    case '+': return kSymPlus;
    case '-': return kSymMinus;
    case '=': return kSymEqual;
    case kPlainPlusMinus: return kSymPm;
    case kPlainMiddleDot: return kSymCdot;
    case kPlainTimes: return kSymTimes;
    case kPlainDivide: return kSymDiv;
    default: return -1;
  }
}

// The typing epilogue: the rows are restyled around the caret and what the
// new node moved or restyled is laid out and drawn again; the rest of the
// tree keeps its layout and its pixels, so that a keystroke costs the same
// in a long equation as in a short one.
void finish_typing(ceqn_editor* ed) {
  ed->mark_changed();
  // A deferred run is restyled and laid out by its caller at the end.
  if (ed->defer_layout) return;
  ceq* where = ed->caret_node ? ed->caret_node : (ed->caret_box->child ? ed->caret_box->child : ed->caret_box);
  ed->invalidate_upward(where);
  ed->relayout(ed->root);
  ed->update_current_attributes();
  ed->update_caret_rect();
  ed->remember_caret_x();
}

}  // namespace

// ---------------------------------------------------------------------------
// Typing

caction_char::~caction_char() {
  delete replaced;
  delete removal;
}

bool caction_char::execute(int32_t code) {
  if (!editor || state == kActionUndone) return false;
  ceqn_editor& e = *editor;
  const bool continued = state == kActionDone;
  ceqn_do_info info;
  bool ok;
  if ((code >= 0 && code <= 15) || code == ' ') {
    const qv::AppSettings& s = qv::app_settings();
    ok = celem_space::insert(editor, &info, e.keys.shift ? s.space_shift : s.space2);
  } else if (const int32_t sign = typed_sign_symbol(code); sign >= 0) {
    ok = celem_char::insert(editor, &info, kCharSymbol, sign);
  } else {
    ok = celem_char::insert(editor, &info, kCharPlain, code);
  }
  auto* rec = info.kind >= kDoInsertTemplate && info.kind <= kDoInsertPhantom
                  ? static_cast<cinfo_do_insert*>(info.record)
                  : nullptr;
  if (!ok || !rec || !rec->node) return false;
  if (!continued) {
    first = last = rec->node;
    replaced = rec->block_delete;
    box = rec->node->parent;
    before = rec->node->prev;
  } else {
    last = rec->node;
    // A continued run never replaces a selection (the entry point does not
    // merge in block mode); a removal here would still be undone with it.
    delete rec->block_delete;
  }
  finish_typing(editor);
  state = kActionDone;
  return true;
}

bool caction_char::undo() {
  if (state != kActionDone || !editor) return false;
  ceqn_editor& e = *editor;
  if (removal) {
    if (!removal->redo()) return false;
  } else {
    auto* bd = new caction_blockdelete(editor);
    e.sel_start_box = e.sel_end_box = box;
    e.sel_start_node = before;
    e.sel_end_node = last;
    e.caret_box = e.caret_node = nullptr;
    e.block_mode = 1;
    if (!bd->execute()) {
      delete bd;
      e.clear_selection();
      e.caret_box = box;
      e.caret_node = last;
      return false;
    }
    removal = bd;
  }
  if (replaced) replaced->undo();
  state = kActionUndone;
  return true;
}

bool caction_char::redo() {
  if (state != kActionUndone || !editor || !removal) return false;
  ceqn_editor& e = *editor;
  if (replaced) replaced->redo();
  if (!removal->undo()) return false;
  // The typed run is back; the caret goes after it, as after typing.
  e.clear_selection();
  e.caret_box = box;
  e.caret_node = last;
  e.update_caret_rect();
  e.remember_caret_x();
  state = kActionDone;
  return true;
}

// ---------------------------------------------------------------------------
// New lines

caction_return::~caction_return() {
  delete replaced;
  if (state == kActionUndone) {
    delete_run(first_line);
    if (kind == kMadeMultibox && multibox) delete_node_tree(multibox);
  }
}

// Moves the caret line's nodes after the split point into `line`.
void caction_return::split_into(ceq* line) {
  ceq* box = editor->caret_box;
  ceq* first = editor->caret_node ? editor->caret_node->next : box->child;
  if (!first) return;
  ceq* last = last_child(box);
  unlink_run(first, last);
  link_run(line, last_child(line), first, last);
  if (editor->caret_node) {
    apply_auto_style(box);
    apply_auto_style(line);
  }
}

bool caction_return::execute() {
  if (!editor || state == kActionUndone) return false;
  ceqn_editor& e = *editor;
  if (e.block_mode && e.is_object_selection()) return false;
  ceq* proto = e.block_mode ? e.sel_start_box : e.caret_box;
  if (!proto || proto->kind != kNodeBox) {
    if (!e.block_mode || !proto) return false;
    // A whole multi-line box selected: the new line is made like its lines.
    proto = proto->child;
    if (!proto) return false;
  }
  ceq* line = celem_box::create(proto->id, proto->effective_size_level());
  if (e.block_mode) {
    if (e.is_real_selection()) {
      auto* bd = new caction_blockdelete(editor);
      if (!bd->execute()) {
        delete bd;
        delete_node_tree(line);
        return false;
      }
      delete replaced;
      replaced = bd;
    } else {
      ceq* end_box = e.sel_end_box;
      e.clear_selection();
      if (end_box && end_box->kind == kNodeBox) {
        e.caret_box = end_box;
        e.caret_node = nullptr;
      }
      e.mark_changed();
    }
  }
  if (!e.caret_box) {
    delete_node_tree(line);
    return false;
  }
  const bool first_time = state == kActionNew;
  if (first_time) {
    split_box = e.caret_box;
    split_node = e.caret_node;
  }
  ceq* box = e.caret_box;
  if (!box->parent || box->parent->kind != kNodeMultibox) {
    const bool was_root = e.root == box;
    ceq* mb = wrap_in_multibox(box, kLineAlignPoints, 0);
    if (was_root) e.set_root(mb);
    if (first_time) kind = kMadeMultibox;
  } else if (first_time) {
    kind = kFoundMultibox;
  }
  line->glyph->assign(*box->glyph);
  line->size_level = box->effective_size_level();
  insert_run_after(box, line);
  split_into(line);
  ceqn::change_flags_deep(box, kCeqLaidOut | kCeqDrawn, false);
  ceqn::change_flags_deep(line, kCeqLaidOut | kCeqDrawn, false);
  e.invalidate_upward(box);
  if (first_time) first_line = line;
  last_line = line;
  multibox = box->parent;
  e.caret_box = line;
  e.caret_node = nullptr;
  e.mark_changed();
  state = kActionDone;
  if (e.defer_layout) return true;
  e.relayout_full(e.root);
  e.update_current_attributes();
  e.update_caret_rect();
  e.remember_caret_x();
  return true;
}

bool caction_return::undo() {
  if (state != kActionDone || !editor || !split_box) return false;
  ceqn_editor& e = *editor;
  if (ceq* first = last_line->child) {
    ceq* last = last_child(last_line);
    unlink_run(first, last);
    link_run(split_box, last_child(split_box), first, last);
  }
  unlink_run(first_line, last_line);
  if (kind == kMadeMultibox && multibox && multibox->child == split_box && !split_box->next) {
    unlink_node(split_box);
    multibox->child = nullptr;
    e.replace_in_tree(multibox, split_box);
  }
  e.clear_selection();
  e.caret_box = split_box;
  e.caret_node = split_node;
  apply_auto_style(split_box);
  ceqn::change_flags_deep(split_box, kCeqLaidOut | kCeqDrawn, false);
  e.invalidate_upward(split_box);
  e.mark_changed();
  if (replaced) replaced->undo();
  e.relayout_full(e.root);
  e.update_current_attributes();
  e.update_caret_rect();
  e.remember_caret_x();
  state = kActionUndone;
  return true;
}

bool caction_return::redo() {
  if (state != kActionUndone || !editor || !split_box) return false;
  ceqn_editor& e = *editor;
  if (replaced) replaced->redo();
  e.clear_selection();
  e.caret_box = split_box;
  e.caret_node = split_node;
  if (split_box->parent != multibox && multibox) {
    e.replace_in_tree(split_box, multibox);
    set_children(multibox, split_box);
  }
  link_run(multibox, split_box, first_line, last_line);
  split_into(last_line);
  for (ceq* l = split_box; l; l = l->next) {
    ceqn::change_flags_deep(l, kCeqLaidOut | kCeqDrawn, false);
    if (l == last_line) break;
  }
  e.invalidate_upward(split_box);
  e.caret_box = last_line;
  e.caret_node = nullptr;
  e.mark_changed();
  e.relayout_full(e.root);
  e.update_current_attributes();
  e.update_caret_rect();
  e.remember_caret_x();
  state = kActionDone;
  return true;
}
