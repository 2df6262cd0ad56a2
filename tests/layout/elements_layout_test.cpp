// Layout of the leaf kinds: characters with their accents and strut cells,
// spaces, struts, alignment points, fills, wide symbols, large operators
// and integral signs.
#include "core/symbol_codes.h"
#include "layout_helpers.h"

#include "layout/layoututil.h"
#include "platform/numfmt.h"

using namespace lt;
using qv::lay::h;
using qv::lay::w;

namespace {
class LeafLayout : public LayoutTest {};

ceq* laid_out_row(Doc& d, std::initializer_list<ceq*> nodes, int32_t level = 0) {
  ceq* box = celem_box::create(0, level);
  for (ceq* n : nodes) add(box, n);
  d.set_root(box);
  d.doc.relayout_full(box);
  return box;
}
}  // namespace

TEST_F(LeafLayout, CharacterBoxStartsAtItsInkAndSpansTheFontDescent) {
  Doc d(400);
  ceq* g = plain('g');
  laid_out_row(d, {g});
  // em 48: ascent share 40 (85 %), ink 24 wide from 0.7 em above to 0.2 em
  // below the baseline, font descent 12.
  EXPECT_EQ(rect_str(g->box), "(0,0,24,52)");
  EXPECT_EQ(rect_str(g->extent), "(0,7,24,49)");
  EXPECT_EQ(g->baseline, 40);
}

TEST_F(LeafLayout, OperatorSymbolsAreCentredOnTheAxis) {
  Doc d(400);
  ceq* plus = symbol(kSymPlus);
  laid_out_row(d, {plus});
  // Ink from 7 to 40; A = 40, D = 7: (7 + 40) / 2 + 40 - 47 / 2.
  EXPECT_EQ(plus->baseline, 23 + 40 - 23);
}

TEST_F(LeafLayout, StackedUpperAccents) {
  Doc d(100);
  ceq* a = plain('a');
  ceq* first = celem_accent::create(2, 12);
  ceq* second = celem_accent::create(2, 8);
  celem_char::attach_upper_accent(a, first);
  celem_char::attach_upper_accent(a, second);
  laid_out_row(d, {a});
  EXPECT_EQ(second->box.bottom, first->box.top - 1);  // V / 100 apart
  EXPECT_EQ(a->box.top, 0);                            // normalised to the top accent
  EXPECT_EQ(second->box.top, 0);
  EXPECT_EQ(a->extent.top, 0);
}

TEST_F(LeafLayout, ItalicLetterShiftsItsAccentRight) {
  Doc upright_doc(400), italic_doc(400);
  ceq* up = plain('a');
  ceq* it = plain('a');
  it->style = 2;  // "Variables": italic
  celem_char::attach_upper_accent(up, celem_accent::create(2, 12));
  celem_char::attach_upper_accent(it, celem_accent::create(2, 12));
  laid_out_row(upright_doc, {up});
  laid_out_row(italic_doc, {it});
  auto accent_x = [](ceq* c) {
    const ceq* acc = char_info(c)->attached;
    return acc->box.left - c->extent.left;
  };
  // Half of truncated 0.15 x 12 pt x 4 = 7, rounded: 3.5 -> 4.
  EXPECT_EQ(accent_x(it) - accent_x(up), 4);
}

TEST_F(LeafLayout, StrokeThroughACharacterIsABarAsWideAsItsInk) {
  Doc d(400);
  ceq* a = plain('a');
  ceq* bar = celem_accent::create(4, 1);
  celem_char::attach_overlay_accent(a, bar);
  laid_out_row(d, {a});
  EXPECT_EQ(bar->box.left, a->extent.left);
  EXPECT_EQ(w(bar->box), w(a->extent));
  EXPECT_EQ(h(bar->box), 2);  // parameter 47: 0.38 pt at 400 % = 1.52 -> 2
  EXPECT_EQ(bar->code, 1);    // parameter 7, 0.35 pt at 400 % -> the stroke thickness
}

TEST_F(LeafLayout, AccentAtTheFourthPositionStaysWithItsCharacterUnplaced) {
  Doc d(100);
  ceq* a = plain('a');
  ceq* kept = celem_accent::create(3, 12);
  celem_char::attach_accent_position3(a, kept);
  ceq* ref = plain('a');
  laid_out_row(d, {a});
  Doc d2(100);
  laid_out_row(d2, {ref});
  EXPECT_EQ(w(a->box), w(ref->box));
  EXPECT_EQ(kept->parent, a);
}

TEST_F(LeafLayout, HorizontalStrutMakesACell) {
  Doc d(100);
  ceq* strut = celem_mathstrut_h::create(3);
  ceq* i = plain('i');
  laid_out_row(d, {strut, i});
  // The strut's cell is 12 units (one font size); the 3-unit "i" is centred.
  EXPECT_EQ(w(i->box), 12);
  EXPECT_EQ(i->extent.left, (12 - 3) / 2);
  EXPECT_EQ(rect_str(strut->extent), "(0,8,12,10)");
  EXPECT_EQ(rect_str(strut->box), "(0,0,0,0)");
}

TEST_F(LeafLayout, SpaceWidthsAndHeights) {
  struct Case {
    int32_t rate, kind;
    bool first;
    int32_t width, height;
  };
  for (const Case c : {Case{400, 0, true, 4, 20}, Case{100, 0, true, 1, 5}, Case{400, 1, false, 4, 20},
                       Case{100, 1, false, 1, 5}, Case{400, 15, false, 8, 20}, Case{100, 23, false, 1, 5},
                       Case{400, 31, true, 0, 20}, Case{400, 31, false, -3, 20}, Case{400, 6, false, 38, 20}}) {
    // Widths are rounded by adding 0.5 and truncating: -4.0 gives -3.
    SCOPED_TRACE(testing::Message() << "rate " << c.rate << " kind " << c.kind);
    Doc d(c.rate);
    ceq* sp = celem_space::create(c.kind);
    if (c.first) laid_out_row(d, {sp});
    else laid_out_row(d, {plain('a'), sp});
    EXPECT_EQ(w(sp->box), c.width);
    EXPECT_EQ(h(sp->box), c.height);
    EXPECT_EQ(sp->baseline, sp->extent.bottom);
  }
}

TEST_F(LeafLayout, StrutsInATenPointLine) {
  Doc d(100);
  d.doc.sizes[0] = cunit(kUnitPoint, 10);
  ceq* full = celem_mathstrut::create();
  ceq* up = celem_mathstrut_ascent::create();
  ceq* down = celem_mathstrut_descent::create();
  laid_out_row(d, {full, up, down});
  EXPECT_EQ(rect_str(full->box), "(0,0,0,9)");
  EXPECT_EQ(full->baseline, 8);
  EXPECT_EQ(rect_str(full->extent), "(-1,0,1,9)");
  EXPECT_EQ(h(up->box), 8);
  EXPECT_EQ(up->baseline, 8);
  EXPECT_EQ(h(down->box), 1);
  EXPECT_EQ(down->baseline, 0);
}

TEST_F(LeafLayout, AlignmentPointsAndFills) {
  for (int32_t rate : {100, 250, 400}) {
    Doc d(rate);
    ceq* pt = celem_align::create();
    ceq* fill = celem_hfill::create();
    laid_out_row(d, {pt, fill});
    EXPECT_EQ(w(pt->box), 0);
    EXPECT_EQ(h(pt->box), rate / 50);
    EXPECT_EQ(rect_str(pt->extent), qv::format("(%d,0,%d,%d)", -rate / 100, rate / 100, rate / 50));
    EXPECT_EQ(pt->baseline, rate / 50);
    EXPECT_EQ(w(fill->box), 0);
    EXPECT_EQ(h(fill->box), rate / 50);
    EXPECT_EQ(fill->baseline, rate / 50);
  }
}

TEST_F(LeafLayout, LargeOperatorIsCentredOnTheAxisOfItsLine) {
  Doc d(100);
  d.doc.sizes[0] = cunit(kUnitPoint, 10);
  ceq* op = celem_largeop::create(450, 1);
  op->size_level = 3;  // symbol size: 145 % of 10 pt -> em 15, ink 7 x 10
  laid_out_row(d, {op});
  EXPECT_EQ(rect_str(op->box), "(0,0,6,10)");  // one unit less than the ink
  EXPECT_EQ(op->baseline, 10 / 2 + 4);          // axis 4 above the baseline of a 10-point line
}

TEST_F(LeafLayout, RepeatedIntegralSigns) {
  Doc d(400);
  ceq* one = celem_integral::create(0, 1);
  ceq* three = celem_integral::create(0, 3);
  laid_out_row(d, {one, three});
  const int32_t step = qv::lay::integral_sign_step(*three->glyph);
  EXPECT_EQ(w(three->box), w(one->box) + 2 * step);
  // Counts outside 1-64 are held to that range.
  node_info<cinfo_largeop>(three)->op_value = -5;
  d.doc.relayout_full(d.root());
  EXPECT_EQ(w(three->box), w(one->box));
}

TEST_F(LeafLayout, WideSymbolIsItsInkStandingOnTheBaseline) {
  Doc d(400);
  ceq* ws = celem_widesymbol::create(523);
  d.set_root(ws);
  celem_widesymbol::instance().layout(&d.doc, ws);
  EXPECT_EQ(ws->box, myrect(0, 0, w(ws->glyph->box), h(ws->glyph->box)));
  EXPECT_EQ(ws->baseline, h(ws->box));
}

TEST_F(LeafLayout, GreekSymbolsInAnotherFaceTakeItsLetterCodes) {
  Doc d(100);
  ceq* gamma = symbol(197);  // \gamma: glyph 99 in the program's Greek face
  gamma->style = 3;
  EXPECT_EQ(celem_char::glyph_code(&d.doc, gamma), 99);
  d.doc.styles[3].family = "Symbol";  // a face with the other layout
  EXPECT_EQ(celem_char::glyph_code(&d.doc, gamma), 103);
  ceq* wide = plain(1100);  // a two-byte plain code is never remapped
  wide->style = 3;
  EXPECT_EQ(celem_char::glyph_code(&d.doc, wide), 1100);
  delete_node_tree(gamma);
  delete_node_tree(wide);
}

// A character whose attributes name a face keeps that face through layout,
// which hands the face back to the node's own string.
TEST_F(LeafLayout, ExplicitFaceSurvivesLayout) {
  Doc d(100);
  ceq* x = plain('x');
  x->flags |= kCeqExplicitFace;
  x->glyph->face = "A Face Name Longer Than Sixteen Bytes";
  laid_out_row(d, {x});
  d.doc.relayout_full(d.root());
  EXPECT_EQ(x->glyph->face.str(), "A Face Name Longer Than Sixteen Bytes");
}
