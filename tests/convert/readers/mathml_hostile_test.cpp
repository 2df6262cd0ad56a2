// MathML from outside that tries to make the reader fetch, open, expand,
// nest or copy without bound: each ends in a clear error or a read in time
// linear in the text, and nothing is fetched or opened.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <fstream>
#include <string>

#include "convert/model/mlerror.h"
#include "convert/readers/mathml/mathmlconvert.h"
#include "mathml_helpers.h"
#include "readers_helpers.h"
#include "tests/scaling.h"

namespace {

std::string Repeat(const std::string& s, int n) {
  std::string r;
  r.reserve(s.size() * static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) r += s;
  return r;
}

}  // namespace

TEST(MathMLHostile, OutsideEntitiesAndDtdsAreNeverRead) {
  const std::string secret = std::string(QV_TEST_OUT) + "/mathml_secret.txt";
  std::ofstream(secret) << "SECRET";
  struct Case {
    const char* name;
    std::string text;
  } cases[] = {
      {"file entity", "<!DOCTYPE math [<!ENTITY s SYSTEM \"file://" + secret + "\">]><math><mi>&s;</mi></math>"},
      {"network entity", "<!DOCTYPE math [<!ENTITY s SYSTEM \"http://192.0.2.1/s\">]><math><mi>&s;</mi></math>"},
      {"network DTD with a named entity", "<!DOCTYPE math SYSTEM \"http://192.0.2.1/evil.dtd\"><math>&alpha;</math>"},
      {"file DTD", "<!DOCTYPE math SYSTEM \"file://" + secret + "\"><math><mi>x</mi></math>"},
      {"parameter entity", "<!DOCTYPE math [<!ENTITY % p SYSTEM \"http://192.0.2.1/p\"> %p;]><math/>"},
  };
  // Refused by the entity resolver before anything is fetched, so nothing
  // waits for a network.
  for (const Case& c : cases) {
    MathMLRead r = ReadMathMLText(c.text);
    EXPECT_FALSE(r.ok) << c.name;
    EXPECT_EQ(r.error, kMlParseError) << c.name;
    EXPECT_EQ(r.place, "CMlXMLDocument::CreateByXML") << c.name;
    EXPECT_EQ(r.message, "The XML text asks for a file or address outside itself, which the program does not read")
        << c.name;
    EXPECT_EQ(r.tree.find("SECRET"), std::string::npos) << c.name;
    // A refusal: the text is MathML no other reader may take.
    EXPECT_TRUE(CMlError::GetInstance()->IsRefusal()) << c.name;
  }
  // With the DTD's path ignored, the page's own DOCTYPE is replaced and
  // its internal subset kept: the entity is refused as before, and a page
  // that declares entities of its own still reads them.
  CMlImportOptions ignore;
  ignore.ignore_dtd_path = 1;
  MathMLRead r = ReadMathMLText(cases[0].text, ignore);
  EXPECT_EQ(r.message, "The XML text asks for a file or address outside itself, which the program does not read");
  r = ReadMathMLText("<!DOCTYPE math PUBLIC \"-//W3C//DTD MathML 2.0//EN\" \"x.dtd\" [<!ENTITY ex \"y\">]>"
                     "<math><mi>&ex;</mi></math>",
                     ignore);
  EXPECT_TRUE(r.ok) << r.place;
  EXPECT_NE(r.content.find("\\C(y)"), std::string::npos) << r.content;
  std::remove(secret.c_str());
}

TEST(MathMLHostile, BombsAndDepthEndInAClearError) {
  std::string laughs = "<!DOCTYPE math [<!ENTITY a \"aaaaaaaaaa\">";
  for (char c = 'b'; c <= 'j'; ++c)
    laughs += std::string("<!ENTITY ") + c + " \"" + Repeat(std::string("&") + static_cast<char>(c - 1) + ";", 10) + "\">";
  laughs += "]><math><mi>&j;</mi></math>";
  // The message names the limit, and the place in the text where the
  // XML layer knows it.
  struct Case {
    const char* name;
    std::string text;
    int error;
    const char* place;
    const char* message_start;
  } cases[] = {
      {"billion laughs", laughs, kMlParseError, "CMlXMLDocument::CreateByXML",
       "The XML text expands to more than 33554432 bytes, the most the program reads (at line 1, byte "},
      // The parser's time grows with the square of the depth: 100,000
      // levels are refused before it sees them.
      {"100,000 nested rows", "<math>" + Repeat("<mrow>", 100000) + Repeat("</mrow>", 100000) + "</math>",
       kMlIllegalMathML, "CMlMathML::ReadMathML",
       "The MathML elements nest deeper than 1000 levels, the deepest the program reads (at line 1, byte 6000)"},
      // An operator reads the element after it as its operand, one reading
      // deeper than the text's nesting: the reader's own depth is bounded too.
      {"600 levels of sums over rows",
       "<math>" + Repeat("<mrow><mo>&#x2211;</mo>", 600) + "<mi>x</mi>" + Repeat("</mrow>", 600) + "</math>",
       kMlIllegalMathML, "CMlMathML::ReadElement", "The equation nests deeper than 1000 levels, the deepest the program reads"},
  };
  for (const Case& c : cases) {
    MathMLRead r = ReadMathMLText(c.text);
    EXPECT_FALSE(r.ok) << c.name;
    EXPECT_EQ(r.error, c.error) << c.name;
    EXPECT_EQ(r.place, c.place) << c.name;
    EXPECT_EQ(r.message.rfind(c.message_start, 0), 0u) << c.name << ": " << r.message;
    EXPECT_TRUE(CMlError::GetInstance()->IsRefusal()) << c.name;
  }
  // A text that is no XML is no refusal: it may be another reader's.
  EXPECT_FALSE(ReadMathMLText("<math><mi>x</mi>").ok);
  EXPECT_FALSE(CMlError::GetInstance()->IsRefusal());
  // Deep rows are refused by the linear pre-scan, before the parser, whose
  // time grows with the square of the depth, sees them.
  const auto nested = [](std::size_t levels) {
    EXPECT_FALSE(ReadMathMLText("<math>" + Repeat("<mrow>", int(levels)) + Repeat("</mrow>", int(levels)) + "</math>").ok);
  };
  EXPECT_LT(qvtest::GrowthAtTenTimes(nested, 5000, "nested rows"), qvtest::kLinearGrowthBound);
  // A thousand levels are within the bound and read.
  MathMLRead deep = ReadMathMLText("<math>" + Repeat("<mrow>", 998) + "<mi>x</mi>" + Repeat("</mrow>", 998) + "</math>");
  EXPECT_TRUE(deep.ok) << deep.place;
}

TEST(MathMLHostile, LongTextIsReadWhole) {
  // Text in one mtext is one character run, read in linear time (a quarter
  // of a million characters: a run is a node a character in the model,
  // which takes 300,000).
  const std::string text(1 << 18, 'a');
  MathMLRead r = ReadMathMLText("<math><mtext>" + text + "b</mtext></math>");
  ASSERT_TRUE(r.ok) << r.place;
  EXPECT_EQ(r.tree.size(), text.size() + 14);  // Character "a...b" and a line end
  EXPECT_NE(r.content.find(text + "b)"), std::string::npos);
  const auto read = [](std::size_t n) {
    EXPECT_TRUE(ReadMathMLText("<math><mtext>" + std::string(n, 'a') + "</mtext></math>").ok);
  };
  EXPECT_LT(qvtest::GrowthAtTenTimes(read, 20000, "one long text"), qvtest::kLinearGrowthBound);
}

// A size the model cannot take as written (an exponent, a value beyond the
// float range) goes into the QVF text as the model reads it: plain decimals,
// the range's end for a size beyond it.
TEST(MathMLHostile, SizesBeyondTheModelsRangeBecomeSizesItReads) {
  struct Case {
    std::string size;
    const char* kept;  // the size as the model writes it back
  } cases[] = {
      {"2147483648pt", "2147483648"},
      {"0.0000001pt", "0.0000001"},
      {"1" + std::string(400, '0') + "pt", "340282346638528859811704183484516925440"},
  };
  for (const Case& c : cases) {
    std::string qvf;
    CMlImportOptions options;
    ASSERT_TRUE(ConvertMathMLToQvf(Math("<mi mathsize=\"" + c.size + "\">x</mi>"), &qvf, &options)) << c.size;
    const std::string document = AsDocumentQvf(qvf);
    ASSERT_FALSE(document.empty()) << c.size << ": the model refuses " << qvf;
    EXPECT_NE(document.find(std::string("\\C[,,,,,,") + c.kept + ","), std::string::npos) << c.size << ": " << document;
  }
}
