// The formulas of the LaTeX corpus (tests/data/convert/latex/corpus.tex),
// each as a math segment between "$": what the LaTeX benchmarks read,
// convert or paste.
#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "convert/readers/latex/mllatex.h"
#include "tests/test_paths.h"

namespace qvbench {

inline std::vector<std::string> LatexCorpusFormulas() {
  std::ifstream in(std::string(QV_TEST_DATA) + "/convert/latex/corpus.tex", std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  const std::string text = ss.str();
  std::vector<std::string> out;
  CMlImportOptions o;
  CMlLatex reader(o);
  std::string segment;
  int kind = 0;
  for (int n = 1; reader.FindMath(text, &segment, &kind, n, true, false); ++n) out.push_back("$" + segment + "$");
  return out;
}

}  // namespace qvbench
