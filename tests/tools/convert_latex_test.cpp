#include "tool_runner.h"

#include "tests/symbol_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>

namespace {
int RunLatex(const std::string& args, const std::string& err = "/dev/null") {
  return qvtest::RunQvtool(args, ">/dev/null 2>" + err);
}
}  // namespace

TEST(QvtoolConvertLatex, SegmentsHandOverAndChaining) {
  std::string out = std::string(QV_TEST_OUT) + "/qvtool_latex.out";
  // UTF-8 text is read in the core's code page.
  std::string doc = qvtest::WriteOut("qvtool_latex.tex", "Caf\xC3\xA9: $a^2$, then $$\\relax x^2$$ and \\(\\text{\xC3\xA9}\\).\n");
  ASSERT_EQ(RunLatex("convert --from latex " + doc + " " + out), 0);
  EXPECT_NE(qvtest::read_all(out).find("\\C(a)\\T(17){\\B{\\C(2)}}"), std::string::npos) << qvtest::read_all(out);
  // The "$$" segment the plain-TeX writer wrote comes back for the dialect,
  // whose reader takes it, as the document's import does.
  ASSERT_EQ(RunLatex("convert --from latex --segment 2 " + doc + " " + out), 0);
  EXPECT_NE(qvtest::read_all(out).find("\\C(x)\\T(17){\\B{\\C(2)}}"), std::string::npos) << qvtest::read_all(out);
  ASSERT_EQ(RunLatex("convert --from latex --segment 3 " + doc + " " + out), 0);
  EXPECT_NE(qvtest::read_all(out).find("\\u[,,,7,,,,1,,](233)"), std::string::npos)
      << qvtest::read_all(out);  // text style
  // The document's text has its full settings; the converter's own text
  // stays available.
  EXPECT_NE(qvtest::read_all(out).find("\\SIZE(0,2,12)"), std::string::npos);
  ASSERT_EQ(RunLatex("convert --from latex --raw " + doc + " " + out), 0);
  EXPECT_NE(qvtest::read_all(out).find("\\CONTENT\n{\n\\B{\\C(a)\\T(17){\\B{\\C(2)}}}\n}"), std::string::npos)
      << qvtest::read_all(out);
  ASSERT_EQ(RunLatex("convert --from latex --to mathml --segment 1 " + doc + " " + out), 0);
  EXPECT_NE(qvtest::read_all(out).find("<msup>"), std::string::npos) << qvtest::read_all(out);

  std::string err = std::string(QV_TEST_OUT) + "/qvtool_latex.err";
  EXPECT_EQ(RunLatex("convert --from latex --segment 4 " + doc + " " + out, err), 1);
  // The program's message (how many formulas the text holds, and which
  // was asked for), then the file it failed on.
  EXPECT_EQ(qvtest::read_all(err),
            "Error while Importing LaTeX!!\nThe text holds 3 formulas, and formula 4 was asked for from " + doc + ".\n"
            "qvtool convert: no equation could be read from " + doc + "\n");
  EXPECT_EQ(RunLatex("convert --from latex --segment x " + doc + " " + out), 2);
}

// LaTeX between "$$", as notes and web pages write display formulas, reads
// as the same formula between "\[" "\]" does, with the same warnings,
// whether the file is given as LaTeX or as the plain-TeX dialect: the
// dialect made a command it lacks an upright word ("\mathrm" the letters
// m, a, t, h, r, m, "\kern" a word before "2emb"), and said nothing. Given
// as LaTeX, a formula of words the dialect has too reads so as well ("\mid"
// is no bar between two parts, "\pmod" no word); given as the dialect, it
// is the dialect's.
TEST(QvtoolConvertLatex, DisplayFormulasBetweenDoubleDollarsReadAsBetweenBrackets) {
  const std::string out = std::string(QV_TEST_OUT) + "/dollars";
  std::vector<std::string> formulas =
      qvtest::case_lines(std::string(QV_TEST_DATA) + "/convert/latex/display-dollars.txt");
  const size_t latex_words = formulas.size();
  for (const std::string& f : qvtest::case_lines(std::string(QV_TEST_DATA) + "/convert/latex/dollar-words.txt"))
    formulas.push_back(f);
  const auto formats = [&](size_t i) {
    return i < latex_words ? std::vector<std::string>{"latex", "plaintex"} : std::vector<std::string>{"latex"};
  };
  std::vector<std::string> commands;
  for (size_t i = 0; i < formulas.size(); ++i) {
    const std::string n = out + std::to_string(i);
    qvtest::write_all(n + "-brackets.tex", "\\[" + formulas[i] + "\\]");
    qvtest::write_all(n + "-dollars.tex", "Display:\n$$" + formulas[i] + "$$\n");
    commands.push_back("convert --from latex --to mathml " + n + "-brackets.tex " + n + "-brackets.mml 2>" + n +
                       "-brackets.err");
    for (const std::string& format : formats(i))
      commands.push_back("convert --from " + format + " --to mathml " + n + "-dollars.tex " + n + "-" + format +
                         ".mml 2>" + n + "-" + format + ".err");
  }
  const std::vector<int> status = qvtest::RunQvtoolBatch(commands, "dollars");
  ASSERT_EQ(status, std::vector<int>(commands.size(), 0));
  for (size_t i = 0; i < formulas.size(); ++i) {
    const std::string n = out + std::to_string(i);
    const std::string mathml = qvtest::read_all(n + "-brackets.mml"), said = qvtest::read_all(n + "-brackets.err");
    for (const std::string& format : formats(i)) {
      EXPECT_EQ(qvtest::read_all(n + "-" + format + ".mml"), mathml) << format << ": " << formulas[i];
      EXPECT_EQ(qvtest::read_all(n + "-" + format + ".err"), said) << format << ": " << formulas[i];
    }
  }
}

// A LaTeX file in UTF-8 holds characters the code page lacks: each reads as
// the symbol the character table gives it (the less-or-equal sign, the
// minus, the arrow), or stays itself (a Cyrillic letter), in a formula, in
// text, in a fence and in a "$$" segment of the plain-TeX writer's, which
// the dialect reads;
// none of them is a "?".
TEST(QvtoolConvertLatex, CharactersTheCodePageLacksReadAsTheirSymbolsOrThemselves) {
  const auto s = [](const char* name) { return "\\S(" + std::to_string(qvtest::symbol_code(name)) + ")"; };
  const struct {
    const char* latex;
    std::string content;
  } kCases[] = {
      {"a\xE2\x89\xA4" "b\xE2\x88\x92" "c", "\\C(a)" + s("\\leq") + "\\C(b)" + s("\\minus") + "\\C(c)"},
      {"f : X \xE2\x86\x92 Y", "\\C(f)\\C(:)\\C(X)" + s("\\rightarrow") + "\\C(Y)"},
      {"\xCE\xB1+\xCE\xB2", "\\S[,,,,,,,1,,](57)" + s("\\plus") + "\\S[,,,,,,,1,,](81)"},
      {"\xD0\xB6x", "\\u[,,,,,,,1,,](1078)\\C(x)"},
      {"\\text{\xD0\xB6 \xE2\x89\xA4}", "\\u[,,,7,,,,1,,](1078)\\C[,,,7,,,,1,,]( )\\u[,,,7,,,,1,,](8804)"},
      {"\\left\xE2\x9F\xA8x\\right\xE2\x9F\xA9", "\\T(0,3){\\B{\\C(x)}\\V[,,,,,,012,,,](9)\\V[,,,,,,012,,,](10)}"},
      {"$$\\relax a\xE2\x89\xA4" "b$$", "\\C(a)" + s("\\leq") + "\\C(b)"},
  };
  const std::string out = std::string(QV_TEST_OUT) + "/qvtool_latex_chars.qvf";
  for (const auto& c : kCases) {
    const std::string in = qvtest::WriteOut("qvtool_latex_chars.tex", c.latex);
    ASSERT_EQ(RunLatex("convert --from latex " + in + " " + out), 0) << c.latex;
    const std::string qvf = qvtest::read_all(out);
    EXPECT_NE(qvf.find("\\B{" + c.content + "}"), std::string::npos) << c.latex << "\n" << qvf;
    EXPECT_EQ(qvf.find("\\C(?)"), std::string::npos) << c.latex << "\n" << qvf;
  }
}

namespace {
// What qvtool writes of a LaTeX file (UTF-8) converted to `to`, and what it
// says on its standard error; the exit status in *status.
std::string ConvertLatexFile(const std::string& latex, const std::string& to, const std::string& options,
                             std::string* said, int* status) {
  const std::string in = qvtest::WriteOut("qvtool_latex_read.tex", latex);
  const std::string out = std::string(QV_TEST_OUT) + "/qvtool_latex_read.out";
  const std::string err = std::string(QV_TEST_OUT) + "/qvtool_latex_read.err";
  std::remove(out.c_str());
  *status = qvtest::RunQvtool("convert --from latex --to " + to + " " + options + " " + in + " " + out,
                              ">/dev/null 2>" + err);
  *said = qvtest::read_all(err);
  return qvtest::read_all(out);
}
}  // namespace

// Superscript and subscript characters typed in a formula are its scripts:
// "x⁻¹ + a₂" converts as "x^{-1}+a_{2}" does, in every format, a run of one
// kind as one script; in text they stay the characters.
TEST(QvtoolConvertLatex, ScriptCharactersReadAsTheScriptsTheyShow) {
  const struct {
    const char* typed;
    const char* spelled;
  } kCases[] = {
      {"x\xE2\x81\xBB\xC2\xB9 + a\xE2\x82\x82", "x^{-1}+a_{2}"},  // x⁻¹ + a₂
      {"H\xE2\x82\x82O", "H_{2}O"},                                // H₂O
      {"e^{i\\pi}\xC2\xB2", "e^{i\\pi}{}^{2}"},                     // a script after a script stands on its own
      {"x\xE2\x81\xBD\xE2\x81\xBF\xE2\x81\xBE", "x^{(n)}"},        // x⁽ⁿ⁾
      {"a\xE2\x82\x99\xC2\xB2", "a_{n}^{2}"},                       // aₙ²
  };
  for (const char* to : {"amslatex", "mathml", "qvf"}) {
    for (const auto& c : kCases) {
      std::string said;
      int status = 0;
      const std::string typed = ConvertLatexFile(c.typed, to, "", &said, &status);
      EXPECT_EQ(status, 0) << c.typed << ": " << said;
      const std::string spelled = ConvertLatexFile(c.spelled, to, "", &said, &status);
      // The QVF's header carries the time it was written.
      auto content = [](const std::string& t) { return t.substr(std::min(t.find("CONTENT"), t.size())); };
      EXPECT_EQ(content(typed), content(spelled)) << c.typed << " to " << to;
      EXPECT_EQ(typed.find("textsuperscript"), std::string::npos) << typed;
    }
  }
  std::string said;
  int status = 0;
  const std::string text = ConvertLatexFile("\\text{m\xC2\xB2}", "qvf", "", &said, &status);
  EXPECT_NE(text.find("(m\xB2)"), std::string::npos) << text;
}

// The findings of the LaTeX reader's review: a name of \operatorname is a
// function name, upright and apart from what follows; commands the equation
// has no construct for keep what they show and are named; a kern beyond
// the bound of a spacing is read as that bound, and the picture renders; a
// text of several formulas says which one was read.
TEST(QvtoolConvertLatex, NamesNumbersSpacingAndOtherFormulasAreSaid) {
  std::string said;
  int status = 0;
  std::string out = ConvertLatexFile("\\operatorname{sgn} x", "mathml", "", &said, &status);
  EXPECT_NE(out.find("<mi mathvariant=\"normal\">sgn</mi><mi mathvariant=\"italic\">x</mi>"), std::string::npos) << out;
  out = ConvertLatexFile("\\operatorname{sgn} x", "amslatex", "", &said, &status);
  EXPECT_NE(out.find("\\operatorname{sgn}x"), std::string::npos) << out;
  // With limits in display mathematics, as TeX sets "\operatorname*".
  out = ConvertLatexFile("\\[\\operatorname*{argmax}_{x} f(x)\\]", "mathml", "", &said, &status);
  EXPECT_NE(out.find("<munder><mi mathvariant=\"normal\">argmax</mi>"), std::string::npos) << out;

  // An equation number is its text in parentheses, and named.
  out = ConvertLatexFile("$\\cancel{a}+\\tag{1}$", "qvf", "", &said, &status);
  EXPECT_EQ(status, 0);
  EXPECT_NE(out.find("\\T(56){\\B{\\C(a)}\\V"), std::string::npos) << out;  // struck through
  EXPECT_NE(out.find("\\C(\\()\\C(1)\\C(\\))"), std::string::npos) << out;
  EXPECT_NE(said.find("The Command was left out : \\tag"), std::string::npos) << said;

  // 99999999 em is read as 10,000 points (500,000 nudge units) to the
  // left, also when kerns add up; the equation reads again as it was
  // written, and a picture of it is drawn or refused for its size.
  for (const char* kerns : {"a\\kern-99999999em b", "a\\kern-9999pt\\kern-9999pt b"}) {
    out = ConvertLatexFile(kerns, "qvf", "", &said, &status);
    EXPECT_NE(out.find("\\C[-500000,"), std::string::npos) << kerns << "\n" << out;
  }
  const std::string qvf = std::string(QV_TEST_OUT) + "/qvtool_latex_kern.qvf";
  const std::string again = std::string(QV_TEST_OUT) + "/qvtool_latex_kern_again.qvf";
  qvtest::write_all(qvf, out);
  ASSERT_EQ(qvtest::RunQvtool("qvf " + qvf + " " + again), 0);
  EXPECT_NE(qvtest::read_all(again).find("\\C[-500000,"), std::string::npos) << qvtest::read_all(again);
  const std::string err = std::string(QV_TEST_OUT) + "/qvtool_latex_kern.err";
  const int rendered = qvtest::RunQvtool("render " + qvf + " " + QV_TEST_OUT + "/qvtool_latex_kern.png", "2>" + err);
  EXPECT_TRUE(rendered == 0 || (rendered == 1 && qvtest::read_all(err).find("is not drawn") != std::string::npos))
      << rendered << ": " << qvtest::read_all(err);

  out = ConvertLatexFile("$a$ and $b$", "qvf", "", &said, &status);
  EXPECT_EQ(status, 0);
  EXPECT_NE(said.find("The text holds 2 formulas; only the first was read. : 1 formula left out"), std::string::npos)
      << said;
  out = ConvertLatexFile("$a$ and $b$, $$c$$", "qvf", "--segment 2", &said, &status);
  EXPECT_NE(out.find("\\C(b)"), std::string::npos) << out;
  EXPECT_NE(said.find("The text holds 3 formulas; only formula 2 was read. : 2 formulas left out"), std::string::npos)
      << said;
  // One formula, or one whose text holds formulas of its own, says nothing.
  ConvertLatexFile("x\\mbox{ for $y>0$}", "qvf", "", &said, &status);
  EXPECT_EQ(said.find("formulas"), std::string::npos) << said;
}

// An operator name is one upright name however it is spelled, as KaTeX
// and temml read it: the spaces of "arg\,max" stay between its words, the
// blanks of "arg max" are nothing (as in TeX's mathematics), and no letter
// of it leans. "\operatorname*" sets its limit under the whole name in
// display mathematics, beside it inline, as TeX does; what is written reads
// back as the same equation.
TEST(QvtoolConvertLatex, AnOperatorNameIsOneUprightNameWithItsSpaces) {
  const struct {
    const char* latex;
    std::vector<const char*> words;  // the name's words in MathML, in order
    bool under;                      // the limit under the name
  } kCases[] = {
      {"\\operatorname{arg\\,max} f", {">arg<", "<mspace", ">max<"}, false},
      {"\\operatorname{arg~max} f", {">arg<", "<mspace", ">max<"}, false},
      {"\\operatorname{arg\\ max} f", {">arg<", "<mspace", ">max<"}, false},
      {"\\operatorname{arg max} f", {">argmax<"}, false},
      {"\\operatorname{Res\\;sgn} f", {">Res<", "<mspace", ">sgn<"}, false},
      {"\\[\\operatorname*{arg\\,max}_{x} f\\]", {"<munder><mrow>", ">arg<", "<mspace", ">max<", "</mrow>"}, true},
      {"\\[\\operatorname*{argmax}_{x} f\\]", {"<munder>", ">argmax<"}, true},
      {"$\\operatorname*{arg\\,max}_{x} f$", {">arg<", "<mspace", ">max<"}, false},
  };
  for (const auto& c : kCases) {
    std::string said;
    int status = 0;
    const std::string mathml = ConvertLatexFile(c.latex, "mathml", "", &said, &status);
    EXPECT_EQ(status, 0) << c.latex << ": " << said;
    size_t at = 0;
    for (const char* word : c.words) {
      at = mathml.find(word, at);
      ASSERT_NE(at, std::string::npos) << c.latex << " has no " << word << " in order: " << mathml;
    }
    EXPECT_EQ(mathml.find("<munder") != std::string::npos, c.under) << c.latex << ": " << mathml;
    // No letter of the name leans; what follows it does.
    const size_t name_end = at;
    EXPECT_EQ(mathml.rfind("\"italic\"", name_end), std::string::npos) << c.latex << ": " << mathml;
    EXPECT_NE(mathml.find("<mi mathvariant=\"italic\">f</mi>"), std::string::npos) << c.latex << ": " << mathml;
    // What the LaTeX writer makes of it reads as the same equation.
    const std::string qvf = ConvertLatexFile(c.latex, "qvf", "--raw", &said, &status);
    const std::string written = ConvertLatexFile(c.latex, "amslatex", "", &said, &status);
    const std::string again = ConvertLatexFile(written, "qvf", "--raw", &said, &status);
    EXPECT_EQ(again.substr(again.find("\\CONTENT")), qvf.substr(qvf.find("\\CONTENT"))) << c.latex << " -> " << written;
  }
}

// \hspace of a width no fixed space has is the room \kern and \hskip give
// (the next element moves by it, backwards too), starred or not, its length
// read as TeX reads one; a length that is no number, and a space after the
// last element, are named.
TEST(QvtoolConvertLatex, HspaceIsTheRoomKernGives) {
  const struct {
    const char* hspace;
    const char* kern;
  } kCases[] = {
      {"a\\hspace{1cm}b", "a\\kern1cm b"},
      {"a\\hspace{28pt}b", "a\\hskip28pt b"},
      {"c\\hspace*{3em}d", "c\\kern3em d"},
      {"a\\hspace{-1em}b", "a\\kern-1em b"},
      {"a\\hspace{1cm}\\hspace{2mm}b", "a\\kern1cm\\kern2mm b"},
      // Blanks around the length, a decimal comma, glue's stretch.
      {"a\\hspace{ 3 pt }b", "a\\kern3pt b"},
      {"a\\hspace{1,5cm}b", "a\\kern1.5cm b"},
      {"a\\hspace{2bp plus 1fil}b", "a\\kern 2 bp b"},
  };
  for (const auto& c : kCases) {
    std::string said, kern_said;
    int status = 0;
    const std::string hspace = ConvertLatexFile(c.hspace, "qvf", "--raw", &said, &status);
    EXPECT_EQ(said, "") << c.hspace;
    const std::string kern = ConvertLatexFile(c.kern, "qvf", "--raw", &kern_said, &status);
    EXPECT_EQ(hspace.substr(hspace.find("\\CONTENT")), kern.substr(kern.find("\\CONTENT"))) << c.hspace;
  }
  const struct {
    const char* latex;
    const char* said;
  } kNamed[] = {{"a\\hspace{\\fill}b", "The length was not read. Ignored. : \\hspace{\\fill}"},
                {"a\\hspace{1cm}", "The Command was left out"},
                {"a\\kern1cm", "The Command was left out"}};
  for (const auto& n : kNamed) {
    std::string said;
    int status = 0;
    ConvertLatexFile(n.latex, "qvf", "", &said, &status);
    EXPECT_NE(said.find(n.said), std::string::npos) << n.latex << ": " << said;
  }
}

namespace {

// A text as people type it and the TeX spelling it should read as.
struct TypedAndSpelled {
  const char* typed;
  const char* spelled;
};

// Each typed text reads as its spelling on both of the tool's routes,
// "convert" and "open" (which opens a file as the editor does): the same
// equation, and not an empty one. `tag` names the run's files.
void ExpectTypedReadsAsSpelled(const std::vector<TypedAndSpelled>& cases, const std::string& tag) {
  const std::string out = std::string(QV_TEST_OUT) + "/" + tag;
  auto name = [&](size_t i, int form) { return tag + "_" + std::to_string(i) + "_" + std::to_string(form); };
  std::vector<std::string> commands;
  for (size_t i = 0; i < cases.size(); ++i) {
    for (int form = 0; form < 2; ++form) {
      const std::string in = qvtest::WriteOut(name(i, form) + ".tex", form ? cases[i].spelled : cases[i].typed);
      commands.push_back("convert --from latex --to qvf " + in + " " + out + "_" + name(i, form) + ".convert.qvf");
      commands.push_back("open " + in + " " + out + "_" + name(i, form) + ".open.qvf");
    }
  }
  const std::vector<int> statuses = qvtest::RunQvtoolBatch(commands, tag);
  ASSERT_EQ(statuses, std::vector<int>(commands.size(), 0));
  auto content = [&](size_t i, int form, const char* route) {
    const std::string qvf = qvtest::read_all(out + "_" + name(i, form) + "." + route + ".qvf");
    return qvf.substr(std::min(qvf.find("\\CONTENT"), qvf.size()));
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    for (const char* route : {"convert", "open"}) {
      const std::string typed = content(i, 0, route);
      EXPECT_FALSE(typed.empty()) << cases[i].typed << " by " << route;
      EXPECT_EQ(typed, content(i, 1, route)) << cases[i].typed << " by " << route;
    }
  }
}

}  // namespace

// What people type reads as its TeX spelling on both of the tool's routes,
// "convert" and "open" (which opens a file as the editor does): "|" as the
// ordinary bar "\vert" (it was spaced as an operator), and "\underset" and
// "\overset" around a large operator, the MediaWiki form of its limits, as
// the operator with its limits and operand (it was a script template over a
// sign with an empty slot). Text in a script takes the script's size, so
// its MathML states none, where a stated size stays.
TEST(QvtoolConvertLatex, BarsAndOperatorLimitsReadAsTheirTeXSpellingsOnEveryRoute) {
  ExpectTypedReadsAsSpelled({
      {"|y|", "\\vert y\\vert"},
      {"x^2 |y|", "x^2\\vert y\\vert"},
      {"P(A|B)", "P(A\\vert B)"},
      {"\\underset{i=1}{\\overset{n}{\\sum}}{i^2}", "\\sum\\limits_{i=1}^{n}{i^2}"},
      {"\\overset{n}{\\underset{k}{\\prod}} a_k", "\\prod\\limits_{k}^{n} a_k"},
      {"\\underset{0}{\\overset{1}{\\int}}{x}\\,dx", "\\int\\limits_0^1 x\\,dx"},
  }, "qvtool_tex_spelling");

  const struct {
    const char* latex;
    const char* text;  // the text's MathML
  } kTexts[] = {
      {"x_{\\text{max}}", "<mtext>max</mtext>"},
      {"\\sum_{\\text{all } i} a_i", "<mtext>all</mtext>"},
      {"T_{\\mbox{eff}}", "<mtext>eff</mtext>"},
      {"a_{\\large\\text{b}}", "<mtext mathsize=\"14.0pt\">b</mtext>"},
  };
  for (const auto& c : kTexts) {
    std::string said;
    int status = 0;
    const std::string mathml = ConvertLatexFile(c.latex, "mathml", "", &said, &status);
    EXPECT_EQ(status, 0) << c.latex << ": " << said;
    EXPECT_NE(mathml.find(c.text), std::string::npos) << c.latex << ": " << mathml;
  }
}

// A display formula sets an operator's scripts under and over it, as TeX
// does, on both of the tool's routes, "convert" and "open": between "\[" "\]"
// the sum and lim read as written with "\limits" (they stood beside it), in
// a fraction's part as written inline; cases sets both columns flush left
// and rcases has its brace on the right, as the arrays of those columns.
TEST(QvtoolConvertLatex, DisplayLimitsAndCasesColumnsReadAsTeXSetsThemOnEveryRoute) {
  ExpectTypedReadsAsSpelled({
      {"\\[\\sum_{i=1}^n x_i\\]", "\\sum\\limits_{i=1}^n x_i"},
      {"$$\\prod_{k} a_k$$", "\\prod\\limits_{k} a_k"},
      {"\\[\\lim_{x\\to 0} f(x)\\]", "\\lim\\limits_{x\\to 0} f(x)"},
      {"\\[\\frac{1}{n}\\sum_{i} x_i\\]", "\\frac{1}{n}\\sum\\limits_{i} x_i"},
      {"\\[\\frac{\\sum_{i} a_i}{n}\\]", "\\frac{\\sum\\nolimits_{i} a_i}{n}"},
      {"\\[\\int_0^1 f\\]", "\\int\\nolimits_0^1 f"},
      {"\\begin{cases}1 & x>0\\\\0 & x\\le 0\\end{cases}",
       "\\left\\{\\begin{array}{ll}1 & x>0\\\\0 & x\\le 0\\end{array}\\right."},
      {"\\[\\begin{rcases}a & b\\\\c & d\\end{rcases}\\]", "\\left.\\begin{array}{ll}a & b\\\\c & d\\end{array}\\right\\}"},
  }, "qvtool_display_limits");

  // What a user sees of it in MathML: the limits under and over the sign
  // in display, beside it inline.
  const struct {
    const char* latex;
    const char* mathml;
  } kMathml[] = {
      {"\\[\\sum_{i=1}^n x_i\\]", "<munderover><mo>&#x2211;</mo>"},
      {"$\\sum_{i=1}^n x_i$", "<msubsup><mo>&#x2211;</mo>"},
      {"\\[\\lim_{n\\to\\infty} a_n\\]", "<munder><mi>lim</mi>"},
      {"\\(\\lim_{n\\to\\infty} a_n\\)", "<msub><mi>lim</mi>"},
  };
  for (const auto& c : kMathml) {
    std::string said;
    int status = 0;
    const std::string mathml = ConvertLatexFile(c.latex, "mathml", "", &said, &status);
    EXPECT_EQ(status, 0) << c.latex << ": " << said;
    EXPECT_NE(mathml.find(c.mathml), std::string::npos) << c.latex << ": " << mathml;
  }
}
