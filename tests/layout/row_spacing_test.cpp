// The advance between neighbours of a line and the automatic gaps. The
// fake measurer at view rate 400 and 12 pt gives every glyph an ink width
// of 24 (M 38, comma 12), a left bearing of 2 and an advance of 28, so
// that the natural advance between two characters is 28; the gaps are the
// space widths of the kinds in the default gap table (kind 1: 4, 2: 6.33,
// 3: 12.67, 6: 38, 7: 4.75, 8: 9.5 units). Italic glyphs (style 2) have a left
// bearing of -2.
#include "core/gaps.h"
#include "core/spacings.h"
#include "core/symbol_codes.h"
#include "layout_helpers.h"

#include "layout/layoututil.h"

#include <functional>

using namespace lt;

namespace {

class RowSpacing : public LayoutTest {};

struct Case {
  const char* name;
  std::function<ceq*()> build;  // the row
  int left;                     // index of the left node
  int32_t expected;
  std::function<void(ceqn&)> setup = nullptr;
};

ceq* row(std::initializer_list<ceq*> nodes, int32_t level = 0) {
  ceq* box = celem_box::create(0, level);
  for (ceq* n : nodes) {
    n->size_level = level;
    add(box, n);
  }
  return box;
}
ceq* styled(ceq* n, int32_t style) {
  n->style = style;
  return n;
}
ceq* templ(int32_t id) { return new_ceq(kNodeTemplate, id, 0); }

}  // namespace

TEST_F(RowSpacing, PairAdvanceRules) {
  const std::vector<Case> cases = {
      {"two letters: no gap", [] { return row({plain('a'), plain('b')}); }, 0, 28},
      {"letter, binary plus (gap[0][3] = 8)", [] { return row({plain('a'), plain('+'), plain('b')}); }, 0, 38},
      {"plus first in its line is unary (gap[2][0] = 1)", [] { return row({plain('+'), plain('a')}); }, 0, 32},
      {"letter, relation (gap[0][4] = 3)", [] { return row({plain('a'), plain('='), plain('b')}); }, 0, 41},
      // A binary operator with no operand before it is a sign: it stands
      // where an operand would after its left neighbour (gap[l][0] when
      // wider than gap[l][2]) and sits close to what follows (gap[2][0]).
      {"minus after a relation stands as an operand would (gap[4][0] = 3)",
       [] { return row({plain('a'), plain('='), plain('-'), plain('b')}); }, 1, 41},
      {"minus after a relation sits by its operand (gap[2][0] = 1)",
       [] { return row({plain('a'), plain('='), plain('-'), plain('b')}); }, 2, 32},
      {"typed signs: minus symbol after the equals symbol, before a letter",
       [] { return row({plain('a'), symbol(kSymEqual), symbol(kSymMinus), plain('b')}); }, 2, 32},
      {"typed signs: the gap before the minus symbol",
       [] { return row({plain('a'), symbol(kSymEqual), symbol(kSymMinus), plain('b')}); }, 1, 41},
      {"plus symbol after the equals symbol", [] { return row({plain('a'), symbol(kSymEqual), symbol(kSymPlus), plain('b')}); }, 2, 32},
      {"minus after an opening parenthesis", [] { return row({plain('('), symbol(kSymMinus), plain('b')}); }, 1, 32},
      {"minus after a comma", [] { return row({plain('x'), plain(','), symbol(kSymMinus), plain('y')}); }, 2, 32},
      {"minus after a binary plus: the plus keeps its gap", [] { return row({plain('a'), symbol(kSymPlus), symbol(kSymMinus), plain('b')}); }, 1, 38},
      {"minus after a binary plus sits by its operand", [] { return row({plain('a'), symbol(kSymPlus), symbol(kSymMinus), plain('b')}); }, 2, 32},
      {"minus after a letter stays binary", [] { return row({plain('a'), symbol(kSymMinus), plain('b')}); }, 1, 38},
      {"minus after a closing parenthesis stays binary", [] { return row({plain(')'), symbol(kSymMinus), plain('b')}); }, 1, 38},
      {"an alignment point does not hide the relation",
       [] { return row({plain('a'), symbol(kSymEqual), celem_align::create(), symbol(kSymMinus), plain('b')}); }, 3, 32},
      {"a wider unary column of the gap table wins", [] { return row({plain('a'), plain('='), plain('-'), plain('b')}); }, 1, 66,
       [](ceqn& d) { d.gap[kClassRelation][kClassSingleOperator] = kSpaceEm; }},
      {"an explicit binary class stays binary after a relation", [] {
         ceq* m = symbol(kSymMinus);
         m->flags |= kCeqExplicitClass;
         m->spacing_class = kClassBinary;
         return row({plain('a'), symbol(kSymEqual), m, plain('b')});
       }, 2, 38},
      {"the code page's times sign is binary", [] { return row({plain('a'), plain(kPlainTimes), plain('b')}); }, 0, 38},
      {"the code page's middle dot is binary", [] { return row({plain('5'), plain(kPlainMiddleDot), plain('1')}); }, 1, 38},
      {"the code page's plus-minus after a relation is a sign", [] { return row({plain('='), plain(kPlainPlusMinus), plain('b')}); }, 1, 32},
      {"comma before a digit: punctuation gap (gap[7][0] = 7)",
       [] { return row({plain('1'), plain(','), plain('0')}); }, 1, 21},
      {"comma before a digit with digit grouping: none",
       [] { return row({plain('1'), plain(','), plain('0')}); }, 1, 16, [](ceqn& d) { d.gap[kGapSettingsRow][kGapOptionsColumn] |= kGapCommaGroupsDigits; }},
      {"digit before a comma with digit grouping: none",
       [] { return row({plain('1'), plain(','), plain('0')}); }, 0, 28, [](ceqn& d) { d.gap[kGapSettingsRow][kGapOptionsColumn] |= kGapCommaGroupsDigits; }},
      // The gap is kept clear of the italic x's ink, which starts left of
      // its origin (30 from the advances alone).
      {"function letter next to a variable takes the function gap",
       [] { return row({styled(plain('n'), 1), styled(plain('x'), 2)}); }, 0, 32},
      {"two function letters: gap[11][1]", [] { return row({styled(plain('s'), 1), styled(plain('i'), 1)}); }, 0, 28},
      {"gaps switched off at level 0", [] { return row({plain('a'), plain('+'), plain('b')}); }, 0, 28,
       [](ceqn& d) { d.gap[kGapSettingsRow][kGapLevelOffColumn + static_cast<int>(kLevelFull)] = 1; }},
      {"letter, plus symbol (pair 3)", [] { return row({plain('x'), symbol(kSymPlus), plain('y')}); }, 0, 38},
      {"minus symbol first in line, letter: unary at full size",
       [] { return row({symbol(kSymMinus), plain('x')}); }, 0, 32},
      {"minus symbol first in line, letter: ordinary in a script",
       [] { return row({symbol(kSymMinus), plain('x')}, 1); }, 0, 14},
      {"minus symbol first in line, symbol: unary in a script too",
       [] { return row({symbol(kSymMinus), symbol(57)}, 1); }, 0, 16},
      // TeX sets an ordinary symbol against an opening bracket. The table's
      // gap there (gap[0][5] = 7) stays for a letter, which leans into the
      // bracket, and for a slanted capital; an upright capital Greek letter
      // (34 is Psi, 14 Gamma) stands at the natural advance.
      {"letter before a parenthesis: gap[0][5]", [] { return row({plain('P'), plain('(')}); }, 0, 33},
      {"upright capital Greek letter before a parenthesis: none", [] { return row({symbol(34), plain('(')}); }, 0, 28},
      {"upright capital Greek letter before a bracket symbol: none",
       [] { return row({symbol(14), symbol(kSymLparen)}); }, 0, 28},
      {"slanted capital Greek letter before a letter: its natural advance",
       [] { return row({styled(symbol(34), 2), plain('r')}); }, 0, 32},
      {"slanted capital Greek letter before a parenthesis: and gap[0][5]",
       [] { return row({styled(symbol(34), 2), plain('(')}); }, 0, 37},
      {"letter then a space of kind 0 loses a point", [] { return row({plain('a'), celem_space::create(0)}); }, 0, 20},
      {"last node: its pen advance when that is wider (parameter 123 = 1)", [] { return row({plain('a')}); }, 0, 26},
      {"last node with parameter 123 off: its box width", [] { return row({plain('a')}); }, 0, 24,
       [](ceqn& d) { d.spacings[kLastCharKeepsAdvance].value = 0; }},
      {"a character after a horizontal strut fills the strut's cell",
       [] { return row({celem_mathstrut_h::create(4), plain('a'), plain('b')}); }, 1, 48},
      {"double-byte neighbour of a letter is ordinary", [] { return row({plain('a'), celem_char::create(3, 0x8140)}); }, 0, 28},
      {"explicit class wins", [] {
         ceq* b = plain('b');
         b->flags |= kCeqExplicitClass;
         b->spacing_class = 4;
         return row({plain('a'), b});
       }, 0, 41},
      {"letter before a subscript: script gap less the letter's kern",
       [] { return row({styled(plain('a'), 2), templ(kTemplateSubscript)}); }, 0, 30},
      {"superscript before a letter: its after-gap", [] { return row({templ(kTemplateSuperscript), styled(plain('x'), 2)}); }, 0, 3},
      {"subscript then superscript: parameter 118, never negative", [] { return row({templ(kTemplateSubscript), templ(kTemplateSuperscript)}); }, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Doc d(400);
    if (c.setup) c.setup(d.doc);
    d.set_root(c.build());
    d.doc.relayout_full(d.root());
    ceq* l = nth(d.root(), c.left);
    EXPECT_EQ(celem_box::advance_to_next(&d.doc, l), c.expected);
  }
}

TEST_F(RowSpacing, GapKindSwitchesAndFolding) {
  Doc d(100);
  EXPECT_EQ(celem_box::gap_kind(&d.doc, 4, 0, 0), 3);
  EXPECT_EQ(celem_box::gap_kind(&d.doc, 9, 10, 0), 0);  // letters and digits read as ordinary
  EXPECT_EQ(celem_box::gap_kind(&d.doc, 0, 3, 0), 8);
  d.doc.gap[kGapSettingsRow][kGapLevelOffColumn + static_cast<int>(kLevelUser1)] = 1;
  EXPECT_EQ(celem_box::gap_kind(&d.doc, 0, 3, 5), 0);
  // Levels 9 and 10 have no switch cell: the flag word in column 10 (the
  // level-8 switch) must not turn their gaps off.
  d.doc.gap[11][10] = 1;
  EXPECT_EQ(celem_box::gap_kind(&d.doc, 0, 3, 8), 0);
  EXPECT_EQ(celem_box::gap_kind(&d.doc, 0, 3, 9), 8);
  EXPECT_EQ(celem_box::gap_kind(&d.doc, 0, 3, 10), 8);
}

TEST_F(RowSpacing, PrimedLetterMakesRoomForItsPrime) {
  Doc d(400);
  ceq* a = styled(plain('a'), 2);
  celem_char::attach_right_accent(a, celem_accent::create(1, 5));
  d.set_root(row({a, plain('b')}));
  d.doc.relayout_full(d.root());
  // The box reaches over the prime; the next letter starts after the box
  // plus the prime gap (parameter 102: 10 % of 12 pt at 400 % = 4.8 -> 5).
  ASSERT_GT(qv::lay::w(a->box), qv::lay::w(a->extent));
  EXPECT_EQ(celem_box::advance_to_next(&d.doc, a), qv::lay::w(a->box) + 2 + 5);
}
