#include <gtest/gtest.h>

#include <string>


#include <cstring>
#include <functional>
#include <random>
#include <thread>

#include "convert/model/mlcharacter.h"
#include "convert/model/mlerror.h"
#include "convert/model/mlmultiline.h"
#include "convert/model/mlsmall.h"
#include "convert/model/mlsymbol.h"
#include "convert/qvf/mlconvert.h"
#include "convert/qvf/qvfmathml.h"
#include "platform/limits.h"
#include "platform/qvflimits.h"
#include "platform/numfmt.h"
#include "core/hooks.h"
#include "core/qvfdocument.h"
#include "core/tables.h"
#include "qvf_helpers.h"
#include "tests/heap_meter.h"
#include "tests/scaling.h"

namespace {

// Reads a content text; the root's children (inside the single box the
// content usually is).
struct Read {
  CMlMathMLExportOptions options;
  CMlQvf reader{&options, "", "", ""};
  bool ok;
  explicit Read(const std::string& content, short warning_comment = 0) {
    options.warning_comment = warning_comment;
    BeginMlConversion();
    reader.~CMlQvf();
    new (&reader) CMlQvf(&options, "", "", "");
    ok = reader.ReadQvf(MakeQvf(content));
  }
  CMlTemplate* Box() { return static_cast<CMlTemplate*>(reader.GetRoot()->GetChild(0)); }
  CMlCharacter* Char(int i) { return static_cast<CMlCharacter*>(Box()->GetChild(i)); }
};

}  // namespace

TEST(QvfReader, MalformedTextGivesExactErrors) {
  struct Case {
    std::string text;
    int code;
    const char* place;
  } cases[] = {
      {"no sections", kMlIllegalQvf, "CMlQvf::ReadQvf"},
      {"\\CREATOR(a Win v8.32)\\SETTING\\CONTENT{\\C(x)}", kMlIllegalQvf, "CMlQvf::ReadQvf"},  // no block
      {"\\CREATOR(Win v8.32)\\SETTING{\\SIZE(0,2,12)}\\CONTENT{\\C(x)}", kMlIllegalQvf, "CMlQvf::ReadQvf"},
      {MakeQvf("\\C(x)", "Lin v8.32"), kMlQvfVersion, "CMlQvf::ReadQvf 1"},
      {MakeQvf("\\C(x)", "win v8.32"), kMlQvfVersion, "CMlQvf::ReadQvf 1"},
      {MakeQvf("\\C(x)", "Win v1.50"), kMlQvfVersion, "CMlQvf::ReadQvf 2"},
      {MakeQvf("\\C(x)", "Mac v4.39"), kMlQvfVersion, "CMlQvf::ReadQvf 2"},
      {MakeQvf("", "Win v8.32"), kMlIllegalQvf, "CMlQvf::ReadQvf"},
      {MakeQvf("\\C(x)", "Win v8.32", "\\STYLE()\n"), kMlIllegalQvf, "CMlQvf::ReadQvf"},
      // Names longer than their records (setting items cut short read
      // their missing fields as 0).
      {MakeQvf("\\C(x)", "Win v8.32", "\\FONT(1," + std::string(200, 'f') + ")\n"), kMlIllegalQvf, "CMlQvf::ReadQvf"},
      {MakeQvf("\\C()"), kMlIllegalQvf, "CMlQvf::ReadCharacter"},
      // A text that ends inside its content (here after a backslash) was cut
      // short.
      {"\\CREATOR(a Win v8.32)\\SETTING{\\SIZE(0,2,12)\\SIZE(1,1,50)\\SIZE(2,1,35)}\\CONTENT{\\C(ab\\\\\\",
       kMlIllegalQvf, "CMlQvf::ReadQvf"},
      // Numbers the model's reader refuses (not finite, exponents, units).
      {MakeQvf("\\C(x)", "Win v8.32", "\\SIZE(0,2,inf)\n"), kMlIllegalQvf, "CMlQvf::ReadQvf"},
      {MakeQvf("\\C(x)", "Win v8.32", "\\COLOR(5,Blue,0,0,nan,1)\n"), kMlIllegalQvf, "CMlQvf::ReadQvf"},
      {MakeQvf("\\C[,,,,,,inf](x)"), kMlIllegalQvf, "CMlQvf::ReadQvf"},
      {MakeQvf("\\B{\\C[,,,,,,1e999](x)}"), kMlIllegalQvf, "CMlQvf::ReadQvf"},
      {MakeQvf("\\B{\\C(y)\\C[,,,,,,-nan](x)}"), kMlIllegalQvf, "CMlQvf::ReadQvf"},
      {MakeQvf("\\C[,,,,,,12pt](x)"), kMlIllegalQvf, "CMlQvf::ReadQvf"},
      {MakeQvf("\\C(x)", "Win v8.32", "\\SIZE(0,2,1e2)\n"), kMlIllegalQvf, "CMlQvf::ReadQvf"},
      {MakeQvf("\\C[,,,12](x)"), kMlIllegalQvf, "CMlQvf::ReadCharacter"},  // no style 12 in the table
      {MakeQvf("\\C[,,,-33](x)"), kMlIllegalQvf, "CMlQvf::ReadCharacter"},
      {MakeQvf("\\S()"), kMlIllegalQvf, "CMlQvf::ReadSymbol"},
      {MakeQvf("\\u()"), kMlIllegalQvf, "CMlQvf::ReadUnicode"},
      {MakeQvf("\\SP()"), kMlIllegalQvf, "CMlQvf::ReadSpace"},
      {MakeQvf("\\M(1){\\B{}}"), kMlIllegalQvf, "CMlQvf::ReadMultiBox"},
      {MakeQvf("\\A(1){\\B{}}"), kMlIllegalQvf, "CMlQvf::ReadAccent"},
      {MakeQvf("\\A(2,3){}"), kMlIllegalQvf, "CMlQvf::ReadAccent"},  // an accent with nothing to accent
      {MakeQvf("\\T(){}"), kMlIllegalQvf, "CMlQvf::ReadContent"},
      {MakeQvf("\\C(x)\\T()"), kMlIllegalQvf, "CMlQvf::ReadContent"},
  };
  for (const Case& c : cases) {
    CMlMathMLExportOptions o;
    std::string out;
    EXPECT_FALSE(ConvertQvfToMathML(c.text, &out, &o)) << c.text;
    EXPECT_EQ(CMlError::GetInstance()->GetCode(), c.code) << c.text;
    EXPECT_EQ(CMlError::GetInstance()->GetWhere(), c.place) << c.text;
  }
  // A text cut short says so first, with where it ends.
  const std::string cut = "\\CREATOR(a Win v8.32)\\SETTING{\\SIZE(0,2,12)}\\CONTENT{\\C(ab\\\\\\";
  CMlMathMLExportOptions o;
  std::string out;
  EXPECT_FALSE(ConvertQvfToMathML(cut, &out, &o));
  EXPECT_EQ(CMlError::GetInstance()->GetMessage(),
            "The QVF text ends inside its content, before the brace that closes it (at byte " +
                std::to_string(cut.size()) + ")");
}

TEST(QvfReader, WhatTheSettingsLeaveOutIsTheEditorsDefault) {
  // The editor opens a file whose settings block is empty or short with its
  // own defaults for the rest, and one without a creator line as its own.
  struct Case {
    const char* text;
    double full_size;
    const char* style2;  // the variables' face
    int style2_bits;
    double size1;
    const char* font3;  // program font slot 3
  } cases[] = {
      {"\\INFORMATION{\\CREATOR(a Win v8.32)}\\SETTING{}\\CONTENT{\\C(x)}", 12, "QVCenturyNew", 4, 50,
       "QVCenturyNew"},
      {"\\INFORMATION{}\\SETTING{\\SIZE(0,2,14)\\STYLE(2,Courier New,0)}\\CONTENT{\\C(x)}", 14, "Courier New", 0,
       50, "QVCenturyNew"},
      {"\\INFORMATION{}\\SETTING{\\sz(1,1,60)\\mf(3,Other)}\\CONTENT{\\C(x)}", 12, "QVCenturyNew", 4, 60, "Other"},
  };
  for (const Case& c : cases) {
    CMlMathMLExportOptions o;
    CMlQvf reader(&o, "", "", "");
    BeginMlConversion();
    ASSERT_TRUE(reader.ReadQvf(c.text)) << c.text << ": " << CMlError::GetInstance()->GetWhere();
    const CMlPreference& p = *reader.GetPreference();
    double size = 0;
    std::string unit;
    ASSERT_TRUE(p.GetFontSize(0, &size, &unit));
    EXPECT_EQ(size, c.full_size) << c.text;
    EXPECT_EQ(reader.GetStyle(2).font_family, c.style2) << c.text;
    EXPECT_EQ(reader.GetStyle(2).style_bits, c.style2_bits) << c.text;
    for (int i = 0; i < 11; ++i) {
      CMlStyleEntry style;
      ASSERT_TRUE(p.GetStyle(i, &style)) << i;
      if (i != 2) {
        EXPECT_EQ(style.font, ceqn_table::get_default_style(i).family.c_str()) << i;
        EXPECT_EQ(style.flags, ceqn_table::get_default_style(i).bits) << i;
      }
      CMlSizeEntry s;
      ASSERT_TRUE(p.GetSizeEntry(i, &s)) << i;
      if (i < 2) continue;
      EXPECT_EQ(s.unit, ceqn_table::get_default_size(i).unit) << i;
      EXPECT_EQ(s.value, ceqn_table::get_default_size(i).value) << i;
    }
    CMlSizeEntry s1;
    ASSERT_TRUE(p.GetSizeEntry(1, &s1));
    EXPECT_EQ(s1.value, c.size1) << c.text;
    ASSERT_EQ(p.QvFonts().size(), 16u) << c.text;
    for (const CMlFontEntry& f : p.QvFonts())
      EXPECT_EQ(f.name, f.id == 3 ? c.font3 : ceqn_table::get_default_font_family(f.id).c_str()) << f.id;
  }
}

TEST(QvfReader, TextsCutShortAreRefused) {
  // Every prefix of a file fails unless it still holds the whole content.
  const std::string full = MakeQvf("\\B{\\C(x)\\S(187)\\C(2)\\SP(13)\\S(57)}");
  const size_t content_end = full.rfind('}');
  CMlMathMLExportOptions o;
  std::string out;
  ASSERT_TRUE(ConvertQvfToMathML(full, &out, &o));
  for (size_t n = 0; n < full.size(); ++n) {
    const bool whole = n > content_end;
    EXPECT_EQ(ConvertQvfToMathML(full.substr(0, n), &out, &o), whole) << n << ": " << full.substr(0, n);
    if (!whole) {
      EXPECT_NE(CMlError::GetInstance()->GetCode(), kMlNoError) << n;
    }
  }
}

TEST(QvfReader, TextsBeyondTheLimitsAreRefused) {
  CMlMathMLExportOptions options;
  std::string content = "\\B{";
  for (int i = 0; i < 60; ++i) content += "\\B{\\C(x)}";
  content += "}";
  for (int64_t limit : {int64_t(200), int64_t(100)}) {
    BeginMlConversion();
    CMlQvf reader(&options, "", "", "");
    qv::set_max_qvf_nodes(limit);
    EXPECT_EQ(reader.ReadQvf(MakeQvf(content)), limit == 200);
    if (limit == 100) {
      // The code stays; the message names the limit, not a memory failure.
      EXPECT_EQ(CMlError::GetInstance()->GetCode(), kMlMemoryError);
      EXPECT_EQ(CMlError::GetInstance()->GetWhere(), "CMlQvf::ReadContent");
      EXPECT_EQ(CMlError::GetInstance()->GetMessage(), "The equation holds more than 100 elements, the most the program reads");
    }
  }
  qv::set_max_qvf_nodes(qv::kDefaultMaxQvfNodes);
  // The size limit is checked before the text is copied.
  qv::set_max_qvf_megabytes(1);
  std::string out;
  EXPECT_FALSE(ConvertQvfToMathML(MakeQvf("\\B{\\C(" + std::string(1 << 20, 'x') + ")}"), &out, &options));
  EXPECT_EQ(CMlError::GetInstance()->GetWhere(), "CMlQvf::ReadQvf");
  EXPECT_EQ(CMlError::GetInstance()->GetMessage(),
            "The QVF text has " + std::to_string(MakeQvf("\\B{\\C(" + std::string(1 << 20, 'x') + ")}").size()) +
                " bytes, more than the 1048576 the program reads");
  EXPECT_TRUE(ConvertQvfToMathML(MakeQvf("\\B{\\C(" + std::string(1000, 'x') + ")}"), &out, &options));
  qv::set_max_qvf_megabytes(qv::kDefaultMaxQvfMegabytes);
}

// A template's body, a matrix's cells or a multi-line box's lines with more
// items than a read takes make the text too large, as a row of them does:
// the body is not listed beyond the limit, and no part of it is written.
TEST(QvfReader, BodiesOfMoreItemsThanAReadTakesAreRefused) {
  std::string slots;
  for (int i = 0; i < 300; ++i) slots += "\\B{}";
  CMlMathMLExportOptions options;
  std::string out;
  qv::set_max_qvf_nodes(100);
  for (const std::string& content : {"\\B{\\T(6){" + slots + "\\V(23)}}", "\\M(0,0){" + slots + "}",
                                     "\\B{\\C(x)\\T(6){\\B{\\C(1)}" + slots + "}}"}) {
    EXPECT_FALSE(ConvertQvfToMathML(MakeQvf(content), &out, &options)) << content.substr(0, 40);
    EXPECT_EQ(CMlError::GetInstance()->GetWhere(), "CMlQvf::ReadContent") << content.substr(0, 40);
    EXPECT_EQ(CMlError::GetInstance()->GetMessage(), "The equation holds more than 100 elements, the most the program reads");
  }
  qv::set_max_qvf_nodes(qv::kDefaultMaxQvfNodes);
  EXPECT_TRUE(ConvertQvfToMathML(MakeQvf("\\B{\\T(6){" + slots + "\\V(23)}}"), &out, &options));
}

// A row of letters, one character each, is written as one token (MathML) or
// one run (LaTeX, AsciiMath, speech) in time that grows as the row does,
// not as its square: the checks of the run and of a command name before it
// look at a bounded part of what was written.
TEST(QvfReader, ALongRowOfLettersIsWrittenInLinearTime) {
  CMlMathMLExportOptions mathml;
  CMlLatexExportOptions latex;
  CMlAsciiMathExportOptions asciimath;
  CMlSpeechExportOptions speech;
  const std::vector<std::pair<const char*, std::function<bool(const std::string&, std::string*)>>> targets = {
      {"MathML", [&](const std::string& q, std::string* o) { return ConvertQvfToMathML(q, o, &mathml); }},
      {"LaTeX", [&](const std::string& q, std::string* o) { return ConvertQvfToLatex(q, o, &latex); }},
      {"AsciiMath", [&](const std::string& q, std::string* o) { return ConvertQvfToAsciiMath(q, o, &asciimath); }},
      {"speech", [&](const std::string& q, std::string* o) { return ConvertQvfToSpeech(q, o, &speech); }},
  };
  for (const auto& target : targets) {
    const char* name = target.first;
    const auto& convert = target.second;
    auto write = [&](size_t n) {
      std::string row = "\\B{";
      for (size_t i = 0; i < n; ++i) row += "\\C(x)";
      std::string out;
      ASSERT_TRUE(convert(MakeQvf(row + "}"), &out)) << name;
    };
    EXPECT_LT(qvtest::GrowthAtTenTimes(write, 2000, name), qvtest::kLinearGrowthBound);
  }
  // Italic letters are variables: a token each in MathML.
  std::string out;
  ASSERT_TRUE(ConvertQvfToMathML(MakeQvf("\\B{\\C(x)\\C(y)\\C(z)}"), &out, &mathml));
  EXPECT_NE(out.find("<mi mathvariant=\"italic\">y</mi><mi mathvariant=\"italic\">z</mi>"), std::string::npos) << out;
}

TEST(QvfReader, DeepNestingIsRefused) {
  // Boxes in boxes: as deep as the program's limit reads, one more does not.
  CMlMathMLExportOptions o;
  std::string out;
  for (const auto& [n, reads] : {std::pair{qv::kMaxNestingDepth, true}, std::pair{qv::kMaxNestingDepth + 1, false}}) {
    std::string text;
    for (int i = 0; i < n; ++i) text += "\\B{";
    text += "\\C(x)" + std::string(n, '}');
    EXPECT_EQ(ConvertQvfToMathML(MakeQvf(text), &out, &o), reads) << n;
    EXPECT_EQ(CMlError::GetInstance()->GetWhere(), reads ? "" : "CMlQvf::ReadContent") << n;
    EXPECT_EQ(CMlError::GetInstance()->GetMessage(),
              reads ? "Empty file or No error" : "The equation nests deeper than 400 levels, the deepest the program reads")
        << n;
  }
  // Fences in fences: the reads the refusal ends on the way out do not
  // replace its report.
  std::string fences = "\\C(x)";
  for (int i = 0; i < qv::kMaxNestingDepth; ++i) fences = "\\B{\\T(1){\\B{" + fences + "}\\V(33)}}";
  EXPECT_FALSE(ConvertQvfToMathML(MakeQvf(fences), &out, &o));
  EXPECT_EQ(CMlError::GetInstance()->GetWhere(), "CMlQvf::ReadContent");
  EXPECT_EQ(CMlError::GetInstance()->GetMessage(), "The equation nests deeper than 400 levels, the deepest the program reads");
}

TEST(QvfReader, CharacterRuns) {
  Read r("\\B{\\C(xyz)\\C(x1)\\C(sin)\\C(\\,)\\C(a,b)}");
  ASSERT_TRUE(r.ok);
  CMlTemplate* box = r.Box();
  ASSERT_EQ(box->GetChildCount(), 6);
  EXPECT_EQ(r.Char(0)->GetText(), "xyz");
  EXPECT_EQ(r.Char(0)->Attribute().style_bits, 4);  // style 2 is italic here
  EXPECT_EQ(r.Char(1)->GetText(), "x");
  EXPECT_EQ(r.Char(2)->GetText(), "1");
  EXPECT_EQ(r.Char(2)->Attribute().style_bits, 0);
  EXPECT_EQ(r.Char(3)->GetText(), "sin");
  EXPECT_EQ(r.Char(3)->Attribute().style_bits, 0);  // function names stand upright
  EXPECT_EQ(r.Char(4)->GetText(), ",");
  EXPECT_EQ(r.Char(5)->GetText(), "ab");  // an unescaped comma separates, it is no character
}

TEST(QvfReader, StrutsAndWideCharacters) {
  Read r("\\B{\\MSH(4)\\W(\x82\xA0)\\C(x)\\C(y)\\MS}");
  ASSERT_TRUE(r.ok);
  CMlTemplate* box = r.Box();
  ASSERT_EQ(box->GetChildCount(), 3);
  EXPECT_TRUE(r.Char(0)->IsWide());
  EXPECT_EQ(r.Char(0)->GetStrutKind(), 5);
  EXPECT_EQ(r.Char(1)->GetStrutKind(), 5);  // still pending after the wide run
  EXPECT_EQ(r.Char(2)->GetStrutKind(), 0);
}

TEST(QvfReader, UnsupportedCommandsWarnAndMayComment) {
  Read r("\\B{\\V(3)\\C(x)}", 1);
  ASSERT_TRUE(r.ok);
  ASSERT_EQ(r.Box()->GetChildCount(), 2);
  EXPECT_EQ(static_cast<CMlComment*>(r.Box()->GetChild(0))->GetText(), "The QVF command is not supported. Ignored. : \\V");
  EXPECT_EQ(CMlWarning::GetInstance()->GetText(), "The QVF command is not supported. Ignored. : \\V\n");
  Read quiet("\\B{\\V(3)\\C(x)}", 0);
  EXPECT_EQ(quiet.Box()->GetChildCount(), 1);
}

TEST(QvfReader, RepeatedUnknownCommandsKeepOneWarning) {
  // Each unknown command used to store its own warning: a file of them grew
  // the list (and the printed text) with the input.
  std::string content = "\\B{";
  for (int i = 0; i < 200000; ++i) content += "\\Q(1)";
  for (int i = 0; i < 3000; ++i) content += "\\Q" + std::string(1 + i / 52, 'a' + i % 26);
  content += "\\C(x)}";
  std::string out;
  CMlMathMLExportOptions options;
  ASSERT_TRUE(ConvertQvfToMathML(MakeQvf(content), &out, &options));
  CMlWarning* w = CMlWarning::GetInstance();
  ASSERT_EQ(w->Entries().size(), CMlWarning::kMaxKinds);
  EXPECT_EQ(w->Entries().front().count, 200000u);
  EXPECT_STREQ(w->Entries().front().detail, "\\Q");
  EXPECT_GT(w->Dropped(), 0u);
}

TEST(QvfReader, AlignmentPointsMarkTheirMultiLine) {
  Read r("\\M(1,0){\\B{\\C(x)&\\C(y)}\\C(z)}&");
  ASSERT_TRUE(r.ok);
  auto* m = static_cast<CMlMultiLine*>(r.reader.GetRoot()->GetChild(0));
  ASSERT_EQ(m->GetKind(), kMlKindMultiLine);
  EXPECT_TRUE(m->HasAlignPoint());
  EXPECT_EQ(m->GetLineCount(), 2);
  Read outside("\\B{\\C(x)&}");
  ASSERT_TRUE(outside.ok);
  EXPECT_EQ(outside.Box()->GetChildCount(), 2);
}

TEST(QvfReader, AttributesAndSettings) {
  Read r("\\B{\\C[,,,,,,18,2,1](x)\\S[,,,,,,,,1](57)}");
  ASSERT_TRUE(r.ok);
  const CMlAttribute& a = r.Char(0)->Attribute();
  EXPECT_TRUE(a.explicit_);
  EXPECT_EQ(a.size, 18);
  EXPECT_EQ(a.style_bits, 2);
  EXPECT_EQ(a.color, 0xFF0000);
  EXPECT_EQ(a.color_index, 1);
  const CMlAttribute& s = r.Box()->GetChild(1)->Attribute();
  EXPECT_EQ(s.style_bits, 4);  // small Greek takes the bits of style 3
  EXPECT_EQ(s.color, 0xFF0000);
  // Script sizes reach unset sizes below the root only through the script
  // templates; the root keeps the full size.
  EXPECT_EQ(r.reader.GetRoot()->Attribute().size, 12);
  EXPECT_EQ(r.reader.GetRoot()->Attribute().size_unit, "pt");
}

TEST(QvfReader, ScanningRules) {
  auto tokens = CMlQvfReader::Tokenize("x\\C[1](a\\)b){c}&#|\\MS");
  ASSERT_EQ(tokens.size(), 5u);
  EXPECT_EQ(tokens[0], "\\C[1](a\\)b){c}");
  EXPECT_EQ(tokens[4], "\\MS");
  size_t p = 0;
  EXPECT_EQ(CMlQvfReader::GetBracketArgument(1, "  (a(b)c", &p), "a(b)c");
  EXPECT_EQ(p, 8u);
  p = 0;
  EXPECT_EQ(CMlQvfReader::GetBracketArgument(1, "  x", &p), "");
  EXPECT_EQ(p, 0u);
  p = 0;
  EXPECT_EQ(CMlQvfReader::GetBracketArgument(1, "(a\\\\)b)", &p), "a\\\\");  // two backslashes do not escape
  p = 0;
  EXPECT_EQ(CMlQvfReader::GetBracketArgument(1, "(a\\\\\\)b)", &p), "a\\\\\\)b");  // three do
  auto items = CMlQvfReader::SplitArguments("1,,a\\,b,");
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[1], "");
  EXPECT_EQ(items[2], "a\\,b");
  EXPECT_TRUE(CMlQvfReader::SplitArguments("").empty());
  // An escaped backslash before a comma leaves the comma a separator.
  EXPECT_EQ(CMlQvfReader::SplitArguments("a\\\\,b").size(), 2u);
  EXPECT_EQ(CMlQvfReader::SplitArguments("a\\\\\\,b").size(), 1u);
}

TEST(QvfReader, EscapedBackslashesBeforeSeparatorsAndBrackets) {
  // What the writer makes of "\," and its kin: each escape a backslash pair.
  struct Case {
    const char* params;
    const char* text;
  } cases[] = {
      {"\\\\\\,", "\\,"},   {"a\\\\\\,b", "a\\,b"}, {"\\\\\\)", "\\)"},
      {"\\\\\\}", "\\}"},   {"\\\\,\\\\", "\\\\"},   {"\\\\\\\\", "\\\\"},
  };
  for (const Case& c : cases) {
    Read r(std::string("\\B{\\C(") + c.params + ")}");
    ASSERT_TRUE(r.ok) << c.params << ": " << CMlError::GetInstance()->GetWhere();
    std::string text;  // a run of mixed classes is one character element each
    for (int i = 0; i < r.Box()->GetChildCount(); ++i) text += r.Char(i)->GetText();
    EXPECT_EQ(text, c.text) << c.params;
  }
}

TEST(QvfReader, LineEndsAreIgnored) {
  Read r("\\B{\\C(x\r\n)\\S(18\n7)}");
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.Char(0)->GetText(), "x");
  EXPECT_EQ(static_cast<CMlSymbol*>(r.Box()->GetChild(1))->GetSymbolId(), 187);
}

namespace {

// The bracket scan as plainly as it can be written: every byte in turn.
size_t PlainGroupEnd(char open, char close, const std::string& t, size_t at) {
  int depth = 0;
  for (size_t i = at + 1; i < t.size(); ++i) {
    size_t run = 0;
    while (run < i && t[i - 1 - run] == '\\') ++run;
    bool escaped = run % 2 == 1;
    if (escaped) continue;
    if (t[i] == open) ++depth;
    if (t[i] == close && depth-- == 0) return i;
  }
  return t.size();
}

}  // namespace

TEST(QvfReader, FastScansMatchPlainScans) {
  // Random texts of brackets, escapes and commas, long enough to cross the
  // scanner's sixteen-byte steps.
  std::mt19937 rng(7);
  const char alphabet[] = "\\(){}[], aT1";
  for (int n = 0; n < 3000; ++n) {
    std::string t;
    size_t len = rng() % 70;
    for (size_t i = 0; i < len; ++i) t += alphabet[rng() % (sizeof alphabet - 1)];
    const char kinds[][2] = {{'(', ')'}, {'{', '}'}, {'[', ']'}};
    for (int kind = 1; kind <= 3; ++kind) {
      size_t p = 0, q = 0;
      while (q < t.size() && t[q] == ' ') ++q;
      std::string want;
      size_t want_p = 0;
      if (q < t.size() && t[q] == kinds[kind - 1][0]) {
        size_t end = PlainGroupEnd(kinds[kind - 1][0], kinds[kind - 1][1], t, q);
        want = t.substr(q + 1, end - q - 1);
        want_p = end < t.size() ? end + 1 : t.size();
      }
      EXPECT_EQ(CMlQvfReader::GetBracketArgument(kind, t, &p), want) << t;
      EXPECT_EQ(p, want_p) << t;
    }
    // The parts found while tokenizing are those GetCommandInfo finds.
    CMlQvfTokens tokens = CMlQvfReader::TokenizeCommands(t);
    CMlQvfPieces plain = CMlQvfReader::Tokenize(t);
    ASSERT_EQ(tokens.size(), plain.size()) << t;
    CMlMathMLExportOptions o;
    CMlQvf reader(&o, "", "", "");
    for (size_t i = 0; i < tokens.size(); ++i) {
      CMlQvfCommandView info;
      ASSERT_TRUE(reader.GetCommandInfo(plain[i], &info));
      EXPECT_EQ(tokens[i].text, plain[i]);
      EXPECT_EQ(tokens[i].command.name, info.name) << plain[i];
      EXPECT_EQ(tokens[i].command.square, info.square) << plain[i];
      EXPECT_EQ(tokens[i].command.params, info.params) << plain[i];
      EXPECT_EQ(tokens[i].command.body, info.body) << plain[i];
    }
  }
}

TEST(QvfReader, NumbersReadAsTheGeneralParsersReadThem) {
  const std::string cases[] = {"12",   "0",     "007", "999999999",       "1234567890",       "-3",   " 4",
                               "+5",   "",      "x",   "3x",              "1.5",              ".5",   "5.",
                               ".",    "14.5",  "0.35", "123456789012345", "1234567890123456", "1e3",  "2.675",
                               "0.1",  "1..2",  "12 ", "3.14159265358979", "99999.95",        std::string("1\0" "2", 3)};
  for (const std::string& s : cases) {
    EXPECT_EQ(CMlQvfReader::ParseInt(s), qv::parse_int(s.c_str())) << s;
    double want = qv::parse_double(s.c_str()), got = CMlQvfReader::ParseDouble(s);
    EXPECT_EQ(std::memcmp(&want, &got, sizeof want), 0) << s;  // the very same bits
  }
}

// Settings blocks read before are taken from what was kept: each text must
// still give its own entries, in the order and number its lines give, and
// a block that fails must fail whatever was read before it. The line ends
// (LF, CR, CR LF, inside a token or not) are dropped before any of it.
TEST(QvfReader, SettingsReadAgainGiveTheirOwnEntries) {
  struct Seen {
    bool ok = false;
    double size0 = 0;
    std::string unit0, style3;
    size_t styles = 0, sizes = 0, fonts = 0, colors = 0;
    int color1 = -1;
  };
  auto read = [](const std::string& text) {
    CMlMathMLExportOptions options;
    BeginMlConversion();
    CMlQvf reader(&options, "", "", "");
    Seen s;
    s.ok = reader.ReadQvf(text);
    if (!s.ok) return s;
    const CMlPreference* p = reader.GetPreference();
    p->GetFontSize(0, &s.size0, &s.unit0);
    CMlStyleEntry style;
    if (p->GetStyle(3, &style)) s.style3 = style.font;
    s.styles = p->Styles().size();
    s.sizes = p->Sizes().size();
    s.fonts = p->Fonts().size();
    s.colors = p->Colors().size();
    CMlColorEntry c;
    if (p->GetColorEntry(1, &c)) s.color1 = static_cast<int>(c.red * 255);
    return s;
  };
  const std::string plain = MakeQvf("\\C(x)");
  const std::string other = MakeQvf("\\C(x)", "Win v8.32", "\\SIZE(0,3,40)\\STYLE(3,Symbol,0)\\FONT(2,Arial)");
  const std::string bad = MakeQvf("\\C(x)", "Win v8.32", "\\COLOR(9,Bad,x,0,0,1)");
  std::string crlf = plain, cr = plain, split = plain;
  for (size_t i = 0; (i = crlf.find('\n', i)) != std::string::npos; i += 2) crlf.replace(i, 1, "\r\n");
  for (char& ch : cr)
    if (ch == '\n') ch = '\r';
  split.insert(split.find("\\SIZE(0,2") + 4, "\r\n\n\r");

  const Seen first = read(plain);
  ASSERT_TRUE(first.ok);
  EXPECT_EQ(first.size0, 12);
  EXPECT_EQ(first.style3, "ZIv Greek");
  EXPECT_EQ(first.color1, 255);
  for (int pass = 0; pass < 2; ++pass) {
    for (const std::string& t : {plain, crlf, cr, split}) {
      Seen s = read(t);
      ASSERT_TRUE(s.ok) << pass;
      EXPECT_EQ(s.size0, first.size0);
      EXPECT_EQ(s.style3, first.style3);
      EXPECT_EQ(s.styles, first.styles);
      EXPECT_EQ(s.sizes, first.sizes);
      EXPECT_EQ(s.colors, first.colors);
    }
    Seen o = read(other);
    ASSERT_TRUE(o.ok) << pass;
    // The first size line of id 0 is the one taken; the added lines count.
    EXPECT_EQ(o.size0, 12) << pass;
    EXPECT_EQ(o.styles, first.styles + 1) << pass;
    EXPECT_EQ(o.sizes, first.sizes + 1) << pass;
    EXPECT_EQ(o.fonts, first.fonts + 1) << pass;
    EXPECT_FALSE(read(bad).ok) << pass;
  }
}

// Line ends are dropped wherever they stand: in a token, between blocks of
// the scan, in runs longer than a block, at the very end.
TEST(QvfReader, LineEndsAnywhereReadAsTheTextWithout) {
  const std::string text = MakeQvf(
      "\\B{\\T(36){\\B{\\T(6){\\B{\\C(1)\\S(291)\\C(p)\\T(17){\\B{\\S(291)\\C(s)}}}\\B{\\C(1)}\\V[,,,,,,12,0,,](23)}}"
      "\\B{\\C(p)\\SP(12)\\C[,,,7,,,12,0,,](prime)}\\L[,,,,,,,0,,](389,1)}\\S(187)\\C(\\()\\C(s)\\C(\\))}");
  auto mathml = [](const std::string& t) {
    CMlMathMLExportOptions options;
    std::string out;
    return ConvertQvfToMathML(t, &out, &options) ? out : "<failed>";
  };
  const std::string want = mathml(text);
  ASSERT_NE(want, "<failed>");
  const std::string runs[] = {"\n", "\r\n", "\r", "\n\r\r\n\n\r\n\r\r\r\n\n\n\r\n\r\n\r"};
  for (size_t at = 0; at <= text.size(); ++at) {
    std::string t = text;
    t.insert(at, runs[at % 4]);
    ASSERT_EQ(mathml(t), want) << "at " << at;
  }
}

// The content section is the first "\\CONTENT" group of the text, even when
// the word stands inside the settings block; a block read again (kept) must
// find it there as the first reading did, and one without it must not.
TEST(QvfReader, TheContentWordInsideTheSettingsIsFoundOnEveryReading) {
  auto mathml = [](const std::string& t) {
    CMlMathMLExportOptions options;
    std::string out;
    return ConvertQvfToMathML(t, &out, &options) ? out : "<failed>";
  };
  const std::string inside = MakeQvf("\\C(x)", "Win v8.32", "\\SSNAME(\\CONTENT{\\C(y)})\n");
  const std::string other = MakeQvf("\\C(x)", "Win v8.32", "\\SSNAME(\\CONTEXT{\\C(y)})\n");
  std::string before = MakeQvf("\\C(x)");
  before.insert(before.find("\\EXPLAIN(") + 9, "\\CONTENT{\\C(z)}");
  for (int pass = 0; pass < 2; ++pass) {
    EXPECT_NE(mathml(inside).find(">y</mi>"), std::string::npos) << pass;
    EXPECT_NE(mathml(other).find(">x</mi>"), std::string::npos) << pass;
    EXPECT_NE(mathml(before).find(">z</mi>"), std::string::npos) << pass;
  }
}

// A head (creator line and settings) read before is taken from what was
// kept; the second text of each pair must convert as it does on a thread
// that has read nothing yet, whatever the first left behind: another date,
// another colour table, a line end in the date, a creator line only the content
// holds, groups nested otherwise (deeper than the kept ends go, or unclosed).
TEST(QvfReader, AHeadReadBeforeGivesWhatAFreshReadingGives) {
  auto with = [](const std::string& head_extra, const std::string& date, const std::string& content) {
    std::string t = MakeQvf(content, "Win v8.32", head_extra);
    if (!date.empty()) t.insert(t.find("\\EXPLAIN("), "\\DATE(" + date + ")\n");
    return t;
  };
  // A letter in `depth` boxes, each in the one before.
  auto nested = [](int depth) {
    std::string t;
    for (int i = 0; i < depth; ++i) t += "\\B{";
    t += "\\C(x)";
    for (int i = 0; i < depth; ++i) t += "}";
    return t;
  };
  auto without_creator = [](std::string t) {
    const size_t at = t.find("\\CREATOR");
    return t.erase(at, t.find('\n', at) + 1 - at);
  };
  struct Pair {
    std::string first, second;
    bool outputs_differ;  // the second's output is not the first's
  } pairs[] = {
      {with("", "12, 14, 2026, 07:17:15", "\\C(x)"), with("", "1, 2, 2026, 7:05:03", "\\B{\\C(y)\\S(291)}"), true},
      {with("", "", "\\C[,,,,,,,,2](x)"), with("\\COLOR(2,Green,0,1,0,1)\n", "", "\\C[,,,,,,,,2](x)"), true},
      {with("", "12,\r\n 14", "\\C(x)"), with("", "1,\n\r2", "\\C(x)\\C(2)"), true},
      {without_creator(with("", "", "\\C(x)")), without_creator(with("", "", "\\C(y)\\CREATOR(a Mac v4.39)")), true},
      // Groups found in one text are no part of the next one's.
      {with("", "", "\\B{\\B{\\C(x)}\\C(y)}"), with("", "", "\\B{\\C(x)}\\B{\\C(y)\\B{\\C(z)}}"), true},
      {with("", "", nested(70)), with("", "", nested(3) + "\\B{\\C(w)}"), true},
      {with("", "", nested(3)), with("", "", "\\B{\\C(x)\\B{\\C(y)"), true},
  };
  enum Target { kMathML, kLatex };
  auto convert = [](const std::string& qvf, Target target) {
    std::string out;
    bool ok = false;
    if (target == kMathML) {
      CMlMathMLExportOptions o;
      ok = ConvertQvfToMathML(qvf, &out, &o);
    } else {
      CMlLatexExportOptions o;
      o.package_mask = kLatexColor;
      ok = ConvertQvfToLatex(qvf, &out, &o);
    }
    return ok ? out : "failed " + std::to_string(CMlError::GetInstance()->GetCode()) + " " + CMlError::GetInstance()->GetWhere();
  };
  // Each run on a thread of its own: nothing kept from an earlier run.
  auto on_new_thread = [](auto f) {
    std::string r;
    std::thread([&] { r = f(); }).join();
    return r;
  };
  for (Target target : {kMathML, kLatex}) {
    for (const Pair& p : pairs) {
      const std::string fresh = on_new_thread([&] { return convert(p.second, target); });
      const std::string after = on_new_thread([&] {
        convert(p.first, target);
        return convert(p.second, target);
      });
      EXPECT_EQ(after, fresh) << target << ": " << p.first << " then " << p.second;
      if (p.outputs_differ) {
        EXPECT_NE(fresh, on_new_thread([&] { return convert(p.first, target); })) << target << ": " << p.second;
      }
    }
  }
}

TEST(QvfReader, SettingsReadAgainCostNoAllocationPerEntry) {
  // The full settings block a document writes holds about two hundred
  // styles, sizes and spacings; reading it again hands them over in a few
  // allocations, and so does writing the converter's block again.
  qv::set_style_sets_folder_hook([] { return std::string(); });
  std::string text;
  ASSERT_TRUE(QvfAsDocument(MakeQvf("\\C(x)"), &text));
  qv::set_style_sets_folder_hook(nullptr);
  size_t entries = 0;
  auto read = [&] {
    CMlMathMLExportOptions options;
    BeginMlConversion();
    CMlQvf reader(&options, "", "", "");
    ASSERT_TRUE(reader.ReadQvf(text));
    const CMlPreference* p = reader.GetPreference();
    entries = p->Styles().size() + p->Sizes().size() + p->Spacings().size();
  };
  read();
  const long reading = qvtest::CountAllocations(read);
  if (reading < 0) GTEST_SKIP() << "this build cannot count allocations";
  ASSERT_GT(entries, 150u);
  EXPECT_LT(static_cast<size_t>(reading), entries / 2) << "entries " << entries;

  CMlPreference converter;
  converter.SetDefaults(0, 832);
  converter.FindOrAddColor(0xFF0000, true, 0);
  const std::string fresh = converter.WriteQvfText();
  std::string kept;
  converter.WriteQvf();
  const long writing = qvtest::CountAllocations([&] { kept = converter.WriteQvf(); });
  EXPECT_EQ(kept, fresh);
  EXPECT_LE(writing, 2);
}
