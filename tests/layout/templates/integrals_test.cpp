// Integral templates and their signs: where a lower limit beside the sign
// starts by integral style, when the integrand stays between the limits,
// the sign's least height, several signs side by side with their
// decorations, a stranger sign in an integral template, and two documents
// of different integral styles drawn in turn.
#include "ops_helpers.h"

#include "core/editorstate.h"
#include "core/spacings.h"
#include "core/symbol_codes.h"
#include "core/tables.h"
#include "layout/draw.h"
#include "layout/elements.h"
#include "layout/layoututil.h"
#include "layout/symbols/families.h"
#include "layout/symbols/variables.h"
#include "platform/recordcanvas.h"

#include <set>

using namespace lt;
using namespace tt;

namespace {

class Integrals : public OpsTest {
 protected:
  Integrals() : OpsTest(400) {}
  static ceq* stretchy(int32_t id = kVariableIntegral, int32_t count = 1) {
    ceq* s = sym(id);
    s->info = new cinfo_stretch;
    s->code = count;
    return s;
  }
  static ceq* tall() {
    ceq* inner = slot();
    add(inner, tmpl(kTemplateVerticalFraction, {line("b"), line("a"), sym(kVariableHorizontalLine)}));
    return tmpl(kTemplateVerticalFraction, {line("y"), inner, sym(kVariableHorizontalLine)});
  }
  static ceq* boxed(ceq* n) {
    ceq* b = slot();
    add(b, n);
    return b;
  }
  int32_t v(int i) { return static_cast<int32_t>(doc.length_to_view(doc.get_spacing(i), doc.full_size_points())); }
};

// The lower limit beside a stretchy sign starts "Integral subbox shift"
// right of the sign's box, plus a point per integral style beyond the
// first (two for the third).
TEST_F(Integrals, LowerLimitBesideTheSignByIntegralStyle) {
  spacing(kSumIntegralSubboxShift, 1);
  const struct {
    int32_t style, points;
  } cases[] = {{1, 0}, {2, 1}, {3, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.style);
    doc.int_style = c.style;
    ceq* t = lay(tmpl(kTemplateIntSubBox, {line("x"), line("a", kLevelSubscript), stretchy()}));
    EXPECT_EQ(nth(t, 1)->box.left, nth(t, 2)->box.right + v(kSumIntegralSubboxShift) + c.points * point());
  }
}

// The integrand stands right after the sign, between the limits, unless
// "Max height to stay inbetween script boxes" is negative, the integrand
// is at least that tall, or a limit's ink reaches the integrand's (a tall
// limit rises to the sign's centre, beside the integrand).
TEST_F(Integrals, StayBetweenTheLimits) {
  spacing(kSumIntegralBoxGap, 1);
  spacing(kSumIntegralSubboxShift, 1);
  const struct {
    float max_height;  // points
    bool tall_limit;
    bool between;
  } cases[] = {
      {0, false, true},    // the limit stays below the integrand
      {0, true, false},    // the limit reaches it
      {100, false, true},  // taller than the integrand: the same test
      {100, true, false},
      {2, false, false},   // the integrand is at least that tall
      {-1, false, false},  // never between
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.max_height << (c.tall_limit ? " tall" : " short"));
    spacing(kSumMaxHeightBetweenScriptBoxes, c.max_height);
    ceq* limit = c.tall_limit ? boxed(tall()) : line("a", kLevelSubscript);
    ceq* t = lay(tmpl(kTemplateIntSubBox, {line("x"), limit, stretchy()}));
    ceq *I = nth(t, 0), *D = nth(t, 1), *O = nth(t, 2);
    EXPECT_EQ(I->box.left, (c.between ? O->box.right : D->box.right) + v(kSumIntegralBoxGap));
    if (c.max_height == 0) {
      EXPECT_EQ(!c.between, ink_top(D) <= ink_bottom(I));
    }
  }
}

// However low the integrand, a sign centred on it is at least two font
// sizes less a unit high; two signs stand one step apart.
TEST_F(Integrals, SignHeightAndCount) {
  const int32_t sv = static_cast<int32_t>(doc.scale_to_view(doc.full_size_points()));
  ceq* one = lay(tmpl(kTemplateIntBox, {line("."), stretchy()}));
  EXPECT_EQ(nth(one, 1)->box.height(), 2 * sv - 1);
  const int32_t single = nth(one, 1)->box.width();
  ceq* two = lay(tmpl(kTemplateIntBox, {line("."), stretchy(kVariableIntegral, 2)}));
  EXPECT_EQ(nth(two, 1)->box.width(), single + qv::sym::stretchy_integral_step(nth(two, 1)));
  // A count outside 1-64 counts as the nearest bound.
  EXPECT_EQ(nth(lay(tmpl(kTemplateIntBox, {line("."), stretchy(kVariableIntegral, -3)})), 1)->box.width(), single);
  ceq* many = lay(tmpl(kTemplateIntBox, {line("."), stretchy(kVariableIntegral, 1000)}));
  EXPECT_EQ(nth(many, 1)->box.width(), single + 63 * qv::sym::stretchy_integral_step(nth(many, 1)));
}

// A double integral's signs stand ink to ink in every integral style, the
// fixed-size signs and the stretchy ones alike: no gap between the inks (a
// sign's side bearings, kept between the signs, set them far apart) and
// never more than half of one sign over the other. (The measurer of these
// tests gives every glyph room on both sides, as the first style's sign
// has; a sign whose ink reaches past its advance repeats at the advance.)
TEST_F(Integrals, RepeatedSignsStandInkToInk) {
  ceqn_draw drawer;
  for (int32_t style : {1, 2, 3}) {
    for (bool grows : {false, true}) {
      SCOPED_TRACE(testing::Message() << "style " << style << (grows ? " stretchy" : " fixed"));
      ceqn_editor_state ed;
      drawer.editor = &ed;
      ed.int_style = style;
      ceq* root = slot();
      ceq* sign = grows ? stretchy(kVariableIntegral, 2) : celem_integral::create(0, 2);
      add(root, tmpl(kTemplateIntBox, {line("x"), sign}));
      ed.set_root(root);
      ed.relayout_full(root);
      qv::RecordingCanvas dc;
      element_of(sign)->draw(&dc, &drawer, &ed, sign);
      const auto glyphs = dc.calls_named("TextOut");
      ASSERT_EQ(glyphs.size(), 2u);
      const int32_t step = glyphs[1].pts[0].x - glyphs[0].pts[0].x;
      const int32_t ink = sign->glyph->box.width();
      EXPECT_LE(step, ink);
      EXPECT_GE(2 * step, ink);
      delete_node_tree(root);
      ed.root = nullptr;
    }
  }
}

// A sign too tall for any glyph is built of pieces; several such signs
// stand ink to ink as glyph signs do (they repeated at the column's
// advance, a gap of both side bearings apart), on screen and in the box
// the layout gives them.
TEST_F(Integrals, SignsBuiltOfPiecesStandInkToInk) {
  ceqn_editor_state ed;
  ceqn_draw drawer;
  drawer.editor = &ed;
  for (int32_t count : {2, 3}) {
    SCOPED_TRACE(count);
    ceq* integrand = tall();
    for (int i = 0; i < 6; ++i)
      integrand = tmpl(kTemplateVerticalFraction, {line("y"), boxed(integrand), sym(kVariableHorizontalLine)});
    ceq* sign = stretchy(kVariableIntegral, count);
    ceq* root = slot();
    add(root, tmpl(kTemplateIntBox, {boxed(integrand), sign}));
    ed.set_root(root);
    ed.relayout_full(root);
    const cinfo_stretch* st = node_info<cinfo_stretch>(sign);
    ASSERT_TRUE(st && !st->use_glyph) << "the sign is not a build";
    const int32_t step = qv::sym::stretchy_integral_step(sign);
    EXPECT_LT(step, sign->glyph->advance);
    EXPECT_EQ(sign->box.width(), count * step);
    qv::RecordingCanvas dc;
    element_of(sign)->draw(&dc, &drawer, &ed, sign);
    const auto pieces = dc.calls_named("TextOut");
    ASSERT_EQ(pieces.size() % count, 0u);
    const size_t per_sign = pieces.size() / count;
    for (int32_t i = 1; i < count; ++i)
      EXPECT_EQ(pieces[i * per_sign].pts[0].x - pieces[(i - 1) * per_sign].pts[0].x, step) << i;
    delete_node_tree(root);
    ed.root = nullptr;
  }
}

// The contour's ellipse and the circular arrows cover one more step per
// extra sign.
TEST_F(Integrals, DecorationsWidenByOneStepPerSign) {
  ceqn_editor_state ed;
  ceqn_draw drawer;
  drawer.editor = &ed;
  auto decoration_width = [&](int32_t id, int32_t count, const char* op) {
    ceq* root = slot();
    ceq* t = add(root, tmpl(kTemplateIntBox, {line("x"), stretchy(id, count)}));
    ed.set_root(root);
    ed.relayout_full(root);
    qv::RecordingCanvas dc;
    element_of(nth(t, 1))->draw(&dc, &drawer, &ed, nth(t, 1));
    const int32_t adv = qv::sym::stretchy_integral_step(nth(t, 1));
    int32_t width = -1;
    if (std::string(op) == "Ellipse") {
      const auto e = dc.calls_named("Ellipse");
      if (!e.empty()) width = e[0].pts[1].x - e[0].pts[0].x;
    } else {
      // The arrow is the last glyph drawn, fitted to the decoration's box:
      // its first font (three font selections before the glyph) is as wide
      // as the box.
      int fonts = 0;
      bool after_text = false;
      for (auto c = dc.calls.rbegin(); c != dc.calls.rend(); ++c) {
        if (c->op == "TextOut") after_text = true;
        if (after_text && c->op == "SelectFont" && ++fonts == 3) {
          width = c->font.width;
          break;
        }
      }
    }
    delete_node_tree(root);
    ed.root = nullptr;
    return std::pair<int32_t, int32_t>(width, adv);
  };
  for (auto [id, op] : {std::pair<int32_t, const char*>{kVariableOintegral, "Ellipse"},
                        {kVariableOintArrowR, "SelectFont"},
                        {kVariableOintArrowL, "SelectFont"}}) {
    SCOPED_TRACE(id);
    const auto one = decoration_width(id, 1, op), two = decoration_width(id, 2, op);
    ASSERT_GT(one.first, 0);
    EXPECT_EQ(two.first - one.first, two.second);
  }
}

// A symbol of another kind where the sign belongs is sized as a sign of at
// least one count, and keeps a record of its own kind.
TEST_F(Integrals, AStrangerSignIsSizedAsAnIntegral) {
  ceqn_editor_state ed;
  ceqn_draw drawer;
  drawer.editor = &ed;
  qv::RecordingCanvas dc;
  ceq* t = read("\\T(31,0){\\B{\\C(x)}\\B{\\C(a)}\\V(23)}");
  ASSERT_NE(t, nullptr);
  ceq* sign = nth(t, 2);
  EXPECT_GT(sign->box.height(), 0);
  EXPECT_GT(sign->box.width(), 0);
  element_of(sign)->draw(&dc, &drawer, &ed, sign);
  // A box frame keeps its frame record (and style).
  t = read("\\T(30,0){\\B{\\C(x)}\\V(38,4)}");
  ASSERT_NE(t, nullptr);
  const cinfo_boxstyle* bs = node_info<cinfo_boxstyle>(nth(t, 1));
  ASSERT_NE(bs, nullptr);
  EXPECT_EQ(bs->frame_style, 4);
  element_of(nth(t, 1))->draw(&dc, &drawer, &ed, nth(t, 1));
}

// Two documents of different integral styles, laid out and drawn in turn,
// each draw their own style's glyphs, and neither changes the shared table.
TEST_F(Integrals, EachDocumentDrawsItsOwnStyle) {
  const int32_t shared_int = ceqn_table::get_symbol(kSymInt).glyph;
  const int32_t shared_xint = ceqn_table::get_symbol(kSymXint).glyph;
  ceqn_editor_state a, b;
  a.int_style = 1;
  b.int_style = 3;
  for (ceqn_editor_state* e : {&a, &b}) {
    ceq* root = slot();
    add(root, tmpl(kTemplateIntBox, {line("x"), celem_integral::create(0, 1)}));
    add(root, tmpl(kTemplateIntBox, {line("x"), stretchy()}));
    e->set_root(root);
  }
  auto glyphs = [](ceqn_editor_state& e) {
    ceqn_draw drawer;
    drawer.editor = &e;
    qv::RecordingCanvas dc;
    drawer.draw_tree_at_origin(&dc, e.root);
    std::set<int> codes;
    for (const qv::CanvasCall& c : dc.calls_named("TextOut"))
      if (!c.text.empty() && c.text.back() != 'x') codes.insert(static_cast<unsigned char>(c.text.back()));
    return codes;
  };
  for (int round = 0; round < 2; ++round) {
    a.relayout_full(a.root);
    b.relayout_full(b.root);
    const std::set<int> ga = glyphs(a), gb = glyphs(b);
    EXPECT_TRUE(ga.count(ceqn_table::get_integral_style(0).glyph));
    EXPECT_TRUE(gb.count(ceqn_table::get_integral_style(2).glyph));
    EXPECT_FALSE(ga.count(ceqn_table::get_integral_style(2).glyph));
    EXPECT_FALSE(gb.count(ceqn_table::get_integral_style(0).glyph));
    // The stretchy signs: a variant of each style's sized glyph.
    auto has_variant = [](const std::set<int>& g, int first) {
      for (int k = 0; k <= 4; ++k)
        if (g.count(first + k)) return true;
      return false;
    };
    EXPECT_TRUE(has_variant(ga, ceqn_table::get_integral_style(6).glyph));
    EXPECT_TRUE(has_variant(gb, ceqn_table::get_integral_style(8).glyph));
  }
  EXPECT_EQ(ceqn_table::get_symbol(kSymInt).glyph, shared_int);
  EXPECT_EQ(ceqn_table::get_symbol(kSymXint).glyph, shared_xint);
}

}  // namespace

namespace {

// An integral style outside the three shapes (from a hand-built document)
// reads as the first, so that no sign takes another sign's glyph.
TEST(IntegralStyle, OutsideTheShapesReadsAsTheFirst) {
  ceqn doc;
  for (int32_t style : {0, 4, 99, -3}) {
    SCOPED_TRACE(style);
    doc.int_style = style;
    EXPECT_EQ(doc.get_integral_symbol(kSymInt).glyph, ceqn_table::get_integral_style(0).glyph);
    EXPECT_EQ(doc.get_integral_symbol(kSymOint).glyph, ceqn_table::get_integral_style(3).glyph);
    EXPECT_EQ(doc.get_integral_symbol(kSymXint).glyph, ceqn_table::get_integral_style(6).glyph);
  }
}

}  // namespace
