// Mouse placement and selection on laid-out equations: clicks by the
// third-of-a-width rule, clicks beside the equation, nudged nodes, Alt+click
// objects, double-click runs and boxes, and drags across levels.
#include "editor_helpers.h"

namespace {

using namespace et;

class MouseTest : public EditorTest {
 protected:
  myrect abs(const ceq* n) const {
    myrect r;
    ed->get_absolute_box(n, &r, nullptr);
    return r;
  }
  // A point at `fraction` of the node's width, at its vertical middle.
  mypoint at(const ceq* n, double fraction) const {
    const myrect r = abs(n);
    return mypoint(r.left + static_cast<int32_t>(r.width() * fraction), (r.top + r.bottom) / 2);
  }
  void click(mypoint p, bool alt = false) {
    ed->keys = key_state{};
    ed->keys.alt = alt;
    ed->set_caret_at_point(p);
  }
};

TEST_F(MouseTest, AClickPutsTheCaretByTheThirdOfTheCharacter) {
  set_tree(read_tree("\\B{\\C(abc)}"));
  ceq* b = nth(ed->root, 1);
  struct Case {
    double fraction;
    ceq* expected;
  } cases[] = {{0.7, b}, {0.95, b}, {0.2, nth(ed->root, 0)}, {0.0, nth(ed->root, 0)}};
  for (const Case& c : cases) {
    click(at(b, c.fraction));
    EXPECT_EQ(ed->caret_box, ed->root) << c.fraction;
    EXPECT_EQ(ed->caret_node, c.expected) << c.fraction;
    EXPECT_FALSE(ed->block_mode);
    EXPECT_EQ(ed->anchor_box, ed->root);
    EXPECT_EQ(ed->anchor_node, c.expected);
  }
  // Left of everything: the box start.
  click(mypoint(abs(ed->root).left, at(b, 0).y));
  EXPECT_EQ(ed->caret_node, nullptr);
}

TEST_F(MouseTest, AClickFarRightOrBelowLandsAtTheEndOfTheRootOrItsNearestLine) {
  set_tree(read_tree("\\B{\\C(ab)\\T(6){\\B{\\C(x)}\\B{\\C(y)}\\V(23)}}"));
  click(mypoint(abs(ed->root).right + 5000, abs(ed->root).top + 2));
  EXPECT_EQ(ed->caret_box, ed->root);
  EXPECT_EQ(ed->caret_node, nth(ed->root, 2));

  set_tree(read_tree("\\M(0,0){\\B{\\C(ab)}\\B{\\C(cdef)}\\B{\\C(g)}}"));
  ceq* second = nth(ed->root, 1);
  click(mypoint(abs(ed->root).right + 5000, (abs(second).top + abs(second).bottom) / 2));
  EXPECT_EQ(ed->caret_box, second);
  EXPECT_EQ(ed->caret_node, nth(second, 3));
  click(mypoint(10, abs(ed->root).bottom + 5000));
  EXPECT_EQ(ed->caret_box, nth(ed->root, 2));
}

TEST_F(MouseTest, ANudgedCharacterWinsOverTheNodeItOverlaps) {
  set_tree(read_tree("\\B{\\C(abc)}"));
  ceq* a = nth(ed->root, 0);
  ceq* c = nth(ed->root, 2);
  // Move "a" in the layout units of 1/32 pt, so that it lies over "c".
  const int32_t dx = abs(c).left - abs(a).left;
  a->nudge.set(dx * 3200 / ed->view_rate, 0);
  ed->nudges.add(a);
  const mypoint p(abs(c).left + abs(c).width() * 4 / 5, (abs(c).top + abs(c).bottom) / 2);
  click(p);
  EXPECT_EQ(ed->caret_box, ed->root);
  EXPECT_EQ(ed->caret_node, a);
  ed->nudges.remove(a);
  a->nudge.set(0, 0);
  click(p);
  EXPECT_EQ(ed->caret_node, c);
}

TEST_F(MouseTest, AltClickSelectsOneObjectOrAWholeBox) {
  set_tree(read_tree("\\B{\\C(a)\\T(6){\\B{}\\B{\\C(y)}\\V(23)}}"));
  ceq* frac = nth(ed->root, 1);
  ceq* numerator = nth(frac, 0);
  ceq* bar = nth(frac, 2);
  ASSERT_EQ(bar->kind, kNodeVariable);

  click(at(bar, 0.5), true);
  EXPECT_TRUE(ed->block_mode);
  EXPECT_EQ(ed->sel_start_box, ed->root);
  EXPECT_EQ(ed->sel_start_node, bar);
  EXPECT_EQ(ed->sel_end_node, bar);
  EXPECT_TRUE(ed->is_object_selection());

  click(at(numerator, 0.5), true);
  EXPECT_TRUE(ed->block_mode);
  EXPECT_EQ(ed->sel_start_box, numerator);
  EXPECT_EQ(ed->sel_end_box, numerator);
  EXPECT_EQ(ed->sel_start_node, nullptr);
  EXPECT_EQ(ed->sel_end_node, nullptr);

  // Above the equation there is nothing, not even the root.
  ed->keys.alt = true;
  EXPECT_FALSE(ed->set_caret_at_point(mypoint(abs(ed->root).left, abs(ed->root).top - 50)));
  EXPECT_FALSE(ed->block_mode);
  EXPECT_EQ(ed->anchor_box, nullptr);
}

TEST_F(MouseTest, DoubleClickSelectsTheRunThenTheBox) {
  set_tree(read_tree("\\B{\\C(a)\\T(6){\\B{\\C(x)}\\B{\\C(y)}\\V(23)}\\C(b+2)}"));
  caret_at(ed->root, nth(ed->root, 4));
  keys(" cd");
  ceq* plus = nth(ed->root, 3);
  ASSERT_EQ(nth(ed->root, 5)->kind, kNodeSpace) << tree();
  click(at(plus, 0.9));
  EXPECT_EQ(ed->double_click_toggle, 0);
  ASSERT_TRUE(ed->select_run());
  EXPECT_TRUE(ed->block_mode);
  EXPECT_EQ(ed->sel_start_node, nth(ed->root, 1));  // after the fraction
  EXPECT_EQ(ed->sel_end_node, nth(ed->root, 4));    // the "2" before the space
  EXPECT_EQ(ed->caret_node, nullptr);

  ed->caret_box = nth(nth(ed->root, 1), 0);
  ed->caret_node = nullptr;
  ASSERT_TRUE(ed->select_box());
  EXPECT_EQ(ed->sel_start_box, nth(nth(ed->root, 1), 0));
  EXPECT_EQ(ed->sel_start_node, nullptr);
  EXPECT_EQ(ed->sel_end_node, nth(nth(nth(ed->root, 1), 0), 0));

  set_tree(read_tree("\\B{\\T(6){\\B{}\\B{}\\V(23)}}"));
  ed->caret_box = nth(nth(ed->root, 0), 0);
  EXPECT_FALSE(ed->select_run());  // an empty box has no run
}

TEST_F(MouseTest, ADragFromANumeratorIntoItsRowSelectsTheWholeFraction) {
  set_tree(read_tree("\\B{\\C(ab)\\T(6){\\B{\\C(xy)}\\B{\\C(z)}\\V(23)}\\C(cd)}"));
  ceq* frac = nth(ed->root, 2);
  ceq* num = nth(frac, 0);
  for (bool forwards : {true, false}) {
    click(at(nth(num, 0), 0.9));
    ASSERT_EQ(ed->caret_box, num);
    ceq* target = forwards ? nth(ed->root, 4) : nth(ed->root, 0);
    ASSERT_TRUE(ed->extend_selection_to_point(at(target, forwards ? 0.9 : 0.1)));
    ceqn_ordered_selection o;
    ASSERT_TRUE(ed->get_ordered_selection(&o));
    EXPECT_EQ(o.start_box, ed->root) << forwards;
    EXPECT_EQ(o.start_node, forwards ? nth(ed->root, 1) : nullptr) << forwards;
    EXPECT_EQ(o.end_node, forwards ? nth(ed->root, 4) : frac) << forwards;
    // Back over the anchor: the caret again, and the anchor kept for the
    // rest of the drag.
    ASSERT_TRUE(ed->extend_selection_to_point(at(nth(num, 0), 0.9)));
    EXPECT_FALSE(ed->block_mode);
    EXPECT_EQ(ed->caret_box, num);
    EXPECT_EQ(ed->anchor_box, num);
  }
  // Within one box the selection runs from the anchor to the point.
  click(at(nth(ed->root, 0), 0.1));
  ASSERT_TRUE(ed->extend_selection_to_point(at(nth(ed->root, 1), 0.9)));
  EXPECT_EQ(ed->sel_start_node, nullptr);
  EXPECT_EQ(ed->sel_end_node, nth(ed->root, 1));
}

// A click leaves the anchor at the caret until the button goes up; an edit
// that takes the anchor's node away takes the anchor with it, and its redo
// brings back no anchor without a selection.
TEST_F(MouseTest, AnEditTakesALooseAnchorAway) {
  set_tree(read_tree("\\B{\\C(abc)}"));
  click(at(nth(ed->root, 1), 0.9));
  ASSERT_EQ(ed->anchor_node, nth(ed->root, 1));
  ASSERT_TRUE(ed->delete_backward());
  EXPECT_EQ(ed->anchor_box, nullptr);
  EXPECT_EQ(ed->anchor_node, nullptr);
  // The undo selects what it brought back, from the selection's start.
  ASSERT_TRUE(ed->action_mgr.undo());
  ASSERT_TRUE(ed->block_mode);
  EXPECT_EQ(ed->anchor_node, ed->sel_start_node);
  ASSERT_TRUE(ed->action_mgr.redo());
  EXPECT_FALSE(ed->block_mode);
  EXPECT_EQ(ed->anchor_node, nullptr);
  // Shift+click from there selects from the caret.
  ed->keys = key_state{};
  ed->keys.shift = true;
  ASSERT_TRUE(ed->extend_selection_to_point(at(nth(ed->root, 1), 0.9)));
  ceqn_ordered_selection o;
  ASSERT_TRUE(ed->get_ordered_selection(&o));
  EXPECT_EQ(o.start_node, nth(ed->root, 0));
  EXPECT_EQ(o.end_node, nth(ed->root, 1));
}

}  // namespace
