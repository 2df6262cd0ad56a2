// Copies of the block selection, deep clones of subtrees, the exchange of
// attributes with a copy, and the splice of a pasted box at the caret.
#include "editor_helpers.h"
#include "core/editorstate.h"
#include "layout/templates/templates.h"

namespace et {
namespace {

// Covers the path from a selection to a detached copy and back into a tree. copy_selection
// classifies the selection, records the live nodes it spans and builds a separate clone of them.
// That clone is then either moved into an empty box by fill_box_from_selection_copy or used to
// exchange attributes with the live nodes. The cloning is also tested directly through clone_node,
// on matrices, accented characters and fences, whose records hold links beside the child list. The
// last tests splice a read box at the caret and replace a root, where the main concern is which
// side owns the nodes after success and after refusal.
class SelectionCopy : public EditorTest {
 protected:
  // One object serves several copy_selection calls in a test with no reset between them, so each
  // call has to replace what the last one left.
  ceqn_selection_copy copy;
};

TEST_F(SelectionCopy, RunInOneBoxIsClonedIntoAHolder) {
  set_tree(box_of("abcd"));
  // A position is a box and the node before it, with null for the box start. Ending at index 2
  // therefore takes in c itself, and the run is a, b, c.
  ceq* c = nth(ed->root, 2);
  // Either direction, from the box start to the third node.
  for (const bool reversed : {false, true}) {
    // Swapping the ends must not change the result: first_node is still a and last_node still c.
    if (reversed) select(ed->root, c, ed->root, nullptr);
    else select(ed->root, nullptr, ed->root, c);
    ASSERT_TRUE(ed->copy_selection(copy));
    EXPECT_EQ(copy.kind, kCopyRun);
    EXPECT_EQ(copy.first_node, nth(ed->root, 0));
    EXPECT_EQ(copy.last_node, c);
    EXPECT_EQ(dump(copy.copy_start_box), "{abc}");
    EXPECT_EQ(copy.copy_head, copy.copy_start_box->child);
    EXPECT_EQ(copy.copy_tail, nth(copy.copy_start_box, 2));
    // The clone is made of new nodes with serials of their own, while first_node and last_node
    // keep pointing into the live tree.
    EXPECT_NE(copy.copy_head, copy.first_node);
    EXPECT_NE(copy.copy_head->serial, copy.first_node->serial);
    EXPECT_EQ(tree(), "{abcd}");
  }
  // No node between equal ends; an empty box has nothing to copy.
  select(ed->root, c, ed->root, c);
  EXPECT_FALSE(ed->copy_selection(copy));
  ed->block_mode = 0;
  EXPECT_FALSE(ed->copy_selection(copy));
}

TEST_F(SelectionCopy, RangeOverLinesFillsABoxAsPlainLines) {
  set_tree(read_tree("\\M(0,0){\\B{\\C(ab)}\\B{\\C(cd)}\\B{\\C(ef)}}"));
  ceq* l1 = nth(ed->root, 0);
  ceq* l3 = nth(ed->root, 2);
  for (const bool reversed : {false, true}) {
    // The ends lie after c[0] of line one and line three, that is after a and after e.
    if (reversed) select(l3, nth(l3, 0), l1, nth(l1, 0));
    else select(l1, nth(l1, 0), l3, nth(l3, 0));
    ASSERT_TRUE(ed->copy_selection(copy));
    EXPECT_EQ(copy.kind, kCopyLines);
    EXPECT_EQ(copy.start_box, l1);
    // The node at the start position is left out and the one at the end position is taken, so the
    // copy begins with b and ends with e.
    EXPECT_EQ(copy.first_node, nth(l1, 1));
    EXPECT_EQ(copy.last_node, nth(l3, 0));
    EXPECT_EQ(dump(copy.copy_start_box), "{b}");
    // The copied lines form a sibling chain: the cut first line, the whole middle line, the cut
    // last line.
    EXPECT_EQ(dump(copy.copy_start_box->next), "{cd}");
    EXPECT_EQ(dump(copy.copy_end_box), "{e}");
    ceq* target = celem_box::create(kSlotUpper, kLevelSubscript);
    // The target changes from a plain box into a stack of lines in place, so the caller's pointer
    // stays good.
    ASSERT_TRUE(fill_box_from_selection_copy(target, copy));
    EXPECT_EQ(dump(target), "M[{b}{cd}{e}]");
    for (ceq* line = target->child; line; line = line->next) {
      EXPECT_EQ(line->kind, kNodeBox);
      EXPECT_EQ(line->parent, target);
    }
    EXPECT_TRUE(node_info<cinfo_multibox>(target));
    // Filling hands the clones over to the target. Deleting the target is then enough, and the
    // copy no longer refers to them.
    EXPECT_EQ(copy.copy_start_box, nullptr);
    delete_node_tree(target);
  }
  EXPECT_EQ(tree(), "M[{ab}{cd}{ef}]");
}

TEST_F(SelectionCopy, WholeBoxesAndObjectsAreCopiedWhole) {
  set_tree(read_tree("\\M(0,0){\\B{\\C(ab)}\\B{\\C(cd)}}"));
  // Two null ends in a multibox mean the whole stack, and in a plain box the whole box, as the
  // fraction case below shows.
  select(ed->root, nullptr, ed->root, nullptr);
  ASSERT_TRUE(ed->copy_selection(copy));
  EXPECT_EQ(copy.kind, kCopyWholeMultibox);
  ceq* target = celem_box::create(kSlotMain, kLevelFull);
  ASSERT_TRUE(fill_box_from_selection_copy(target, copy));
  EXPECT_EQ(dump(target), "M[{ab}{cd}]");
  // A filled box is not filled again.
  select(ed->root, nullptr, ed->root, nullptr);
  ASSERT_TRUE(ed->copy_selection(copy));
  EXPECT_FALSE(fill_box_from_selection_copy(target, copy));
  delete_node_tree(target);

  set_tree(read_tree("\\B{\\C(a)\\T(6){\\B{\\C(x)}\\B{\\C(y)}\\V(23)}}"));
  ceq* frac = nth(ed->root, 1);
  select(ed->root, nullptr, ed->root, nullptr);
  ASSERT_TRUE(ed->copy_selection(copy));
  EXPECT_EQ(copy.kind, kCopyWholeBox);
  EXPECT_EQ(dump(copy.copy_start_box), "{aT6({x}{y}V23)}");
  // The bar chosen alone.
  select(ed->root, nullptr, ed->root, nullptr);
  // The ends are the same as for the whole box; it is the caret node, set to the bar, that turns
  // the copy into one of a single object.
  ed->caret_node = nth(frac, 2);
  ASSERT_TRUE(ed->copy_selection(copy));
  EXPECT_EQ(copy.kind, kCopyObject);
  EXPECT_EQ(dump(copy.copy_head), "V23");
}

TEST_F(SelectionCopy, MatrixCloneOwnsNewRules) {
  ceq* m = ctempl_matrix::create(2, 2, 1, 0);
  auto* info = node_info<cinfo_matrix>(m);
  info->flag_a = 1;
  // Record i gets a horizontal rule over columns 0 to 1 and a vertical one over row 1 alone, so
  // the two spans differ and a mix-up would show.
  for (int i : {0, 1}) {
    ceq* h = new_ceq(kNodeVariable, kVariableHorizontalLine, 0);
    ceq* v = new_ceq(kNodeVariable, kVariableVerticalLine, 0);
    // The rules hang on the matrix's record and name the matrix as parent, so a clone has to reach
    // them through the record and give them its own parent.
    h->parent = v->parent = m;
    h->color = 5;
    info->set_hline(i, 0, 1, h);
    info->set_vline(i, 1, 1, v);
  }
  ceq* c = clone_node(m);
  ASSERT_TRUE(c);
  auto* ci = node_info<cinfo_matrix>(c);
  ASSERT_TRUE(ci);
  EXPECT_EQ(ci->flag_a, 1);
  EXPECT_EQ(ci->align_column, 1);
  // Also the record after the last row, which is kept though never placed.
  for (int i : {0, 1}) {
    for (ceq* line : {ci->hline_node(i), ci->vline_node(i)}) {
      ASSERT_TRUE(line);
      EXPECT_EQ(line->parent, c);
    }
    // Both matrices are deleted separately at the end, so they must not share a rule node.
    EXPECT_NE(ci->hline_node(i), info->hline_node(i));
    int32_t a, b;
    ci->get_vline(i, &a, &b, nullptr);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 1);
  }
  EXPECT_EQ(ci->hline_node(0)->color, 5);
  EXPECT_EQ(dump(c), "T47(R[{}{}]R[{}{}])");
  delete_node_tree(m);
  delete_node_tree(c);
}

TEST_F(SelectionCopy, CharacterCloneKeepsItsAccentsInPlace) {
  ceq* x = plain('x');
  // Two accents go to the right and one above, attached in mixed order, so that the order within a
  // position and the order across positions differ.
  attach_accent(x, celem_accent::create(kAccentRight, kAccentTypePrime), kAccentRight);
  attach_accent(x, celem_accent::create(kAccentUpper, kAccentTypeBar), kAccentUpper);
  attach_accent(x, celem_accent::create(kAccentRight, kAccentTypeDoublePrime), kAccentRight);
  ceq* c = clone_node(x);
  ASSERT_TRUE(c);
  auto* ci = char_info(c);
  // A position slot holds the first accent there and next leads to the following one, while
  // attached and next_attached run across positions. The clone has to rebuild both chains.
  ceq* right = ci->position_slots[kAccentRight];
  ceq* upper = ci->position_slots[kAccentUpper];
  ASSERT_TRUE(right && upper);
  EXPECT_EQ(node_info<cinfo_accent>(right)->accent_type, kAccentTypePrime);
  EXPECT_EQ(node_info<cinfo_accent>(right->next)->accent_type, kAccentTypeDoublePrime);
  EXPECT_EQ(node_info<cinfo_accent>(upper)->accent_type, kAccentTypeBar);
  EXPECT_EQ(ci->attached, right);
  EXPECT_EQ(ci->attached->next_attached, upper);
  for (ceq* a = ci->attached; a; a = a->next_attached) EXPECT_EQ(a->parent, c);
  EXPECT_EQ(dump(c), "x'1'2'1");
  delete_node_tree(x);
  delete_node_tree(c);
}

TEST_F(SelectionCopy, CornerAndUnknownFencesCloneAndLayOut) {
  ceq* b = celem_box::create(0, 0);
  add(b, ctempl_left_right::create(kVariableUlcorner, kVariableUrcorner));
  add(b, ctempl_left::create(kVariableUnknownId));
  add(nth(nth(b, 0), 0), plain('x'));
  add(nth(nth(b, 1), 0), plain('y'));
  // The clones stand beside their sources in one equation.
  for (int i : {0, 1}) add(b, clone_node(nth(b, i)));
  set_tree(b);
  for (int i : {0, 1}) {
    ceq* src = nth(b, i);
    ceq* cl = nth(b, i + 2);
    EXPECT_EQ(qvf(*ed, src), qvf(*ed, cl));
    EXPECT_EQ(src->box.width(), cl->box.width()) << i;
    EXPECT_EQ(src->box.height(), cl->box.height()) << i;
    // Child 0 is the content slot; the fence symbols after it are compared pair by pair.
    for (ceq *s = nth(src, 1), *t = nth(cl, 1); s; s = s->next, t = t->next) {
      ASSERT_TRUE(t);
      EXPECT_EQ(s->info != nullptr, t->info != nullptr);
      EXPECT_GT(t->box.height(), 0);
      EXPECT_EQ(s->box.height(), t->box.height());
    }
  }
}

TEST_F(SelectionCopy, SwappingTwiceGivesTheAttributesBack) {
  set_tree(read_tree("\\B{\\C(ab)\\T(6,1){\\B{\\C(x)}\\B{\\C(y)}\\V(23)}\\S(378)}"));
  ceq* b = ed->root;
  const std::string before = text();
  // The nodes are a, b, the fraction and the sign, so index 3 selects the whole line.
  select(b, nullptr, b, nth(b, 3));
  ASSERT_TRUE(ed->copy_selection(copy));
  // The copy is restyled, as a format command would restyle the live nodes.
  for (ceq* n = copy.copy_head; n; n = n->next) {
    n->color = 2;
    n->flags |= kCeqColor;
  }
  // Changes to a type's own record and to a slot inside the fraction show that the swap goes
  // beyond the top nodes' common fields.
  node_info<cinfo_align>(nth(copy.copy_start_box, 2))->align_b = 2;
  ceq* frac_copy = nth(copy.copy_start_box, 2);
  nth(frac_copy, 0)->size_level = 1;
  ASSERT_TRUE(ed->swap_selection_attributes(copy));
  const std::string swapped = text();
  EXPECT_NE(swapped, before);
  EXPECT_EQ(nth(b, 0)->color, 2);
  EXPECT_EQ(node_info<cinfo_align>(nth(b, 2))->align_b, 2);
  EXPECT_EQ(nth(nth(b, 2), 0)->size_level, 1);
  // Links never move.
  EXPECT_EQ(nth(nth(b, 2), 0)->parent, nth(b, 2));
  EXPECT_EQ(frac_copy->child->parent, frac_copy);
  // The first swap left the old attributes in the copy, so a second one restores them.
  ASSERT_TRUE(ed->swap_selection_attributes(copy));
  EXPECT_EQ(text(), before);
  ed->relayout(ed->root);
}

TEST_F(SelectionCopy, PastedLinesSplitTheCaretBox) {
  struct Case {
    const char* tree;
    int line;   // the caret's line (-1: the root box)
    int after;  // the caret's node (-1: the box start)
    const char* paste;
    const char* result;
    const char* caret_line;
  };
  // In the first case the caret is after b: x joins ab, y stays a line, and z takes cd. In the
  // third the empty last line receives ab. In the last the root is already a stack, so the lines
  // join it without nesting.
  const Case cases[] = {
      {"\\B{\\C(abcd)}", -1, 1, "\\M(0,0){\\B{\\C(x)}\\B{\\C(y)}\\B{\\C(z)}}", "M[{abx}{y}{zcd}]", "{zcd}"},
      {"\\B{\\C(abcd)}", -1, 1, "\\B{\\C(xy)}", "{abxycd}", "{abxycd}"},
      {"\\B{\\C(ab)}", -1, -1, "\\M(0,0){\\B{\\C(x)}\\B{}}", "M[{x}{ab}]", "{ab}"},
      {"\\M(0,0){\\B{\\C(ab)}\\B{\\C(cd)}}", 0, 0, "\\M(0,0){\\B{\\C(x)}\\B{\\C(y)}\\B{\\C(z)}}",
       "M[{ax}{y}{zb}{cd}]", "{zb}"},
  };
  for (const Case& c : cases) {
    set_tree(read_tree(c.tree));
    ceq* box = c.line < 0 ? ed->root : nth(ed->root, c.line);
    caret_at(box, c.after < 0 ? nullptr : nth(box, c.after));
    // Saved first, because the insertion moves the caret.
    ceq* before = ed->caret_node;
    ceq* paste = read_tree(c.paste);
    ASSERT_TRUE(paste);
    ceqn_insert_range range;
    ASSERT_TRUE(ed->insert_box_contents(paste, &range)) << c.paste;
    EXPECT_EQ(tree(), c.result) << c.paste;
    EXPECT_EQ(range.start_box, box);
    EXPECT_EQ(range.before, before);
    EXPECT_EQ(dump(ed->caret_box), c.caret_line);
    EXPECT_EQ(ed->caret_node, range.last);
    ed->relayout(ed->root);
  }
  // Nothing to paste, or a selection in the way: nothing changes.
  set_tree(box_of("ab"));
  ceq* empty = celem_box::create(kSlotMain, kLevelFull);
  // A refusal leaves the box with the caller, which is why it can be filled, offered again and
  // finally deleted here.
  EXPECT_FALSE(ed->insert_box_contents(empty, nullptr));
  add(empty, plain('x'));
  ed->block_mode = 1;
  EXPECT_FALSE(ed->insert_box_contents(empty, nullptr));
  EXPECT_EQ(tree(), "{ab}");
  delete_node_tree(empty);
}

TEST_F(SelectionCopy, ReplacingKeepsKindsAndTheRoot) {
  set_tree(box_of("a"));
  ceq* old = ed->root;
  ceq* mb = celem_multibox::create(0, 0);
  // A plain box cannot give way to a multibox; the refused node remains the caller's to delete.
  EXPECT_FALSE(ed->replace_node(old, mb));
  ceq* nb = box_of("b");
  EXPECT_TRUE(ed->replace_node(old, nb));
  EXPECT_EQ(ed->root, nb);
  // The caret is put in the new root before the old one is freed.
  ed->caret_box = nb;
  delete_node_tree(old);
  delete_node_tree(mb);
}

}  // namespace
}  // namespace et
