// What the text readers hold on the heap and how their time grows, measured
// where the heap's allocator is the C library's own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "convert/model/mlerror.h"
#include "convert/model/mloptions.h"
#include "convert/mtef/mlmtefconvert.h"
#include "convert/mtef/mteffallback.h"
#include "convert/readers/asciimath/asciimathconvert.h"
#include "convert/readers/asciimath/mlasciimath.h"
#include "convert/readers/latex/latexconvert.h"
#include "convert/readers/mathml/mathmlconvert.h"
#include "convert/readers/plaintex/plaintex.h"
#include "convert/readers/mlreadframe.h"
#include "convert/qvf/mlconvert.h"
#include "platform/qvflimits.h"
#include "tests/heap_meter.h"
#include "tests/scaling.h"

namespace {

// `open` `levels` times, the padding, then `close` as often.
std::string Nested(const std::string& open, const std::string& close, int levels, const std::string& padding) {
  std::string text;
  for (int i = 0; i < levels; ++i) text += open;
  text += padding;
  for (int i = 0; i < levels; ++i) text += close;
  return text;
}

// Reads a LaTeX text; the heap's peak while it reads.
long long LatexPeak(const std::string& text, bool* ok) {
  return qvtest::PeakHeapBytes([&] {
    BeginMlConversion();
    CMlImportOptions o;
    std::string qvf, handed;
    bool plain = false;
    *ok = ConvertLatexToQvf(text, &qvf, &o, &plain, &handed);
  });
}

bool ReadLatex(const std::string& text) {
  BeginMlConversion();
  CMlImportOptions o;
  std::string qvf, handed;
  bool plain = false;
  return ConvertLatexToQvf(text, &qvf, &o, &plain, &handed);
}

bool ReadAsciiMath(const std::string& text) {
  BeginMlConversion();
  CMlImportOptions o;
  CMlAsciiMath reader(o);
  return reader.ReadAsciiMath(text);
}

// A refusal's message names the limit; its place is the reader's.
const std::string kDeeper =
    "The equation nests deeper than " + std::to_string(kMlMaxReadDepth) + " levels, the deepest the program reads";

}  // namespace

// A text nested deeper than the limit fails in memory in proportion to its
// length: each level's text is let go once it is cut, where every level
// held a copy of the rest (hundreds of megabytes for a megabyte of
// "\\frac{"), and the pairs of a level are found without an index of the
// whole text at every level.
TEST(LatexReaderHeap, DeepTextsFailInMemoryInProportionToTheirLength) {
  const std::string padding(64 * 1024, 'x');
  const std::pair<const char*, const char*> nestings[] = {
      {"\\frac{", "}{y}"}, {"{", "}"}, {"\\left(", "\\right)"}, {"\\sqrt{", "}"}, {"x^{", "}"}};
  for (const auto& [open, close] : nestings) {
    const std::string text = Nested(open, close, kMlMaxReadDepth + 50, padding);
    bool ok = true;
    const long long peak = LatexPeak(text, &ok);
    EXPECT_FALSE(ok) << open;
    EXPECT_EQ(CMlError::GetInstance()->GetWhere(), "CMlLatex::ReadExpression") << open;
    EXPECT_EQ(CMlError::GetInstance()->GetMessage(), kDeeper) << open;
    EXPECT_LT(peak, 16 * static_cast<long long>(text.size())) << open;
  }
}

// Constructs nested around a long content hold it once: the rows and cells
// of a matrix, the body inside the writer's double brackets and the base
// under a label are read as pieces of the one text, where every level kept
// copies of its content (90 matrices around 32 MB of blanks needed more
// than 8 GB).
TEST(LatexReaderHeap, ConstructsNestedAroundALongContentHoldItOnce) {
  constexpr int kLevels = 90;
  const std::string content = "a" + std::string(1 << 20, ' ') + "b";
  const std::pair<const char*, const char*> nests[] = {
      {"\\begin{matrix}", "\\end{matrix}"},
      {"\\begin{array}{c}", "\\end{array}"},
      {"\\begin{aligned}", "\\end{aligned}"},
      {"\\left[\\!", "\\!\\right]"},
      {"\\underset{a}{", "}"},
      {"\\frac{a}{", "}"}};
  for (const auto& [open, close] : nests) {
    const std::string text = Nested(open, close, kLevels, content);
    bool ok = false;
    const long long peak = LatexPeak(text, &ok);
    EXPECT_TRUE(ok) << open;
    EXPECT_LT(peak, 6 * static_cast<long long>(text.size()) + (4 << 20)) << open << ": " << (peak >> 20) << " MiB";
  }
}

// The same for AsciiMath, where each level lets go of its text once it is
// cut (every level held copies of the rest: more than a gigabyte for a
// megabyte of "("). Each level keeps room for a usual expression's tokens
// (a few dozen kilobytes, whatever the text): the fixed part.
TEST(AsciiMathReaderHeap, DeepTextsFailInMemoryInProportionToTheirLength) {
  const std::string padding(64 * 1024, 'x');
  for (const std::string open : {"(", "sqrt(", "(a/", "x^("}) {
    const std::string text = Nested(open, ")", kMlMaxReadDepth + 50, padding);
    bool ok = true;
    const long long peak = qvtest::PeakHeapBytes([&] { ok = ReadAsciiMath(text); });
    EXPECT_FALSE(ok) << open;
    EXPECT_EQ(CMlError::GetInstance()->GetWhere(), "CMlAsciiMath::ReadExpression") << open;
    EXPECT_EQ(CMlError::GetInstance()->GetMessage(), kDeeper) << open;
    EXPECT_LT(peak, 16 * static_cast<long long>(text.size()) + (24 << 20)) << open;
  }
}

// A text nested deep: every level reads the text inside it, which must not
// cost a walk over (or a copy of) that text at each level. Ten times the
// levels around ten times the padding (one quoted text, cheap to read) cost
// ten times as much, a hundred times when each level walks the text again.
TEST(AsciiMathReaderHeap, DeepTextsTakeTimeInProportionToTheirLength) {
  const auto text = [](const std::string& open, size_t levels) {
    return Nested(open, ")", int(levels), "\"" + std::string(levels * 1024, 'x') + "\"");
  };
  for (const std::string open : {"sqrt(", "(a/", "x^("}) {
    ASSERT_TRUE(ReadAsciiMath(text(open, 300))) << open;
    EXPECT_LT(qvtest::GrowthAtTenTimes([&](size_t levels) { ReadAsciiMath(text(open, levels)); }, 30, open),
              qvtest::kLinearGrowthBound);
  }
}

// A text nested past the reading depth is refused in one pass over it:
// every level cut its whole content again before the depth refused it, so
// that a few megabytes of "\\left(" or "{" took half a minute. What ten
// times the content adds to the cost of the deep text, against what it adds
// to the same content 3 levels deep, read in full: about 1 when the deep
// text is refused at once, about 130 when each of its 400 levels passes
// over it (the levels' own cost, the same at both sizes, is left out).
// Blanks pad the content: cut at every level, they make no elements.
TEST(LatexReaderTime, TextsNestedPastTheDepthAreRefusedInOnePass) {
  const auto padding = [](size_t blanks) { return "x" + std::string(blanks, ' ') + "x"; };
  const std::pair<const char*, const char*> nestings[] = {
      {"{", "}"}, {"\\left(", "\\right)"}, {"\\sqrt{", "}"}, {"{a\\over ", "}"}, {"\\left(\\frac{", "}{y}\\right)"}};
  for (const auto& [open, close] : nestings) {
    const auto shallow = [&](size_t blanks) { return Nested(open, close, 3, padding(blanks)); };
    const auto deep = [&](size_t blanks) { return Nested(open, close, kMlMaxReadDepth + 50, padding(blanks)); };
    ASSERT_TRUE(ReadLatex(shallow(1 << 16))) << open;
    ASSERT_FALSE(ReadLatex(deep(1 << 16))) << open;
    EXPECT_EQ(CMlError::GetInstance()->GetWhere(), "CMlLatex::ReadExpression") << open;
    EXPECT_EQ(CMlError::GetInstance()->GetMessage(), kDeeper) << open;
    const uint64_t at_shallow = qvtest::CostOfGrowth([&](size_t blanks) { ReadLatex(shallow(blanks)); }, 1 << 16);
    const uint64_t at_deep = qvtest::CostOfGrowth([&](size_t blanks) { ReadLatex(deep(blanks)); }, 1 << 16);
    qvtest::ReportCosts(std::string(open) + " past the depth against 3 deep", at_shallow, at_deep);
    EXPECT_LT(qvtest::CostRatio(at_deep, at_shallow), 20.0) << open;
  }
}

// A nest within the depth around a long content is cut at every level, so
// no level may pass over that content again: a level cost what reading the
// content once costs, walking it to find where its group or fence pair ends
// (199 levels around a megabyte of blanks: 48 to 78 times the read of one
// level). Ten times the levels around ten times the content cost ten times
// as much, a hundred times when each level passes over the content.
namespace {

// 19 levels around 100 KB of blanks, 190 around a megabyte.
std::string NestAroundBlanks(const char* open, const char* close, size_t levels) {
  return Nested(open, close, int(levels), "x" + std::string(levels * 5500, ' ') + "x");
}

}  // namespace

TEST(LatexReaderTime, EachLevelOfANestPassesOverItsContentQuickly) {
  const std::pair<const char*, const char*> nestings[] = {
      {"{", "}"}, {"\\sqrt{", "}"}, {"x^{", "}"}, {"\\frac{", "}{y}"}, {"{a\\over ", "}"}};
  for (const auto& [open, close] : nestings) {
    ASSERT_TRUE(ReadLatex(NestAroundBlanks(open, close, 190))) << open;
    EXPECT_LT(qvtest::GrowthAtTenTimes([&](size_t levels) { ReadLatex(NestAroundBlanks(open, close, levels)); }, 19,
                                       open),
              qvtest::kLinearGrowthBound);
  }
}

// The same for fence pairs and the other nests a user types: each level
// found its "\\right" (or "\\end{...}", or the "]" of a root's index) by a
// pass over its content, a search for backslashes fast enough that
// processor times hid it (190 levels of "\\left(" around a megabyte counted
// 155 times the work of 19 levels around 100 KB).
TEST(LatexReaderTime, EachLevelOfAFenceNestPassesOverItsContentQuickly) {
  // The levels at the smaller size: a level that is two constructs (a
  // matrix in a fence) is measured at fewer, so that ten times as many
  // stay within the equation's depth.
  const struct {
    const char *open, *close;
    size_t levels;
  } nestings[] = {{"\\left(", "\\right)", 19},
                  {"\\left.", "\\right|", 19},
                  {"\\left\\{", "\\right\\}", 19},
                  {"\\bigl(", "\\bigr)", 19},
                  {"\\left(\\begin{matrix}", "\\end{matrix}\\right)", 6},
                  {"\\begin{pmatrix}", "\\end{pmatrix}", 6},
                  {"\\left(\\frac{", "}{y}\\right)", 6},
                  {"\\sqrt[3]{", "}", 19},
                  {"\\sqrt[", "]{x}", 6},
                  {"\\sqrt[\\left(", "\\right)]{x}", 6}};
  for (const auto& [open, close, levels] : nestings) {
    ASSERT_TRUE(ReadLatex(NestAroundBlanks(open, close, 10 * levels))) << open;
    EXPECT_LT(qvtest::GrowthAtTenTimes([&](size_t n) { ReadLatex(NestAroundBlanks(open, close, n)); }, levels, open),
              qvtest::kLinearGrowthBound);
  }
}

// A body with more rows or cells than a matrix holds, or more lines or
// tokens than the equation has nodes, is refused while it is cut: a LaTeX
// matrix of 3.5 million rows was refused only after every row and cell had
// been cut and kept (314 MB for 10 MB of text), 10 MB of "\frac{a}{b}"
// after half a million fractions had been built (646 MB). Lines and tokens
// are refused here at a lower node limit, so that what a full limit allows
// does not hide the rest.
TEST(LatexReaderHeap, TextsBeyondTheLimitsAreRefusedWhileCut) {
  struct Restore {
    ~Restore() { qv::set_max_qvf_nodes(qv::kDefaultMaxQvfNodes); }
  } restore;
  constexpr int64_t kLines = 20000;
  const std::string matrix = "A matrix holds at most 32 rows and 32 columns, and this one has ";
  const std::string lines = "The equation would hold more than " + std::to_string(kLines) + " elements";
  struct Case {
    std::string open, unit, close, where, said;  // the place, and the start of the message
    int64_t limit;
  } cases[] = {
      {"\\begin{matrix}", "a\\\\", "a\\end{matrix}", "CMlLatex::ReadArray", matrix, qv::kDefaultMaxQvfNodes},
      {"\\begin{pmatrix}", "&", "\\end{pmatrix}", "CMlLatex::ReadArray", matrix, qv::kDefaultMaxQvfNodes},
      {"\\begin{array}{cc}", "a&", "a\\end{array}", "CMlLatex::ReadArray", matrix, qv::kDefaultMaxQvfNodes},
      {"\\begin{array}{cc}", "a&b\\\\", "a\\end{array}", "CMlLatex::ReadArray", lines, kLines},
      {"\\begin{array}{c}", "\\\\", "\\end{array}", "CMlLatex::ReadArray", lines, kLines},
      {"\\begin{gathered}", "a\\\\", "\\end{gathered}", "CMlLatex::ReadArray", lines, kLines},
      // More tokens than nodes: ignored commands, and fractions whose
      // elements were built until the letters passed the limit.
      {"", "a\\\\", "", "CMlLatex::ReadExpression", lines, kLines},
      {"", "\\frac{a}{b}", "", "CMlLatex::ReadExpression", lines, kLines},
  };
  for (const Case& c : cases) {
    qv::set_max_qvf_nodes(c.limit);
    std::string text = c.open;
    while (text.size() < (2 << 20)) text += c.unit;
    text += c.close;
    bool ok = true;
    const long long peak = LatexPeak(text, &ok);
    EXPECT_FALSE(ok) << c.open << c.unit;
    EXPECT_EQ(CMlError::GetInstance()->GetWhere(), c.where) << c.open << c.unit;
    EXPECT_EQ(CMlError::GetInstance()->GetMessage().rfind(c.said, 0), 0u) << c.open << c.unit;
    // The text and a few copies of it; every row kept as a string of its
    // own costs more than 10 times the text.
    EXPECT_LT(peak, 6 * static_cast<long long>(text.size()) + (4 << 20)) << c.open << c.unit;
  }
}

// A flat text of scripts or letters is accepted whatever its length (the
// model takes it), so what each element of the converter's tree costs is
// what such a text costs: a script is the script, its base, sub and super
// boxes and its letter; a run of x's a symbol element ("xx", the cross) for
// every two. About 1,500 bytes a script and 110 an x (with the text and the
// QVF text written) when every element carried two strings of its own and a
// script lists of its boxes; 850 and 80 since.
TEST(AsciiMathReaderHeap, EveryElementHoldsLittleHeap) {
  const int count = 20000;
  struct Case {
    std::string unit;
    long long most_per_unit;  // bytes of peak heap
  };
  for (const Case& c : {Case{"x^", 1100}, Case{"x_1^2 ", 1500}, Case{"x", 95}}) {
    std::string text;
    for (int i = 0; i < count; ++i) text += c.unit;
    std::string qvf;
    CMlImportOptions options;
    bool ok = false;
    const long long peak = qvtest::PeakHeapBytes([&] { ok = ConvertAsciiMathToQvf(text, &qvf, &options); });
    ASSERT_TRUE(ok) << c.unit;
    EXPECT_LT(peak, c.most_per_unit * count) << c.unit;
  }
}

// The other text readers, at a lower node limit so that what a full limit
// allows does not hide the rest: a token's letters or characters, and
// templates that hold no character (which the element count did not see),
// are refused while they are read. A token of ten million letters held a
// string a letter (600 MB) and a million "()" were all built (1 GB) before
// the writer counted them. What stays is the text and what the parser
// makes of it: the MathML parser's tree holds the text in two bytes a
// character, and more.
TEST(TextReadersHeap, TextsBeyondTheLimitAreRefusedWhileRead) {
  struct Restore {
    ~Restore() { qv::set_max_qvf_nodes(qv::kDefaultMaxQvfNodes); }
  } restore;
  constexpr int64_t kNodes = 20000;
  qv::set_max_qvf_nodes(kNodes);
  const std::string math = "<math xmlns=\"http://www.w3.org/1998/Math/MathML\">";
  const std::string beyond = "The equation would hold more than " + std::to_string(kNodes) + " elements";
  const auto repeat = [](const std::string& unit) {
    std::string text;
    while (text.size() < (2 << 20)) text += unit;
    return text;
  };
  enum Reader { kMathML, kAsciiMath, kPlainTex };
  struct Case {
    Reader reader;
    std::string text, where;  // the place ("": not asked)
    int copies;  // of the text the peak may hold
  } cases[] = {
      {kMathML, math + "<mi>" + repeat("x") + "</mi></math>", "CMlMathML::ReadElement", 12},
      {kMathML, math + "<mn>" + repeat("&#x1D44E;") + "</mn></math>", "CMlMathML::ReadElement", 12},
      // The parser's tree of 200,000 elements costs more than their text.
      {kMathML, math + repeat("<mfenced/>") + "</math>", "CMlMathML::ReadElement", 24},
      {kAsciiMath, repeat("()"), "CMlAsciiMath::ReadExpression", 6},
      {kAsciiMath, repeat("sqrt() "), "CMlAsciiMath::ReadExpression", 6},
      {kAsciiMath, repeat("()^() "), "CMlAsciiMath::ReadExpression", 6},
      {kPlainTex, "$" + repeat("{}^{}") + "$", "", 6},
      {kPlainTex, "$" + repeat("\\sqrt{}") + "$", "", 6},
  };
  for (const Case& c : cases) {
    bool ok = true;
    std::string qvf;
    CMlImportOptions options;
    const long long peak = qvtest::PeakHeapBytes([&] {
      BeginMlConversion();
      switch (c.reader) {
        case kMathML: ok = ConvertMathMLToQvf(c.text, &qvf, &options); break;
        case kAsciiMath: ok = ConvertAsciiMathToQvf(c.text, &qvf, &options); break;
        case kPlainTex: ok = PlainTexToQvf(c.text, &qvf); break;
      }
    });
    const std::string head = c.text.substr(0, 80);
    EXPECT_FALSE(ok) << head;
    if (!c.where.empty()) {
      EXPECT_EQ(CMlError::GetInstance()->GetWhere(), c.where) << head;
      EXPECT_EQ(CMlError::GetInstance()->GetMessage().rfind(beyond, 0), 0u) << head;
    }
    EXPECT_LT(peak, c.copies * static_cast<long long>(c.text.size()) + (4 << 20))
        << head << ": " << (peak >> 20) << " MiB for " << (c.text.size() >> 10) << " KiB";
  }
}

// The MTEF readers refuse a line of more characters than the model takes
// while they read it, in memory of a few copies of the data: ten megabytes
// of characters took 399 MB (sixty, 2.29 GB) before the model refused them.
TEST(MtefReadersHeap, LinesBeyondTheLimitAreRefusedWhileRead) {
  // A lower node limit, so that what the full limit allows does not hide
  // what the rest of the line would cost.
  struct Restore {
    ~Restore() { qv::set_max_qvf_nodes(qv::kDefaultMaxQvfNodes); }
  } restore;
  qv::set_max_qvf_nodes(20000);
  std::vector<uint8_t> bytes = {5, 1, 0, 6, 9, 'K', 'E', 'Y', 0, 0, 1, 0};
  const uint8_t letter[] = {2, 0, 0x83, 'x', 0};
  while (bytes.size() < (size_t{10} << 20)) bytes.insert(bytes.end(), letter, letter + sizeof letter);
  bytes.insert(bytes.end(), {0, 0});
  bool ok = true;
  std::string qvf;
  const long long peak = qvtest::PeakHeapBytes([&] {
    BeginMlConversion();
    CMlImportOptions options;
    ok = ConvertMtefToQvf(bytes.data(), static_cast<int>(bytes.size()), &qvf, &options);
  });
  EXPECT_FALSE(ok);
  EXPECT_EQ(CMlError::GetInstance()->GetCode(), kMlMemoryError);
  EXPECT_EQ(CMlError::GetInstance()->GetMessage().rfind("The equation would hold more than", 0), 0u)
      << CMlError::GetInstance()->GetMessage();
  EXPECT_LT(peak, 3 * static_cast<long long>(bytes.size()) + (16 << 20)) << (peak >> 20) << " MiB";
  const long long fallback_peak = qvtest::PeakHeapBytes(
      [&] { ok = convert_mtef_to_qvf(bytes.data(), static_cast<int>(bytes.size()), false, &qvf); });
  EXPECT_FALSE(ok);
  EXPECT_LT(fallback_peak, 3 * static_cast<long long>(bytes.size()) + (16 << 20)) << (fallback_peak >> 20) << " MiB";
}

// The plain-TeX reader's rows: each line of a pile was added after a walk
// to the pile's last line, so that 50,000 rows of "\matrix" took 11 s and
// doubling the rows of "\cases" cost four and a half times. A "\pmatrix"
// of more rows than a matrix holds is refused at its end, after its rows
// were read in the same way.
TEST(PlainTexReaderTime, RowsCostTheSameHoweverManyComeBefore) {
  struct Case {
    const char* open;
    const char* row;
  } cases[] = {
      {"\\matrix{", "a&b\\cr "}, {"\\cases{", "a&b\\cr "}, {"\\eqalign{", "a&=b\\cr "}, {"\\pmatrix{", "a\\cr "}};
  for (const Case& c : cases) {
    const auto text = [&](size_t rows) {
      std::string t = std::string("$$") + c.open;
      for (size_t i = 0; i < rows; ++i) t += c.row;
      return t + "}$$";
    };
    const auto read = [&](size_t rows) {
      const std::string t = text(rows);
      BeginMlConversion();
      std::string qvf;
      return PlainTexToQvf(t, &qvf);
    };
    ASSERT_TRUE(read(10)) << c.open;
    EXPECT_LT(qvtest::GrowthAtTenTimes([&](size_t rows) { read(rows); }, 1000, c.open), qvtest::kLinearGrowthBound);
  }
}

// A MathML attribute that lists one word or character a position (a
// fence's separators, a table's alignments and rules) costs what any
// attribute of its length costs: the separators took a string a character
// (about 70 bytes a byte of text: 693 MB for 10 MB), and a table's lists a
// string a word, copied again for every row. Held against the same text in
// "class", which the reader passes over; the time at ten times the length
// grows as the text does.
TEST(MathMLReaderHeap, AttributeListsCostWhatTheirTextCosts) {
  const std::string math = "<math xmlns=\"http://www.w3.org/1998/Math/MathML\">";
  const std::string rows = [] {
    std::string r;
    for (int i = 0; i < 31; ++i) r += "<mtr><mtd><mi>a</mi></mtd><mtd><mi>b</mi></mtd></mtr>";
    return r;
  }();
  struct Case {
    std::string open, unit, close;
  } cases[] = {
      {"<mfenced separators=\"", ",", "\"><mi>a</mi><mi>b</mi><mi>c</mi></mfenced>"},
      {"<mfenced open=\"\" close=\"\" separators=\"", " ", "|\"><mi>a</mi><mi>b</mi></mfenced>"},
      {"<mtable columnalign=\"", "l ", "\">" + rows + "</mtable>"},
      {"<mtable rowalign=\"", "top ", "\">" + rows + "</mtable>"},
      {"<mtable rowlines=\"", "solid ", "\">" + rows + "</mtable>"},
      {"<mtable columnlines=\"", "none ", "\">" + rows + "</mtable>"},
      {"<mtable><mtr columnalign=\"", "right ", "\"><mtd><mi>a</mi></mtd></mtr>" + rows + "</mtable>"},
  };
  const auto text = [&](const std::string& open, const std::string& unit, const std::string& close, size_t bytes) {
    std::string t = math + open;
    while (t.size() < math.size() + open.size() + bytes) t += unit;
    return t + close + "</math>";
  };
  const auto read = [](const std::string& t) {
    BeginMlConversion();
    std::string qvf;
    CMlImportOptions options;
    return ConvertMathMLToQvf(t, &qvf, &options);
  };
  constexpr size_t kBytes = 1 << 20;
  for (const Case& c : cases) {
    const std::string listed = text(c.open, c.unit, c.close, kBytes);
    // The same characters in an attribute that lists nothing.
    const std::string open = c.open.substr(0, c.open.rfind(' ') + 1) + "class=\"";
    const std::string plain = text(open, c.unit, c.close, kBytes);
    // The first read of the process makes the reader's tables: the plain
    // text is read first.
    bool ok = false;
    const long long plain_peak = qvtest::PeakHeapBytes([&] { ok = read(plain); });
    ASSERT_TRUE(ok) << c.open;
    const long long listed_peak = qvtest::PeakHeapBytes([&] { ok = read(listed); });
    ASSERT_TRUE(ok) << c.open;
    EXPECT_LT(listed_peak, plain_peak * 3 / 2)
        << c.open << ": " << (listed_peak >> 20) << " MiB against " << (plain_peak >> 20);
    const double growth = qvtest::GrowthAtTenTimes([&](size_t bytes) { read(text(c.open, c.unit, c.close, bytes)); },
                                                   kBytes / 10, c.open);
    EXPECT_LT(growth, qvtest::kLinearGrowthBound);
  }
}

// Groups nested as deep as the reader goes around a long content cost what
// one group around it costs: the nest is found in one pass and the content
// cut once, where every level was cut and copied again (390 groups around
// 32 MB of blanks took more than a minute, one group a third of a second).
// Beside it, the time of the nest at ten times the content.
// The colours a document names with \definecolor are looked for in the
// whole text; each definition is read in a window of its own, so that many
// left open do not each walk the rest of the text (200,000 of them took
// five minutes).
TEST(LatexReaderTime, ColourDefinitionsLeftOpenCostTheirOwnLength) {
  auto text = [](int n) {
    std::string t = "$x$";
    for (int i = 0; i < n; ++i) t += "\\definecolor{";
    return t + "}";
  };
  ASSERT_TRUE(ReadLatex(text(20000)));
  EXPECT_LT(qvtest::GrowthAtTenTimes([&](size_t n) { ReadLatex(text(int(n))); }, 2000), qvtest::kLinearGrowthBound);
}

TEST(LatexReaderTime, GroupsNestedAroundALongContentAreCutOnce) {
  // 39 groups around 100 KB of blanks, 390 around a megabyte.
  const auto nest = [](size_t levels) {
    return Nested("{", "}", int(levels), "a" + std::string(levels * 2700, ' ') + "b");
  };
  ASSERT_TRUE(ReadLatex(nest(kMlMaxReadDepth - 10)));
  EXPECT_LT(qvtest::GrowthAtTenTimes([&](size_t levels) { ReadLatex(nest(levels)); }, (kMlMaxReadDepth - 10) / 10),
            qvtest::kLinearGrowthBound);
}

// Arguments and groups nested around a long content cost what one around it
// costs: each level reads a piece of the one text and finds the end of its
// argument in the index of the text's long groups, where every level copied
// its argument and walked it to its end (195 fractions around 32 MB of
// blanks took 17 s, one fraction a tenth of a second). Ten times the levels
// around ten times the content cost ten times as much, a hundred times when
// each level walks the content.
TEST(LatexReaderTime, ArgumentsNestedAroundALongContentAreReadOnce) {
  constexpr size_t kLevels = kMlMaxReadDepth / 2 - 10;
  const struct {
    const char* open;
    const char* close;
  } nests[] = {{"\\frac{a}{", "}"}, {"x^{", "}"}, {"x{", "}"}, {"\\overset{a}{", "}"}};
  for (const auto& c : nests) {
    // 19 levels around 100 KB of blanks, 190 around a megabyte.
    const auto nest = [&](size_t levels) {
      return Nested(c.open, c.close, int(levels), "a" + std::string(levels * 5500, ' ') + "b");
    };
    ASSERT_TRUE(ReadLatex(nest(kLevels))) << c.open;
    EXPECT_LT(qvtest::GrowthAtTenTimes([&](size_t levels) { ReadLatex(nest(levels)); }, kLevels / 10, c.open),
              qvtest::kLinearGrowthBound);
  }
}
