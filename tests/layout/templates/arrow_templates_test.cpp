// The arrow templates: long arrows with labels, arrows over, through and
// under a box.
#include "templates_helpers.h"

#include "core/cunit.h"
#include "core/spacings.h"

using namespace lt;
using namespace tt;

namespace {

class ArrowTemplates : public TemplateTest {
 protected:
  ArrowTemplates() : TemplateTest(400) {}  // one point is 4 units
  float view(int32_t i) { return doc.length_to_view(doc.get_spacing(i), 12); }
};

// A long arrow is its label's width and "Long arrow length" at each end,
// an empty label (an empty slot's width) included; the label is centred on
// it.
TEST_F(ArrowTemplates, LongArrowLength) {
  spacing(kArrowLongArrowLength, 7.3f);
  for (bool empty : {true, false}) {
    ceq* label = empty ? slot(kLevelSubscript) : line("abc", kLevelSubscript);
    ceq* a = sym(kVariableRightarrow);
    lay(tmpl(kTemplateArrowOverBox, {label, a}));
    EXPECT_EQ(a->box.width(), static_cast<int32_t>(label->box.width() + 2 * view(kArrowLongArrowLength))) << empty;
    EXPECT_EQ(label->box.left, (a->box.width() - label->box.width()) / 2);

    ceq* under = empty ? slot(kLevelSubscript) : line("abc", kLevelSubscript);
    ceq* b = sym(kVariableLeftarrow);
    lay(tmpl(kTemplateArrowUnderBox, {under, b}));
    EXPECT_EQ(b->box.width(), static_cast<int32_t>(under->box.width() + 2 * view(kArrowLongArrowLength)));
    EXPECT_GE(under->box.top + under->extent.top, b->box.bottom);

    ceq* lo = line("x", kLevelSubscript);
    ceq* hi = empty ? slot(kLevelSubscript) : line("abcdef", kLevelSubscript);
    ceq* c = sym(kVariableLrightSleftHarpoons);
    lay(tmpl(kTemplateArrowUnderOverBox, {lo, hi, c}));
    const int32_t wider = std::max(lo->box.width(), hi->box.width());
    EXPECT_EQ(c->box.width(), static_cast<int32_t>(wider + 2 * view(kArrowLongArrowLength)));
    EXPECT_LT(hi->box.top, c->box.top);
    EXPECT_GE(lo->box.top + lo->extent.top, c->box.bottom);
  }
  // An arrow a long-arrow template does not take keeps an empty box.
  ceq* up = sym(kVariableUparrow);
  lay(tmpl(kTemplateArrowOverBox, {line("z", kLevelSubscript), up}));
  EXPECT_EQ(up->box.width(), 0);
}

// A content ending in an italic letter lengthens the vector arrow's box by
// "Italic overhang" without sizing the arrow again.
TEST_F(ArrowTemplates, ItalicOverhang) {
  spacing(kArrowItalicOverhang, 2);  // 8 units
  spacing(kArrowMinimumWidth, 30);   // longer than either content asks
  ceq* upright = sym(kVariableRightarrow);
  lay(tmpl(kTemplateOverarrow, {line("AB"), upright}));
  const myrect plain = upright->box;
  ceq* content = line("AB");
  for (ceq* c = content->child; c; c = c->next) c->style = kStyleVariable;
  ceq* slanted = sym(kVariableRightarrow);
  lay(tmpl(kTemplateOverarrow, {content, slanted}));
  EXPECT_EQ(slanted->box.width(), plain.width() + 8);
  EXPECT_EQ(slanted->box.height(), plain.height());
  EXPECT_EQ(slanted->extent, myrect(0, 0, slanted->box.width(), slanted->box.height()));
}

// Shorter than a point with its overhangs, the arrow of a vector or a
// centre arrow grows at both ends (the double arrow at its head's) until it
// is one point long. A head of one outline unit keeps the arrow's own
// least width out of the way.
TEST_F(ArrowTemplates, AtLeastOnePointLong) {
  doc.arrow_left.width = doc.arrow_right.width = 1;
  spacing(kArrowHeadOverhang, -20);
  spacing(kArrowTailOverhang, -20);
  spacing(kArrowMinimumWidth, 0);
  for (int32_t id : {kTemplateOverarrow, kTemplateCenterarrow}) {
    for (int32_t a : {kVariableLeftarrow, kVariableRightarrow, kVariableLeftrightarrow, kVariableLeftHarpoonUp,
                      kVariableRightHarpoonUp}) {
      ceq* arrow = sym(a);
      lay(tmpl(id, {line("x"), arrow}));
      EXPECT_EQ(arrow->box.width(), 4) << id << " " << a;
    }
  }
  ceq* under = sym(kVariableRightarrow);
  lay(tmpl(kTemplateUnderarrow, {line("x"), under}));
  EXPECT_NEAR(under->box.width(), 4, 1);
}

// Nested vector arrows keep "Nested bar/arrow gap" between their axes.
TEST_F(ArrowTemplates, NestedVectorArrows) {
  spacing(kOverNestedBarArrowGap, 3);  // 12 units
  spacing(kOverMinimumGapAbove, 0);
  spacing(kArrowOverArrowHeight, 0);
  ceq* inner = sym(kVariableRightarrow);
  ceq* inner_t = tmpl(kTemplateOverarrow, {line("x"), inner});
  ceq* outer = sym(kVariableRightarrow);
  ceq* t = lay(tmpl(kTemplateOverarrow, {in_box(inner_t), outer}));
  const int32_t inner_axis = t->child->box.top + inner_t->box.top + inner->box.top + inner->baseline;
  EXPECT_EQ(inner_axis - (outer->box.top + outer->baseline), 12);
}

// The vector arrow and the centre arrow lean toward the head by half the
// difference of the head and tail overhangs; the under arrow as well.
TEST_F(ArrowTemplates, HeadOverhangLeansTheArrow) {
  spacing(kArrowHeadOverhang, 3);  // 12
  spacing(kArrowTailOverhang, 1);  // 4
  for (int32_t id : {kTemplateOverarrow, kTemplateCenterarrow, kTemplateUnderarrow}) {
    for (int32_t a : {kVariableLeftarrow, kVariableRightarrow}) {
      ceq* content = line("ABC");
      ceq* arrow = sym(a);
      lay(tmpl(id, {content, arrow}));
      const int32_t left_reach = content->box.left - arrow->box.left;
      const int32_t right_reach = arrow->box.right - content->box.right;
      EXPECT_EQ(arrow->box.width(), content->box.width() + 16) << id << " " << a;
      if (a == kVariableLeftarrow) {
        EXPECT_EQ(left_reach - right_reach, 8) << id;
      } else {
        EXPECT_EQ(right_reach - left_reach, 8) << id;
      }
      EXPECT_EQ(std::min(content->box.left, arrow->box.left), 0) << id << " " << a;
    }
  }
}

// The centre arrow's axis lies "Center arrow height" above the content's
// middle; the under arrow's baseline "Under arrow depth" below the box's.
TEST_F(ArrowTemplates, VerticalPlacement) {
  spacing(kArrowCenterArrowHeight, 1);  // 4
  ceq* content = line("x");
  ceq* arrow = sym(kVariableRightarrow);
  lay(tmpl(kTemplateCenterarrow, {content, arrow}));
  EXPECT_NEAR(arrow->box.top + arrow->baseline, (content->box.top + content->box.bottom) / 2.0 - 4, 1.0);

  spacing(kArrowUnderArrowDepth, 5);  // 20
  spacing(kOverMinimumGapBelow, 0);
  ceq* box = line("x");
  ceq* under = sym(kVariableLeftarrow);
  lay(tmpl(kTemplateUnderarrow, {box, under}));
  EXPECT_EQ(under->box.top + under->baseline, box->box.top + box->baseline + 20);
}

}  // namespace
