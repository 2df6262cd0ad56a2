// Layout of lines: empty slots, rows of children on one baseline.
#include "core/spacings.h"
#include "core/symbol_codes.h"
#include "layout_helpers.h"

#include "layout/layoututil.h"

using namespace lt;

namespace {
// Adds nothing to LayoutTest; it only gives these tests a suite name of their own.
class BoxLayout : public LayoutTest {};
}  // namespace

TEST_F(BoxLayout, EmptySlotIsHalfAnAscentWideAndOneLineHigh) {
  Doc d(100);
  d.doc.spacings[kTextBaselineDisplacement].value = 20;
  d.set_root(celem_box::create(0, 0));
  d.doc.relayout_full(d.root());
  EXPECT_EQ(rect_str(d.root()->box), "(0,0,4,12)");
  EXPECT_EQ(rect_str(d.root()->extent), "(1,0,4,11)");
  EXPECT_EQ(d.root()->baseline, 9);
  EXPECT_TRUE(d.root()->flags & kCeqLaidOut);
  // Layout must clear both request flags as well as set the laid-out one.
  EXPECT_FALSE(d.root()->flags & (kCeqNew | kCeqForce));
}

TEST_F(BoxLayout, RowPutsEveryBaselineOnTheRowBaseline) {
  Doc d(400);
  ceq* box = line("ag");
  add(box, symbol(kSymPlus));  // \plus, centred on the axis
  add(box, plain('x'));
  d.set_root(box);
  d.doc.relayout_full(box);
  const int32_t m = box->baseline;
  // Rebuilds each child's left edge by summing the advances from 0, so a gap or overlap the layout
  // did not get from advance_to_next shows up here.
  int32_t x = 0;
  for (ceq* c = box->child; c; c = c->next) {
    EXPECT_EQ(c->box.top + c->baseline, m) << c->code;
    EXPECT_EQ(c->box.left, x);
    x += celem_box::advance_to_next(&d.doc, c);
    EXPECT_FALSE(c->flags & (kCeqNew | kCeqForce));
  }
  // The sum now includes the last child's advance, which closes the row.
  EXPECT_EQ(box->box.right, x);
  // The row is as deep as its deepest child.
  int32_t bottom = 0;
  for (ceq* c = box->child; c; c = c->next) bottom = std::max(bottom, c->box.bottom);
  EXPECT_EQ(box->box.bottom, bottom);
  // A floor, not an exact value: 12 units at rate 100 are 48 at 400, and 48 x 0.85 = 40.8
  // truncates to 40. Tall children may push the baseline lower.
  EXPECT_GE(m, qv::lay::trunc(48 * 0.85));
}

TEST_F(BoxLayout, RowOfLowChildrenTakesTheAscentShareAsBaseline) {
  Doc d(100);
  ceq* box = celem_box::create(0, 0);
  add(box, celem_space::create(5));
  add(box, celem_space::create(5));
  d.set_root(box);
  d.doc.relayout_full(box);
  EXPECT_EQ(box->child->baseline, 5);  // a space stands on the line: half the ascent share high
  // Both children ask for only 5, so the floor of 10 decides.
  EXPECT_EQ(box->baseline, 10);        // truncated 12 x 85 %
}

TEST_F(BoxLayout, RowWidthNeverGoesBelowZero) {
  Doc d(100);
  ceq* box = line("a");
  add(box, celem_space::create(35));
  add(box, celem_space::create(35));
  d.set_root(box);
  d.doc.relayout_full(box);
  // Positions count from 0, so this compares the second space with the first: it starts further
  // left, which shows that the first one's advance is negative.
  EXPECT_LT(nth(box, 2)->box.left, nth(box, 1)->box.left);  // the spaces pull back
  // The right edge stops at 0 even though the spaces take back the letter's width.
  EXPECT_EQ(box->box.right, 0);
}

// Lays out the same row with and without a phantom between the letter and the plus, both at rate
// 100 so that positions compare directly.
TEST_F(BoxLayout, InvisibleNodesTakeNoRoomAndAreLookedPast) {
  Doc d(100);
  ceq* with = line("a");
  add(with, celem_vphantom::create(celem_box::create(0, 0)));
  add(with, plain('+'));
  add(with, plain('b'));
  ceq* without = line("a+b");
  Doc d2(100);
  d.set_root(with);
  d2.set_root(without);
  d.doc.relayout_full(with);
  d2.doc.relayout_full(without);
  EXPECT_EQ(celem_box::advance_to_next(&d.doc, nth(with, 1)), 0);
  // The plus is child 2 in one row and child 1 in the other; equal edges mean the gap after the
  // letter was chosen as if the phantom were absent.
  EXPECT_EQ(nth(with, 2)->box.left, nth(without, 1)->box.left);
  EXPECT_EQ(nth(with, 1)->box.left, nth(with, 2)->box.left);
  EXPECT_EQ(with->box.right, without->box.right);
}
