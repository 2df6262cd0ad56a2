#include "editor/convert_tex.h"

#include "convert/model/mlerror.h"
#include "convert/readers/plaintex/plaintex.h"
#include "core/ceq.h"
#include "core/editorstate.h"
#include "editor/editor.h"
#include "editor/paste.h"
#include "platform/host.h"

namespace {

bool typed(const ceq* n) { return n && (n->kind == kNodeChar || n->kind == kNodeSpace); }
bool plain_is(const ceq* n, char c) { return n && n->kind == kNodeChar && n->id == kCharPlain && n->code == c; }

// The run's start and end (the anchor) before the caret; false when none.
bool find_run(const ceqn_editor* ed, ceq** start, ceq** anchor) {
  ceq* n = ed->caret_node;
  while (n && !typed(n)) n = n->prev;
  if (!n) return false;
  *anchor = n;
  ceq* winner = nullptr;
  for (ceq* p = n; typed(p); p = p->prev) {
    if (plain_is(p, '$') || plain_is(p, '\\') || plain_is(p, '{')) winner = p;
    if (plain_is(p, '^') || plain_is(p, '_')) winner = p->prev ? p->prev : p;
  }
  if (!winner) return false;
  *start = winner;
  return true;
}

}  // namespace

bool select_typed_tex(ceqn_editor* ed) {
  ceq *start = nullptr, *anchor = nullptr;
  if (!ed || !ed->caret_box || !find_run(ed, &start, &anchor)) return false;
  ed->clear_selection();
  ed->sel_start_box = ed->caret_box;
  ed->sel_end_box = ed->caret_box;
  ed->sel_start_node = start->prev;
  ed->sel_end_node = anchor;
  ed->caret_node = anchor;
  ed->block_mode = 1;
  return true;
}

bool can_convert_typed_tex(const ceqn_editor* ed) {
  if (!ed) return false;
  ceq *start = nullptr, *anchor = nullptr;
  if (!ed->block_mode) return find_run(ed, &start, &anchor);
  // A selection converts when it starts with "$", "\\" or "{", or when the
  // characters from just before it on hold a TeX mark.
  ceqn_ordered_selection sel;
  if (!ed->get_ordered_selection(&sel) || !sel.start_box) return false;
  const ceq* first = sel.start_node ? sel.start_node->next : sel.start_box->child;
  if (plain_is(first, '$') || plain_is(first, '\\') || plain_is(first, '{')) return true;
  for (const ceq* n = sel.start_node ? sel.start_node : first; typed(n); n = n->next)
    if (plain_is(n, '$') || plain_is(n, '\\') || plain_is(n, '{') || plain_is(n, '^') || plain_is(n, '_')) return true;
  return false;
}

bool convert_typed_tex(ceqn_editor* ed, bool caps_lock) {
  if (!ed) return false;
  if (!ed->block_mode && !select_typed_tex(ed)) return false;
  ceqn_ordered_selection sel;
  std::string text;
  if (ed->get_ordered_selection(&sel) && sel.start_box && sel.end_box) {
    ceq* first = sel.start_node ? sel.start_node->next : sel.start_box->child;
    ceq* last = sel.end_node ? sel.end_node : (sel.end_box->child ? last_sibling(sel.end_box->child) : nullptr);
    if (first && last) text = TypedTexText(first, last);
  }
  std::string qvf;
  bool plain = false;
  if (text.empty() || !ConvertTypedTexToQvf(text, caps_lock, &qvf, &plain) || !ed->insert_macro(qvf)) {
    qv::host().beep();
    return false;
  }
  // What the reader could not keep (a word the dialect lacks, read as its
  // letters; a LaTeX command ignored) is told, as after a paste.
  tell_paste_notes(CMlWarning::GetInstance()->GetText());
  return true;
}
