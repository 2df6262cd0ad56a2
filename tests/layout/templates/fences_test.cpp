// Fence templates and the fence stretches: heights by mode, baselines,
// widths, gaps and the least content width, checked on hand-built trees.
#include "core/spacings.h"
#include "templates_helpers.h"

#include "core/cunit.h"
#include "layout/symbols/stretch.h"
#include "layout/templates/frame.h"
#include "layout/templates/layouts.h"
#include "layout/templates/templates.h"

using namespace lt;
using namespace tt;

namespace {

class Fences : public TemplateTest {
 protected:
  Fences() : TemplateTest(400) {}
  // A content box standing for laid-out content: layout box, extent, base.
  ceq* content(int32_t h, int32_t ext_top, int32_t ext_bottom, int32_t base) {
    ceq* b = line("x");
    b->box.set(0, 0, 40, h);
    b->extent.set(0, ext_top, 40, ext_bottom);
    b->baseline = base;
    return b;
  }
};

// Left bracket, mode 2 at 400 per cent: 12 pt gives F 48 and M 8, a
// 1-point overhang a gap of 4, a descent share of 20 an axis of 14.4. The
// fence is 60 + 8 tall; the content is centred on the axis (30 + 14.4) and
// so is the fence (34 + 14.4).
TEST_F(Fences, WorkedExampleOfTheCommonRule) {
  spacing(kFenceOverhangAdjustment, 1);
  spacing(kTextBaselineDisplacement, 20, kUnitPercent);
  for (int32_t id : {kVariableLbracket, kVariableLangle, kVariableRangle, kVariableVerticalLine}) {
    if (id == kVariableVerticalLine) spacing(kFenceLineHeightAdjustment, 1);  // the bars' own gap
    ceq* body = content(60, 0, 60, 45);
    ceq* s = sym(id);
    ceq* t = tmpl(kTemplateLeft, {body, s}, 2);
    qv::sym::stretch_fence(&doc, s, body);
    EXPECT_EQ(s->box, myrect(0, 0, s->box.right, 68)) << id;
    EXPECT_EQ(s->extent, s->box);
    EXPECT_EQ(body->baseline, 44);
    EXPECT_EQ(s->baseline, 48);
    delete_node_tree(t);
  }
}

// Heights by mode for the common rule, seen through the angle.
TEST_F(Fences, HeightByMode) {
  spacing(kFenceOverhangAdjustment, 1);
  spacing(kFenceIncrementalUnitForFixedFence, 2.5f);  // a step of 10 units
  struct row {
    int32_t mode, level;
    int32_t h, ext_bottom, ext_height;
    int32_t want;
  };
  const row rows[] = {
      {0, 0, 60, 70, 80, 60 + 8},          // layout height and gaps
      {1, 0, 60, 70, 80, 70 + 8},          // extent bottom and gaps
      {2, 2, 60, 70, 80, 70 + 8 + 20},     // two steps up
      {3, 0, 60, 70, 48, 48 + 8},          // no taller than the font: no step
      {3, 0, 60, 70, 48 + 26, 48 + 8 + 30},  // 2.6 steps over the font size: 3 steps
      {4, -1, 60, 70, 30, 48 + 8 - 9},     // rnd(-10) is -9
      {5, 0, 500, 500, 500, 48 + 8},       // fixed: the content does not count
      {5, 1, 10, 10, 10, 48 + 8 + 10},
  };
  for (const row& r : rows) {
    ceq* body = content(r.h, r.ext_bottom - r.ext_height, r.ext_bottom, 40);
    ceq* s = sym(kVariableLangle);
    ceq* t = tmpl(kTemplateLeftRight, {body, s, sym(kVariableRangle)}, r.mode, 0, r.level);
    qv::sym::stretch_fence(&doc, s, body);
    EXPECT_EQ(s->box.bottom, r.want) << "mode " << r.mode << " level " << r.level;
    delete_node_tree(t);
  }
  // Without a step no step is ever added.
  spacing(kFenceIncrementalUnitForFixedFence, 0);
  ceq* body = content(60, 0, 200, 40);
  ceq* s = sym(kVariableLangle);
  ceq* t = tmpl(kTemplateLeftRight, {body, s, sym(kVariableRangle)}, 3);
  qv::sym::stretch_fence(&doc, s, body);
  EXPECT_EQ(s->box.bottom, 48 + 8);
  delete_node_tree(t);
}

// A height level of -1 with a step of 4.5 units: rnd(-4.5) = -4.
TEST_F(Fences, NegativeStepRoundsTowardZero) {
  spacing(kFenceIncrementalUnitForFixedFence, 1.125f);  // 4.5 units
  ceq* body = content(60, 0, 60, 40);
  ceq* s = sym(kVariableLangle);
  ceq* t = tmpl(kTemplateLeftRight, {body, s, sym(kVariableRangle)}, 0, 0, -1);
  qv::sym::stretch_fence(&doc, s, body);
  EXPECT_EQ(s->box.bottom, 60 - 4);
  delete_node_tree(t);
}

// A negative overhang shortens the fence by twice its value but never
// below two points: with an extent 10 high and M = 8, -3 becomes -1.
TEST_F(Fences, NegativeOverhangKeepsTheLeastHeight) {
  spacing(kFenceOverhangAdjustment, -0.75f);  // -3 units
  ceq* body = content(10, 0, 10, 8);
  ceq* s = sym(kVariableLangle);
  ceq* t = tmpl(kTemplateLeft, {body, s}, 0);
  qv::sym::stretch_fence(&doc, s, body);
  EXPECT_EQ(s->box.bottom, 10 - 2);
  // An empty content at mode 0 with no gap: the least height.
  spacing(kFenceOverhangAdjustment, 0);
  body->box.set(0, 0, 10, 0);
  body->extent.set(0, 0, 10, 0);
  qv::sym::stretch_fence(&doc, s, body);
  EXPECT_EQ(s->box.bottom, 8);
  delete_node_tree(t);
}

TEST_F(Fences, BaselineByMode) {
  spacing(kFenceOverhangAdjustment, 1);
  spacing(kFenceIncrementalUnitForFixedFence, 2.5f);
  spacing(kTextBaselineDisplacement, 20, kUnitPercent);
  struct row {
    int32_t mode, level, sym_base, content_base;
  };
  // Content: layout 60 high, extent 0-70, base 45; F 48, a 14.4, g 4.
  const row rows[] = {
      {0, 0, 34 + 14, 45},        // fence centred on the axis: H 68
      {1, 1, 45 + 5 + 4, 45},     // content's base, half a step and the gap
      {2, 0, 39 + 14, 44},        // both centred: H 78
      {3, 0, 45 - (60 - 76) / 2, 45},  // fence centred on the content box: H 48 + 8 + 2 steps
      {5, 1, 4 + 38 + 8, 45},     // the em box grown by the gap and the step's ascent share
  };
  for (const row& r : rows) {
    ceq* body = content(60, 0, 70, 45);
    ceq* s = sym(kVariableLangle);
    ceq* t = tmpl(kTemplateLeft, {body, s}, r.mode, 0, r.level);
    qv::sym::stretch_fence(&doc, s, body);
    EXPECT_EQ(s->baseline, r.sym_base) << "mode " << r.mode;
    EXPECT_EQ(body->baseline, r.content_base) << "mode " << r.mode;
    delete_node_tree(t);
  }
}

// A right angle and a left angle around the same content have identical
// boxes; an angle's width follows a tall content outside the fixed mode.
TEST_F(Fences, AnglesMatchAndWidenWithTheContent) {
  ceq* body = content(60, -10, 200, 40);
  ceq* l = sym(kVariableLangle);
  ceq* r = sym(kVariableRangle);
  ceq* t = tmpl(kTemplateLeftRight, {body, l, r}, 1);
  qv::sym::stretch_fence(&doc, l, body);
  qv::sym::stretch_fence(&doc, r, body);
  EXPECT_EQ(l->box, r->box);
  EXPECT_EQ(l->baseline, r->baseline);
  EXPECT_EQ(l->box.right, 210 / 7);
  node_info<cinfo_align>(t)->align_a = 5;
  qv::sym::stretch_fence(&doc, l, body);
  EXPECT_EQ(l->box.right, 12);  // rnd(F / 4)
  delete_node_tree(t);
}

// Vertical lines: their own gap, a thickness from the line thickness, and
// widths of one, two and three lines a point apart.
TEST_F(Fences, VerticalLineWidths) {
  spacing(kFenceLineThickness, 0.5f);
  spacing(kFenceBoldLineThicknessAdjustment, 50, kUnitPercent);
  struct row {
    int32_t id;
    bool bold;
    int32_t width;
  };
  // th = 2 (bold: rnd(3) = 3); one point is 4 units.
  for (const row& r : {row{22, false, 2}, row{24, false, 8}, row{57, false, 14}, row{57, true, 17}}) {
    ceq* body = content(60, 0, 60, 40);
    ceq* s = sym(r.id);
    if (r.bold) s->glyph->style = 1;
    ceq* t = tmpl(kTemplateLeft, {body, s}, 0);
    qv::sym::stretch_fence(&doc, s, body);
    EXPECT_EQ(s->box.right, r.width) << r.id << (r.bold ? " bold" : "");
    delete_node_tree(t);
  }
}

// In the fixed mode a vertical line gets the height and baseline every
// other fence gets, whatever box it had before.
TEST_F(Fences, VerticalLineInTheFixedMode) {
  spacing(kFenceLineHeightAdjustment, 1);
  ceq* body = content(300, 0, 300, 40);
  ceq* bar = sym(kVariableVerticalLine);
  ceq* angle = sym(kVariableLangle);
  bar->box.set(0, 0, 5, 999);
  bar->baseline = 777;
  ceq* t = tmpl(kTemplateLeftRight, {body, bar, angle}, 5);
  spacing(kFenceOverhangAdjustment, 1);
  qv::sym::stretch_fence(&doc, bar, body);
  qv::sym::stretch_fence(&doc, angle, body);
  EXPECT_EQ(bar->box.bottom, 48 + 8);
  EXPECT_EQ(bar->box.bottom, angle->box.bottom);
  EXPECT_EQ(bar->baseline, angle->baseline);
  delete_node_tree(t);
}

// Modes outside 0-5 read as mode 2.
TEST_F(Fences, UnknownModeReadsAsMode2) {
  for (int32_t id : {kVariableLangle, kVariableVerticalLine}) {
    ceq* b1 = content(60, 0, 70, 45);
    ceq* s1 = sym(id);
    ceq* t1 = tmpl(kTemplateLeft, {b1, s1}, 2);
    ceq* b2 = content(60, 0, 70, 45);
    ceq* s2 = sym(id);
    ceq* t2 = tmpl(kTemplateLeft, {b2, s2}, 77);
    qv::sym::stretch_fence(&doc, s1, b1);
    qv::sym::stretch_fence(&doc, s2, b2);
    EXPECT_EQ(s1->box, s2->box) << id;
    EXPECT_EQ(s1->baseline, s2->baseline) << id;
    EXPECT_EQ(b1->baseline, b2->baseline) << id;
    delete_node_tree(t1);
    delete_node_tree(t2);
  }
}

// Without a parent or content a stretch changes nothing.
TEST_F(Fences, StretchChecksItsArguments) {
  ceq* body = content(60, 0, 60, 40);
  ceq* s = sym(kVariableLangle);
  s->box.set(1, 2, 3, 4);
  qv::sym::stretch_fence(&doc, s, body);
  EXPECT_EQ(s->box, myrect(1, 2, 3, 4));
  ceq* t = tmpl(kTemplateLeft, {slot(), s});
  qv::sym::stretch_fence(&doc, s, nullptr);
  qv::sym::stretch_fence(nullptr, s, body);
  EXPECT_EQ(s->box, myrect(1, 2, 3, 4));
  delete_node_tree(t);
  delete_node_tree(body);
}

}  // namespace

namespace {

// The fence templates laid out through the layout passes.
class FenceLayout : public TemplateTest {
 protected:
  FenceLayout() : TemplateTest(100) {}
};

// Fences beside the content: the bar fences keep the line gap, the others
// the fence gap; the template's baseline is the fence's.
TEST_F(FenceLayout, GapsAndPlacement) {
  spacing(kFenceHorizontalGap, 3);
  spacing(kFenceLineHorizontalGap, 7);
  spacing(kFenceMinimumFieldWidth, 0);
  for (int32_t id : {9, 22, 24, 57}) {
    ceq* t = lay(tmpl(kTemplateLeftRight, {line("ab"), sym(id), sym(id == 9 ? 10 : id)}, 0));
    ceq *body = nth(t, 0), *l = nth(t, 1), *r = nth(t, 2);
    const int32_t gap = id == 9 ? 3 : 7;
    EXPECT_EQ(body->box.left, l->box.right + gap) << id;
    EXPECT_EQ(r->box.left, body->box.right + gap) << id;
    EXPECT_EQ(t->box, myrect(0, 0, r->box.right, std::max({l->box.bottom, r->box.bottom, body->box.bottom})));
    EXPECT_EQ(t->baseline, l->box.top + l->baseline);
    EXPECT_EQ(body->box.top + body->baseline, t->baseline) << id;
  }
}

// The least field width: an empty content is widened to exactly W, a
// narrow one is shifted by half the shortfall, and only the two-sided
// fence adds the other half before its right fence.
TEST_F(FenceLayout, LeastContentWidth) {
  spacing(kFenceHorizontalGap, 0);
  spacing(kFenceMinimumFieldWidth, 40);
  ceq* t = lay(tmpl(kTemplateLeft, {slot(), sym(kVariableLangle)}, 0));
  EXPECT_EQ(nth(t, 0)->box.width(), 40);
  EXPECT_EQ(nth(t, 0)->extent.right - nth(t, 0)->extent.left, 40);

  ceq* both = lay(tmpl(kTemplateLeftRight, {line("i"), sym(kVariableLangle), sym(kVariableRangle)}, 0));
  ceq *body = nth(both, 0), *l = nth(both, 1), *r = nth(both, 2);
  const int32_t w = body->box.width();
  const int32_t short_by = 40 - w;
  EXPECT_EQ(body->box.left, l->box.right + short_by / 2);
  EXPECT_EQ(r->box.left, body->box.right + (short_by - short_by / 2));

  ceq* left = lay(tmpl(kTemplateLeft, {line("i"), sym(kVariableLangle)}, 0));
  EXPECT_EQ(nth(left, 0)->box.left, nth(left, 1)->box.right + short_by / 2);
  EXPECT_EQ(left->box.right, nth(left, 0)->box.right);
}

// The thickness a fence draws with: the line thickness, raised for a bold
// symbol by a percentage, rounded, and 1 when that is below 2.
TEST_F(FenceLayout, FenceThickness) {
  doc.view_rate = 400;
  spacing(kFenceLineThickness, 0.3f);  // 1.2 units
  struct row {
    float bold_percent;
    bool bold;
    int32_t want;
  };
  for (const row& r : {row{50, true, 2}, row{0, true, 1}, row{50, false, 1}}) {
    spacing(kFenceBoldLineThicknessAdjustment, r.bold_percent, kUnitPercent);
    ceq* s = sym(kVariableLangle);
    s->glyph->style = r.bold ? 1 : 0;
    lay(tmpl(kTemplateLeft, {line("x"), s}, 0));
    EXPECT_EQ(s->code, r.want) << r.bold_percent << " " << r.bold;
  }
}

// A template without its symbols, or with a box where a symbol is due,
// gets an empty box.
TEST_F(FenceLayout, ForeignSymbolsAndMissingChildren) {
  ceq* t = lay(tmpl(kTemplateRight, {line("x")}, 0));
  EXPECT_EQ(t->box.width(), 0);
  EXPECT_EQ(t->box.height(), 0);
  ceq* wrong = lay(tmpl(kTemplateLeftRight, {line("x"), sym(kVariableLangle), line("y")}, 0));
  EXPECT_EQ(wrong->box.width(), 0);
  EXPECT_EQ(wrong->box.height(), 0);
}

// The middle bar sizes itself by the fence modes.
class MidBar : public FenceLayout {
 protected:
  ceq* mid(ceq* a, ceq* b, int32_t bar, int32_t mode, int32_t level = 0) {
    return lay(tmpl(kTemplateMid, {a, b, sym(bar)}, mode, 0, level));
  }
};

TEST_F(MidBar, TwoPointFloorAndBarWidths) {
  spacing(kFenceLineHeightAdjustment, 0);
  spacing(kFenceLineThickness, 1);
  spacing(kFenceLineHorizontalGap, 2);
  // Two boxes without height in mode 0: the bar is two points tall.
  ceq* t = tmpl(kTemplateMid, {slot(), slot(), sym(kVariableVerticalLine)}, 0);
  qv::tpl::layout_mid(&doc, t);
  EXPECT_EQ(nth(t, 2)->box.height(), 2);
  delete_node_tree(t);
  // At 100 per cent with T = 1 a double bar is 3 wide, a triple bar 5.
  for (auto [id, w] : {std::pair{22, 1}, std::pair{24, 3}, std::pair{57, 5}}) {
    ceq* m = mid(line("a"), line("b"), id, 0);
    ceq* bar = nth(m, 2);
    EXPECT_EQ(bar->box.width(), w) << id;
    EXPECT_EQ(bar->code, 1);
    EXPECT_EQ(bar->box.left, nth(m, 0)->box.right + 2);
    EXPECT_EQ(nth(m, 1)->box.left, bar->box.right + 2);
  }
}

TEST_F(MidBar, NegativeHeightAdjustmentKeepsAboutTwiceTheFloor) {
  doc.view_rate = 400;
  spacing(kFenceLineHeightAdjustment, -20);  // -80 units
  ceq* t = mid(line("a"), line("b"), 22, 0);
  ceq *a = nth(t, 0), *bar = nth(t, 2);
  const int32_t hx = std::max(a->extent.height(), nth(t, 1)->extent.height());
  const int32_t H = qv::tpl::trunc(8 - hx / 2);
  EXPECT_EQ(bar->box.height(), std::max(a->box.height(), nth(t, 1)->box.height()) + 2 * H);
}

TEST_F(MidBar, SemiFixedModes) {
  doc.view_rate = 400;
  spacing(kFenceLineHeightAdjustment, 0);
  spacing(kFenceIncrementalUnitForFixedFence, 0);
  // Mode 3 with no step: the font size, whatever the content.
  auto tall = [] {
    ceq* b = slot();
    add(b, tmpl(kTemplateVerticalFraction, {line("b"), line("c"), sym(kVariableHorizontalLine)}));
    return b;
  };
  ceq* t3 = mid(line("a"), tall(), 22, 3);
  const int32_t bar3 = nth(t3, 2)->box.height();
  const int32_t drop3 = nth(t3, 1)->box.top - nth(t3, 0)->box.top;
  EXPECT_EQ(bar3, 48);
  ceq* t4 = mid(line("a"), tall(), 22, 4);
  EXPECT_EQ(nth(t4, 2)->box.height(), bar3);
  // Mode 4 centres the deeper box on the axis; mode 3 does not move it.
  EXPECT_NE(nth(t4, 1)->box.top - nth(t4, 0)->box.top, drop3);
  // A stored mode outside 0-5 reads as mode 2.
  ceq* m2 = mid(line("a"), tall(), 22, 2);
  const int32_t h2 = nth(m2, 2)->box.height(), a2 = nth(m2, 2)->baseline;
  ceq* m9 = mid(line("a"), tall(), 22, 9);
  EXPECT_EQ(nth(m9, 2)->box.height(), h2);
  EXPECT_EQ(nth(m9, 2)->baseline, a2);
  // Height level 3 with a step of 2.4 units adds 7.2 before the total is
  // truncated (48 + 7.2 gives 55).
  spacing(kFenceIncrementalUnitForFixedFence, 0.6f);
  ceq* t = mid(line("a"), line("b"), 22, 5, 3);
  EXPECT_EQ(nth(t, 2)->box.height(), 55);
}

}  // namespace
