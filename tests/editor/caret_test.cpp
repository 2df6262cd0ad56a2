// Caret movement, selection by Shift and the caret commands around it.
#include "editor_helpers.h"
#include "platform/appsettings.h"

namespace et {
namespace {

class CaretTest : public EditorTest {
 protected:
  // {a T6({}{}V23) b}
  ceq* fraction_line() {
    ceq* b = box_of("a");
    frac = add(b, templ(kTemplateVerticalFraction, 2, kVariableHorizontalLine));
    add(b, plain('b'));
    set_tree(b);
    return b;
  }
  ceq* frac = nullptr;
};

TEST_F(CaretTest, LeftAndRightEnterAndLeaveTemplates) {
  ceq* b = fraction_line();
  ceq* first = find_first_slot(frac->child);
  caret_at(b, frac);
  keys("<L>");
  EXPECT_EQ(ed->caret_box, first);
  keys("<L>");  // from the start of that slot: before the fraction
  EXPECT_EQ(ed->caret_box, b);
  EXPECT_EQ(ed->caret_node, nth(b, 0));
  keys("<R>");
  EXPECT_EQ(ed->caret_box, first);
  EXPECT_EQ(ed->caret_node, nullptr);
}

TEST_F(CaretTest, LeftAndRightThroughAMatrix) {
  ceq* b = box_of("");
  ceq* m = add(b, matrix(2, 2));
  set_tree(b);
  keys("<R>");
  EXPECT_EQ(ed->caret_box, nth(nth(m, 0), 0));  // first cell
  caret_at(b, m);
  keys("<L>");
  EXPECT_EQ(ed->caret_box, nth(nth(m, 1), 0));  // first cell of the last column
  caret_at(nth(nth(m, 1), 1), nullptr);
  keys("<L>");
  EXPECT_EQ(ed->caret_box, nth(nth(m, 0), 1));  // same row, previous column
  keys("<L>");
  EXPECT_EQ(ed->caret_box, b);  // out of the first column
  EXPECT_EQ(ed->caret_node, nullptr);
}

TEST_F(CaretTest, TabGoesToTheBoxEndThenOnToTheNextSlotOrOut) {
  ceq* b = fraction_line();
  caret_at(b, nullptr);
  keys("<TAB>");
  EXPECT_EQ(ed->caret_box, find_first_slot(frac->child));
  ceq* slot = ed->caret_box;
  add(slot, plain('x'));
  caret_at(slot, nullptr);
  keys("<TAB>");  // no template in the slot: its end
  EXPECT_EQ(ed->caret_box, slot);
  EXPECT_EQ(ed->caret_node, slot->child);
  keys("<TAB>");  // the other slot of the fraction
  EXPECT_NE(ed->caret_box, slot);
  EXPECT_EQ(ed->caret_box->parent, frac);
  keys("<TAB>");  // out of the fraction
  EXPECT_EQ(ed->caret_box, b);
  EXPECT_EQ(ed->caret_node, frac);
}

TEST_F(CaretTest, TabAtTheEndOfTheRootWrapsAndShiftTabWrapsBack) {
  keys("ab<TAB>");
  EXPECT_EQ(ed->caret_node, nullptr);
  keys("<BTAB>");
  EXPECT_EQ(ed->caret_node, nth(ed->root, 1));
}

TEST_F(CaretTest, ShiftRightTakesATemplateWhole) {
  ceq* b = fraction_line();
  caret_at(b, nth(b, 0));
  keys("<S><R>");
  ASSERT_EQ(ed->block_mode, 1);
  EXPECT_EQ(ed->sel_start_box, b);
  EXPECT_EQ(ed->sel_start_node, nth(b, 0));
  EXPECT_EQ(ed->sel_end_node, frac);
  EXPECT_EQ(ed->caret_box, b);  // the template was not entered
  // Left collapses to the selection's start, Right to its end.
  keys("<L>");
  EXPECT_EQ(ed->block_mode, 0);
  EXPECT_EQ(ed->caret_node, nth(b, 0));
  keys("<S><R><R>");
  EXPECT_EQ(ed->block_mode, 0);
  EXPECT_EQ(ed->caret_node, frac);
}

TEST_F(CaretTest, ShiftLeftBackToTheAnchorEndsTheSelection) {
  keys("ab<S><L><S><R>");
  EXPECT_EQ(ed->block_mode, 0);
  EXPECT_EQ(ed->caret_node, nth(ed->root, 1));
}

TEST_F(CaretTest, SelectAll) {
  EXPECT_FALSE(ed->select_all());
  EXPECT_EQ(ed->block_mode, 0);
  ceq* mb = celem_multibox::create(kLineAlignPoints, 0);
  for (const char* t : {"a", "b", "cd"}) add(mb, box_of(t));
  set_tree(mb);
  EXPECT_TRUE(ed->select_all());
  EXPECT_EQ(ed->block_mode, 1);
  EXPECT_EQ(ed->sel_start_box, nth(mb, 0));
  EXPECT_EQ(ed->sel_start_node, nullptr);
  EXPECT_EQ(ed->sel_end_box, nth(mb, 2));
  EXPECT_EQ(ed->sel_end_node, nth(nth(mb, 2), 1));
  EXPECT_EQ(ed->caret_box, nth(mb, 0));
}

TEST_F(CaretTest, HomeEndTopAndBottom) {
  ceq* mb = celem_multibox::create(kLineAlignPoints, 0);
  for (const char* t : {"ab", "cd"}) add(mb, box_of(t));
  set_tree(mb);
  caret_at(nth(mb, 0), nth(nth(mb, 0), 0));
  keys("<END>");
  EXPECT_EQ(ed->caret_node, nth(nth(mb, 0), 1));
  keys("<HOME>");
  EXPECT_EQ(ed->caret_node, nullptr);
  keys("<BOTTOM>");
  EXPECT_EQ(ed->caret_box, nth(mb, 1));
  EXPECT_EQ(ed->caret_node, nth(nth(mb, 1), 1));
  keys("<TOP>");
  EXPECT_EQ(ed->caret_box, nth(mb, 0));
  EXPECT_EQ(ed->caret_node, nullptr);
}

TEST_F(CaretTest, ACaretMoveNeedsNoHistory) {
  keys("ab<L><R><HOME><TAB>");
  EXPECT_EQ(undos(), 1);
  EXPECT_EQ(ed->action_mgr.merge, 0);
}

TEST_F(CaretTest, ZoomLaysOutAgainAndKeepsTheCaret) {
  keys("ab<L>");
  ceq* a = ed->caret_node;
  EXPECT_TRUE(ed->set_view_rate(200));
  EXPECT_EQ(ed->view_rate, 200);
  EXPECT_EQ(ed->caret_node, a);
  EXPECT_EQ(undos(), 1);
}

}  // namespace
}  // namespace et

namespace et {
namespace {

int index_of(const ceq* n) {
  int i = 0;
  for (const ceq* p = n ? n->prev : nullptr; p; p = p->prev) ++i;
  return n ? i + 1 : 0;  // the caret's place: after i + 1 nodes
}

TEST_F(CaretTest, UpAndDownKeepTheirColumnThroughShorterCentredLines) {
  ceq* mb = celem_multibox::create(kLineAlignCenter, 0);
  add(mb, box_of("abcdefgh"));
  add(mb, box_of("ab"));
  add(mb, box_of("abcdefgh"));
  set_tree(mb);
  ASSERT_NE(nth(mb, 0)->box.left, nth(mb, 1)->box.left);  // the lines start apart
  caret_at(nth(mb, 2), nth(nth(mb, 2), 5));
  ed->update_caret_rect();
  ed->remember_caret_x();
  keys("<U>");
  EXPECT_EQ(ed->caret_box, nth(mb, 1));
  keys("<U>");
  EXPECT_EQ(ed->caret_box, nth(mb, 0));
  EXPECT_EQ(index_of(ed->caret_node), 6);
  keys("<D><D>");
  EXPECT_EQ(ed->caret_box, nth(mb, 2));
  EXPECT_EQ(index_of(ed->caret_node), 6);
  // Up on the first line of a multi-line root stays there.
  caret_at(nth(mb, 0), nullptr);
  keys("<U>");
  EXPECT_EQ(ed->caret_box, nth(mb, 0));
}

TEST_F(CaretTest, ScrollingKeepsTheCaretInsideTheViewAndZeroWhenItFits) {
  keys("abc");
  ed->view_rect.set(0, 0, 1000, 700);
  ed->scroll_pos.set(50, 40);
  ed->scroll_caret_into_view();
  EXPECT_EQ(ed->scroll_pos, mypoint(0, 0));  // the equation fits
  std::string many(120, 'm');
  keys(many);
  ed->view_rect.set(0, 0, 300, 200);
  ed->scroll_caret_into_view();
  myrect box, ext;
  ed->get_absolute_box(ed->caret_box, &box, &ext);
  const int32_t cx = box.left + ed->caret_node->box.right;
  EXPECT_GT(ed->scroll_pos.x, 0);
  EXPECT_GE(cx - ed->scroll_pos.x, 0);
  EXPECT_LE(cx - ed->scroll_pos.x, 300 - 12);
  keys("<HOME>");
  ed->scroll_caret_into_view();
  EXPECT_EQ(ed->scroll_pos.x, 0);
}

}  // namespace
}  // namespace et

namespace et {
namespace {

// Tab from the middle of a fraction's box that holds a later template: with
// the Western slot order the order of the fraction's boxes decides (the
// second box first, then the first, then out), not the template after the
// caret; without it, Tab enters that template.
TEST_F(CaretTest, TabFromTheMiddleOfAFractionBoxFollowsTheWesternOrder) {
  struct Case {
    int western;
    int box;  // the fraction's box holding "p", the caret, a subscript, "q"
    const char* where;
  } cases[] = {
      {1, 0, "after"},    // the box visited second: out of the fraction
      {1, 1, "other"},    // the box visited first: the other box, at its start
      {0, 0, "inside"},   // child order: the subscript after the caret
      {0, 1, "inside"},
  };
  for (const Case& c : cases) {
    qv::app_settings().western = c.western;
    ceq* b = fraction_line();
    ceq* slot = nth(frac, c.box);
    ceq* p = add(slot, plain('p'));
    ceq* script = add(slot, templ(kTemplateSubscript, 1));
    add(slot, plain('q'));
    caret_at(slot, p);
    keys("<TAB>");
    const std::string where = c.where;
    if (where == "after") {
      EXPECT_EQ(ed->caret_box, b) << c.western << c.box;
      EXPECT_EQ(ed->caret_node, frac) << c.western << c.box;
    } else if (where == "other") {
      EXPECT_EQ(ed->caret_box, nth(frac, 1 - c.box)) << c.western << c.box;
      EXPECT_EQ(ed->caret_node, nullptr) << c.western << c.box;
    } else {
      EXPECT_EQ(ed->caret_box, nth(script, 0)) << c.western << c.box;
    }
  }
}

// Left and Right step over a template that has no slot to enter, rather
// than leaving the caret stuck before it.
TEST_F(CaretTest, LeftAndRightStepOverATemplateWithoutSlots) {
  ceq* b = box_of("a");
  ceq* bare = add(b, templ(kTemplateVerticalFraction, 0, kVariableHorizontalLine));
  add(b, plain('b'));
  set_tree(b);
  caret_at(b, nth(b, 0));
  keys("<R>");
  EXPECT_EQ(ed->caret_box, b);
  EXPECT_EQ(ed->caret_node, bare);
  keys("<R>");
  EXPECT_EQ(ed->caret_node, nth(b, 2));
  keys("<L><L>");
  EXPECT_EQ(ed->caret_box, b);
  EXPECT_EQ(ed->caret_node, nth(b, 0));
}

}  // namespace
}  // namespace et
