// The framed box's baselines and alignments, the embedded equation, and
// the strike-through strokes.
#include "ops_helpers.h"

#include "core/spacings.h"
#include "layout/symbols/variables.h"
#include "platform/appsettings.h"

using namespace lt;
using namespace tt;

namespace {

class Boxes : public OpsTest {};

// Frame and content share a baseline; the template's follows the content,
// or centres the template's font on its box, or takes the lowest baseline
// of the content.
TEST_F(Boxes, FramedBoxBaselines) {
  ceq* t = lay(tmpl(kTemplateBox, {line("x"), cvariable_base::create_box(0)}));
  ceq *content = t->child, *frame = nth(t, 1);
  EXPECT_EQ(frame->box.top + frame->baseline, content->box.top + content->baseline);
  EXPECT_EQ(t->baseline, content->box.top + content->baseline);

  ceq* centred = lay(tmpl(kTemplateBox, {line("x"), cvariable_base::create_box(0)}, 0, kValignCenter));
  EXPECT_GT(centred->glyph->ascent, 0);
  EXPECT_EQ(centred->baseline,
            (centred->box.top + centred->box.bottom) / 2 - (centred->glyph->ascent + centred->glyph->descent) / 2 +
                centred->glyph->ascent);
  ceq* lines = celem_multibox::create(0, 0);
  set_children(lines, line("a"));
  append_run(lines->child, line("b"));
  ceq* bottom = lay(tmpl(kTemplateBox, {lines, cvariable_base::create_box(0)}, 0, kValignBottom));
  ceq* last = last_sibling(bottom->child->child);
  EXPECT_EQ(bottom->baseline, bottom->child->box.top + last->box.top + last->baseline);
}

// The embedded equation keeps its one box at the top and takes its
// baseline.
TEST_F(Boxes, EmbeddedEquation) {
  ceq* t = lay(tmpl(kTemplateEquation, {line("a+b")}));
  EXPECT_EQ(t->child->box.top, 0);
  EXPECT_EQ(t->baseline, t->child->baseline);
  EXPECT_EQ(t->box, myrect(0, 0, t->child->box.right, t->child->box.bottom));
}

// The strokes: a bold one thicker by its percentage (1.6 units round to
// 2), a horizontal one in the middle of the box, a slash over an empty box
// with no overhangs at least a unit each way, and a tall top overhang that
// moves the box down under the stroke.
TEST_F(Boxes, StrikeThrough) {
  spacing(kNotThroughLineThickness, 1);
  spacing(kFenceBoldLineThicknessAdjustment, 60, kUnitPercent);
  ceq* bold = sym(kVariableHorizontalLine);
  bold->glyph->style = kBitsBold;
  ceq* t = lay(tmpl(kTemplateNegate, {line("x+y"), bold}));
  ceq* box = t->child;
  EXPECT_EQ(bold->code, 2);
  EXPECT_EQ(bold->box.height(), 2);
  EXPECT_EQ(bold->box.top - box->box.top, RoundToInt((box->box.height() - 2) * 0.5));
  EXPECT_EQ(t->baseline, box->box.top + box->baseline);

  for (const char* over : {"", "x"}) {
    SCOPED_TRACE(over);
    spacing(kNotSideOverhang, 0);
    spacing(kNotTopOverhang, 0);
    spacing(kNotBottomOverhang, 0);
    ceq* slash = sym(kVariableSlash);
    lay(tmpl(kTemplateNegate, {line(over), slash}));
    EXPECT_GE(slash->box.width(), 1);
    EXPECT_GE(slash->box.height(), 1);
  }

  spacing(kNotTopOverhang, 10);
  ceq* up = sym(kVariableSlash);
  ceq* raised = lay(tmpl(kTemplateNegate, {line("x"), up}));
  EXPECT_EQ(up->box.top, 0);
  EXPECT_GT(raised->child->box.top, 0);
  EXPECT_EQ(up->box.top + up->baseline, raised->child->box.top + raised->child->baseline);
  EXPECT_EQ(raised->baseline, raised->child->box.top + raised->child->baseline);

  // The cross is laid out as the slash; vertical strokes are centred on the
  // box; an unknown stroke is not sized.
  ceq* cross = sym(kVariableCross);
  lay(tmpl(kTemplateNegate, {line("x"), cross}));
  const myrect cross_box = cross->box;
  ceq* slash = sym(kVariableSlash);
  lay(tmpl(kTemplateNegate, {line("x"), slash}));
  EXPECT_EQ(slash->box, cross_box);
  ceq* bar = sym(kVariableVerticalDoubleLine);
  ceq* v = lay(tmpl(kTemplateNegate, {line("xyz"), bar}));
  EXPECT_EQ(bar->box.left - v->child->box.left, RoundToInt((v->child->box.width() - bar->box.width()) * 0.5));
  ceq* odd = sym(kVariableLparen);
  lay(tmpl(kTemplateNegate, {line("x"), odd}));
  EXPECT_EQ(odd->box, myrect());
}

}  // namespace
