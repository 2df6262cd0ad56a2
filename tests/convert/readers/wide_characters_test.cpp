// Characters beyond U+FFFF that no alphabet of mathematics has (an emoji,
// an ideograph of the extension planes) are kept by their code point
// through every text format that can carry one, and named in a warning
// where a format cannot: never a "?", never another character.
#include <gtest/gtest.h>

#include <string>

#include "convert/model/mlerror.h"
#include "convert/qvf/mlconvert.h"
#include "convert/readers/asciimath/asciimathconvert.h"
#include "convert/readers/latex/latexconvert.h"
#include "convert/readers/mathml/mathmlconvert.h"
#include "convert/readers/speech/speechconvert.h"
#include "readers_helpers.h"

namespace {

// The content block of a document's QVF text.
std::string ContentOf(const std::string& qvf) {
  const size_t at = qvf.find("\\CONTENT");
  return at == std::string::npos ? std::string() : qvf.substr(at);
}

bool ReadAsciiMath(const std::string& text, std::string* qvf) {
  CMlImportOptions o;
  return ConvertAsciiMathToQvf(text, qvf, &o);
}
bool ReadMathML(const std::string& text, std::string* qvf) {
  CMlImportOptions o;
  return ConvertMathMLToQvf(text, qvf, &o);
}
// As File Open takes a LaTeX file: UTF-8 in the code page, a character
// the page lacks spelled by its code point.
bool ReadLatex(const std::string& text, std::string* qvf) {
  CMlImportOptions o;
  bool plain_tex = false;
  std::string plain_text;
  return ConvertLatexToQvf(LatexTextInCodePage(text), qvf, &o, &plain_tex, &plain_text) && !plain_tex;
}
bool WriteAsciiMath(const std::string& qvf, std::string* text) {
  CMlAsciiMathExportOptions o;
  return ConvertQvfToAsciiMath(qvf, text, &o);
}
bool WriteSpeech(const std::string& qvf, std::string* text) {
  CMlSpeechExportOptions o;
  return ConvertQvfToSpeech(qvf, text, &o);
}
// As File Open takes a speech-text file: UTF-8 in the code page, a
// character the page lacks spelled by its code point.
bool ReadSpeech(const std::string& text, std::string* qvf) {
  CMlImportOptions o;
  o.speech_flag = 1;
  return ConvertSpeechToQvf(SpeechTextInCodePage(text), qvf, &o);
}
bool WriteMathML(const std::string& qvf, std::string* text) {
  CMlMathMLExportOptions o;
  return ConvertQvfToMathML(qvf, text, &o);
}

// U+1F600 (a smiling face) and U+20000 (an ideograph of extension B).
const char kFace[] = "\xF0\x9F\x98\x80";
const char kIdeograph[] = "\xF0\xA0\x80\x80";

}  // namespace

TEST(CharactersBeyondTheBasicPlane, EveryReaderKeepsThemAndTheWritersGiveThemBack) {
  const struct {
    const char* name;
    bool (*read)(const std::string&, std::string*);
    std::string text;
  } inputs[] = {
      {"AsciiMath", ReadAsciiMath, std::string("a") + kFace + "b" + kIdeograph},
      {"MathML", ReadMathML, "<math><mi>a</mi><mo>&#x1F600;</mo><mi>b</mi><mi>&#x20000;</mi></math>"},
      {"LaTeX by code", ReadLatex, "$a\\symbol{\"1F600}b\\symbol{\"20000}$"},
      {"LaTeX text by code", ReadLatex, "$a\\text{\\symbol{\"1F600}}b\\text{\\symbol{\"20000}}$"},
      {"LaTeX as UTF-8", ReadLatex, std::string("$a") + kFace + "b" + kIdeograph + "$"},
  };
  for (const auto& in : inputs) {
    std::string qvf;
    ASSERT_TRUE(in.read(in.text, &qvf)) << in.name << ": " << CMlError::GetInstance()->GetWhere();
    EXPECT_TRUE(CMlWarning::GetInstance()->Entries().empty()) << in.name << ": " << CMlWarning::GetInstance()->GetText();
    const std::string document = AsDocumentQvf(qvf);
    const std::string content = ContentOf(document);
    EXPECT_NE(content.find("128512"), std::string::npos) << in.name << "\n" << content;
    EXPECT_NE(content.find("131072"), std::string::npos) << in.name << "\n" << content;
    EXPECT_EQ(content.find('?'), std::string::npos) << in.name << "\n" << content;

    // MathML, AsciiMath and speech (UTF-8) carry any code point: what each
    // writes reads back as the same characters.
    const struct {
      const char* name;
      bool (*write)(const std::string&, std::string*);
      bool (*read)(const std::string&, std::string*);
      std::string face, ideograph;
    } outputs[] = {
        {"MathML", WriteMathML, ReadMathML, "&#x1f600;", "&#x20000;"},
        {"AsciiMath", WriteAsciiMath, ReadAsciiMath, kFace, kIdeograph},
        {"speech", WriteSpeech, ReadSpeech, kFace, kIdeograph},
    };
    for (const auto& out : outputs) {
      std::string text, back;
      ASSERT_TRUE(out.write(document, &text)) << in.name << " -> " << out.name;
      EXPECT_TRUE(CMlWarning::GetInstance()->Entries().empty()) << in.name << " -> " << out.name << ": " << text;
      EXPECT_NE(text.find(out.face), std::string::npos) << in.name << " -> " << out.name << ": " << text;
      EXPECT_NE(text.find(out.ideograph), std::string::npos) << in.name << " -> " << out.name << ": " << text;
      ASSERT_TRUE(out.read(text, &back)) << text << ": " << CMlError::GetInstance()->GetWhere();
      const std::string again = ContentOf(AsDocumentQvf(back));
      EXPECT_NE(again.find("128512"), std::string::npos) << in.name << " -> " << out.name << ": " << again;
      EXPECT_NE(again.find("131072"), std::string::npos) << in.name << " -> " << out.name << ": " << again;
      EXPECT_EQ(again.find('?'), std::string::npos) << in.name << " -> " << out.name << ": " << again;
    }

    // LaTeX has no spelling for them: the warning names each one.
    CMlLatexExportOptions latex;
    std::string tex;
    ASSERT_TRUE(ConvertQvfToLatex(document, &tex, &latex)) << in.name;
    const std::string warnings = CMlWarning::GetInstance()->GetText();
    EXPECT_NE(warnings.find("U+1F600"), std::string::npos) << in.name << ": " << warnings;
    EXPECT_NE(warnings.find("U+20000"), std::string::npos) << in.name << ": " << warnings;
  }
}

// A code point is a whole number: its low 16 bits are another character
// (U+120AC is not the euro sign, U+1F600 not U+F600), and a number that is
// no character is a "?" with a warning that names it.
TEST(CharactersBeyondTheBasicPlane, NoCharacterBecomesAnotherOne) {
  const std::string document = read_all(std::string(QV_TEST_DATA) + "/qvf/kw_B.qvf");
  const std::string head = document.substr(0, document.find("\\CONTENT"));
  ASSERT_FALSE(head.empty());
  const struct {
    const char* content;
    const char* mathml;   // in the MathML written
    const char* warning;  // "" for none
  } cases[] = {
      {"\\u(73900)", "&#x120ac;", ""},
      {"\\u(128512)", "&#x1f600;", ""},
      {"\\u(131070)", "&#x003F;", "131070"},  // U+1FFFE, a noncharacter
  };
  for (const auto& c : cases) {
    const std::string qvf = AsDocumentQvf(head + "\\CONTENT{\\B{\\C(a)" + c.content + "\\C(b)}}");
    ASSERT_FALSE(qvf.empty()) << c.content;
    std::string mathml;
    ASSERT_TRUE(WriteMathML(qvf, &mathml)) << c.content;
    EXPECT_NE(mathml.find(c.mathml), std::string::npos) << c.content << ": " << mathml;
    const std::string warnings = CMlWarning::GetInstance()->GetText();
    if (*c.warning) EXPECT_NE(warnings.find(c.warning), std::string::npos) << c.content << ": " << warnings;
    else EXPECT_EQ(warnings, "") << c.content;
  }
}
