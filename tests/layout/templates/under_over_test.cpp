// The stacking templates: limits, a box over a box or a relation, the
// diagonal fraction, bars and braces over and under a box, braces with a
// label, accents beside and over a box, slots and the wide template.
#include "templates_helpers.h"

#include "core/cunit.h"
#include "core/spacings.h"
#include "core/symbol_codes.h"
#include "layout/elements.h"

using namespace lt;
using namespace tt;

namespace {

class UnderOver : public TemplateTest {
 protected:
  UnderOver() : TemplateTest(100) {}  // 12 pt: one point is one unit
  void percent(int32_t i, float v) { spacing(i, v, kUnitPercent); }
  static ceq* italic(const char* text) {
    ceq* b = line(text);
    for (ceq* c = b->child; c; c = c->next) c->style = kStyleVariable;
    return b;
  }
  static ceq* bold(ceq* symbol) {
    symbol->glyph->style = kBitsBold;
    return symbol;
  }
  static int32_t ink_bottom(const ceq* n) { return n->box.top + n->extent.bottom; }
  static int32_t ink_top(const ceq* n) { return n->box.top + n->extent.top; }
};

// A diagonal fraction with an empty denominator still draws its slash from
// the top down to the denominator's ink bottom.
TEST_F(UnderOver, DiagonalFractionSlash) {
  for (ceq* den : {slot(), line("b")}) {
    ceq* num = line("a");
    ceq* slash = sym(kVariableSlash);
    lay(tmpl(kTemplateDiagonalFraction, {num, den, slash}));
    EXPECT_EQ(slash->box.top, 0);
    EXPECT_EQ(slash->box.bottom, ink_bottom(den));
    EXPECT_GT(slash->box.width(), 0);
    EXPECT_GE(slash->code, 1);
    EXPECT_EQ(slash->extent, myrect(0, 0, slash->box.width(), slash->box.height()));
    // The denominator starts under the numerator's ink, right of it.
    EXPECT_EQ(den->box.top, ink_bottom(num) + 1);
    EXPECT_GT(den->box.left, num->box.right);
  }
}

// An over-bar is at least "Min. line width" long, reaches past an italic
// last letter by "Italic overhang", and is as thick as "Line thickness",
// or thicker by "Bold line thickness adjustment" per cent when bold.
TEST_F(UnderOver, OverBarLengthAndThickness) {
  spacing(kOverMinimumLineWidth, 30);
  ceq* empty = sym(kVariableHorizontalLine);
  lay(tmpl(kTemplateOver, {slot(), empty}));
  EXPECT_EQ(empty->box.width(), 30);

  spacing(kOverItalicOverhang, 4);
  spacing(kOverMinimumLineWidth, 1);
  ceq* upright = sym(kVariableHorizontalLine);
  ceq* slanted = sym(kVariableHorizontalLine);
  lay(tmpl(kTemplateOver, {line("xf"), upright}));
  const int32_t w = upright->box.width();
  lay(tmpl(kTemplateOver, {italic("xf"), slanted}));
  EXPECT_EQ(slanted->box.width(), w + 4);

  doc.view_rate = 400;
  spacing(kOverLineThickness, 2);  // 8 units
  percent(kFenceBoldLineThicknessAdjustment, 50);
  for (int32_t id : {kTemplateOver, kTemplateUnder}) {
    ceq* thin = sym(kVariableHorizontalLine);
    ceq* thick = bold(sym(kVariableHorizontalLine));
    lay(tmpl(id, {line("x"), thin}));
    EXPECT_EQ(thin->box.height(), 8) << id;
    lay(tmpl(id, {line("x"), thick}));
    EXPECT_EQ(thick->box.height(), 12) << id;
    EXPECT_EQ(thick->code, 12) << id;
  }
}

// An under bar over an empty box still has the width "Min. line width";
// with different left and right overhangs it sits off centre by half their
// difference.
TEST_F(UnderOver, UnderBarOverAnEmptyBox) {
  spacing(kOverMinimumLineWidth, 10);
  spacing(kOverLeftOverhang, 4);
  spacing(kOverRightOverhang, 0);
  ceq* box = slot();
  ceq* bar = sym(kVariableHorizontalLine);
  lay(tmpl(kTemplateUnder, {box, bar}));
  const int32_t W = box->box.width();
  ASSERT_LT(W + 4, 10);
  EXPECT_EQ(bar->box.width(), 10);
  EXPECT_EQ(box->box.left - bar->box.left, -((W - 10) / 2) + (4 - 0) / 2);
  EXPECT_EQ(std::min(box->box.left, bar->box.left), 0);
}

// Nested bars keep "Nested bar/arrow gap" between their axes, over and
// under a box.
TEST_F(UnderOver, NestedBars) {
  doc.view_rate = 400;
  spacing(kOverNestedBarArrowGap, 3);  // 12 units
  spacing(kOverEmbellishmentHeight, 0);
  spacing(kOverEmbellishmentDepth, 0);
  ceq* inner = sym(kVariableHorizontalLine);
  ceq* inner_t = tmpl(kTemplateOver, {line("x"), inner});
  ceq* outer = sym(kVariableHorizontalLine);
  ceq* t = lay(tmpl(kTemplateOver, {in_box(inner_t), outer}));
  const int32_t inner_axis = t->child->box.top + inner_t->box.top + inner->box.top + inner->baseline;
  EXPECT_EQ(inner_axis - (outer->box.top + outer->baseline), 12);

  ceq* low = sym(kVariableHorizontalLine);
  ceq* low_t = tmpl(kTemplateUnder, {line("y"), low});
  ceq* lower = sym(kVariableHorizontalLine);
  ceq* u = lay(tmpl(kTemplateUnder, {in_box(low_t), lower}));
  const int32_t low_axis = u->child->box.top + low_t->box.top + low->box.top + low->baseline;
  EXPECT_NEAR(lower->box.top + lower->baseline - low_axis, 12, 1);
}

// A negative "Minimum gap above" counts as 0.
TEST_F(UnderOver, NegativeMinimumGapAbove) {
  auto wide = [] {
    ceq* w = new_ceq(kNodeWidesymbol, kSymWidetilde, 0);
    return tmpl(kTemplateWide, {line("Mxg"), w});
  };
  auto over = [] { return tmpl(kTemplateOver, {line("Mx"), sym(kVariableOverbrace)}); };
  // With no "Embellishment height" the gap decides.
  spacing(kOverEmbellishmentHeight, 0);
  for (auto make : {+wide, +over}) {
    spacing(kOverMinimumGapAbove, 0);
    lay(make());
    const std::string at_zero = dump(d.root());
    spacing(kOverMinimumGapAbove, -5);
    lay(make());
    EXPECT_EQ(dump(d.root()), at_zero);
  }
}

// The wide template: a symbol wider than its box centres the box under it,
// and the box's ink stays "Minimum gap above" below the symbol's.
TEST_F(UnderOver, WideSymbolOverABox) {
  spacing(kOverMinimumGapAbove, 2);
  spacing(kOverEmbellishmentHeight, 0);
  ceq* w = new_ceq(kNodeWidesymbol, kSymWidetilde, 0);
  ceq* box = line("i");
  lay(tmpl(kTemplateWide, {box, w}));
  ASSERT_GT(w->box.width(), box->box.width());
  EXPECT_EQ(box->box.left, (w->box.width() - box->box.width()) / 2);
  EXPECT_EQ(ink_top(box), w->box.top + w->extent.bottom + 2);
}

// A wide hat or tilde over a base wider than its glyph spans the whole
// base; its height stays the glyph's.
TEST_F(UnderOver, WideSymbolSpansAWiderBase) {
  for (int32_t code : {int32_t{523}, int32_t{kSymWidetilde}}) {  // the wide hat and tilde
    ceq* w = new_ceq(kNodeWidesymbol, code, 0);
    ceq* box = line("ABCDE");
    lay(tmpl(kTemplateWide, {box, w}));
    EXPECT_GT(box->box.width(), w->glyph->box.right - w->glyph->box.left) << code;
    EXPECT_EQ(w->box.left, box->box.left) << code;
    EXPECT_EQ(w->box.width(), box->box.width()) << code;
    EXPECT_EQ(w->box.height(), w->glyph->box.bottom - w->glyph->box.top) << code;
    EXPECT_EQ(w->extent, myrect(0, 0, w->box.width(), w->box.height())) << code;
  }
}

// A multi-line lower limit hangs by its first line: its baseline "Limit
// depth" below the main box's.
TEST_F(UnderOver, MultiLineLowerLimit) {
  spacing(kLimitDepth, 20);
  for (int32_t id : {kTemplateUnderScript, kTemplateUnderOverScript}) {
    ceq* main = line("lim");
    ceq* lower = line("i", kLevelSubscript);
    ceq* t = id == kTemplateUnderScript ? tmpl(id, {main, lower}) : tmpl(id, {main, lower, line("k", kLevelSubscript)});
    ceq* m = wrap_in_plain_multibox(lower);
    ASSERT_NE(m, nullptr);
    add(m, line("j", kLevelSubscript));
    lay(t);
    ASSERT_EQ(m->kind, kNodeMultibox);
    const ceq* first = m->child;
    EXPECT_EQ(m->box.top + first->box.top + first->baseline - (main->box.top + main->baseline), 20) << id;
  }
}

// Limits above: the main box's baseline "Limit height" below the upper
// box's, or its top "Minimum gap" below the upper ink; over-script and
// stacked relation keep a point between the inks at least.
TEST_F(UnderOver, BoxesOverBoxes) {
  spacing(kLimitHeight, 30);
  ceq* main = line("x");
  ceq* upper = line("k", kLevelSubscript);
  lay(tmpl(kTemplateUnderOverScript, {main, slot(kLevelSubscript), upper}));
  EXPECT_EQ(main->box.top + main->baseline - (upper->box.top + upper->baseline), 30);
  EXPECT_EQ(main->box.left,
            (upper->box.width() > main->box.width()) ? (upper->box.width() - main->box.width()) / 2 : 0);

  spacing(kLimitHeight, 0);
  ceq* m2 = line("x");
  ceq* u2 = line("g", kLevelSubscript);
  ceq* over = lay(tmpl(kTemplateOverScript, {m2, u2}));
  EXPECT_GE(m2->box.top, ink_bottom(u2) + 1);
  EXPECT_EQ(over->baseline, m2->box.top + m2->baseline);

  ceq* up = line("def");
  ceq* rel = line("=");
  ceq* br = lay(tmpl(kTemplateBuildrel, {up, rel}));
  EXPECT_EQ(ink_top(rel), ink_bottom(up) + 1);
  EXPECT_EQ(br->baseline, rel->box.top + rel->baseline);
  EXPECT_EQ(rel->box.left, (up->box.width() - rel->box.width()) / 2);
}

// The lower brace starts one point (one unit at 100 %, four at 400 %)
// under the main box's ink and the label one point under the brace; a wider
// label moves the main box and the brace right by half the difference.
TEST_F(UnderOver, LowerBraceWithLabel) {
  for (int32_t rate : {100, 400}) {
    doc.view_rate = rate;
    const int32_t point = rate / 100;
    ceq* main = line("x");
    ceq* label = line("label", kLevelSubscript);
    ceq* brace = sym(kVariableUnderbrace);
    lay(tmpl(kTemplateLowerHorizontal, {main, label, brace}));
    EXPECT_EQ(brace->box.top, ink_bottom(main) + point) << rate;
    EXPECT_EQ(label->box.top, brace->box.bottom + point) << rate;
    ASSERT_GT(label->box.width(), main->box.width());
    const int32_t shift = (label->box.width() - main->box.width()) / 2;
    EXPECT_EQ(main->box.left, shift);
    EXPECT_EQ(brace->box.left, shift);
    EXPECT_EQ(brace->box.width(), main->box.width());
  }
  // Above: the brace one point under the label's ink, the main box one
  // point under the brace.
  ceq* main = line("a+b");
  ceq* label = line("n", kLevelSubscript);
  ceq* brace = sym(kVariableOverbrace);
  lay(tmpl(kTemplateUpperHorizontal, {main, label, brace}));
  EXPECT_EQ(brace->box.top, ink_bottom(label) + 4);
  EXPECT_EQ(main->box.top, brace->box.bottom + 4);
  EXPECT_EQ(label->box.left, (main->box.width() - label->box.width()) / 2);
}

// A side accent's box starts a share ("Left/Right accent height") of the
// sign's height below the sign's top, beside the sign's ink.
TEST_F(UnderOver, SideAccents) {
  for (float share : {0.0f, 100.0f}) {
    percent(kAccentLeftRightAccentHeight, share);
    for (int32_t id : {kTemplateLeftAccent, kTemplateRightAccent}) {
      ceq* box = in_box(tmpl(kTemplateVerticalFraction, {line("b"), line("a"), sym(kVariableHorizontalLine)}));
      ceq* accent = celem_accent::create(id == kTemplateLeftAccent ? kAccentLeft : kAccentRight, 5);
      lay(tmpl(id, {box, accent}));
      EXPECT_EQ(box->box.top, accent->box.top + (share > 0 ? accent->box.height() : 0)) << id << " " << share;
      if (id == kTemplateLeftAccent) {
        EXPECT_GE(box->box.left, accent->extent.right);
      } else {
        EXPECT_GE(accent->box.left, box->extent.right);
      }
    }
  }
}

// An upper accent sits "Upper accent gap" over the box, the narrower ink
// centred on the wider.
TEST_F(UnderOver, UpperAccent) {
  spacing(kAccentUpperAccentGap, 2);
  ceq* box = line("abc");
  ceq* accent = celem_accent::create(kAccentUpper, 12);
  ceq* t = lay(tmpl(kTemplateUpperAccent, {box, accent}));
  EXPECT_EQ(box->box.top, 2 + accent->box.top + accent->extent.bottom);
  EXPECT_EQ(accent->box.left, (box->extent.width() - accent->extent.width()) / 2);
  EXPECT_EQ(t->baseline, box->box.top + box->baseline);
}

// A bar over a run reaches across the whole run, at its glyph's height;
// over a base narrower than its glyph it keeps the glyph's width. Laid out
// again, nothing moves.
TEST_F(UnderOver, UpperBarSpansItsBase) {
  for (const char* text : {"ABC", "i"}) {
    ceq* box = line(text);
    ceq* bar = celem_accent::create(kAccentUpper, kAccentTypeBar);
    ceq* t = lay(tmpl(kTemplateUpperAccent, {box, bar}));
    const int32_t ink = bar->glyph->box.right - bar->glyph->box.left;
    EXPECT_EQ(bar->box.width(), std::max(ink, box->box.width())) << text;
    EXPECT_EQ(std::min(bar->box.left, box->box.left), 0) << text;
    EXPECT_EQ(bar->box.height(), bar->glyph->box.bottom - bar->glyph->box.top) << text;
    const myrect bar_box = bar->box, box_box = box->box;
    doc.relayout_full(d.root());
    EXPECT_EQ(bar->box, bar_box) << text;
    EXPECT_EQ(box->box, box_box) << text;
    EXPECT_EQ(t->box.width(), std::max(bar->box.width(), box->box.width())) << text;
  }
}

}  // namespace
