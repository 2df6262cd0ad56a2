// Equations through LaTeX and back: every template fixture that LaTeX can
// express goes QVF -> AMS LaTeX -> QVF -> LaTeX, and the second LaTeX text
// equals the first; a further pass changes nothing.
#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "convert/model/mlerror.h"
#include "convert/qvf/mlconvert.h"
#include "convert/readers/latex/latexconvert.h"
#include "readers_helpers.h"
#include "tests/read_all.h"

namespace {

using qvtest::read_all;

bool ToLatex(const std::string& qvf, std::string* latex) {
  CMlLatexExportOptions o;
  o.flavour = 1;
  o.package_mask = 0xFFF;
  return ConvertQvfToLatex(qvf, latex, &o);
}

// LaTeX read back into the document's QVF text; "" when it fails.
std::string FromLatex(const std::string& latex) {
  CMlImportOptions o;
  std::string qvf;
  bool plain_tex = false;
  std::string handed;
  if (!ConvertLatexToQvf(latex, &qvf, &o, &plain_tex, &handed) || plain_tex) return "";
  return AsDocumentQvf(qvf);
}

// AMS LaTeX with every package, and read back.
const TextFormat kAmsLatex{ToLatex, FromLatex};

// The fixtures whose LaTeX the reader does not read back as the same
// equation, and why: the writer's idioms for constructs that LaTeX lacks use
// commands no reading rule knows, or the reading rules make another element.
const char* const kLeftOut[] = {
    "template_08.qvf",  // slash fractions: "\raise...\left/{}\right...\lower"
    "template_09.qvf",
    "template_10.qvf",  // "\slash": not in the character table
    "template_13.qvf",  // long divisions: "\hfill" outside gathered rows
    "template_14.qvf",
    "template_24.qvf",  // "\mathop{...}\nolimits_": scripts beside a base are multi-scripts
    "template_25.qvf",
    "template_26.qvf",
    "template_54.qvf",  // long divisions
    "template_55.qvf",
    "template_57.qvf",  // a nudge before a group: the group's elements do not carry it
    "template_60.qvf",
};

}  // namespace

TEST(LatexRoundTrip, TemplateFixturesComeBackUnchanged) {
  std::string folder = std::string(QV_TEST_DATA) + "/qvf";
  std::vector<std::string> names;
  if (DIR* d = opendir(folder.c_str())) {
    while (dirent* e = readdir(d))
      if (std::string(e->d_name).rfind("template_", 0) == 0) names.push_back(e->d_name);
    closedir(d);
  }
  std::sort(names.begin(), names.end());
  ASSERT_EQ(names.size(), 64u);
  std::vector<std::string> changed;
  for (const std::string& name : names) {
    std::string first;
    ASSERT_TRUE(ToLatex(read_all(folder + "/" + name), &first)) << name << ": " << CMlError::GetInstance()->GetWhere();
    std::string qvf = FromLatex(first);
    ASSERT_FALSE(qvf.empty()) << name << ": " << first << "\n" << CMlError::GetInstance()->GetWhere();
    std::string second;
    ASSERT_TRUE(ToLatex(qvf, &second)) << name;
    bool left_out = std::find(std::begin(kLeftOut), std::end(kLeftOut), name) != std::end(kLeftOut);
    if (second != first) {
      changed.push_back(name);
      if (!left_out) ADD_FAILURE() << name << ":\n" << first << "\nbecame\n" << second;
      continue;
    }
    // A further pass changes nothing.
    std::string third;
    ASSERT_TRUE(ToLatex(FromLatex(second), &third)) << name;
    EXPECT_EQ(third, second) << name;
  }
  // A fixture that now comes back is taken off the list.
  EXPECT_EQ(changed, std::vector<std::string>(std::begin(kLeftOut), std::end(kLeftOut)));
}

TEST(LatexRoundTrip, ArrowsOverArrowsComeBackAsTheirArrow) {
  // AMS LaTeX stacks them with "\vtop" and "\ialign"; each label place
  // of the three arrow templates.
  const char* const contents[] = {
      "\\T(41){\\B{\\C(a)}\\V(45)}",
      "\\T(42){\\B{\\C(b)}\\V(47)}",
      "\\T(40){\\B{\\C(a)}\\B{\\C(b)}\\V(46)}",
      "\\T(40){\\B{\\C(a)}\\B{\\C(b)}\\V(30)}",
  };
  for (const char* content : contents) {
    std::string first, second;
    ASSERT_TRUE(ToLatex(QvfOfContent(content), &first)) << content;
    for (const auto& w : CMlWarning::GetInstance()->Entries())
      EXPECT_NE(w.message, "The Equation was not converted") << content;
    const std::string back = FromLatex(first);
    const std::string content_back = back.substr(back.find("\\CONTENT"));
    const std::string template_id = std::string(content).substr(0, 6);
    const std::string arrow = std::string(content).substr(std::string(content).rfind("("));
    EXPECT_NE(content_back.find(template_id), std::string::npos) << first << "\n" << content_back;
    EXPECT_NE(content_back.find(arrow), std::string::npos) << first << "\n" << content_back;
    ASSERT_TRUE(ToLatex(back, &second)) << content;
    EXPECT_EQ(second, first);
  }
}

TEST(LatexRoundTrip, FunctionNamesLatexLacksAreOperatorsThatComeBack) {
  // "\\cov" and "\\cosec" are no LaTeX commands, "\\Im" is a letter and
  // "\\mod" takes an argument: each is an operator name of its own, and
  // reads back as the function.
  const std::string content = "\\C(cov)\\C(x)\\C(cosec)\\C(y)\\C(Im)\\S(378)\\C(mod)\\S(378)\\C(sin)";
  const struct {
    short flavour;
    int packages;
    const char* cov;
    const char* im;
  } cases[] = {{0, 0, "\\mathop{\\rm cov}\\nolimits", "\\mathop{\\rm Im}\\nolimits"},
               {1, 0x1, "\\operatorname{cov}", "\\operatorname{Im}"},
               {2, 0, "\\operatorname{cov}", "\\operatorname{Im}"}};
  for (const auto& c : cases) {
    CMlLatexExportOptions o;
    o.flavour = c.flavour;
    o.package_mask = c.packages;
    const TextFormat latex{[&o](const std::string& qvf, std::string* out) { return ConvertQvfToLatex(qvf, out, &o); },
                           FromLatex};
    const RoundTrip r = RoundTripOf(latex, QvfOfContent(content));
    ASSERT_EQ(r.failed, "") << c.flavour;
    EXPECT_NE(r.first.find(c.cov), std::string::npos) << r.first;
    EXPECT_NE(r.first.find(c.im), std::string::npos) << r.first;
    EXPECT_NE(r.first.find("\\sin"), std::string::npos) << r.first;
    EXPECT_EQ(r.first.find("\\cov"), std::string::npos) << r.first;
    EXPECT_NE(r.content_back.find(content), std::string::npos) << r.first << "\n" << r.content_back;
    EXPECT_EQ(r.second, r.first);
  }
}

TEST(LatexRoundTrip, AnAlignmentMarkLatexCannotSayIsWarnedOf) {
  // LaTeX's lines have no mark to keep; the mark is lost, so the export
  // must say so, with or without the comment in the text.
  const std::string qvf = QvfOfContent("\\SP(6)&");
  for (int comment : {0, 1}) {
    CMlLatexExportOptions o;
    o.flavour = 1;
    o.package_mask = 0x1;
    o.warning_comment = comment;
    std::string latex;
    ASSERT_TRUE(ConvertQvfToLatex(qvf, &latex, &o));
    bool warned = false;
    for (const auto& w : CMlWarning::GetInstance()->Entries())
      warned = warned || (std::string(w.message) == "The Equation was not converted" && std::string(w.detail) == "align");
    EXPECT_TRUE(warned) << comment << ": " << latex;
  }
}

TEST(LatexRoundTrip, AnAccentOverALargeOperatorSignKeepsTheSign) {
  // "\hat{\int}" puts the accent over the sign itself: there is no
  // integrand, so the sign reads back as the character it was written
  // from, under its accent, and not as an integral or sum template (whose
  // bare accent would find no character and be dropped).
  const struct {
    const char* content;
    const char* accent_on_sign;  // what the read-back QVF must hold
  } cases[] = {
      {"\\A(2,12){\\S(228)}", "](2,12){\\S(228)}"},  // hat over the integral sign
      {"\\A(2,2){\\S(450)}", "](2,2){\\S(450)}"},    // bar over the summation sign
      // Accents over the accent over the sign, then a sign after them.
      {"\\A(2,12){\\A(2,12){\\A(2,12){\\S(228)}}}\\S(378)", "](2,12){\\S(228)}"},
  };
  for (const auto& c : cases) {
    const RoundTrip r = RoundTripOf(kAmsLatex, QvfOfContent(c.content));
    ASSERT_EQ(r.failed, "") << c.content;
    EXPECT_NE(r.content_back.find(c.accent_on_sign), std::string::npos) << r.first << "\n" << r.content_back;
    EXPECT_EQ(r.content_back.find("\\T(30"), std::string::npos) << r.content_back;
    EXPECT_EQ(r.content_back.find("\\T(35"), std::string::npos) << r.content_back;
    EXPECT_EQ(r.second, r.first);
  }
}

TEST(LatexRoundTrip, AnAccentOverAnOperatorWithoutASignCharacterStaysOverItsTemplate) {
  // The character table has no sign of the clockwise contour integral: the
  // integral stays a template, and the accent goes over it as the
  // accent template. The double integral has a sign, which takes the
  // accent itself.
  const std::string back = FromLatex("$\\hat{\\ointclockwise}$");
  ASSERT_FALSE(back.empty()) << CMlError::GetInstance()->GetWhere();
  const std::string content_back = back.substr(back.find("\\CONTENT"));
  EXPECT_NE(content_back.find("{\\T(49){\\B{\\T(30,"), std::string::npos) << content_back;
  EXPECT_NE(content_back.find("](2,12)}"), std::string::npos) << content_back;
  const std::string sign = FromLatex("$\\hat{\\iint}$");
  EXPECT_NE(sign.find("](2,12){\\S(224)}"), std::string::npos) << sign;
}

TEST(LatexRoundTrip, ABoldOrBoldItalicSignKeepsItsFace) {
  // The three signs typed as characters (=, +, -) take the plain style
  // rather than the letters' italic, but a bold face the text gives them
  // is theirs and must come back; an unstyled sign beside them stays plain.
  const struct {
    const char* content;
    const char* written;  // what the LaTeX text must hold
  } cases[] = {
      {"\\S[,,,,,,,2,,](378)", "\\mathbin{\\mathbf{+}}"},
      {"\\S[,,,,,,,6,,](378)", "\\mathbin{\\mbox{\\boldmath $+$}}"},
      {"\\S(378)\\S[,,,,,,,2,,](187)\\S(291)", "+\\mathrel{\\mathbf{=}}-"},
      {"\\C(a)\\S[,,,,,,,6,,](291)\\C(b)", "\\mathbin{\\mbox{\\boldmath $-$}}"},
      // A sign set in text mode takes the text faces, and the text command
      // inside them reads back as that sign, not as its letters.
      {"\\C(x)\\S[,,,,,,,4,,](626)", "\\textit{\\textquotedblright}"},
      {"\\S[,,,,,,,6,,](625)\\C(y)", "\\textbf{\\textit{\\textquotedblleft}}"},
  };
  for (const auto& c : cases) {
    const RoundTrip r = RoundTripOf(kAmsLatex, QvfOfContent(c.content));
    ASSERT_EQ(r.failed, "") << c.content;
    EXPECT_NE(r.first.find(c.written), std::string::npos) << r.first;
    EXPECT_NE(r.content_back.find(c.content), std::string::npos) << r.first << "\n" << r.content_back;
    EXPECT_EQ(r.second, r.first);
  }
}

TEST(LatexRoundTrip, OnlyABoldFaceStaysOnATypedSign) {
  // What each way of styling a sign in LaTeX reads as: the bold commands
  // and switches keep their face on the sign (\boldsymbol as \boldmath);
  // italic alone and no style at all leave the plain sign.
  const struct {
    const char* latex;
    const char* content;
  } cases[] = {
      {"$\\mathbf{a+b}$", "\\C[,,,,,,,2,,](a)\\S[,,,,,,,2,,](378)\\C[,,,,,,,2,,](b)"},
      {"${\\bf a=b-c}$", "\\S[,,,,,,,2,,](187)\\C[,,,,,,,2,,](b)\\S[,,,,,,,2,,](291)"},
      {"$\\mbox{\\boldmath $x+y$}$", "\\C[,,,,,,,6,,](x)\\S[,,,,,,,6,,](378)\\C[,,,,,,,6,,](y)"},
      {"$\\textbf{+}$", ",2,,](378)"},  // text keeps the size it is read at
      {"$a+b$", "\\B{\\C(a)\\S(378)\\C(b)}"},
      {"$\\mathit{+}$", "\\B{\\S(378)}"},
      {"$\\boldsymbol{+}$", "\\B{\\S[,,,,,,,6,,](378)}"},
  };
  for (const auto& c : cases) {
    const std::string back = FromLatex(c.latex);
    ASSERT_FALSE(back.empty()) << c.latex << "\n" << CMlError::GetInstance()->GetWhere();
    const std::string content_back = back.substr(back.find("\\CONTENT"));
    EXPECT_NE(content_back.find(c.content), std::string::npos) << c.latex << "\n" << content_back;
  }
}

// A colour goes out as \color[rgb] with each byte as b / 255 and comes back
// as that byte, so a second round writes the same text: every byte value of every channel.
TEST(LatexRoundTrip, EveryColourComesBackExactly) {
  for (int b = 0; b < 256; ++b) {
    char colour[96];
    std::snprintf(colour, sizeof colour, "\\COLOR(128,Teal,%f,%f,%f,1.0)", b / 255.0, (255 - b) / 255.0,
                  (b * 7 % 256) / 255.0);
    const RoundTrip r = RoundTripOf(kAmsLatex, QvfOfContent("\\C[,,,,,,,,128,](x)", colour));
    ASSERT_EQ(r.failed, "") << b;
    ASSERT_NE(r.first.find("\\color[rgb]"), std::string::npos) << r.first;
    ASSERT_EQ(r.second, r.first) << b;
  }
}

// A size stated by a command is written back as that command at every round,
// in a formula alone (read at the default 12 points) as around a fraction.
// At 12 points \huge and \Huge name one size, which is written as \Huge.
TEST(LatexRoundTrip, AStatedSizeIsWrittenBackAsItsCommand) {
  static const char* const kSizes[] = {"tiny", "scriptsize", "footnotesize", "small", "large",
                                       "Large", "LARGE",      "huge",         "Huge"};
  for (const char* size : kSizes) {
    const std::string command = std::string("\\") + (std::string(size) == "huge" ? "Huge" : size);
    // (An upright capital Greek letter is a sign with upright bits.)
    for (const char* body : {"{+}", "\\frac{M}{}", "\\mathrm{\\Theta}"}) {
      std::string latex = std::string("$a\\mbox{\\") + size + " $" + body + "$}$";
      for (int round = 1; round <= 3; ++round) {
        const std::string qvf = FromLatex(latex);
        ASSERT_NE(qvf, "") << latex;
        ASSERT_TRUE(ToLatex(qvf, &latex)) << qvf;
        EXPECT_NE(latex.find("\\mbox{" + command + " $"), std::string::npos) << size << " round " << round << "\n"
                                                                               << latex;
      }
    }
  }
  // A size LaTeX names as it names the size around it reads back as that
  // size: no box of its own, so the text written again is the same.
  const struct {
    const char* content;
    const char* not_written;
  } same_command[] = {
      // 36 points in a root of 42: both \Huge.
      {"\\T(12,0){\\B{\\C[,,,,,,042,1,,](y)}\\B{\\S[,,,,,,036,1,,](378)}\\V[,,,,,,042,,,](0)}", "\\Huge $+"},
      // 12.2 points in a script of the 12-point formula: \normalsize.
      {"\\C[,,,,,0,014,2,,](x)\\T(17){\\B{\\C[,,,,,0,12.2,2,,](2)}}", "\\normalsize"},
  };
  for (const auto& c : same_command) {
    const RoundTrip r = RoundTripOf(kAmsLatex, QvfOfContent(c.content));
    ASSERT_EQ(r.failed, "") << c.content;
    EXPECT_EQ(r.first.find(c.not_written), std::string::npos) << r.first;
    EXPECT_EQ(r.second, r.first) << c.content;
  }
  // The equation's own size is LaTeX's base size (\normalsize), whatever
  // it is in points: in an equation of 18 points, 12 points is the base
  // size and 20 points is \LARGE.
  const RoundTrip r =
      RoundTripOf(kAmsLatex, QvfOfContent("\\C(a)\\C[,,,,,0,012,1,,](b)\\C[,,,,,0,020,1,,](c)", "\\SIZE(0,2,18)"));
  ASSERT_EQ(r.failed, "");
  EXPECT_EQ(r.first.find("\\normalsize"), std::string::npos) << r.first;
  EXPECT_NE(r.first.find("\\mbox{\\LARGE $\\mathrm{c}$}"), std::string::npos) << r.first;
  EXPECT_EQ(r.second, r.first);
}

// Without a package that names them, surface and volume integrals are
// written as signs set close with a circle over them; that text reads back
// as the integral, alone or with limits, in both LaTeX flavours and in the
// MediaWiki form, so a second round writes the same text.
TEST(LatexRoundTrip, ASurfaceOrVolumeIntegralWrittenWithKernsComesBack) {
  const struct {
    const char* content;
    const char* sign;  // as the read-back content holds it
  } integrals[] = {
      {"\\T(30,0){\\B{\\C(f)}\\I(1,2)}", "\\I(1,2)"},
      {"\\T(30,0){\\B{\\C(f)}\\I(1,3)}", "\\I(1,3)"},
      {"\\T(31,0){\\B{\\C(f)}\\B{\\C(S)}\\I(1,2)}", "\\I(1,2)"},
      {"\\T(32,0){\\B{\\C(f)}\\B{\\C(S)}\\B{\\C(T)}\\I(1,3)}", "\\I(1,3)"},
  };
  for (short flavour : {0, 1, 2}) {
    for (int32_t mask : {0, 0x1}) {
      for (const auto& c : integrals) {
        CMlLatexExportOptions o;
        o.flavour = flavour;
        o.package_mask = mask;
        std::string first, second;
        ASSERT_TRUE(ConvertQvfToLatex(QvfOfContent(c.content), &first, &o)) << c.content;
        const std::string back = FromLatex(first);
        const std::string content = back.substr(back.find("\\CONTENT"));
        EXPECT_NE(content.find(c.sign), std::string::npos) << first << "\n" << content;
        EXPECT_EQ(content.find("\\I(0,1)"), std::string::npos) << first << "\n" << content;
        ASSERT_TRUE(ConvertQvfToLatex(back, &second, &o)) << content;
        EXPECT_EQ(second, first) << flavour << " " << mask;
      }
    }
  }
}

// A large operator with its limits under (and over) it, or its scripts
// beside it, comes back as the same operator with its scripts and operand in
// every flavour, written between "$" or between "\[" "\]", where TeX sets an
// operator's scripts as limits unless told otherwise. The MediaWiki form
// writes limits as "\underset" and "\overset" around the sign, which came
// back as a script template around a sign with an empty slot.
TEST(LatexRoundTrip, ALargeOperatorWithLimitsComesBackInEveryFlavour) {
  const char* const operators[] = {
      "\\T(39,0){\\B{\\C(i)\\T(17){\\B{\\C(2)}}}\\B{\\C(i)\\S(187)\\C(1)}\\B{\\C(n)}\\L(450,1)}",  // sum
      "\\T(38,0){\\B{\\C(i)}\\B{\\C(i)\\S(187)\\C(1)}\\L(450,1)}",  // sum, lower limit only
      "\\T(39,0){\\B{\\C(a)\\T(16){\\B{\\C(k)}}}\\B{\\C(k)}\\B{\\C(m)}\\L(389,1)}",  // product
      "\\T(39,0){\\B{\\C(A)}\\B{\\C(k)}\\B{\\C(m)}\\L(86,1)}",  // union
      "\\T(34,0){\\B{\\C(x)}\\B{\\C(0)}\\B{\\C(1)}\\I(0,1)}",  // integral
      "\\T(33,0){\\B{\\C(f)}\\B{\\C(S)}\\I(0,1)}",  // integral, lower limit only
      // Scripts beside the operator, which display mathematics would set as
      // limits unless the text says otherwise.
      "\\T(37,0){\\B{\\C(x)}\\B{\\C(i)}\\B{\\C(n)}\\L(450,1)}",  // sum
      "\\T(36,0){\\B{\\C(x)}\\B{\\C(i)}\\L(389,1)}",  // product, lower script only
      "\\T(32,0){\\B{\\C(x)}\\B{\\C(0)}\\B{\\C(1)}\\I(0,1)}",  // integral
  };
  // In each flavour, between "$" and between "\\[" "\\]" (MediaWiki's text is
  // the formula between its tags either way).
  for (short math_style : {0, 1}) {
    for (short flavour : {0, 1, 2}) {
      CMlLatexExportOptions o;
      o.flavour = flavour;
      o.package_mask = flavour == 1 ? 0xFFF : 0;
      o.math_style = math_style;
      const TextFormat latex{[&o](const std::string& qvf, std::string* out) { return ConvertQvfToLatex(qvf, out, &o); },
                             FromLatex};
      for (const char* content : operators) {
        const RoundTrip r = RoundTripOf(latex, QvfOfContent(content));
        ASSERT_EQ(r.failed, "") << content;
        EXPECT_NE(r.content_back.find(content), std::string::npos)
            << flavour << " " << math_style << ": " << r.first << "\n" << r.content_back;
        EXPECT_EQ(r.second, r.first) << flavour << " " << math_style;
      }
    }
  }
}

TEST(LatexRoundTrip, SignsAndPrimesAreWrittenSoTeXSpacesThemAsTheEditorDoes) {
  // TeX sets anything in braces as an ordinary symbol: "{+}" and "{=}" get
  // no space around them. Operators and relations go bare or in the class
  // command of the editor's class, and a prime is TeX's raised "'" (a
  // "\prime" beside its base is a full-size stroke on the baseline).
  enum { kSame, kSameText, kSameBesideGroups };
  auto WithoutBraces = [](std::string t) {
    t.erase(std::remove_if(t.begin(), t.end(), [](char ch) { return ch == '{' || ch == '}'; }), t.end());
    return t;
  };
  const struct {
    const char* content;
    const char* written;   // what the LaTeX text must hold
    int back;              // kSame, or what reads back otherwise
  } cases[] = {
      {"\\C(e)\\T(17){\\B{\\C(i)\\S(376)}}\\S(378)\\C(1)\\S(187)\\C(0)", "+{1}={0}", kSame},
      {"\\C(a)\\S(291)\\C(b)\\S(574)\\C(c)", "{a}-{b}<{c}", kSameText},  // "<" reads back as the typed sign
      {"\\C(a)\\C(+)\\C(b)\\C(=)\\C(c)", "a+b=c", kSameBesideGroups},  // typed signs read back as the sign symbols
      {"\\C(a)\\C(:)\\C(b)\\C(|)\\C(c)\\C(\\[)\\C(d)\\C(\\])", "a\\mathpunct{:}b\\mathbin{|}c\\mathopen{[}d\\mathclose{]}",
       kSame},
      // The double colon has no command without a package: "::" reads back
      // as the sign, not as two colons.
      {"\\C(a)\\S(678)\\C(b)", "\\mathbin{{::}}", kSame},
      {"\\C(f)\\S(388)\\C(\\()\\C(x)\\C(\\))", "{f}'(", kSame},
      {"\\C(f)\\S(388,388)", "{f}''", kSame},
      {"\\C(f)\\S(176)", "{f}''", kSameText},  // "''" reads back as two primes
      {"\\C(x)\\T(17){\\B{\\C(2)}}\\S(388)", "{x}^{2}{}'", kSame},
      {"\\C(f)\\T(17){\\B{\\S(388)}}", "{f}^{\\prime}", kSame},
      // A letter alphabet means nothing to a sign: the sign alone, which
      // reads back as the sign (a typed hyphen as the minus).
      {"\\C(a)\\C[,,,34,,,,,,](-)\\C(b)\\C[,,,33,,,,,,](\\()\\C(c)", "a-b(c", kSameBesideGroups},
  };
  for (short flavour : {0, 1, 2}) {
    CMlLatexExportOptions o;
    o.flavour = flavour;
    o.package_mask = flavour == 1 ? 0xFFF : 0;
    const TextFormat latex{[&o](const std::string& qvf, std::string* out) { return ConvertQvfToLatex(qvf, out, &o); },
                           FromLatex};
    for (const auto& c : cases) {
      const RoundTrip r = RoundTripOf(latex, QvfOfContent(c.content));
      ASSERT_EQ(r.failed, "") << c.content;
      EXPECT_NE(r.first.find(c.written), std::string::npos) << flavour << ": " << r.first;
      EXPECT_EQ(r.first.find("\\prime{"), std::string::npos) << r.first;
      if (c.back == kSame) {
        EXPECT_NE(r.content_back.find(c.content), std::string::npos) << r.first << "\n" << r.content_back;
      }
      if (c.back == kSameBesideGroups) EXPECT_EQ(WithoutBraces(r.second), WithoutBraces(r.first));
      else EXPECT_EQ(r.second, r.first);
    }
  }
}

TEST(LatexRoundTrip, OldAndNewSpellingsOfSignsAndPrimesReadAlike) {
  // Texts written before signs kept their class, and TeX's own spellings.
  const struct {
    const char* old_form;
    const char* new_form;
  } cases[] = {
      {"${e}^{{i}\\pi}{+}{1}{=}{0}$", "$e^{i\\pi}+1=0$"},
      {"${a}{+}{b}{=}{c}$", "$a\\mathbin{+}b\\mathrel{=}c$"},
      {"${f}\\prime({x})$", "$f'(x)$"},
      {"${f}\\prime\\prime$", "$f''$"},
      {"${x}^{2}\\prime$", "$x^{2}{}'$"},
      // Only an operator takes limits: a relation's script stays beside it.
      {"\\[a{=}_{x}b\\]", "\\[a\\mathrel{=}_{x}b\\]"},
      // The proportion sign, which LaTeX writes as two colons in a group.
      {"$b+\\coloncolon c$", "$b+{::}c$"},
      {"$b+\\coloncolon c$", "$b+\\mathbin{{::}}c$"},
  };
  for (const auto& c : cases) {
    const std::string old_back = FromLatex(c.old_form), new_back = FromLatex(c.new_form);
    ASSERT_FALSE(old_back.empty()) << c.old_form;
    ASSERT_FALSE(new_back.empty()) << c.new_form;
    EXPECT_EQ(new_back.substr(new_back.find("\\CONTENT")), old_back.substr(old_back.find("\\CONTENT"))) << c.new_form;
  }
}

TEST(LatexRoundTrip, AReversedPrimeBeforeItsBaseComesBackAsThatAccent) {
  // TeX raises a prime as a superscript: the reversed prime the editor
  // hangs before a base is one on an empty group before it. AMS LaTeX has
  // the sign; LaTeX without packages has none and says so.
  const struct {
    const char* content;
    const char* written;  // in the AMS text
    const char* back;     // what the read-back QVF must hold
  } cases[] = {
      // The accent hangs on the first letter of the run it stands in.
      {"\\C(b)\\A(0,16){\\C(x)}\\C(c)", "b{}^{\\backprime}{x}c", "\\C(b)\\A[,,,,,,012,1,,](0,16){\\C(xc)}"},
      // A script after the accented atom stays after the accent.
      {"\\A(0,16){\\C(x)}\\T(17){\\B{\\C(2)}}", "{}^{\\backprime}{x}}^{2}", "(0,16){\\C(x)}\\T(17)"},
      // Before more than one atom it is the accent template around them.
      {"\\C(a)\\T(48){\\B{\\C(pq)\\S(378)\\C(r)}\\A(0,16)}", "{}^{\\backprime}{", "\\T(48){\\B{\\C(pq)\\S(378)\\C(r)}"},
      // On a large-operator sign it hangs on the sign.
      {"\\C(e)\\A(0,16){\\S(228)}\\S(378)", "{}^{\\backprime}{\\int}", "(0,16){\\S(228)}"},
  };
  for (const auto& c : cases) {
    const RoundTrip r = RoundTripOf(kAmsLatex, QvfOfContent(c.content));
    ASSERT_EQ(r.failed, "") << c.content;
    EXPECT_NE(r.first.find(c.written), std::string::npos) << r.first;
    EXPECT_NE(r.content_back.find(c.back), std::string::npos) << r.first << "\n" << r.content_back;
    EXPECT_EQ(r.second, r.first);
  }
  // Other writers' spellings: no braces around the sign or the base.
  const std::string back = FromLatex("$a{}^\\backprime x$");
  ASSERT_FALSE(back.empty());
  EXPECT_NE(back.find("(0,16){\\C(x)}"), std::string::npos) << back;

  CMlLatexExportOptions o;
  o.flavour = 0;
  std::string latex;
  ASSERT_TRUE(ConvertQvfToLatex(QvfOfContent(cases[0].content), &latex, &o));
  EXPECT_EQ(latex.find("backprime"), std::string::npos) << latex;
  EXPECT_NE(latex.find("bxc"), std::string::npos) << latex;
  bool warned = false;
  for (const auto& w : CMlWarning::GetInstance()->Entries())
    warned = warned || std::string(w.detail).rfind("left bprime accent  Please use AMS-Latex", 0) == 0;
  EXPECT_TRUE(warned);
}

TEST(LatexRoundTrip, APrimeIsWrittenAsTheRunAndPrimeItReadsBackAs) {
  // The reader takes "x'" as the letter and a prime sign after it, and the
  // document joins letters of one style into a run: a primed letter after
  // a run, and a prime in front of a scripted sign, are written so that
  // the text they read back as is the text written again.
  const struct {
    const char* content;
    const char* written;  // in the AMS text
  } cases[] = {
      // A primed letter, then a sign with a script: the prime stays on the letter.
      {"\\A(1,5){\\C(x)}\\S(169)\\T(17){\\B{\\C(2)}}\\S(378)", "{x}'{\\div}^{2}+"},
      // The same after a reversed prime before the letter.
      {"\\A(1,5){\\A(0,16){\\C(a)}}\\S(169)\\T(17){\\B{\\C(2)}}", "{{}^{\\backprime}{a}}'{\\div}^{2}"},
      {"\\A(0,16){\\C(a)}\\S(388)\\S(169)", "{{}^{\\backprime}{a}}'\\div"},
      // A primed letter after a run in the same style is the run's.
      {"\\C[,,,7,,,,,,](pq)\\A(1,5){\\C[,,,7,,,,,,](r)}", "\\text{pqr}'"},
      {"\\C[,,,,,,025,6,,](pq)\\A(1,6){\\C[,,,,,,025,6,,](r)}\\S(378)", "$\\mbox{\\boldmath $pqr$}$}}''+"},
      // A letter after digits is a run of its own to the reader: apart.
      {"\\C[,,,,,,025,2,,](7)\\A(1,5){\\C[,,,,,,025,2,,](c)}\\S(378)", "$\\mathbf{c}$}}'+"},
      // Scripts before a base after a primed letter stay before the base:
      // the empty group they hang on keeps them off the prime.
      {"\\A(1,5){\\C(7)}\\T(20){\\B{\\C(2)}}\\C(x)", "{7}'{}^{2}{x}"},
      {"\\S(378)\\A(1,5){\\C(d)}\\T(18){\\B{\\C(a)}\\B{\\C(b)}}", "'{}_{a}^{b}"},
      {"\\A(1,5){\\C(7)}\\T(20){\\B{\\T(17){\\B{\\C(2)}}}}", "{7}'{}^{{}^{2}}"},
      // Primes on an empty slot that opens the row: no base before them to
      // be a prime sign after, nor "\\prime", which TeX does not raise.
      {"\\T(50){\\B{}\\A(1,5)}\\C(7)\\C(c)", "{}'7c"},
      {"\\T(50){\\B{}\\A(1,6)}\\C(x)\\T(17){\\B{\\C(2)}}", "{}''{x}^{2}"},
  };
  for (const auto& c : cases) {
    const RoundTrip r = RoundTripOf(kAmsLatex, QvfOfContent(c.content));
    ASSERT_EQ(r.failed, "") << c.content;
    EXPECT_NE(r.first.find(c.written), std::string::npos) << r.first;
    EXPECT_EQ(r.second, r.first) << c.content;
  }
}

TEST(LatexRoundTrip, ACapitalGreekLetterKeepsItsFace) {
  // A capital Greek letter without a face of its own is upright, as the
  // editor draws it (its style has no slant) and as TeX sets the bare
  // command; one stated upright is written \mathrm, one stated italic
  // \mathit, and each reads back so, also through the document's own text.
  const struct {
    const char* content;
    const char* written;  // in the AMS text
    const char* back;     // what the read-back QVF must hold
  } cases[] = {
      {"\\S[,,,,,,,1,,](48)", "\\mathrm{\\Upsilon}", "\\S[,,,,,,,1,,](48)"},
      {"\\C(x)\\S[,,,,,,,1,,](45)\\S(388)", "\\mathrm{\\Theta}'", "\\S[,,,,,,,1,,](45)"},
      {"\\C(x)\\S(48)", "{x}\\Upsilon", "\\C(x)\\S(48)}"},
      {"\\S[,,,,,,,4,,](48)", "\\mathit{\\Upsilon}", "\\S[,,,,,,,4,,](48)"},
  };
  for (const auto& c : cases) {
    const RoundTrip r = RoundTripOf(kAmsLatex, QvfOfContent(c.content));
    ASSERT_EQ(r.failed, "") << c.content;
    EXPECT_NE(r.first.find(c.written), std::string::npos) << r.first;
    EXPECT_NE(r.content_back.find(c.back), std::string::npos) << r.first << "\n" << r.content_back;
    EXPECT_EQ(r.second, r.first) << c.content;
  }
}

// A function name in a colour or a size is still the name, in that colour
// or size, at every round.
TEST(LatexRoundTrip, AColouredOrSizedFunctionNameStaysTheName) {
  for (const char* formula : {"{\\color{magenta}\\ln x}", "\\mbox{\\LARGE $\\ln x$}", "{\\color[rgb]{0,0,1}{\\sin}}"}) {
    std::string latex = formula;
    for (int round = 1; round <= 2; ++round) {
      const std::string qvf = FromLatex(latex);
      ASSERT_NE(qvf, "") << latex;
      ASSERT_TRUE(ToLatex(qvf, &latex)) << qvf;
      const bool coloured = std::string(formula).find("color") != std::string::npos;
      EXPECT_NE(latex.find(coloured ? "{\\color[rgb]" : "\\mbox{\\LARGE $"), std::string::npos) << formula << "\n"
                                                                                                << latex;
      const size_t name = latex.find(std::string(formula).find("sin") != std::string::npos ? "\\sin" : "\\ln");
      EXPECT_NE(name, std::string::npos) << formula << " round " << round << "\n" << latex;
    }
  }
}

// LaTeX has no bold or italic root sign, fraction bar, brace or line, and a
// face command around the construct would set its slots in that face: the
// sign's face is left out (and warned of), the slots come back in their own
// faces, and a second round writes the same text.
TEST(LatexRoundTrip, ASignsFaceLatexCannotSetStaysOffTheSlots) {
  const struct {
    const char* content;
    const char* written;  // what the LaTeX text must hold
    const char* face;     // the face the warning names
    const char* back;     // a piece of the content read back
  } cases[] = {
      {"\\C(a)\\T(3){\\B{\\C(x)}\\B{\\C(y)}\\V[,,,,,,,2,,](15)}\\C(b)", "a\\mathop{\\overbrace{x}}\\limits^{y}b", "bold over brace",
       "{\\B{\\C(x)}\\V[,,,,,,012,,,](15)}}\\B{\\C(y)}}"},
      {"\\C(a)\\T(4){\\B{\\C(x)}\\B{\\C(2)}\\V[,,,,,,,6,,](16)}", "a\\mathop{\\underbrace{x}}\\limits_{2}",
       "bold italic under brace", "{\\B{\\C(x)}\\V[,,,,,,012,,,](16)}}\\B{\\C(2)}}"},
      // A slot in the sign's face keeps it.
      {"\\C(a)\\T(46){\\B{\\C[,,,,,,,2,,](x)}\\V[,,,,,,,2,,](15)}", "a\\overbrace{\\mathbf{x}}", "bold over brace",
       "\\T(46){\\B{\\C[,,,,,,,2,,](x)}\\V[,,,,,,012,,,](15)}"},
      {"\\C(a)\\T(45){\\B{\\C(1)}\\V[,,,,,,,2,,](23)}", "a\\underline{1}", "bold underline",
       "\\T(45){\\B{\\C(1)}\\V[,,,,,,012,,,](23)}"},
      {"\\C(a)\\T(11,0){\\B{\\C(x)}\\V[,,,,,,,2,,](0)}", "a\\sqrt{x}", "bold root sign",
       "\\T(11,0){\\B{\\C(x)}\\V[,,,,,,012,,,](0)}"},
      {"\\C(a)\\T(12,0){\\B{\\C(x)}\\B{\\C(3)}\\V[,,,,,,,6,,](0)}", "a\\sqrt[3]{x}", "bold italic root sign",
       "\\T(12,0){\\B{\\C(x)}\\B{\\C(3)}\\V[,,,,,,012,,,](0)}"},
      {"\\C(a)\\T(6){\\B{\\C(x)}\\B{\\C(2)}\\V[,,,,,,,2,,](23)}", "a\\frac{2}{x}", "bold fraction bar",
       "\\T(6){\\B{\\C(x)}\\B{\\C(2)}\\V[,,,,,,012,,,](23)}"},
  };
  for (const auto& c : cases) {
    const std::string qvf = QvfOfContent(c.content);
    std::string latex;
    ASSERT_TRUE(ToLatex(qvf, &latex)) << c.content;
    bool warned = false;
    for (const auto& w : CMlWarning::GetInstance()->Entries())
      warned = warned || std::string(w.detail) == std::string("The ") + c.face + " is written in the plain face";
    EXPECT_TRUE(warned) << c.content << "\n" << CMlWarning::GetInstance()->GetText();
    const RoundTrip r = RoundTripOf(kAmsLatex, qvf);
    ASSERT_EQ(r.failed, "") << c.content;
    EXPECT_NE(r.first.find(c.written), std::string::npos) << r.first;
    EXPECT_NE(r.content_back.find(c.back), std::string::npos) << r.first << "\n" << r.content_back;
    EXPECT_EQ(r.second, r.first);
  }
}

// A construct written without its sign (LaTeX without mathtools has no
// bracket over content) keeps its content in one group: the script after
// it stays on the whole at every round, never moving onto the last atom.
TEST(LatexRoundTrip, AScriptStaysOnAConstructWrittenWithoutItsSign) {
  std::string latex = "\\overbracket{A+B}^{3}";
  for (int round = 1; round <= 3; ++round) {
    const std::string qvf = FromLatex(latex);
    ASSERT_NE(qvf, "") << latex;
    const std::string script_on_b = "\\C(B)\\T(17)";
    EXPECT_EQ(qvf.find(script_on_b), std::string::npos) << "round " << round << ": " << latex;
    ASSERT_TRUE(ToLatex(qvf, &latex)) << qvf;
    if (round > 1) {
      EXPECT_NE(qvf.find("\\B{\\C(A)\\S(378)\\C(B)}\\T(17)"), std::string::npos) << qvf;
    }
  }
}

TEST(LatexRoundTrip, TheCodePagesSignsAreWrittenAsTheirCommands) {
  // The times, plus-minus, division and negation signs and the middle dot
  // of the code page (read from MathML or LaTeX, or kept by older
  // documents) are math commands in every flavour, with or without the
  // text-companion package, never a text character LaTeX lacks; they read
  // back as those signs. A dot between two numbers keeps them apart.
  auto Bare = [](std::string t) {
    t.erase(std::remove_if(t.begin(), t.end(), [](char ch) { return ch == '{' || ch == '}' || ch == ' '; }), t.end());
    return t;
  };
  const struct {
    const char* content;
    const char* written;  // without braces and blanks
  } cases[] = {
      {"\\C(a)\\u(215)\\C(b)\\u(177)\\C(c)\\u(247)\\C(d)\\u(183)\\C(e)\\u(172)\\C(f)",
       "a\\timesb\\pmc\\divd\\cdote\\negf"},
      {"\\S(339)\\S(187)\\C(5)\\u(183)\\C(10)\\T(17){\\B{\\C(5)}}", "\\nu=5\\cdot10^5"},
  };
  for (short flavour : {0, 1, 2})
    for (int32_t mask : {0, 0x400}) {
      CMlLatexExportOptions o;
      o.flavour = flavour;
      o.package_mask = mask;
      const TextFormat latex{[&o](const std::string& qvf, std::string* out) { return ConvertQvfToLatex(qvf, out, &o); },
                             FromLatex};
      for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(flavour) + " " + std::to_string(mask) + " " + c.content);
        const RoundTrip r = RoundTripOf(latex, QvfOfContent(c.content));
        ASSERT_EQ(r.failed, "");
        EXPECT_NE(Bare(r.first).find(c.written), std::string::npos) << r.first;
        EXPECT_EQ(CMlWarning::GetInstance()->GetText(), "");
        EXPECT_EQ(Bare(r.second), Bare(r.first));
      }
    }
  // As the reader takes the middle dot in: a character of the code page.
  const std::string read = FromLatex("\\nu=5\xB7" "10^{5}");
  EXPECT_NE(read.find("\\C(5)\\u(183)\\C(10)"), std::string::npos) << read;
}

TEST(LatexRoundTrip, TextLettersAlignRowsAndScriptedBasesComeBack) {
  auto content = [](const std::string& qvf) {
    const size_t at = qvf.find("\\CONTENT");
    return at == std::string::npos ? std::string() : qvf.substr(at);
  };
  auto write = [](const std::string& qvf, short flavour) {
    CMlLatexExportOptions o;
    o.flavour = flavour;
    std::string latex;
    EXPECT_TRUE(ConvertQvfToLatex(qvf, &latex, &o));
    return latex;
  };
  const struct {
    const char* latex;
    short flavour;     // written in: 0 LaTeX, 1 AMS LaTeX
    const char* kept;  // in the content of both reads
    const char* written;
  } cases[] = {
      // A text face stays on a text letter: inside \mathit, \text is upright.
      {"$\\textit{\\ae}$", 1, "\\u[,,,7,,,,4,,](230)", "\\textit{\\ae}"},
      // LaTeX without packages sets the code page's letters with \mbox.
      {"$\\text{\\ae\\o\\ss\\'e}$", 0, "\\u[,,,7,,,,1,,](230,248,223,233)",
       "\\mbox{\\ae}\\mbox{\\o}\\mbox{\\ss}\\mbox{\\'{e}}"},
      // An align row's leading "&" leaves its first column empty when
      // another row has content before its "&" (a is in the second column),
      // and the columns stand flush right and flush left, as TeX sets them.
      {"$\\begin{align} &a \\\\ b&=c \\end{align}$", 1, "\\R(2,0){\\B{}\\B{\\C(b)}}\\R(0,0){\\B{\\C(a)}",
       "\\begin{array}{rl}"},
      // A base with scripts under further scripts stays a group: the
      // superscript is the whole group's, not beside the subscript.
      {"${{{A}+{B}_{w}}_{7}}^{C}$", 0, "\\T(16){\\B{\\C(7)}}}\\T(17){\\B{\\C(C)}}", "{{{A}+{B}_{w}}_{7}}^{C}"},
  };
  for (const auto& c : cases) {
    const std::string first = FromLatex(c.latex);
    ASSERT_FALSE(first.empty()) << c.latex;
    EXPECT_NE(content(first).find(c.kept), std::string::npos) << c.latex << "\n" << content(first);
    const std::string latex = write(first, c.flavour);
    EXPECT_NE(latex.find(c.written), std::string::npos) << c.latex << "\n" << latex;
    const std::string second = FromLatex(latex);
    EXPECT_NE(content(second).find(c.kept), std::string::npos) << c.latex << "\n" << latex << "\n" << content(second);
  }
}
