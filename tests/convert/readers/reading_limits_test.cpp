// What a text reader spends on hostile texts: work in proportion to the
// text however many colours and fonts it names, its cost counted at two
// sizes (tests/scaling.h), never timed.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>

#include "convert/model/mlelement.h"
#include "convert/model/mlerror.h"
#include "convert/readers/asciimath/asciimathconvert.h"
#include "convert/readers/latex/latexconvert.h"
#include "convert/readers/mathml/mathmlconvert.h"
#include "convert/readers/speech/speechconvert.h"
#include "convert/readers/mlreadframe.h"
#include "convert/readers/plaintex/plaintex.h"
#include "platform/qvflimits.h"
#include "readers_helpers.h"
#include "tests/scaling.h"

namespace {

// A reader's conversion of a text to QVF, as the cases name it.
using Convert = std::function<bool(const std::string&, std::string*, const CMlImportOptions*)>;

// The LaTeX reader with its hand-over to plain TeX answered and left unused.
bool latex(const std::string& text, std::string* qvf, const CMlImportOptions* o) {
  bool plain = false;
  std::string handed;
  return ConvertLatexToQvf(text, qvf, o, &plain, &handed);
}

// A LaTeX text of n characters, each in a colour of its own.
std::string ColouredLatex(int n) {
  std::string text;
  char piece[80];
  for (int i = 0; i < n; ++i) {
    std::snprintf(piece, sizeof piece, "{\\color[RGB]{%d,%d,128}x}", i % 256, i / 256);
    text += piece;
  }
  return text;
}

// A MathML text of n letters, each in a font family of its own.
std::string FontedMathML(int n) {
  std::string text = "<math>";
  for (int i = 0; i < n; ++i) text += "<mi fontfamily=\"F" + std::to_string(i) + "\" mathvariant=\"bold\">x</mi>";
  return text + "</math>";
}

std::string Repeat(const std::string& s, int n) {
  std::string r;
  for (int i = 0; i < n; ++i) r += s;
  return r;
}

}  // namespace

// A text that holds more characters than the model takes nodes fails where
// the read passes the limit, before it has built the rest: a megabyte of "("
// took seconds and hundreds of megabytes before the model refused it.
TEST(ReadingLimits, TextsBeyondTheModelsSizeEndWhereTheyPassIt) {
  constexpr int64_t kLimit = 1000;
  qv::set_max_qvf_nodes(kLimit);
  struct Restore {
    ~Restore() { qv::set_max_qvf_nodes(qv::kDefaultMaxQvfNodes); }
  } restore;
  struct Case {
    const char* what;
    Convert convert;
    std::string text;
  } cases[] = {
      // Unclosed brackets, each a character: refused before they are cut
      // into tokens.
      {"AsciiMath brackets", ConvertAsciiMathToQvf, Repeat("(", 20000)},
      {"AsciiMath letters", ConvertAsciiMathToQvf, Repeat("x", 20000)},
      // Groups count nothing in the text around them: their letters are
      // counted as they are made.
      {"AsciiMath groups", ConvertAsciiMathToQvf, Repeat("{x}", 20000)},
      {"LaTeX letters", latex, "$" + Repeat("x", 20000) + "$"},
      {"LaTeX groups", latex, "$" + Repeat("{x}", 20000) + "$"},
      {"MathML", ConvertMathMLToQvf, "<math>" + Repeat("<mi>x</mi>", 20000) + "</math>"},
      {"speech", ConvertSpeechToQvf, Repeat("x plus ", 20000)},
  };
  for (const Case& c : cases) {
    CMlImportOptions o;
    std::string qvf;
    EXPECT_FALSE(c.convert(c.text, &qvf, &o)) << c.what;
    EXPECT_EQ(CMlError::GetInstance()->GetCode(), kMlMemoryError) << c.what;
    // The code stays; the message names the limit, not a memory failure.
    EXPECT_EQ(CMlError::GetInstance()->GetMessage().rfind("The equation would hold more than 1000 elements", 0), 0u)
        << c.what << ": " << CMlError::GetInstance()->GetMessage();
    EXPECT_LE(CMlBase::MadeCount(), kLimit + 10) << c.what << ": the read went on past the limit";
  }
  // A text within the limit reads.
  CMlImportOptions o;
  std::string qvf;
  EXPECT_TRUE(ConvertAsciiMathToQvf(Repeat("x", 900), &qvf, &o));
  EXPECT_TRUE(latex("$" + Repeat("{x}", 900) + "$", &qvf, &o));
}

// Around the program's nesting limit, what a reader gives the model reads,
// and what it refuses it refuses for its nesting: the readers count every
// template, box and accent as the model does. (200 roots, crossouts or
// subscripts were taken by the readers, which count about one level for
// each, and then refused by the model, which counts two.)
TEST(ReadingLimits, ReadersRefuseNestingWhereTheModelDoes) {
  struct Shape {
    const char* what;
    Convert convert;
    std::string before, open, inner, close, after;
  } shapes[] = {
      {"AsciiMath roots", ConvertAsciiMathToQvf, "", "sqrt ", "x", "", ""},
      {"AsciiMath subscripts", ConvertAsciiMathToQvf, "", "x_(", "y", ")", ""},
      {"MathML roots", ConvertMathMLToQvf, "<math>", "<msqrt>", "<mi>x</mi>", "</msqrt>", "</math>"},
      {"MathML subscripts", ConvertMathMLToQvf, "<math>", "<msub><mi>x</mi><mrow>", "<mi>y</mi>", "</mrow></msub>",
       "</math>"},
      {"speech crossouts", ConvertSpeechToQvf, "", "crossout ", "x", "", ""},
      {"speech subscripts", ConvertSpeechToQvf, "", "x sub ", "y", "", ""},
      {"LaTeX subscripts", latex, "$", "x_{", "y", "}", "$"},
      {"LaTeX roots", latex, "$", "\\sqrt{", "x", "}", "$"},
  };
  const std::string deeper = "The equation nests deeper than " + std::to_string(qv::kMaxNestingDepth) + " levels";
  for (const Shape& s : shapes) {
    int taken = 0, refused = 0;
    for (int n = qv::kMaxNestingDepth / 2 - 4; n <= qv::kMaxNestingDepth / 2 + 4; ++n) {
      const std::string text = s.before + Repeat(s.open, n) + s.inner + Repeat(s.close, n) + s.after;
      CMlImportOptions o;
      std::string qvf;
      if (s.convert(text, &qvf, &o)) {
        ++taken;
        EXPECT_FALSE(AsDocumentQvf(qvf).empty()) << s.what << " x" << n << ": the model refuses what the reader gave";
      } else {
        ++refused;
        EXPECT_EQ(CMlError::GetInstance()->GetMessage().rfind(deeper, 0), 0u)
            << s.what << " x" << n << ": " << CMlError::GetInstance()->GetMessage();
      }
    }
    EXPECT_GT(taken, 0) << s.what;
    EXPECT_GT(refused, 0) << s.what;
  }
}

// The dialect's reader stops at the model's node limit too, and before it
// builds what a long token would make: a megabyte of letters took 300 MB
// and a 50 MB control word ran past 9 GB before the model refused them.
TEST(ReadingLimits, PlainTexStopsAtTheModelsSize) {
  constexpr int64_t kLimit = 1000;
  qv::set_max_qvf_nodes(kLimit);
  struct Restore {
    ~Restore() { qv::set_max_qvf_nodes(qv::kDefaultMaxQvfNodes); }
  } restore;
  const std::string more = "The equation would hold more than 1000 elements";
  struct Case {
    const char* what;
    std::string text;
  } cases[] = {
      {"a run of letters", "$$" + Repeat("x", 2000) + "$$"},
      {"a control word", "$$\\" + Repeat("a", 2000) + " $$"},
      {"alignment marks", "$$" + Repeat("&", 2000) + "$$"},
      {"short spaces", "$$" + Repeat("\\,", 2000) + "$$"},
      // Templates are counted as they are made.
      {"fractions", "$$" + Repeat("\\frac{}{}", 300) + "$$"},
      // An accent counts the box it hangs in, as the model's read does.
      {"primes", "$$" + Repeat("x'", 400) + "$$"},
  };
  for (const Case& c : cases) {
    CMlError::GetInstance()->Clear();
    std::string qvf;
    EXPECT_FALSE(PlainTexToQvf(c.text, &qvf)) << c.what;
    EXPECT_EQ(CMlError::GetInstance()->GetCode(), kMlMemoryError) << c.what;
    EXPECT_EQ(CMlError::GetInstance()->GetMessage().rfind(more, 0), 0u) << c.what << ": " << CMlError::GetInstance()->GetMessage();
    // The dialect's reader says where in the text.
    EXPECT_NE(CMlError::GetInstance()->GetMessage().find("(at byte "), std::string::npos) << c.what;
  }
  // Within the limit the dialect reads, and the model takes what it gives.
  for (const std::string& text : {"$$" + Repeat("x", 900) + "$$", "$$" + Repeat("x'", 300) + "$$"}) {
    std::string qvf;
    ASSERT_TRUE(PlainTexToQvf(text, &qvf)) << CMlError::GetInstance()->GetWhere();
    EXPECT_FALSE(AsDocumentQvf(qvf).empty()) << text.substr(0, 20);
  }
  // A word the LaTeX reader keeps as one element is a run of characters in
  // the model: the model's count decides.
  CMlImportOptions o;
  std::string qvf;
  EXPECT_FALSE(latex("$\\" + Repeat("a", 2000) + "$", &qvf, &o));
  EXPECT_EQ(CMlError::GetInstance()->GetMessage().rfind(more, 0), 0u) << CMlError::GetInstance()->GetMessage();
  ASSERT_TRUE(latex("$\\" + Repeat("a", 500) + "$", &qvf, &o));
  EXPECT_FALSE(AsDocumentQvf(qvf).empty());
}

// What the dialect's reader holds while it refuses a text beyond the
// model's size stays within twenty times the text and 100 MB, read alone
// or behind the LaTeX reader's hand-over of "$$": it is refused from its
// tokens, before their nodes exist.
TEST(ReadingLimits, PlainTexRefusesLongTextsInLittleMemory) {
  struct Case {
    std::string body;
    bool latex_reads;  // what the LaTeX reader makes of it after the dialect refused it
  } cases[] = {
      {Repeat("x", 1 << 20), false},
      {"\\" + Repeat("a", 8 << 20) + " ", false},
      {Repeat("&", 1 << 20), true},  // alignment marks LaTeX ignores outside arrays
  };
  for (const Case& c : cases) {
    const std::string text = "$$" + c.body + "$$";
    // ru_maxrss is in KiB.
    const long bound_kib = static_cast<long>(20 * text.size() / 1024) + 100 * 1024;
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    std::string qvf;
    EXPECT_FALSE(PlainTexToQvf(text, &qvf)) << c.body.substr(0, 10);
    bool plain = false;
    CMlImportOptions o;
    EXPECT_EQ(ConvertLatexOrPlainTexToQvf(text, &o, &qvf, &plain), c.latex_reads) << c.body.substr(0, 10);
    EXPECT_FALSE(plain);
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, bound_kib) << c.body.substr(0, 10);
  }
}

// Whether a "$$" segment is the writer's or LaTeX is told in one pass over
// it before either reader reads it, also where the one word the dialect
// lacks comes last after the writer's mark.
TEST(ReadingLimits, DoubleDollarSegmentsAreToldApartInOnePass) {
  struct Case {
    const char* what;
    const char* first;
    const char* last;
    bool dialect;
  } cases[] = {{"the writer's text", "\\relax", "", true},
               {"LaTeX's word last", "\\relax", "\\mathrm{d}x", false},
               {"the dialect's words without the mark", "", "", false}};
  for (const Case& c : cases) {
    bool ok = true;
    const auto convert = [&](size_t n) {
      CMlImportOptions o;
      std::string qvf, handed;
      bool plain = false;
      const std::string text =
          "$$" + std::string(c.first) + Repeat("\\alpha+\\sin x^{2}", static_cast<int>(n)) + c.last + "$$";
      ok = ConvertLatexToQvf(text, &qvf, &o, &plain, &handed) && plain == c.dialect && ok;
    };
    EXPECT_LT(qvtest::GrowthAtTenTimes(convert, 200, c.what), qvtest::kLinearGrowthBound);
    EXPECT_TRUE(ok) << c.what;
  }
}

// Every colour and font a text names is looked up in the settings it adds
// to: ten times the colours or fonts cost about ten times as much, not a
// hundred (a paste of a few thousand colours took minutes).
TEST(ReadingLimits, ManyColoursAndFontsCostTimeInProportion) {
  struct Case {
    const char* what;
    std::function<bool(int)> convert;
  } cases[] = {
      {"LaTeX colours",
       [](int n) {
         CMlImportOptions o;
         std::string qvf, handed;
         bool plain = false;
         const bool ok = ConvertLatexToQvf(ColouredLatex(n), &qvf, &o, &plain, &handed);
         // Each colour, the default colour and white (the reader adds it).
         size_t lines = 0;
         for (size_t at = qvf.find("\\CLR("); at != std::string::npos; at = qvf.find("\\CLR(", at + 1)) ++lines;
         return ok && lines == static_cast<size_t>(n) + 2;
       }},
      {"MathML fonts",
       [](int n) {
         CMlImportOptions o;
         std::string qvf;
         const bool ok = ConvertMathMLToQvf(FontedMathML(n), &qvf, &o);
         return ok && qvf.find("\\FONT(" + std::to_string(n - 1) + ",F" + std::to_string(n - 1) + ")") !=
                          std::string::npos;
       }},
  };
  for (const Case& c : cases) {
    bool ok = true;
    EXPECT_LT(qvtest::GrowthAtTenTimes([&](size_t n) { ok = c.convert(int(n)) && ok; }, 250, c.what),
              qvtest::kLinearGrowthBound);
    EXPECT_TRUE(ok) << c.what << ": a colour or font is missing from the settings";
  }
}
