// LaTeX -> QVF conversion. BM_LatexCorpus: the mean time per formula of the
// test corpus (tests/data/convert/latex/corpus.tex), each formula converted
// on its own between "$"; BM_LatexToMathMLCorpus: the whole path a formula
// takes to MathML (LaTeX -> QVF -> the model's content -> MathML). BM_LatexRow and
// BM_LatexMatrix: one row and one matrix of N nodes, whose time per node
// should not grow with N.
//
// An optional corpus file (one formula per line, with or without its "$"
// delimiters) or folder (one formula per file) replaces the test corpus; the
// time per formula of each stage of the whole path is then reported first
// (see convert_stages.h).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "convert/qvf/mlconvert.h"
#include "convert/readers/latex/latexconvert.h"
#include "convert/readers/plaintex/plaintex.h"
#include "convert_stages.h"
#include "latex_corpus.h"

namespace {

std::vector<std::string> g_corpus;

// One's own corpus when given, else the built-in one.
std::vector<std::string> CorpusFormulas() { return g_corpus.empty() ? qvbench::LatexCorpusFormulas() : g_corpus; }

// A formula of one's own corpus between "$" unless it brings its delimiters.
std::string Delimited(const std::string& line) {
  size_t i = line.find_first_not_of(" \t");
  if (i != std::string::npos && (line[i] == '$' || line.compare(i, 2, "\\[") == 0 || line.compare(i, 2, "\\(") == 0 ||
                                 line.compare(i, 7, "\\begin") == 0))
    return line;
  return "$" + line + "$";
}

// The whole path of "qvtool convert --from latex --to mathml": the LaTeX
// reading, the model's content (as the document would write it), the
// MathML writing.
// `mark` is told when each of the three stages ends.
bool LatexToMathML(const std::string& latex, const std::function<void(int)>& mark) {
  CMlImportOptions options;
  std::string qvf, document, mathml;
  bool plain_tex = false;
  if (!ConvertLatexOrPlainTexToQvf(latex, &options, &qvf, &plain_tex)) return false;
  mark(0);
  if (!bench_stages::ToExportText(qvf, &document)) return false;
  mark(1);
  CMlMathMLExportOptions out_options;
  if (!ConvertQvfToMathML(document, &mathml, &out_options)) return false;
  mark(2);
  return true;
}

void BM_LatexToMathMLCorpus(benchmark::State& state) {
  bench_stages::RunOverCorpus(state, CorpusFormulas(),
                              [](const std::string& latex) { return LatexToMathML(latex, [](int) {}); });
}
BENCHMARK(BM_LatexToMathMLCorpus);

bool Convert(const std::string& latex) {
  CMlImportOptions options;
  std::string qvf, handed;
  bool plain_tex = false;
  const bool ok = ConvertLatexToQvf(latex, &qvf, &options, &plain_tex, &handed);
  benchmark::DoNotOptimize(qvf);
  return ok;
}

void BM_LatexCorpus(benchmark::State& state) {
  const std::vector<std::string> corpus = CorpusFormulas();
  bench_stages::RunOverCorpus(state, corpus, Convert);
  state.counters["formulas"] = static_cast<double>(corpus.size());
}
BENCHMARK(BM_LatexCorpus);

// "x+y+x+..." : N nodes in one row.
void BM_LatexRow(benchmark::State& state) {
  std::string latex = "$x";
  for (int64_t i = 1; i < state.range(0); i += 2) latex += i % 4 == 1 ? "+y" : "-x";
  latex += "$";
  for (auto _ : state)
    if (!Convert(latex)) state.SkipWithError("conversion failed");
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LatexRow)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000);

// A matrix of N nodes: up to 32 by 32 cells (the model's limit), each cell
// a row of characters and symbols.
void BM_LatexMatrix(benchmark::State& state) {
  int64_t nodes = state.range(0);
  int64_t side = std::min<int64_t>(32, std::max<int64_t>(1, static_cast<int64_t>(std::sqrt(static_cast<double>(nodes)))));
  int64_t per_cell = std::max<int64_t>(1, nodes / (side * side));
  std::string cell = "a";
  for (int64_t i = 1; i < per_cell; i += 2) cell += "+b";
  std::string body;
  for (int64_t r = 0; r < side; ++r) {
    for (int64_t c = 0; c < side; ++c) body += (c ? "&" : "") + cell;
    body += "\\\\";
  }
  std::string latex = "$\\begin{pmatrix}" + body + "\\end{pmatrix}$";
  for (auto _ : state)
    if (!Convert(latex)) state.SkipWithError("conversion failed");
  state.SetItemsProcessed(state.iterations() * side * side * static_cast<int64_t>(cell.size()));
}
BENCHMARK(BM_LatexMatrix)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000);

}  // namespace

int main(int argc, char** argv) {
  return bench_stages::Main(argc, argv, [](const bench_stages::Args& a) {
    if (!a.corpus.empty())
      for (const std::string& line : bench_stages::LoadItems(a.corpus)) g_corpus.push_back(Delimited(line));
    bench_stages::Report("LaTeX -> MathML", CorpusFormulas(),
                         {{"LaTeX -> QVF", "QVF -> export text", "text -> MathML"}, LatexToMathML}, a.passes);
  });
}
