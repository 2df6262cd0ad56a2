// Equations through AsciiMath and speech text and back: every template
// fixture and every equation of the QVF corpus that the writer can express
// goes QVF -> text -> QVF -> text, and the second text equals the first.
#include <gtest/gtest.h>


#include <algorithm>
#include <cctype>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "convert/model/mlerror.h"
#include "convert/qvf/mlconvert.h"
#include "convert/readers/asciimath/asciimathconvert.h"
#include "convert/readers/speech/speechconvert.h"
#include "readers_helpers.h"

namespace {

// The QVF corpus and the template fixtures, as paths below the test data.
std::vector<std::string> CorpusNames() {
  std::vector<std::string> names;
  for (const char* sub : {"qvf", "templates"}) {
    for (const std::string& n : qvtest::qvf_names(std::string(QV_TEST_DATA) + "/" + sub))
      names.push_back(std::string(sub) + "/" + n);
  }
  return names;
}

struct Target {
  const char* name;
  bool (*write)(const std::string& qvf, std::string* text);
  bool (*read)(const std::string& text, std::string* qvf);
};

bool WriteAsciiMath(const std::string& qvf, std::string* text) {
  CMlAsciiMathExportOptions o;
  return ConvertQvfToAsciiMath(qvf, text, &o);
}
bool ReadAsciiMath(const std::string& text, std::string* qvf) {
  CMlImportOptions o;
  return ConvertAsciiMathToQvf(text, qvf, &o);
}
// Speech carries no spacing: the blanks a space speaks as are one blank.
bool WriteSpeech(const std::string& qvf, std::string* text) {
  CMlSpeechExportOptions o;
  if (!ConvertQvfToSpeech(qvf, text, &o)) return false;
  CollapseBlankRuns(text);
  return true;
}
bool WriteSpeechEnds(const std::string& qvf, std::string* text) {
  CMlSpeechExportOptions o;
  o.all_end_clause = 1;
  if (!ConvertQvfToSpeech(qvf, text, &o)) return false;
  CollapseBlankRuns(text);
  return true;
}
// The content of the document a converter's QVF text makes, without line
// ends and attribute lists.
std::string NormalContent(const std::string& qvf) {
  const std::string document = AsDocumentQvf(qvf);
  const size_t at = document.find("\\CONTENT");
  std::string out;
  bool attributes = false;
  for (size_t i = at == std::string::npos ? document.size() : at + 8; i < document.size(); ++i) {
    const char c = document[i];
    if (c == '[' && i > 0 && std::isalpha(static_cast<unsigned char>(document[i - 1]))) attributes = true;
    if (!attributes && c != '\r' && c != '\n') out += c;
    if (c == ']') attributes = false;
  }
  return out;
}
// As File Open reads a speech-text file (the writer's text is UTF-8).
bool ReadSpeech(const std::string& text, std::string* qvf) {
  CMlImportOptions o;
  o.speech_flag = 1;
  return ConvertSpeechToQvf(SpeechTextInCodePage(text), qvf, &o);
}

struct LeftOut {
  const char* name;
  const char* reason;
};

// What AsciiMath cannot carry, and so comes back otherwise.
const LeftOut kAsciiMathLeftOut[] = {
    {"qvf/kw_A.qvf", "a prime accent is written \"'\", which reads as the prime symbol"},
    {"qvf/kw_HF.qvf", "a fill is not written; the characters around it then make one run"},
    {"qvf/kw_SP.qvf", "a space of an unknown kind is not written"},
    {"qvf/kw_align.qvf", "lines and alignment marks"},
    {"qvf/kw_u.qvf", "characters of the code page beyond ASCII are written as themselves; the reader skips them"},
    {"qvf/settings_compact.qvf", "colours: the characters then make one run"},
    {"qvf/settings_long.qvf", "colours"},
    // What AsciiMath cannot stack or enclose is written box after box, with
    // a warning; the boxes read back as one run.
    {"qvf/template_03.qvf", "a brace above with a label"},
    {"qvf/template_04.qvf", "a brace below with a label"},
    {"qvf/template_14.qvf", "a long division with its quotient"},
    {"qvf/template_21.qvf", "limits below and above"},
    {"qvf/template_22.qvf", "a limit below"},
    {"qvf/template_23.qvf", "a limit above"},
    {"qvf/template_27.qvf", "an operator with limits below and above"},
    {"qvf/template_28.qvf", "an operator with a limit below"},
    {"qvf/template_29.qvf", "an operator with a limit above"},
    {"qvf/template_33.qvf", "a double contour integral"},
    {"qvf/template_34.qvf", "an oriented contour integral"},
    {"qvf/template_37.qvf", "a co-product"},
    {"qvf/template_40.qvf", "an arrow with text above and below"},
    {"qvf/template_50.qvf", "a prime accent"},
    {"qvf/template_52.qvf", "a relation stacked over another"},
    {"qvf/template_55.qvf", "a reversed long division with its quotient"},
    // The template fixtures are equations of several lines, written on one;
    // the blanks between their templates read back otherwise (seen: spaces
    // between fractions and scripts, not analysed further).
    {"templates/accents.qvf", "lines"}, {"templates/arrow_ids.qvf", "lines"}, {"templates/arrows.qvf", "lines"},
    {"templates/bars.qvf", "lines"},
    {"templates/divisions.qvf", "lines"}, {"templates/fence_ids.qvf", "lines"},
    // A fence with one side is written with the invisible bracket "{:" or
    // ":}", which in the column "{:(..),(..):}" of the lines opens or
    // closes the column.
    {"templates/fences.qvf", "lines with one-sided fences"},
    {"templates/integrals.qvf", "lines"},
    {"templates/integrals_style3.qvf", "lines"}, {"templates/mid.qvf", "lines"},
    {"templates/operators.qvf", "lines"}, {"templates/scripts.qvf", "lines"},
    {"templates/stacks.qvf", "lines"},
};

// What speech text cannot carry, with either option set.
const LeftOut kSpeechLeftOut[] = {
    {"qvf/kw_C.qvf", "style words style one character: \"bold left parenthesis\" is a bold l and more letters"},
    {"qvf/kw_W.qvf", "double-byte characters are no words"},
    {"templates/accents.qvf", "an accent template's extent (a prime on a fraction) is not spoken"},
    {"templates/scripts.qvf", "scripts before a base are spoken after the element before them"},
};

// Every corpus equation whose text the writer gives goes through the reader
// and the document and is written again; the names whose second text
// differs must be the left-out list, and a third pass changes nothing.
void CheckRoundTrips(const Target& t, const LeftOut* left_out, size_t left_out_count) {
  std::vector<std::string> expected, changed;
  for (size_t i = 0; i < left_out_count; ++i) expected.push_back(left_out[i].name);
  int written = 0;
  for (const std::string& name : CorpusNames()) {
    // As File Open gives it to the export (the editor's runs and settings).
    std::string qvf = AsDocumentQvf(read_all(std::string(QV_TEST_DATA) + "/" + name));
    std::string first;
    // An equation the writer cannot express gives no text (with its
    // warning).
    if (!t.write(qvf, &first) || first.empty()) continue;
    ++written;
    std::string back, second;
    bool read = t.read(first, &back);
    std::string doc = read ? AsDocumentQvf(back) : "";
    if (doc.empty() || !t.write(doc, &second) || second != first) {
      changed.push_back(name);
      if (std::find(expected.begin(), expected.end(), name) == expected.end())
        ADD_FAILURE() << t.name << " " << name << ":\n" << first << "\nbecame\n" << second << "\n"
                      << CMlError::GetInstance()->GetWhere();
      continue;
    }
    std::string back2, third;
    ASSERT_TRUE(t.read(second, &back2)) << name;
    ASSERT_TRUE(t.write(AsDocumentQvf(back2), &third)) << name;
    EXPECT_EQ(third, second) << t.name << " " << name;
  }
  EXPECT_GT(written, 50) << t.name;
  // A fixture that now comes back is taken off the list.
  std::sort(expected.begin(), expected.end());
  std::sort(changed.begin(), changed.end());
  EXPECT_EQ(changed, expected) << t.name;
}

}  // namespace

TEST(TextRoundTrip, AsciiMathOfTheCorpusComesBack) {
  CheckRoundTrips({"asciimath", WriteAsciiMath, ReadAsciiMath}, kAsciiMathLeftOut, std::size(kAsciiMathLeftOut));
}

TEST(TextRoundTrip, SpeechOfTheCorpusComesBack) {
  CheckRoundTrips({"speech", WriteSpeech, ReadSpeech}, kSpeechLeftOut, std::size(kSpeechLeftOut));
  CheckRoundTrips({"speech with end clauses", WriteSpeechEnds, ReadSpeech}, kSpeechLeftOut, std::size(kSpeechLeftOut));
}

// Every word the speech writer speaks, the speech reader reads: each symbol
// of the character table, each character and each function name, between
// two letters, is written, read back and written again unchanged.
TEST(TextRoundTrip, EverySpokenWordReadsBack) {
  const std::string document = read_all(std::string(QV_TEST_DATA) + "/qvf/kw_B.qvf");
  const std::string head = document.substr(0, document.find("\\CONTENT"));
  ASSERT_FALSE(head.empty());
  auto escaped = [](unsigned char c) {
    std::string s;
    if (std::strchr("(),[\\]{}", c)) s += '\\';
    return s + static_cast<char>(c);
  };
  std::vector<std::string> bodies;
  for (int id = 0; id < 716; ++id) bodies.push_back("\\S(" + std::to_string(id) + ")");
  for (int c = 0x21; c <= 0xFF; ++c)
    if (c != 0x7F && c != 0x81 && c != 0x8D && c != 0x8F && c != 0x90 && c != 0x9D) bodies.push_back("\\C(" + escaped(c) + ")");
  for (const char* f : {"sin", "cos", "tan", "sinh", "cosh", "tanh", "cot", "coth", "csc", "csch", "sec", "sech", "exp",
                        "grad", "det", "lim", "ln", "log", "max", "min"})
    bodies.push_back(std::string("\\C[,,,1](") + f + ")");
  int spoken = 0;
  for (const std::string& body : bodies) {
    // As the editor keeps it: characters of the upper half become Unicode
    // elements, "+" and "=" symbols.
    const std::string qvf = AsDocumentQvf(head + "\\CONTENT{\\B{\\C(a)" + body + "\\C(b)}}");
    ASSERT_FALSE(qvf.empty()) << body;
    std::string first;
    CMlSpeechExportOptions o;
    if (!ConvertQvfToSpeech(qvf, &first, &o) || first.empty()) continue;
    ++spoken;
    std::string back, second;
    CMlImportOptions in;
    in.speech_flag = 1;
    const bool read = ConvertSpeechToQvf(SpeechTextInCodePage(first), &back, &in);
    EXPECT_TRUE(read) << body << ": " << first << " " << CMlError::GetInstance()->GetWhere();
    if (!read) continue;
    ASSERT_TRUE(ConvertQvfToSpeech(AsDocumentQvf(back), &second, &o)) << body;
    EXPECT_EQ(second, first) << body;
  }
  EXPECT_GT(spoken, 900);
}

// The lines of an equation in one AsciiMath expression stand in a column,
// as lines inside a slot do; one after the other they would read back as a
// single line. Where the delimiters part expressions each line is its own.
TEST(TextRoundTrip, TheLinesOfAnEquationStayApartInAsciiMath) {
  const std::string document = read_all(std::string(QV_TEST_DATA) + "/qvf/kw_B.qvf");
  const std::string head = document.substr(0, document.find("\\CONTENT"));
  ASSERT_FALSE(head.empty());
  const std::string qvf = AsDocumentQvf(head + "\\CONTENT{\\M(0,1){\\B{\\C(a)\\S(378)\\C(b)}\\B{\\C(c)}}}");
  ASSERT_FALSE(qvf.empty());
  const struct {
    short delimiter;
    const char* written;
  } cases[] = {{0, "{:(a+b),(c):}"}, {3, "{:(a+b),(c):}"}, {1, "a+b`\n\n`c"}};
  for (const auto& c : cases) {
    CMlAsciiMathExportOptions o;
    o.delimiter = c.delimiter;
    std::string first;
    ASSERT_TRUE(ConvertQvfToAsciiMath(qvf, &first, &o)) << c.delimiter;
    std::string squeezed;
    for (char ch : first)
      if (ch != ' ') squeezed += ch;
    EXPECT_NE(squeezed.find(c.written), std::string::npos) << c.delimiter << ": " << first;
    if (c.delimiter == 1) continue;
    // Read back, the column is one: written again, it stays as it is.
    std::string back, second, back2, third;
    ASSERT_TRUE(ReadAsciiMath(first, &back)) << first;
    ASSERT_TRUE(ConvertQvfToAsciiMath(back, &second, &o));
    ASSERT_TRUE(ReadAsciiMath(second, &back2));
    ASSERT_TRUE(ConvertQvfToAsciiMath(back2, &third, &o));
    EXPECT_EQ(third, second);
    EXPECT_NE(second.find("c"), std::string::npos);
    EXPECT_EQ(second.find("a+bc"), std::string::npos) << second;
  }
}

// A bold italic letter is written after AsciiMath's "bb", which before the
// letter b would spell "bbb", the double-struck word: every letter reads
// back bold, none double-struck.
TEST(TextRoundTrip, ABoldItalicLetterBReadsBackBoldInAsciiMath) {
  const std::string document = read_all(std::string(QV_TEST_DATA) + "/qvf/kw_B.qvf");
  const std::string head = document.substr(0, document.find("\\CONTENT"));
  ASSERT_FALSE(head.empty());
  for (const char* letter : {"a", "b", "bc"}) {
    const std::string qvf = AsDocumentQvf(head + "\\CONTENT{\\B{\\C[,,,,,,,6,,](" + letter + ")\\C(x)}}");
    ASSERT_FALSE(qvf.empty());
    std::string text, back;
    ASSERT_TRUE(WriteAsciiMath(qvf, &text)) << letter;
    EXPECT_EQ(text.find("bbb"), std::string::npos) << text;
    ASSERT_TRUE(ReadAsciiMath(text, &back)) << text;
    EXPECT_NE(back.find(std::string(",2,0,](") + letter + ")"), std::string::npos) << text << "\n" << back;
  }
}

// Characters AsciiMath takes as its own syntax, and blanks, which it skips
// between tokens, are written as quoted text: "_" bare would make a script
// of what follows (or of nothing), "/" a fraction of its neighbours, and the
// blanks between words of text would be lost, the words read back as one.
TEST(TextRoundTrip, SignsAndBlanksOfTextKeepTheirMeaningInAsciiMath) {
  const std::string document = read_all(std::string(QV_TEST_DATA) + "/qvf/kw_B.qvf");
  const std::string head = document.substr(0, document.find("\\CONTENT"));
  ASSERT_FALSE(head.empty());
  const struct {
    const char* content;
    const char* written;
  } cases[] = {
      {"\\C(_)", "\"_\""},
      {"\\C(a_b)", " a \"_\" b "},
      {"\\C(x^2/y)", " x \"^\"2\"/\" y "},
      {"\\C(x)\\C[,,,7,,,,,,]( density in the zone)", " x \" \" \"density in the zone\" "},
      {"\\C[,,,7,,,,,,](a. It)", " \"a\" .\" \" \"It\" "},
  };
  for (const auto& c : cases) {
    const std::string qvf = AsDocumentQvf(head + "\\CONTENT{\\B{" + c.content + "}}");
    ASSERT_FALSE(qvf.empty()) << c.content;
    std::string first, back, second;
    ASSERT_TRUE(WriteAsciiMath(qvf, &first)) << c.content;
    EXPECT_EQ(first, c.written) << c.content;
    // What it says reads back as the same characters.
    ASSERT_TRUE(ReadAsciiMath(first, &back)) << first;
    ASSERT_TRUE(WriteAsciiMath(AsDocumentQvf(back), &second)) << back;
    EXPECT_EQ(second, first) << back;
  }
}

// A character AsciiMath text holds as itself reads as the symbol of the
// character table, and what it reads is written back in words that read
// again: the double arrow U+21D2 is "rArr"; the long double arrow, which
// AsciiMath has no word for, is its own character. A character
// neither the table nor the code page has (a Latin letter with a caron, a
// Cyrillic letter, a sign) is kept by its code point and written back as
// itself.
TEST(TextRoundTrip, SymbolsReadFromTheirCharactersAreWrittenInAsciiMath) {
  const struct {
    const char* text;  // UTF-8
    const char* word;  // in the first text written
  } cases[] = {
      {"\xE2\x87\x92", "rArr"},                  // U+21D2
      {"C in B\xE2\x87\x92" "C in A", "rArr"},
      {"\xE2\x9F\xBA", "hArr"},                  // U+27FA
      {"a\xE2\x9F\xB9" "b", "\xE2\x9F\xB9"},     // U+27F9
      {"x\xC7\x90" "y", "\xC7\x90"},              // U+01D0
      {"\xD0\xB6=2", "\xD0\xB6"},                 // U+0436
      {"a\xE2\x98\xBA" "b", "\xE2\x98\xBA"},      // U+263A
  };
  for (const auto& c : cases) {
    std::string qvf, first, back, second;
    ASSERT_TRUE(ReadAsciiMath(c.text, &qvf)) << c.text << ": " << CMlError::GetInstance()->GetWhere();
    ASSERT_TRUE(WriteAsciiMath(AsDocumentQvf(qvf), &first)) << c.text;
    EXPECT_NE(first.find(c.word), std::string::npos) << c.text << " -> " << first;
    EXPECT_TRUE(CMlWarning::GetInstance()->Entries().empty()) << first;
    ASSERT_TRUE(ReadAsciiMath(first, &back)) << first;
    ASSERT_TRUE(WriteAsciiMath(AsDocumentQvf(back), &second)) << back;
    EXPECT_EQ(second, first);
  }
}

// What the speech writer says, speech read as pasted text takes back: a
// character of the code page the writer says as itself (the superscript
// two is a digit of the code page), and a large operator without a word of
// its own, said as its sign, with its limits and operand.
TEST(TextRoundTrip, SpeechOfCharactersAndLargeOperatorsReadsBackAsPasted) {
  const std::string document = read_all(std::string(QV_TEST_DATA) + "/qvf/kw_B.qvf");
  const std::string head = document.substr(0, document.find("\\CONTENT"));
  ASSERT_FALSE(head.empty());
  for (const char* content : {"\\C(p)\\u(178)", "\\C(x)\\u(185,179)", "\\T(35,0){\\B{}\\L(88,1)}",
                              "\\T(37,0){\\B{\\C(x)}\\B{\\C(n)}\\B{\\C(i)}\\L(94,1)}"}) {
    const std::string qvf = AsDocumentQvf(head + "\\CONTENT{\\B{" + content + "}}");
    ASSERT_FALSE(qvf.empty()) << content;
    std::string first, back, second;
    ASSERT_TRUE(WriteSpeech(qvf, &first)) << content;
    EXPECT_NE(first.find_first_not_of(" "), std::string::npos) << content;
    CMlImportOptions pasted;
    ASSERT_TRUE(ConvertSpeechToQvf(SpeechTextFromUtf8(first), &back, &pasted))
        << first << ": " << CMlError::GetInstance()->GetWhere();
    ASSERT_TRUE(WriteSpeech(AsDocumentQvf(back), &second)) << back;
    std::string back2, third;
    ASSERT_TRUE(ConvertSpeechToQvf(SpeechTextFromUtf8(second), &back2, &pasted)) << second;
    ASSERT_TRUE(WriteSpeech(AsDocumentQvf(back2), &third));
    EXPECT_EQ(third, second) << content;
  }
}

// A character the code page lacks that the document keeps by its code point
// (a Cyrillic letter, an emoji) is spoken as itself: the writer's text is
// UTF-8, as qvtool and Save give it, and reads back, from a file and pasted,
// as the same character. It was left out with a warning, and a round trip
// lost it. A noncharacter is no character to keep: the warning names it.
TEST(TextRoundTrip, SpeechSaysACharacterTheCodePageLacksAsItself) {
  const std::string document = read_all(std::string(QV_TEST_DATA) + "/qvf/kw_B.qvf");
  const std::string head = document.substr(0, document.find("\\CONTENT"));
  ASSERT_FALSE(head.empty());
  const struct {
    const char* content;
    const char* utf8;  // in the text written; null: left out, with a warning
    const char* warned;
  } cases[] = {
      {"\\u(1078)", "\xD0\xB6", "1078"},             // small zhe
      {"\\u(1046)", "\xD0\x96", "1046"},             // capital zhe
      {"\\u(128512)", "\xF0\x9F\x98\x80", "128512"},  // a smiling face
      {"\\u(233)", "\xC3\xA9", nullptr},              // e acute, of the code page
      {"\\u(65534)", nullptr, "65534"},               // a noncharacter
  };
  for (const auto& c : cases) {
    const std::string qvf = AsDocumentQvf(head + "\\CONTENT{\\B{\\C(x)" + c.content + "\\C(y)}}");
    ASSERT_FALSE(qvf.empty()) << c.content;
    std::string text;
    ASSERT_TRUE(WriteSpeech(qvf, &text)) << c.content;
    const std::string warnings = CMlWarning::GetInstance()->GetText();
    if (!c.utf8) {
      EXPECT_NE(warnings.find(c.warned), std::string::npos) << c.content << ": " << warnings;
      EXPECT_EQ(text, "x y") << c.content;
      continue;
    }
    EXPECT_EQ(warnings, "") << c.content;
    EXPECT_EQ(text, std::string("x ") + c.utf8 + " y") << c.content;
    const std::string expected = std::string("{\\B{\\C(x)") + c.content + "\\C(y)}}";
    std::string back;
    ASSERT_TRUE(ReadSpeech(text, &back)) << text << ": " << CMlError::GetInstance()->GetWhere();
    EXPECT_EQ(NormalContent(back), expected) << text;
    CMlImportOptions pasted;
    ASSERT_TRUE(ConvertSpeechToQvf(SpeechTextFromUtf8(text), &back, &pasted)) << text;
    EXPECT_EQ(NormalContent(back), expected) << text << " pasted";
  }
}

// Every integral sign has its words, alone and with limits, and the words
// read back as the same sign: a sign without words left a lone surface
// integral with no speech at all.
TEST(TextRoundTrip, EveryIntegralSignIsSpokenAndReadBack) {
  const std::string document = read_all(std::string(QV_TEST_DATA) + "/qvf/kw_B.qvf");
  const std::string head = document.substr(0, document.find("\\CONTENT"));
  ASSERT_FALSE(head.empty());
  const struct {
    const char* sign;   // QVF of the sign
    const char* words;  // what the sign alone says
    const char* back;   // the sign read back from the words
  } cases[] = {
      {"\\I(0,1)", "integral", "\\I(0,1)"},
      {"\\I(0,2)", "double integral", "\\I(0,2)"},
      {"\\I(0,3)", "triple integral", "\\I(0,3)"},
      {"\\I(1,1)", "contour integral", "\\I(1,1)"},
      {"\\I(1,2)", "surface integral", "\\I(1,2)"},
      {"\\I(1,3)", "volume integral", "\\I(1,3)"},
      {"\\I(2,1)", "clockwise contour integral", "\\I(2,1)"},
      {"\\I(3,1)", "anticlockwise contour integral", "\\I(3,1)"},
      // The stretchy oriented signs are the same signs.
      {"\\V(43,1)", "clockwise contour integral", "\\I(2,1)"},
      {"\\V(44,1)", "anticlockwise contour integral", "\\I(3,1)"},
  };
  for (const auto& c : cases) {
    for (const bool limits : {false, true}) {
      const std::string content = limits ? std::string("\\T(32,0){\\B{\\C(f)}\\B{\\C(a)}\\B{\\C(b)}") + c.sign + "}"
                                         : std::string("\\T(30,0){\\B{}") + c.sign + "}";
      const std::string qvf = AsDocumentQvf(head + "\\CONTENT{\\B{" + content + "}}");
      ASSERT_FALSE(qvf.empty()) << content;
      std::string spoken;
      ASSERT_TRUE(WriteSpeech(qvf, &spoken)) << content << ": " << CMlError::GetInstance()->GetWhere();
      const std::string expected =
          limits ? std::string(c.words) + " sub a super b,f" : std::string(c.words);
      std::string trimmed = spoken;
      while (!trimmed.empty() && trimmed.back() == ' ') trimmed.pop_back();
      EXPECT_EQ(trimmed, expected) << content;
      std::string back;
      ASSERT_TRUE(ReadSpeech(spoken, &back)) << spoken << ": " << CMlError::GetInstance()->GetWhere();
      EXPECT_NE(back.find(c.back), std::string::npos) << spoken << "\n" << back;
      EXPECT_NE(back.find(limits ? "\\T(32" : "\\T(30"), std::string::npos) << spoken << "\n" << back;
    }
  }
}
