/*
 * Runs short QVF template strings through ConvertQvfToMathML and checks the MathML, the warnings
 * and the errors that come back. Each test wraps its content in an outer \B{...}, lets MakeQvf
 * build a complete text around it and converts that with a fresh or default options record. Errors
 * and warnings are not returned but left in the CMlError and CMlWarning singletons, so a test
 * reads them right after the conversion they belong to.
 */
#include <gtest/gtest.h>

#include "convert/model/mlerror.h"
#include "convert/qvf/mlconvert.h"
#include "qvf_fixture_helpers.h"
#include "qvf_helpers.h"

namespace {


}  // namespace

// Converts every fixture first and checks the collected results with a single MathMLProblems call
// afterwards.
TEST(QvfTemplates, EveryTypeGivesGoldenValidMathML) {
  std::vector<std::string> outs;
  // Filled in step with outs: entry i of both belongs to fixture i, and the last loop relies on
  // that to name the failing fixture.
  std::vector<bool> mathml3;
  for (size_t i = 0; i < kTemplateFixtureCount; ++i) {
    const QvfFixture& c = kTemplateFixtures[i];
    CMlMathMLExportOptions o;
    std::string out;
    // A failed conversion ends the test here. Going on would leave outs shorter than the fixture
    // table, and problems[i] would then be matched to the wrong fixture.
    ASSERT_TRUE(ConvertQvfToMathML(MakeQvf(std::string("\\B{") + c.content + "}"), &out, &o))
        << c.name << ": " << CMlError::GetInstance()->GetMessage() << " " << CMlError::GetInstance()->GetWhere();
    std::string golden = Golden(std::string("templates/") + c.name + ".xml", out + "\n");
    // Only an expectation, so a text that differs from its golden file still goes on to the MathML
    // check below.
    EXPECT_EQ(out + "\n", golden) << c.name;
    outs.push_back(out);
    mathml3.push_back(c.mathml3);
  }
  // Takes the whole batch and gives one string per output, in the same order; an empty string
  // means no problem was found.
  const std::vector<std::string> problems = MathMLProblems(outs, mathml3);
  for (size_t i = 0; i < kTemplateFixtureCount; ++i) EXPECT_EQ(problems[i], "") << kTemplateFixtures[i].name;
}

TEST(QvfTemplates, ContentMarkupAndEntityNames) {
  struct Case {
    const char* content;
    // The rows show the effect: with 0 the hat is written as the number &#x5e;, with 2 as the name
    // &Hat;. With 1 it depends on the character: &lfloor; and &int; are named, while &#x27e8; and
    // &#x222c; stay numbers.
    int entity_mode;
    bool content_markup;
    // A fragment searched for anywhere in the output, so it may stop in the middle of an element,
    // as the sum row does after its lowlimit.
    const char* want;
  } cases[] = {
      {"\\T(12, 0){\\B{\\C(x)}\\B{\\C(3)}\\V(0)}", 0, true,
       "<apply><root/><degree><cn>3</cn></degree><ci><mi mathvariant=\"italic\">x</mi></ci></apply>"},
      {"\\T(39){\\B{\\C(x)}\\B{\\C(i)}\\B{\\C(n)}\\L(450,1)}", 0, true,
       "<apply><sum/><lowlimit><ci><mi mathvariant=\"italic\">i</mi></ci></lowlimit>"},
      {"\\T(35){\\B{\\C(x)}\\L(86,1)}", 2, true, "<mrow><mo>&xcup;</mo>"},  // the n-ary union
      // The wide hat is the hat accent's character made to stretch, with no
      // operator spaces: the logical and over a base is that sign.
      {"\\T(53){\\B{\\C(x)}\\VS(523)}", 0, false, "<mo accent=\"true\" stretchy=\"true\">&#x5e;</mo></mover>"},
      {"\\T(53){\\B{\\C(x)}\\VS(523)}", 2, false, "<mo accent=\"true\" stretchy=\"true\">&Hat;</mo></mover>"},
      {"\\T(0,3){\\B{\\C(x)}\\V(11)\\V(12)}", 1, false, "<mfenced open=\"&lfloor;\" close=\"&rfloor;\">"},
      {"\\T(0,3){\\B{\\C(x)}\\V(9)\\V(10)}", 1, false, "<mfenced open=\"&#x27e8;\" close=\"&#x27e9;\">"},
      {"\\T(31){\\B{\\C(x)}\\B{\\C(a)}\\I(0,2)}", 1, false, "<mrow><msub><mo>&#x222c;</mo>"},
      {"\\T(30){\\B{\\C(x)}\\I(0,1)}", 1, false, "<mrow><mo>&int;</mo>"},
  };
  for (const Case& c : cases) {
    CMlMathMLExportOptions o;
    o.entity_mode = static_cast<short>(c.entity_mode);
    o.content_markup = c.content_markup;
    std::string out;
    ASSERT_TRUE(ConvertQvfToMathML(MakeQvf(std::string("\\B{") + c.content + "}"), &out, &o)) << c.content;
    EXPECT_NE(out.find(c.want), std::string::npos) << c.content << "\n" << out;
  }
}

// Templates that cannot be converted do not fail the conversion: it still returns true and reports
// them as warnings.
TEST(QvfTemplates, WarningsForTemplatesWithoutMathML) {
  CMlMathMLExportOptions o;
  std::string out;
  // (A subscript with nothing before it stands on an empty base.)
  ASSERT_TRUE(ConvertQvfToMathML(MakeQvf("\\B{\\T(63){\\B{}}\\T(51){\\B{}}&\\T(16){\\B{\\C(i)}}}"), &out, &o));
  // The warnings gather in one text, one line each, as message, " : " and place. The comparison is
  // exact, so it also shows that the subscript on an empty base adds no line.
  EXPECT_EQ(CMlWarning::GetInstance()->GetText(),
            "The center arrow is not converted : CMlQvf::ReadTemplate\n"
            "The QVF command is not supported. Ignored. : CMlQvf::ReadTemplate - Unknown Template\n");
}

// Each row must fail with both the given code and the given place, so an error raised by a
// different check than the intended one is noticed.
TEST(QvfTemplates, MalformedTemplatesGiveExactErrors) {
  struct Case {
    const char* content;
    int code;
    // Compared whole, including any suffix such as " - Matrix size". A Read place means the text
    // was refused while being read; a GenerateMathML place means it was read and refused only when
    // written, as with \I(0,4).
    const char* place;
  } cases[] = {
      {"\\T(0,3){\\B{\\C(x)}\\V(3)}", kMlIllegalQvf, "CMlQvf::ReadFence"},
      {"\\T(0,3){\\B{\\C(x)}\\V()\\V(4)}", kMlIllegalQvf, "CMlQvf::ReadFence"},
      {"\\T(6){\\B{\\C(x)}\\B{\\C(y)}}", kMlIllegalQvf, "CMlQvf::ReadFraction"},
      {"\\T(8){\\B{\\C(x)}}", kMlIllegalQvf, "CMlQvf::ReadFraction"},  // a missing denominator
      {"\\T(12){\\B{\\C(x)}}", kMlIllegalQvf, "CMlQvf::ReadRoot"},
      {"\\T(21){}", kMlIllegalQvf, "CMlQvf::ReadScript"},
      {"\\T(35){\\B{\\C(x)}\\V(450,1)}", kMlIllegalQvf, "CMlQvf::ReadSum"},
      {"\\T(35){\\B{\\C(x)}\\L(450)}", kMlIllegalQvf, "CMlQvf::ReadSum"},
      {"\\T(31){\\B{\\C(x)}\\B{\\C(a)}\\C(1)}", kMlIllegalQvf, "CMlQvf::ReadIntegral"},
      {"\\T(40){\\B{\\C(x)}\\V(30)}", kMlIllegalQvf, "CMlQvf::ReadLongArrow"},
      {"\\T(46){\\B{\\C(x)}\\I(23)}", kMlIllegalQvf, "CMlQvf::ReadUnderOver"},
      {"\\T(47,2,3){}", kMlIllegalQvf, "CMlQvf::ReadTemplate - Matrix size"},
      {"\\T(47,2,2,0,0){\\R(0,0){\\B{}\\B{}}\\R(0,0){\\B{}}}", kMlIllegalQvf, "CMlQvf::ReadMatrix"},
      {"\\T(47,2,2,0,0){\\R(0,0){\\B{}\\B{}}\\C(x)}", kMlIllegalQvf, "CMlQvf::ReadMatrix"},
      {"\\T(47,2,-1,0,0){}", kMlIllegalQvf, "CMlQvf::ReadMatrix"},
      {"\\T(47,0,1,0,0){\\R(0,0){}}", kMlIllegalQvf, "CMlQvf::ReadMatrix"},
      {"\\T(47,100000,100000,0,0){\\R(0,0){}}", kMlIllegalQvf, "CMlQvf::ReadMatrix"},  // never allocated
      {"\\T(47,2000000000,0,0,0){}", kMlIllegalQvf, "CMlQvf::ReadMatrix"},  // no cells, but a line entry per row
      {"\\T(47,1,1,0,0){\\HL(23,0)\\R(0,0){\\B{}}}", kMlIllegalQvf, "SetMatrixLine"},
      {"\\T(49){\\B{\\C(x)}\\A(2)}", kMlIllegalQvf, "CMlQvf::ReadAccent2"},
      {"\\T(53){\\B{\\C(x)}\\V(523)}", kMlIllegalQvf, "CMlQvf::ReadWide"},
      {"\\T(57){\\B{\\C(x)}\\V(38)}", kMlIllegalQvf, "CMlQvf::ReadTempBox"},
      {"\\T(58){}", kMlIllegalQvf, "CMlQvf::ReadSlot"},
      {"\\C(x)\\T(15){\\B{\\C(i)}}", kMlIllegalQvf, "CMlQvf::ReadMultiScript"},  // both scripts, one box
      {"\\T(46){\\B{\\C(x)}\\V(70)}", kMlIllegalQvf, "CMlUnderOver::GenerateMathML"},
      {"\\T(30){\\B{\\C(x)}\\I(0,4)}", kMlIllegalMathML, "CMlIntegral::GenerateMathML"},
      {"\\T(35){\\B{\\C(x)}\\L(9999,1)}", kMlIllegalQvf, "CMlSum::GenerateMathML"},
  };
  for (const Case& c : cases) {
    CMlMathMLExportOptions o;
    std::string out;
    // An expectation rather than an assertion, so one row that converts unexpectedly does not hide
    // the rows after it.
    EXPECT_FALSE(ConvertQvfToMathML(MakeQvf(std::string("\\B{") + c.content + "}"), &out, &o)) << c.content;
    EXPECT_EQ(CMlError::GetInstance()->GetCode(), c.code) << c.content;
    EXPECT_EQ(CMlError::GetInstance()->GetWhere(), c.place) << c.content;
  }
}

// The numbers after 47 begin with rows and columns, and each \R group holds one column. One row
// with no columns therefore needs no group at all, and the empty braces are legal here, unlike the
// negative column count among the malformed rows.
TEST(QvfTemplates, MatrixWithoutColumnsAndNoTokens) {
  CMlMathMLExportOptions o;
  std::string out;
  EXPECT_TRUE(ConvertQvfToMathML(MakeQvf("\\B{\\T(47,1,0,0,0){}}"), &out, &o));
  // With no cells the table is written as a single self-closed element, without even an empty row
  // inside.
  EXPECT_NE(out.find("<mtable rowlines=\"none\" columnlines=\"none\"/>"), std::string::npos) << out;
}
