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

std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

int Shell(const std::string& command) {
  int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The expected warning details of each formula, in order.
std::vector<std::string> ExpectedWarnings() {
  std::vector<std::string> out;
  std::istringstream in(ReadWhole(Corpus()));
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
  const std::string tool = QVTOOL;
  for (size_t i = 1; i <= expected.size(); ++i) {
    std::string n = std::to_string(i);
    std::string qvf = dir + "/" + n + ".qvf", err = dir + "/" + n + ".err", xml = dir + "/" + n + ".xml";
    ASSERT_EQ(Shell(tool + " convert --from latex --segment " + n + " " + Corpus() + " " + qvf + " 2>" + err), 0)
        << "formula " << n << ": " << ReadWhole(err);
    std::string warnings;
    std::istringstream lines(ReadWhole(err));
    std::string line;
    while (std::getline(lines, line)) {
      const std::string prefix = "The Command was ignored : ";
      ASSERT_EQ(line.rfind(prefix, 0), 0u) << "formula " << n << ": " << line;
      warnings += (warnings.empty() ? "" : ";") + line.substr(prefix.size());
    }
    EXPECT_EQ(warnings, expected[i - 1]) << "formula " << n;
    ASSERT_EQ(Shell(tool + " convert --to mathml " + qvf + " " + xml + " 2>" + err), 0) << "formula " << n << ": " << ReadWhole(err);
    std::string why;
    EXPECT_TRUE(ValidMathML(ReadWhole(xml), &why)) << "formula " << n << ": " << why;
    if (kRender) {
      EXPECT_EQ(Shell(tool + " render " + qvf + " " + dir + "/" + n + ".png --rate 200 2>" + err), 0) << "formula " << n;
    }
  }
  // One segment more than the formulas: the list and the file agree.
  EXPECT_EQ(Shell(tool + " convert --from latex --segment " + std::to_string(expected.size() + 1) + " " + Corpus() +
                  " " + dir + "/none.qvf 2>/dev/null"),
            1);
}

TEST(LatexCorpus, CompilesWithPdflatex) {
  if (Shell("command -v pdflatex >/dev/null 2>&1") != 0) GTEST_SKIP() << "pdflatex is not installed";
  std::string dir = std::string(QV_TEST_OUT) + "/latex-corpus-tex";
  mkdir(dir.c_str(), 0755);
  EXPECT_EQ(Shell("cd " + dir + " && pdflatex -interaction=nonstopmode -halt-on-error " + Corpus() + " >pdflatex.log 2>&1"), 0)
      << ReadWhole(dir + "/pdflatex.log");
}
