// A converter's text handed to the export writers without the whole
// document (ConvertedQvfForExport) must write exactly what the document
// writes: every converter's output is checked against the document's text
// in every target, and heads the export readers would take differently
// must go through the document.
#include <gtest/gtest.h>


#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "convert/qvf/mlconvert.h"
#include "convert/readers/asciimath/asciimathconvert.h"
#include "convert/readers/latex/latexconvert.h"
#include "convert/readers/mathml/mathmlconvert.h"
#include "convert/readers/plaintex/plaintex.h"
#include "convert/readers/qvfforexport.h"
#include "convert/readers/speech/speechconvert.h"
#include "core/hooks.h"
#include "core/qvfdocument.h"
#include "readers_helpers.h"
#include "tests/qvf_text.h"

namespace {

void QuietDocumentSettings() {
  qv::set_style_sets_folder_hook([] { return std::string(); });
  qv::set_compact_format_hook([] { return false; });
}

// Every target's output of a text, errors included, as one string.
std::string AllTargets(const std::string& qvf) {
  std::string all, out;
  CMlMathMLExportOptions mathml;
  all += ConvertQvfToMathML(qvf, &out, &mathml) ? out : "<refused>";
  all += "\n--\n";
  CMlLatexExportOptions latex;
  all += ConvertQvfToLatex(qvf, &out, &latex) ? out : "<refused>";
  all += "\n--\n";
  CMlAsciiMathExportOptions ascii;
  all += ConvertQvfToAsciiMath(qvf, &out, &ascii) ? out : "<refused>";
  all += "\n--\n";
  CMlSpeechExportOptions speech;
  all += ConvertQvfToSpeech(qvf, &out, &speech) ? out : "<refused>";
  return all;
}

// The LaTeX converter's text of `latex`, the document's settings quiet.
std::string ConverterText(const std::string& latex) {
  QuietDocumentSettings();
  CMlImportOptions o;
  std::string converter;
  bool plain = false;
  EXPECT_TRUE(ConvertLatexOrPlainTexToQvf(latex, &o, &converter, &plain)) << latex;
  return converter;
}

std::vector<std::string> QvfFixtures() {
  std::vector<std::string> texts;
  const std::string folder = std::string(QV_TEST_DATA) + "/qvf";
  for (const std::string& n : qvtest::qvf_names(folder)) texts.push_back(read_all(folder + "/" + n));
  return texts;
}

// The converters' own texts: every formula of the LaTeX corpus, the MathML
// fixtures, and the AsciiMath and speech texts of the QVF fixtures read
// back in.
std::vector<std::pair<std::string, std::string>> ConverterTexts() {
  std::vector<std::pair<std::string, std::string>> texts;
  const std::string corpus = read_all(std::string(QV_TEST_DATA) + "/convert/latex/corpus.tex");
  for (short n = 1; n < 200; ++n) {
    CMlImportOptions o;
    o.block_index = n;
    std::string qvf;
    bool plain = false;
    if (!ConvertLatexOrPlainTexToQvf(corpus, &o, &qvf, &plain)) break;
    texts.emplace_back("corpus.tex#" + std::to_string(n), qvf);
  }
  EXPECT_GE(texts.size(), 70u) << "the LaTeX corpus";
  for (const char* name : {"presentation.xhtml", "content.xml", "pandoc.xhtml", "prefixed.xhtml",
                           "latexml-presentation.xml", "latexml-content.xml"}) {
    CMlImportOptions o;
    std::string qvf;
    if (ConvertMathMLToQvf(read_all(std::string(QV_TEST_DATA) + "/convert/mathml/" + name), &qvf, &o))
      texts.emplace_back(name, qvf);
  }
  int i = 0;
  for (const std::string& fixture : QvfFixtures()) {
    ++i;
    const std::string document = AsDocumentQvf(fixture);
    std::string text, qvf;
    CMlAsciiMathExportOptions ao;
    CMlImportOptions o;
    if (ConvertQvfToAsciiMath(document, &text, &ao) && ConvertAsciiMathToQvf(text, &qvf, &o))
      texts.emplace_back("asciimath of fixture " + std::to_string(i), qvf);
    CMlSpeechExportOptions so;
    if (i % 4 == 0 && ConvertQvfToSpeech(document, &text, &so) && ConvertSpeechToQvf(text, &qvf, &o))
      texts.emplace_back("speech of fixture " + std::to_string(i), qvf);
  }
  return texts;
}

TEST(ExportText, WritesWhatTheDocumentWritesInEveryTarget) {
  QuietDocumentSettings();
  size_t direct = 0;
  const auto texts = ConverterTexts();
  for (const auto& [name, qvf] : texts) {
    std::string document, text;
    unsigned code = 0, direct_code = 0;
    size_t offset = 0, direct_offset = 0;
    const bool read = QvfAsDocument(qvf, &document, &code, &offset);
    ASSERT_EQ(ConvertedQvfForExport(qvf, &text, &direct_code, &direct_offset), read) << name;
    if (!read) {
      EXPECT_EQ(direct_code, code) << name;
      EXPECT_EQ(direct_offset, offset) << name;
      continue;
    }
    if (text != document) ++direct;
    EXPECT_EQ(AllTargets(text), AllTargets(document)) << name;
  }
  // The converters' heads are the cheap kind: nearly every text skips the
  // document (a text whose content names fonts does not).
  EXPECT_GE(direct * 10, texts.size() * 9) << direct << " of " << texts.size();
}

TEST(ExportText, HeadsTheReadersTakeOtherwiseGoThroughTheDocument) {
  const std::string converter = ConverterText("$\\frac{a}{b}+\\sin x$");
  const size_t creator = converter.find(" Win v");
  const size_t content = converter.find("\\CONTENT");
  ASSERT_NE(creator, std::string::npos);
  ASSERT_NE(content, std::string::npos);
  const size_t setting_end = converter.rfind('}', content);
  struct Case {
    const char* what;
    std::string qvf;
  };
  std::string mac = converter, font = converter, word = converter, size = converter;
  mac.replace(creator, 6, " Mac v");
  font.insert(setting_end, "\\FONT(0,Courier New)\r\n");
  word.insert(setting_end, "\\CLR(129,\\CONTENT,1,1,0,0,0,0,1.0)\r\n");
  size.insert(setting_end, "\\SIZE(0,2,14)\r\n");
  const Case through_document[] = {{"a Mac creator (colours on another scale)", mac},
                                   {"the content's word in the settings", word}};
  for (const Case& c : through_document) {
    std::string document, text;
    ASSERT_TRUE(QvfAsDocument(c.qvf, &document)) << c.what;
    ASSERT_TRUE(ConvertedQvfForExport(c.qvf, &text)) << c.what;
    // Each writing dates itself: the two may fall in different seconds.
    EXPECT_EQ(qvtest::without_date(text), qvtest::without_date(document)) << c.what;
  }
  // The document writes every size, the readers default the rest alike: a
  // stated size is still the same answer; a font line the content does not
  // use is not written by the document either.
  const Case alike[] = {{"a stated size", size}, {"an unused font line", font}};
  for (const Case& c : alike) {
    std::string document, text;
    ASSERT_TRUE(QvfAsDocument(c.qvf, &document)) << c.what;
    ASSERT_TRUE(ConvertedQvfForExport(c.qvf, &text)) << c.what;
    EXPECT_NE(text, document) << c.what;
    EXPECT_EQ(text.find("\\FONT"), std::string::npos) << c.what;
    EXPECT_EQ(AllTargets(text), AllTargets(document)) << c.what;
  }
  std::string text;
  ASSERT_TRUE(ConvertedQvfForExport(size, &text));
  EXPECT_NE(text.find("\\SIZE(0,2,14)"), std::string::npos);
}

// A document with the editor's styles and sizes states what the readers
// take when a head leaves them out: the shorter text states its colours
// alone. A style or size of the converter's own is kept with the others.
TEST(ExportText, StylesAndSizesOnlyWhereTheyDifferFromTheEditors) {
  const std::string converter = ConverterText("$\\mathrm{d}x+\\beta^{2}$");
  const size_t setting_end = converter.rfind('}', converter.find("\\CONTENT"));
  std::string style = converter, size = converter;
  style.insert(setting_end, "\\STYLE(2,Courier New, 0)\r\n");
  size.insert(setting_end, "\\SIZE(1,1,60)\r\n");
  struct Case {
    const char* what;
    std::string qvf;
    bool states_styles;
  } const cases[] = {{"the editor's", converter, false}, {"a style of its own", style, true}, {"a size of its own", size, true}};
  for (const Case& c : cases) {
    std::string document, text;
    ASSERT_TRUE(QvfAsDocument(c.qvf, &document)) << c.what;
    ASSERT_TRUE(ConvertedQvfForExport(c.qvf, &text)) << c.what;
    EXPECT_NE(text.find("\\COLOR("), std::string::npos) << c.what;
    EXPECT_EQ(text.find("\\STYLE(") != std::string::npos, c.states_styles) << c.what;
    EXPECT_EQ(text.find("\\SIZE(") != std::string::npos, c.states_styles) << c.what;
    EXPECT_EQ(AllTargets(text), AllTargets(document)) << c.what;
  }
}

}  // namespace

namespace {

// What a thread that converted nothing before makes of a text.
std::string OnFreshThread(const std::string& qvf) {
  std::string text;
  std::thread([&] {
    if (!ConvertedQvfForExport(qvf, &text)) text = "<refused>";
  }).join();
  return qvtest::without_date(text);
}

}  // namespace

// A thread keeps what it read before (settings blocks, the reader itself):
// texts that differ in their creator, version and font table give on a
// busy thread, in any order and again, what they give on a fresh one.
TEST(ExportText, EarlierTextsOfTheThreadLeaveNoTrace) {
  const std::string converter = ConverterText("$x$");
  const size_t content = converter.find("\\CONTENT");
  const size_t setting_end = converter.rfind('}', content);
  const size_t creator = converter.find("\\CREATOR(");
  ASSERT_NE(content, std::string::npos);
  ASSERT_NE(creator, std::string::npos);
  // Face 0 of the text's font table on the first character.
  const std::string face_content = "\\CONTENT\r\n{\r\n\\B{\\C[,,,,,0](x)\\C(y)}\r\n}\r\n";
  std::string with_font = converter.substr(0, content) + face_content;
  with_font.insert(setting_end, "\\FONT(0,Lindenmark Sans)\r\n");
  const std::string without_font = converter.substr(0, content) + face_content;
  std::string no_creator = converter;
  no_creator.erase(creator, converter.find(')', creator) + 1 - creator);
  std::string mac = converter;
  mac.replace(converter.find(" Win v"), 6, " Mac v");
  std::string old_version = converter;
  old_version.insert(creator, "\\VERSION(5,0,0)\r\n");
  const std::vector<std::string> texts = {converter, with_font, without_font, mac, no_creator, old_version};
  std::vector<std::string> fresh;
  for (const std::string& t : texts) fresh.push_back(OnFreshThread(t));
  EXPECT_NE(fresh[1].find("\\FONT(0,Lindenmark Sans)"), std::string::npos) << fresh[1];
  EXPECT_EQ(fresh[2].find("Lindenmark Sans"), std::string::npos) << fresh[2];
  std::thread([&] {
    // The first round reads each block afresh, the later ones recall it;
    // backwards too, so that each text follows another.
    for (int round = 0; round < 4; ++round)
      for (size_t k = 0; k < texts.size(); ++k) {
        const size_t i = round % 2 ? texts.size() - 1 - k : k;
        std::string text;
        ASSERT_TRUE(ConvertedQvfForExport(texts[i], &text)) << i;
        EXPECT_EQ(qvtest::without_date(text), fresh[i]) << "text " << i << ", round " << round;
      }
  }).join();
}

// Texts of one head in a row are read from their content on after the
// first: each gives, errors and their offsets too, what a fresh thread
// makes of it, and a change of the writing context reads the head again.
TEST(ExportText, TextsOfTheHeadReadLastReadAsOnAFreshThread) {
  const std::string converter = ConverterText("$x$");
  const size_t content = converter.find("\\CONTENT");
  ASSERT_NE(content, std::string::npos);
  const std::string head = converter.substr(0, content);
  std::vector<std::string> texts;
  for (const char* body : {"\\B{\\C(sin)\\C(y)}", "\\B{\\C(a)\\T(", "\\B{\\S(378)\\C(2)}", "\\B{\\C[,,,,,7](q)}", "\\B{}"})
    texts.push_back(head + "\\CONTENT{" + body + "}");
  struct Result {
    std::string text;
    unsigned code = 0;
    size_t offset = 0;
    bool operator==(const Result&) const = default;
  };
  auto convert = [](const std::string& qvf) {
    Result r;
    r.text = ConvertedQvfForExport(qvf, &r.text, &r.code, &r.offset) ? qvtest::without_date(r.text) : "<refused>";
    return r;
  };
  for (const bool compact : {false, true}) {
    qv::set_compact_format_hook([compact] { return compact; });
    std::vector<Result> fresh;
    for (const std::string& t : texts) std::thread([&] { fresh.push_back(convert(t)); }).join();
    EXPECT_EQ(fresh[1].text, "<refused>");
    EXPECT_GT(fresh[1].offset, content);
    std::thread([&] {
      for (int round = 0; round < 3; ++round)
        for (size_t i = 0; i < texts.size(); ++i) {
          const Result r = convert(texts[i]);
          EXPECT_EQ(r.text, fresh[i].text) << "text " << i << ", round " << round << ", compact " << compact;
          EXPECT_EQ(r.code, fresh[i].code) << i;
          EXPECT_EQ(r.offset, fresh[i].offset) << i;
        }
    }).join();
  }
  QuietDocumentSettings();
}

// Texts of a few heads in turn (a formula that states a setting between
// formulas that state none) give on one thread what a fresh thread makes
// of each, whichever head was met last and whichever before it.
TEST(ExportText, TextsOfHeadsInTurnReadAsOnAFreshThread) {
  QuietDocumentSettings();
  std::vector<std::string> heads;
  for (const char* latex : {"$x$", "${\\color{red}x}$", "${\\color{blue}x}$"}) {
    CMlImportOptions o;
    std::string qvf;
    bool plain = false;
    ASSERT_TRUE(ConvertLatexOrPlainTexToQvf(latex, &o, &qvf, &plain)) << latex;
    const size_t content = qvf.find("\\CONTENT");
    ASSERT_NE(content, std::string::npos);
    heads.push_back(qvf.substr(0, content));
  }
  ASSERT_NE(qvtest::without_date(heads[0]), qvtest::without_date(heads[1]));
  ASSERT_NE(qvtest::without_date(heads[0]), qvtest::without_date(heads[2]));
  ASSERT_NE(qvtest::without_date(heads[1]), qvtest::without_date(heads[2]));
  const char* const bodies[] = {"\\B{\\C(sin)\\C(y)}", "\\B{\\C(a)\\T(", "\\B{\\S(378)\\C[,,,,,,012,,,](2)}"};
  auto text = [&](size_t head, size_t body) { return heads[head] + "\\CONTENT{" + bodies[body] + "}"; };
  auto convert = [](const std::string& qvf) {
    std::string out;
    unsigned code = 0;
    size_t offset = 0;
    const bool ok = ConvertedQvfForExport(qvf, &out, &code, &offset);
    return (ok ? qvtest::without_date(out) : "<refused>") + " " + std::to_string(code) + "@" + std::to_string(offset);
  };
  std::string fresh[3][3];
  for (size_t h = 0; h < 3; ++h)
    for (size_t b = 0; b < 3; ++b) std::thread([&] { fresh[h][b] = convert(text(h, b)); }).join();
  // Back to the head before the last, to the one given up for a third,
  // the same head twice, and each head after each other one.
  const size_t order[] = {0, 1, 0, 2, 1, 0, 0, 2, 2, 1, 2, 0, 1, 1};
  std::thread([&] {
    for (size_t i = 0; i < 3 * std::size(order); ++i) {
      const size_t h = order[i % std::size(order)], b = i % 3;
      EXPECT_EQ(convert(text(h, b)), fresh[h][b]) << "text " << i << ": head " << h << ", body " << b;
    }
  }).join();
  QuietDocumentSettings();
}
