#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "convert/model/mlcharacter.h"
#include "convert/model/mlerror.h"
#include "convert/model/mlmultiline.h"
#include "convert/model/mlsmall.h"
#include "convert/model/mlspace.h"
#include "convert/model/mlsymbol.h"
#include "platform/numfmt.h"
#include "tests/scaling.h"

namespace {

CMlAttribute Explicit(int bits, int style_id = -1, int color = 0, double size = -1) {
  CMlAttribute a;
  a.explicit_ = true;
  a.style_bits = bits;
  a.style_id = style_id;
  a.color = color;
  a.size = size;
  return a;
}

// A root (12 pt, plain) holding one box with the given children.
struct Tree {
  CMlTopEquation root;
  CMlBox* box = new CMlBox();
  Tree() {
    CMlAttribute a = Explicit(0, -1, 0, 12);
    root.SetAttribute(a);
    root.AddChild(box);
  }
  template <class T>
  T* Add(T* e) {
    box->AddChild(e);
    return e;
  }
  std::string MathML(int entity_mode = 0, bool semantics = false) {
    CMlXMLDocument doc;
    doc.CreateByRoot("r", "");
    CMlXMLElement r = doc.GetRootElement();
    CMlMathMLExportOptions o;
    o.entity_mode = static_cast<short>(entity_mode);
    for (int i = 0; i < box->GetChildCount(); ++i) box->GetChild(i)->GenerateMathML(doc, r, semantics, false, &o);
    std::string x = doc.GetXML(false);
    return x.substr(3, x.size() - 7);
  }
};

CMlCharacter* Char(const char* text, CMlAttribute a = CMlAttribute()) {
  auto* c = new CMlCharacter(text, false, 0);
  c->SetAttribute(a);
  return c;
}

}  // namespace

TEST(MlCharacter, Outputs) {
  CMlLatexExportOptions latex;
  CMlAsciiMathExportOptions am;
  CMlSpeechExportOptions sp;
  CMlImportOptions imp;
  Tree t;
  CMlAttribute italic;  // not explicit
  italic.style_bits = 4;
  auto* x = t.Add(Char("x", italic));
  auto* n = t.Add(Char("12"));
  auto* sinx = t.Add(Char("sin", Explicit(0)));
  auto* amp = t.Add(Char("a+b", Explicit(0)));
  auto* f = t.Add(Char("f(x)"));
  EXPECT_EQ(t.MathML(), "<mi>x</mi><mn>12</mn><mi>sin</mi><mi>a+b</mi><mi>f(x)</mi>");
  EXPECT_EQ(x->GenerateAsciiMath(&am), " x ");
  EXPECT_EQ(x->GenerateWolframAlpha(&am), " x ");
  int cls = -1;
  EXPECT_EQ(x->GenerateCharacterSpeech(&sp, &cls), "x");
  EXPECT_EQ(cls, 2);
  EXPECT_EQ(n->GenerateCharacterSpeech(&sp, &cls), "1 2");
  EXPECT_EQ(cls, 1);
  sp.read_by_whole_number = 1;
  EXPECT_EQ(n->GenerateCharacterSpeech(&sp, &cls), "12");
  sp.read_by_whole_number = 0;
  EXPECT_EQ(sinx->GenerateLatex(&latex), "\\sin");
  EXPECT_EQ(sinx->GenerateAsciiMath(&am), " sin ");
  EXPECT_EQ(sinx->GenerateCharacterSpeech(&sp, &cls), "sine");
  EXPECT_EQ(amp->GenerateAsciiMath(&am), " \"a+b\" ");
  // A sign in a character's text is said in words, which pasted speech
  // text holds (the bare sign it refuses).
  EXPECT_EQ(amp->GenerateCharacterSpeech(&sp, &cls), "a plus b");
  EXPECT_EQ(cls, 0);
  EXPECT_EQ(f->GenerateQvf(&imp), "\\C(f\\(x\\))");
  CMlCharacter wide("\x82\xA0", true, 0);
  EXPECT_EQ(wide.GenerateQvf(&imp), "\\W(\x82\xA0)");
}

TEST(MlCharacter, SpeechOfCapitalsAndStyles) {
  CMlSpeechExportOptions sp;
  int cls;
  CMlCharacter a("A", false, 0);
  EXPECT_EQ(a.GenerateCharacterSpeech(&sp, &cls), "capital a");
  sp.read_by_word = 1;
  EXPECT_EQ(a.GenerateCharacterSpeech(&sp, &cls), "A");
  sp.read_by_word = 0;
  CMlCharacter g("G", false, 0);
  g.SetAttribute(Explicit(0, 35));
  EXPECT_EQ(g.GenerateCharacterSpeech(&sp, &cls), "german capital g");
  sp.dash_between = 1;
  EXPECT_EQ(g.GenerateCharacterSpeech(&sp, &cls), "german-capital-g");
  CMlCharacter sinh("sinh", false, 0);
  EXPECT_EQ(sinh.GenerateCharacterSpeech(&sp, &cls), "hyperbolic-sine");
}

TEST(MlCharacter, AlphabetStyles) {
  Tree t;
  t.Add(Char("R", Explicit(0, 33)));
  t.Add(Char("r", Explicit(4, 33)));
  // A small letter the alphabet has no character for says its alphabet.
  EXPECT_EQ(t.MathML(0), "<mo>&amp;#x211d;</mo><mi mathvariant=\"double-struck\">r</mi>");
  EXPECT_EQ(t.MathML(1), "<mo>&Ropf;</mo><mi mathvariant=\"double-struck\">r</mi>");
  CMlCharacter r("R", false, 0);
  r.SetAttribute(Explicit(0, 33));
  CMlAsciiMathExportOptions am;
  EXPECT_EQ(r.GenerateAsciiMath(&am), " bbbR ");
  EXPECT_EQ(r.GenerateWolframAlpha(&am), " \\[DoubleStruckCapitalR] ");
  // An alphabet style the tables lack writes "?" and warns.
  Tree u;
  u.Add(Char("&", Explicit(0, 40)));
  ClearMlCollectors();
  EXPECT_EQ(u.MathML(), "<mi>?</mi>");
  EXPECT_EQ(CMlWarning::GetInstance()->GetText(), "The Symbol is not supported. Converted to '?' : 40\n");
}

TEST(MlCharacter, LatexEscapesAndBraces) {
  CMlLatexExportOptions latex;
  Tree t;
  auto* c = t.Add(Char("a_1"));
  EXPECT_EQ(c->GenerateLatex(&latex), "a\\_1");
  t.Add(new CMlSpace(13));
  EXPECT_EQ(c->GenerateLatex(&latex), "{a\\_1}");
  // The siblings' kinds follow removals and a cleared list.
  CMlBase* space = t.box->GetChild(1);
  t.box->RemoveLastChild();
  delete space;
  EXPECT_EQ(c->GenerateLatex(&latex), "a\\_1");
  t.Add(new CMlSymbol(60, 0));
  EXPECT_EQ(c->GenerateLatex(&latex), "{a\\_1}");
  CMlBox other;
  auto* gap = new CMlSpace(13);
  other.AddChild(gap);
  other.ClearChildList();  // the list forgets its children without deleting them
  delete gap;
  EXPECT_FALSE(other.HasChildOfKind(kMlKindSpace));
}

TEST(MlCharacter, ALongRowAsksItsSiblingsKindsCheaply) {
  // Every character asks whether a sibling is a symbol, space or fence; a walk
  // over the siblings each time made a row of n characters cost n squared
  // (half a minute for 100,000). Ten times the row costs ten times as much.
  CMlLatexExportOptions latex;
  std::map<size_t, std::unique_ptr<Tree>> rows;
  for (const size_t n : {10000, 100000}) {
    auto t = std::make_unique<Tree>();
    t->box->ReserveChildren(n + 1);
    for (size_t i = 0; i < n; ++i) t->Add(Char("x"));
    t->Add(new CMlSpace(13));
    rows[n] = std::move(t);
  }
  std::string out;
  EXPECT_LT(qvtest::GrowthAtTenTimes([&](size_t n) { out = rows[n]->box->GenerateLatex(&latex); }, 10000),
            qvtest::kLinearGrowthBound);
  EXPECT_EQ(out.substr(0, 6), "{x}{x}");
}

TEST(MlCharacter, StrutsInContentMarkup) {
  Tree t;
  auto* c = new CMlCharacter("x", false, 4);
  t.Add(c);
  EXPECT_EQ(t.MathML(0, true), "<semantics><apply/><annotation-xml encoding=\"MathML-Presentation\"><mpadded lspace=\".5 width\" width=\"2 width\"><mi>x</mi></mpadded></annotation-xml></semantics>");
}

TEST(MlSymbol, Outputs) {
  CMlLatexExportOptions latex;
  CMlAsciiMathExportOptions am;
  CMlSpeechExportOptions sp;
  Tree t;
  t.Add(new CMlSymbol(0, 0));
  ClearMlCollectors();
  // A Greek capital is an identifier, upright: a lone letter in "mi" is
  // italic unless it says otherwise.
  EXPECT_EQ(t.MathML(1), "<mi mathvariant=\"normal\">&Alpha;</mi>");
  EXPECT_EQ(t.MathML(0), "<mi mathvariant=\"normal\">&amp;#x391;</mi>");
  CMlSymbol geq(198, 0), eq(187, 0), bbbk(1, 0), dag(154, 0), bumpeq(3, 0);
  EXPECT_EQ(geq.GenerateLatex(&latex), "\\geq");
  // Bare, so that TeX sets it as a relation (in braces it is an ordinary
  // symbol, with no space around it).
  EXPECT_EQ(eq.GenerateLatex(&latex), "=");
  EXPECT_EQ(bbbk.GenerateLatex(&latex), "");
  EXPECT_EQ(CMlWarning::GetInstance()->GetText(), "The Symbol was not converted : 1 \\Bbbk  Please use AMS-Latex.\n");
  latex.flavour = 2;
  EXPECT_EQ(dag.GenerateLatex(&latex), "");
  EXPECT_EQ(bumpeq.GenerateSpeech(&sp), "symbol of Bumpeq");
  EXPECT_EQ(geq.GenerateAsciiMath(&am), " ge ");
}

TEST(MlUnicode, Outputs) {
  CMlLatexExportOptions latex;
  latex.flavour = 1;
  latex.package_mask = 0x400;
  CMlUnicode euro(0x20AC, 0), pm(0xB1, 0), nbsp(0xA0, 0);
  EXPECT_EQ(euro.GenerateLatex(&latex), "\\text{\\texteuro}");
  // Plain LaTeX writes it too where textcomp is allowed, and names the
  // package where it is not.
  latex.flavour = 0;
  EXPECT_EQ(euro.GenerateLatex(&latex), "\\mbox{\\texteuro}");
  latex.package_mask = 0;
  ClearMlCollectors();
  EXPECT_EQ(euro.GenerateLatex(&latex), "");
  EXPECT_EQ(CMlWarning::GetInstance()->GetText(), "The Unicode was not converted : 8364  Please use AMS-Latex,textcomp.\n");
  // A character of the code page is written as itself, in the UTF-8 of
  // the AsciiMath text, whether its plain text has a name for it or not.
  CMlAsciiMathExportOptions am;
  EXPECT_EQ(pm.GenerateAsciiMath(&am), "\xC2\xB1");
  EXPECT_EQ(nbsp.GenerateAsciiMath(&am), "\xC2\xA0");
}

TEST(MlSpace, Table) {
  struct Case {
    int kind;
    const char* mathml;
    const char* latex;
    const char* asciimath;
  } cases[] = {{13, "<mspace width=\"0.5em\"/>", "\\quad", "\\ "}, {0, "<mspace width=\"0\"/>", " ", ""},
               {17, "<mspace width=\"4pt\"/>", "\\hspace{4pt}", "\\ "}};
  CMlLatexExportOptions latex;
  CMlAsciiMathExportOptions am;
  CMlSpeechExportOptions sp;
  for (const Case& c : cases) {
    Tree t;
    auto* s = t.Add(new CMlSpace(c.kind));
    EXPECT_EQ(t.MathML(), c.mathml);
    EXPECT_EQ(s->GenerateLatex(&latex), c.latex);
    EXPECT_EQ(s->GenerateAsciiMath(&am), c.asciimath);
    EXPECT_EQ(s->GenerateWolframAlpha(&am), " ");
    EXPECT_EQ(s->GenerateSpeech(&sp), "");
  }
  EXPECT_EQ(LookupLatexSpaceCommand("\\hspace{4pt}", 0, 900), -1);
  EXPECT_EQ(LookupLatexSpaceCommand("\\hspace{4pt}", 1, 440), 17);
  EXPECT_EQ(LookupLatexSpaceCommand("~", 0, 200), 12);
  EXPECT_EQ(LookupLatexSpaceCommand("\\quad", 0, 200), 13);
  EXPECT_EQ(LookupSpaceKindByLength("0.2", "em", 0, 832), 8);
  EXPECT_EQ(LookupSpaceKindByLength("0.05", "em", 0, 832), 7);
  EXPECT_EQ(LookupSpaceKindByLength("0.05", "em", 1, 832), 25);
  EXPECT_EQ(LookupSpaceKindByLength("5", "pt", 1, 832), -1);
  EXPECT_EQ(LookupSpaceKindByWidth("0.33em", 0, 832), 3);
  EXPECT_EQ(GetFunctionNameSpeech("det"), "determinant");  // and back:
  int pos = 0;
  EXPECT_EQ(LookupFunctionNameBySpeech("determinant A", &pos), "det");
  pos = 0;
  EXPECT_EQ(LookupFunctionNameBySpeech("sine x", &pos), "sin");
  EXPECT_EQ(pos, 4);
  pos = 0;
  EXPECT_EQ(LookupFunctionNameBySpeech("sines", &pos), "");
  pos = 0;
  EXPECT_EQ(LookupFunctionNameBySpeech("hyperbolic sine", &pos), "sinh");
  EXPECT_EQ(pos, 15);
  // A negative space has no MathML width: it is left out with a warning,
  // and the rest of the equation is written.
  ClearMlCollectors();
  Tree negative;
  negative.Add(new CMlSpace(30));
  EXPECT_EQ(negative.MathML().find("mspace"), std::string::npos);
  EXPECT_EQ(CMlError::GetInstance()->GetCode(), kMlNoError);
  EXPECT_EQ(CMlWarning::GetInstance()->GetText(), "The Equation was not converted : space 30\n");
}

TEST(MlElementTree, SharedGenerators) {
  EXPECT_EQ(CMlBase::TrimBlanks("   "), "");
  EXPECT_EQ(CMlBase::TrimBlanks("  x  "), "x");
  int mask = 0x2;
  EXPECT_EQ(CMlBase::GetLatexPackageHint(&mask), "  Please use .");
  mask = 0x31;
  EXPECT_EQ(CMlBase::GetLatexPackageHint(&mask), "  Please use AMS-Latex,txfonts,pxfonts.");
  mask = 0;
  EXPECT_EQ(CMlBase::GetLatexPackageHint(&mask), "");
  CMlImportOptions imp;
  CMlTemplate empty;
  EXPECT_EQ(empty.GenerateQvf(&imp), "\\B{}");
  CMlBox outer;
  outer.AddChild(new CMlBox());
  EXPECT_EQ(outer.GenerateQvf(&imp), "\\B{}");

  // A red bold x nudged right and down.
  CMlLatexExportOptions latex;
  latex.package_mask = 0x2;
  Tree t;
  CMlAttribute a = Explicit(2, -1, 0xFF0000);
  a.nudge_x = 110;
  a.nudge_y = -110;
  auto* x = t.Add(Char("x", a));
  EXPECT_EQ(x->GenerateLatex(&latex), "\\kern0.5em\\raise0.5ex\\hbox{$\\mathbf{{\\color[rgb]{1,0,0}{x}}}$}");
}

TEST(MlElementTree, SizeAndColourTextsAsFormatted) {
  // Sizes written digit by digit must read as "%.1f" writes them, rounding
  // by the value actually stored.
  const double sizes[] = {12,     14.5,     0.05,   0.15,  0.25, 0.35, 2.675, 99999.95, 8.150000001,
                          1e-9,   0,        -0.0,   -3.5,  1e13 + 0.05, 123456789012.35, 99999999999999.9,
                          1e14,   1e20,     7.05,   58};
  for (double v : sizes) {
    CMlCharacter c("x", false, 0);
    c.SetAttribute(Explicit(0, -1, 0, v));
    EXPECT_EQ(c.GetMathSizeText(), qv::format("%.1fpt", v)) << v;
    c.Attribute().size_unit = "%";
    EXPECT_EQ(c.GetMathSizeText(), qv::format("%.1f%%", v)) << v;
  }
  for (int colour : {0, 0xFF0000, 0x00ff00, 0x123456, 0x7F000001, -1}) {
    CMlCharacter c("x", false, 0);
    c.SetAttribute(Explicit(0, -1, colour));
    EXPECT_EQ(c.GetMathColorText(), qv::format("#%06x", colour & 0xFFFFFF)) << colour;
  }
}

TEST(MlMultiLine, Outputs) {
  CMlLatexExportOptions latex;
  auto lines = [](int a, bool align) {
    auto* m = new CMlMultiLine(a, 0, 2);
    m->GetLine(0)->AddChild(new CMlCharacter("x", false, 0));
    if (align) m->GetLine(0)->AddChild(new CMlAlign());
    m->GetLine(0)->AddChild(new CMlCharacter("=1", false, 0));
    m->GetLine(1)->AddChild(new CMlCharacter("y", false, 0));
    if (align) m->GetLine(1)->AddChild(new CMlAlign());
    m->GetLine(1)->AddChild(new CMlCharacter("=2", false, 0));
    m->SetHasAlignPoint(align);
    return m;
  };
  CMlTopEquation top;
  CMlMultiLine* m = lines(0, true);
  top.AddChild(m);
  // Alignment points write nothing in LaTeX (no comment asked for), so the
  // groups come from "&" in the text; none here.
  EXPECT_EQ(m->GenerateLatex(&latex), "\\begin{array}{l}\n{x=1}\\\\\n{y=2}\n\\end{array}");
  latex.flavour = 1;
  CMlTopEquation top2;
  CMlMultiLine* g = lines(0, false);
  top2.AddChild(g);
  EXPECT_EQ(g->GenerateLatex(&latex), "\\begin{gathered}\n{x=1} \\hfill\\\\\n{y=2} \\hfill\n\\end{gathered}");
  CMlAsciiMathExportOptions am;
  am.delimiter = 1;
  EXPECT_EQ(g->GenerateAsciiMath(&am), " \"x\" =1`\n\n` \"y\" =2");
  CMlSpeechExportOptions sp;
  EXPECT_EQ(g->GenerateSpeech(&sp), "x equals 1 newline \ny equals 2");
  CMlBox nest;
  CMlMultiLine* inner = lines(0, false);
  nest.AddChild(inner);
  EXPECT_EQ(inner->GenerateSpeech(&sp), "table 2 by 1 row 1 column 1 x equals 1 row 2 column 1 y equals 2,");
  EXPECT_EQ(inner->GenerateAsciiMath(&am), "{:( \"x\" =1),( \"y\" =2):}");
}

// Font names and units assigned one after another share their texts: each
// attribute keeps its own value however many other texts are assigned
// after it, released or assigned from its own text.
TEST(MlAttribute, StyleTextsKeepTheirValues) {
  std::vector<CMlAttribute> attrs(40);
  auto name = [](size_t i) { return "Family number " + std::to_string(i % 20) + " with a long name"; };
  for (size_t i = 0; i < attrs.size(); ++i) {
    attrs[i].font_family = name(i);
    attrs[i].size_unit = i % 2 ? "pt" : "";
  }
  CMlAttribute copy = attrs[3];
  attrs[3].font_family = std::string_view(attrs[3].font_family);  // its own text
  attrs[5].font_family = "";
  attrs.erase(attrs.begin() + 10, attrs.begin() + 30);
  for (size_t i = 0; i < attrs.size(); ++i) {
    const size_t was = i < 10 ? i : i + 20;
    EXPECT_EQ(attrs[i].font_family.str(), was == 5 ? "" : name(was)) << was;
    EXPECT_EQ(attrs[i].size_unit.str(), was % 2 ? "pt" : "") << was;
  }
  EXPECT_EQ(copy.font_family.str(), name(3));
  EXPECT_TRUE(copy == attrs[3]);
  EXPECT_TRUE(attrs[5].font_family.empty());
}

// A phantom is written as a phantom, or as the room it takes, never as its
// content: text writers set no visible "b".
TEST(MlPhantom, EveryWriterWritesRoomNotContent) {
  CMlLatexExportOptions latex;
  CMlAsciiMathExportOptions am;
  CMlSpeechExportOptions sp;
  CMlImportOptions imp;
  struct Case {
    CMlPhantom::Kind kind;
    const char* mathml;
    const char* latex;
    const char* qvf;
    const char* asciimath;
  } cases[] = {
      {CMlPhantom::kWhole, "<mphantom><mi>b</mi></mphantom>", "\\phantom{b}", "\\HP{\\B{\\C(b)}}", "\\ "},
      {CMlPhantom::kVertical, "<mpadded width=\"0\"><mphantom><mi>b</mi></mphantom></mpadded>", "\\vphantom{b}",
       "\\VP{\\B{\\C(b)}}", ""},
  };
  for (const Case& c : cases) {
    Tree t;
    auto* p = t.Add(new CMlPhantom(c.kind));
    p->AddChild(Char("b"));
    EXPECT_EQ(t.MathML(), c.mathml);
    EXPECT_EQ(p->GenerateLatex(&latex), c.latex);
    EXPECT_EQ(p->GenerateQvf(&imp), c.qvf);
    EXPECT_EQ(p->GenerateAsciiMath(&am), c.asciimath);
    EXPECT_EQ(p->GenerateWolframAlpha(&am).find('b'), std::string::npos);
    EXPECT_EQ(p->GenerateSpeech(&sp), "");
  }
}
