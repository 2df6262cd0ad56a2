// Fraction templates: the bar and its thickness, the boxes around it, the
// small diagonal and the slash fractions.
#include "core/spacings.h"
#include "templates_helpers.h"

#include "core/cunit.h"
#include "layout/templates/layouts.h"
#include "layout/templates/templates.h"

#include <algorithm>

using namespace lt;
using namespace tt;

namespace {

class Fractions : public TemplateTest {
 protected:
  Fractions() : TemplateTest(400) {}
};

// The bar spans the wider box and two overhangs; both boxes are centred
// on it; the numerator's baseline is at least "Numerator height" above
// the bar and its ink at least "Minimum gap to bar".
TEST_F(Fractions, BarAndBoxes) {
  spacing(kFractBarOverhang, 1);    // overhang 4
  spacing(kFractNumeratorHeight, 2);    // numerator height 8
  spacing(kFractMinimumGapToBar, 1);   // least gap 4
  ceq* t = lay(tmpl(kTemplateVerticalFraction, {line("x"), line("abcd"), sym(kVariableHorizontalLine)}));
  ceq *den = nth(t, 0), *num = nth(t, 1), *bar = nth(t, 2);
  EXPECT_EQ(bar->box.width(), num->box.width() + 8);
  EXPECT_EQ(num->box.left, 4);
  EXPECT_EQ(den->box.left, (bar->box.width() - den->box.width()) / 2);
  const int32_t num_base = num->box.top + num->baseline;
  EXPECT_EQ(bar->box.top - num_base, std::max(8, num->extent.bottom - num->baseline + 4));
  EXPECT_GE(bar->box.top, num->box.top + num->extent.bottom + 4);
  EXPECT_GE(den->box.top + den->extent.top, bar->box.bottom + 4);
  EXPECT_EQ(bar->extent, myrect(0, 0, bar->box.width(), bar->box.height()));
  EXPECT_EQ(t->box, myrect(0, t->box.top, bar->box.right, den->box.bottom));

  // Deep descenders push the bar down to keep the least gap.
  ceq* deep = lay(tmpl(kTemplateVerticalFraction, {line("x"), line("g"), sym(kVariableHorizontalLine)}));
  ceq *dnum = nth(deep, 1), *dbar = nth(deep, 2);
  EXPECT_EQ(dbar->box.top, dnum->box.top + dnum->extent.bottom + 4);
}

// Thickness: the bar or sub-bar value, bold raised by its percentage,
// and 1 below one and a half units.
TEST_F(Fractions, BarThickness) {
  spacing(kFractBarThickness, 0.5f);   // 2 units
  spacing(kFractSubBarThickness, 0.3f);   // 1.2 units
  spacing(kFenceBoldLineThicknessAdjustment, 50, kUnitPercent);
  ceq* plain_bar = lay(tmpl(kTemplateVerticalFraction, {line("x"), line("y"), sym(kVariableHorizontalLine)}));
  EXPECT_EQ(nth(plain_bar, 2)->code, 2);
  EXPECT_EQ(nth(plain_bar, 2)->box.height(), 2);
  ceq* bold = sym(kVariableHorizontalLine);
  bold->glyph->style = 1;
  lay(tmpl(kTemplateVerticalFraction, {line("x"), line("y"), bold}));
  EXPECT_EQ(bold->code, 3);
  // A script fraction, and a fraction nested in another, take the sub-bar
  // thickness (1.2 units: 1).
  ceq* script = lay(tmpl(kTemplateScriptVerticalFraction, {line("x", 1), line("y", 1), sym(kVariableHorizontalLine)}));
  EXPECT_EQ(nth(script, 2)->code, 1);
  ceq* inner = tmpl(kTemplateVerticalFraction, {line("x"), line("y"), sym(kVariableHorizontalLine)});
  ceq* outer = lay(tmpl(kTemplateVerticalFraction, {line("z"), in_box(inner), sym(kVariableHorizontalLine)}));
  EXPECT_EQ(nth(outer, 2)->code, 2);
  EXPECT_EQ(nth(inner, 2)->code, 1);
  // Inside a fence inside a fraction, still a sub-bar.
  ceq* deeper = tmpl(kTemplateVerticalFraction, {line("x"), line("y"), sym(kVariableHorizontalLine)});
  lay(tmpl(
      kTemplateVerticalFraction,
      {line("z"), in_box(tmpl(kTemplateLeftRight, {in_box(deeper), sym(kVariableLangle), sym(kVariableRangle)}, 0)),
       sym(kVariableHorizontalLine)}));
  EXPECT_EQ(nth(deeper, 2)->code, 1);
}

// The bar kinds by id: double and triple rules, the transparent rule, and
// a symbol of another kind that no rule stretch sizes.
TEST_F(Fractions, BarKinds) {
  spacing(kFractBarThickness, 0.5f);
  struct row {
    int32_t id, height;
  };
  for (const row& r : {row{25, 2 * 2 + 4}, row{58, 3 * 2 + 8}, row{59, 2}, row{21, 0}, row{60, 0}}) {
    ceq* t = lay(tmpl(kTemplateVerticalFraction, {line("x"), line("y"), sym(r.id)}));
    EXPECT_EQ(nth(t, 2)->box.height(), r.height) << r.id;
  }
}

// Alignment modes: the centre of the template on its font's axis, and the
// baseline of the denominator's lowest line.
TEST_F(Fractions, AlignmentModes) {
  ceq* t = lay(tmpl(kTemplateVerticalFraction, {line("x"), line("y"), sym(kVariableHorizontalLine)}, 0, 1));
  const int32_t a = t->glyph->ascent, dsc = t->glyph->descent;
  EXPECT_GT(a, 0);
  EXPECT_EQ(t->baseline, t->box.height() / 2 - (a + dsc) / 2 + a);
  ceq* b = lay(tmpl(kTemplateVerticalFraction, {line("x"), line("y"), sym(kVariableHorizontalLine)}, 0, 2));
  ceq* den = nth(b, 0);
  EXPECT_EQ(b->baseline, den->box.top + den->baseline);
}

// The small diagonal fraction: the lower box starts one unit below the
// upper box's ink, right of the stroke; the stroke spans both, even empty.
TEST_F(Fractions, ScriptDiagonal) {
  ceq* t = lay(tmpl(kTemplateScriptDiagonalFraction, {slot(1), slot(1), sym(kVariableSlash)}));
  ceq *upper = nth(t, 0), *lower = nth(t, 1), *stroke = nth(t, 2);
  EXPECT_EQ(lower->box.top, upper->box.top + upper->extent.bottom + 1);
  EXPECT_GT(lower->box.left, upper->box.right);
  EXPECT_EQ(stroke->box.top, 0);
  EXPECT_EQ(stroke->box.bottom, lower->box.top + lower->extent.bottom);
  EXPECT_LE(stroke->box.left, upper->box.right);
  EXPECT_GE(stroke->box.right, lower->box.left);
  EXPECT_EQ(std::min({upper->box.left, stroke->box.left}), 0);
  EXPECT_EQ(stroke->extent, myrect(0, 0, stroke->box.width(), stroke->box.height()));
  EXPECT_GE(stroke->code, 1);
}

// The slash fraction: both boxes on one baseline, the stroke between them
// keeping the gap, its foot at the lower of the two boxes.
TEST_F(Fractions, Slash) {
  spacing(kFractSlashGap, 1);  // gap 4
  ceq* t = lay(tmpl(kTemplateSlashFraction, {line("ab"), line("c"), sym(kVariableSlash)}));
  ceq *first = nth(t, 0), *second = nth(t, 1), *stroke = nth(t, 2);
  EXPECT_EQ(first->box.top + first->baseline, second->box.top + second->baseline);
  EXPECT_EQ(stroke->box.bottom, std::max(first->box.bottom, second->box.bottom));
  EXPECT_LT(first->box.right, stroke->box.right);
  EXPECT_GT(second->box.left, stroke->box.left);
  EXPECT_EQ(std::min(first->box.left, stroke->box.left), 0);
  EXPECT_EQ(t->baseline, first->box.top + first->baseline);
}

// The depth below the first box's baseline is compared as a signed number:
// ink that ends above the baseline does not throw the stroke off.
TEST_F(Fractions, SlashDepthIsSigned) {
  ceq* first = line("a");
  ceq* second = line("b");
  ceq* t = tmpl(kTemplateSlashFraction, {first, second, sym(kVariableSlash)});
  for (ceq* b : {first, second}) {
    b->box.set(0, 0, 40, 60);
    b->extent.set(0, 0, 40, 20);  // ink well above the baseline
    b->baseline = 50;
  }
  qv::tpl::layout_slash_fraction(&doc, t);
  ceq* stroke = nth(t, 2);
  EXPECT_LT(stroke->box.width(), 200);
  EXPECT_GE(stroke->box.right, first->box.right);
  delete_node_tree(t);
}

// Without a measurable font the slopes stay finite.
TEST_F(Fractions, UnmeasuredFontGivesUprightStrokes) {
  qv::set_font_measurer(nullptr);
  for (int32_t id : {9, 10}) {
    ceq* t = tmpl(id, {line("a"), line("b"), sym(kVariableSlash)});
    for (ceq* b : {nth(t, 0), nth(t, 1)}) b->box.set(0, 0, 40, 60), b->extent.set(0, 0, 40, 60), b->baseline = 45;
    get_template_element(id)->layout(&doc, t);
    ceq* stroke = nth(t, 2);
    EXPECT_EQ(t->glyph->ascent, 0);
    EXPECT_GE(stroke->box.width(), 0) << id;
    EXPECT_LT(stroke->box.width(), 100) << id;
    delete_node_tree(t);
  }
}

}  // namespace
