/*
 * Exercises the conversion of QVF text to MathML from the outside: texts go through
 * ConvertQvfToMathML with chosen export options, and the output is compared with stored or literal
 * text or queried by XPath. Bare math and whole XHTML pages go to different validators. Two static
 * or member helpers of CMlQvf, the entity fix-up and the cut to the math element, are called
 * directly. The error and warning collectors outlive a call and belong to a thread, so they are
 * read on the thread that converted and before its next conversion.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>
#include <thread>
#include <utility>

#include "convert/model/mlerror.h"
#include "convert/qvf/mlconvert.h"
#include "convert/qvf/qvfmathml.h"
#include "qvf_helpers.h"
#include "tests/read_all.h"

namespace {

// One conversion to compare: name picks the expected text and labels failures, content is the body
// handed to MakeQvf, and the rest are copied into the export options. The page flag also decides
// which validator sees the output.
struct GoldenCase {
  const char* name;
  const char* content;
  int namespace_mode;
  int entity_mode;
  bool content_markup;
  bool page;
  bool pretty;
};

// Characters, symbols, spaces, struts, alignment points and multi-line boxes.
const char* const kMixed =
    "\\B{\\C(x)\\S(187)\\C[,,,,,,,6,1](2)\\SP(13)\\S(57)\\C(sin)\\MSH(3)\\C(y)\\u(233)\\C(a&b)\\S(105)\\C[,,,33](R)}";
// Two lines with one & each, both just ahead of symbol 187, so the alignment points of the lines
// correspond.
const char* const kLines = "\\M(1,0){\\B{\\C(x)&\\S(187)\\C(1)}\\B{\\C(y)&\\S(187)\\C(22)}}";

// Each row needs a name of its own, because besides the output the name is all that Golden
// receives.
const GoldenCase kCases[] = {
    {"mixed_ns0.xml", kMixed, 0, 0, false, false, false},
    {"mixed_ns1.xml", kMixed, 1, 1, false, false, false},
    {"mixed_ns2.xml", kMixed, 2, 2, false, false, false},
    {"mixed_content.xml", kMixed, 2, 0, true, false, false},
    {"lines_ns0.xml", kLines, 0, 0, false, false, false},
    {"lines_pretty.xml", kLines, 2, 1, false, false, true},
    {"mixed_page.xhtml", kMixed, 0, 0, false, true, false},
    {"lines_page_ns1.xhtml", kLines, 1, 0, false, true, false},
};

}  // namespace

TEST(QvfMathML, GoldenOutputsAreExactAndValid) {
  // Entity names outside the MathML 2 set are not in its DTD: validity is
  // checked on the numeric and namespace-correct forms, all in one run of
  // the validator.
  std::vector<std::string> names, mathml;
  for (const GoldenCase& c : kCases) {
    CMlMathMLExportOptions o;
    o.namespace_mode = static_cast<short>(c.namespace_mode);
    o.entity_mode = static_cast<short>(c.entity_mode);
    o.content_markup = c.content_markup;
    o.html_page = c.page;
    o.pretty_print = c.pretty;
    std::string out;
    // A failed conversion ends the whole test here, so neither the later cases nor the shared
    // validator run below are reached.
    ASSERT_TRUE(ConvertQvfToMathML(MakeQvf(c.content), &out, &o)) << c.name << ": " << CMlError::GetInstance()->GetWhere();
    EXPECT_EQ(out, Golden(c.name, out)) << c.name;
    std::string why;
    if (c.page) {
      EXPECT_TRUE(ValidXhtmlPage(out, &why)) << c.name << "\n" << why;
    } else {
      // Names and outputs are pushed together, which keeps problems[i] below matched to names[i];
      // pages take part in neither list.
      names.push_back(c.name);
      mathml.push_back(out);
    }
  }
  const std::vector<std::string> problems = MathMLProblems(mathml, std::vector<bool>(mathml.size(), false));
  for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(problems[i], "") << names[i];
}

TEST(QvfMathML, AnnotationsAndCommentsKeepTheirText) {
  CMlMathMLExportOptions o;
  o.namespace_mode = 2;
  std::string out;
  // XML allows neither "--" inside a comment nor a "-" right before its end, so "---" becomes "- -
  // -" and the last hyphen is followed by a space. In the annotations each & is escaped as it
  // stands: "&amp;" becomes "&amp;amp;", with no entity fix-up, so a reader of the XML gets the
  // source text back.
  ASSERT_TRUE(ConvertQvfToMathML(MakeQvf("\\B{\\C(&)}"), &out, &o, "made by --- a test-",
                                 "\\C(&#x41;) annotation encoding=\"x\" &amp;", "a<b & c"));
  EXPECT_EQ(out,
            "<!-- made by - - - a test- -->\n"
            "<math xmlns=\"http://www.w3.org/1998/Math/MathML\"><semantics><mstyle mathsize=\"12.0pt\"><mi>&amp;</mi>"
            "</mstyle><annotation encoding=\"Quillvane\">\\C(&amp;#x41;) annotation encoding=\"x\" &amp;amp;</annotation>"
            "<annotation encoding=\"TeX\">a&lt;b &amp; c</annotation></semantics></math>");
  std::string why;
  EXPECT_TRUE(ValidMathML(out, &why)) << why;  // the comment is well-formed too
  o.html_page = 1;
  ASSERT_TRUE(ConvertQvfToMathML(MakeQvf("\\B{\\C(x)}"), &out, &o, "--"));
  EXPECT_NE(out.find("<!-- - - -->"), std::string::npos);
  EXPECT_TRUE(ValidXhtmlPage(out, &why)) << why;
}

TEST(QvfMathML, PageMathIsInTheMathMLNamespaceInEveryMode) {
  for (short mode : {0, 1, 2}) {
    CMlMathMLExportOptions o;
    o.namespace_mode = mode;
    o.html_page = 1;
    std::string out;
    ASSERT_TRUE(ConvertQvfToMathML(MakeQvf("\\B{\\C(x)}"), &out, &o));
    // Matching on local-name() finds the element whether or not the mode writes a prefix; the
    // namespace is then checked by itself.
    EXPECT_EQ(XPathValue(out, "namespace-uri(//*[local-name()=\"math\"])"), "http://www.w3.org/1998/Math/MathML")
        << "mode " << mode;
    EXPECT_EQ(XPathValue(out, "namespace-uri(//*[local-name()=\"mi\"])"), "http://www.w3.org/1998/Math/MathML")
        << "mode " << mode;
  }
}

TEST(QvfMathML, BothSettingsKeywordFormsReadUnderEitherOption) {
  // The same document saved with the long and with the compact keywords.
  auto slurp = [](const std::string& name) { return qvtest::read_all(std::string(QV_TEST_DATA) + "/qvf/" + name); };
  // Two files times two compact values make four outputs; each is held against outs[0], so the
  // first comparison is with itself.
  std::string outs[4];
  int i = 0;
  for (const char* file : {"settings_long.qvf", "settings_compact.qvf"}) {
    std::string qvf = slurp(file);
    ASSERT_FALSE(qvf.empty()) << file;
    for (short compact : {0, 1}) {
      CMlMathMLExportOptions o;
      o.compact = compact;
      ASSERT_TRUE(ConvertQvfToMathML(qvf, &outs[i], &o)) << file << " " << compact << ": "
                                                          << CMlError::GetInstance()->GetWhere();
      EXPECT_EQ(outs[i], outs[0]) << file << " " << compact;
      ++i;
    }
  }
  std::string why;
  EXPECT_TRUE(ValidMathML(outs[0], &why)) << why;
  // The settings were read, not defaulted: the colour of style 0's run.
  EXPECT_NE(outs[0].find("mathsize=\"10.5pt\""), std::string::npos) << outs[0];
}

TEST(QvfMathML, EntityFixUpsAndCutting) {
  // What was replaced is not scanned again: "&amp;amp;" gives "&amp;" and does not shrink further
  // to "&".
  EXPECT_EQ(CMlQvf::FixEntityText("&amp;amp; &amp;#x41; &amp;alpha;"), "&amp; &#x41; &alpha;");
  // One pass gives what "&amp;#x" -> "&#x" and then "&amp;" -> "&" give.
  auto two_passes = [](std::string s) {
    // The order of the pairs matters. In "&amp;amp;#x41;" the first pass finds nothing and the
    // second gives "&amp;#x41;"; the other way round, the later pass would turn that into
    // "&#x41;".
    for (const auto& [from, to] : {std::pair<std::string, std::string>{"&amp;#x", "&#x"}, {"&amp;", "&"}}) {
      std::string r;
      size_t i = 0, k;
      while ((k = s.find(from, i)) != std::string::npos) {
        r.append(s, i, k - i);
        r += to;
        i = k + from.size();
      }
      // Appends what follows the last match; with no match i is still 0 and s stays as it was.
      s = r + s.substr(i);
    }
    return s;
  };
  // The fixed seed gives the same texts on each run, so a failure can be repeated.
  std::mt19937 rng(3);
  for (int n = 0; n < 2000; ++n) {
    std::string s;
    // Up to 23 characters drawn only from the seven of "&amp;#x", which makes whole, broken and
    // adjoining matches far likelier than a wide alphabet would. The empty text can occur too.
    for (size_t len = rng() % 24; len > 0; --len) s += "&amp;#x"[rng() % 7];
    EXPECT_EQ(CMlQvf::FixEntityText(s), two_passes(s)) << s;
  }
  CMlMathMLExportOptions o;
  o.namespace_mode = 1;
  CMlQvf q(&o, "", "", "");
  EXPECT_EQ(q.CutToMathElement("<root><m:math a=\"1\">x</m:math></root>"), "<m:math a=\"1\">x</m:math>");
  // Without an end tag the text from the start tag on is kept to its end.
  EXPECT_EQ(q.CutToMathElement("<m:math>x"), "<m:math>x");
}

TEST(QvfMathML, WarningCommentsAndUnsupportedCommands) {
  CMlMathMLExportOptions o;
  o.warning_comment = 1;
  std::string out;
  ClearMlCollectors();
  // The unknown command leaves only its comment, while the unsupported symbol leaves a comment and
  // a "?" operator. The collector's text also holds "\box" after the symbol's number, which the
  // comment does not.
  ASSERT_TRUE(ConvertQvfToMathML(MakeQvf("\\B{\\V(3)\\S(105)}"), &out, &o));
  EXPECT_EQ(out,
            "<math><semantics><mstyle mathsize=\"12.0pt\"><!--The QVF command is not supported. Ignored. : \\V-->"
            "<!--The Symbol is not supported. Converted to '?' : 105--><mo>&#x003F;</mo></mstyle></semantics></math>");
  EXPECT_EQ(CMlWarning::GetInstance()->GetText(),
            "The QVF command is not supported. Ignored. : \\V\nThe Symbol is not supported. Converted to '?' : 105 \\box\n");
}

TEST(QvfMathML, EntryPointClearsCollectorsAndReportsFailures) {
  // Planted so that the next conversion has something to clear; a success must leave no error or
  // warning from before.
  SetError(9, "stale");
  AddWarning("stale", "");
  CMlMathMLExportOptions o;
  std::string out = "unchanged";
  EXPECT_TRUE(ConvertQvfToMathML(MakeQvf("\\B{\\C(x)}"), &out, &o));
  EXPECT_EQ(CMlError::GetInstance()->GetCode(), kMlNoError);
  EXPECT_EQ(CMlWarning::GetInstance()->GetText(), "");
  // Set again because the successful call wrote to out. The next failure comes while MathML is
  // being generated, after reading, and even then the caller's string must stay untouched.
  out = "unchanged";
  EXPECT_FALSE(ConvertQvfToMathML(MakeQvf("\\B{\\SP(40)}"), &out, &o));
  EXPECT_EQ(out, "unchanged");
  EXPECT_EQ(CMlError::GetInstance()->GetWhere(), "CMlSpace::GenerateMathML");
}

// A paste converts on a thread of its own while the window converts too:
// each thread's conversion reports to its own collectors.
TEST(QvfMathML, EachThreadReadsItsOwnCollectors) {
  // Planted before the other thread starts: its failing conversion must neither clear nor replace
  // this error, while the later conversion on this thread must clear it.
  SetError(9, "this thread");
  std::thread other([] {
    CMlMathMLExportOptions o;
    std::string out;
    EXPECT_FALSE(ConvertQvfToMathML(MakeQvf("\\B{\\SP(40)}"), &out, &o));
    EXPECT_EQ(CMlError::GetInstance()->GetWhere(), "CMlSpace::GenerateMathML");
  });
  other.join();
  EXPECT_EQ(CMlError::GetInstance()->GetWhere(), "this thread");
  CMlMathMLExportOptions o;
  std::string out;
  EXPECT_TRUE(ConvertQvfToMathML(MakeQvf("\\B{\\C(x)}"), &out, &o));
  EXPECT_EQ(CMlError::GetInstance()->GetCode(), kMlNoError);
}

// A letter or digit the code page lacks, kept by its code point, is an
// identifier or a number as one of the code page is: as an operator every
// renderer would space it and read it as a sign. A sign without a symbol
// stays an operator.
TEST(QvfMathML, LettersAndDigitsBeyondTheCodePageAreIdentifiersAndNumbers) {
  CMlMathMLExportOptions o;
  std::string out;
  ASSERT_TRUE(ConvertQvfToMathML(MakeQvf("\\B{\\C(x)\\u(464)\\u(1078)\\u(1633)\\u(8253)\\u(233)}"), &out, &o));
  // Code points are decimal in the QVF text and hexadecimal in the output: 464 is 1d0, 1633 is
  // 661. Each token is searched for separately, so their order is not checked.
  for (const char* token : {"<mi>&#x1d0;</mi>", "<mi>&#x436;</mi>", "<mn>&#x661;</mn>", "<mo>&#x203d;</mo>",
                            "<mi>&#xe9;</mi>"})
    EXPECT_NE(out.find(token), std::string::npos) << token << " in " << out;
}
