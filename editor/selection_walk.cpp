/*
 * Turns the editor's block selection into a shape and a list of sibling ranges. The start and end
 * boxes choose the shape; within a line an end node marks the place just after it, and null the
 * front of the line. Ends that fit no shape leave kWalkNone and no ranges.
 */
#include "editor/selection_walk.h"

namespace {
ceq* last_child(const ceq* n) { return n ? last_sibling(n->child) : nullptr; }
}  // namespace

selection_walk walk_selection(const ceqn_editor_state& ed) {
  selection_walk w;
  if (!ed.block_mode) return w;
  if (ed.is_object_selection()) {
    w.shape = kWalkObject;
    w.object = ed.caret_node;
    w.box = ed.caret_node->parent;
    return w;
  }
  ceq* sb = ed.sel_start_box;
  ceq* eb = ed.sel_end_box;
  if (!sb || !eb) return w;
  if (sb->kind == kNodeMultibox) {
    w.shape = kWalkMultibox;
    w.box = sb;
    for (ceq* line = sb->child; line; line = line->next) w.ranges.push_back({line, line->child, last_child(line)});
    return w;
  }
  if (sb != eb) {
    if (!sb->parent || sb->parent != eb->parent || sb->parent->kind != kNodeMultibox) return w;
    // The ends may come in either order, so they are first sorted by line.
    const bool start_upper = sibling_index(sb) < sibling_index(eb);
    ceq* upper = start_upper ? sb : eb;
    ceq* lower = start_upper ? eb : sb;
    ceq* upper_node = start_upper ? ed.sel_start_node : ed.sel_end_node;
    ceq* lower_node = start_upper ? ed.sel_end_node : ed.sel_start_node;
    w.shape = kWalkLines;
    w.box = sb->parent;
    ceq* first = upper_node ? upper_node->next : upper->child;
    w.ranges.push_back({upper, first, first ? last_child(upper) : nullptr});
    for (ceq* line = upper->next; line && line != lower; line = line->next)
      w.ranges.push_back({line, line->child, last_child(line)});
    w.ranges.push_back({lower, lower_node ? lower->child : nullptr, lower_node});
    return w;
  }
  w.shape = kWalkBox;
  w.box = sb;
  ceq* a = ed.sel_start_node;
  ceq* b = ed.sel_end_node;
  if (!a && !b) {
    // Two null ends stand for the whole box here, not for an empty run at its front.
    w.whole_box = true;
    w.ranges.push_back({sb, sb->child, last_child(sb)});
    return w;
  }
  const bool a_first = sibling_index(a) <= sibling_index(b);
  ceq* earlier = a_first ? a : b;
  ceq* later = a_first ? b : a;
  if (earlier == later || !later || later->parent != sb) {
    w.ranges.push_back({sb, nullptr, nullptr});
    return w;
  }
  // The earlier node is left out and the later one kept: in a row a b c d, ends a and c give b to
  // c.
  w.ranges.push_back({sb, earlier ? earlier->next : sb->child, later});
  return w;
}
