// Characters beyond U+FFFF that no alphabet of mathematics has (an emoji,
// an ideograph of the extension planes) are kept by their code point
// through every text format that can carry one, and named in a warning
// where a format cannot: never a "?", never another character.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "convert/model/mlelement.h"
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

namespace {

// The style id and the weight and slant (style bits 2 bold, 4 italic; 0
// for neither) of the one character item of a document's content; false
// when the content holds no such item. An item that states nothing is a
// letter of the variables' style, italic in the default settings.
bool StyleOfCharacter(const std::string& document, int* style, int* face) {
  const std::string content = ContentOf(document);
  if (content.find("\\C(") != std::string::npos && content.find("\\C", content.find("\\C(") + 1) == std::string::npos) {
    *style = -1;
    *face = 4;
    return true;
  }
  const size_t open = content.find("\\C[");
  if (open == std::string::npos || content.find("\\C", open + 1) != std::string::npos) return false;
  const size_t close = content.find(']', open);
  std::vector<std::string> fields(1);
  for (size_t i = open + 3; i < close; ++i) {
    if (content[i] == ',') fields.emplace_back();
    else fields.back() += content[i];
  }
  if (fields.size() < 8) return false;
  *style = fields[3].empty() ? -1 : std::stoi(fields[3]);
  *face = fields[7].empty() ? 0 : std::stoi(fields[7]) & 6;
  return true;
}

std::string Utf8(char32_t c) {
  std::string s;
  if (c < 0x10000) {
    s += static_cast<char>(0xE0 | (c >> 12));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
    return s;
  }
  s += static_cast<char>(0xF0 | (c >> 18));
  s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
  s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  s += static_cast<char>(0x80 | (c & 0x3F));
  return s;
}

}  // namespace

// The letters and digits of the mathematical alphabets (U+1D400-U+1D7FF,
// and the letters of their gaps that Unicode keeps among the letterlike
// symbols) keep their alphabet in the styles the program has, with its weight and
// slant, in every reader that meets them, and MathML written from the
// equation reads back so. The code points and their alphabets are those
// of the Unicode block (MATHEMATICAL DOUBLE-STRUCK SMALL A is U+1D552 ...).
TEST(CharactersBeyondTheBasicPlane, MathematicalAlphabetsKeepTheirStyle) {
  constexpr int kDoubleStruck = 33, kScript = 34, kFraktur = 35, kSans = 36, kMono = 37;
  const struct {
    char32_t code;
    const char* letter;
    int style;  // -1: the plain alphabet
    int face;   // 2 bold, 4 italic, 6 both
  } cases[] = {
      {0x1D552, "a", kDoubleStruck, 0},  // double-struck small a
      {0x1D538, "A", kDoubleStruck, 0},  // double-struck capital A
      {0x1D7D9, "1", kDoubleStruck, 0},  // double-struck digit one
      {0x1D4B6, "a", kScript, 0},        // script small a
      {0x212F, "e", kScript, 0},         // script small e, among the letterlike symbols
      {0x210A, "g", kScript, 0},         // script small g, likewise
      {0x1D4EA, "a", kScript, 2},        // bold script small a
      {0x1D4D0, "A", kScript, 2},        // bold script capital A
      {0x1D51E, "a", kFraktur, 0},       // Fraktur small a
      {0x1D586, "a", kFraktur, 2},       // bold Fraktur small a
      {0x1D5BA, "a", kSans, 0},          // sans-serif small a
      {0x1D5EE, "a", kSans, 2},          // sans-serif bold small a
      {0x1D622, "a", kSans, 4},          // sans-serif italic small a
      {0x1D656, "a", kSans, 6},          // sans-serif bold italic small a
      {0x1D7E3, "1", kSans, 0},          // sans-serif digit one
      {0x1D68A, "a", kMono, 0},          // monospace small a
      {0x1D7F7, "1", kMono, 0},          // monospace digit one
      {0x1D41A, "a", -1, 2},             // bold small a
      {0x1D44E, "a", -1, 4},             // italic small a
  };
  for (const auto& c : cases) {
    const std::string ch = Utf8(c.code);
    char hex[16];
    std::snprintf(hex, sizeof hex, "&#x%X;", static_cast<unsigned>(c.code));
    const struct {
      const char* name;
      bool (*read)(const std::string&, std::string*);
      std::string text;
    } inputs[] = {
        {"MathML", ReadMathML, std::string("<math><mi>") + hex + "</mi></math>"},
        {"LaTeX as UTF-8", ReadLatex, "$" + ch + "$"},
        {"AsciiMath", ReadAsciiMath, ch},
    };
    for (const auto& in : inputs) {
      std::string qvf;
      ASSERT_TRUE(in.read(in.text, &qvf)) << in.name << " " << hex;
      const std::string document = AsDocumentQvf(qvf);
      int style = 0, face = 0;
      ASSERT_TRUE(StyleOfCharacter(document, &style, &face)) << in.name << " " << hex << "\n" << ContentOf(document);
      EXPECT_NE(ContentOf(document).find(std::string("(") + c.letter + ")"), std::string::npos)
          << in.name << " " << hex << "\n" << ContentOf(document);
      EXPECT_EQ(style, c.style) << in.name << " " << hex << "\n" << ContentOf(document);
      EXPECT_EQ(face, c.face) << in.name << " " << hex << "\n" << ContentOf(document);
      // MathML carries the alphabet, its weight and slant: read back, the
      // same letter in the same style.
      std::string mathml, back;
      ASSERT_TRUE(WriteMathML(document, &mathml)) << in.name << " " << hex;
      ASSERT_TRUE(ReadMathML(mathml, &back)) << mathml;
      int style_back = 0, face_back = 0;
      ASSERT_TRUE(StyleOfCharacter(AsDocumentQvf(back), &style_back, &face_back)) << mathml;
      EXPECT_EQ(style_back, c.style) << in.name << " " << hex << "\n" << mathml;
      EXPECT_EQ(face_back, c.face) << in.name << " " << hex << "\n" << mathml;
    }
    // LaTeX's and AsciiMath's alphabets have one face: a bold or slanted
    // letter of one is written in it, and the warning says what is lost.
    std::string qvf;
    ASSERT_TRUE(ReadMathML(inputs[0].text, &qvf));
    const std::string document = AsDocumentQvf(qvf);
    const bool face_lost = c.style != -1 && c.face != 0;
    std::string tex, am;
    CMlLatexExportOptions latex;
    ASSERT_TRUE(ConvertQvfToLatex(document, &tex, &latex)) << hex;
    EXPECT_EQ(CMlWarning::GetInstance()->GetText().find(kMlAlphabetFaceNotWritten) != std::string::npos, face_lost)
        << hex << " " << tex;
    ASSERT_TRUE(WriteAsciiMath(document, &am)) << hex;
    EXPECT_EQ(CMlWarning::GetInstance()->GetText().find(kMlAlphabetFaceNotWritten) != std::string::npos, face_lost)
        << hex << " " << am;
  }
}
