// Words of standard AsciiMath that the program's own vocabulary lacks read
// with their meaning: the table in tests/data/convert/asciimath lists each
// with a text that uses it and what that text must read as.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "convert/model/mlerror.h"
#include "convert/model/mloptions.h"
#include "convert/qvf/mlconvert.h"
#include "convert/readers/asciimath/asciimathconvert.h"
#include "readers_helpers.h"
#include "tests/test_paths.h"

namespace {

struct Read {
  bool ok = false;
  std::string qvf;
  std::string warnings;
};

Read ReadText(const std::string& text) {
  Read r;
  CMlImportOptions in;
  r.ok = ConvertAsciiMathToQvf(text, &r.qvf, &in);
  for (const auto& w : CMlWarning::GetInstance()->Entries()) r.warnings += std::string(w.detail) + ";";
  // The content alone: the header holds the date.
  const size_t content = r.qvf.find("\\CONTENT");
  if (content != std::string::npos) r.qvf.erase(0, content);
  return r;
}

std::string MathMLOf(const std::string& text) {
  std::string qvf, mathml;
  CMlImportOptions in;
  if (!ConvertAsciiMathToQvf(text, &qvf, &in)) return "<refused>";
  CMlMathMLExportOptions out;
  return ConvertQvfToMathML(AsDocumentQvf(qvf), &mathml, &out) ? mathml : "<not written>";
}

std::vector<std::string> Split(const std::string& line) {
  std::vector<std::string> cells;
  std::stringstream in(line);
  std::string cell;
  while (std::getline(in, cell, '\t')) cells.push_back(cell);
  return cells;
}

TEST(AsciiMathStandardWords, EveryWordReadsAsItsMeaning) {
  std::ifstream file(std::string(QV_TEST_DATA) + "/convert/asciimath/standard-words.tsv");
  ASSERT_TRUE(file) << "the table of standard words";
  std::string line;
  int rows = 0;
  while (std::getline(file, line)) {
    if (line.empty() || line[0] == '#') continue;
    const std::vector<std::string> c = Split(line);
    ASSERT_EQ(c.size(), 4u) << line;
    ++rows;
    const std::string &word = c[0], &text = c[1], &how = c[2], &expected = c[3];
    const Read got = ReadText(text);
    ASSERT_TRUE(got.ok) << word << ": " << text << " refused: " << CMlError::GetInstance()->GetWhere();
    if (how == "same") {
      const Read want = ReadText(expected);
      ASSERT_TRUE(want.ok) << expected;
      EXPECT_EQ(got.qvf, want.qvf) << word << ": " << text << " does not read as " << expected;
      EXPECT_EQ(got.warnings, want.warnings) << word;
    } else if (how == "mathml") {
      const std::string mathml = MathMLOf(text);
      EXPECT_NE(mathml.find(expected), std::string::npos) << word << ": " << text << "\n" << mathml;
      EXPECT_EQ(got.warnings, "") << word;
    } else {
      ASSERT_EQ(how, "warn") << line;
      const size_t bar = expected.find('|');
      ASSERT_NE(bar, std::string::npos) << line;
      EXPECT_NE(got.warnings.find(expected.substr(0, bar)), std::string::npos) << word << ": " << got.warnings;
      const Read rest = ReadText(expected.substr(bar + 1));
      EXPECT_EQ(got.qvf, rest.qvf) << word << ": the argument is not kept";
    }
  }
  EXPECT_GT(rows, 100);
}

// The program's own words keep their reading where a standard word would
// start inside them, and a standard word wins where it is the longer.
TEST(AsciiMathStandardWords, TheLongerWordWins) {
  struct Case {
    const char* text;
    const char* reads_as;
  };
  const Case cases[] = {
      {"sinh x", "text(sinh) x"},           // the program's own name, not "sin" and h
      {"iff", "\xE2\x87\x94"},              // not the program's "if" and f
      {"a->>b", "a \xE2\x86\xA0 b"},        // not an arrow and ">"
      {"a->b", "a rarr b"},                 // the program's own arrow stays
      {"o", "\xCE\xBF"},                    // the program's own reading of a lone o (omicron)
      {"oo", "\xE2\x88\x9E"},               // and of oo
      {"|x| |><| |y|", "|x| \xE2\x8B\x88 |y|"},  // the bowtie is no pair of bars
      {"stop", "s \xE2\x8A\xA4"},           // "top" is the top sign, as in standard AsciiMath
  };
  for (const Case& c : cases) {
    const Read got = ReadText(c.text), want = ReadText(c.reads_as);
    ASSERT_TRUE(got.ok && want.ok) << c.text;
    EXPECT_EQ(got.qvf, want.qvf) << c.text << " does not read as " << c.reads_as;
  }
}

}  // namespace
