/*
 * Removes the block selection, or what Backspace and Delete take at the caret, in a way that can
 * be undone. Nodes are unlinked and kept by the action, so undo and redo relink the same nodes;
 * whichever nodes are outside the tree when the action dies are freed by it. caction_blockdelete
 * works from its own copy of the selection, while caction_deletion hands a selection to such an
 * action and otherwise fills a record whose type depends on what was removed. Each change of the
 * tree flags nodes for layout and ends in finish_at, with the caret already set.
 */
#include "editor/delete_actions.h"
#include "core/ceq.h"
#include "editor/editor.h"
#include "layout/elements.h"

namespace {

bool is_box(const ceq* n) { return n && n->kind == kNodeBox; }
bool is_multibox(const ceq* n) { return n && n->kind == kNodeMultibox; }
ceq* last_child(const ceq* n) { return n ? last_sibling(n->child) : nullptr; }

// The layout flags of nodes put back into the tree or moved.
void flag_for_layout(ceq* n) { ceqn::change_flags_deep(n, kCeqLaidOut | kCeqDrawn, false); }

// `stop` itself is not flagged; a null `stop` runs to the end of the line.
void flag_run(ceq* first, ceq* stop) {
  for (ceq* n = first; n && n != stop; n = n->next) flag_for_layout(n);
}

// Ends an edit: incremental layout from `where` upwards, then the epilogue.
void finish_at(ceqn_editor* ed, ceq* where) {
  // Without a given place the layout starts from the caret: its node, else the first child of its
  // box, else the empty box itself. The callers therefore set the caret before they come here.
  if (!where) where = ed->caret_node ? ed->caret_node : (ed->caret_box ? (ed->caret_box->child ? ed->caret_box->child : ed->caret_box) : nullptr);
  if (where) ed->invalidate_upward(where);
  ed->finish_edit();
}

// Layout of the caret line after a deletion. Where a run left the line
// (`gap`), the nodes on either side of the gap are laid out and drawn again
// (a node's layout and ink may reach its neighbour), and the rest of the
// line only moves: the row places it again and the drawing copies it, so
// that a Backspace costs the same in a long line as in a short one. Where
// lines were joined or content took a removed node's place, the node
// before the caret and everything after it, or the whole line when the
// caret is at its start.
void flag_after_deletion(ceqn_editor* ed, bool gap) {
  if (!ed->caret_box) return;
  if (gap) {
    // With the caret at the line's start the left side of the gap is null and the right side is
    // the first child; with the run gone from the line's end the right side is null.
    for (ceq* n : {ed->caret_node, ed->caret_node ? ed->caret_node->next : ed->caret_box->child}) {
      ceqn::change_flags_deep(n, kCeqForce, true);
      ceqn::change_flags_deep(n, kCeqDrawn, false);
    }
    return;
  }
  if (ed->caret_node) {
    for (ceq* n = ed->caret_node; n; n = n->next) {
      ceqn::change_flags_deep(n, kCeqForce, true);
      ceqn::change_flags_deep(n, kCeqDrawn, false);
    }
  } else {
    ceqn::change_flags_deep(ed->caret_box, kCeqDrawn, false);
  }
}

}  // namespace

bool removed_whole(const ceq* n) {
  // Tells whether Backspace would take the node away in one go. A template is first selected or
  // replaced by its content, and a character with something attached loses only that, so neither
  // can join a continued run.
  if (!n || n->kind == kNodeTemplate) return false;
  const cinfo_char* ci = char_info(n);
  return !ci || !ci->attached;
}

// ---------------------------------------------------------------------------
// Removal of the block selection

caction_blockdelete::~caction_blockdelete() { free_owned(); }

void caction_blockdelete::free_owned() {
  // Ownership follows the state. After the removal the cut-out nodes, lines and multi-line box
  // belong to the action; after an undo they are in the tree again, and only the box that had
  // replaced a multi-line box is left outside. Freeing by kind alone would delete nodes the tree
  // still uses.
  if (state == kActionDone) {
    switch (kind) {
      case kBlockLines:
      case kBlockLinesToBox:
        delete_run(first_node);
        delete_run(first_line);
        if (multibox) delete_node_tree(multibox);
        break;
      case kBlockRun:
      case kBlockBox:
        delete_run(first_node);
        break;
      case kBlockMultibox:
        if (multibox) delete_node_tree(multibox);
        break;
      default:
        break;
    }
  } else if (state == kActionUndone && kind == kBlockMultibox && new_box) {
    delete_node_tree(new_box);
  }
  first_node = first_line = multibox = new_box = nullptr;
}

bool caction_blockdelete::execute() {
  if (state != kActionNew || !editor) return false;
  ceqn_editor& e = *editor;
  if (!e.block_mode || e.is_object_selection() || !e.sel_start_box || !e.sel_end_box) return false;
  // A selection is held as the node before its start and its last node, null meaning the start of
  // the box. Two equal non-null nodes in one box are an empty range, but two nulls stand for the
  // whole content, so only the former is refused below.
  if (e.sel_start_box == e.sel_end_box && !e.sel_start_box->child) return false;
  if (e.sel_start_box == e.sel_end_box && e.sel_start_node && e.sel_start_node == e.sel_end_node) return false;
  // Copied because remove() clears the editor's selection, while undo and redo need it again.
  sel_start_box = e.sel_start_box;
  sel_end_box = e.sel_end_box;
  sel_start_node = e.sel_start_node;
  sel_end_node = e.sel_end_node;
  if (!remove()) return false;
  state = kActionDone;
  return true;
}

// Removes the recorded selection (also for redo, where the nodes are the
// same ones again) and leaves the caret after the removal.
bool caction_blockdelete::remove() {
  ceqn_editor& e = *editor;
  ceq* where = nullptr;
  if (is_multibox(sel_start_box)) {
    ceq* mb = sel_start_box;
    ceq* first = mb->child;
    // Made once and kept: redo puts the same box back, so pointers taken to it after the first
    // removal still hold. It takes its attributes from the first line.
    if (!new_box) {
      new_box = celem_box::create(first ? first->id : 0, first ? first->effective_size_level() : mb->size_level);
      if (first) {
        new_box->style = first->style;
        new_box->flags = first->flags;
        new_box->color = first->color;
        new_box->bkcolor = first->bkcolor;
      }
    }
    e.replace_in_tree(mb, new_box);
    flag_for_layout(new_box);
    kind = kBlockMultibox;
    multibox = mb;
    caret_box = new_box;
    caret_node = nullptr;
    where = new_box;
  } else if (sel_start_box != sel_end_box) {
    // Two lines of one multi-line box, ordered by their place.
    ceq* mb = sel_start_box->parent;
    if (!is_multibox(mb) || sel_end_box->parent != mb) return false;
    const bool start_upper = run_precedes(sel_start_box, sel_end_box);
    // The selection may have been drawn upwards, so the ends are sorted by place. Take the lines
    // "ab", "cd" and "ef", selected from after a to after e: upper_end is a and lower_end is e, b
    // is cut from the upper line, f moves up behind a, and the lines "cd" and "e" are taken out.
    // The line "af" is left.
    ceq* upper = start_upper ? sel_start_box : sel_end_box;
    ceq* lower = start_upper ? sel_end_box : sel_start_box;
    ceq* upper_end = start_upper ? sel_start_node : sel_end_node;
    lower_end = start_upper ? sel_end_node : sel_start_node;
    upper_line = upper;
    join_node = upper_end;
    // The upper line's tail.
    first_node = upper_end ? upper_end->next : upper->child;
    // Null when the selection starts at the end of the upper line, which then loses no nodes of
    // its own.
    last_node = first_node ? last_child(upper) : nullptr;
    if (first_node) unlink_run(first_node, last_node);
    // The lines after the upper one, down to the lower one; the lower line
    // keeps its removed head and gives its tail to the upper line.
    moved_first = lower_end ? lower_end->next : lower->child;
    // The upper line's tail is already cut, so upper_end is its last node and the moved nodes end
    // the joined line. Undo relies on this to find where they stop.
    if (moved_first) {
      ceq* moved_last = last_child(lower);
      unlink_run(moved_first, moved_last);
      link_run(upper, upper_end, moved_first, moved_last);
      flag_run(moved_first, nullptr);
    }
    first_line = upper->next;
    last_line = lower;
    unlink_run(first_line, last_line);
    // Can be judged only now, with the selected lines unlinked.
    const bool alone = !upper->prev && !upper->next;
    if (alone) {
      kind = kBlockLinesToBox;
      multibox = mb;
      // The one line left takes the multi-line box's place.
      unlink_node(upper);
      // The multi-line box must not keep the surviving line as a child: free_owned deletes the box
      // with all below it, while that line lives on in the tree.
      mb->child = nullptr;
      e.replace_in_tree(mb, upper);
    } else {
      kind = kBlockLines;
      multibox = nullptr;
    }
    flag_for_layout(upper);
    caret_box = upper;
    caret_node = upper_end;
    where = upper_end ? upper_end : (upper->child ? upper->child : upper);
  } else if (!sel_start_node && !sel_end_node) {
    ceq* box = sel_start_box;
    kind = kBlockBox;
    // The box itself stays as an empty line, with the caret at its start.
    first_node = box->child;
    last_node = last_child(box);
    unlink_run(first_node, last_node);
    caret_box = box;
    caret_node = nullptr;
    where = box;
  } else {
    ceq* box = sel_start_box;
    const bool start_first = run_precedes(sel_start_node, sel_end_node);
    // In a line "abcd" with the ends at a and c, in either order, `before` is a and the run is b
    // to c. That leaves "ad" with the caret after a.
    ceq* before = start_first ? sel_start_node : sel_end_node;
    ceq* last = start_first ? sel_end_node : sel_start_node;
    kind = kBlockRun;
    first_node = before ? before->next : box->child;
    last_node = last;
    if (!first_node || !last_node) return false;
    unlink_run(first_node, last_node);
    caret_box = box;
    caret_node = before;
    where = before ? before : (box->child ? box->child : box);
  }
  // The editor must hold no link to nodes that have left the tree; from here on only the action's
  // own copies name them.
  e.clear_selection();
  e.extending = 0;
  e.caret_box = caret_box;
  e.caret_node = caret_node;
  if (caret_node) flag_run(caret_node->next, nullptr);
  finish_at(&e, where);
  return true;
}

bool caction_blockdelete::undo() {
  if (state != kActionDone || !editor) return false;
  ceqn_editor& e = *editor;
  ceq* where = nullptr;
  switch (kind) {
    case kBlockMultibox:
      e.replace_in_tree(new_box, multibox);
      flag_for_layout(multibox);
      where = multibox;
      break;
    case kBlockLines:
    case kBlockLinesToBox: {
      ceq* upper = upper_line;
      if (kind == kBlockLinesToBox) {
        // The multi-line box takes the line's place while the line is still in the tree to mark
        // it. Only then does the line become its child again, which gives the lines linked below a
        // parent.
        e.replace_in_tree(upper, multibox);
        set_children(multibox, upper);
      }
      // Lines back after the upper one, the lower line's tail back into it.
      link_run(upper->parent, upper, first_line, last_line);
      if (moved_first) {
        // The end of the moved tail was not recorded: the tail ended the joined line, so it
        // reaches from moved_first to the present last child.
        ceq* moved_last = last_child(upper);
        unlink_run(moved_first, moved_last);
        link_run(last_line, lower_end, moved_first, moved_last);
      }
      if (first_node) link_run(upper, join_node, first_node, last_node);
      // Lines above the upper one and below last_line were not touched and are not flagged.
      for (ceq* l = upper; l; l = l->next) {
        flag_for_layout(l);
        if (l == last_line) break;
      }
      where = upper->parent;
      break;
    }
    case kBlockRun:
    case kBlockBox: {
      ceq* box = sel_start_box;
      // For a run, caret_node is still the node remove() left the caret on, which is the one just
      // before the gap.
      ceq* before = kind == kBlockBox ? nullptr : caret_node;
      link_run(box, before, first_node, last_node);
      flag_run(first_node, last_node->next);
      where = first_node;
      break;
    }
    default:
      return false;
  }
  e.sel_start_box = sel_start_box;
  e.sel_end_box = sel_end_box;
  e.sel_start_node = sel_start_node;
  e.sel_end_node = sel_end_node;
  // The caret stays at the selection's end (not outside the tree), so that
  // typing replaces the selection again and Shift moves extend it.
  if (sel_end_box->kind == kNodeMultibox) {
    // A caret stands in a line, not in the multi-line box itself, so it goes to the end of the
    // last line.
    e.caret_box = last_child(sel_end_box);
    e.caret_node = last_child(e.caret_box);
  } else {
    e.caret_box = sel_end_box;
    e.caret_node = sel_end_node;
  }
  e.block_mode = 1;
  e.anchor_at_selection_start();
  state = kActionUndone;
  finish_at(&e, where);
  return true;
}

bool caction_blockdelete::redo() {
  if (state != kActionUndone || !editor) return false;
  ceqn_editor& e = *editor;
  // remove() reads the action's copies, not these fields, and clears them again when it succeeds.
  e.sel_start_box = sel_start_box;
  e.sel_end_box = sel_end_box;
  e.sel_start_node = sel_start_node;
  e.sel_end_node = sel_end_node;
  e.block_mode = 1;
  if (!remove()) return false;
  state = kActionDone;
  return true;
}

// ---------------------------------------------------------------------------
// Backspace and Delete

caction_deletion::~caction_deletion() {
  delete block;
  block = nullptr;
  ceq_info* r = info.record;
  if (!r) return;
  // As with a block removal, the state tells what lies outside the tree. After the deletion that
  // is the removed run, line, accent or template; after an undo it is only the new box of a join
  // that replaced a multi-line box. Lines and templates kept here have already given their nodes
  // away, so deleting them does not touch content still in the tree.
  if (state == kActionDone) {
    switch (info.kind) {
      case kDeleteNormal:
        delete_run(static_cast<cdelete_normal_info*>(r)->first);
        break;
      case kDeleteLines:
        delete_node_tree(static_cast<cdelete_multibox_to_multibox_info*>(r)->removed);
        break;
      case kDeleteLinesToBox:
        delete_node_tree(static_cast<cdelete_multibox_to_box_info*>(r)->multibox);
        break;
      case kDeleteAccent:
        delete_node_tree(static_cast<cdelete_accent_info*>(r)->accent);
        break;
      case kDeleteTemplateAccent:
        delete_node_tree(static_cast<cdelete_template_accent_info*>(r)->templ);
        break;
      default:
        break;
    }
  } else if (state == kActionUndone && info.kind == kDeleteLinesToBox) {
    delete_node_tree(static_cast<cdelete_multibox_to_box_info*>(r)->new_box);
  }
}

namespace {

bool is_accent_template(const ceq* n) {
  return n && n->kind == kNodeTemplate &&
         (n->id == kTemplateLeftAccent || n->id == kTemplateUpperAccent || n->id == kTemplateRightAccent);
}

bool has_attachments(const ceq* n) {
  const cinfo_char* ci = char_info(n);
  return ci && ci->attached;
}

// Selects one node as the block selection (a template next to the caret).
void select_node(ceqn_editor* ed, ceq* n) {
  // The start is the node before `n`, so the range holds exactly this one node.
  ed->sel_start_box = ed->sel_end_box = ed->caret_box;
  ed->sel_start_node = n->prev;
  ed->sel_end_node = n;
  ed->caret_node = nullptr;
  ed->block_mode = 1;
  ed->anchor_at_selection_start();
  ed->attributes_stale = 1;
}

ceq* template_box(ceq* t) {
  for (ceq* c = t ? t->child : nullptr; c; c = c->next)
    if (c->kind == kNodeBox) return c;
  return nullptr;
}

}  // namespace

// Joins two neighbouring lines of a multi-line box: the lower line's nodes
// go to the end of the upper one. With only these two lines a new box takes
// the multi-line box's place.
bool caction_deletion::join_lines(ceq* upper, ceq* lower) {
  ceqn_editor& e = *editor;
  ceq* mb = upper->parent;
  // The seam of the join, null when the upper line is empty. Joining "ab" and "cd" puts the caret
  // after b in "abcd", and undo splits the line again behind that node.
  ceq* caret_node = last_child(upper);
  // The line that goes (or both lines, when a box replaces them) may be a
  // box an earlier command left as the selection's outside block mode (a
  // matrix command's cell): no link may point out of the tree, as undo and
  // redo of the join already keep.
  e.clear_selection();
  // True when the multi-line box has a line besides these two, so it can stay and only the lower
  // line goes. That line is emptied first and kept by the record.
  if (upper->prev || lower->next) {
    if (ceq* first = lower->child) {
      ceq* last = last_child(lower);
      unlink_run(first, last);
      link_run(upper, caret_node, first, last);
    }
    unlink_node(lower);
    auto* r = new cdelete_multibox_to_multibox_info;
    r->kept = upper;
    r->removed = lower;
    r->caret_node = caret_node;
    info.set(kDeleteLines, r);
    e.caret_box = upper;
  } else {
    // The new box takes its look and metrics from the upper line, except the extent, which is that
    // of the whole multi-line box it replaces.
    ceq* nb = celem_box::create(upper->id, upper->effective_size_level());
    nb->box = upper->box;
    nb->extent = mb->extent;
    nb->nudge = upper->nudge;
    nb->drawn->nudge = upper->drawn.read().nudge;
    nb->baseline = upper->baseline;
    nb->style = upper->style;
    nb->flags = upper->flags;
    nb->color = upper->color;
    nb->bkcolor = upper->bkcolor;
    if (auto* src = node_info<cinfo_box>(upper)) node_info<cinfo_box>(nb)->assign(src);
    // Both lines are emptied but remain children of the old multi-line box. Undo finds them there
    // as its first child and the one after it.
    for (ceq* line : {upper, lower}) {
      if (ceq* first = line->child) {
        ceq* last = last_child(line);
        unlink_run(first, last);
        link_run(nb, last_child(nb), first, last);
      }
    }
    e.replace_in_tree(mb, nb);
    auto* r = new cdelete_multibox_to_box_info;
    r->multibox = mb;
    r->new_box = nb;
    r->caret_node = caret_node;
    info.set(kDeleteLinesToBox, r);
    e.caret_box = nb;
    flag_for_layout(nb);
  }
  e.caret_node = caret_node;
  return true;
}

bool caction_deletion::execute() {
  if (!editor || state == kActionUndone) return false;
  ceqn_editor& e = *editor;
  // Calling execute again on a finished action extends it, so a row of Backspaces can be one undo
  // step. That works only for plain nodes, whose record can grow, and only without a selection.
  const bool continued = state == kActionDone;
  if (continued && (info.kind != kDeleteNormal || e.block_mode)) return false;
  if (e.block_mode) {
    auto* bd = new caction_blockdelete(editor);
    if (!bd->execute()) {
      delete bd;
      return false;
    }
    block = bd;
    state = kActionDone;
    return true;
  }
  if (!e.caret_box) return false;
  // The caret stands after its node, so Backspace takes that node and Delete the one that follows.
  ceq* n = forward_ ? e.node_after_caret() : e.caret_node;
  // A continued run grows only by what its normal record can hold; replacing
  // the record would lose the nodes already removed.
  if (continued && !removed_whole(n)) return false;
  if (n) {
    if (n->kind == kNodeTemplate && (forward_ || !is_accent_template(n))) {
      // The first key press beside a template only selects it. False means nothing was removed and
      // the state stays kActionNew; a further press finds block mode on and removes the selection.
      // Backspace after an accent template is the exception and goes on below.
      select_node(&e, n);
      return false;
    }
    if (n->kind == kNodeTemplate) {
      // An accent template: its content takes its place.
      ceq* box = e.caret_box;
      ceq* inner = template_box(n);
      ceq* first = inner ? inner->child : nullptr;
      ceq* last = first ? last_child(inner) : nullptr;
      // Read before the template is unlinked, since its content goes in after this node.
      ceq* before = n->prev;
      unlink_node(n);
      if (first) {
        unlink_run(first, last);
        link_run(box, before, first, last);
        flag_run(first, last->next);
      }
      auto* r = new cdelete_template_accent_info;
      r->templ = n;
      r->box = box;
      r->before = before;
      r->first = first;
      r->last = last;
      // For a template around "xy" between a and b, the line becomes "axyb" with the caret after
      // y. An empty template leaves the caret after a.
      r->caret_node = last ? last : before;
      info.set(kDeleteTemplateAccent, r);
      e.caret_node = r->caret_node;
    } else if (has_attachments(n)) {
      // Only the last accent goes. The character and the caret stay, so a character with two
      // accents takes three presses to vanish.
      ceq* accent = detach_last_accent(n);
      auto* r = new cdelete_accent_info;
      r->chr = n;
      r->accent = accent;
      info.set(kDeleteAccent, r);
      flag_for_layout(n);
    } else {
      ceq* box = e.caret_box;
      ceq* before = n->prev;
      unlink_node(n);
      if (!continued) {
        auto* r = new cdelete_normal_info;
        r->box = box;
        r->before = before;
        r->recent = r->first = r->last = n;
        info.set(kDeleteNormal, r);
      } else {
        auto* r = static_cast<cdelete_normal_info*>(info.record);
        r->recent = n;
        // The removed nodes are chained by hand in line order, so that undo can put them back as
        // one run. In "abcd" with the caret after c, two Backspaces take c and then b: b is put in
        // front, the chain is b to c and `before` moves to a. Delete from after a takes b and then
        // c, adds at the end and leaves `before` as it was.
        if (forward_) {
          r->last->next = n;
          n->prev = r->last;
          r->last = n;
        } else {
          n->next = r->first;
          r->first->prev = n;
          r->first = n;
          r->before = before;
        }
      }
      // Backspace removed the caret's own node, so the caret steps back; Delete took the node
      // after it, and the caret can stay.
      if (!forward_) e.caret_node = before;
    }
  } else {
    // At the start (end) of a line: join it with the line before (after).
    ceq* line = e.caret_box;
    if (!is_multibox(line->parent)) return false;
    ceq* other = forward_ ? line->next : line->prev;
    // Also refuses at the first or last line, where there is no neighbour. A continued run stops
    // here because a join needs a record of its own kind.
    if (!is_box(other) || continued) return false;
    if (forward_) join_lines(line, other);
    else join_lines(other, line);
  }
  // Only plain nodes leave a gap. Joined lines, a lost accent and a replaced template need the
  // wider layout.
  flag_after_deletion(&e, info.kind == kDeleteNormal);
  state = kActionDone;
  finish_at(&e, nullptr);
  return true;
}

bool caction_deletion::undo() {
  if (state != kActionDone || !editor) return false;
  ceqn_editor& e = *editor;
  if (block) {
    if (!block->undo()) return false;
    state = kActionUndone;
    return true;
  }
  ceq* where = nullptr;
  switch (info.kind) {
    case kDeleteNormal: {
      auto* r = static_cast<cdelete_normal_info*>(info.record);
      // A run built up by several key presses comes back in one step, selected and with the caret
      // at its end.
      link_run(r->box, r->before, r->first, r->last);
      flag_run(r->first, r->last->next);
      e.sel_start_box = e.sel_end_box = r->box;
      e.sel_start_node = r->before;
      e.sel_end_node = r->last;
      e.caret_box = r->box;
      e.caret_node = r->last;
      e.block_mode = 1;
      e.anchor_at_selection_start();
      where = r->first;
      break;
    }
    case kDeleteLines: {
      auto* r = static_cast<cdelete_multibox_to_multibox_info*>(info.record);
      insert_run_after(r->kept, r->removed);
      // Whatever stands behind the seam came from the removed line and goes back into it. Nothing
      // is there when that line was empty.
      ceq* first = r->caret_node ? r->caret_node->next : r->kept->child;
      if (first) {
        ceq* last = last_child(r->kept);
        unlink_run(first, last);
        link_run(r->removed, nullptr, first, last);
      }
      flag_for_layout(r->kept);
      flag_for_layout(r->removed);
      e.clear_selection();
      e.caret_box = r->kept;
      e.caret_node = r->caret_node;
      where = r->kept;
      break;
    }
    case kDeleteLinesToBox: {
      auto* r = static_cast<cdelete_multibox_to_box_info*>(info.record);
      ceq* line1 = r->multibox->child;
      ceq* line2 = line1 ? line1->next : nullptr;
      // The old box returns to the tree with its two empty lines, and the nodes are then shared
      // out from the new box, which stays with the record for redo.
      e.replace_in_tree(r->new_box, r->multibox);
      ceq* first = r->new_box->child;
      ceq* split = r->caret_node ? r->caret_node->next : first;
      if (first && line1 && line2) {
        ceq* last = last_child(r->new_box);
        unlink_run(first, last);
        // Up to the caret node to the first line, the rest to the second.
        if (r->caret_node) {
          ceq* tail_first = split;
          if (tail_first) {
            // The nodes were taken out as one chain, so it must be cut at the seam before each
            // half is linked into its own line. Without a caret node the first line was empty and
            // the whole chain belongs to the second; without a tail the whole chain belongs to the
            // first.
            r->caret_node->next = nullptr;
            tail_first->prev = nullptr;
            ceq* tail_last = last;
            link_run(line1, nullptr, first, r->caret_node);
            link_run(line2, nullptr, tail_first, tail_last);
          } else {
            link_run(line1, nullptr, first, last);
          }
        } else {
          link_run(line2, nullptr, first, last);
        }
      }
      flag_for_layout(r->multibox);
      e.clear_selection();
      e.caret_box = line1;
      e.caret_node = r->caret_node;
      where = line1;
      break;
    }
    case kDeleteAccent: {
      auto* r = static_cast<cdelete_accent_info*>(info.record);
      celem_char::attach_accent(r->chr, r->accent, r->accent->id);
      flag_for_layout(r->chr);
      e.clear_selection();
      e.caret_box = r->chr->parent;
      e.caret_node = r->chr;
      where = r->chr;
      break;
    }
    case kDeleteTemplateAccent: {
      auto* r = static_cast<cdelete_template_accent_info*>(info.record);
      ceq* box = r->box;
      ceq* before = r->before;
      if (r->first) {
        // The content has to leave the line before it goes back into the template, as a node can
        // stand in only one chain of siblings. The template then takes the place after `before`.
        unlink_run(r->first, r->last);
        if (ceq* inner = template_box(r->templ)) link_run(inner, nullptr, r->first, r->last);
      }
      link_run(box, before, r->templ, r->templ);
      flag_for_layout(r->templ);
      e.clear_selection();
      e.caret_box = box;
      e.caret_node = r->templ;
      where = r->templ;
      break;
    }
    default:
      return false;
  }
  state = kActionUndone;
  finish_at(&e, where);
  return true;
}

bool caction_deletion::redo() {
  if (state != kActionUndone || !editor) return false;
  ceqn_editor& e = *editor;
  if (block) {
    if (!block->redo()) return false;
    state = kActionDone;
    return true;
  }
  ceq* where = nullptr;
  switch (info.kind) {
    case kDeleteNormal: {
      auto* r = static_cast<cdelete_normal_info*>(info.record);
      unlink_run(r->first, r->last);
      e.clear_selection();
      e.caret_box = r->box;
      // `where` stays null here, as in the other cases that set only the caret, so finish_at
      // starts the layout from the caret.
      e.caret_node = r->before;
      break;
    }
    case kDeleteLines: {
      auto* r = static_cast<cdelete_multibox_to_multibox_info*>(info.record);
      if (ceq* first = r->removed->child) {
        ceq* last = last_child(r->removed);
        unlink_run(first, last);
        // The kept line's present last child is the seam again, because undo has given the other
        // nodes back.
        link_run(r->kept, last_child(r->kept), first, last);
      }
      unlink_node(r->removed);
      flag_for_layout(r->kept);
      e.clear_selection();
      e.caret_box = r->kept;
      e.caret_node = r->caret_node;
      break;
    }
    case kDeleteLinesToBox: {
      auto* r = static_cast<cdelete_multibox_to_box_info*>(info.record);
      // Refills the box made by the first join, which undo left empty, going through the lines in
      // order so that the upper line's nodes come first.
      for (ceq* line = r->multibox->child; line; line = line->next) {
        if (ceq* first = line->child) {
          ceq* last = last_child(line);
          unlink_run(first, last);
          link_run(r->new_box, last_child(r->new_box), first, last);
        }
      }
      e.replace_in_tree(r->multibox, r->new_box);
      flag_for_layout(r->new_box);
      e.clear_selection();
      e.caret_box = r->new_box;
      e.caret_node = r->caret_node;
      break;
    }
    case kDeleteAccent: {
      auto* r = static_cast<cdelete_accent_info*>(info.record);
      detach_last_accent(r->chr);
      flag_for_layout(r->chr);
      e.clear_selection();
      e.caret_box = r->chr->parent;
      e.caret_node = r->chr;
      where = r->chr;
      break;
    }
    case kDeleteTemplateAccent: {
      auto* r = static_cast<cdelete_template_accent_info*>(info.record);
      // The place is read from the tree while the template is still linked; after unlink_node the
      // node before it is needed to insert the content.
      ceq* box = r->templ->parent;
      ceq* before = r->templ->prev;
      unlink_node(r->templ);
      if (r->first) {
        unlink_run(r->first, r->last);
        link_run(box, before, r->first, r->last);
        flag_run(r->first, r->last->next);
      }
      e.clear_selection();
      e.caret_box = box;
      e.caret_node = r->caret_node;
      break;
    }
    default:
      return false;
  }
  flag_after_deletion(&e, info.kind == kDeleteNormal);
  state = kActionDone;
  finish_at(&e, where);
  return true;
}
