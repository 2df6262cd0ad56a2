/*
 * Builds, links, walks, measures and frees the nodes of a tree whose siblings form doubly linked
 * runs, with the parent's child pointing at the head. Some nodes hang from a node's info record
 * instead: accents, phantom content and matrix rules. new_ceq makes nodes, the insert, link and
 * unlink functions keep prev, next, parent and child in step, and delete_node_tree frees a node
 * with all it owns. Deleting does not mend the neighbours' links, so a node still in a run is
 * unlinked first. Many of the walks report their steps to qv::CountWork.
 */
#include "core/ceq.h"
#include "core/myvm.h"

#include "platform/appsettings.h"
#include "platform/workmeter.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <memory_resource>
#include <new>
#include <utility>
#include <vector>

namespace {
// The serial the next node gets. The constructor and init() each take one, so a node that init()
// runs on ends up with a later number than it was made with.
int32_t g_node_counter = 0;
}  // namespace

// Reads the counter without advancing it: a node made afterwards on the same thread has a serial
// no lower than the value returned.
int32_t ceq::next_serial() { return g_node_counter; }

// A node's records come and go with their nodes: they take the nodes'
// kept blocks rather than the general allocator's.
void* ceq_lazy_alloc(std::size_t n) { return myobj::operator new(n); }
void ceq_lazy_free(void* p, std::size_t n) noexcept { myobj::operator delete(p, n); }

ceq::ceq(int32_t kind_, int32_t id_, int32_t code_) : kind(kind_), id(id_), code(code_) {
  // The members' own initial values are the ones init() gives.
  flags = kCeqNew | kCeqForce;
  serial = g_node_counter++;
  qv::CountWork(1);
}

// Frees the record but not the child run; delete_node_tree does that before it deletes the node.
ceq::~ceq() { delete info; }

// Overwrites info and the links without freeing or unlinking, so the node must own no record and
// stand in no run when this is called.
void ceq::init() {
  kind = id = style = size_level = spacing_class = color = bkcolor = code = 0;
  info = nullptr;
  baseline = 0;
  laid_out = 0;
  glyph_look = 0;
  next = prev = parent = child = next_attached = nullptr;
  amount = 0.0f;
  flags = kCeqNew | kCeqForce;
  serial = g_node_counter++;
}

// Clears the formatting and marks the node as new again, leaving its kind, id, colours, links and
// record alone. Style bit 0x20 protects the style and the face: a style of 0x21 stays 0x21 and
// sets kCeqExplicitStyle, while 0x01 becomes 0.
void ceq::reset_attributes(int32_t level) {
  amount = 0.0f;
  size_level = level;
  spacing_class = 0;
  const bool fixed = (style & 0x20) != 0;
  if (!fixed) {
    style = 0;
    // A node that never stated a face has nothing to clear.
    if (glyph.made()) {
      glyph->face.clear();
      glyph->style = 0;
    }
  }
  flags &= ~(0x2u | 0x4u | 0x8u | 0x10u | 0x20u | 0x40u | kCeqLaidOut | kCeqDrawn | 0x10000u);
  flags |= kCeqNew | kCeqForce;
  if (fixed) flags |= kCeqExplicitStyle;
}

// Integrals at levels 3 and 4 answer 8 and 9; every other node answers its stored level.
int32_t ceq::effective_size_level() const {
  if (kind == kNodeIntegral && (size_level == 3 || size_level == 4)) return size_level + 5;
  return size_level;
}

namespace {
// Counts the nodes made through new_ceq on this thread; deleting a node does not lower it.
thread_local int64_t t_nodes_made = 0;
}  // namespace

ceq* new_ceq(int32_t kind, int32_t id, int32_t code) {
  ceq* n = new ceq(kind, id, code);
  ++t_nodes_made;
  return n;
}

ceq* new_ceq(int32_t kind, int32_t id, int32_t code, ceq_info* info) {
  // The record is owned from the first line, so it is freed if making the node throws; it is
  // released only once the node exists to take it.
  std::unique_ptr<ceq_info> owned(info);
  ceq* n = new ceq(kind, id, code);
  ++t_nodes_made;
  n->info = owned.release();
  return n;
}

int64_t ceq_nodes_made() { return t_nodes_made; }

ceq_info* get_node_info(const ceq* node) { return node ? node->info : nullptr; }

// constinit makes this ready before any dynamic initialisation runs, so start-up code can refer to
// it too.
constinit const cinfo_char g_no_char_record{};

// Makes the record on the first write. Null comes back for a null node or one that is not a
// character, so callers test the result.
cinfo_char* char_info_for_write(ceq* node) {
  if (!node || node->kind != kNodeChar) return nullptr;
  if (!node->info) node->info = new cinfo_char;
  return node_info<cinfo_char>(node);
}

void set_char_function(ceq* node, int32_t function_id) {
  const cinfo_char* ci = char_info(node);
  // Compares through the read-only view first, so that setting the value already in force does not
  // create a record.
  if (!ci || ci->function_id == function_id) return;
  char_info_for_write(node)->function_id = function_id;
}

ceq* first_sibling(ceq* node) {
  if (!node) return nullptr;
  size_t steps = 0;
  for (; node->prev; ++steps) node = node->prev;
  qv::CountWork(steps);
  return node;
}

ceq* new_box_node(int32_t id, int32_t level) {
  ceq* n = new_ceq(kNodeBox, id, 0, new cinfo_box);
  n->size_level = level;
  return n;
}

ceq* new_multibox_node(int32_t kind, int32_t line_align, int32_t align_extra) {
  auto* info = new cinfo_multibox;
  info->line_align = line_align;
  info->align_extra = align_extra;
  return new_ceq(kind, 0, 0, info);
}

ceq* last_sibling(ceq* node) {
  if (!node) return nullptr;
  size_t steps = 0;
  for (; node->next; ++steps) node = node->next;
  qv::CountWork(steps);
  return node;
}

// Counts the whole run from any member, itself included: two nodes before and three after give 6.
int count_run(const ceq* node) {
  if (!node) return 0;
  int n = 1;
  for (const ceq* p = node->prev; p; p = p->prev) ++n;
  for (const ceq* p = node->next; p; p = p->next) ++n;
  qv::CountWork(size_t(n));
  return n;
}

// Accepts any member of the run and rewinds to its head; a null run leaves the parent childless.
// The former children are neither freed nor unlinked, so the caller deals with them beforehand.
// The result is null in every case.
ceq* set_children(ceq* parent, ceq* run) {
  if (!parent) return nullptr;
  run = first_sibling(run);
  parent->child = run;
  size_t steps = 0;
  for (ceq* n = run; n; n = n->next, ++steps) n->parent = parent;
  qv::CountWork(steps);
  return nullptr;
}

// Both arguments may be any member of their runs; the head of the added run is returned. They must
// be different runs: joining a run to itself closes a ring, and the parent loop below would not
// end.
ceq* append_run(ceq* node, ceq* run) {
  if (!node || !run) return nullptr;
  run = first_sibling(run);
  ceq* last = last_sibling(node);
  last->next = run;
  run->prev = last;
  size_t steps = 0;
  for (ceq* n = run; n; n = n->next, ++steps) n->parent = node->parent;
  qv::CountWork(steps);
  return run;
}

// Puts the whole of run behind node and returns the node that used to follow, or null. With a-b,
// inserting x-y after a gives a-x-y-b and returns b.
ceq* insert_run_after(ceq* node, ceq* run) {
  if (!node || !run) return nullptr;
  ceq* first = first_sibling(run);
  ceq* last = last_sibling(run);
  ceq* after = node->next;
  node->next = first;
  first->prev = node;
  last->next = after;
  if (after) after->prev = last;
  // last->next already leads into the old tail, whose parents are right, so the loop stops there.
  for (ceq* n = first; n != after; n = n->next) n->parent = node->parent;
  return after;
}

// Puts the whole of run ahead of node. The result is what now stands before the inserted run: the
// earlier sibling, or the parent when node was the head.
ceq* insert_run_before(ceq* node, ceq* run) {
  if (!node || !run) return nullptr;
  ceq* first = first_sibling(run);
  ceq* last = last_sibling(run);
  ceq* before = node->prev;
  last->next = node;
  node->prev = last;
  first->prev = before;
  if (before) before->next = first;
  else if (node->parent) node->parent->child = first;
  for (ceq* n = first; n != node; n = n->next) n->parent = node->parent;
  return before ? before : node->parent;
}

// Takes one node out with its children still on it. It does not touch next_attached or the
// position slots, so accents leave through detach_last_accent.
ceq* unlink_node(ceq* node) {
  if (!node) return nullptr;
  // An accent has a parent without being in its child run. Testing child == node keeps the
  // parent's real children from being replaced by the accent's next sibling.
  if (node->prev) node->prev->next = node->next;
  else if (node->parent && node->parent->child == node) node->parent->child = node->next;
  if (node->next) node->next->prev = node->prev;
  node->next = node->prev = node->parent = nullptr;
  return node;
}

// The new multibox takes over the box's place among its siblings, and the box becomes its only
// child.
ceq* wrap_in_multibox(ceq* box, int32_t a, int32_t b) {
  if (!box || box->kind != kNodeBox) return nullptr;
  ceq* mb = new_multibox_node(kNodeMultibox, a, b);
  if (!mb) return nullptr;
  mb->size_level = box->effective_size_level();
  mb->parent = box->parent;
  mb->prev = box->prev;
  mb->next = box->next;
  if (box->prev) box->prev->next = mb;
  else if (box->parent && box->parent->child == box) box->parent->child = mb;
  if (box->next) box->next->prev = mb;
  box->next = box->prev = nullptr;
  box->parent = mb;
  mb->child = box;
  return mb;
}

// A box or multibox gives up its children and is deleted, so the caller's pointer to it is dead
// afterwards. A node of any other kind survives and moves in together with its whole run.
void fill_box_from(ceq* box, ceq* node) {
  if (!box || !node || box->kind != kNodeBox) return;
  if (node->kind == kNodeBox || node->kind == kNodeMultibox) {
    set_children(box, node->child);
    // The children now belong to box; left here, they would be freed along with the emptied node.
    node->child = nullptr;
    unlink_node(node);
    delete_node_tree(node);
    return;
  }
  set_children(box, node);
}

// Cuts first to last out as a run of its own with no parent. last must be first itself or come
// after it in the same run.
void unlink_run(ceq* first, ceq* last) {
  if (!first || !last) return;
  ceq* box = first->parent;
  ceq* before = first->prev;
  ceq* after = last->next;
  if (before) before->next = after;
  else if (box && box->child == first) box->child = after;
  if (after) after->prev = before;
  first->prev = nullptr;
  last->next = nullptr;
  // last->next was cleared above, so this ends at last and leaves the remaining siblings' parents
  // alone.
  for (ceq* n = first; n; n = n->next) n->parent = nullptr;
}

// Puts an already unlinked run behind before, or at the front of box when before is null.
void link_run(ceq* box, ceq* before, ceq* first, ceq* last) {
  if (!box || !first || !last) return;
  ceq* after = before ? before->next : box->child;
  if (before) before->next = first;
  else box->child = first;
  first->prev = before;
  last->next = after;
  if (after) after->prev = last;
  for (ceq* n = first; n; n = n->next) {
    n->parent = box;
    if (n == last) break;
  }
}

// Frees first and the siblings after it; those before it are not looked at, and nothing is mended
// in them.
void delete_run(ceq* first) {
  while (first) {
    ceq* next = first->next;
    first->next = first->prev = first->parent = nullptr;
    delete_node_tree(first);
    first = next;
  }
}

// A null a stands for the place before the first node, as in link_run, so it precedes any real
// node. Equal arguments give false, and so does a null b.
bool run_precedes(const ceq* a, const ceq* b) {
  if (a == b) return false;
  if (!a) return true;
  if (!b) return false;
  for (const ceq* n = a->next; n; n = n->next)
    if (n == b) return true;
  return false;
}

int32_t sibling_index(const ceq* node) {
  if (!node) return -1;
  int32_t i = 0;
  for (const ceq* p = node->prev; p; p = p->prev) ++i;
  return i;
}

// The node itself has depth 1 and its own siblings are left out; null gives 0. box_room is added
// to a box's own depth but not handed down: with a room of 2, a box holding one character gives
// max(1 + 2, 2) = 3.
int32_t nesting_depth(const ceq* node, int32_t box_room) {
  int32_t deepest = 0;
  // An entry marked `run` stands for its node and the siblings after it, so
  // the stack grows with the depth and the attachments on the way, never
  // with the length of a run.
  struct Entry {
    const ceq* n;
    int32_t depth;
    bool run;
  };
  // The stack of a common tree fits the room here; a deep one's goes on
  // to the heap.
  alignas(Entry) std::byte room[64 * sizeof(Entry)];
  std::pmr::monotonic_buffer_resource stack_room(room, sizeof room);
  std::pmr::vector<Entry> todo(&stack_room);
  // Takes the whole room in one piece. The monotonic resource does not reuse what a growing vector
  // leaves behind, so growing step by step would waste it.
  todo.reserve(64);
  if (node) todo.push_back({node, 1, false});
  while (!todo.empty()) {
    const Entry e = todo.back();
    todo.pop_back();
    const ceq* n = e.n;
    deepest = std::max(deepest, e.depth + (n->kind == kNodeBox ? box_room : 0));
    // Pushed before the child, hence popped after the child's subtree is done: one waiting sibling
    // for each level is enough.
    if (e.run && n->next) todo.push_back({n->next, e.depth, true});
    if (n->child) todo.push_back({n->child, e.depth + 1, true});
    // The loop already visits each attachment through next_attached. Marking them as runs would
    // also follow next and visit accents stacked in one slot twice.
    if (const auto* ci = char_info(n))
      for (const ceq* a = ci->attached; a; a = a->next_attached) todo.push_back({a, e.depth + 1, false});
    if (const auto* ph = node_info<cinfo_phantom>(n))
      if (ph->content) todo.push_back({ph->content, e.depth + 1, false});
  }
  return deepest;
}

// The replacement must be out of any run, as its links are simply overwritten. old comes out
// unlinked with its children, still for the caller to free. False means that nothing was changed.
bool replace_node(ceq* old, ceq* replacement) {
  if (!old || !replacement || old == replacement) return false;
  replacement->parent = old->parent;
  replacement->prev = old->prev;
  replacement->next = old->next;
  if (old->prev) old->prev->next = replacement;
  else if (old->parent && old->parent->child == old) old->parent->child = replacement;
  if (old->next) old->next->prev = replacement;
  old->parent = old->prev = old->next = nullptr;
  return true;
}

// Frees the node, its child run and the nodes its record owns, going down by recursion. Siblings
// are not freed.
void delete_node_tree(ceq* n) {
  if (!n) return;
  for (ceq* c = n->child; c;) {
    ceq* next = c->next;
    delete_node_tree(c);
    c = next;
  }
  n->child = nullptr;
  switch (n->kind) {
    case kNodeTemplate:
      if (n->id == kTemplateMatrix) {
        if (cinfo_matrix* m = node_info<cinfo_matrix>(n)) {
          // Every record that holds a rule owns it, whatever the counts say,
          // so that no rule outlives its matrix.
          for (cinfo_line* lines : {m->hlines, m->vlines}) {
            for (int i = 0; i < cinfo_matrix::kLines; ++i) {
              ceq* rule = lines[i].line;
              lines[i].line = nullptr;
              delete_node_tree(rule);
            }
          }
        }
      }
      break;
    case kNodeChar:
      if (cinfo_char* ci = node_info<cinfo_char>(n)) {
        ceq* first = ci->attached;
        ci->attached = nullptr;
        // The slots point at nodes that are also on the attached chain. Only the chain is used for
        // freeing, so that each accent is freed once.
        for (ceq*& slot : ci->position_slots) slot = nullptr;
        delete_attachments(first);
      }
      break;
    case kNodeVphantom:
    case kNodeHphantom:
      if (cinfo_phantom* ph = node_info<cinfo_phantom>(n)) {
        ceq* content = ph->content;
        ph->content = nullptr;
        delete_node_tree(content);
      }
      break;
    default:
      break;
  }
  delete n;
}

void unlink_and_delete_node(ceq* n) {
  if (!n) return;
  unlink_node(n);
  delete_node_tree(n);
}

// Returns the former children as a run without a parent, their sibling links intact, for the
// caller to link or free; null when there were none.
ceq* delete_node_keep_children(ceq* n) {
  if (!n) return nullptr;
  unlink_node(n);
  ceq* run = n->child;
  for (ceq* c = run; c; c = c->next) c->parent = nullptr;
  // Must come before the delete, which would otherwise free the run being returned.
  n->child = nullptr;
  delete_node_tree(n);
  return run;
}

ceq* find_enclosing_template(ceq* node, int32_t template_id) {
  return find_template_ancestor(node, &template_id, 1);
}

// Puts the accent on two lists: prev and next join those at one position, next_attached joins all
// of the character's accents in the order added. Adding p and q at one position and r at another
// gives p-q and r in the slots, and p, q, r on the chain. When an argument is refused, the accent
// stays with the caller.
void attach_accent(ceq* chr, ceq* accent, int32_t position) {
  if (!chr || !accent || position < kAccentLeft || position >= kAccentPositions) return;
  cinfo_char* ci = char_info_for_write(chr);
  if (!ci) return;
  ceq*& slot = ci->position_slots[position];
  if (!slot) {
    slot = accent;
  } else {
    ceq* last = last_sibling(slot);
    last->next = accent;
    accent->prev = last;
  }
  accent->parent = chr;
  if (!ci->attached) {
    ci->attached = accent;
  } else {
    ceq* a = ci->attached;
    while (a->next_attached) a = a->next_attached;
    a->next_attached = accent;
  }
}

// Follows next_attached and deletes each node with its record, without looking for children. The
// character's pointers to the chain must be cleared first.
void delete_attachments(ceq* first) {
  while (first) {
    ceq* next = first->next_attached;
    delete first;
    first = next;
  }
}

// Takes off the accent added last and hands it to the caller to own; null when there is none.
ceq* detach_last_accent(ceq* chr) {
  cinfo_char* ci = node_info<cinfo_char>(chr);
  if (!ci || !ci->attached) return nullptr;
  ceq* before = nullptr;
  ceq* last = ci->attached;
  while (last->next_attached) {
    before = last;
    last = last->next_attached;
  }
  auto cut_before_last = [&] {
    if (before) before->next_attached = nullptr;
    else ci->attached = nullptr;
  };
  // A prev means the accent is stacked on another in its slot, so the slot's head stays as it is.
  if (last->prev) {
    last->prev->next = nullptr;
    cut_before_last();
  } else if (!before) {
    // It was the only accent, so every slot can be emptied whatever its id.
    for (ceq*& slot : ci->position_slots) slot = nullptr;
    ci->attached = nullptr;
  } else {
    // The accent headed its slot. The slot is found by the accent's id, which therefore has to
    // match the position it was attached at.
    if (last->id >= 0 && last->id < 5) ci->position_slots[last->id] = nullptr;
    cut_before_last();
  }
  return last;
}

ceq* enclosing_template(ceq* node) {
  for (; node; node = node->parent)
    if (node->kind == kNodeTemplate) return node;
  return nullptr;
}

// The search begins with node itself, so a template whose id is listed is its own answer;
// otherwise the nearest ancestor wins.
ceq* find_template_ancestor(ceq* node, const int32_t* ids, int n) {
  if (!ids) return nullptr;
  for (; node; node = node->parent)
    if (node->kind == kNodeTemplate && std::find(ids, ids + n, node->id) != ids + n) return node;
  return nullptr;
}

ceq* find_kind_ancestor(ceq* node, const int32_t* kinds, int n) {
  if (!kinds) return nullptr;
  for (; node; node = node->parent)
    if (std::find(kinds, kinds + n, node->kind) != kinds + n) return node;
  return nullptr;
}

bool is_script_template(const ceq* node) {
  return node && node->kind == kNodeTemplate && node->id >= 15 && node->id <= 20;
}

bool is_passed_by_scripts(const ceq* node) {
  if (!node) return false;
  qv::CountWork(1);
  switch (node->kind) {
    case kNodeMathstrut: case kNodeAlign: case kNodeTab: case kNodeSpace: case kNodeHfill:
    case kNodeMathstrutAscent: case kNodeMathstrutDescent:
      return true;
    default:
      return is_script_template(node);
  }
}

bool is_left_script_template(const ceq* node) {
  return node && node->kind == kNodeTemplate && node->id >= kTemplateLsubscriptLsuperscript &&
         node->id <= kTemplateLsuperscript;
}

namespace {
// Templates whose first and second slot swap roles in the Western order.
bool is_two_box_template(const ceq* t) {
  if (!t || t->kind != kNodeTemplate) return false;
  switch (t->id) {
    case 6: case 7: case 40: case 52: case 55: return true;
    default: return false;
  }
}

// Searches depth first through multiboxes and rowboxes, but not into templates. A container
// without a box is passed over and the search goes on with its next sibling.
ceq* first_slot_in(ceq* run) {
  for (ceq* n = run; n; n = n->next) {
    if (n->kind == kNodeBox) return n;
    if (n->kind == kNodeMultibox || n->kind == kNodeRowbox) {
      if (ceq* b = first_slot_in(n->child)) return b;
    }
  }
  return nullptr;
}
}  // namespace

// With western at 1, the first box of a two-box template gives way to the box after it: for boxes
// A and B under template 6 the result is B, otherwise A.
ceq* find_first_slot(ceq* run) {
  ceq* b = first_slot_in(run);
  if (b && qv::app_settings().western == 1 && is_two_box_template(b->parent) && b->next &&
      b->next->kind == kNodeBox)
    return b->next;
  return b;
}

// Goes down only into the last container of each run. Unlike find_first_slot it does not turn
// back, so an empty last container gives null even when a box stands earlier. The guard bounds the
// descent.
ceq* find_last_slot(ceq* run) {
  for (int guard = 0; run && guard < 100000; ++guard) {
    ceq* found = nullptr;
    for (ceq* n = run; n; n = n->next)
      if (n->kind >= kNodeBox && n->kind <= kNodeRowbox) found = n;
    if (!found) return nullptr;
    if (found->kind == kNodeBox) {
      if (qv::app_settings().western == 1 && is_two_box_template(found->parent) && found->prev &&
          found->prev->kind == kNodeBox)
        return found->prev;
      return found;
    }
    run = found->child;
  }
  return nullptr;
}

namespace {
// A sum of two coordinates, kept inside the int range: an edge measured in
// a font of a wild size may stand at the end of it.
int32_t sum_edges(int64_t a, int64_t b) {
  // The sum is made in 64 bits, where two 32-bit edges cannot overflow, and then clamped:
  // INT32_MAX + 10 gives INT32_MAX.
  return static_cast<int32_t>(std::clamp<int64_t>(a + b, INT32_MIN, INT32_MAX));
}
}  // namespace

// Finds the lowest baseline among boxes of the given level, measured from the run's origin and
// never below 0. A box of another level is skipped with all its contents. A multibox at top 10
// holding a matching box at top 5 with baseline 12 gives 10 + (5 + 12) = 27.
int32_t deepest_box_offset(const ceq* run, int32_t level) {
  int32_t result = 0;
  for (const ceq* n = run; n; n = n->next) {
    if (n->kind == kNodeBox) {
      if (n->size_level != level) continue;
      result = std::max(result, sum_edges(n->box.top, n->baseline));
      result = std::max(result, sum_edges(n->box.top, deepest_box_offset(n->child, level)));
    } else if (n->kind == kNodeMultibox || n->kind == kNodeRowbox || n->kind == kNodeTemplate ||
               n->kind == kNodeLargeop) {
      result = std::max(result, sum_edges(n->box.top, deepest_box_offset(n->child, level)));
    }
  }
  return result;
}

// Joins the children's extents in the node's own coordinates. A child's extent is relative to its
// box top: top 20 with an extent of -3 to 8 counts as 17 to 28. An empty box has no contents to
// measure, so its box is used. Without children the extent keeps its old value.
void compute_row_extent(ceq* node) {
  if (!node || !node->child) return;
  bool first = true;
  myrect& e = node->extent;
  for (ceq* c = node->child; c; c = c->next) {
    const bool empty_box = c->kind == kNodeBox && !c->child;
    const int32_t top = empty_box ? c->box.top : sum_edges(c->extent.top, c->box.top);
    const int32_t bottom = empty_box ? c->box.bottom : sum_edges(c->extent.bottom, c->box.top);
    // The first child seeds the extent; starting from zero would stretch it to the origin when all
    // the children lie to one side.
    if (first) {
      if (empty_box) e = c->box;
      else e.set(c->box.left, top, c->box.right, bottom);
      first = false;
      continue;
    }
    e.left = std::min(e.left, c->box.left);
    e.right = std::max(e.right, c->box.right);
    e.top = std::min(e.top, top);
    e.bottom = std::max(e.bottom, bottom);
  }
}

// The box runs from the origin to the furthest right and bottom edge of the children, so parts at
// negative coordinates do not widen it. Without children it is left unchanged.
void compute_box_extent(ceq* node) {
  if (!node || !node->child) return;
  myrect& b = node->box;
  b.set(0, 0, node->child->box.right, node->child->box.bottom);
  for (ceq* c = node->child; c; c = c->next) {
    b.right = std::max(b.right, c->box.right);
    b.bottom = std::max(b.bottom, c->box.bottom);
  }
}
