// The text targets: LaTeX in its flavours, AsciiMath, the knowledge engine's
// input text and speech text, end to end from QVF.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "convert/model/mlerror.h"
#include "convert/qvf/mlconvert.h"
#include "convert/qvf/qvflatex.h"
#include "convert/readers/mltreedump.h"
#include "qvf_fixture_helpers.h"
#include "qvf_helpers.h"
#include "tests/read_all.h"

namespace {

// Control characters written visibly, so that a golden line is one line.
std::string Visible(const std::string& s) {
  std::string r;
  for (char c : s) {
    if (c == '\n') r += "\\n";
    else if (c == '\r') r += "\\r";
    else if (c == '\t') r += "\\t";
    else r += c;
  }
  return r;
}

using Convert = std::function<bool(const std::string& qvf, std::string* out)>;

struct Variant {
  const char* file;
  Convert convert;
};

Convert Latex(short flavour, int32_t mask) {
  return [=](const std::string& qvf, std::string* out) {
    CMlLatexExportOptions o;
    o.flavour = flavour;
    o.package_mask = mask;
    o.warning_comment = 1;
    return ConvertQvfToLatex(qvf, out, &o);
  };
}

Convert AsciiMath(short delimiter, bool wolfram) {
  return [=](const std::string& qvf, std::string* out) {
    CMlAsciiMathExportOptions o;
    o.delimiter = delimiter;
    return wolfram ? ConvertQvfToWolframAlpha(qvf, out, &o) : ConvertQvfToAsciiMath(qvf, out, &o);
  };
}

Convert Speech(short by_word, short by_number, short all_end, short dash) {
  return [=](const std::string& qvf, std::string* out) {
    CMlSpeechExportOptions o;
    o.read_by_word = by_word;
    o.read_by_whole_number = by_number;
    o.all_end_clause = all_end;
    o.dash_between = dash;
    return ConvertQvfToSpeech(qvf, out, &o);
  };
}

}  // namespace

TEST(QvfText, GoldenOutputsOfEveryFixture) {
  // Change detectors: the texts were looked at, and the LaTeX documents are
  // compiled by the pdflatex test; the rules themselves are checked by the
  // tests below against the written rules, not against these files.
  const Variant variants[] = {
      {"latex_f0_m0.txt", Latex(0, 0)},          {"latex_f0_mfff.txt", Latex(0, 0xFFF)},
      {"latex_f1_m0.txt", Latex(1, 0)},          {"latex_f1_mfff.txt", Latex(1, 0xFFF)},
      {"latex_f2_m0.txt", Latex(2, 0)},          {"latex_f2_mfff.txt", Latex(2, 0xFFF)},
      {"latex_f4_m0.txt", Latex(4, 0)},          {"latex_f4_mfff.txt", Latex(4, 0xFFF)},
      {"asciimath_d0.txt", AsciiMath(0, false)}, {"asciimath_d1.txt", AsciiMath(1, false)},
      {"asciimath_d2.txt", AsciiMath(2, false)}, {"asciimath_d3.txt", AsciiMath(3, false)},
      {"wolfram.txt", AsciiMath(0, true)},       {"speech_default.txt", Speech(0, 0, 0, 0)},
      {"speech_word_number.txt", Speech(1, 1, 0, 0)}, {"speech_endclause_dash.txt", Speech(0, 0, 1, 1)},
  };
  for (const Variant& v : variants) {
    std::string text;
    auto add = [&](const QvfFixture& f) {
      std::string out;
      bool ok = v.convert(MakeQvf(std::string("\\B{") + f.content + "}"), &out);
      text += std::string(f.name) + "\t";
      text += ok ? Visible(out) : "error " + std::to_string(CMlError::GetInstance()->GetCode()) + " " +
                                      CMlError::GetInstance()->GetWhere();
      std::string warnings = CMlWarning::GetInstance()->GetText();
      if (!warnings.empty()) text += "\twarnings: " + Visible(warnings);
      text += "\n";
    };
    for (size_t i = 0; i < kTemplateFixtureCount; ++i) add(kTemplateFixtures[i]);
    for (size_t i = 0; i < kLeafFixtureCount; ++i) add(kLeafFixtures[i]);
    std::string name = std::string("text/") + v.file;
    std::string golden = Golden(name, text);
    EXPECT_EQ(text, golden) << name;
  }
}

namespace {

// A QVF text like MakeQvf's with a full size of its own.
std::string QvfSized(const std::string& content, const std::string& size0) {
  std::string qvf = MakeQvf(content);
  size_t at = qvf.find("\\SIZE(0,2,12)");
  return qvf.replace(at, 13, "\\SIZE(0,2," + size0 + ")");
}

std::string LatexOf(const std::string& qvf, CMlLatexExportOptions o, const std::string& comment = "",
                    const std::string& own = "", const std::string& tex = "") {
  std::string out;
  EXPECT_TRUE(ConvertQvfToLatex(qvf, &out, &o, comment, own, tex)) << CMlError::GetInstance()->GetWhere();
  return out;
}

CMlLatexExportOptions LatexOptions(short flavour, int32_t mask = 0, short document = 0, const char* end = "\n") {
  CMlLatexExportOptions o;
  o.flavour = flavour;
  o.package_mask = mask;
  o.full_document = document;
  std::strcpy(o.line_end, end);
  return o;
}

}  // namespace

TEST(QvfText, LatexDocuments) {
  const std::string x = MakeQvf("\\B{\\C(x)}");
  EXPECT_EQ(LatexOf(QvfSized("\\B{\\C(x)}", "11"), LatexOptions(0, 0, 1)),
            "\\documentclass[11pt]{article}\n\\begin{document}\n$\nx\n$\n\\end{document}\n");
  EXPECT_EQ(LatexOf(QvfSized("\\B{\\C(x)}", "11"), LatexOptions(0, 0, 1, "\r\n")),
            "\\documentclass[11pt]{article}\r\n\\begin{document}\r\n$\r\nx\r\n$\r\n\\end{document}\r\n");
  // Every bit: amsmath and amssymb first, fontenc last, and no mathdesign
  // (it clashes with amsmath, which is asked for too).
  ClearMlCollectors();
  std::string all = LatexOf(x, LatexOptions(0, 0xFFF, 1));
  EXPECT_EQ(all,
            "\\documentclass[12pt]{article}\n\\usepackage{amsmath}\n\\usepackage{amssymb}\n\\usepackage{color}\n"
            "\\usepackage{latexsym}\n\\usepackage{mathabx}\n\\usepackage{txfonts}\n\\usepackage{pxfonts}\n"
            "\\usepackage{wasysym}\n\\usepackage{MnSymbol}\n\\usepackage{eurosym}\n\\usepackage{textcomp}\n"
            "\\usepackage[T1]{fontenc}\n\\begin{document}\n$\nx\n$\n\\end{document}\n");
  EXPECT_EQ(CMlWarning::GetInstance()->GetText(), "package mathdesign is invalidated. Can not use it with AMS or MnSymbol. : \n");
  EXPECT_EQ(LatexOf(x, LatexOptions(0, 0x100, 1)),
            "\\documentclass[12pt]{article}\n\\usepackage[utopia]{mathdesign}\n\\begin{document}\n$\nx\n$\n\\end{document}\n");
  EXPECT_EQ(CMlWarning::GetInstance()->GetText(), "");
  // AMS LaTeX always loads amsmath; mathdesign goes with it.
  EXPECT_EQ(LatexOf(x, LatexOptions(1, 0x100, 1)),
            "\\documentclass[12pt]{article}\n\\usepackage{amsmath}\n\\usepackage{amssymb}\n\\begin{document}\n$\nx\n$\n"
            "\\end{document}\n");
  // The base size: the full size rounded, halves up, within 10 to 12.
  for (auto [size, base] : {std::pair<const char*, const char*>{"9.6", "10"}, {"11.4", "11"}, {"11.5", "12"}, {"30", "12"}})
    EXPECT_EQ(LatexOf(QvfSized("\\B{\\C(x)}", size), LatexOptions(0, 0, 1)).substr(0, 30),
              std::string("\\documentclass[") + base + "pt]{article}\n") << size;
  // The comment lines, and the display delimiters.
  CMlLatexExportOptions display = LatexOptions(0);
  display.math_style = 1;
  EXPECT_EQ(LatexOf(x, display, "made by us", "QVF.abc.qvf", "x"), "\\[\n%Translator made by us\nx\n%Quillvane QVF.abc.qvf\n%TeX x\n\\]\n");
  // Flavour 3: the delimiters and the formula, nothing else.
  CMlLatexExportOptions three = LatexOptions(3, 0, 1);
  three.math_style = 1;
  EXPECT_EQ(LatexOf(x, three, "c", "d", "t"), "\\[\nx\n\\]\n");
  // MediaWiki writes no document whatever the switch says.
  EXPECT_EQ(LatexOf(x, LatexOptions(2, 0xFFF, 1), "c"), "<math>\nx\n</math>\n");
  // The formula alone: just its line, empty or not.
  EXPECT_EQ(LatexOf(MakeQvf("\\B{}"), LatexOptions(4)), "\n");
  EXPECT_EQ(LatexOf(x, LatexOptions(4, 0, 1)), "x\n");
}

TEST(QvfText, DoubleBracketsOnEitherSideBalanceTheirLeftsAndRights) {
  // A double bracket is two \\left or \\right words; a bracket of the other
  // hand on a side (a fence that opens with "]]") must still pair them.
  const char* fences[] = {"\\T(0){\\B{\\C(x)}\\V(33)\\V(34)}", "\\T(0){\\B{\\C(x)}\\V(34)\\V(33)}",
                          "\\T(1){\\B{\\C(x)}\\V(34)}", "\\T(2){\\B{\\C(x)}\\V(33)}",
                          "\\T(0){\\B{\\C(x)}\\V(34)\\V(34)}"};
  for (const char* f : fences) {
    const std::string latex = LatexOf(MakeQvf(std::string("\\B{") + f + "}"), LatexOptions(4));
    int depth = 0;
    for (size_t at = 0; (at = latex.find('\\', at)) != std::string::npos; ++at) {
      if (latex.compare(at, 5, "\\left") == 0) ++depth;
      if (latex.compare(at, 6, "\\right") == 0 && --depth < 0) break;
    }
    EXPECT_EQ(depth, 0) << f << ": " << latex;
  }
}

TEST(QvfText, LatexFlavoursAndTheCallersRecord) {
  // The formula alone is read as plain LaTeX (bold italic as "\boldmath"),
  // not as MediaWiki; the caller's record keeps its flavour.
  CMlLatexExportOptions o = LatexOptions(4);
  std::string out;
  ASSERT_TRUE(ConvertQvfToLatex(MakeQvf("\\B{\\C[,,,,,,,6](b)}"), &out, &o));
  EXPECT_EQ(out, "\\mbox{\\boldmath $b$}\n");
  EXPECT_EQ(o.flavour, 4);
  EXPECT_EQ(o.package_mask, 0);
  // MediaWiki may colour (its mask is 0x3 whatever the caller asked).
  o = LatexOptions(2, 0);
  ASSERT_TRUE(ConvertQvfToLatex(MakeQvf("\\B{\\C[,,,,,,,,1](r)}"), &out, &o));
  EXPECT_EQ(out, "<math>\n{\\color[rgb]{1,0,0}{r}}\n</math>\n");
  // An empty formula or one that ends in a warning comment leaves no blank
  // line between the delimiters, which LaTeX would refuse.
  o = LatexOptions(0);
  o.warning_comment = 1;
  EXPECT_EQ(LatexOf(MakeQvf("\\B{}"), o), "$\n$\n");
  EXPECT_EQ(LatexOf(MakeQvf("\\B{\\S(105)}"), o), "$\n%The Symbol was not converted:105 \\box\n$\n");
}

TEST(QvfText, AsciiMathDelimitersAndBlanks) {
  const std::string empty = MakeQvf("\\B{}");
  struct Case {
    short delimiter;
    const char* want;
  } cases[] = {{0, ""}, {1, "``"}, {2, "amath endamath"}, {3, "amath "}, {7, ""}, {-1, ""}};
  for (const Case& c : cases) {
    CMlAsciiMathExportOptions o;
    o.delimiter = c.delimiter;
    std::string out;
    ASSERT_TRUE(ConvertQvfToAsciiMath(empty, &out, &o));
    EXPECT_EQ(out, c.want) << c.delimiter;
    ASSERT_TRUE(ConvertQvfToWolframAlpha(empty, &out, &o));
    EXPECT_EQ(out, "") << c.delimiter;
  }
  // No two blanks ever stand together, delimiters included.
  std::string blank_runs;
  for (size_t i = 0; i < kTemplateFixtureCount + kLeafFixtureCount; ++i) {
    const QvfFixture& f = i < kTemplateFixtureCount ? kTemplateFixtures[i] : kLeafFixtures[i - kTemplateFixtureCount];
    for (short d = 0; d < 4; ++d) {
      CMlAsciiMathExportOptions o;
      o.delimiter = d;
      std::string out;
      ASSERT_TRUE(ConvertQvfToAsciiMath(MakeQvf(std::string("\\B{") + f.content + "}"), &out, &o)) << f.name;
      if (out.find("  ") != std::string::npos) blank_runs += std::string(f.name) + ": " + out + "\n";
      ASSERT_TRUE(ConvertQvfToWolframAlpha(MakeQvf(std::string("\\B{") + f.content + "}"), &out, &o)) << f.name;
      if (out.find("  ") != std::string::npos) blank_runs += std::string(f.name) + ": " + out + "\n";
    }
  }
  EXPECT_EQ(blank_runs, "");
  std::string s = "  a   b c  ";
  CollapseBlankRuns(&s);
  EXPECT_EQ(s, " a b c ");
  // Blanks in AsciiMath's quoted text are the text's own.
  s = "a  \"x   y\"  b";
  CollapseBlankRuns(&s, true);
  EXPECT_EQ(s, "a \"x   y\" b");
}

TEST(QvfText, ReaderHeaderAndSettings) {
  // The creator line and the settings, as the LaTeX reader takes them.
  auto version = [](const std::string& creator) {
    CMlLatexExportOptions o;
    CMlQvfLtx r(&o, "", "", "");
    BeginMlConversion();
    if (!r.ReadQvf(MakeQvf("\\B{\\C(x)}", creator)))
      return std::to_string(CMlError::GetInstance()->GetCode()) + " " + CMlError::GetInstance()->GetWhere();
    return std::to_string(r.GetProductVersion());
  };
  EXPECT_EQ(version("Win v8.32"), "832");
  EXPECT_EQ(version("Win v8"), "800");
  EXPECT_EQ(version("win v8.32"), "7 CMlQvfLtx::ReadQvf");
  EXPECT_EQ(version("Win 1.5"), "7 CMlQvfLtx::ReadQvf");
  {
    CMlLatexExportOptions o;
    CMlQvfLtx r(&o, "", "", "");
    BeginMlConversion();
    ASSERT_TRUE(r.ReadQvf("\\CREATOR(a Win v8.32)\\SETTING{\\STYLE(2,QVTimes Bold Italic,0)\\SIZE(0,2,12)\\SIZE(1,1,50)"
                          "\\SIZE(2,1,35)}\\CONTENT{\\C(x)}"));
    EXPECT_EQ(r.GetStyle(2).style_bits, 6);
    EXPECT_EQ(r.GetStyle(2).font_family, "QVTimes Bold Italic");
    // A style the block leaves out is the editor's (vectors bold).
    EXPECT_EQ(r.GetStyle(5).style_bits, 2);
    EXPECT_EQ(r.GetStyle(5).font_family, "QVCenturyNew");
  }
  // Either keyword form, whatever the compact flag says.
  auto slurp = [](const std::string& name) { return qvtest::read_all(std::string(QV_TEST_DATA) + "/qvf/" + name); };
  std::string outs[4];
  int i = 0;
  for (const char* file : {"settings_long.qvf", "settings_compact.qvf"})
    for (short compact : {0, 1}) {
      CMlLatexExportOptions o = LatexOptions(0, 0, 1);
      o.compact = compact;
      outs[i] = LatexOf(slurp(file), o);
      EXPECT_EQ(outs[i], outs[0]) << file << " " << compact;
      ++i;
    }
  EXPECT_EQ(outs[0].substr(0, 30), "\\documentclass[11pt]{article}\n");  // 10.5 points, rounded up
}

TEST(QvfText, TemplateAndMatrixReadingForText) {
  struct Case {
    std::string qvf;
    const char* want;  // LaTeX, formula alone
  } cases[] = {
      // The build-relation template: Mac texts from 5.10 on store the slots
      // the other way round.
      {MakeQvf("\\B{\\T(52){\\B{\\C(a)}\\B{\\C(b)}}}"), "{{a}\\atop{b}}\n"},
      {MakeQvf("\\B{\\T(52){\\B{\\C(a)}\\B{\\C(b)}}}", "Mac v5.10"), "{{b}\\atop{a}}\n"},
      // A 2 by 3 matrix: groups are columns; a horizontal rule range marks
      // the cells at its position in the groups it spans; a vertical one the
      // cells of its group.
      {MakeQvf("\\B{\\T(47,2,3,0,1){\\R(1,0){\\B{\\C(a)}\\B{\\C(d)}}\\R(1,0){\\B{\\C(b)}\\B{\\C(e)}}"
               "\\R(1,0){\\B{\\C(c)}\\B{\\C(f)}}}}"),
       "\\begin{array}{ccc}{a}&{b}&{c}\\\\{d}&{e}&{f}\\end{array}\n"},
      {MakeQvf("\\B{\\T(47,2,2,0,1){\\HL(23,0,0,1)\\HL(23,0,1,1)\\R(1,0){\\B{\\C(a)}\\B{\\C(c)}}\\R(1,0){\\B{\\C(b)}"
               "\\B{\\C(d)}}}}"),
       "\\begin{array}{cc}{a}&{b}\\\\\\hline{c}&{d}\\end{array}\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(LatexOf(c.qvf, LatexOptions(4)), c.want) << c.qvf;
  // The group's two format values: Mac texts from 5.10 on store them the
  // other way round.
  for (auto [creator, want] : {std::pair<const char*, const char*>{"Win v8.32", "Cell 0,0 align=2 valign=1"},
                               {"Mac v5.10", "Cell 0,0 align=1 valign=2"}}) {
    CMlLatexExportOptions lo;
    CMlQvfLtx r(&lo, "", "", "");
    BeginMlConversion();
    ASSERT_TRUE(r.ReadQvf(MakeQvf("\\B{\\T(47,1,1,0,1){\\R(2,1){\\B{\\C(a)}}}}", creator)));
    EXPECT_NE(DumpMlTree(*r.GetRoot()).find(want), std::string::npos) << creator;
  }
  // A rule token after the first group is taken as a group.
  CMlLatexExportOptions o = LatexOptions(4);
  std::string out;
  EXPECT_FALSE(ConvertQvfToLatex(MakeQvf("\\B{\\T(47,1,2,0,1){\\R(1,0){\\B{\\C(a)}}\\HL(23,0,0,1)}}"), &out, &o));
  EXPECT_EQ(CMlError::GetInstance()->GetWhere(), "CMlQvfLtx::ReadMatrix");
}

TEST(QvfText, SpeechEndToEnd) {
  auto speak = [](const std::string& content, short by_word = 0, short by_number = 0, short all_end = 0,
                  short dash = 0, short end = 0) {
    CMlSpeechExportOptions o;
    o.end_clause = end;
    o.read_by_word = by_word;
    o.read_by_whole_number = by_number;
    o.all_end_clause = all_end;
    o.dash_between = dash;
    std::string out = "unchanged";
    EXPECT_TRUE(ConvertQvfToSpeech(MakeQvf(content), &out, &o)) << CMlError::GetInstance()->GetWhere();
    return out;
  };
  EXPECT_EQ(speak("\\B{}"), "");
  EXPECT_EQ(speak("\\B{\\T(12){\\B{\\C(x)}\\B{\\C(3)}\\V(0)}\\C(y)}"), "cuberoot x, y");
  EXPECT_EQ(speak("\\B{\\C(sin)\\C(x)}"), "sine x");
  EXPECT_EQ(speak("\\B{\\C(12)}"), "1 2");
  EXPECT_EQ(speak("\\B{\\C(12)}", 0, 1), "12");
  EXPECT_EQ(speak("\\B{\\T(11){\\B{\\C(x)}\\V(0)}\\C(y)}"), "squareroot x, y");
  EXPECT_EQ(speak("\\B{\\T(11){\\B{\\C(x)}\\V(0)}\\C(y)}", 0, 0, 1), "squareroot x end squareroot y");
  EXPECT_EQ(speak("\\B{\\T(11){\\B{\\C(x)}\\V(0)}\\C(y)}", 0, 0, 1, 1), "squareroot x end-squareroot y");
  EXPECT_EQ(speak("\\B{\\T(47,2,2,0,1){\\R(1,0){\\B{\\C(a)}\\B{\\C(c)}}\\R(1,0){\\B{\\C(b)}\\B{\\C(d)}}}\\C(y)}"),
            "table 2 by 2 row 1 column 1 a column 2 b row 2 column 1 c column 2 d, y");
  // Without the last end clause, whichever the separator; only a final one.
  const char* const fraction = "\\B{\\T(6){\\B{\\C(b)}\\B{\\C(a)}\\V(23)}}";
  EXPECT_EQ(speak(fraction, 0, 0, 1, 0, 0), "fraction a over b");
  EXPECT_EQ(speak(fraction, 0, 0, 1, 1, 0), "fraction a over b");
  EXPECT_EQ(speak(fraction, 0, 0, 1, 0, 1), "fraction a over b end fraction");
  EXPECT_EQ(speak("\\B{\\T(14){\\B{\\C(q)}\\B{\\C(x)}\\V(32)}}", 0, 0, 1, 0, 0), "vertical division q with result x");
  // "det" is a function name like the others.
  EXPECT_EQ(speak("\\B{\\C(det)\\C(A)}"), "determinant capital a");
}

TEST(QvfText, RootAndFractionInEveryTextTarget) {
  // A root of x with the index 3, and x over y+1, with the blanks the
  // character writer puts around letters and operators.
  const std::string root = MakeQvf("\\B{\\T(12){\\B{\\C(x)}\\B{\\C(3)}\\V(0)}}");
  const std::string fraction = MakeQvf("\\B{\\T(6){\\B{\\C(y)\\S(378)\\C(1)}\\B{\\C(x)}\\V(23)}}");
  CMlAsciiMathExportOptions a;
  std::string out;
  ASSERT_TRUE(ConvertQvfToAsciiMath(root, &out, &a));
  EXPECT_EQ(out, "root3( x )");
  ASSERT_TRUE(ConvertQvfToWolframAlpha(root, &out, &a));
  EXPECT_EQ(out, "( x )^1/3");
  EXPECT_EQ(LatexOf(root, LatexOptions(4)), "\\sqrt[3]{x}\n");
  ASSERT_TRUE(ConvertQvfToAsciiMath(fraction, &out, &a));
  EXPECT_EQ(out, "( x )/( y + 1)");
  EXPECT_EQ(LatexOf(fraction, LatexOptions(4)), "\\frac{x}{{y}+{1}}\n");
}

TEST(QvfText, LatexSpellingsLatexReads) {
  // Where the tables' spelling would not compile, what is written instead.
  struct Case {
    const char* content;
    short flavour;
    int32_t mask;
    const char* want;  // formula alone, no line end; "" with a warning
  } cases[] = {
      {"\\C(sin)\\C(x)", 0, 0, "\\sin x"},        // a command name ends before a letter
      {"\\S(187)\\C(sin)\\C(x)", 0, 0, "=\\sin{x}"},  // beside a symbol, letters are braced
      {"\\C(a^b)", 0, 0, "a\\hat{}b"},            // a caret character, not a superscript
      {"\\C(~)\\C(\\\\)", 0, 0, "{\\sim}{\\backslash}"},
      {"\\S(0)", 0, 0, "\\mathrm{A}"},             // capital alpha has no command: the letter, upright
      {"\\S(0)", 2, 0, "\\Alpha"},                // MediaWiki has one
      {"\\S(176)", 0, 0, "\\prime\\prime"},       // double prime
      {"\\S(695)", 0, 0, ""},                     // female sign: wasysym only
      {"\\S(695)", 0, 0x40, "\\female"},
      {"\\S(688)", 0, 0, ""},                     // an empty box: amssymb or latexsym
      {"\\S(688)", 0, 0x4, "\\Box"},
      {"\\T(50){\\B{\\C(x)}\\A(1,7)}", 0, 0, "{x}'''"},
      // A lone large operator or integral sign gets an empty operand: the
      // reader takes the token after it as its operand.
      {"\\S(450,198)", 0, 0, "\\sum{}\\geq"},
      {"\\C(a)\\S(450)\\C(x)", 0, 0, "{a}\\sum{}{x}"},
      {"\\C(a)\\S(450)", 0, 0, "{a}\\sum"},
      // An empty enlarged slot takes no size ("\\mbox{\\LARGE $$}" reads back
      // as no element at all).
      {"\\C(a)\\T(59){\\B{}}\\C(e)", 0, 0, "ae"},
  };
  for (const Case& c : cases) {
    CMlLatexExportOptions o = LatexOptions(4, c.mask);
    o.flavour = c.flavour == 2 ? 2 : 4;
    ClearMlCollectors();
    std::string out = LatexOf(MakeQvf(std::string("\\B{") + c.content + "}"), o);
    if (c.flavour == 2) out = out.substr(7, out.size() - 7 - 9);  // inside <math> and </math>
    else out.pop_back();
    EXPECT_EQ(out, c.want) << c.content;
    EXPECT_EQ(CMlWarning::GetInstance()->GetText().empty(), *c.want != '\0') << c.content;
  }
}

TEST(QvfText, AnAccentStaysOnItsLetterInEveryWriter) {
  // An accent hangs on the first character of the run in its braces; the
  // rest of the run follows it, and scripts after the run stand on the rest.
  struct Case {
    const char* content;
    const char* latex, *mathml, *asciimath, *speech;
  } cases[] = {
      {"\\A(2,12){\\C(cx)}", "\\hat{c}x",
       "<mover><mi mathvariant=\"italic\">c</mi><mo accent=\"true\">&#x5e;</mo></mover>"
       "<mi mathvariant=\"italic\">x</mi>",
       "hat( c ) x", "c over hat x"},
      {"\\A(2,12){\\C(cx)}\\T(17){\\B{\\C(2)}}", "\\hat{c}{x}^{2}",
       "<mover><mi mathvariant=\"italic\">c</mi><mo accent=\"true\">&#x5e;</mo></mover>"
       "<msup><mi mathvariant=\"italic\">x</mi><mn>2</mn></msup>",
       "hat( c ) x ^2", "c over hat x squared"},
      // Two accents on the first letter of a run of three.
      {"\\A(1,5){\\A(2,8){\\C(abc)}}", "{\\dot{a}}'bc",
       "<msup><mover><mi mathvariant=\"italic\">a</mi><mo accent=\"true\">&#x2d9;</mo></mover>"
       "<mo accent=\"true\">&#x2032;</mo></msup><mi mathvariant=\"italic\">b</mi><mi mathvariant=\"italic\">c</mi>",
       "dot( a )' bc", "a over dot prime b c"},
      // An accent on one letter of its own keeps it.
      {"\\A(2,12){\\C(a)}\\C(a)", "\\hat{a}a",
       "<mover><mi mathvariant=\"italic\">a</mi><mo accent=\"true\">&#x5e;</mo></mover>"
       "<mi mathvariant=\"italic\">a</mi>",
       "hat( a ) a", "a over hat a"},
  };
  for (const Case& c : cases) {
    const std::string qvf = MakeQvf(std::string("\\B{") + c.content + "}");
    std::string latex = LatexOf(qvf, LatexOptions(4));
    latex.pop_back();
    EXPECT_EQ(latex, c.latex) << c.content;
    CMlMathMLExportOptions m;
    std::string mathml;
    ASSERT_TRUE(ConvertQvfToMathML(qvf, &mathml, &m)) << c.content;
    const size_t from = mathml.find("12.0pt\">") + 8, to = mathml.rfind("</mstyle>");
    EXPECT_EQ(mathml.substr(from, to - from), c.mathml) << c.content;
    // The text writers end a letter's run with a blank.
    auto trimmed = [](std::string t) {
      while (!t.empty() && t.back() == ' ') t.pop_back();
      return t;
    };
    std::string out;
    ASSERT_TRUE(AsciiMath(0, false)(qvf, &out)) << c.content;
    EXPECT_EQ(trimmed(out), c.asciimath) << c.content;
    ASSERT_TRUE(Speech(0, 0, 0, 0)(qvf, &out)) << c.content;
    EXPECT_EQ(trimmed(out), c.speech) << c.content;
  }
}
