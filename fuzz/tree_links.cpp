// The tree's link check (tree_links.h).
#include "tree_links.h"

#include "core/ceq.h"
#include "core/editorstate.h"

#include <string>
#include <utility>
#include <vector>

namespace tree_links {
namespace {

std::string describe(const ceq* n) {
  return " (node " + std::to_string(n->serial) + ", kind " + std::to_string(n->kind) + ", id " +
         std::to_string(n->id) + ")";
}

class Walk {
 public:
  explicit Walk(const ceqn_editor_state& ed)
      : wanted_{ed.caret_box,     ed.caret_node,  ed.anchor_box,     ed.anchor_node,
                ed.sel_start_box, ed.sel_end_box, ed.sel_start_node, ed.sel_end_node} {}

  // Walks the tree from `root`; false, with the fault, at the first broken
  // link. Each node is looked at once, and every step follows a link that
  // was checked first, so that a broken tree cannot make the walk loop.
  bool tree(const ceq* root) {
    if (root->parent || root->prev || root->next) return bad("the root has a parent or siblings", root);
    meet(root);
    if (root->child) todo_.push_back({root->child, root, true});
    if (!node(root)) return false;
    while (!todo_.empty()) {
      const Run r = todo_.back();
      todo_.pop_back();
      if (!run(r)) return false;
    }
    return true;
  }

  // Whether the walk met `p` in the tree (null counts as met).
  bool met(const ceq* p) const {
    if (!p) return true;
    for (int i = 0; i < kWanted; ++i)
      if (wanted_[i] == p) return met_[i];
    return false;
  }

  std::string fault;

 private:
  struct Run {
    const ceq* first;
    const ceq* parent;
    bool editable;  // a phantom's content is not: no caret may stand there
  };

  bool bad(const char* what, const ceq* n) {
    fault = what + describe(n);
    return false;
  }

  void meet(const ceq* n) {
    for (int i = 0; i < kWanted; ++i)
      if (wanted_[i] == n) met_[i] = true;
  }

  bool run(const Run& r) {
    if (r.first->prev) return bad("the first node of a run has a previous sibling", r.first);
    for (const ceq* c = r.first; c; c = c->next) {
      if (r.editable) meet(c);
      if (c->parent != r.parent) return bad("a node's parent link does not name the node that holds it", c);
      if (c->next && c->next->prev != c) return bad("a node's next sibling does not point back to it", c);
      if (c->child) todo_.push_back({c->child, c, r.editable});
      if (!node(c)) return false;
    }
    return true;
  }

  // What hangs off a node's record: accents, a phantom's content.
  bool node(const ceq* n) {
    if (const auto* ph = node_info<cinfo_phantom>(n)) {
      const ceq* content = ph->content;
      if (content) {
        if (content->prev || content->next) return bad("a phantom's content has siblings", n);
        if (content->child) todo_.push_back({content->child, content, false});
      }
    }
    if (n->kind == kNodeChar) return accents(n);
    return true;
  }

  // A character's accents: one list of all of them through next_attached
  // (without a cycle), and per position a run of siblings; each accent in
  // exactly one of the runs, all naming the character as parent.
  bool accents(const ceq* chr) {
    const auto* ci = node_info<cinfo_char>(chr);
    if (!ci) return true;
    int listed = 0;
    for (const ceq *a = ci->attached, *fast = ci->attached; a; a = a->next_attached) {
      if (fast && fast->next_attached) {
        fast = fast->next_attached->next_attached;
        if (fast == a->next_attached) return bad("a character's list of accents runs in a cycle", chr);
      }
      if (a->kind != kNodeAccent || a->parent != chr) return bad("a character's accent does not name it as parent", a);
      meet(a);  // an accent chosen alone is a selection
      ++listed;
    }
    int slotted = 0;
    for (int position = 0; position < kAccentPositions; ++position) {
      const ceq* first = ci->position_slots[position];
      if (first && first->prev) return bad("the first accent at a position has a previous sibling", first);
      for (const ceq* a = first; a; a = a->next) {
        if (a->parent != chr) return bad("an accent at a position does not name its character", a);
        if (a->next && a->next->prev != a) return bad("an accent's next sibling does not point back to it", a);
        ++slotted;
      }
    }
    if (slotted != listed) return bad("a character's accents by position and its list of accents differ", chr);
    return true;
  }

  static constexpr int kWanted = 8;
  const ceq* wanted_[kWanted];
  bool met_[kWanted] = {};
  std::vector<Run> todo_;
};

}  // namespace

std::string fault(const ceqn_editor_state& ed) {
  if (!ed.root) return "the document has no root";
  Walk walk(ed);
  if (!walk.tree(ed.root)) return walk.fault;
  const std::pair<const char*, const ceq*> fields[] = {
      {"caret box", ed.caret_box},          {"node before the caret", ed.caret_node},
      {"anchor box", ed.anchor_box},        {"anchor node", ed.anchor_node},
      {"selection start box", ed.sel_start_box}, {"selection end box", ed.sel_end_box},
      {"selection start node", ed.sel_start_node}, {"selection end node", ed.sel_end_node},
  };
  for (const auto& [name, p] : fields)
    if (!walk.met(p)) return std::string("the ") + name + " points outside the tree";
  // A position is a box and the node of that box after which it stands.
  if (ed.caret_node && ed.caret_node->parent != ed.caret_box && !ed.is_object_selection())
    return "the node before the caret is not in the caret's box";
  if (ed.anchor_node && ed.anchor_node->parent != ed.anchor_box) return "the anchor node is not in the anchor box";
  if (!ed.block_mode) {
    if (!ed.caret_box || ed.caret_box->kind != kNodeBox) return "the caret stands in no box";
    return {};
  }
  if (!ed.sel_start_box || !ed.sel_end_box) return "a block selection without its boxes";
  if ((ed.sel_start_node && ed.sel_start_node->parent != ed.sel_start_box) ||
      (ed.sel_end_node && ed.sel_end_node->parent != ed.sel_end_box))
    return "a node of the selection is not in the selection's box";
  return {};
}

}  // namespace tree_links
