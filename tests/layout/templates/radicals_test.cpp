// Radical templates and their signs: the sign around the radicand, its
// width against the radicand's height, the index against its tail.
#include "core/spacings.h"
#include "templates_helpers.h"

#include "core/cunit.h"
#include "layout/symbols/stretch.h"
#include "layout/templates/frame.h"

#include <algorithm>

using namespace lt;
using namespace tt;

namespace {

class Radicals : public TemplateTest {
 protected:
  Radicals() : TemplateTest(400) {}
  float fsv() const { return 48; }
  float num(int k) { return doc.get_spacing(k).value / 100; }
  int32_t len(int k) { return qv::tpl::nearest(doc.length_to_view(doc.get_spacing(k), 12)); }
};

// An empty radicand is widened to the least field width; a narrow one
// keeps its width and is centred in a field of that width under the bar.
TEST_F(Radicals, LeastFieldWidth) {
  const int32_t wmin = len(75);
  ceq* t = lay(tmpl(kTemplateSqrt, {slot(), sym(kVariableSqrt)}));
  ceq *rad = nth(t, 0), *sign = nth(t, 1);
  EXPECT_EQ(rad->box.width(), wmin);
  ceq* n = lay(tmpl(kTemplateSqrt, {line("i"), sym(kVariableSqrt)}));
  rad = nth(n, 0), sign = nth(n, 1);
  const int32_t w = rad->box.width();
  ASSERT_LT(w, wmin);
  // The sign ends at the field's far edge plus the overhang.
  EXPECT_EQ(sign->box.right - (rad->box.left - (wmin - w) / 2), wmin + len(27));
}

// The sign's slope widens with the radicand up to a cap; its baseline is
// the radicand's; stroke thickness and the box come from the settings.
TEST_F(Radicals, SignAroundTheRadicand) {
  ceq* t = lay(tmpl(kTemplateSqrt, {line("x"), sym(kVariableSqrt)}));
  ceq *rad = nth(t, 0), *sign = nth(t, 1);
  EXPECT_EQ(sign->box.top + sign->baseline, rad->box.top + rad->baseline);
  EXPECT_EQ(t->baseline, rad->box.top + rad->baseline);
  EXPECT_EQ(sign->code, len(28));
  EXPECT_EQ(sign->extent, myrect(0, 0, sign->box.width(), sign->box.height()));
  const float W = num(78) + num(79) + num(80), q = num(81);
  const float H = static_cast<float>(rad->box.height());
  const float S = std::min<float>(qv::tpl::trunc(std::max(fsv() * W, float(len(82)))), fsv() * W + (H - fsv()) * q * W);
  EXPECT_EQ(rad->box.left, qv::tpl::trunc(S + len(26)));
  const int32_t short_left = rad->box.left;

  // A much taller radicand: the slope stops at the cap.
  ceq* tall = slot();
  ceq* inner = tmpl(kTemplateVerticalFraction, {line("x"), line("y"), sym(kVariableHorizontalLine)});
  add(tall, inner);
  ceq* big = lay(tmpl(kTemplateSqrt, {tall, sym(kVariableSqrt)}));
  const float cap = std::max(fsv() * W, float(len(82)));
  EXPECT_LE(nth(big, 0)->box.left, qv::tpl::trunc(cap + len(26)));
  EXPECT_GT(nth(big, 0)->box.left, short_left);
}

// At script sizes the strokes are thinner by the sub-box factor, at the
// smallest level by a further quarter; never below one unit.
TEST_F(Radicals, ScriptThinning) {
  doc.get_spacing(kRootRadicalLineThickness) = cunit(kUnitPoint, 1.0f);  // 4 units
  doc.get_spacing(kRoot2SubBoxLineThickness) = cunit(kUnitPercent, 50);
  struct row {
    int32_t level, t;
  };
  for (const row& r : {row{0, 4}, row{1, 2}, row{10, 1}, row{3, 4}}) {
    ceq* s = sym(kVariableSqrt);
    ceq* t = tmpl(kTemplateSqrt, {slot(r.level), s});
    t->size_level = r.level;
    s->size_level = r.level;
    qv::sym::stretch_sqrt(&doc, s, t->child);
    EXPECT_EQ(s->code, r.t) << r.level;
    delete_node_tree(t);
  }
}

// The index of a root stands against the sign's tail; a wide index pushes
// sign and radicand right instead. The mirrored root hangs it on the right.
TEST_F(Radicals, IndexPlacement) {
  ceq* t = lay(tmpl(kTemplateRootOf, {line("x"), line("3", 1), sym(kVariableSqrt)}));
  ceq *rad = nth(t, 0), *idx = nth(t, 1), *sign = nth(t, 2);
  EXPECT_LT(idx->box.left, rad->box.left);
  EXPECT_GE(std::min({idx->box.left, sign->box.left}), 0);
  EXPECT_LE(idx->box.top + idx->extent.bottom, sign->box.top + sign->box.height());

  ceq* wide = lay(tmpl(kTemplateRootOf, {line("x"), line("MMMMMM", 1), sym(kVariableSqrt)}));
  EXPECT_EQ(nth(wide, 1)->box.left, 0);
  EXPECT_GT(nth(wide, 2)->box.left, 0);

  ceq* r = lay(tmpl(kTemplateRrootOf, {line("x"), line("3", 1), sym(kVariableRsqrt)}));
  EXPECT_GT(nth(r, 1)->box.left, nth(r, 0)->box.right);
  EXPECT_GT(nth(r, 0)->box.left, nth(r, 2)->box.left);
}

// Alignment mode 1 measures the template's font before it uses it.
TEST_F(Radicals, CenterAlignmentMeasuresTheFont) {
  ceq* t = lay(tmpl(kTemplateSqrt, {line("x"), sym(kVariableSqrt)}, 0, 1));
  EXPECT_GT(t->glyph->ascent, 0);
  ceq* sign = nth(t, 1);
  EXPECT_EQ(t->baseline,
            (sign->box.top + sign->box.bottom) / 2 - (t->glyph->ascent + t->glyph->descent) / 2 + t->glyph->ascent);
}

// Settings from a file may zero the proportions: nothing divides by them.
TEST_F(Radicals, ZeroProportionsAreGuarded) {
  for (int k : {78, 79, 80, 81, 82}) doc.get_spacing(k) = cunit(kUnitPercent, 0);
  ceq* t = lay(tmpl(kTemplateRootOf, {line("x"), line("3", 1), sym(kVariableSqrt)}));
  EXPECT_GE(nth(t, 2)->box.width(), 0);
  doc.get_size(0) = cunit(kUnitPoint, 0);
  lay(tmpl(kTemplateRootOf, {line("x"), line("3", 1), sym(kVariableSqrt)}));
}

}  // namespace
