// Long divisions: the sign over a dividend of several lines, a quotient
// wider than its dividend, an empty dividend, a bold sign, the angle signs
// and the reversed sign's reach.
#include "ops_helpers.h"

#include "core/spacings.h"
#include "layout/symbols/stretch.h"
#include "platform/appsettings.h"

using namespace lt;
using namespace tt;

namespace {

class Divisions : public OpsTest {
 protected:
  Divisions() : OpsTest(400) {}
  static ceq* two_lines() {
    ceq* m = celem_multibox::create(0, 0);
    set_children(m, line("12"));
    append_run(m->child, line("3g"));
    return m;
  }
};

// The sign is as high as the dividend's first line (with the bar and a
// unit above and below it), however many lines follow.
TEST_F(Divisions, TheSignCoversTheFirstLine) {
  ceq* one = lay(tmpl(kTemplateDivision, {line("12"), sym(kVariableDivision)}));
  const int32_t one_height = nth(one, 1)->box.height();
  ceq* several = lay(tmpl(kTemplateDivision, {two_lines(), sym(kVariableDivision)}));
  ceq* sign = nth(several, 1);
  EXPECT_EQ(sign->box.height(), one_height);
  // The template's baseline is the first line's.
  EXPECT_EQ(several->baseline, several->child->box.top + several->child->child->box.top + several->child->child->baseline);
}

// A quotient wider than the dividend extends the bar over it: the bracket
// stands as far before the quotient as it stands before a wider dividend.
TEST_F(Divisions, AWiderQuotientExtendsTheBar) {
  ceq* narrow = lay(tmpl(kTemplateDivisionQuotient, {line("x+y+z"), line("2"), sym(kVariableDivision)}));
  const int32_t before = nth(narrow, 0)->box.left - nth(narrow, 2)->box.left;
  const int32_t right = nth(narrow, 2)->box.right;
  ceq* t = lay(tmpl(kTemplateDivisionQuotient, {line("2"), line("x+y+z"), sym(kVariableDivision)}));
  ceq *dividend = nth(t, 0), *quotient = nth(t, 1), *sign = nth(t, 2);
  EXPECT_EQ(quotient->box.left - sign->box.left, before);
  EXPECT_EQ(sign->box.right, right);
  EXPECT_EQ(dividend->box.right, quotient->box.right);
  EXPECT_EQ(sign->extent, myrect(0, 0, sign->box.width(), sign->box.height()));
  EXPECT_GE(quotient->box.left, 0);
}

// An empty dividend still gets its sign, a point and the bar below the
// top at least; a bold sign's bar is thicker by "Bold line thickness
// adjustment", never thinner than a unit.
TEST_F(Divisions, EmptyDividendAndBoldBar) {
  spacing(kFractBarThickness, 0.5f);  // 2 units
  spacing(kFenceBoldLineThicknessAdjustment, 50, kUnitPercent);
  ceq* t = lay(tmpl(kTemplateDivision, {slot(), sym(kVariableDivision)}));
  EXPECT_EQ(nth(t, 1)->box.top, 0);
  EXPECT_GE(t->child->box.top, point() + nth(t, 1)->code);
  EXPECT_EQ(nth(t, 1)->code, 2);
  ceq* bold = sym(kVariableDivision);
  bold->glyph->style = kBitsBold;
  lay(tmpl(kTemplateDivision, {line("x"), bold}));
  EXPECT_EQ(bold->code, 3);
  spacing(kFractBarThickness, 0);
  ceq* thin = lay(tmpl(kTemplateDivision, {line("x"), sym(kVariableDivision)}));
  EXPECT_EQ(nth(thin, 1)->code, 1);
}

// The variable angle sign grows with a tall content; the fixed one keeps
// "Angle division height" (with the gap and the stroke).
TEST_F(Divisions, AngleSigns) {
  auto tall = [] {
    ceq* b = slot();
    add(b, tmpl(kTemplateVerticalFraction, {line("b"), line("a"), sym(kVariableHorizontalLine)}));
    return b;
  };
  ceq* fixed = lay(tmpl(kTemplateAngleDivision, {tall(), sym(kVariableAngleDivision)}));
  const int32_t fixed_height = nth(fixed, 1)->box.height();
  EXPECT_EQ(fixed_height, RoundToInt(doc.length_to_view(doc.get_spacing(kFractAngleDivisionHeight), 12)) +
                              static_cast<int32_t>(doc.length_to_view(doc.get_spacing(kFractNumeratorHeight), 12)) +
                              nth(fixed, 1)->code);
  ceq* grown = lay(tmpl(kTemplateAngleDivision, {tall(), sym(kVariableAngleDivisionVariable)}));
  EXPECT_GT(nth(grown, 1)->box.height(), fixed_height);
  EXPECT_GE(nth(grown, 1)->box.height(), grown->child->extent.height());
  // The sign takes the content's size level.
  EXPECT_EQ(nth(grown, 1)->size_level, grown->child->effective_size_level());
}

// The reversed sign reaches down to the given bottom of a dividend of
// several lines; a negative bottom counts as 0.
TEST_F(Divisions, ReversedSignReach) {
  ceq* t = tmpl(kTemplateRdivision, {two_lines(), sym(kVariableRdivision)});
  lay(t);
  ceq *dividend = t->child, *sign = nth(t, 1);
  qv::sym::stretch_rdivision_sign(&doc, sign, dividend, 0, -50, 8);
  EXPECT_EQ(sign->box.bottom, point() + sign->code);
  qv::sym::stretch_rdivision_sign(&doc, sign, dividend, 0, 40, 8);
  EXPECT_EQ(sign->box.bottom, 40 + point() + sign->code);
}

}  // namespace
