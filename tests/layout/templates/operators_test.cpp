// Large operators with a body and operator boxes with limits: the four
// limit steps, where the body goes, the rounding of the one kind that
// rounds, and the operator boxes' limit gaps and shared baseline.
#include "ops_helpers.h"

#include "core/spacings.h"
#include "core/symbol_codes.h"
#include "layout/elements.h"

#include <algorithm>

using namespace lt;
using namespace tt;

namespace {

class Operators : public OpsTest {
 protected:
  // At 400 per cent, with the operators three times the text size, so that
  // an operator reaches well below a one-line body.
  Operators() : OpsTest(400) { doc.get_size(kLevelSymbol) = cunit(kUnitPercent, 300); }
  static ceq* sum() {
    ceq* op = celem_largeop::create(kSymSum, 1);
    op->size_level = kLevelSymbol;
    return op;
  }
  static ceq* boxed(ceq* n, int32_t level = kLevelSubscript) {
    ceq* b = slot(level, kSlotLower);
    add(b, n);
    return b;
  }
  // A fraction over a fraction: a tall limit or body.
  static ceq* tall() {
    ceq* inner = tmpl(kTemplateVerticalFraction, {line("b"), line("a"), sym(kVariableHorizontalLine)});
    return tmpl(kTemplateVerticalFraction, {line("y"), boxed(inner, kLevelFull), sym(kVariableHorizontalLine)});
  }
};

// Each limit step keeps its two bounds and meets one of them, with a short
// limit and with a tall one.
TEST_F(Operators, LimitStepsKeepTheirBoundsAndMeetOne) {
  spacing(kSumUnderBoxDepth, 1.5f);  // 6 units
  spacing(kSumOverBoxHeight, 1.25f);  // 5 units
  spacing(kLimitMinimumGap, 0.5f);    // 2 units
  for (bool tall_limit : {false, true}) {
    SCOPED_TRACE(tall_limit ? "tall limit" : "short limit");
    auto limit = [&] { return tall_limit ? boxed(tall()) : line("i", kLevelSubscript); };
    // L1 and L2: beside the operator (37).
    ceq* t = lay(tmpl(kTemplateOpSubSuperBox, {line("x"), limit(), limit(), sum()}));
    ceq *D = nth(t, 1), *U = nth(t, 2), *O = nth(t, 3);
    const int32_t p1 = point();
    EXPECT_GE(D->box.top + D->baseline, ink_bottom(O) + p1);
    EXPECT_GE(D->box.top, mid(O) + p1);
    EXPECT_TRUE(D->box.top + D->baseline == ink_bottom(O) + p1 || D->box.top == mid(O) + p1);
    EXPECT_LE(U->box.bottom, mid(O) - p1);
    EXPECT_TRUE(mid(U) == ink_top(O) + p1 || U->box.bottom == mid(O) - p1);
    EXPECT_EQ(std::min(U->box.top, O->box.top), 0);

    // L3 and L4: under and over it (39, whose lengths are whole points here).
    t = lay(tmpl(kTemplateOpUnderOverBox, {line("x"), limit(), limit(), sum()}));
    D = nth(t, 1), U = nth(t, 2), O = nth(t, 3);
    EXPECT_GE(D->box.top + D->baseline, ink_bottom(O) + 6);
    EXPECT_GE(D->box.top, ink_bottom(O) + 2);
    EXPECT_TRUE(D->box.top + D->baseline == ink_bottom(O) + 6 || D->box.top == ink_bottom(O) + 2);
    EXPECT_GE(ink_top(O), U->box.top + U->baseline + 5);
    EXPECT_GE(ink_top(O), ink_bottom(U) + 2);
    EXPECT_TRUE(ink_top(O) == U->box.top + U->baseline + 5 || ink_top(O) == ink_bottom(U) + 2);
  }
}

// Where the body starts, by kind and by whether a limit reaches up beside
// it: one "Large operator gap" right of the operator or of the limits.
TEST_F(Operators, BodyPositions) {
  spacing(kSumLargeOperatorGap, 0.75f);
  struct Case {
    int32_t id;
    bool tall_limits;
    bool after_limits;
  };
  const Case cases[] = {
      {kTemplateOpBox, false, false},
      {kTemplateOpSubBox, false, false},         {kTemplateOpSubBox, true, true},
      {kTemplateOpSubSuperBox, false, false},    {kTemplateOpSubSuperBox, true, true},
      {kTemplateOpUnderBox, false, false},       {kTemplateOpUnderOverBox, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    auto limit = [&](int32_t slot_id) {
      return c.tall_limits ? boxed(tall()) : line(slot_id == kSlotLower ? "i" : "n", kLevelSubscript);
    };
    ceq* t;
    if (c.id == kTemplateOpBox) t = lay(tmpl(c.id, {line("x"), sum()}));
    else if (c.id == kTemplateOpSubBox || c.id == kTemplateOpUnderBox) t = lay(tmpl(c.id, {line("x"), limit(kSlotLower), sum()}));
    else t = lay(tmpl(c.id, {line("x"), limit(kSlotLower), limit(kSlotUpper), sum()}));
    ceq* body = t->child;
    ceq* op = last_sibling(t->child);
    int32_t limits_right = op->box.right;
    for (ceq* n = body->next; n != op; n = n->next) limits_right = std::max(limits_right, n->box.right);
    EXPECT_EQ(body->box.left, (c.after_limits ? limits_right : op->box.right) + 3);
    EXPECT_EQ(t->baseline, body->box.top + body->baseline);
  }
}

// Id 39 rounds its lengths, halves up; 35 to 38 truncate them.
TEST_F(Operators, OnlyTheUnderOverKindRoundsItsLengths) {
  spacing(kSumLargeOperatorGap, 0.625f);  // 2.5 units
  ceq* t35 = lay(tmpl(kTemplateOpBox, {line("x"), sum()}));
  EXPECT_EQ(t35->child->box.left - nth(t35, 1)->box.right, 2);
  ceq* t39 = lay(tmpl(kTemplateOpUnderOverBox, {line("x"), line("i", 1), line("n", 1), sum()}));
  EXPECT_EQ(t39->child->box.left - std::max(nth(t39, 3)->box.right, nth(t39, 2)->box.right), 3);
}

// A lower limit wider than the operator starts at x 0 with the operator
// centred over it; an upper limit too tall to fit moves the operator and
// the body down instead of rising above the template.
TEST_F(Operators, WideAndTallLimits) {
  ceq* t = lay(tmpl(kTemplateOpUnderBox, {line("x"), line("i+j+k+l", 1), sum()}));
  ceq *D = nth(t, 1), *O = nth(t, 2);
  EXPECT_EQ(D->box.left, 0);
  EXPECT_EQ(O->box.left, (D->box.width() - O->box.width()) / 2);

  ceq* short_one = lay(tmpl(kTemplateOpUnderOverBox, {line("x"), line("i", 1), line("n", 1), sum()}));
  const int32_t op_top = nth(short_one, 3)->box.top, body_top = short_one->child->box.top;
  t = lay(tmpl(kTemplateOpUnderOverBox, {line("x"), line("i", 1), boxed(tall()), sum()}));
  ceq *B = t->child, *U = nth(t, 2);
  O = nth(t, 3);
  EXPECT_EQ(U->box.top, 0);
  EXPECT_GT(O->box.top, op_top);
  EXPECT_EQ(B->box.top - body_top, O->box.top - op_top);
}

// A multi-line body, or any body with the position on the axis, is centred
// on the math axis; a one-line body at position 0 shares the operator's
// baseline.
TEST_F(Operators, BodyOnTheAxis) {
  ceq* t = lay(tmpl(kTemplateOpBox, {line("x"), sum()}, 0, kLimitsOnAxis));
  ceq* B = t->child;
  const float s = doc.scale_to_view(doc.full_size_points());
  const float p = doc.get_spacing(kTextBaselineDisplacement).value;
  const float a = s * (100 - p) / 100, de = s * p / 100;
  EXPECT_EQ(B->baseline, static_cast<int32_t>(a - (a + de) * 0.5f) + B->box.height() / 2);
  ceq* plain_body = lay(tmpl(kTemplateOpBox, {line("x"), sum()}));
  EXPECT_EQ(plain_body->child->box.top + plain_body->child->baseline, nth(plain_body, 1)->box.top + nth(plain_body, 1)->baseline);
}

// Operator boxes: with "Minimum gap" at 0 the limits still keep one unit
// from the operator's ink; a tall superscript stops a point above the
// operator's centre and the pair moves down to start at y 0; all six kinds
// put the same baseline on the same operator box.
TEST_F(Operators, OperatorBoxes) {
  spacing(kLimitMinimumGap, 0);
  spacing(kLimitDepth, 0);
  spacing(kLimitHeight, 0);
  for (int32_t id : {kTemplateOpUnderOver, kTemplateOpUnder, kTemplateOpOver}) {
    SCOPED_TRACE(id);
    const bool both = id == kTemplateOpUnderOver;
    ceq* t = lay(both ? tmpl(id, {line("lim", 3), line("x", 1), line("y", 1)})
                      : tmpl(id, {line("lim", 3), line(id == kTemplateOpUnder ? "x" : "y", 1)}));
    ceq* P = t->child;
    if (id != kTemplateOpOver) {
      EXPECT_EQ(nth(t, 1)->box.top, ink_bottom(P) + 1);
    }
    ceq* U = id == kTemplateOpOver ? nth(t, 1) : both ? nth(t, 2) : nullptr;
    if (U) {
      EXPECT_EQ(P->box.top, U->box.top + U->extent.bottom + 1);
    }
  }

  ceq* t = lay(tmpl(kTemplateOpSuper, {line("max", 3), boxed(tall())}));
  ceq *P = t->child, *U = nth(t, 1);
  EXPECT_EQ(U->box.bottom, mid(P) - point());
  EXPECT_EQ(U->box.top, 0);

  int32_t offset = INT32_MIN;
  for (int32_t id = kTemplateOpSubSuper; id <= kTemplateOpOver; ++id) {
    SCOPED_TRACE(id);
    const bool two = id == kTemplateOpSubSuper || id == kTemplateOpUnderOver;
    ceq* n = lay(two ? tmpl(id, {line("lim", 3), boxed(tall()), line("y", 1)}) : tmpl(id, {line("lim", 3), boxed(tall())}));
    const int32_t here = n->baseline - (n->child->box.top + n->child->box.bottom) / 2;
    if (offset == INT32_MIN) offset = here;
    EXPECT_EQ(here, offset);
  }
}

}  // namespace
