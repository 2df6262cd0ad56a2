// The plain-TeX dialect: text in, tree out; tree in, text out; size levels
// after a read. Trees are compared as compact dumps:
//   B[..] box, M(line,vertical)[..] pile, R[..] matrix column,
//   T<id>[..] template, V<id> stretchy symbol, L<code> large operator,
//   I<signs> integral glyph, S<code> symbol character, W<code> double-byte
//   character, _<kind> space, & alignment mark, ~ fill, | strut, P(..)
//   vertical phantom; a plain character is itself, its accents follow as
//   {position.type}.
#include <gtest/gtest.h>

#include "convert/model/mlerror.h"

#include <algorithm>
#include <memory>
#include <string>

#include "convert/model/mloptions.h"
#include "convert/readers/latex/latexconvert.h"
#include "convert/readers/plaintex/plaintex.h"
#include "core/ceq.h"
#include "core/ceqn.h"
#include "core/styles.h"
#include "core/tables.h"
#include "layout/elements.h"
#include "layout/templates/templates.h"
#include "platform/codepage.h"
#include "tests/qvf_text.h"

namespace {

struct TreeDeleter {
  void operator()(ceq* n) const { delete_node_tree(n); }
};
using Tree = std::unique_ptr<ceq, TreeDeleter>;

Tree Read(const std::string& text) { return Tree(read_plain_tex_text(text)); }

std::string Dump(const ceq* n) {
  if (!n) return "null";
  std::string s;
  auto kids = [&](const ceq* p) {
    s += "[";
    for (const ceq* c = p->child; c; c = c->next) s += (c == p->child ? "" : " ") + Dump(c);
    s += "]";
  };
  switch (n->kind) {
    case kNodeBox: s += "B"; kids(n); break;
    case kNodeMultibox: {
      const cinfo_multibox* mb = node_info<cinfo_multibox>(n);
      s += "M(" + std::to_string(mb ? mb->line_align : -1) + "," + std::to_string(mb ? mb->align_extra : -1) + ")";
      kids(n);
      break;
    }
    case kNodeRowbox: s += "R"; kids(n); break;
    case kNodeTemplate: s += "T" + std::to_string(n->id); kids(n); break;
    case kNodeVariable: s += "V" + std::to_string(n->id); break;
    case kNodeLargeop: s += "L" + std::to_string(n->id); break;
    case kNodeIntegral: {
      const cinfo_largeop* li = node_info<cinfo_largeop>(n);
      s += "I" + std::to_string(li ? li->op_value : 0);
      break;
    }
    case kNodeChar: {
      if (n->id == kCharPlain) s += static_cast<char>(n->code);
      else if (n->id == kCharSymbol) s += "S" + std::to_string(n->code);
      else s += "W" + std::to_string(n->code);
      const cinfo_char* ci = char_info(n);
      for (const ceq* a = ci ? ci->attached : nullptr; a; a = a->next_attached) {
        const cinfo_accent* ai = node_info<cinfo_accent>(a);
        s += "{" + std::to_string(a->id) + "." + std::to_string(ai ? ai->accent_type : -1) + "}";
      }
      break;
    }
    case kNodeSpace: s += "_" + std::to_string(n->id); break;
    case kNodeAlign: s += "&"; break;
    case kNodeHfill: s += "~"; break;
    case kNodeMathstrut: s += "|"; break;
    case kNodeWidesymbol: s += "w" + std::to_string(n->id); break;
    case kNodeVphantom: {
      const cinfo_phantom* ph = node_info<cinfo_phantom>(n);
      s += "P(" + Dump(ph ? ph->content : nullptr) + ")";
      break;
    }
    default: s += "?" + std::to_string(n->kind); break;
  }
  return s;
}

std::string ReadDump(const std::string& text) { return Dump(Read(text).get()); }

std::string Write(const ceq* root) {
  std::string out;
  write_plain_tex_root(root, out);
  return out;
}

int SymbolCode(const char* name) { return find_symbol_name(name); }
std::string Sym(const char* name) { return "S" + std::to_string(SymbolCode(name)); }

// ---------------------------------------------------------------- reader

struct ReadCase {
  const char* text;
  std::string tree;
};

TEST(PlainTexRead, Constructs) {
  const ReadCase cases[] = {
      {"$$x^2$$", "B[x T17[B[2]]]"},
      {"$$x^23$$", "B[x T17[B[2]] 3]"},  // one character after a script mark
      {"$$a b$$", "B[a b]"},
      {"$$a % note\r\nb$$", "B[a b]"},
      {"$$\\frac{1}{2}$$", "B[T6[B[2] B[1] V23]]"},
      {"$${1\\over 2}$$", "B[T6[B[2] B[1] V23]]"},
      {"$$\\sqrt[3]{x}$$", "B[T12[B[x] B[3] V0]]"},
      {"$$\\root{3}\\of{x}$$", "B[T12[B[x] B[3] V0]]"},
      {"$$\\left( x \\right.$$", "B[T1[B[x] V3]]"},
      {"$$\\left. x \\right]$$", "B[T2[B[x] V6]]"},
      {"$$\\alpha$$", "B[" + Sym("\\alpha") + "]"},
      {"$$\\al$$", "B[a l]"},
      // Words that name a function and a symbol are the symbols, as in TeX.
      {"$$\\Re z\\Im z$$", "B[" + Sym("\\Re") + " z " + Sym("\\Im") + " z]"},
      {"$$a \\cr b$$", "M(0,0)[B[a] B[b]]"},
      {"$$a \\cr\\cr b$$", "M(0,0)[B[a] B[] B[b]]"},
      {"$$a\\\\$$", "B[a]"},
      {"$$\\int\\!\\!\\!\\int f$$", "B[T30[B[f] I2]]"},
      {"$$\\int\\,\\int f$$", "B[T30[B[f] I2]]"},
      {"$$\\matrix{a&b\\cr c&d}$$", "M(0,0)[B[a & b] B[c & d]]"},
      {"$$\\pmatrix{a&b\\cr c&d}$$", "B[T0[B[T47[R[B[a] B[c]] R[B[b] B[d]]]] V3 V4]]"},
      {"$${a \\over}$$", "B[T6[B[] B[a] V23]]"},
      {"$$a+b=c$$", "B[a " + Sym("\\plus") + " b " + Sym("\\equal") + " c]"},
      {"$$\\lim_{x}$$", "B[T22[B[l i m] B[x]]]"},
      {"$$\\sin_{x}$$", "B[s i n T16[B[x]]]"},
      {"$${}_a^b$$", "B[T18[B[a] B[b]]]"},
      {"$$x_a^b$$", "B[x T15[B[a] B[b]]]"},
      {"$$x^b_a$$", "B[x T15[B[a] B[b]]]"},
      {"$$\\int_0^1 f\\,dx$$", "B[T32[B[f _7 d x] B[0] B[1] I1]]"},
      {"$$\\sum\\limits_{i}^{n} i$$", "B[T39[B[i] B[i] B[n] L450]]"},
      {"$$\\sum_i^n i$$", "B[T37[B[i] B[i] B[n] L450]]"},
      {"$$\\sum_{i=1}^n a_i + b$$",
       "B[T37[B[a T16[B[i]] " + Sym("\\plus") + " b] B[i " + Sym("\\equal") + " 1] B[n] L450]]"},
      {"$$\\sum {a} + b$$", "B[T35[B[a] L450] " + Sym("\\plus") + " b]"},
      {"$$\\prod$$", "B[T35[B[] L389]]"},
      {"$$\\hat{x}$$", "B[x{2.12}]"},
      {"$$\\hat{xy}$$", "B[T49[B[x y] ?6]]"},
      // A stroke through a group: the negation template with that stroke.
      {"$$\\not{ab} = c$$", "B[T56[B[a b] V21] " + Sym("\\equal") + " c]"},
      {"$$\\midbar{ab}$$", "B[T56[B[a b] V23]]"},
      // One character struck is an accent on it; a group that holds a
      // group is struck as a group, also round one character.
      {"$$\\not{a}$$", "B[a{4.0}]"},
      {"$$\\not{{a}}$$", "B[T56[B[a] V21]]"},
      {"$$\\not{{\\hat x}}$$", "B[T56[B[x{2.12}] V21]]"},
      {"$$\\not{{a}b}$$", "B[T56[B[a b] V21]]"},
      {"$$\\hat{{a}}$$", "B[a{2.12}]"},
      {"$$x''$$", "B[x{1.6}]"},
      {"$$x' '$$", "B[x{1.6}]"},
      {"$$\\bleft( x \\bright)$$", "B[T0[B[x] V3 V4]]"},
      {"$$\\binom{n}{k}$$", "B[T0[B[T52[B[n] B[k]]] V3 V4]]"},
      {"$$\\text{x}\\,\\quad$$", "B[x _7 _6]"},
      {"$$a & b \\over c & d$$", "B[a & T6[B[c] B[b] V23] & d]"},
      {"$$x \\over y \\over z$$", "B[T6[B[z] B[T6[B[y] B[x] V23]] V23]]"},
      {"$$a+b \\over c$$", "B[T6[B[c] B[a " + Sym("\\plus") + " b] V23]]"},
      {"$$x {1 \\over 2} y$$", "B[x T6[B[2] B[1] V23] y]"},
      {"$$a \\cr b \\cr c$$", "M(0,0)[B[a] B[b] B[c]]"},
      {"$${a \\cr b} \\cr c$$", "M(0,0)[B[a] B[b] B[c]]"},
      // A pile joined into a row stands in an equation template.
      {"$$x {a \\cr b} \\cr c$$", "M(0,0)[B[x T51[B[M(0,0)[B[a] B[b]]]]] B[c]]"},
      {"$$\\pmatrix{a&b&c\\cr d}$$",
       "B[T0[B[T47[R[B[a] B[d]] R[B[b] B[]] R[B[c] B[]]]] V3 V4]]"},
      {"$$\\sqrt[\\sqrt[3]{2}]{x}$$", "B[T12[B[x] B[T12[B[2] B[3] V0]] V0]]"},
      // Inside a group of the index a bracket is a character, as in TeX.
      {"$$\\sqrt[{[}]{x}$$", "B[T12[B[x] B[[] V0]]"},
      {"$$\\sqrt[{\\sqrt[3]{2}]}]{x}$$", "B[T12[B[x] B[T12[B[2] B[3] V0] ]] V0]]"},
      {"$$\\sqrt[3]{x}+\\sqrt[n]{y}$$",
       "B[T12[B[x] B[3] V0] " + Sym("\\plus") + " T12[B[y] B[n] V0]]"},
      {"$$x$$ text", "B[x t e x t]"},
      {"$$\\vphantom{x}$$", "B[P(B[x])]"},
      {"$$\\cases{a \\cr b}$$", "B[T1[M(0,0)[B[a] B[b]] V7]]"},
      {"$$\\overbrace{x}^{n}$$", "B[T3[B[x] B[n] V15]]"},
      {"$$\\longrightarrow$$", "B[" + Sym("\\longrightarrow") + "]"},
      {"$$\\longrightarrow^{f}$$", "B[T42[B[f] V30]]"},
      {"$$\\a \\mid b$$", "B[T5[B[a] B[b] V22]]"},
      {"$$\\widehat{xy}$$", "B[T53[B[x y] w523]]"},
      {"$$\\widetilde{xy}$$", "B[T53[B[x y] w524]]"},
      {"$$\\division{x}^{q}$$", "B[T14[B[x] B[q] V32]]"},
      {"$$\\rdivision{x}_{q}$$", "B[T55[B[x] B[q] V35]]"},
      // The part before "\\over" is set over the relation, the template's
      // upper box first, as TeX sets it.
      {"$$a\\buildrel x\\over\\to b$$", "B[a T52[B[x] B[" + Sym("\\to") + "]] b]"},
      {"$$$$", "B[]"},
      // TeX's word for nothing, which the writer opens its texts with, is
      // passed over as TeX passes it: a script after it still has no base,
      // a word that takes one character takes the one after it.
      {"$$\\relax$$", "B[]"},
      {"$$\\relax x^2$$", "B[x T17[B[2]]]"},
      {"$$\\relax_a^b$$", "B[T15[B[a] B[b]]]"},  // as "$$_a^b$$"
      {"$$\\hat\\relax xy$$", "B[x{2.12} y]"},
      {"$$\\relaxed$$", "B[r e l a x e d]"},
  };
  for (const ReadCase& c : cases) EXPECT_EQ(ReadDump(c.text), c.tree) << c.text;
}

TEST(PlainTexRead, WhatStandsBetweenLeftAndRightIsAGroup) {
  const ReadCase cases[] = {
      {"$$\\left( x^2 \\right)$$", "B[T0[B[x T17[B[2]]] V3 V4]]"},
      {"$$\\left( x \\over y \\right)$$", "B[T0[B[T6[B[y] B[x] V23]] V3 V4]]"},
      {"$$\\left\\{ x \\mid x>0 \\right\\}$$", "B[T0[B[T5[B[x] B[x > 0] V22]] V7 V8]]"},
      {"$$\\left( a \\cr b \\right)$$", "B[T0[M(0,0)[B[a] B[b]] V3 V4]]"},
      {"$$\\left( \\left[ x \\right] \\right)$$", "B[T0[B[T0[B[x] V5 V6]] V3 V4]]"},
  };
  for (const ReadCase& c : cases) EXPECT_EQ(ReadDump(c.text), c.tree) << c.text;
}

TEST(PlainTexRead, SyntaxErrorsFailWithTheirPlace) {
  // Nothing of the text is dropped while the read reports success: the
  // read fails and says where.
  const struct {
    const char* text;
    size_t at;
  } cases[] = {
      {"$$x_1_2$$", 5},
      {"$$\\sum^n$$", 6},
      {"$$a}$$", 3},
      {"$${\\def x} y$$", 3},
      {"$$a \\lbbracket$$", 4},  // a delimiter word outside a fence
      {"$$\\left( x \\over$$", 16},
  };
  for (const auto& c : cases) {
    CMlError::GetInstance()->Clear();
    EXPECT_EQ(Read(c.text), nullptr) << c.text;
    EXPECT_EQ(CMlError::GetInstance()->GetCode(), kMlIllegalLatex) << c.text;
    EXPECT_EQ(CMlError::GetInstance()->GetWhere(), "the plain-TeX reader") << c.text;
    EXPECT_EQ(CMlError::GetInstance()->GetMessage(), "Syntax error (at byte " + std::to_string(c.at) + ")") << c.text;
  }
}

TEST(PlainTexRead, BackslashBeforeAControlByte) {
  // Before a line end it is a control space, as in TeX; before any other
  // control byte it names nothing and the read fails (a NUL character used
  // to enter the tree and write a text that did not read back).
  EXPECT_EQ(ReadDump("$$a\\\nb$$"), ReadDump("$$a\\ b$$"));
  EXPECT_EQ(Read(std::string("$$a\\\0'b$$", 9)), nullptr);
  EXPECT_EQ(Read("$$a\\\x01 b$$"), nullptr);
}

TEST(PlainTexRead, Failures) {
  for (const char* text : {"", "x", "$", "$${a$$", "$$x", "$$\\alpha", "$$\\font\\cal=\"Script$$",
                           "$$\\size x$$", "$$\\bordermatrix{a}$$",
                           "$$\\sqrt[3$$"})
    EXPECT_EQ(Read(text), nullptr) << text;
  // Nesting beyond the reader's limit fails instead of exhausting the stack,
  // with the limit and the byte where the text passes it.
  EXPECT_EQ(Read("$$" + std::string(5000, '{') + std::string(5000, '}') + "$$"), nullptr);
  EXPECT_EQ(CMlError::GetInstance()->GetMessage(),
            "The groups, arguments and items nest deeper than the 1200 levels the reader takes (at byte 401)");
}

TEST(PlainTexRead, InputAndRootInterface) {
  plain_tex_input = "$$\\sqrt[3]{x}$$";
  ASSERT_TRUE(read_plain_tex());
  EXPECT_EQ(plain_tex_input, "$$\\sqrt[3]{x}$$");
  Tree root(plain_tex_root);
  EXPECT_EQ(Dump(root.get()), "B[T12[B[x] B[3] V0]]");
  plain_tex_input = "x";
  EXPECT_FALSE(read_plain_tex());
  EXPECT_EQ(plain_tex_root, nullptr);
}

TEST(PlainTexRead, StylesAndFunctionNames) {
  Tree t = Read("$$\\sin x 2\\foo sin$$");
  ASSERT_TRUE(t);
  const ceq* s = t->child;
  EXPECT_EQ(s->style, kStyleFunction);
  const cinfo_char* ci = char_info(s);
  ASSERT_TRUE(ci);
  EXPECT_STREQ(ceqn_table::get_function(ci->function_id).name, "sin");
  const ceq* x = s->next->next->next;
  EXPECT_EQ(x->code, 'x');
  EXPECT_EQ(x->style, kStyleVariable);
  EXPECT_EQ(x->next->style, kStyleNumber);
  const ceq* f = x->next->next;
  EXPECT_EQ(f->style, kStyleFunction);
  EXPECT_TRUE(f->has_flags(kCeqExplicitStyle));
  EXPECT_EQ(char_info(f)->function_id, -1);
  // Plain letters that spell a function name keep their style, flagged.
  const ceq* plain_s = f->next->next->next;
  EXPECT_EQ(plain_s->code, 's');
  EXPECT_EQ(plain_s->style, kStyleVariable);
  EXPECT_TRUE(plain_s->has_flags(kCeqExplicitStyle));
  // "\\rm" states upright as "\\bf" states bold, to the end of its group.
  Tree rm = Read("$${\\rm d}x$$");
  ASSERT_TRUE(rm);
  EXPECT_TRUE(rm->child->has_flags(kCeqExplicitBits));
  EXPECT_EQ(rm->child->glyph->style, 0);
  EXPECT_FALSE(rm->child->next->has_flags(kCeqExplicitBits));
}

TEST(PlainTexRead, FontsAndSizes) {
  Tree t = Read("$$\\font\\cal=\"Script\" \\cal x \\font\\cal=\"Fraktur\" \\cal y {\\bf {z}}$$");
  ASSERT_TRUE(t);
  const ceq* x = t->child;
  EXPECT_EQ(x->glyph->face.str(), "Script");
  EXPECT_TRUE(x->has_flags(kCeqExplicitFace));
  EXPECT_EQ(x->next->glyph->face.str(), "Fraktur");
  const ceq* z = x->next->next;
  EXPECT_EQ(z->glyph->style, 0);  // an inner group starts without bits
  Tree b = Read("$${\\bf x}$$");
  EXPECT_EQ(b->child->glyph->style, 1);
  EXPECT_TRUE(b->child->has_flags(kCeqExplicitBits));
  Tree s10 = Read("$$\\size=10pt x$$");
  EXPECT_EQ(s10->child->glyph->size, 10);
  Tree s1 = Read("$$\\size 1 x$$");
  EXPECT_EQ(s1->child->glyph->size, 12);
}

TEST(PlainTexRead, GroupWords) {
  Tree t = Read("$$\\text{ab}\\mathrel{=}$$");
  ASSERT_TRUE(t);
  EXPECT_EQ(t->child->style, kStyleText);
  EXPECT_TRUE(t->child->has_flags(kCeqExplicitStyle));
  const ceq* eq = t->child->next->next;
  EXPECT_EQ(eq->spacing_class, 4);
  EXPECT_TRUE(eq->has_flags(kCeqExplicitClass));
  // "\eqleft", "\eqcenter", "\eqright" set the value the layout aligns the
  // lines by; "\eqtop", "\eqbottom" the other one.
  EXPECT_EQ(ReadDump("$$\\eqcenter{a \\cr b}$$"), "M(1,0)[B[a] B[b]]");
  EXPECT_EQ(ReadDump("$$\\eqright{a \\cr b}$$"), "M(2,0)[B[a] B[b]]");
  EXPECT_EQ(ReadDump("$$\\eqbottom\\eqright{a \\cr b}$$"), "M(2,2)[B[a] B[b]]");
  EXPECT_EQ(ReadDump("$$\\eqright{a}$$"), "B[a]");
  EXPECT_EQ(ReadDump("$$\\noalign{a&b \\cr c}$$"), "M(0,0)[B[a b] B[c]]");
}

TEST(PlainTexRead, SoundForms) {
  // Open brackets are fences of their own, not ceilings.
  EXPECT_EQ(ReadDump("$$\\left\\lopenbracket x \\right\\ropenbracket$$"), "B[T0[B[x] V39 V40]]");
  // Runs and words of any length.
  const std::string run(300, 'a');
  Tree t = Read("$$" + run + "\\" + std::string(200, 'q') + "$$");
  ASSERT_TRUE(t);
  EXPECT_EQ(count_run(t->child), 500);
  // A code-page byte is one character.
  EXPECT_EQ(ReadDump("$$\xE9$$"), "B[\xE9]");
}

TEST(PlainTexRead, KeywordAndSymbolLookups) {
  ASSERT_EQ(keyword_count(), 195);
  for (int row = 0; row < keyword_count(); ++row) EXPECT_EQ(find_keyword(keyword_word(row)), row) << keyword_word(row);
  for (int row = 1; row < keyword_count(); ++row) EXPECT_LT(std::string(keyword_word(row - 1)), keyword_word(row));
  for (const char* w : {"\\Big", "\\Bigg", "\\above", "\\abovewithdelims", "\\sp", "\\space", "\\text",
                        "\\textstyle", "\\over", "\\overbrace", "\\xoint", "\\atopwithdelims"})
    EXPECT_GE(find_keyword(w), 0) << w;
  for (const char* w : {"\\al", "\\overb", "\\", "\\Bi"}) EXPECT_EQ(find_keyword(w), -1) << w;
  int letters_only = 0;
  for (int32_t code = 0; code < kSymbolCount; ++code) {
    const std::string name = ceqn_table::get_symbol(code).name;
    if (name.size() < 2 || name[0] != '\\') continue;
    bool letters = true;
    for (size_t i = 1; i < name.size(); ++i) letters &= std::isalpha(static_cast<unsigned char>(name[i])) != 0;
    if (!letters) continue;
    ++letters_only;
    EXPECT_EQ(find_symbol_name(name), code) << name;
  }
  EXPECT_GT(letters_only, 500);
  EXPECT_EQ(find_symbol_name("\\al"), -1);
}

// ---------------------------------------------------------------- levels

std::string Levels(const ceq* n) {
  std::string s = std::to_string(n->size_level);
  if (n->child) {
    s += "(";
    for (const ceq* c = n->child; c; c = c->next) s += (c == n->child ? "" : " ") + Levels(c);
    s += ")";
  }
  return s;
}

TEST(PlainTexLevels, TemplateRules) {
  const struct {
    const char* text;
    const char* levels;
  } cases[] = {
      {"$$x^{y^z}$$", "0(0 0(1(1 1(2(2)))))"},
      {"$$\\tfrac{1}{2}$$", "0(0(1(1) 1(1) 0))"},
      {"$$\\frac{1}{2}$$", "0(0(0(0) 0(0) 0))"},
      {"$$\\sum_i^n x$$", "0(0(0(0) 1(1) 1(1) 3))"},
      {"$$\\xint x$$", "0(0(0(0) 0))"},
      {"$$\\int x$$", "0(0(0(0) 3))"},
      {"$$\\scriptstyle{x} y^{\\fullstyle{z}}$$", "0(1 0 0(1(0)))"},
      {"$$x^{\\vphantom{y}}$$", "0(0 0(1(1)))"},
  };
  for (const auto& c : cases) {
    Tree t = Read(c.text);
    ASSERT_TRUE(t) << c.text;
    set_subtree_size_level(kLevelFull, t.get());
    EXPECT_EQ(Levels(t.get()), c.levels) << c.text;
  }
  Tree ph = Read("$$x^{\\vphantom{y}}$$");
  set_subtree_size_level(kLevelFull, ph.get());
  const ceq* phantom = ph->child->next->child->child;
  EXPECT_EQ(node_info<cinfo_phantom>(phantom)->content->child->size_level, kLevelSubscript);
}

// ---------------------------------------------------------------- writer

std::string RoundText(const std::string& text, bool brackets = false) {
  Tree t = Read(text);
  if (!t) return "(failed)";
  root_index_bracket_switch = brackets;
  std::string out = Write(t.get());
  root_index_bracket_switch = false;
  return out;
}

TEST(PlainTexWrite, Templates) {
  const struct {
    const char* text;
    const char* written;
    bool brackets;
  } cases[] = {
      {"$${1\\over 2}$$", "$$\\relax{{1}\\over{2}}$$", false},
      // Plain TeX sets a small fraction in the text style; the dialect
      // reads that back as a fraction.
      {"$$\\tfrac{1}{2}$$", "$$\\relax{\\textstyle{{1}\\over{2}}}$$", false},
      {"$$\\root{3}\\of{x}$$", "$$\\relax\\root{3}\\of{x}$$", false},
      {"$$\\root{3}\\of{x}$$", "$$\\relax\\sqrt[3]{x}$$", true},
      {"$$\\croot{3}\\of{x}$$", "$$\\relax\\root{3}\\of{x}$$", false},
      {"$$\\croot{3}\\of{x}$$", "$$\\relax\\sqrt[3]{x}$$", true},
      {"$$\\left[ x \\right.$$", "$$\\relax\\left[{x}\\right.$$", false},
      {"$$\\left( x \\right)$$", "$$\\relax\\left({x}\\right)$$", false},
      {"$$\\int_a^b f$$", "$$\\relax\\int_{a}^{b}{f}$$", false},
      {"$$\\xiiint f$$", "$$\\relax\\int\\!\\!\\!\\int\\!\\!\\!\\int{f}$$", false},
      {"$$\\int\\int\\int f$$", "$$\\relax\\int\\!\\!\\!\\int\\!\\!\\!\\int{f}$$", false},
      {"$$\\sum\\limits_{i=1}^n$$", "$$\\relax\\sum\\limits_{i=1}^{n}{}$$", false},
      {"$${a \\cparallel b}$$", "$$\\relax{{a}\\parallel{b}}$$", false},
      {"$$x^2$$", "$$\\relax x^{2}$$", false},
      {"$${\\hat{x}}''$$", "$$\\relax {\\hat x}''$$", false},
      {"$$\\sin x$$", "$$\\relax\\sin x$$", false},
      {"$$\\hfill x$$", "$$\\relax\\hfill x$$", false},
      {"$$\\$\\&\\^\\_\\{\\}\\'$$", "$$\\relax \\$\\&\\^\\_\\{\\}\\'$$", false},
      {"$$$$", "$$\\relax$$", false},
      {"$$\\left\\lopenbracket x \\right\\ropenbracket$$", "$$\\relax\\left.{x}\\right.$$", false},
      {"$$\\over$$", "$$\\relax{{}\\over{}}$$", false},
      // Lines are an alignment, whose lines TeX takes as they are; a fill
      // after each sets it from the start, as the dialect reads it.
      {"$$a \\cr b$$", "$$\\relax\r\\matrix{\r{a\\hfill}\\cr\r{b\\hfill}\\cr\r}$$", false},
      // Centred lines are centred between fills, which TeX and the dialect
      // take alike.
      {"$$\\eqcenter{a \\cr b}$$", "$$\\relax\r\\matrix{\r{\\hfill a\\hfill}\\cr\r{\\hfill b\\hfill}\\cr\r}$$", false},
      // A cell is a group: a script that starts it reads back.
      {"$$\\pmatrix{a&b\\cr c&d}$$", "$$\\relax\\left({\\matrix{\r{a}&{b}\\cr\r{c}&{d}\\cr\r}}\\right)$$", false},
      {"$$\\pmatrix{a&b\\cr {^2}&d}$$", "$$\\relax\\left({\\matrix{\r{a}&{b}\\cr\r{^{2}}&{d}\\cr\r}}\\right)$$", false},
      {"$$\\foo$$", "$$\\relax{\\rm foo}$$", false},
      {"$$\\text{over}$$", "$$\\relax over$$", false},
      {"$$a\\;b\\>c\\,d$$", "$$\\relax a\\;b\\>c\\,d$$", false},
      {"$$\\widetilde{xy}$$", "$$\\relax\\widetilde{xy}$$", false},
      {"$$a\\buildrel x\\over\\to b$$", "$$\\relax a\\buildrel{x}\\over{\\to}b$$", false},
  };
  for (const auto& c : cases) EXPECT_EQ(RoundText(c.text, c.brackets), c.written) << c.text;
}

// A root's index in brackets reads back whatever it holds: an index that
// is not one group without a bracket keeps its text inside the brackets
// ("\\sqrt[[]{x}" read as a syntax error). Read back, each is the tree
// that the "\\root" form of the same equation reads as.
TEST(PlainTexWrite, ARootIndexInBracketsReadsBackWhateverItHolds) {
  const int saved = qv::active_code_page();
  const struct {
    const char* text;
    const char* written;
    int code_page = 1252;
  } cases[] = {
      {"$$\\root{3}\\of{x}$$", "$$\\relax\\sqrt[3]{x}$$"},
      {"$$\\root{[}\\of{x}$$", "$$\\relax\\sqrt[{[}]{x}$$"},
      {"$$\\root{]}\\of{x}$$", "$$\\relax\\sqrt[{]}]{x}$$"},
      {"$$\\root{a[b}\\of{x}$$", "$$\\relax\\sqrt[{a[b}]{x}$$"},
      {"$$\\root{\\left[ a\\right.}\\of{x}$$", "$$\\relax\\sqrt[{\\left[{a}\\right.}]{x}$$"},
      {"$$\\root{\\sqrt[3]{y}}\\of{x}$$", "$$\\relax\\sqrt[{\\sqrt[3]{y}}]{x}$$"},
      {"$$\\root{\\{}\\of{x}$$", "$$\\relax\\sqrt[\\{]{x}$$"},  // an escaped brace is a character
      {"$$\\root{a\\cr b}\\of{x}$$", "$$\\relax\\sqrt[\\matrix{{a\\hfill}\\cr{b\\hfill}\\cr}]{x}$$"},
      // Double-byte characters whose second byte is "]" and "{".
      {"$$\\root{\x81\x5D\x81\x7B}\\of{x}$$", "$$\\relax\\sqrt[\x81\x5D\x81\x7B]{x}$$", 932},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(qv::set_active_code_page(c.code_page));
    const std::string tree = ReadDump(RoundText(c.text, false));
    std::string written = RoundText(c.text, true);
    EXPECT_EQ(ReadDump(written), tree) << c.text << " written " << written;
    written.erase(std::remove(written.begin(), written.end(), '\r'), written.end());
    EXPECT_EQ(written, c.written) << c.text;
  }
  qv::set_active_code_page(saved);
}

// The stretchy over-tilde and over-hat are written as the dialect's wide
// accents; what the dialect has no word for (an under harpoon, an integral
// with a circular arrow) is written as its slots with the converters'
// warning, not dropped silently.
TEST(PlainTexWrite, WideAccentsAndWhatTheDialectLacks) {
  const struct {
    const char* content;
    const char* written;
    const char* warning;  // "" for none
  } cases[] = {
      {"\\T(46){\\B{\\C(x)}\\V(42)}", "$$\\relax\\widehat{x}$$", ""},
      {"\\T(46){\\B{\\C(x)}\\V(41)}", "$$\\relax\\widetilde{x}$$", ""},
      {"\\T(43){\\B{\\C(x)}\\V(52)}", "$$\\relax{x}$$", "under arrow"},
      {"\\T(34,0){\\B{\\C(x)}\\B{\\C(a)}\\B{\\C(b)}\\V(43,1)}", "$$\\relax\\mathop{}\\limits_{a}^{b}{x}$$", "integral sign"},
      // A box in a row is written as its row: the reader takes a group's
      // content into the row, so braces would not come back.
      {"\\B{\\C(x)\\S(187)\\C(2)}\\B{\\C(y)}\\C(z)", "$$\\relax x=2yz$$", ""},
      {"\\C(a)\\B{}\\S(450)\\B{\\C(sin)}\\C(x)", "$$\\relax a\\sum{}\\sin x$$", ""},
      // A sign whose name holds a digit or "_" has no control word: \ddag2
      // would come back as the double dagger and a 2.
      {"\\S(585)\\C(2)", "$$\\relax 2$$", "The Symbol was not converted : 585"},
      {"\\S(158)\\C(2)", "$$\\relax\\ddag 2$$", ""},
      // What has no word is told, and leaves its neighbours as they are.
      {"\\C(a)\\A(2,26){\\S(378)}", "$$\\relax a+$$", "accent"},
      {"\\C(p)\\A(2,20){\\C(q)}", "$$\\relax p q$$", "accent"},
      {"\\T(0,2){\\B{\\C(a)}\\V(70)\\V(70)}", "$$\\relax\\left.{a}\\right.$$", "fence"},
      {"\\C(a)\\S(126)\\T(41){\\B{\\C(b)}\\V(46)}", "$$\\relax a\\bullet{b}$$", "arrow"},
      // Templates without a word keep their slot as a group, which TeX
      // sets, instead of an undefined control word that stops it.
      {"\\C(A+)\\T(57){\\B{\\C(B)}\\V(38,1)}", "$$\\relax A+{B}$$", "framed box"},
      {"\\T(56){\\B{\\C(x)}\\V(23)}", "$$\\relax{x}$$", "negation"},
      {"\\T(58){\\B{\\C(x)}}", "$$\\relax{x}$$", "slot template"},
      {"\\T(59){\\B{\\C(x)}}", "$$\\relax{x}$$", "slot template"},
      {"\\T(63){\\B{\\C(x)}\\V(30)}", "$$\\relax{x}$$", "centre arrow"},
      // Plain TeX's forms of signs it has no name for: the upright Latin
      // letter of a Greek capital (its accents' group says it again), the
      // slash over a negated relation; a sign with no form is told.
      {"\\A(2,12){\\A(1,5){\\S(0)}}\\S(307)\\C(x)", "$$\\relax{\\rm \\hat{\\rm A'}}\\not\\exists x$$", ""},
      {"\\C(a)\\S(106)\\C(b)", "$$\\relax ab$$", "The Symbol was not converted : 106"},
      // A character the code page lacks (a Cyrillic letter, an emoji) is
      // told by its code point, not written as the bytes of its code.
      {"\\C(a)\\u(1078)\\C(b)", "$$\\relax ab$$", "The Unicode was not converted : 1078 U+0436"},
      {"\\C(a)\\u(128512)\\C(b)", "$$\\relax ab$$", "The Unicode was not converted : 128512 U+1F600"},
      // Signs named as words of the dialect read back as those words.
      {"\\S(35,15)", "$$\\relax\\Re\\Im$$", ""},
      {"\\C(a)\\S(289)\\C(b)", "$$\\relax a{{}\\mid{}}b$$", ""},
  };
  for (const auto& c : cases) {
    std::string text;
    const std::string qvf = std::string("\\INFORMATION{\\CREATOR(Quillvane Win v8.32)\\VERSION(5, 7, 0)}\\SETTING{}") +
                            "\\CONTENT{\\B{" + c.content + "}}";
    ASSERT_TRUE(QvfToPlainTex(qvf, &text)) << c.content;
    EXPECT_EQ(text, c.written) << c.content;
    const std::string warnings = CMlWarning::GetInstance()->GetText();
    if (*c.warning) {
      EXPECT_NE(warnings.find(c.warning), std::string::npos) << c.content << ": " << warnings;
    } else {
      EXPECT_EQ(warnings, "") << c.content;
    }
  }
}

TEST(PlainTexWrite, FunctionStyleWords) {
  // Function-style letters that spell a keyword or a symbol name are
  // written in the Function style's font group; other words read back as
  // letters.
  auto letters = [](const char* word) {
    Tree box(celem_box::create(kSlotMain, kLevelFull));
    ceq* last = nullptr;
    for (const char* p = word; *p; ++p) {
      ceq* c = celem_char::create(kCharPlain, static_cast<unsigned char>(*p));
      c->style = kStyleFunction;
      if (last) last->next = c, c->prev = last;
      else box->child = c;
      c->parent = box.get();
      last = c;
    }
    return box;
  };
  std::string out;
  write_plain_tex_root(letters("over").get(), out);
  EXPECT_EQ(out, "$$\\relax{\\rm over}$$");
  out.clear();
  write_plain_tex_root(letters("over").get(), out, 3);
  EXPECT_EQ(out, "$$\\relax{\\it\\bf over}$$");
  out.clear();
  write_plain_tex_root(letters("alpha").get(), out);
  EXPECT_EQ(out, "$$\\relax{\\rm alpha}$$");
  out.clear();
  write_plain_tex_root(letters("sin").get(), out);
  EXPECT_EQ(out, "$$\\relax\\sin$$");
  out.clear();
  write_plain_tex_root(letters("qq").get(), out);
  EXPECT_EQ(out, "$$\\relax{\\rm qq}$$");
  // After a script that stands before its base, the word is written whole.
  const Tree read = Read("${}^{n}\\lon$");
  ASSERT_TRUE(read);
  out.clear();
  write_plain_tex_root(read.get(), out);
  EXPECT_EQ(out, "$$\\relax{}^{n}{\\rm lon}$$");
}

}  // namespace

namespace {

// The levels of two trees of one shape, node by node; the first
// difference as "path: ours vs model's".
std::string FirstLevelDifference(const ceq* a, const ceq* b, const std::string& path) {
  if (!a || !b) return a == b ? "" : path + ": shape";
  if (a->size_level != b->size_level)
    return path + " (kind " + std::to_string(a->kind) + " id " + std::to_string(a->id) + "): " +
           std::to_string(a->size_level) + " vs " + std::to_string(b->size_level);
  const ceq* ca = a->child;
  const ceq* cb = b->child;
  for (int i = 0; ca || cb; ++i, ca = ca ? ca->next : nullptr, cb = cb ? cb->next : nullptr) {
    std::string d = FirstLevelDifference(ca, cb, path + "/" + std::to_string(i));
    if (!d.empty()) return d;
  }
  return "";
}

// After a read, the dialect's level pass gives every node the level the
// model's own pass gives the same tree.
TEST(PlainTexLevels, AgreeWithTheModel) {
  const char* texts[] = {
      "$$x^{y^z} + \\frac{a}{b} - \\tfrac{1}{2}$$",
      "$$\\sum_{i=1}^{n} \\int_0^1 f\\,dx \\prod\\limits_{k} \\xint_a^b g$$",
      "$$\\sqrt{x} \\root{3}\\of{y} \\lim_{x} \\mathop{f}_{a}^{b} \\overbrace{x}^{n} \\underbrace{y}_{m}$$",
      "$${}_a^b X \\longrightarrow^{f}_{g} \\division{x}^{q} \\rdivision{y}_{r} \\buildrel a \\over b$$",
      "$$\\left( x \\right) \\hat{xy} \\widehat{ab} \\pmatrix{a&b\\cr c&d} {a \\over b \\over c}$$",
  };
  ceqn doc;
  for (const char* text : texts) {
    Tree ours = Read(text);
    ASSERT_TRUE(ours) << text;
    Tree model(clone_node(ours.get()));
    set_subtree_size_level(kLevelFull, ours.get());
    doc.set_node_level(model.get(), kLevelFull);
    EXPECT_EQ(FirstLevelDifference(ours.get(), model.get(), ""), "") << text;
  }
}

}  // namespace

namespace {

// Characters as typing leaves them: plain bytes, "+" "-" "=" as symbols,
// blanks as spaces.
Tree Typed(const std::string& text) {
  Tree box(celem_box::create(kSlotMain, kLevelFull));
  ceq* last = nullptr;
  for (char c : text) {
    ceq* n;
    if (c == ' ') n = celem_space::create(5);
    else if (c == '+') n = celem_char::create(kCharSymbol, find_symbol_name("\\plus"));
    else n = celem_char::create(kCharPlain, static_cast<unsigned char>(c));
    if (last) last->next = n, n->prev = last;
    else box->child = n;
    n->parent = box.get();
    last = n;
  }
  return box;
}

TEST(PlainTexConvertTex, TypedTextTakesTheLatexOrThePlainTexRoad) {
  Tree dollars = Typed("$$x^2$$");
  const std::string text = TypedTexText(dollars->child, last_sibling(dollars->child));
  EXPECT_EQ(text, "$$x^2$$");
  std::string qvf;
  bool plain = false;
  // Caps Lock on: the dialect's reader.
  ASSERT_TRUE(ConvertTypedTexToQvf(text, true, &qvf, &plain));
  EXPECT_TRUE(plain);
  EXPECT_NE(qvf.find("\\C(x)\\T(17){\\B{\\C(2)}}"), std::string::npos) << qvf;
  // Caps Lock off: the hand-over goes back to the LaTeX reader.
  ASSERT_TRUE(ConvertTypedTexToQvf(text, false, &qvf, &plain));
  EXPECT_FALSE(plain);
  EXPECT_NE(qvf.find("\\T(17)"), std::string::npos) << qvf;

  Tree root = Typed("\\sqrt{x} + a");
  const std::string latex = TypedTexText(root->child, last_sibling(root->child));
  EXPECT_EQ(latex, "$\\sqrt{x} + a$");
  ASSERT_TRUE(ConvertTypedTexToQvf(latex, false, &qvf, &plain));
  EXPECT_FALSE(plain);
  EXPECT_NE(qvf.find("\\T(11"), std::string::npos) << qvf;

  Tree spaces = Typed("  ");
  EXPECT_EQ(TypedTexText(spaces->child, last_sibling(spaces->child)), "");
}

TEST(PlainTexConvertTex, LatexImportHandsDollarSegmentsToTheDialect) {
  CMlImportOptions options;
  std::string qvf;
  bool plain = false;
  ASSERT_TRUE(ConvertLatexOrPlainTexToQvf("see $$\\relax\\eqcenter{a\\cr b}$$", &options, &qvf, &plain));
  EXPECT_TRUE(plain);
  EXPECT_NE(qvf.find("\\M"), std::string::npos) << qvf;
  ASSERT_TRUE(ConvertLatexOrPlainTexToQvf("see $x^2$", &options, &qvf, &plain));
  EXPECT_FALSE(plain);
  // Not the dialect (an unclosed group): the LaTeX reader has the last word.
  ConvertLatexOrPlainTexToQvf("$${a$$", &options, &qvf, &plain);
  EXPECT_FALSE(plain);
  // A fence around scripts is the dialect's too, and keeps its content.
  ASSERT_TRUE(ConvertLatexOrPlainTexToQvf("$$\\relax\\left( x^2 \\right)$$", &options, &qvf, &plain));
  EXPECT_TRUE(plain);
  EXPECT_NE(qvf.find("\\T(0,0){\\B{\\C(x)\\T(17){\\B{\\C(2)}}}\\V(3)\\V(4)}"), std::string::npos) << qvf;
}

// A word the dialect lacks reads as its upright letters, as it did, and is
// named: read so, "\mathrm" became the word "mathrm" with nothing said. The
// dialect's own words name nothing. Given as the dialect, a text with such a
// word is LaTeX and read as LaTeX reads it; the dialect's words in a shape
// its grammar refuses fail with the dialect's reason there, and read as
// LaTeX display math behind the LaTeX import's hand-over.
TEST(PlainTexConvertTex, AWordTheDialectLacksIsNamed) {
  const std::string said = "The Command is not supported. Read as its letters. : ";
  struct Case {
    const char* text;
    std::string warnings;
  } cases[] = {
      {"$$W_{\\mathrm{t}}$$", said + "\\mathrm\n"},
      {"$$a\\kern2em b\\kern1em c$$", said + "\\kern (2 times)\n"},
      {"$$a\\#b$$", said + "\\#\n"},
      {"$$\\frac{a}{b}+\\alpha\\sin x\\over\\sqrt[3]{y}$$", ""},
      {"$$\\font\\cal=\"Script\" \\cal L$$", ""},
  };
  for (const Case& c : cases) {
    CMlWarning::GetInstance()->Clear();
    std::string qvf;
    ASSERT_TRUE(PlainTexToQvf(c.text, &qvf)) << c.text;
    EXPECT_EQ(CMlWarning::GetInstance()->GetText(), c.warnings) << c.text;
    EXPECT_EQ(IsPlainTexDialect(c.text), c.warnings.empty()) << c.text;
  }

  CMlImportOptions options;
  std::string qvf, display, handed;
  bool plain = true;
  ASSERT_TRUE(ConvertPlainTexOrLatexToQvf("$$W_{\\mathrm{t}}$$", &options, &qvf, &plain));
  EXPECT_FALSE(plain);
  ASSERT_TRUE(ConvertLatexToQvf("\\[W_{\\mathrm{t}}\\]", &display, &options, &plain, &handed));
  EXPECT_EQ(qvtest::without_date(qvf), qvtest::without_date(display));
  EXPECT_FALSE(ConvertPlainTexOrLatexToQvf("$$\\frac12$$", &options, &qvf, &plain));
  EXPECT_TRUE(plain);
  EXPECT_NE(CMlError::GetInstance()->GetMessage().find("Syntax error"), std::string::npos)
      << CMlError::GetInstance()->GetMessage();
  ASSERT_TRUE(ConvertLatexOrPlainTexToQvf("$$\\relax\\frac12$$", &options, &qvf, &plain));
  EXPECT_FALSE(plain);
  ASSERT_TRUE(ConvertLatexToQvf("\\[\\frac12\\]", &display, &options, &plain, &handed));
  EXPECT_EQ(qvtest::without_date(qvf), qvtest::without_date(display));
}

}  // namespace

namespace {

TEST(PlainTexWrite, SoundForms) {
  // A matrix whose columns hold different numbers of cells is written
  // whole, the short column padded.
  Tree m = Read("$$\\bordermatrix{a&b\\cr c&d}$$");
  ASSERT_TRUE(m);
  ceq* second_column = m->child->child->next;
  unlink_and_delete_node(second_column->child->next);
  EXPECT_EQ(Write(m.get()), "$$\\relax\\matrix{\r{a}&{b}\\cr\r{c}&\\cr\r}$$");

  // A node that lacks one of its box's attribute bits does not end the row.
  Tree box(celem_box::create(kSlotMain, kLevelFull));
  ceq* a = celem_char::create(kCharPlain, 'a');
  ceq* b = celem_char::create(kCharPlain, 'b');
  a->next = b, b->prev = a, box->child = a, a->parent = b->parent = box.get();
  box->flags |= kCeqExplicitBits, box->glyph->style = 1;
  a->flags |= kCeqExplicitBits, a->glyph->style = 1;
  EXPECT_EQ(Write(box.get()), "$$\\relax{\\bf a}b$$");

  // Kinds without a level rule of their own borrow one.
  Tree r(ctempl_rroot_of::create());
  set_node_size_level(kLevelFull, r.get());
  EXPECT_EQ(Levels(r.get()), "0(0 1 0)");  // radicand, index at script level, sign
  EXPECT_EQ(Write(Read("$$x$$").get()), "$$\\relax x$$");

  // A comment sign has no escape: it is left out rather than swallowing
  // the closing dollars.
  Tree pct = Read("$$a$$");
  ceq* sign = celem_char::create(kCharPlain, '%');
  pct->child->next = sign, sign->prev = pct->child, sign->parent = pct.get();
  EXPECT_EQ(Write(pct.get()), "$$\\relax a$$");
  // A Function-style letter with an accent keeps it; the letters before
  // it, no name of plain TeX, are upright letters.
  Tree fn = Read("$$\\sin$$");
  attach_accent(fn->child->next->next, celem_accent::create(kAccentUpper, kAccentTypeHat), kAccentUpper);
  EXPECT_EQ(Write(fn.get()), "$$\\relax{\\rm si}\\hat n$$");
}

}  // namespace
