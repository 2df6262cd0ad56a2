// What the MathML writer makes, the MathML reader reads back to the same
// MathML: QVF -> MathML -> QVF (as a document keeps it) -> MathML gives the
// first MathML again, and a further round changes nothing. The equation's
// own data rides along in the "Quillvane" annotation and comes back byte for
// byte.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "convert/model/mlerror.h"
#include "convert/model/mloptions.h"
#include "convert/qvf/mlconvert.h"
#include "convert/readers/mathml/mathmlconvert.h"
#include "core/blob.h"
#include "mathml_helpers.h"
#include "readers_helpers.h"
#include "platform/sixbit.h"
#include "tests/read_all.h"

namespace {

using qvtest::read_all;

// One round from MathML: read, keep as a document, write again. "" when a
// step fails.
std::string Round(const std::string& mathml, const CMlMathMLExportOptions& e, std::string* why) {
  CMlImportOptions o;
  std::string qvf, out;
  if (!ConvertMathMLToQvf(mathml, &qvf, &o)) {
    *why = "read: " + CMlError::GetInstance()->GetWhere();
    return "";
  }
  std::string document = AsDocumentQvf(qvf);
  if (document.empty()) {
    *why = "the model refuses " + qvf;
    return "";
  }
  if (!ConvertQvfToMathML(document, &out, &e)) *why = "write: " + CMlError::GetInstance()->GetWhere();
  return out;
}

// MathML written with the options `e`, and read back.
TextFormat MathML(const CMlMathMLExportOptions& e) {
  return {[e](const std::string& qvf, std::string* out) { return ConvertQvfToMathML(qvf, out, &e); },
          [](const std::string& mathml) {
            CMlImportOptions o;
            std::string qvf;
            return ConvertMathMLToQvf(mathml, &qvf, &o) ? AsDocumentQvf(qvf) : std::string();
          }};
}

// Templates whose MathML the reader's rules read as other templates: the
// braces with a label (3, 4: an over or under brace and a script), long
// division with a quotient (14: a table) and its variants (54, 55, 60: a
// frame the reader does not know), and the slots (58, 59: a style group).
const std::set<int> kLeftOut = {3, 4, 14, 54, 55, 58, 59, 60};

// The content block of MathML read as a document keeps it, on one line;
// "" when the read fails.
std::string ContentOf(const std::string& mathml) {
  CMlImportOptions o;
  std::string qvf;
  if (!ConvertMathMLToQvf(mathml, &qvf, &o)) return "";
  std::string document = AsDocumentQvf(qvf);
  std::erase(document, '\r');
  const std::size_t at = document.find("\\CONTENT");
  return at == std::string::npos ? "" : document.substr(at);
}

}  // namespace

TEST(MathMLRoundTrip, TemplateFixturesAreFixedPoints) {
  int rounds = 0;
  for (int t = 0; t < 64; ++t) {
    char name[64];
    std::snprintf(name, sizeof name, "/qvf/template_%02d.qvf", t);
    const std::string fixture = read_all(std::string(QV_TEST_DATA) + name);
    ASSERT_FALSE(fixture.empty()) << name;
    for (short ns = 0; ns < 3; ++ns)
      for (short entity = 0; entity < 3; ++entity)
        for (short content = 0; content < 2; ++content) {
          CMlMathMLExportOptions e;
          e.namespace_mode = ns;
          e.entity_mode = entity;
          e.content_markup = content;
          std::string first, why;
          ASSERT_TRUE(ConvertQvfToMathML(fixture, &first, &e)) << name;
          std::string second = Round(first, e, &why);
          ASSERT_FALSE(second.empty()) << name << " " << ns << entity << content << ": " << why;
          if (kLeftOut.count(t)) continue;
          EXPECT_EQ(second, first) << name << " namespace " << ns << " entities " << entity << " content " << content;
          EXPECT_EQ(Round(second, e, &why), second) << name << " " << ns << entity << content;
          ++rounds;
        }
  }
  EXPECT_EQ(rounds, (64 - static_cast<int>(kLeftOut.size())) * 18);
}

TEST(MathMLRoundTrip, DeepestQvfTheConverterReads) {
  // Fractions nested as deep as the converter's QVF reader takes them.
  auto nested = [](int depth) {
    std::string content = "\\C(x)";
    for (int i = 0; i < depth; ++i) content = "\\T(6){\\B{" + content + "}\\B{\\C(1)}\\V(23)}";
    std::string fixture = read_all(std::string(QV_TEST_DATA) + "/qvf/template_06.qvf");
    return fixture.substr(0, fixture.find("\\CONTENT")) + "\\CONTENT{\\B{" + content + "}}";
  };
  CMlMathMLExportOptions e;
  std::string mathml;
  int depth = 1;
  while (ConvertQvfToMathML(nested(depth + 1), &mathml, &e)) ++depth;
  ASSERT_GT(depth, 20);
  ASSERT_TRUE(ConvertQvfToMathML(nested(depth), &mathml, &e));
  std::string why;
  EXPECT_EQ(Round(mathml, e, &why), mathml) << why;
}

TEST(MathMLRoundTrip, OwnDataComesBackByteForByte) {
  const std::string qvf = read_all(std::string(QV_TEST_DATA) + "/qvf/template_12.qvf");
  std::size_t blob_length = 0;
  blob_holder* blob = compress_blob(qvf.data(), qvf.size(), &blob_length);
  ASSERT_NE(blob, nullptr);
  const std::string own = EncodeQvfText(std::string_view(reinterpret_cast<const char*>(blob->data), blob_length));
  free_blob(blob);
  for (short page : {0, 1}) {
    CMlMathMLExportOptions e;
    e.html_page = page;
    std::string mathml;
    ASSERT_TRUE(ConvertQvfToMathML(qvf, &mathml, &e, "a comment", own, "\\sqrt[n]{x}"));
    CMlImportOptions o;
    std::string comment, data, tex;
    ASSERT_TRUE(ConvertMathMLAnnotatedToQvf(mathml, &o, &comment, &data, &tex)) << mathml;
    EXPECT_EQ(tex, "\\sqrt[n]{x}");
    ASSERT_EQ(data, own);
    std::string packed = DecodeQvfText(data);
    std::size_t length = 0;
    blob_holder* back = decompress_blob(packed.data(), packed.size(), &length);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(back->data), qvf.size()), qvf);
    free_blob(back);
  }
}

TEST(MathMLRoundTrip, StyledSignsAndLettersComeBack) {
  struct Case {
    const char* content;
    const char* written;  // a piece of the first MathML
  } cases[] = {
      // A sign of the ASCII range reads back as the typed character, so it
      // is written as that character is.
      {"\\C(a)\\S(583)\\C(b)", "<mi>$</mi>"},
      {"\\C(a)\\S(282)\\C(b)\\S(410)", "<mo stretchy=\"false\">(</mo>"},
      {"\\C(a)\\S(677)\\S(187)\\C(b)", "<mo>:</mo><mo>&#x3d;</mo>"},
      // A sign in a script is at the script's size, which the script states.
      {"\\C(x)\\T(17){\\B{\\S(350)\\C(2)}}", "<mo largeop=\"false\">&#x2295;</mo>"},
      // An upright letter in a sized template stays upright.
      {"\\T(6){\\B{\\C[,,,,,,034,1,,](x)}\\B{\\C[,,,,,,034,1,,](y)}\\V[,,,,,,034,,,](23)}",
       "<mi mathvariant=\"normal\">y</mi>"},
      {"\\T(12,0){\\B{\\C[,,,,,0,011,1,,](y)}\\B{\\C(3)}\\V[,,,,,,011,,,](0)}", "<mi mathvariant=\"normal\">y</mi>"},
      // Lines as an integral's operand are its slot on their own.
      {"\\T(32,0){\\M(1,0){\\B{\\C(a)}\\B{}\\B{\\C(b)}}\\B{}\\B{}\\I(0,1)}", "<mtable><mtr>"},
      // A coloured italic letter beside an upright one stays italic.
      {"\\C[,,,,,,,4,128,](y)\\C[,,,,,,,1,128,](y)", "<mi mathvariant=\"italic\" mathcolor=\"#ff0000\">y</mi>"},
      // A Greek letter stays italic with a size or a colour.
      {"\\C(a)\\S[,,,,,,019,,,](197)", "<mi mathvariant=\"italic\" mathsize=\"19.0pt\">&#x3b3;</mi>"},
      {"\\C(a)\\S[,,,,,,,,128,](376)", "<mi mathvariant=\"italic\" mathcolor=\"#ff0000\">&#x3c0;</mi>"},
      // A colour around accents stays around them, the sign's colour too.
      {"\\A[,,,,,,,,128,](2,12){\\A[,,,,,,,,128,](2,12){\\S[,,,,,,,,128,](378)}}\\C(a)",
       "<mstyle mathcolor=\"#ff0000\"><mover><mover>"},
      // Content of a template coloured by its sign reads back coloured, at
      // the size in force, which it does not state again.
      {"\\C(a)\\T(38,0){\\B{\\A(2,12){\\C(7)}}\\B{}\\L[,,,,,,,,128,](145,1)}",
       "<mstyle mathcolor=\"#ff0000\"><mrow><munder>"},
      // A sign outside the character table (the ellipsis, read as text)
      // keeps the face, size and colour its token states.
      {"\\C(a)\\S[,,,,,,,2,,](561)", "<mi mathvariant=\"bold\">&#x2026;</mi>"},
      {"\\C(a)\\S[,,,,,,036,,,](246)", "<mi mathsize=\"36.0pt\">&#x2026;</mi>"},
      {"\\C(a)\\S[,,,,,,,,128,](246)", "<mi mathcolor=\"#ff0000\">&#x2026;</mi>"},
      // A Fraktur letter whose character is a symbol's too (the real and
      // imaginary parts) is written in its alphabet, and stays a letter.
      {"\\C[,,,35,,,,,,](R)\\S(319)\\T(17){\\B{\\C(2)}}", "<mi mathvariant=\"fraktur\">R</mi><msup>"},
      {"\\C[,,,35,,,,,,](IC)\\S(35)", "<mi mathvariant=\"fraktur\">I</mi><mo>&#x212d;</mo><mi>&#x211c;</mi>"},
      // A script after a run of signs stands on the last sign, as the
      // editor sets it: the signs before it stay out of its base.
      {"\\S(376,183)\\T(16){\\B{\\C(0)}}", "</mi><msub><mi mathvariant=\"italic\">&#x3f5;</mi><mn>0</mn></msub>"},
      // A blank at the end of a token is layout to a reader, which drops it:
      // blanks beside other characters are tokens of their own. Text is
      // text, as LaTeX's \\text.
      {"\\C(x)\\C[,,,7,,,,,,](a. It)", "<mtext>a. It</mtext>"},
      {"\\C[,,,7,,,,,,]( .)", "<mtext> </mtext><mtext>.</mtext>"},
      // A sign in a letter alphabet is the sign alone: a hyphen is text.
      {"\\C(a)\\C[,,,34,,,,,,](-)\\C(b)", "<mtext>-</mtext>"},
      // A cell aligned on its own says so, and reads back so.
      {"\\T(47,2,2,0,0){\\R(0,0){\\B{\\C(a)}\\B{\\C(c)}}\\R(0,0){\\B{\\C(b)}\\B{\\C(d)}}}",
       "<mtd columnalign=\"left\">"},
  };
  for (const Case& c : cases) {
    const RoundTrip r = RoundTripOf(MathML({}), QvfOfContent(c.content, "\\COLOR(128,Red,1.0,0.0,0.0,1.0)"));
    ASSERT_EQ(r.failed, "") << c.content;
    EXPECT_NE(r.first.find(c.written), std::string::npos) << c.content << "\n" << r.first;
    EXPECT_EQ(r.second, r.first) << c.content;
  }
}

// A colour read from MathML is written back as read, and stays so round
// after round: every byte value of every channel (a channel kept as b / 255
// with six decimals is a hair below b, which must round back to b).
// The square cup and the large square union (the circled signs and their
// large forms likewise) have one character: each says which it is, so that
// scripts on the sign, or its place at the start of a row, do not make it
// take what follows as its operand, and the large one alone does not read
// back as the sign. A large operator from another producer, unmarked, still
// reads as one.
TEST(MathMLRoundTrip, SignsThatShareALargeOperatorsCharacterStaySigns) {
  struct Case {
    const char* content;
    const char* written;  // a piece of the first MathML
    const char* back;     // a piece of the QVF read back
  } cases[] = {
      {"\\S(430)\\T(15){\\B{\\C(i)}\\B{\\C(n)}}\\C(x)", "<msubsup><mo largeop=\"false\">&#x2294;</mo>",
       "\\S(430)\\T(15)"},
      {"\\C(a)\\S(343)\\T(16){\\B{\\C(k)}}\\C(b)", "<mo largeop=\"false\">&#x2299;</mo>", "\\S(343)\\T(16)"},
      {"\\S(350)\\C(x)", "<mo largeop=\"false\">&#x2295;</mo>", "\\S(350)\\C(x)"},
      // The large operator as a character says so, and comes back as itself;
      // as a template it stays unmarked.
      {"\\C(a)\\S(88)\\C(b)", "<mo largeop=\"true\">&#x2295;</mo>", "\\C(a)\\S(88)\\C(b)"},
      // Opening a row (a script's), where the unmarked sign would be its
      // template taking what follows as its operand.
      {"\\T(17){\\B{\\S(88)\\C(2)}}\\C(x)", "<mo largeop=\"true\">&#x2295;</mo>", "\\T(17){\\B{\\S(88)\\C(2)}}"},
      {"\\T(37){\\B{\\C(x)}\\B{\\C(i)}\\B{\\C(n)}\\L(90,1)}", "<msubsup><mo>&#x2294;</mo>", "\\L(90,1)"},
      // A struck-through integral or sum sign with scripts is a decorated
      // sign, not the integral or sum taking what follows as its operand.
      {"\\C(p)\\A(4,1){\\S(423)}\\T(15){\\B{\\C(7)}\\B{}}\\C(a)",
       "<msubsup><menclose notation=\"horizontalstrike\"><mo>&#x222b;&#xfe00;</mo>", "\\T(15){\\B{\\C(7)}\\B{}}\\C(a)"},
      {"\\A(4,1){\\S(450)}\\T(16){\\B{\\C(k)}}\\C(x)", "<msub><menclose notation=\"horizontalstrike\"><mo>&#x2211;</mo>",
       "\\T(16){\\B{\\C(k)}}\\C(x)"},
      // Scripts in front of an accented run stand on the accented character
      // alone; the rest of the run follows the group, with the scripts after
      // the run on it.
      {"\\T(19){\\B{}}\\A(4,1){\\C(77)}\\C(apq)",
       "<mmultiscripts><menclose notation=\"horizontalstrike\"><mn>7</mn></menclose><mprescripts/>",
       "\\T(19){\\B{}}\\T(56){\\B{\\C(7)}"},
      {"\\T(18){\\B{\\C(i)}\\B{\\C(j)}}\\A(2,12){\\C(cx)}", "</mmultiscripts><mi", "(2,12){\\C(cx)}"},
      {"\\T(19){\\B{\\C(k)}}\\A(4,1){\\C(77)}\\T(17){\\B{\\C(2)}}\\C(a)",
       "</mmultiscripts><msup><mn>7</mn><mn>2</mn></msup>", "\\C(7)\\T(17){\\B{\\C(2)}}\\C(a)"},
      // A sum or integral sign typed as a character says it is no large
      // operator where a bare one would be the template: as a script's base
      // and opening a row. Inside a row it needs no mark.
      {"\\S(450)\\T(15){\\B{\\C(0)}\\B{\\C(1)}}\\C(a)", "<msubsup><mo largeop=\"false\">&#x2211;</mo>",
       "\\S(450)\\T(15){"},
      {"\\S(228)\\T(16){\\B{\\C(0)}}\\C(a)", "<msub><mo largeop=\"false\">&#x222b;</mo>", "\\S(228)\\T(16){"},
      {"\\T(24){\\B{\\S[,,,,,,,4,,](450)\\C(a)}\\B{\\C(i)}\\B{\\C(n)}}",
       "<mrow><mo largeop=\"false\" mathvariant=\"italic\">&#x2211;</mo>", "\\B{\\S[,,,,,,,4,,](450)\\C"},
      {"\\C(b)\\S(450)\\C(a)", "</mi><mo>&#x2211;</mo>", "\\C(b)\\S(450)\\C(a)"},
  };
  for (const Case& c : cases) {
    const RoundTrip r = RoundTripOf(MathML({}), QvfOfContent(c.content));
    ASSERT_EQ(r.failed, "") << c.content;
    EXPECT_NE(r.first.find(c.written), std::string::npos) << c.content << "\n" << r.first;
    EXPECT_NE(r.content_back.find(c.back), std::string::npos) << c.content << "\n" << r.content_back;
    EXPECT_EQ(r.second, r.first) << c.content;
  }
  CMlImportOptions o;
  std::string qvf;
  ASSERT_TRUE(ConvertMathMLToQvf("<math><msubsup><mo>&#x2294;</mo><mi>i</mi><mi>n</mi></msubsup><mi>x</mi></math>",
                                 &qvf, &o));
  EXPECT_NE(qvf.find("\\L(90,1)"), std::string::npos) << qvf;
}

// An integral sign that grows with its integrand is written stretchy and
// reads back as the stretchy sign of its kind and count, without the
// warning of the text formats that write it as a plain sign; a glyph sign
// stays a glyph.
TEST(MathMLRoundTrip, StretchyIntegralsComeBackStretchy) {
  struct Case {
    const char* content;
    const char* written;  // a piece of the first MathML
    const char* back;     // a piece of the QVF read back
  } cases[] = {
      {"\\T(30){\\B{\\C(x)}\\V(1,1)}", "<mo stretchy=\"true\">&#x222b;</mo>", "\\V(1,1)}"},
      {"\\T(32){\\B{\\C(f)}\\B{\\C(a)}\\B{\\C(b)}\\V(2,2)}", "<msubsup><mo stretchy=\"true\">&#x222f;</mo>",
       "\\V(2,2)}"},
      {"\\T(34){\\B{\\C(f)}\\B{\\C(a)}\\B{\\C(b)}\\V(1,3)}", "<munderover><mo stretchy=\"true\">&#x222d;</mo>",
       "\\V(1,3)}"},
      {"\\T(30){\\B{\\C(x)}\\I(0,1)}", "<mo>&#x222b;</mo>", "\\I(0,1)}"},
  };
  for (const Case& c : cases) {
    const std::string qvf = QvfOfContent(c.content);
    const RoundTrip r = RoundTripOf(MathML({}), qvf);
    ASSERT_EQ(r.failed, "") << c.content;
    EXPECT_NE(r.first.find(c.written), std::string::npos) << c.content << "\n" << r.first;
    EXPECT_NE(r.content_back.find(c.back), std::string::npos) << c.content << "\n" << r.content_back;
    EXPECT_EQ(r.second, r.first) << c.content;
    std::string out;
    CMlMathMLExportOptions e;
    ASSERT_TRUE(ConvertQvfToMathML(qvf, &out, &e));
    EXPECT_EQ(CMlWarning::GetInstance()->GetText(), "") << c.content;
  }
  // The speech of a stretchy sign says "integral" and warns once.
  std::string speech;
  CMlSpeechExportOptions so{};
  ASSERT_TRUE(ConvertQvfToSpeech(QvfOfContent(cases[0].content), &speech, &so));
  EXPECT_EQ(CMlWarning::GetInstance()->GetText(),
            "For better output : The stretchy integral is written as a plain integral sign\n");
}

// A script that is a template around one character (a bar over an empty
// slot) stays that template: read as the character alone, it became a bar
// under the base and the slot was lost.
TEST(MathMLRoundTrip, ATemplateAroundOneCharacterInAScriptStaysATemplate) {
  struct Case {
    const char* content;
    const char* back;  // a piece of the QVF read back
  } cases[] = {
      {"\\T(33,0){\\M(0,0){\\B{\\C(7)}\\B{}}\\B{\\T(46){\\B{}\\V(23)}}\\I(0,2)}", "\\T(46){\\B{}\\V(23)}"},
      {"\\T(41){\\B{\\T(46){\\M(0,0){\\B{}\\B{}}\\V(23)}}\\V(31)}", "\\T(46){"},
      {"\\T(22){\\B{\\C(x)}\\B{\\T(46){\\B{}\\V(23)}}}", "\\T(46){\\B{}\\V(23)}"},
      {"\\T(23){\\B{\\C(x)}\\B{\\T(46){\\B{}\\V(23)}}}", "\\T(46){\\B{}\\V(23)}"},
  };
  for (const Case& c : cases) {
    const RoundTrip r = RoundTripOf(MathML({}), QvfOfContent(c.content));
    ASSERT_EQ(r.failed, "") << c.content;
    EXPECT_NE(r.content_back.find(c.back), std::string::npos) << c.content << "\n" << r.content_back;
    EXPECT_EQ(r.second, r.first) << c.content;
  }
}

TEST(MathMLRoundTrip, EveryColourComesBackExactly) {
  for (int b = 0; b < 256; ++b) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "#%02x%02x%02x", b, 255 - b, (b * 7) % 256);
    std::string text = std::string("<math><mstyle mathcolor=\"") + hex + "\"><mi>x</mi></mstyle></math>";
    for (int round = 0; round < 3; ++round) {
      std::string why;
      text = Round(text, {}, &why);
      ASSERT_EQ(why, "") << hex;
      ASSERT_NE(text.find(std::string("mathcolor=\"") + hex + "\""), std::string::npos) << round << "\n" << text;
    }
  }
}

TEST(MathMLRoundTrip, ColumnsBesideOtherContentOpenAsMatrices) {
  // A table of one column beside other elements is a matrix: as lines it
  // would be an equation's lines inside a line, which no document holds.
  const char* const outside[] = {
      "<math><mi>x</mi><mo>=</mo><mtable><mtr><mtd><mn>1</mn></mtd></mtr><mtr><mtd><mn>2</mn></mtd></mtr></mtable></math>",
      "<math><mrow><mo>{</mo><mtable><mtr><mtd><mi>a</mi></mtd></mtr><mtr><mtd><mi>b</mi></mtd>"
      "</mtr></mtable></mrow><mi>c</mi></math>",
  };
  CMlMathMLExportOptions e;
  for (const char* mathml : outside) {
    CMlImportOptions o;
    std::string qvf, why;
    ASSERT_TRUE(ConvertMathMLToQvf(mathml, &qvf, &o)) << mathml;
    EXPECT_NE(qvf.find("\\T(47,2,1,"), std::string::npos) << qvf;
    EXPECT_EQ(qvf.find("\\M("), std::string::npos) << qvf;
    const std::string first = Round(mathml, e, &why);
    ASSERT_FALSE(first.empty()) << mathml << ": " << why;
    EXPECT_EQ(Round(first, e, &why), first) << mathml << " " << why;
  }
  // A matrix of one column that is the whole equation stays a matrix.
  const std::string qvf = QvfOfContent("\\T(47,2,1,0,1){\\R(1,0){\\B{\\C(a)}\\B{}}}");
  std::string first, why;
  ASSERT_TRUE(ConvertQvfToMathML(qvf, &first, &e));
  EXPECT_EQ(Round(first, e, &why), first) << why;
}

TEST(MathMLRoundTrip, LinesInOneSlotOfAFenceWithSeparatorsStayLines) {
  // A fence with separators writes each slot as a child of its own: the
  // lines in one of them stand alone in their slot.
  const std::string qvf = QvfOfContent("\\T(5,2){\\M(0,0){\\B{\\C(a)}\\B{\\C(b)}}\\B{\\C(c)}\\V(22)}");
  CMlMathMLExportOptions e;
  std::string first, why;
  ASSERT_TRUE(ConvertQvfToMathML(qvf, &first, &e));
  ASSERT_NE(first.find("separators"), std::string::npos) << first;
  CMlImportOptions o;
  std::string back;
  ASSERT_TRUE(ConvertMathMLToQvf(first, &back, &o)) << first;
  EXPECT_NE(back.find("\\M("), std::string::npos) << back;
  EXPECT_EQ(back.find("\\T(47,"), std::string::npos) << back;
  EXPECT_EQ(Round(first, e, &why), first) << why;
}

TEST(MathMLRoundTrip, OrdinarySymbolsAreIdentifiersAndOperatorsStayOperators) {
  // As "mo" a letter or other ordinary symbol gets an operator's space on
  // both sides in every renderer; the editor spaces it as a letter. A lone
  // Greek letter in "mi" is italic by itself: an upright one says
  // "normal", and reads back as the upright letter.
  struct Case {
    const char* content;
    const char* written;  // a piece of the first MathML
  } cases[] = {
      {"\\C(e)\\T(17){\\B{\\C(i)\\S(376)}}\\S(378)\\C(1)\\S(187)\\C(0)",
       "<mi mathvariant=\"italic\">i</mi><mi mathvariant=\"italic\">&#x3c0;</mi></mrow></msup><mo>&#x2b;</mo><mn>1</mn><mo>&#x3d;</mo>"},
      {"\\S(33)\\S[,,,,,,,1,,](376)\\S[,,,,,,,4,,](33)",
       "<mi mathvariant=\"normal\">&#x3a0;</mi><mi mathvariant=\"normal\">&#x3c0;</mi><mi "
       "mathvariant=\"italic\">&#x3a0;</mi>"},
      // The factorial is an operator (with no space in MathML's table).
      {"\\C(n)\\C(!)", "<mi mathvariant=\"italic\">n</mi><mo>!</mo>"},
      {"\\S(227)\\S(182)\\S(257)\\S(464)", "<mi>&#x221e;</mi><mi>&#x2205;</mi><mo>&#x2264;</mo><mo>&#xd7;</mo>"},
      // The prime keeps "mo": the operator table gives it no space.
      {"\\C(f)\\S(388)", "<mo>&#x2032;</mo>"},
      // Two signs of one character, an ordinary one and an operator (the
      // proportion sign and the double colon), read back as the one their
      // element names, styled too; the lozenge and the binary diamond, which
      // TeX draws apart, are two characters.
      {"\\C(a)\\S[,,,,,,,2,,](562)\\S[,,,,,,,2,,](678)\\C(b)",
       "<mi mathvariant=\"bold\">&#x2237;</mi><mo mathvariant=\"bold\">&#x2237;</mo>"},
      {"\\C(a)\\S[,,,,,,,2,,](8)\\S[,,,,,,,2,,](166)\\C(b)",
       "<mi mathvariant=\"bold\">&#x25ca;</mi><mo mathvariant=\"bold\">&#x22c4;</mo>"},
      // A variant Greek letter stated italic is italic in "mi", as the letter
      // of its character that it reads back as.
      {"\\C(a)\\S[,,,,,,,4,,](501)\\C(b)", "<mi mathvariant=\"italic\">&#x3b5;</mi>"},
  };
  for (const Case& c : cases) {
    const RoundTrip r = RoundTripOf(MathML({}), QvfOfContent(c.content));
    ASSERT_EQ(r.failed, "") << c.content;
    EXPECT_NE(r.first.find(c.written), std::string::npos) << c.content << "\n" << r.first;
    EXPECT_EQ(r.second, r.first) << c.content;
  }
  // Pages written before, with every symbol an operator, read as the same
  // equation.
  CMlImportOptions o;
  std::string as_mo, as_mi;
  ASSERT_TRUE(ConvertMathMLToQvf(
      "<math><mo>&#x3a0;</mo><mo>&#x3c0;</mo><mi>x</mi><mo>&#x221e;</mo><mo>&#x2205;</mo><mi>!</mi></math>", &as_mo,
      &o));
  ASSERT_TRUE(ConvertMathMLToQvf("<math><mi mathvariant=\"normal\">&#x3a0;</mi><mi mathvariant=\"normal\">&#x3c0;</mi>"
                                 "<mi>x</mi><mi>&#x221e;</mi><mi>&#x2205;</mi><mo>!</mo></math>",
                                 &as_mi, &o));
  EXPECT_EQ(as_mi.substr(as_mi.find("\\CONTENT")), as_mo.substr(as_mo.find("\\CONTENT")));
}

TEST(MathMLRoundTrip, TextIsTextAsLatexsText) {
  // A word in the Text style is "mtext", as LaTeX's \text{if}, and "mtext"
  // reads back as the Text style: the word stays apart from the letters
  // beside it, and a sign in it stays text.
  const struct {
    const char* content;
    const char* written;  // a piece of the first MathML
  } cases[] = {
      {"\\C(x)\\S(187)\\C(1)\\C[,,,7,,,,1,,]( if )\\C(y)", "<mn>1</mn><mtext> </mtext><mtext>if</mtext><mtext> </mtext>"},
      {"\\C[,,,7,,,,1,,](p.m.)\\C(c)", "<mtext>p.m.</mtext><mi"},
  };
  for (const auto& c : cases) {
    const RoundTrip r = RoundTripOf(MathML({}), QvfOfContent(c.content));
    ASSERT_EQ(r.failed, "") << c.content;
    EXPECT_NE(r.first.find(c.written), std::string::npos) << c.content << "\n" << r.first;
    EXPECT_NE(r.content_back.find(c.content), std::string::npos) << r.first << "\n" << r.content_back;
    EXPECT_EQ(r.second, r.first) << c.content;
  }
  // Another writer's text: in the Text style, blanks at its ends aside.
  CMlImportOptions o;
  std::string qvf;
  ASSERT_TRUE(ConvertMathMLToQvf("<math><mn>1</mn><mtext> if </mtext><mi>y</mi></math>", &qvf, &o));
  const std::string document = AsDocumentQvf(qvf);
  EXPECT_NE(document.find("\\C(1)\\C[,,,7,,,,1,,](if)\\C(y)"), std::string::npos) << document;
}

// What a browser sets as the editor does: italic letters are variables, a
// token each (one token of several letters is an upright word, and a script
// after it would sit on the whole word); typed brackets and punctuation are
// operators, a bracket of fixed size, which reads back as the typed
// character and not as a fence; each Greek letter has its own character;
// plain characters under a bold template say they are plain.
TEST(MathMLRoundTrip, TypedCharactersAreTheTokensABrowserSetsAsTheEditor) {
  struct Case {
    const char* content;
    const char* written;  // a piece of the first MathML
    const char* back;     // a piece of the QVF read back
  } cases[] = {
      {"\\C(ix)", "<mi mathvariant=\"italic\">i</mi><mi mathvariant=\"italic\">x</mi>", "\\C(ix)"},
      {"\\C(d)\\C(x)", "<mi mathvariant=\"italic\">d</mi><mi mathvariant=\"italic\">x</mi>", "\\C(dx)"},
      {"\\C(ab)\\T(16){\\B{\\C(2)}}",
       "<mi mathvariant=\"italic\">a</mi><msub><mi mathvariant=\"italic\">b</mi><mn>2</mn></msub>",
       "\\C(ab)\\T(16){\\B{\\C(2)}}"},
      // Such a script is two elements, so a slot that holds only it is a
      // row: the prime after it and the fraction's bar keep their places.
      {"\\T(50){\\B{\\C(uv)\\T(17){\\B{\\C(2)}}}\\A(1,5)}",
       "<msup><mrow><mi mathvariant=\"italic\">u</mi><msup><mi mathvariant=\"italic\">v</mi><mn>2</mn></msup></mrow>",
       "\\T(50){\\B{\\C(uv)\\T(17){\\B{\\C(2)}}}\\A(1,5)}"},
      {"\\T(6){\\B{\\C(uv)\\T(17){\\B{\\C(2)}}}\\B{\\C(y)}\\V(23)}",
       "<mfrac><mi mathvariant=\"italic\">y</mi><mrow><mi mathvariant=\"italic\">u</mi>",
       "\\T(6){\\B{\\C(uv)\\T(17){\\B{\\C(2)}}}\\B{\\C(y)}\\V(23)}"},
      {"\\C(f)\\C(\\()\\C(a)\\C(\\,)\\C(b)\\C(\\))",
       "<mo stretchy=\"false\">(</mo><mi mathvariant=\"italic\">a</mi><mo>,</mo>", "\\C(\\()\\C(a)\\C(\\,)"},
      // In a slot of its own (a row) too, where a stretching pair is a fence.
      {"\\T(6){\\B{\\C(\\()\\C(a)\\C(\\))\\C(b)}\\B{\\C(c)}\\V(23)}", "<mrow><mo stretchy=\"false\">(</mo>",
       "\\C(\\()\\C(a)\\C(\\))\\C(b)"},
      {"\\C(a)\\C(\\];:)", "<mo stretchy=\"false\">]</mo><mo>;</mo><mo>:</mo>", "\\C(a)\\C(\\];:)"},
      {"\\S(183)\\C(x)\\S(501)", "&#x3f5;</mi><mi mathvariant=\"italic\">x</mi><mi mathvariant=\"italic\">&#x3b5;",
       "\\S(183)\\C(x)\\S(501)"},
      {"\\T(12,0){\\B{\\C[,,,,,,018,2,,](y)}\\B{\\C[,,,,,,012,,,](3)}\\V[,,,,,,018,2,,](0)}",
       "<mn mathvariant=\"normal\" mathsize=\"12.0pt\">3</mn>", "\\B{\\C[,,,,,,012,1,,](3)}"},
      // A bold root sign at the equation's size writes no face around the
      // root, so there is none for a digit to undo.
      {"\\T(11,0){\\B{\\C(7)}\\V[,,,,,,,2,,](0)}", "<msqrt><mn>7</mn></msqrt>", "\\T(11,0){\\B{\\C(7)}"},
      // A strut around a run of letters pads a token per letter: the run
      // reads back with its strut.
      {"\\C(x)\\S(378)\\MSH(3)\\C(pq)",
       "<mpadded lspace=\".5 width\" width=\"2 width\"><mi mathvariant=\"italic\">p</mi><mi mathvariant=\"italic\">q</mi>"
       "</mpadded>",
       "\\MSH(3)\\C(pq)"},
  };
  for (const Case& c : cases) {
    const RoundTrip r = RoundTripOf(MathML({}), QvfOfContent(c.content));
    ASSERT_EQ(r.failed, "") << c.content;
    EXPECT_NE(r.first.find(c.written), std::string::npos) << c.content << "\n" << r.first;
    EXPECT_NE(r.content_back.find(c.back), std::string::npos) << c.content << "\n" << r.content_back;
    EXPECT_EQ(r.second, r.first) << c.content;
  }
  // With the attributes the reader does without left out, a letter is
  // still a token of its own.
  CMlMathMLExportOptions minimal;
  minimal.minimize_attributes = 1;
  const RoundTrip r = RoundTripOf(MathML(minimal), QvfOfContent("\\C(dx)"));
  EXPECT_NE(r.first.find("<mi>d</mi><mi>x</mi>"), std::string::npos) << r.first;
}

// What a page says reaches the document as it says it: text with a letter
// beyond ASCII stays one run with its blanks; an upright word that holds a
// function name stays one word; a sign with the combining stroke is the
// negated sign Unicode composes of the two, and any other character with
// the stroke is that character struck through, never a "?".
TEST(MathMLRoundTrip, PagesReachTheDocumentAsTheySayIt) {
  struct Case {
    const char* mathml;   // inside <math>
    const char* content;  // a piece of the document's QVF
    const char* written;  // a piece of the MathML written from it
  } cases[] = {
      {"<mtext>a b&#xe4;c</mtext>", "\\C[,,,7,,,,1,,](a b\xe4" "c)", "<mtext>a b&#xe4;c</mtext>"},
      {"<mtext>  unter  Umst&#xe4;nden </mtext>", "](unter  Umst\xe4nden)", "<mtext>unter  Umst&#xe4;nden</mtext>"},
      {"<mi mathvariant=\"normal\">detail</mi>", "](detail)", "<mi mathvariant=\"normal\">detail</mi>"},
      {"<mi mathvariant=\"normal\">sinus</mi><mi>x</mi>", "](sinus)", "<mi mathvariant=\"normal\">sinus</mi>"},
      {"<mi>a</mi><mo>&lt;&#x338;</mo><mi>b</mi>", "\\C(a)\\S(318)\\C(b)", "<mo>&#x226e;</mo>"},
      {"<mi>x</mi><mo>&#x2208;&#x338;</mo><mi>y</mi>", "\\C(x)\\S(", "<mo>&#x2209;</mo>"},
      {"<mi>x</mi><mo>=&#x338;</mo><mi>y</mi>", "\\C(x)\\S(", "<mo>&#x2260;</mo>"},
      {"<mi>a&#x338;</mi>", "\\A(4,0){\\C(a)}", "a&#x338;</mi>"},
  };
  for (const Case& c : cases) {
    CMlImportOptions o;
    std::string qvf;
    ASSERT_TRUE(ConvertMathMLToQvf(Math(c.mathml), &qvf, &o)) << c.mathml;
    EXPECT_EQ(CMlWarning::GetInstance()->GetText(), "") << c.mathml;
    const std::string document = AsDocumentQvf(qvf);
    ASSERT_NE(document, "") << qvf;
    EXPECT_NE(document.find(c.content), std::string::npos) << c.mathml << "\n" << document.substr(document.find("\\CONTENT"));
    std::string why;
    const std::string out = Round(Math(c.mathml), {}, &why);
    EXPECT_NE(out.find(c.written), std::string::npos) << c.mathml << "\n" << out << why;
  }
}

// Another program's MathML read and written again: every character comes
// back as itself. The letterlike signs that only look like a letter of the
// table (Euler's constant, the rho with a stroke, the estimate sign, the
// turned iota) and the n-ary square cap, which the program has no large
// form of, stay themselves; the n-ary circled and square signs are large
// operators, never the sign between two operands; an operator token's
// dagger stays an operator and an identifier's an identifier; a function
// name set italic stays italic letters.
TEST(MathMLRoundTrip, ForeignCharactersComeBackAsThemselves) {
  const struct {
    const char* mathml;   // inside <math>
    const char* written;  // a piece of the MathML written from what was read
  } cases[] = {
      // The caron and the curved arrows are the symbols the editor draws
      // with them, and written as them, not as the check mark or the
      // semicircle arrow.
      {"<mi>a</mi><mi>&#x2C7;</mi>", ">&#x2c7;</m"},
      {"<mi>a</mi><mo>&#x2937;</mo><mo>&#x2935;</mo><mo>&#x2934;</mo>", ">&#x2937;</mo><mo>&#x2935;</mo><mo>&#x2934;</m"},
      {"<mi>a</mi><mi>&#x2107;</mi>", ">&#x2107;</m"},
      {"<mi>a</mi><mi>&#x3FC;</mi>", ">&#x3fc;</m"},
      {"<mi>a</mi><mo>&#x212E;</mo>", ">&#x212e;</m"},
      {"<mi>a</mi><mi>&#x2129;</mi>", ">&#x2129;</m"},
      {"<mi>a</mi><mo>&#x2A05;</mo><mi>b</mi>", ">&#x2a05;</m"},
      {"<mi>a</mi><mo>&#x2A00;</mo><mi>b</mi>", "<mo largeop=\"true\">&#x2299;</mo>"},
      {"<mi>a</mi><mo>&#x2A01;</mo><mi>b</mi>", "<mo largeop=\"true\">&#x2295;</mo>"},
      {"<mi>a</mi><mo>&#x2A02;</mo><mi>b</mi>", "<mo largeop=\"true\">&#x2297;</mo>"},
      {"<mi>a</mi><mo>&#x2A04;</mo><mi>b</mi>", "<mo largeop=\"true\">&#x228e;</mo>"},
      {"<mi>a</mi><mo>&#x2A06;</mo><mi>b</mi>", "<mo largeop=\"true\">&#x2294;</mo>"},
      // Opening a row, the large operator's template takes what follows.
      {"<mrow><mo>&#x2A01;</mo><mi>x</mi></mrow>", "<mrow><mo>&#x2295;</mo><mi mathvariant=\"italic\">x</mi></mrow>"},
      {"<mi>a</mi><mo>&#x2020;</mo><mi>b</mi><mo>&#x2021;</mo><mi>c</mi>", "<mo>&#x2020;</mo><mi mathvariant=\"italic\">b</mi><mo>&#x2021;</mo>"},
      {"<mi>a</mi><mi>&#x2020;</mi>", "<mi>&#x2020;</mi>"},
      {"<mi mathvariant=\"italic\">sin</mi><mi>x</mi>", "<mi mathvariant=\"italic\">sin</mi>"},
      {"<mi>sin</mi><mi>x</mi>", "<mi>sin</mi>"},
  };
  for (const auto& c : cases) {
    std::string why;
    const std::string first = Round(std::string("<math>") + c.mathml + "</math>", {}, &why);
    ASSERT_FALSE(first.empty()) << c.mathml << ": " << why;
    EXPECT_NE(first.find(c.written), std::string::npos) << c.mathml << "\n" << first;
    EXPECT_EQ(Round(first, {}, &why), first) << c.mathml;
  }
}

// Each accent is written with the character that other MathML readers draw
// as that accent over its base (the caron for the check, the grave, the ring
// above, the circumflex), in the spacing form the other accents have; a wide
// hat or tilde is that character made to stretch, with no operator spaces
// around it. Each reads back as itself, in every entity mode.
TEST(MathMLRoundTrip, AccentsAreTheCharactersOtherReadersDrawAsAccents) {
  const struct {
    const char* content;  // the equation's row
    short entity_mode;
    const char* written;  // the accent's operator as written
    const char* back;     // the row read back, when it differs
  } cases[] = {
      {"\\A(2,11){\\C(x)}", 0, "<mo accent=\"true\">&#x2c7;</mo></mover>", nullptr},
      {"\\A(2,11){\\C(x)}", 2, "<mo accent=\"true\">&caron;</mo></mover>", nullptr},
      {"\\A(2,12){\\C(x)}", 0, "<mo accent=\"true\">&#x5e;</mo></mover>", nullptr},
      {"\\A(2,12){\\C(x)}", 2, "<mo accent=\"true\">&Hat;</mo></mover>", nullptr},
      {"\\A(2,16){\\C(x)}", 0, "<mo accent=\"true\">&#x60;</mo></mover>", nullptr},
      {"\\A(2,16){\\C(x)}", 1, "<mo accent=\"true\">&grave;</mo></mover>", nullptr},
      // The plain-TeX dialect's grave is drawn with the grave's glyph.
      {"\\A(2,15){\\C(x)}", 0, "<mo accent=\"true\">&#x60;</mo></mover>", "\\A(2,16){\\C(x)}"},
      {"\\A(2,20){\\C(x)}", 0, "<mo accent=\"true\">&#x2da;</mo></mover>", nullptr},
      {"\\A(2,20){\\C(x)}", 1, "<mo accent=\"true\">&ring;</mo></mover>", nullptr},
      // Before its base the back prime stays the reversed prime.
      {"\\A(0,16){\\C(x)}", 0, "<none/><mo accent=\"true\">&#x2035;</mo></mmultiscripts>", nullptr},
      {"\\T(53){\\B{\\C(xy)}\\VS(523)}", 0, "</mrow><mo accent=\"true\" stretchy=\"true\">&#x5e;</mo></mover>", nullptr},
      {"\\T(53){\\B{\\C(xy)}\\VS(523)}", 2, "</mrow><mo accent=\"true\" stretchy=\"true\">&Hat;</mo></mover>", nullptr},
      {"\\T(53){\\B{\\C(xy)}\\VS(524)}", 0, "</mrow><mo accent=\"true\" stretchy=\"true\">&#x2dc;</mo></mover>", nullptr},
      {"\\T(53){\\B{\\C(xy)}\\VS(524)}", 1, "</mrow><mo accent=\"true\" stretchy=\"true\">&tilde;</mo></mover>", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.content) + " entities " + std::to_string(c.entity_mode));
    CMlMathMLExportOptions e;
    e.entity_mode = c.entity_mode;
    std::string mathml;
    ASSERT_TRUE(ConvertQvfToMathML(QvfOfContent(std::string("\\B{") + c.content + "}"), &mathml, &e));
    EXPECT_NE(mathml.find(c.written), std::string::npos) << mathml;
    EXPECT_TRUE(CMlWarning::GetInstance()->Entries().empty()) << mathml;
    EXPECT_EQ(ContentOf(mathml), std::string("\\CONTENT{\\B{") + (c.back ? c.back : c.content) + "}}") << mathml;
  }
}

// The characters other programs write for an accent (spacing, combining and
// modifier forms) read as that accent, whether the element or its operator
// says it is one; one that says it keeps its size is the fixed accent, one
// that stretches over a run the wide accent. What this program wrote before
// (the check mark, the reversed prime, the degree sign, the logical and and
// the tilde operator in a spacing style) keeps its meaning.
TEST(MathMLRoundTrip, AccentsOtherProgramsWriteReadAsTheAccents) {
  auto over_x = [](const char* c) { return std::string("<mover accent=\"true\"><mi>x</mi><mo>") + c + "</mo></mover>"; };
  auto over_xy = [](const char* mo) { return std::string("<mover><mrow><mi>x</mi><mi>y</mi></mrow>") + mo + "</mover>"; };
  const struct {
    std::string mathml;  // inside <math>
    const char* row;     // the equation's row read
  } cases[] = {
      {over_x("&#x2C7;"), "\\A(2,11){\\C(x)}"},
      {over_x("&#x30C;"), "\\A(2,11){\\C(x)}"},
      {over_x("&#x2713;"), "\\A(2,11){\\C(x)}"},
      {over_x("&#x2DA;"), "\\A(2,20){\\C(x)}"},
      {over_x("&#x30A;"), "\\A(2,20){\\C(x)}"},
      {over_x("&#xB0;"), "\\A(2,20){\\C(x)}"},
      {over_x("`"), "\\A(2,16){\\C(x)}"},
      {over_x("&#x300;"), "\\A(2,16){\\C(x)}"},
      {over_x("&#x2CB;"), "\\A(2,16){\\C(x)}"},
      {over_x("&#x2035;"), "\\A(2,16){\\C(x)}"},
      {over_x("&#x2CA;"), "\\A(2,14){\\C(x)}"},
      {over_x("&#x2C9;"), "\\A(2,2){\\C(x)}"},
      {"<mover><mi>x</mi><mo accent=\"true\">^</mo></mover>", "\\A(2,12){\\C(x)}"},
      {"<mover><mi>x</mi><mo stretchy=\"false\">^</mo></mover>", "\\A(2,12){\\C(x)}"},
      {"<mover accent=\"true\"><mi>x</mi><mo stretchy=\"false\">&#x2C6;</mo></mover>", "\\A(2,12){\\C(x)}"},
      {"<mover><mi>x</mi><mo stretchy=\"false\">~</mo></mover>", "\\A(2,4){\\C(x)}"},
      {over_xy("<mo accent=\"true\" stretchy=\"true\">&#x302;</mo>"), "\\T(53){\\B{\\C(xy)}\\VS(523)}"},
      {over_xy("<mo accent=\"true\" stretchy=\"true\">~</mo>"), "\\T(53){\\B{\\C(xy)}\\VS(524)}"},
      {over_xy("<mo accent=\"true\" stretchy=\"true\">&#x303;</mo>"), "\\T(53){\\B{\\C(xy)}\\VS(524)}"},
      {over_xy("<mstyle thickmathspace=\"100%\"><mo accent=\"true\" lspace=\"thickmathspace\" "
               "rspace=\"thickmathspace\">&#x2227;</mo></mstyle>"),
       "\\T(53){\\B{\\C(xy)}\\VS(523)}"},
      {over_xy("<mstyle thickmathspace=\"100%\"><mo accent=\"true\" lspace=\"thickmathspace\" "
               "rspace=\"thickmathspace\">&#x223C;</mo></mstyle>"),
       "\\T(53){\\B{\\C(xy)}\\VS(524)}"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ContentOf(Math(c.mathml)), std::string("\\CONTENT{\\B{") + c.row + "}}") << c.mathml;
    EXPECT_TRUE(CMlWarning::GetInstance()->Entries().empty()) << c.mathml;
  }
}
