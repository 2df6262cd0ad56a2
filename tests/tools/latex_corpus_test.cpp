// The LaTeX corpus (tests/data/convert/latex/corpus.tex): every formula
// converts with exactly the warnings its "%% warnings:" line lists, its QVF
// text reads in the model and renders (test-artifacts/latex-corpus/N.png,
// kept to be looked at), and its MathML is valid MathML 2. The document
// itself compiles with pdflatex where TeX is installed.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>

#include "qvf_helpers.h"
#include "tool_runner.h"
#include "tests/read_all.h"

namespace {

// The pictures are drawn by the normal build; the sanitizer build checks the
// conversions (drawing is its fuzz targets' part there, and slow).
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kRender = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kRender = false;
#else
constexpr bool kRender = true;
#endif
#else
constexpr bool kRender = true;
#endif

std::string Corpus() { return std::string(QV_TEST_DATA) + "/convert/latex/corpus.tex"; }

using qvtest::read_all;

using qvtest::Shell;

// The expected warning details of each formula, in order.
std::vector<std::string> ExpectedWarnings() {
  std::vector<std::string> out;
  std::istringstream in(read_all(Corpus()));
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("%% warnings:", 0) != 0) continue;
    std::string w = line.substr(12);
    while (!w.empty() && (w[0] == ' ' || w.back() == ' ' || w.back() == '\r')) w.erase(w[0] == ' ' ? 0 : w.size() - 1, 1);
    out.push_back(w);
  }
  return out;
}

}  // namespace

TEST(LatexCorpus, EveryFormulaConvertsValidatesAndRenders) {
  std::vector<std::string> expected = ExpectedWarnings();
  ASSERT_GT(expected.size(), 50u);
  std::string dir = std::string(QV_TEST_OUT) + "/latex-corpus";
  mkdir(dir.c_str(), 0755);
  const auto at = [&](size_t i, const char* ext) { return dir + "/" + std::to_string(i) + ext; };
  // Each formula read, then (one more than the formulas: the list and the
  // file agree) one that is not there.
  std::vector<std::string> reads;
  for (size_t i = 1; i <= expected.size() + 1; ++i)
    reads.push_back("convert --from latex --segment " + std::to_string(i) + " " + Corpus() + " " + at(i, ".qvf") +
                    " 2>" + at(i, ".err"));
  const std::vector<int> read = qvtest::RunQvtoolBatch(reads, "latex-corpus-read");
  ASSERT_EQ(read.size(), reads.size());
  EXPECT_EQ(read.back(), 1);
  std::vector<std::string> writes;
  for (size_t i = 1; i <= expected.size(); ++i) {
    ASSERT_EQ(read[i - 1], 0) << "formula " << i << ": " << read_all(at(i, ".err"));
    std::string warnings;
    std::istringstream lines(read_all(at(i, ".err")));
    std::string line;
    while (std::getline(lines, line)) {
      // Each read names the corpus's other formulas, which it leaves out.
      if (line == "The text holds " + std::to_string(expected.size()) + " formulas; only formula " +
                      std::to_string(i) + " was read. : " + std::to_string(expected.size() - 1) +
                      " formulas left out" ||
          (i == 1 && line.rfind("The text holds ", 0) == 0 && line.find("only the first was read") != std::string::npos))
        continue;
      // A command is either left out or kept as its letters.
      const std::string left_out = "The Command was left out : ", kept = "The Command was kept as its letters : ";
      const std::string& prefix = line.rfind(kept, 0) == 0 ? kept : left_out;
      ASSERT_EQ(line.rfind(prefix, 0), 0u) << "formula " << i << ": " << line;
      warnings += (warnings.empty() ? "" : ";") + line.substr(prefix.size());
    }
    EXPECT_EQ(warnings, expected[i - 1]) << "formula " << i;
    writes.push_back("convert --to mathml " + at(i, ".qvf") + " " + at(i, ".xml") + " 2>" + at(i, ".mathml.err"));
    if (kRender) writes.push_back("render " + at(i, ".qvf") + " " + at(i, ".png") + " --rate 200 2>" + at(i, ".png.err"));
  }
  const std::vector<int> written = qvtest::RunQvtoolBatch(writes, "latex-corpus-write");
  ASSERT_EQ(written.size(), writes.size());
  std::vector<std::string> mathml;
  for (size_t i = 1, k = 0; i <= expected.size(); ++i) {
    ASSERT_EQ(written[k++], 0) << "formula " << i << ": " << read_all(at(i, ".mathml.err"));
    if (kRender) { EXPECT_EQ(written[k++], 0) << "formula " << i << ": " << read_all(at(i, ".png.err")); }
    mathml.push_back(read_all(at(i, ".xml")));
  }
  const std::vector<std::string> problems = MathMLProblems(mathml);
  for (size_t i = 0; i < problems.size(); ++i) EXPECT_EQ(problems[i], "") << "formula " << i + 1;
}

TEST(LatexCorpus, CompilesWithPdflatex) {
  if (Shell("command -v pdflatex >/dev/null 2>&1") != 0) GTEST_SKIP() << "pdflatex is not installed";
  std::string dir = std::string(QV_TEST_OUT) + "/latex-corpus-tex";
  mkdir(dir.c_str(), 0755);
  EXPECT_EQ(Shell("cd " + dir + " && pdflatex -interaction=nonstopmode -halt-on-error " + Corpus() + " >pdflatex.log 2>&1"), 0)
      << read_all(dir + "/pdflatex.log");
}
