// Multi-line boxes: stacking, line spacing, baseline rules and the line
// alignment modes. At view rate 100 and 12 pt the fake measurer gives a
// line 13 units high with its baseline 10 below its top, and every glyph
// 6 units of ink and an advance of 7.
#include <limits>

#include "core/spacings.h"
#include "layout_helpers.h"

#include "layout/layoututil.h"

using namespace lt;
using qv::lay::w;

namespace {

class Multibox : public LayoutTest {};

ceq* stack(int32_t mode, std::initializer_list<ceq*> lines) {
  ceq* m = celem_multibox::create(mode, 0);
  for (ceq* l : lines) add(m, l);
  return m;
}

int32_t baseline_of(const ceq* line) { return line->box.top + line->baseline; }

// x of a line's child inside the multi-line box.
int32_t x_of(const ceq* line, int i) { return line->box.left + nth(const_cast<ceq*>(line), i)->box.left; }

}  // namespace

TEST_F(Multibox, LinesStepByTheLineSpacing) {
  Doc d(100);
  d.set_root(stack(0, {line("ab"), line("cd")}));
  d.doc.relayout_full(d.root());
  ceq* l1 = nth(d.root(), 0);
  ceq* l2 = nth(d.root(), 1);
  EXPECT_EQ(l1->box.top, 0);
  EXPECT_EQ(baseline_of(l2) - baseline_of(l1), 18);  // 150 % of 12 pt
  // Two lines: the baseline is the middle of the box.
  EXPECT_EQ(d.root()->baseline, (d.root()->box.top + d.root()->box.bottom) / 2);
}

TEST_F(Multibox, MinimumGapKeepsLinesApartUnlessItIsZero) {
  Doc d(100);
  d.doc.spacings[kTextLineSpacing].value = 100;  // 12 units from baseline to baseline
  d.set_root(stack(0, {line("ab"), line("cd")}));
  d.doc.relayout_full(d.root());
  EXPECT_EQ(nth(d.root(), 1)->box.top - nth(d.root(), 0)->box.bottom, 2);

  Doc d2(100);
  d2.doc.spacings[kTextLineSpacing].value = 100;
  d2.doc.spacings[kTextMinimumLineGap].value = 0;
  d2.set_root(stack(0, {line("ab"), line("cd")}));
  d2.doc.relayout_full(d2.root());
  EXPECT_LT(nth(d2.root(), 1)->box.top, nth(d2.root(), 0)->box.bottom);  // overlapping
}

TEST_F(Multibox, SpaceBeforeTheFirstLine) {
  Doc d(100);
  ceq* l1 = line("ab");
  node_info<cinfo_box>(l1)->line_space_1 = cunit(kUnitPoint, 6);
  d.set_root(stack(0, {l1, line("cd")}));
  d.doc.relayout_full(d.root());
  EXPECT_EQ(l1->box.top, 6);
  // The extent takes the space in again above the first line's ink.
  EXPECT_EQ(d.root()->extent.top, l1->box.top + l1->extent.top - 6);
}

// Line spacing read from a file can be any float: the stacking saturates
// instead of overflowing (the sanitizer build aborts on a signed overflow),
// and the lines keep their order.
TEST_F(Multibox, HugeLineSpacingSaturates) {
  for (const float amount : {std::numeric_limits<float>::infinity(), 3e9f, -3e9f}) {
    SCOPED_TRACE(amount);
    Doc d(400);
    ceq* l1 = line("ab");
    ceq* l2 = line("cd");
    ceq* l3 = line("ef");
    node_info<cinfo_box>(l2)->line_space_1 = cunit(kUnitPoint, amount);
    node_info<cinfo_box>(l2)->line_space_2 = cunit(kUnitPoint, amount);
    d.set_root(stack(0, {l1, l2, l3}));
    d.doc.spacings[kTextLineSpacing].value = 1e30f;
    d.doc.relayout_full(d.root());
    EXPECT_LE(l2->box.bottom, qv::lay::kMaxLength);
    EXPECT_LE(l3->box.bottom, qv::lay::kMaxLength);
    EXPECT_LE(l1->box.bottom, l2->box.top);
    EXPECT_LE(l2->box.top, l3->box.top);
  }
}

TEST_F(Multibox, BaselineRules) {
  struct Case {
    int32_t rule;
    bool root;
    int line;  // the line whose baseline is taken
  };
  for (const Case c : {Case{3, true, 2}, Case{1, true, 0}, Case{2, true, 1}, Case{3, false, 1}}) {
    SCOPED_TRACE(c.rule);
    Doc d(100);
    d.doc.spacings[kBoundingBaselineLocation].value = static_cast<float>(c.rule);
    ceq* m = stack(0, {line("a"), line("b"), line("c")});
    ceq* holder = nullptr;
    if (c.root) {
      d.set_root(m);
    } else {
      holder = celem_box::create(0, 0);
      add(holder, m);
      d.set_root(holder);
    }
    d.doc.relayout_full(d.root());
    EXPECT_EQ(m->baseline, baseline_of(nth(m, c.line)));
  }
}

TEST_F(Multibox, CentredLines) {
  Doc d(100);
  ceq* m = stack(1, {line("ab"), line("abcde")});
  d.set_root(m);
  d.doc.relayout_full(m);
  const int32_t wide = w(nth(m, 1)->box), narrow = w(nth(m, 0)->box);
  EXPECT_EQ(nth(m, 1)->box.left, 0);
  EXPECT_EQ(nth(m, 0)->box.left, (wide - narrow) / 2);
}

TEST_F(Multibox, AlignAtEqualsSign) {
  // Mode 3 leaves a line whose "=" stands at its start; mode 4 moves it.
  for (int32_t mode : {3, 4}) {
    Doc d(100);
    ceq* m = stack(mode, {line("a=b"), line("=c")});
    d.set_root(m);
    d.doc.relayout_full(m);
    const int32_t first_eq = x_of(nth(m, 0), 1);
    EXPECT_GT(first_eq, 0);
    EXPECT_EQ(x_of(nth(m, 1), 0), mode == 3 ? 0 : first_eq) << mode;
  }
}

TEST_F(Multibox, EqualsSignAfterAStrutIsNotAnAlignmentPlace) {
  Doc d(100);
  ceq* l2 = line("xxx");
  add(l2, celem_mathstrut::create());
  add(l2, plain('='));
  add(l2, plain('<'));  // a relation too, and the first that qualifies
  ceq* m = stack(3, {line("a=b"), l2});
  d.set_root(m);
  d.doc.relayout_full(m);
  EXPECT_EQ(x_of(nth(m, 0), 1), x_of(l2, 5));
}

TEST_F(Multibox, RelationSymbolIsAnAlignmentPlace) {
  Doc d(100);
  ceq* l2 = line("xyz");
  add(l2, symbol(257));  // \leq, a relation of the symbol font
  add(l2, plain('1'));
  ceq* m = stack(3, {line("a=b"), l2});
  d.set_root(m);
  d.doc.relayout_full(m);
  EXPECT_EQ(x_of(nth(m, 0), 1), x_of(l2, 3));
}

TEST_F(Multibox, EveryLineIsAlignedAtItsCharacter) {
  Doc d(100);
  ceq* m = celem_multibox::create(5, 0);
  for (int i = 0; i < 150; ++i) add(m, line(i % 2 ? "1.5" : "10.25"));
  d.set_root(m);
  d.doc.relayout_full(m);
  const int32_t dot = x_of(nth(m, 0), 2);
  for (int i = 1; i < 150; i += 2) ASSERT_EQ(x_of(nth(m, i), 1), dot) << i;
}

TEST_F(Multibox, ColumnsAtAlignmentPoints) {
  Doc d(100);
  ceq* l1 = line("x");
  add(l1, celem_align::create());
  add(l1, plain('='));
  add(l1, plain('1'));
  ceq* l2 = line("yy");
  add(l2, celem_align::create());
  add(l2, plain('='));
  add(l2, plain('2'));
  ceq* m = stack(0, {l1, l2});
  d.set_root(m);
  d.doc.relayout_full(m);
  EXPECT_EQ(x_of(l1, 1), x_of(l2, 2));  // the points stand in one column
  EXPECT_EQ(x_of(l1, 2), x_of(l2, 3));  // what follows moves with them
  EXPECT_GT(x_of(l1, 1), x_of(l1, 0) + w(nth(l1, 0)->box));

  Doc d2(100);
  ceq* plain_lines = stack(0, {line("ab"), line("abc")});
  d2.set_root(plain_lines);
  d2.doc.relayout_full(plain_lines);
  EXPECT_EQ(nth(plain_lines, 0)->box.left, 0);
  EXPECT_EQ(nth(plain_lines, 1)->box.left, 0);
}

TEST_F(Multibox, FlushRightWithAlignmentPoints) {
  Doc d(100);
  ceq* l1 = line("abc");
  add(l1, celem_align::create());
  add(l1, plain('x'));
  ceq* l2 = line("a");
  add(l2, celem_align::create());
  add(l2, plain('y'));
  add(l2, plain('z'));
  ceq* m = stack(2, {l1, l2});
  d.set_root(m);
  d.doc.relayout_full(m);
  EXPECT_EQ(x_of(l1, 3), x_of(l2, 1));  // one column of points
  // After each point the text stays flush right.
  EXPECT_EQ(l1->box.left + nth(l1, 4)->box.right, l2->box.left + nth(l2, 3)->box.right);
}
