#include <gtest/gtest.h>

#include "convert/model/mlaccent.h"
#include "convert/model/mlarrow.h"
#include "convert/model/mlcharacter.h"
#include "convert/model/mlerror.h"
#include "convert/model/mlfence.h"
#include "convert/model/mlfraction.h"
#include "convert/model/mlframe.h"
#include "convert/model/mlmultiscript.h"
#include "convert/model/mlroot.h"
#include "convert/model/mlscript.h"
#include "convert/model/mlsum.h"
#include "convert/model/mlsymbol.h"
#include "convert/model/mlunderover.h"
#include "core/kind_ids.h"
#include "core/symbol_codes.h"

namespace {

// Puts characters into a box: each text becomes one character element.
void Fill(CMlBox* box, std::initializer_list<const char*> texts) {
  for (const char* t : texts) box->AddChild(new CMlCharacter(t, false, 0));
}

// A root of 12 pt holding the element, so that inherited attributes exist.
struct Root {
  CMlTopEquation top;
  Root() {
    CMlAttribute a;
    a.explicit_ = true;
    a.size = 12;
    a.style_bits = 0;
    top.SetAttribute(a);
  }
  template <class T>
  T* Add(T* e) {
    top.AddChild(e);
    return e;
  }
};

std::string Warnings() { return CMlWarning::GetInstance()->GetText(); }

// A leaf that writes the same text in every format, as the boxes of the
// examples do.
class Text : public CMlBase {
 public:
  explicit Text(std::string t) : t_(std::move(t)) {}
  std::string GenerateLatex(const CMlLatexExportOptions*) override { return t_; }
  std::string GenerateAsciiMath(const CMlAsciiMathExportOptions*) override { return t_; }
  std::string GenerateWolframAlpha(const CMlAsciiMathExportOptions*) override { return t_; }
  std::string GenerateSpeech(const CMlSpeechExportOptions*) override { return t_; }

 private:
  std::string t_;
};
void Put(CMlBox* box, const char* t) { box->AddChild(new Text(t)); }

}  // namespace

TEST(MlFraction, TextOutputs) {
  Root r;
  auto* f = r.Add(new CMlFraction(kTemplateVerticalFraction, -1));
  Fill(f->GetNumerator(), {"x"});
  Fill(f->GetDenominator(), {"y", "+", "1"});
  CMlAsciiMathExportOptions am;
  CMlImportOptions imp;
  CMlSpeechExportOptions sp;
  CMlLatexExportOptions latex;
  EXPECT_EQ(f->GenerateLatex(&latex), "\\frac{x}{y+1}");
  EXPECT_EQ(f->GenerateSpeech(&sp), "fraction x over y plus 1,");

  Root q;
  auto* g = q.Add(new CMlFraction(kTemplateVerticalFraction, -1));
  Fill(g->GetNumerator(), {"a"});
  Fill(g->GetDenominator(), {"b"});
  EXPECT_EQ(g->GenerateQvf(&imp), "\\T(6){\\B{\\C(b)}\\B{\\C(a)}\\V(23)}");
  CMlFraction slash(kTemplateSlashFraction, -1), div(13, -1);
  EXPECT_EQ(slash.GetBarSymbol(), 21);
  EXPECT_EQ(div.GetBarSymbol(), 32);
  EXPECT_EQ(div.GetDenominator(), nullptr);
  ClearMlCollectors();
  CMlFraction angle(kTemplateAngleDivision, -1);
  EXPECT_EQ(angle.GenerateLatex(&latex), "");
  EXPECT_EQ(CMlError::GetInstance()->GetWhere(), "CMlFraction::GenerateLatex");
  EXPECT_EQ(angle.GenerateAsciiMath(&am), "");
  EXPECT_EQ(Warnings(), "The Equation was not converted : fraction\n");
}

TEST(MlFraction, AsciiMathParenthesises) {
  CMlFraction f(kTemplateVerticalFraction, -1), s(10, -1);
  Put(f.GetNumerator(), "x");
  Put(f.GetDenominator(), "y+1");
  Put(s.GetNumerator(), "x");
  Put(s.GetDenominator(), "y+1");
  CMlAsciiMathExportOptions am;
  EXPECT_EQ(f.GenerateAsciiMath(&am), "x/(y+1)");
  // A side of more than one token stays one side when read back.
  EXPECT_EQ(s.GenerateAsciiMath(&am), "x//(y+1)");
  CMlFraction d(kTemplateVerticalFraction, -1);
  Put(d.GetNumerator(), " d ");
  Put(d.GetDenominator(), " dx ");
  EXPECT_EQ(d.GenerateWolframAlpha(&am), "d/dx");
}

TEST(MlRoot, TextOutputs) {
  CMlAsciiMathExportOptions am;
  CMlLatexExportOptions latex;
  CMlSpeechExportOptions sp;
  Root r;
  auto* root = r.Add(new CMlRoot(kTemplateRootOf));
  Fill(root->GetRadicand(), {"x"});
  Fill(root->GetIndex(), {"3"});
  EXPECT_EQ(root->GenerateLatex(&latex), "\\sqrt[3]{x}");
  EXPECT_EQ(root->GenerateSpeech(&sp), "cuberoot x,");
  CMlRoot three(kTemplateRootOf);
  Put(three.GetRadicand(), "x");
  Put(three.GetIndex(), "3");
  EXPECT_EQ(three.GenerateWolframAlpha(&am), "x^1/3");
  EXPECT_EQ(three.GenerateAsciiMath(&am), "root3x");
  CMlRoot sq(kTemplateSqrt);
  Fill(sq.GetRadicand(), {"x"});
  sp.all_end_clause = 1;
  sp.dash_between = 1;
  EXPECT_EQ(sq.GenerateSpeech(&sp), "squareroot x end-squareroot");
}

TEST(MlMatrix, TextOutputs) {
  CMlMatrix m(2, 2, 0, 1);
  Fill(m.GetCell(0, 0), {"1"});
  Fill(m.GetCell(0, 1), {"2"});
  Fill(m.GetCell(1, 0), {"3"});
  Fill(m.GetCell(1, 1), {"4"});
  CMlAsciiMathExportOptions am;
  CMlSpeechExportOptions sp;
  CMlLatexExportOptions latex;
  CMlImportOptions imp;
  EXPECT_EQ(m.GenerateAsciiMath(&am), "{:(1,2),(3,4):}");
  EXPECT_EQ(m.GenerateWolframAlpha(&am), "{{1,2},{3,4}}");
  EXPECT_EQ(m.GenerateSpeech(&sp), "table 2 by 2 row 1 column 1 1 column 2 2 row 2 column 1 3 column 2 4,");
  m.SetCellFormat(0, 1, 1, 0, 1, 0);
  m.SetCellFormat(0, 0, 2, 0, 0, 1);
  EXPECT_EQ(m.GenerateLatex(&latex), "\\begin{array}{r|c}{1}&{2}\\\\{3}&{4}\\end{array}");
  EXPECT_EQ(m.GenerateQvf(&imp), "\\T(47,2,2,0,1){\\HL(23,0,1,1)\\VL(22,0,0,1)\\R(0,2){\\B{\\C(1)}\\B{\\C(3)}}\\R(0,1){\\B{\\C(2)}\\B{\\C(4)}}}");
}

TEST(MlFence, TextOutputs) {
  CMlLatexExportOptions latex;
  CMlAsciiMathExportOptions am;
  CMlSpeechExportOptions sp;
  CMlImportOptions imp;
  Root r;
  auto* f = r.Add(new CMlFence(kTemplateRight, -1, kVariableRbrace));
  Fill(f->GetBody(), {"1"});
  EXPECT_EQ(f->GenerateLatex(&latex), "\\left.{1}\\right\\}");
  EXPECT_EQ(f->GenerateAsciiMath(&am), "{:1}");
  EXPECT_EQ(f->GenerateSpeech(&sp), "open 1 right brace,");
  EXPECT_EQ(f->GenerateQvf(&imp), "\\T(2,3){\\B{\\C(1)}\\V(8)}");
  CMlFence floor(kTemplateLeftRight, kVariableLfloor, kVariableRfloor);
  Fill(floor.GetBody(), {"1"});
  EXPECT_EQ(floor.GenerateWolframAlpha(&am), "Floor[1]");
  CMlFence mixed(kTemplateLeftRight, kVariableLbbracket, kVariableRparen);
  Fill(mixed.GetBody(), {"1"});
  // The double bracket's inner "\left" gets its "\right." (TeX stops at an
  // unmatched one); a closing double bracket its "\left.".
  EXPECT_EQ(mixed.GenerateLatex(&latex), "\\left[\\kern-0.15em\\left[{1}\\right.\\right)");
  CMlFence closing(kTemplateRight, -1, kVariableRbbracket);
  Fill(closing.GetBody(), {"1"});
  EXPECT_EQ(closing.GenerateLatex(&latex), "\\left.\\left.{1}\\right]\\kern-0.15em\\right]");
  ClearMlCollectors();
  // A side without a LaTeX delimiter is left open; the body is written.
  CMlFence bad(kTemplateLeftRight, kVariableHorizontalLine, kVariableRparen);
  EXPECT_EQ(bad.GenerateLatex(&latex), "\\left.{}\\right)");
  EXPECT_EQ(Warnings(), "The Equation was not converted : fence\n");
  CMlMid mid(kVariableVerticalLine);
  Fill(mid.GetLeftPart(), {"1"});
  Fill(mid.GetRightPart(), {"2"});
  EXPECT_EQ(mid.GenerateLatex(&latex), "{1}\\vert{2}");
  EXPECT_EQ(mid.GenerateAsciiMath(&am), "1|2");
}

TEST(MlScripts, TextOutputs) {
  CMlLatexExportOptions latex;
  CMlAsciiMathExportOptions am;
  CMlSpeechExportOptions sp;
  CMlImportOptions imp;
  Root r;
  auto* m = r.Add(new CMlMultiScript(1, 1));
  Fill(m->GetBase(), {"1"});
  m->SetPreScriptType(0, 20);
  Fill(m->GetPreSuperscript(0), {"2"});
  m->SetPostScriptType(0, 15);
  Fill(m->GetPostSubscript(0), {"3"});
  Fill(m->GetPostSuperscript(0), {"4"});
  EXPECT_EQ(m->GenerateLatex(&latex), "{}^{2}{1}_{3}^{4}");
  EXPECT_EQ(m->GenerateAsciiMath(&am), "{::}^21_3^4");
  EXPECT_EQ(m->GenerateQvf(&imp), "\\T(20){\\B{\\C(2)}}\\C(1)\\T(15){\\B{\\C(3)}\\B{\\C(4)}}");
  // Speech has no left scripts: the scripts are said one after another.
  ClearMlCollectors();
  EXPECT_EQ(m->GenerateSpeech(&sp), " squared 1 sub 3 super 4,");
  EXPECT_EQ(Warnings(), "The Equation was not converted : script\n");
  CMlMultiScript sq(0, 1);
  Fill(sq.GetBase(), {"1"});
  sq.SetPostScriptType(0, 17);
  Fill(sq.GetPostSuperscript(0), {"2"});
  EXPECT_EQ(sq.GenerateSpeech(&sp), "1 squared ");
  CMlScript s(kTemplateOpUnderOver);
  Fill(s.GetBase(), {"1"});
  Fill(s.GetLower(), {"2"});
  Fill(s.GetUpper(), {"3"});
  latex.flavour = 2;
  EXPECT_EQ(s.GenerateLatex(&latex), "\\underset{2}{\\overset{3}{1}}");
  latex.flavour = 0;
  // What AsciiMath cannot stack is written one box after another.
  ClearMlCollectors();
  EXPECT_EQ(s.GenerateAsciiMath(&am), "1 2 3");
  EXPECT_EQ(Warnings(), "The Equation was not converted : over under script\n");
}

TEST(MlSum, TextOutputs) {
  CMlLatexExportOptions latex;
  CMlAsciiMathExportOptions am;
  CMlSpeechExportOptions sp;
  CMlImportOptions imp;
  Root r;
  auto* s = r.Add(new CMlSum(kTemplateOpUnderOverBox, kSymSum));
  Fill(s->GetOperand(), {"1"});
  Fill(s->GetLower(), {"2"});
  Fill(s->GetUpper(), {"3"});
  EXPECT_EQ(s->GenerateLatex(&latex), "\\mathop{\\sum}\\limits_{2}\\limits^{3}{1}");
  EXPECT_EQ(s->GenerateAsciiMath(&am), "sum_2^31");
  EXPECT_EQ(s->GenerateWolframAlpha(&am), "sum 1 from 2 to 3");
  EXPECT_EQ(s->GenerateSpeech(&sp), "sum under 2 over 3,1");
  EXPECT_EQ(s->GenerateQvf(&imp), "\\T(39){\\B{\\C(1)}\\B{\\C(2)}\\B{\\C(3)}\\L(450,1)}");
  imp.platform = 1;
  imp.version = 570;
  EXPECT_EQ(s->GenerateQvf(&imp).substr(0, 10), "\\T(39,0){\\");
  latex.flavour = 2;
  CMlSum under(kTemplateOpUnderBox, kSymSum);
  Fill(under.GetOperand(), {"1"});
  Fill(under.GetLower(), {"2"});
  EXPECT_EQ(under.GenerateLatex(&latex), "\\underset{2}{\\sum}{1}");
  ClearMlCollectors();
  CMlSum co(kTemplateOpBox, 145);
  EXPECT_EQ(co.GenerateAsciiMath(&am), "");
  EXPECT_EQ(Warnings(), "The Equation was not converted : co-product\n");
}

TEST(MlIntegral, LatexFallBacksByPackageMask) {
  struct Case {
    int kind, count;
    int flavour;
    int mask;
    const char* latex;
    const char* warning;
  } cases[] = {
      {0, 1, 0, 0, "\\int{x}", ""},
      {0, 2, 0, 0, "\\int\\!\\!\\!\\int{x}", "For better output : right arrow integral  Please use AMS-Latex,mathabx,txfonts,pxfonts,wasysym,MnSymbol.\n"},
      {0, 2, 0, 0x1, "\\iint{x}", ""},
      {0, 3, 0, 0x8, "\\iiint{x}", ""},
      {1, 1, 0, 0, "\\oint{x}", ""},
      {1, 2, 2, 0, "\\int\\!\\!\\!\\!\\!\\int\\!\\!\\!\\!\\!\\!\\!\\!\\!\\!\\!\\;\\;\\bigcirc{x}", ""},
      {1, 2, 0, 0x10, "\\oiint{x}", ""},
      {1, 2, 0, 0, "\\int\\!\\!\\!\\!\\!\\!\\int\\!\\!\\!\\!\\circ\\,{x}",
       "For better output : right arrow integral  Please use mathabx,txfonts,pxfonts,wasysym,MnSymbol,mathdesign.\n"},
      {1, 3, 0, 0x100, "\\oiiint{x}", ""},
      {2, 1, 0, 0x80, "\\lcircleleftint{x}", ""},
      {2, 1, 0, 0x10, "\\ointclockwise{x}", ""},
      {3, 1, 0, 0x80, "\\rcirclerightint{x}", ""},
      {2, 1, 0, 0, "x", "The Equation was not converted : right arrow integral  Please use txfonts,pxfonts,MnSymbol,mathdesign.\n"},
      {3, 1, 2, 0, "\\int\\!\\!\\!\\!\\!\\!\\!\\circlearrowleft{x}", ""},
  };
  for (const Case& c : cases) {
    Root r;
    auto* e = r.Add(new CMlIntegral(kTemplateIntBox, true, c.kind, c.count));
    Fill(e->GetIntegrand(), {"x"});
    CMlLatexExportOptions o;
    o.flavour = static_cast<short>(c.flavour);
    o.package_mask = c.mask;
    ClearMlCollectors();
    EXPECT_EQ(e->GenerateLatex(&o), c.latex) << c.kind << "/" << c.count << " mask " << c.mask;
    EXPECT_EQ(Warnings(), c.warning) << c.kind << "/" << c.count << " mask " << c.mask;
  }
}

TEST(MlIntegral, StretchySignsKeepTheirIntegrand) {
  CMlSpeechExportOptions sp;
  CMlAsciiMathExportOptions am;
  CMlIntegral plain(kTemplateIntBox, false, 1, 1), contour(30, false, 2, 1), unknown(30, false, 7, 1);
  Put(plain.GetIntegrand(), "x");
  EXPECT_EQ(plain.GenerateSpeech(&sp), "integral x");
  EXPECT_EQ(plain.GenerateAsciiMath(&am), "intx");
  Put(contour.GetIntegrand(), "x");
  EXPECT_EQ(contour.GenerateAsciiMath(&am), "ointx");
  ClearMlCollectors();
  EXPECT_EQ(unknown.GenerateAsciiMath(&am), "");
  EXPECT_EQ(CMlError::GetInstance()->GetWhere(), "CMlIntegral::GenerateLatex");
}

TEST(MlAccentsAndBars, TextOutputs) {
  CMlLatexExportOptions latex;
  CMlAsciiMathExportOptions am;
  CMlSpeechExportOptions sp;
  CMlImportOptions imp;
  Root r;
  auto* hat = r.Add(new CMlAccent(2, 9, -1));
  Fill(hat->GetBase(), {"a", "b"});
  EXPECT_EQ(hat->GenerateSpeech(&sp), "a b over double dot");
  EXPECT_EQ(hat->GenerateQvf(&imp), "\\A(2,9){\\C(a)\\C(b)}");
  CMlAccent dd(2, 9, -1);
  Put(dd.GetBase(), "ab");
  EXPECT_EQ(dd.GenerateAsciiMath(&am), "ddot(ab)");
  auto* deg = r.Add(new CMlAccent(1, 21, -1));
  Fill(deg->GetBase(), {"x"});
  EXPECT_EQ(deg->GenerateLatex(&latex), "\\mathop {x}\\nolimits^{\\circ}");
  auto* over = r.Add(new CMlUnderOver(kTemplateOver, kVariableHorizontalDoubleLine));
  Fill(over->GetBase(), {"x"});
  EXPECT_EQ(over->GenerateLatex(&latex), "\\overline{\\overline{x}}");
  CMlUnderOver arrow(kTemplateUnderarrow, kVariableRightarrow);
  Fill(arrow.GetBase(), {"x"});
  ClearMlCollectors();
  // Written without its sign, the construct keeps its group.
  EXPECT_EQ(arrow.GenerateLatex(&latex), "{x}");
  EXPECT_EQ(Warnings(), "The Equation was not converted : under right arrow  Please use AMS-Latex.\n");
  latex.package_mask = 0x1;
  EXPECT_EQ(arrow.GenerateLatex(&latex), "\\underrightarrow{x}");
  CMlUpperLowerHorizontal lower(4, 16);
  ClearMlCollectors();
  EXPECT_EQ(lower.GenerateAsciiMath(&am), "");
  EXPECT_EQ(Warnings(), "The Equation was not converted : horizontal upder brace\n");
  CMlLongArrow la(kTemplateArrowOverBox, kVariableLeftrightarrow);
  Put(la.GetUpper(), "ab");
  EXPECT_EQ(la.GenerateAsciiMath(&am), "stackrel(ab)(harr)");
  CMlThrough strike(-1, 17);
  EXPECT_EQ(strike.GetStrikeSymbol(), 36);
  EXPECT_EQ(strike.GenerateQvf(&imp), "\\T(56){\\B{}\\V(36)}");
  CMlTempBox box(2);
  latex.flavour = 2;
  EXPECT_EQ(box.GenerateLatex(&latex), "\\left.{\\overline{\\,{{}}\\,}}\\!\\right|");
}
