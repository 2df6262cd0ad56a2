// Caret movement through the tree, collapsing and extending the block
// selection, the caret rectangle and column, and scrolling the caret into
// view. Nothing here changes the tree.
#include "editor/editor.h"
#include "core/ceq.h"
#include "editor/delete_actions.h"
#include "platform/appsettings.h"

#include <algorithm>

namespace {

// These tests accept null, so callers can pass a prev, next or parent pointer without checking it
// first.
bool is_template(const ceq* n) { return n && n->kind == kNodeTemplate; }
bool is_box(const ceq* n) { return n && n->kind == kNodeBox; }
bool is_multibox(const ceq* n) { return n && n->kind == kNodeMultibox; }
bool is_rowbox(const ceq* n) { return n && n->kind == kNodeRowbox; }
bool is_matrix(const ceq* n) { return is_template(n) && n->id == kTemplateMatrix; }

ceq* last_child(const ceq* n) { return n ? last_sibling(n->child) : nullptr; }

// The search starts with the node itself and stays among its siblings: a template nested in one of
// them is not found.
ceq* find_template_backward(ceq* node) {
  for (; node; node = node->prev)
    if (is_template(node)) return node;
  return nullptr;
}

ceq* find_template_forward(ceq* node) {
  for (; node; node = node->next)
    if (is_template(node)) return node;
  return nullptr;
}

// Templates are passed by, but multi-line boxes and columns are entered from their last child.
// Going backward therefore yields the last line of a multi-line box, where the forward search
// yields the first.
ceq* find_box_backward(ceq* node) {
  for (; node; node = node->prev) {
    if (is_box(node)) return node;
    if (is_multibox(node) || is_rowbox(node))
      if (ceq* b = find_box_backward(last_child(node))) return b;
  }
  return nullptr;
}

ceq* find_box_forward(ceq* node) {
  for (; node; node = node->next) {
    if (is_box(node)) return node;
    if (is_multibox(node) || is_rowbox(node))
      if (ceq* b = find_box_forward(node->child)) return b;
  }
  return nullptr;
}

// The cell of the same index in a neighbouring column, or null.
ceq* cell_at(ceq* column, int index) {
  if (!is_rowbox(column)) return nullptr;
  ceq* c = column->child;
  // A column with fewer cells than the index runs the loop off its end, and null comes back.
  for (int i = 0; c && i < index; ++i) c = c->next;
  return c;
}

int index_in_run(const ceq* n) {
  int i = 0;
  for (const ceq* p = n ? n->prev : nullptr; p; p = p->prev) ++i;
  return i;
}

int32_t vcenter(const ceq* n) { return n->box.top + n->box.height() / 2; }

// The caret beside `n` in the box that holds it, after `n` or before it;
// where no box holds `n` (or `n` is null) the caret stays.
void caret_beside(ceqn_editor& e, ceq* n, bool after) {
  if (!n || !is_box(n->parent)) return;
  e.caret_box = n->parent;
  // With no node before n, prev is null, which is the caret position at the start of the box.
  e.caret_node = after ? n : n->prev;
}

}  // namespace

// The caret stands directly after caret_node, and a null caret_node puts it at the start of
// caret_box. In a box holding a and b, null is before a, a is between the two and b is at the end.
// The other caret methods here rely on this.
ceq* ceqn_editor::node_after_caret() const {
  if (!caret_box) return nullptr;
  return caret_node ? caret_node->next : caret_box->child;
}

void ceqn_editor::caret_to_box_start() {
  // During a block selection the caret may move only while the selection is being extended. The
  // movement methods below repeat this guard.
  if (!caret_box || (block_mode && !extending)) return;
  caret_node = nullptr;
}

void ceqn_editor::caret_to_box_end() {
  if (!caret_box || (block_mode && !extending)) return;
  caret_node = last_child(caret_box);
}

// A cell of a matrix column gets the caret: a multi-line cell on its first or
// last line, at the start or the end.
void ceqn_editor::enter_cell(ceq* cell, bool at_end, bool multi_first_line) {
  if (!cell) return;
  if (is_multibox(cell)) {
    ceq* line = multi_first_line ? cell->child : last_child(cell);
    // A multi-line cell without a box at that end leaves the caret untouched, since caret_box and
    // caret_node are written only once the target is known.
    if (!is_box(line)) return;
    cell = line;
  }
  if (!is_box(cell)) return;
  caret_box = cell;
  caret_node = at_end ? last_child(cell) : nullptr;
}

void ceqn_editor::step_left() {
  if (!caret_box || (block_mode && !extending)) return;
  if (caret_node && !is_template(caret_node)) {
    caret_node = caret_node->prev;
    return;
  }
  if (caret_node) {
    ceq* t = caret_node;
    // A matrix is searched from its last child and other templates from their first, so moving
    // left into a matrix starts at the far side, while in other templates it starts at the same
    // child as moving right does. Either way the caret lands at the end of the slot.
    ceq* from = is_matrix(t) ? last_child(t) : t->child;
    ceq* slot = find_first_slot(from);
    if (slot) {
      caret_box = slot;
      caret_node = last_child(slot);
    } else {
      // A template without slots is stepped over: staying put would leave
      // the caret stuck before it for good.
      caret_node = t->prev;
    }
    return;
  }
  step_out_sideways(false);
}

void ceqn_editor::step_right() {
  if (!caret_box || (block_mode && !extending)) return;
  if (ceq* after = node_after_caret()) {
    if (!is_template(after)) {
      caret_node = after;
      return;
    }
    if (ceq* slot = find_first_slot(after->child)) {
      caret_box = slot;
      caret_node = nullptr;
    } else {
      caret_node = after;  // stepped over, as by Left
    }
    return;
  }
  step_out_sideways(true);
}

// Called with the caret already at the end of its box in the direction of travel. A box without a
// parent has nowhere to go, and the caret stays.
void ceqn_editor::step_out_sideways(bool right) {
  ceq* parent = caret_box->parent;
  if (!parent) return;
  if (is_multibox(parent)) {
    if (ceq* line = right ? caret_box->next : caret_box->prev; is_box(line)) {
      caret_box = line;
      caret_node = right ? nullptr : last_child(line);
    } else {
      caret_beside(*this, enclosing_template(parent), right);
    }
    return;
  }
  if (is_rowbox(parent)) {
    ceq* column = right ? parent->next : parent->prev;
    // Rows are matched by index: from the second cell of a column (index 1), Right goes to the
    // start of the second cell of the next column, and Left to the end of the one before, on its
    // last line if it has several. If that column is shorter, enter_cell gets null and nothing
    // moves. While extending, the whole matrix is left instead.
    if (!extending && is_rowbox(column))
      enter_cell(cell_at(column, index_in_run(caret_box)), !right, right);
    else
      caret_beside(*this, parent->parent, right);
    return;
  }
  // The template's other slots are not visited on the way out; the vertical and tab moves reach
  // those.
  if (is_template(parent)) caret_beside(*this, parent, right);
}

// Unlike step_left, this passes a template as a single node and never goes into its slots.
void ceqn_editor::step_left_over() {
  if (!caret_box || (block_mode && !extending)) return;
  if (caret_node) {
    caret_node = caret_node->prev;
    return;
  }
  step_over_box_end(false);
}

void ceqn_editor::step_right_over() {
  if (!caret_box || (block_mode && !extending)) return;
  if (ceq* after = node_after_caret()) {
    caret_node = after;
    return;
  }
  step_over_box_end(true);
}

void ceqn_editor::step_over_box_end(bool right) {
  ceq* parent = caret_box->parent;
  if (is_multibox(parent)) {
    if (is_box(right ? caret_box->next : caret_box->prev)) {
      // The caret is at the end of its box here, so the step goes straight to step_out_sideways
      // and lands on the neighbouring line.
      right ? step_right() : step_left();
      return;
    }
    // The lines of a top-level multi-line box have nothing around them to step out to.
    if (!parent->parent) return;
  }
  caret_beside(*this, enclosing_template(caret_box), right);
}

// x is an absolute position, while the child boxes are relative, hence the base offset added
// below.
void ceqn_editor::place_caret_at_column(ceq* box, int32_t x) {
  if (!is_box(box)) return;
  caret_box = box;
  caret_node = nullptr;
  if (!box->child) return;
  myrect abs, ext;
  get_absolute_box(box->child, &abs, &ext);
  if (abs.left >= x) return;
  // Children share their parent's coordinates: one offset serves them all.
  myrect base, base_ext;
  get_absolute_box(box, &base, &base_ext);
  // The first child whose right edge reaches x wins, with no rounding to the nearer edge. With the
  // box at 100 and right edges at 20 and 50, x = 130 passes 120 and stops at 150, so the caret
  // goes after the second child. If none reaches x, caret_node is left on the last child.
  for (ceq* c = box->child; c; c = c->next) {
    caret_node = c;
    if (base.left + c->box.right >= x) return;
  }
}

// For a slot of several lines the caller must pass the multi-line box, not the line, because the
// parent has to be the template itself.
ceq* ceqn_editor::box_above(ceq* box) {
  if (!box || !is_template(box->parent)) return nullptr;
  const int32_t centre = vcenter(box);
  for (ceq* c = box->parent->child; c; c = c->next) {
    if (!is_box(c) && !is_multibox(c)) continue;
    // The first match in tree order is taken, not the nearest: with centres 10, 40 and 70 in that
    // order, going up from 70 gives 10. A box with the same centre does not count as above. A
    // multi-line slot is entered on its last line.
    if (vcenter(c) < centre) return is_multibox(c) ? last_child(c) : c;
  }
  return nullptr;
}

ceq* ceqn_editor::box_below(ceq* box) {
  if (!box || !is_template(box->parent)) return nullptr;
  const int32_t centre = vcenter(box);
  for (ceq* c = box->parent->child; c; c = c->next) {
    if (!is_box(c) && !is_multibox(c)) continue;
    if (vcenter(c) > centre) return is_multibox(c) ? c->child : c;
  }
  return nullptr;
}

// A null cell means the column has ended (or that the caller wants to leave it): the caret then
// goes before the matrix when moving up and after it when moving down.
void ceqn_editor::step_to_cell(ceq* cell, ceq* row, int32_t x, bool down) {
  if (is_multibox(cell)) cell = down ? cell->child : last_child(cell);
  if (is_box(cell)) {
    place_caret_at_column(cell, x);
    return;
  }
  caret_beside(*this, row->parent, down);
}

// The new slot is entered at its start, whatever column the caret had. With no slot in that
// direction, the caret leaves the template, before it for up and after it for down.
void ceqn_editor::leave_template_box(ceq* box, bool down) {
  if (ceq* next = down ? box_below(box) : box_above(box)) {
    if (is_box(next)) caret_box = next, caret_node = nullptr;
  } else {
    caret_beside(*this, box->parent, down);
  }
}

void ceqn_editor::step_in_template(bool down) {
  // While extending, a sibling slot must not be entered: for an anchor in the slot being left,
  // extend_selection would find no ancestor of it there and would drop the selection. The sideways
  // move leads out of the template instead.
  if (!extending) {
    if (ceq* next = down ? box_below(caret_box) : box_above(caret_box); is_box(next)) {
      caret_box = next;
      caret_node = nullptr;
      return;
    }
  }
  down ? move_right() : move_left();
}

void ceqn_editor::move_caret_up(int32_t x) {
  if (!caret_box || (block_mode && !extending)) return;
  ceq* parent = caret_box->parent;
  if (is_multibox(parent)) {
    if (is_box(caret_box->prev)) {
      place_caret_at_column(caret_box->prev, x);
      return;
    }
    if (extending) {
      move_left();
      return;
    }
    ceq* outer = parent->parent;
    if (!outer) return;
    if (is_rowbox(outer)) {
      ceq* cell = parent->prev;
      if (is_multibox(cell)) cell = last_child(cell);
      if (is_box(cell)) place_caret_at_column(cell, x);
      return;
    }
    if (is_template(outer)) {
      leave_template_box(parent, false);
      return;
    }
    move_left();
    return;
  }
  if (is_rowbox(parent)) {
    // Passing null while extending makes step_to_cell leave the matrix, so the selection can take
    // it in as a whole.
    step_to_cell(extending ? nullptr : caret_box->prev, parent, x, false);
    return;
  }
  if (is_template(parent)) {
    step_in_template(false);
    return;
  }
  // In a single-line root, Up acts as a move to the start of the line: step_left then finds no
  // parent and changes nothing. Down does the same with the end.
  caret_node = nullptr;
  step_left();
}

void ceqn_editor::move_caret_down(int32_t x) {
  if (!caret_box || (block_mode && !extending)) return;
  ceq* parent = caret_box->parent;
  if (is_multibox(parent)) {
    if (is_box(caret_box->next)) {
      place_caret_at_column(caret_box->next, x);
      return;
    }
    if (extending) {
      move_right();
      return;
    }
    ceq* outer = parent->parent;
    if (is_rowbox(outer)) {
      step_to_cell(parent->next, outer, x, true);
      return;
    }
    if (is_template(outer)) leave_template_box(parent, true);
    return;
  }
  if (is_rowbox(parent)) {
    step_to_cell(caret_box->next, parent, x, true);
    return;
  }
  if (is_template(parent)) {
    step_in_template(true);
    return;
  }
  caret_node = last_child(caret_box);
  step_right();
}

void ceqn_editor::tab_move() {
  if (!caret_box || (block_mode && !extending)) return;
  ceq* start = nullptr;
  if (caret_node) {
    // At the end of a box that has no parent, Tab wraps round to its start.
    if (!caret_box->parent && !caret_node->next) {
      caret_node = nullptr;
      return;
    }
    start = caret_node->next;
  } else if (caret_box->child) {
    // From the start of a box, Tab goes to its first template, or to the end of the box when it
    // has none; only the next Tab then leaves the box.
    start = find_template_forward(caret_box->child);
    if (!start) {
      caret_node = last_child(caret_box);
      return;
    }
  }
  // The Western slot order applies whenever a node stands before the caret
  // (wherever in the box) or the box is empty; it then replaces the search
  // from the node after the caret.
  if ((caret_node || !caret_box->child) && qv::app_settings().western == 1) {
    ceq* t = caret_box->parent;
    ceq* after = caret_box->next;
    const bool adjusted =
        is_template(t) && (t->id == kTemplateVerticalFraction || t->id == kTemplateScriptVerticalFraction ||
                           t->id == kTemplateArrowUnderOverBox || t->id == kTemplateRdivisionQuotient);
    auto is_bar = [](const ceq* n) {
      if (!n || n->kind != kNodeVariable) return false;
      switch (n->id) {
        case kVariableHorizontalLine: case kVariableLeftarrow: case kVariableRightarrow:
        case kVariableLeftrightarrow: case kVariableRdivision: case kVariableSrightLleftArrows:
        case kVariableLrightSleftArrows: case kVariableLrightLleftArrows: case kVariableSrightLleftHarpoons:
        case kVariableLrightSleftHarpoons: case kVariableLrightLleftHarpoons: return true;
        default: return false;
      }
    };
    const bool last_box_of_buildrel = is_template(t) && t->id == kTemplateBuildrel && !find_box_forward(after);
    // With children A, B and a bar in tree order, Tab goes from B back to A here. From A, the
    // branch below moves on as if from the end of B, so B is not visited twice.
    if ((adjusted && is_bar(after)) || last_box_of_buildrel) {
      if (is_box(caret_box->prev)) {
        const bool was_empty = !caret_box->child;
        caret_box = caret_box->prev;
        caret_node = was_empty ? last_child(caret_box) : nullptr;
        return;
      }
    } else if ((adjusted || (is_template(t) && t->id == kTemplateBuildrel)) && is_box(after)) {
      // The box visited second: go on as if the caret stood at the end of
      // the box that was visited first.
      caret_box = after;
      caret_node = last_child(after);
      // The old start belongs to the box just left. Kept, it would make next_slot search that box
      // while caret_box already names another.
      start = nullptr;
    }
  }
  next_slot(start);
  // The slot found may itself be a multi-line box, whereas the caret has to stand in one of its
  // lines.
  if (is_multibox(caret_box)) {
    caret_box = caret_box->child;
    caret_node = nullptr;
  }
}

// Tries in turn the first template from start on, the next box among the siblings, the next cell,
// the next column, and last the place after the enclosing template. A non-null start ends the
// search within the current box: if that template has no slot, the caret goes to the end of the
// box.
void ceqn_editor::next_slot(ceq* start) {
  if (start) {
    if (ceq* t = find_template_forward(start)) {
      if (ceq* slot = find_first_slot(t->child)) {
        caret_box = slot;
        caret_node = nullptr;
        return;
      }
    }
    caret_node = last_child(caret_box);
    return;
  }
  if (ceq* b = find_box_forward(caret_box->next)) {
    caret_box = b;
    caret_node = nullptr;
    return;
  }
  ceq* parent = caret_box->parent;
  if (!parent) {
    caret_node = last_child(caret_box);
    return;
  }
  // On the last line of a top-level multi-line box, Tab wraps to the first line.
  if (is_multibox(parent) && !parent->parent) {
    caret_box = parent->child;
    caret_node = nullptr;
    return;
  }
  // A line inside a multi-line cell is replaced by that cell, so that the steps below look at the
  // column's cells and not at the lines.
  ceq* cell = is_multibox(parent) && is_rowbox(parent->parent) ? parent : caret_box;
  ceq* column = cell->parent;
  if (is_rowbox(column)) {
    if (cell->next) {
      enter_cell(cell->next, false, true);
      return;
    }
    // The order runs down each column: in a matrix of two by two, the bottom cell of the first
    // column is followed by the top cell of the second, and the bottom cell of the second by the
    // place after the matrix.
    if (is_rowbox(column->next)) {
      // A multi-line cell of a single-line column opens on its last line.
      enter_cell(column->next->child, false, cell != caret_box);
      return;
    }
  }
  caret_beside(*this, enclosing_template(parent), true);
}

void ceqn_editor::backtab_move() {
  if (!caret_box || (block_mode && !extending)) return;
  previous_slot();
  if (is_multibox(caret_box)) {
    caret_box = last_child(caret_box);
    caret_node = last_child(caret_box);
  }
}

// Mirrors next_slot, entering each slot at its end. With no template before the caret, it first
// goes to the start of its own box, and only the next call leaves that box.
void ceqn_editor::previous_slot() {
  if (caret_node) {
    if (ceq* t = find_template_backward(caret_node)) {
      if (ceq* slot = find_last_slot(t->child)) {
        caret_box = slot;
        caret_node = last_child(slot);
        return;
      }
    }
    caret_node = nullptr;
    return;
  }
  if (ceq* b = find_box_backward(caret_box->prev)) {
    caret_box = b;
    caret_node = last_child(b);
    return;
  }
  ceq* parent = caret_box->parent;
  if (!parent) {
    // The counterpart of the wrap in tab_move: from the start of a parentless box to its end.
    caret_node = last_child(caret_box);
    return;
  }
  if (is_multibox(parent) && !parent->parent) {
    caret_box = last_child(parent);
    caret_node = last_child(caret_box);
    return;
  }
  ceq* cell = is_multibox(parent) && is_rowbox(parent->parent) ? parent : caret_box;
  ceq* column = cell->parent;
  if (is_rowbox(column)) {
    if (cell->prev) {
      enter_cell(cell->prev, true, false);
      return;
    }
    if (is_rowbox(column->prev)) {
      // Going back over a column border lands in the last cell of the previous column, on its last
      // line.
      enter_cell(last_child(column->prev), true, false);
      return;
    }
  }
  caret_beside(*this, enclosing_template(parent), false);
}

void ceqn_editor::caret_to_top() {
  if (!root || (block_mode && !extending)) return;
  caret_box = is_multibox(root) ? root->child : root;
  caret_node = nullptr;
}

void ceqn_editor::caret_to_bottom() {
  if (!root || (block_mode && !extending)) return;
  caret_box = is_multibox(root) ? last_child(root) : root;
  caret_node = last_child(caret_box);
}

// The ends of a selection are ordered by their places in the run (and the
// lines by theirs), which is the order in which the line lays them out.
void ceqn_editor::collapse_selection_left() {
  // A caret_node held by a template or a character is a part of that node, not a member of a box
  // run. The caret goes before the owner, in the box that holds it. Only the caret fields are set
  // here; block_mode and the selection ends keep their values.
  if (caret_node && caret_node->parent &&
      (caret_node->parent->kind == kNodeTemplate || caret_node->parent->kind == kNodeChar)) {
    ceq* owner = caret_node->parent;
    if (owner->parent) {
      caret_box = owner->parent;
      caret_node = owner->prev;
      return;
    }
  }
  if (is_multibox(sel_end_box)) {
    caret_box = sel_end_box->child;
    caret_node = nullptr;
    return;
  }
  if (!sel_start_box || !sel_end_box) return;
  if (sel_start_box == sel_end_box) {
    caret_box = sel_start_box;
    // A null end is the start of the box and so is the leftmost place there is. With nodes a, b
    // and c selected from null to b, the caret goes before a.
    if (!sel_start_node || !sel_end_node)
      caret_node = nullptr;
    else
      caret_node = run_precedes(sel_end_node, sel_start_node) ? sel_end_node : sel_start_node;
    return;
  }
  // Across lines the node pointers cannot be compared, being in different runs, so the order of
  // the lines decides.
  const bool start_upper = run_precedes(sel_start_box, sel_end_box);
  caret_box = start_upper ? sel_start_box : sel_end_box;
  caret_node = start_upper ? sel_start_node : sel_end_node;
}

void ceqn_editor::collapse_selection_right() {
  if (caret_node && caret_node->parent &&
      (caret_node->parent->kind == kNodeTemplate || caret_node->parent->kind == kNodeChar)) {
    ceq* owner = caret_node->parent;
    if (owner->parent) {
      caret_box = owner->parent;
      caret_node = owner;
      return;
    }
  }
  if (is_multibox(sel_end_box)) {
    caret_box = last_child(sel_end_box);
    caret_node = last_child(caret_box);
    return;
  }
  if (!sel_start_box || !sel_end_box) return;
  if (sel_start_box == sel_end_box) {
    caret_box = sel_start_box;
    // Null marks the box start, so the other end is the right one: from null to b, the caret goes
    // after b. When both are null, the caret goes to the end of the box.
    if (!sel_start_node && !sel_end_node)
      caret_node = last_child(sel_start_box);
    else if (!sel_start_node)
      caret_node = sel_end_node;
    else if (!sel_end_node)
      caret_node = sel_start_node;
    else
      caret_node = run_precedes(sel_start_node, sel_end_node) ? sel_end_node : sel_start_node;
    return;
  }
  const bool start_lower = run_precedes(sel_end_box, sel_start_box);
  caret_box = start_lower ? sel_start_box : sel_end_box;
  caret_node = start_lower ? sel_start_node : sel_end_node;
}

bool ceqn_editor::select_all_nodes() {
  // An empty root is refused before any selection field is touched.
  if (!root || !root->child) return false;
  ceq* first = is_multibox(root) ? root->child : root;
  sel_start_box = first;
  sel_end_box = last_sibling(first);
  sel_start_node = nullptr;
  sel_end_node = last_child(sel_end_box);
  caret_box = first;
  caret_node = nullptr;
  block_mode = 1;
  anchor_at_selection_start();
  return true;
}

// Rebuilds the selection from the anchor to the caret after a move. The end follows the caret
// exactly, while the start may have to climb out of nested slots to reach the caret's level.
void ceqn_editor::extend_selection() {
  if (!caret_box) return;
  const bool anchor_node_was_null = anchor_node == nullptr;
  if (!anchor_box) anchor_box = caret_box;
  sel_end_box = caret_box;
  sel_end_node = caret_node;
  bool ok = true;
  if (caret_box == anchor_box && !anchor_box->child) {
    ok = false;
  } else if (caret_box != anchor_box && is_multibox(caret_box->parent) &&
             anchor_box->parent == caret_box->parent) {
    sel_start_box = anchor_box;
    sel_start_node = anchor_node;
  } else {
    // An anchor in an empty box has no node to climb from, so the box's parent takes its place.
    ceq* n = anchor_node ? anchor_node : (anchor_box->child ? anchor_box->child : anchor_box->parent);
    ceq* lines = is_multibox(caret_box->parent) ? caret_box->parent : nullptr;
    // Climbs until n lies directly in the caret's box or in a line of the same multi-line box. If
    // the anchor is in a fraction and the caret has moved out to the left of it, n becomes the
    // fraction itself, and the selection covers all of it.
    while (n && n->parent != caret_box && !(lines && n->parent && n->parent->parent == lines))
      n = n->parent;
    // The climb ran out: the caret is in a box that does not contain the anchor, and no common run
    // exists to select.
    if (!n || !n->parent) {
      ok = false;
    } else {
      sel_start_box = n->parent;
      // The null must survive, since a start node means the place after it. With the anchor at the
      // start and the caret after the first node a, n is a; stored, it would equal the caret and
      // the selection would vanish.
      sel_start_node = (sel_start_box == anchor_box && anchor_node_was_null) ? nullptr : n;
    }
  }
  // A caret back at the start of the selection encloses nothing, so the selection ends and the
  // anchor is forgotten.
  if (ok && (sel_start_box != caret_box || sel_start_node != caret_node)) {
    block_mode = 1;
    return;
  }
  anchor_box = anchor_node = nullptr;
  extending = 0;
  block_mode = 0;
  sel_start_box = sel_end_box = sel_start_node = sel_end_node = nullptr;
}

void ceqn_editor::update_caret_rect() {
  if (block_mode || !caret_box) return;
  get_absolute_box(caret_box, &caret_rect, &caret_extent);
  // caret_x is relative to the caret's box, while caret_rect is absolute.
  caret_x = caret_node ? caret_node->box.right : 0;
}

void ceqn_editor::remember_caret_x() {
  if (block_mode) return;
  // The sum is an absolute column, in the same terms as the x of place_caret_at_column. It uses
  // what update_caret_rect stored last, so that has to run first after a move.
  remembered_x = caret_x + caret_rect.left;
}

void ceqn_editor::scroll_caret_into_view() {
  if (!root) return;
  constexpr int32_t kMargin = 12;
  // In block mode the view follows the moving end of the selection.
  ceq* box = block_mode ? sel_end_box : caret_box;
  ceq* node = block_mode ? sel_end_node : caret_node;
  if (!box) return;
  myrect b, ext;
  get_absolute_box(box, &b, &ext);
  const int32_t cx = b.left + (node ? node->box.right : 0);
  const int32_t cy = b.top + (node ? node->box.top : 0);
  const int32_t w = view_rect.width();
  const int32_t h = view_rect.height();
  // The view scrolls over the picture area: the root's box, and what a
  // nudge took past it (left of or above the origin too).
  const myrect area = get_picture_area();
  int32_t sx = scroll_pos.x;
  int32_t sy = scroll_pos.y;
  if (box->box.right == root->box.right) {
    const int32_t r = area.right;
    // The caret is brought in with a margin: in a view 400 wide at scroll 0, a caret at 500 gives
    // 500 - 400 + 12 = 112, which puts it 12 units inside the right edge.
    if (cx <= sx) sx = std::max(cx - kMargin, area.left);
    else if (cx >= sx + w) sx = std::max(cx - w + kMargin, area.left);
    if (sx + w > r && w < area.width()) sx = r - w + kMargin;
    else if (w > area.width()) sx = area.left;
  } else {
    if (cx < sx) sx = std::max(cx - kMargin, area.left);
    else if (cx > sx + w) sx = std::max(cx - w + kMargin, area.left);
    if (area.width() < w) sx = area.left;
  }
  const int32_t bo = box->box.bottom;
  if (b.height() <= h && b.bottom < sy + h) {
    if (b.top <= sy) sy = std::max(cy - kMargin, area.top);
  } else {
    // Reached when the box is taller than the view or ends below it; its bottom is then shown with
    // the margin. With a view 300 high and a bottom at 450, the position becomes 162.
    sy = std::max(b.bottom - h + kMargin, area.top);
  }
  if (area.height() < h) sy = area.top;
  else if (sy + h > bo && h < bo) sy = bo - h + kMargin;
  scroll_pos.set(sx, sy);
}

void ceqn_editor::scroll_by(int32_t dx, int32_t dy) {
  if (!root) return;
  const int32_t w = view_rect.width(), h = view_rect.height();
  const myrect area = get_picture_area();
  // When the picture is narrower than the view, the limit falls back to the left edge of the area.
  const int32_t max_x = std::max(area.right - w, area.left);
  const int32_t max_y = std::max(area.bottom - h, area.top);
  int32_t sx = scroll_pos.x, sy = scroll_pos.y;
  // scroll_caret_into_view may leave the position past max_x by its margin. With an area ending at
  // 600 and a view of 400, max_x is 200; from 212, scrolling right stays at 212 instead of jumping
  // back to 200.
  if (dx > 0) sx = std::min(sx + dx, std::max(max_x, sx));
  else if (dx < 0) sx = std::max(sx + dx, area.left);
  if (dy > 0) sy = std::min(sy + dy, std::max(max_y, sy));
  else if (dy < 0) sy = std::max(sy + dy, area.top);
  scroll_pos.set(sx, sy);
}
