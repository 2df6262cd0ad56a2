// The block selection as a whole: copying it (for attribute undo and for
// moving it into a new template), exchanging attributes with the copy,
// putting the copy into a box, re-levelling it there, reading its ends in
// document order, and splicing a pasted box in at the caret.
#include "core/autostyle.h"
#include "core/ceq.h"
#include "core/editorstate.h"

#include <new>

namespace {

bool is_box(const ceq* n) { return n && n->kind == kNodeBox; }
bool is_multibox(const ceq* n) { return n && n->kind == kNodeMultibox; }
ceq* last_child(const ceq* n) { return n ? last_sibling(n->child) : nullptr; }

void flag_for_layout(ceq* n) { ceqn::change_flags_deep(n, kCeqLaidOut | kCeqDrawn, false); }

// An empty box that holds copied nodes, with the line values of `like`.
ceq* new_holder(const ceq* like) {
  auto* info = new cinfo_box;
  info->assign(node_info<cinfo_box>(like));
  return new_ceq(kNodeBox, 0, 0, info);
}

// Appends clones of first..last (siblings) to the children of `holder`;
// throws when memory runs out (what was appended stays with the holder).
void clone_run_into(ceq* holder, ceq* first, const ceq* last) {
  ceq* tail = last_child(holder);
  for (ceq* n = first; n; n = n->next) {
    ceq* copy = clone_node(n);
    if (!copy) throw std::bad_alloc();
    link_run(holder, tail, copy, copy);
    tail = copy;
    // A null `last` copies through to the end of the siblings. The test comes after the copy, so
    // `last` itself is included.
    if (n == last) break;
  }
}

// A box turned into a multi-line box in place (its parent's link stays).
void make_multibox(ceq* box) {
  // Children are not touched here, so the caller attaches the lines afterwards.
  box->kind = kNodeMultibox;
  box->id = 0;
  auto* info = new cinfo_multibox;
  delete box->info;
  box->info = info;
}

// The earlier and the later of two nodes of one box (null is the start).
void order_nodes(ceq* a, ceq* b, ceq** earlier, ceq** later) {
  const bool a_first = sibling_index(a) <= sibling_index(b);
  *earlier = a_first ? a : b;
  *later = a_first ? b : a;
}

}  // namespace

// Ownership depends on `kind`. A lines copy is a run of sibling boxes headed by copy_start_box.
// The other copies with a box own that one box, and copy_head and copy_tail only point inside it.
// An object copy has no box, so copy_head is itself the owner. The pointers into the document
// (start_box, first_node and so on) are not owned and are left as they are.
void ceqn_selection_copy::free() {
  if (kind == kCopyLines) delete_run(copy_start_box);
  else if (copy_start_box) delete_node_tree(copy_start_box);
  else delete_node_tree(copy_head);
  copy_start_box = copy_end_box = copy_head = copy_tail = nullptr;
}

bool ceqn_editor_state::copy_selection(ceqn_selection_copy& c) {
  // This must run before `kind` is reset, because free() reads the old kind to tell a run from a
  // single tree.
  c.free();
  c.kind = 0;
  c.start_box = c.end_box = c.first_node = c.last_node = nullptr;
  if (!block_mode) return false;
  try {
    if (is_object_selection()) {
      c.kind = kCopyObject;
      c.start_box = c.end_box = caret_node->parent;
      c.first_node = c.last_node = caret_node;
      // No holder box is made for an object, so copy_head owns the clone directly.
      c.copy_head = c.copy_tail = clone_node(caret_node);
      return c.copy_head != nullptr;
    }
    ceq* sb = sel_start_box;
    ceq* eb = sel_end_box;
    if (!sb || !eb) return false;
    if (is_multibox(sb)) {
      c.kind = kCopyWholeMultibox;
      c.start_box = c.end_box = sb;
      c.copy_start_box = c.copy_end_box = clone_node(sb);
      return c.copy_start_box != nullptr;
    }
    if (sb != eb) {
      if (!is_box(sb) || !is_box(eb) || !is_multibox(sb->parent) || sb->parent != eb->parent) return false;
      const bool start_upper = sibling_index(sb) < sibling_index(eb);
      ceq* upper = start_upper ? sb : eb;
      ceq* lower = start_upper ? eb : sb;
      ceq* upper_node = start_upper ? sel_start_node : sel_end_node;
      ceq* lower_node = start_upper ? sel_end_node : sel_start_node;
      c.kind = kCopyLines;
      c.start_box = upper;
      c.end_box = lower;
      // A selection end is the node the caret stands after, with null for the start of the line.
      // The upper end is therefore excluded and the lower end included. With a b c above and d e f
      // below, ends at a and e give first_node b and last_node e, so the holders receive b c and d
      // e. Either node may be null when its line contributes nothing.
      c.first_node = upper_node ? upper_node->next : upper->child;
      c.last_node = lower_node;
      // The holders and the whole lines between them form one run, built
      // from its head so that a failure leaves everything to free().
      ceq* head = new_holder(upper);
      c.copy_start_box = head;
      if (c.first_node) clone_run_into(head, c.first_node, last_child(upper));
      ceq* run_end = head;
      for (ceq* line = upper->next; line && line != lower; line = line->next) {
        ceq* copy = clone_node(line);
        if (!copy) throw std::bad_alloc();
        run_end->next = copy;
        copy->prev = run_end;
        run_end = copy;
      }
      // The lower holder is made even when nothing of the lower line is selected, so the run has
      // at least two boxes and its last one stands for the lower line.
      ceq* tail = new_holder(lower);
      run_end->next = tail;
      tail->prev = run_end;
      c.copy_end_box = tail;
      if (c.last_node) clone_run_into(tail, lower->child, c.last_node);
      c.copy_head = head->child;
      c.copy_tail = last_child(tail);
      return true;
    }
    if (!sb->child) return false;
    c.start_box = c.end_box = sb;
    // Two null ends in one box stand for the whole box, not for an empty selection.
    if (!sel_start_node && !sel_end_node) {
      c.kind = kCopyWholeBox;
      c.first_node = sb->child;
      c.last_node = last_child(sb);
      c.copy_start_box = c.copy_end_box = clone_node(sb);
      return c.copy_start_box != nullptr;
    }
    ceq* earlier;
    ceq* later;
    order_nodes(sel_start_node, sel_end_node, &earlier, &later);
    c.kind = kCopyRun;
    // Equal ends select nothing. Otherwise the run excludes `earlier` and includes `later`: in a b
    // c d, ends at a and c copy b and c.
    if (earlier == later || !later || later->parent != sb) return false;
    c.first_node = earlier ? earlier->next : sb->child;
    c.last_node = later;
    ceq* holder = new_holder(sb);
    c.copy_start_box = c.copy_end_box = holder;
    clone_run_into(holder, c.first_node, later);
    c.copy_head = holder->child;
    c.copy_tail = last_child(holder);
    return true;
  } catch (const std::bad_alloc&) {
    // What was built before the failure stays in `c` until its free() is called.
    return false;
  }
}

// Moves the copied nodes into an empty plain box without cloning them again. On success the box
// owns them and the copy pointers in `c` are cleared, so a later free() does not delete them. Each
// false return comes before the box is changed and leaves the nodes with `c`.
bool fill_box_from_selection_copy(ceq* box, ceqn_selection_copy& c) {
  if (!box || box->kind != kNodeBox || box->child) return false;
  switch (c.kind) {
    case kCopyWholeMultibox: {
      ceq* mb = c.copy_start_box;
      if (!mb) return false;
      make_multibox(box);
      set_children(box, mb->child);
      // The lines now belong to `box`. They are detached here so that deleting the old shell does
      // not delete them too.
      mb->child = nullptr;
      delete_node_tree(mb);
      break;
    }
    case kCopyWholeBox:
    case kCopyRun: {
      ceq* holder = c.copy_start_box;
      if (!holder) return false;
      set_children(box, holder->child);
      holder->child = nullptr;
      delete_node_tree(holder);
      break;
    }
    case kCopyLines: {
      ceq* run = c.copy_start_box;
      if (!run) return false;
      make_multibox(box);
      // copy_selection checks only the two end lines for being boxes, so the kind is set on every
      // node of the run.
      for (ceq* n = run; n; n = n->next) n->kind = kNodeBox;
      set_children(box, run);
      break;
    }
    case kCopyObject:
      if (!c.copy_head) return false;
      set_children(box, c.copy_head);
      break;
    default:
      return false;
  }
  c.copy_start_box = c.copy_end_box = c.copy_head = c.copy_tail = nullptr;
  return true;
}

// Walks the selected nodes and their copies in step and exchanges attributes pair by pair.
// Afterwards the copy holds the former attributes, so a second call puts them back. It uses the
// document pointers stored by copy_selection, so those nodes must still exist and the siblings
// must still match the copy in order.
bool ceqn_editor_state::swap_selection_attributes(ceqn_selection_copy& c) {
  if (!block_mode) return false;
  switch (c.kind) {
    case kCopyWholeMultibox:
    case kCopyWholeBox: {
      ceq* box = c.start_box;
      if (!box || !c.copy_start_box) return false;
      invalidate_upward(box->child ? box->child : box);
      swap_attributes_deep(box, c.copy_start_box);
      if (is_box(box)) apply_auto_style(box);
      else
        for (ceq* line = box->child; line; line = line->next) apply_auto_style(line);
      flag_for_layout(box);
      break;
    }
    case kCopyLines: {
      ceq* upper = c.start_box;
      ceq* lower = c.end_box;
      ceq* head = c.copy_start_box;
      ceq* tail = c.copy_end_box;
      if (!upper || !lower || !head || !tail) return false;
      // Both lists begin at the first selected node and run to the end of the upper line.
      for (ceq *x = c.first_node, *y = head->child; x && y; x = x->next, y = y->next) swap_attributes_deep(x, y);
      ceq* y = head->next;
      for (ceq* line = upper->next; line && line != lower && y && y != tail; line = line->next, y = y->next)
        swap_attributes_deep(line, y);
      // The lower line is paired backwards from its last selected node. With d e f selected up to
      // e, the pairs are e and d with their copies, and f is not reached. A null last_node makes
      // the loop do nothing.
      for (ceq *x = c.last_node, *z = last_child(tail); x && z; x = x->prev, z = z->prev) swap_attributes_deep(x, z);
      ceq* mb = upper->parent;
      // All lines of the multi-line box are restyled, including those outside the selection.
      for (ceq* line = mb ? mb->child : nullptr; line; line = line->next) apply_auto_style(line);
      flag_for_layout(mb);
      break;
    }
    case kCopyRun: {
      ceq* box = c.start_box;
      if (!box) return false;
      ceq* y = c.copy_head;
      for (ceq* x = c.first_node; x && y; x = x->next, y = y->next) {
        swap_attributes_deep(x, y);
        if (x == c.last_node) break;
      }
      flag_for_layout(box);
      apply_auto_style(box);
      break;
    }
    case kCopyObject:
      if (!c.first_node || !c.copy_head) return false;
      swap_attributes_deep(c.first_node, c.copy_head);
      invalidate_upward(c.first_node);
      // An object is invalidated from itself, so it skips the call on start_box below the switch.
      return true;
    default:
      return false;
  }
  invalidate_upward(c.start_box);
  return true;
}

// The result reads like the raw ends: start_node is the node before the range and end_node is the
// last node in it. A null start_node means the beginning of its line.
bool ceqn_editor_state::get_ordered_selection(ceqn_ordered_selection* out) const {
  if (!out || !sel_start_box || !sel_end_box) return false;
  if (sel_start_box != sel_end_box) {
    const bool start_first = sibling_index(sel_start_box) <= sibling_index(sel_end_box);
    out->start_box = start_first ? sel_start_box : sel_end_box;
    out->end_box = start_first ? sel_end_box : sel_start_box;
    out->start_node = start_first ? sel_start_node : sel_end_node;
    out->end_node = start_first ? sel_end_node : sel_start_node;
    return true;
  }
  if (is_multibox(sel_start_box)) {
    // A whole multi-line box is expressed as the range from the start of its first line to the end
    // of its last. A box without lines gives false.
    out->start_box = sel_start_box->child;
    out->end_box = last_child(sel_start_box);
    out->start_node = nullptr;
    out->end_node = last_child(out->end_box);
    return out->start_box != nullptr;
  }
  out->start_box = out->end_box = sel_start_box;
  order_nodes(sel_start_node, sel_end_node, &out->start_node, &out->end_node);
  // The whole-box case gets a real end node here. It stays null only when the box is empty.
  if (!out->start_node && !out->end_node) out->end_node = last_child(sel_start_box);
  return true;
}

void ceqn_editor_state::update_selection_levels() {
  if (!block_mode) return;
  if (is_object_selection()) {
    ceq* obj = caret_node;
    // The level comes from the node that holds the object's box, or is 0 when that box has no
    // parent.
    const ceq* holder = obj->parent->parent;
    set_node_level(obj, holder ? holder->effective_size_level() : 0);
    invalidate_upward(obj);
    return;
  }
  ceq* sb = sel_start_box;
  ceq* eb = sel_end_box;
  if (!sb || !eb) return;
  // Every node from `first` to `last` (or to the line end) of one line.
  auto level_run = [&](ceq* line, ceq* first, const ceq* last, int32_t level) {
    // A line of a multi-line box stands at the box's level, as it reads back.
    if (line->parent && is_multibox(line->parent) && !(line->flags & kCeqExplicitLevel)) line->size_level = level;
    // A null `first` changes no node, but the line is still flagged and restyled below.
    for (ceq* n = first; n; n = n->next) {
      set_node_level(n, level);
      if (n == last) break;
    }
    flag_for_layout(line);
    apply_auto_style(line);
  };
  if (is_multibox(sb) || sb != eb) {
    ceq* mb = is_multibox(sb) ? sb : sb->parent;
    if (!is_multibox(mb)) return;
    const int32_t level = mb->effective_size_level();
    ceqn_ordered_selection o;
    if (!get_ordered_selection(&o)) return;
    ceq* first_changed = nullptr;
    for (ceq* line = o.start_box; line; line = line->next) {
      ceq* from = line == o.start_box ? (o.start_node ? o.start_node->next : line->child) : line->child;
      ceq* to = line == o.end_box ? o.end_node : nullptr;
      // Without this, the null `to` would make level_run go on to the line end and re-level nodes
      // outside the selection.
      if (line == o.end_box && !to) from = nullptr;  // nothing of the last line
      if (!first_changed) first_changed = from ? from : line;
      level_run(line, from, to, level);
      if (line == o.end_box) break;
    }
    invalidate_upward(first_changed ? first_changed : mb);
    return;
  }
  const int32_t level = sb->effective_size_level();
  ceq* earlier;
  ceq* later;
  order_nodes(sel_start_node, sel_end_node, &earlier, &later);
  ceq* first = earlier ? earlier->next : sb->child;
  if (!later) later = last_child(sb);  // the whole box
  level_run(sb, first, later, level);
  invalidate_upward(first ? first : sb);
}

// Takes over `box` on success: its nodes join the caret's tree, and the shell is either deleted or
// reused as the new multi-line box. Every false return comes before any change, so the box then
// stays with the caller. The caret ends up after the last pasted node.
bool ceqn_editor_state::insert_box_contents(ceq* box, ceqn_insert_range* out) {
  if (block_mode || !caret_box || !box || !box->child) return false;
  if (!is_box(box) && !is_multibox(box)) return false;
  if (is_multibox(box))
    for (ceq* line = box->child; line; line = line->next)
      if (!is_box(line)) return false;
  // One line is pasted like a box.
  ceq* src = is_multibox(box) && !box->child->next ? box->child : box;
  if (is_box(src) && !src->child) return false;
  ceq* cb = caret_box;
  ceq* before = caret_node;
  ceqn_insert_range r;
  r.start_box = cb;
  r.before = before;
  if (is_box(src)) {
    r.first = src->child;
    r.last = last_child(src);
    unlink_run(r.first, r.last);
    link_run(cb, before, r.first, r.last);
    // The pasted background is taken only when the caret box's own value is 1 or less. It is read
    // before `box` is deleted, since `src` is that box or a line in it.
    if (cb->bkcolor <= 1) cb->bkcolor = src->bkcolor;
    delete_node_tree(box);
    r.end_box = cb;
  } else {
    ceq* first_line = box->child;
    ceq* last_line = last_child(box);
    // Never null here, because a multi-line box with a single line was already reduced to that
    // line above.
    ceq* rest = first_line->next;
    // The caret box is split: what follows the caret goes to the end of
    // the last pasted line.
    r.last = last_child(last_line);
    if (ceq* tail = before ? before->next : cb->child) {
      ceq* tail_last = last_child(cb);
      unlink_run(tail, tail_last);
      link_run(last_line, r.last, tail, tail_last);
    }
    // This follows the removal of the tail. Had the first line been linked in earlier,
    // before->next would be a pasted node and would move down with the tail.
    if ((r.first = first_line->child)) {
      ceq* l = last_child(first_line);
      unlink_run(r.first, l);
      link_run(cb, before, r.first, l);
    }
    if (cb->bkcolor <= 1) cb->bkcolor = first_line->bkcolor;
    unlink_run(rest, last_line);
    unlink_node(first_line);
    delete_node_tree(first_line);
    // A caret box that is already a line takes the remaining lines as its next siblings, and the
    // emptied shell is dropped.
    if (is_multibox(cb->parent)) {
      link_run(cb->parent, cb, rest, last_line);
      delete_node_tree(box);
    } else {
      // Otherwise the emptied shell takes the caret box's place in the tree and the caret box
      // becomes its first line. The level is read and the replacement made while the caret box
      // still hangs in its old place.
      box->size_level = cb->effective_size_level();
      replace_in_tree(cb, box);
      set_children(box, cb);
      link_run(box, cb, rest, last_line);
    }
    r.end_box = last_line;
  }
  for (ceq* line = r.start_box; line; line = line->next) {
    flag_for_layout(line);
    apply_auto_style(line);
    if (line == r.end_box) break;
  }
  // When lines were added, invalidation starts at the multi-line box that holds them, otherwise at
  // the first pasted node.
  if (r.end_box != r.start_box) invalidate_upward(r.start_box->parent);
  else invalidate_upward(r.first ? r.first : r.start_box);
  caret_box = r.end_box;
  caret_node = r.last;
  if (out) *out = r;
  return true;
}
