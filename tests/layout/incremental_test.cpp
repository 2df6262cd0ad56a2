// The incremental layout after an edit gives exactly the boxes of a full
// layout of the same tree.
#include "layout_helpers.h"

#include "layout/templates/templates.h"

#include <cstdint>
#include <vector>

using namespace lt;

namespace {

class Incremental : public LayoutTest {};

// A small deterministic generator, so that a failure can be replayed.
struct Rng {
  uint32_t s;
  uint32_t next() { return s = s * 1664525u + 1013904223u; }
  int below(int n) { return static_cast<int>((next() >> 8) % static_cast<uint32_t>(n)); }
};

// A template with a letter in each of its slots.
ceq* filled(ceq* t) {
  for (ceq* c = t->child; c; c = c->next)
    if (c->kind == kNodeBox) set_children(c, plain('q'));
  return t;
}

ceq* random_node(Rng& rng, bool templates) {
  static const char kPlain[] = "abxyfg0123+-=(),.<";
  static const int32_t kSymbols[] = {378, 291, 187, 57, 169, 464, 388};
  if (templates && rng.below(6) == 0) {
    switch (rng.below(3)) {
      case 0: return filled(ctempl_vertical_fraction::create(kVariableHorizontalLine));
      case 1: return filled(ctempl_left_right::create(kVariableLparen, kVariableRparen));
      default: return filled(ctempl_sqrt::create());
    }
  }
  switch (rng.below(10)) {
    case 0: return symbol(kSymbols[rng.below(7)]);
    case 1: return celem_space::create(rng.below(3) == 0 ? 31 : rng.below(10));
    case 2: return rng.below(2) ? celem_align::create() : celem_mathstrut::create();
    case 3: {
      ceq* c = plain(kPlain[rng.below(sizeof kPlain - 1)]);
      celem_char::attach_accent(c, celem_accent::create(rng.below(2) ? 2 : 1, rng.below(2) ? 5 : 12),
                                rng.below(2) ? 2 : 1);
      return c;
    }
    default: return plain(kPlain[rng.below(sizeof kPlain - 1)]);
  }
}

// Every line of the tree, template slots included.
void collect_lines(ceq* n, std::vector<ceq*>& out) {
  for (; n; n = n->next) {
    if (n->kind == kNodeBox) out.push_back(n);
    collect_lines(n->child, out);
  }
}
std::vector<ceq*> lines_of(ceq* root) {
  std::vector<ceq*> out;
  collect_lines(root, out);
  return out;
}

// One edit as the editor makes it: change the tree, then flag the node
// before the caret (or the line's first node, or the line).
void random_edit(ceqn& doc, Rng& rng, bool templates) {
  std::vector<ceq*> lines = lines_of(doc.root);
  ceq* box = lines[rng.below(static_cast<int>(lines.size()))];
  const int n = count_run(box->child);
  const int op = rng.below(10);
  ceq* caret = nullptr;
  if (op < 5 || n == 0) {  // insert at a random place
    ceq* node = random_node(rng, templates);
    if (node->kind == kNodeTemplate) doc.set_node_level(node, box->effective_size_level());
    else node->size_level = box->effective_size_level();
    const int at = n ? rng.below(n + 1) : 0;
    if (at == 0) {
      if (box->child) insert_run_before(box->child, node);
      else set_children(box, node);
    } else {
      insert_run_after(nth(box, at - 1), node);
    }
    caret = node;
  } else if (op < 8) {  // delete
    ceq* victim = nth(box, rng.below(n));
    caret = victim->prev;
    unlink_and_delete_node(victim);
  } else {  // restyle
    ceq* target = nth(box, rng.below(n));
    if (target->kind == kNodeChar) {
      target->style = rng.below(2) ? 5 : 7;
      target->flags |= kCeqExplicitStyle;
    }
    ceqn::change_flags_deep(target, kCeqLaidOut, false);
    caret = target;
  }
  if (!caret) caret = box->child;
  doc.invalidate_upward(caret ? caret : box);
}

void check_edits(ceq* root, int32_t rate, uint32_t seed, int edits, bool templates = false) {
  Doc d(rate);
  d.set_root(root);
  d.doc.relayout_full(root);
  d.doc.layout_rate = rate;
  Rng rng{seed};
  for (int i = 0; i < edits; ++i) {
    const std::string before = dump(d.root());
    random_edit(d.doc, rng, templates);
    std::string flags;
    for (ceq* l : lines_of(d.root())) {
      const cinfo_box* bi = node_info<cinfo_box>(l);
      int ri = -1, k = 0;
      for (ceq* c = l->child; c; c = c->next, ++k)
        if (bi && c == bi->restart) ri = k;
      flags += "line restart=" + std::to_string(ri) + ":";
      for (ceq* c = l->child; c; c = c->next) flags += " " + std::to_string(c->kind) + "/" + std::to_string(c->code) + "/" + std::to_string((c->flags >> 12) & 7);
      flags += "\n";
    }
    d.doc.relayout(d.root());
    const std::string incremental = dump(d.root());
    d.doc.relayout_full(d.root());
    const std::string full = dump(d.root());
    ASSERT_EQ(incremental, full) << "seed " << seed << ", edit " << i << "\nbefore:\n" << before << flags;
  }
}

}  // namespace

TEST_F(Incremental, SingleLineEditsMatchFullLayout) {
  for (uint32_t seed = 1; seed <= 20; ++seed) check_edits(line("ab+c=d"), 400, seed, 40);
}

TEST_F(Incremental, ScriptSizedLineEditsMatchFullLayout) {
  for (uint32_t seed = 21; seed <= 30; ++seed) check_edits(line("x-1", 1), 100, seed, 40);
}

TEST_F(Incremental, MultiLineEditsMatchFullLayoutInEveryAlignmentMode) {
  for (int32_t mode = 0; mode <= 6; ++mode) {
    SCOPED_TRACE(mode);
    for (uint32_t seed = 31; seed <= 36; ++seed) {
      ceq* m = celem_multibox::create(mode, 0);
      set_children(m, line("a=b"));
      append_run(m->child, line("xy=1,5"));
      append_run(m->child, line("f.g"));
      check_edits(m, 400, seed, 30);
    }
  }
}

TEST_F(Incremental, EditsInsideTemplatesMatchFullLayout) {
  for (uint32_t seed = 41; seed <= 50; ++seed) check_edits(line("x=1+y"), 400, seed, 40, true);
}

// An empty slot laid out again stands at its own origin until its row
// places it: it must sit on the row's baseline like at a full layout,
// also when its neighbours' baseline is lower than its own.
TEST_F(Incremental, AnEmptySlotLaidOutAgainSitsOnItsRowsBaseline) {
  for (int neighbour = 0; neighbour < 2; ++neighbour) {
    Doc d(400);
    ceq* root = line("");
    ceq* slot = line("");
    add(root, slot);
    add(root, neighbour ? filled(ctempl_vertical_fraction::create(kVariableHorizontalLine)) : plain('='));
    d.set_root(root);
    d.doc.relayout_full(root);
    d.doc.layout_rate = 400;
    const std::string full = dump(root);
    d.doc.invalidate_upward(slot);
    d.doc.relayout(root);
    EXPECT_EQ(dump(root), full) << neighbour;
  }
}

// A line that is itself a child of a row (a box in a box) is laid out again
// at its own origin and must come back to its row's baseline, also when
// its own baseline is above its neighbours' (a lone sign beside a fraction).
TEST_F(Incremental, ALineInsideARowLaidOutAgainSitsOnItsRowsBaseline) {
  for (int32_t id : {kVariableLparen, kVariableHorizontalLine}) {
    Doc d(400);
    ceq* root = line("");
    ceq* inner = line("");
    ceq* sign = add(inner, new_ceq(kNodeVariable, id, 0));
    add(root, inner);
    add(root, plain('='));
    add(root, filled(ctempl_vertical_fraction::create(kVariableHorizontalLine)));
    d.set_root(root);
    d.doc.relayout_full(root);
    d.doc.layout_rate = 400;
    const std::string full = dump(root);
    d.doc.invalidate_upward(sign);
    d.doc.relayout(root);
    EXPECT_EQ(dump(root), full) << id;
  }
}
