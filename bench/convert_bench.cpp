// QVF -> MathML, LaTeX, AsciiMath, knowledge-engine and speech text of a
// small corpus of equations; the time per iteration is the mean time per
// equation. The "Nodes" benchmarks show how the time grows with the size.
//
// An optional corpus file (one QVF text per line) or folder (one QVF file
// each) is read through the whole path (QVF -> document -> MathML, LaTeX,
// AsciiMath and speech text) and the time per equation of each stage is
// reported first (see convert_stages.h); without a corpus, --passes reports
// the built-in corpus the same way.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "convert/qvf/mlconvert.h"
#include "convert_corpus.h"
#include "convert_stages.h"

namespace {

std::vector<std::string> Corpus() { return BenchCorpus(); }
std::string Qvf(const std::string& content) { return BenchQvf(content); }

void BM_QvfToMathML(benchmark::State& state) {
  CMlMathMLExportOptions options;
  options.namespace_mode = 2;
  std::string out;
  bench_stages::RunOverCorpus(state, Corpus(), [&](const std::string& qvf) {
    const bool ok = ConvertQvfToMathML(qvf, &out, &options);
    benchmark::DoNotOptimize(out);
    return ok;
  });
}
BENCHMARK(BM_QvfToMathML);

// One box of N nodes (characters, symbols and spaces, ten to a row): how the
// time per equation grows with its size.
void BM_QvfToMathMLNodes(benchmark::State& state) {
  std::string row = BenchRow();
  std::string content;
  for (int64_t i = 0; i < state.range(0) / 10; ++i) content += row;
  std::string qvf = Qvf("\\B{" + content + "}");
  CMlMathMLExportOptions options;
  options.namespace_mode = 2;
  std::string out;
  for (auto _ : state) {
    if (!ConvertQvfToMathML(qvf, &out, &options)) state.SkipWithError("conversion failed");
    benchmark::DoNotOptimize(out);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_QvfToMathMLNodes)->Arg(10)->Arg(50)->Arg(200)->Arg(1000);

// The text targets, one conversion function each.
bool ToLatex(const std::string& qvf, std::string* out) {
  static const CMlLatexExportOptions options = [] {
    CMlLatexExportOptions o;
    o.flavour = 1;
    o.full_document = 1;
    return o;
  }();
  return ConvertQvfToLatex(qvf, out, &options);
}
bool ToAsciiMath(const std::string& qvf, std::string* out) {
  static const CMlAsciiMathExportOptions options;
  return ConvertQvfToAsciiMath(qvf, out, &options);
}
bool ToWolfram(const std::string& qvf, std::string* out) {
  static const CMlAsciiMathExportOptions options;
  return ConvertQvfToWolframAlpha(qvf, out, &options);
}
bool ToSpeech(const std::string& qvf, std::string* out) {
  static const CMlSpeechExportOptions options;
  return ConvertQvfToSpeech(qvf, out, &options);
}

template <bool (*Convert)(const std::string&, std::string*)>
void BM_Text(benchmark::State& state) {
  std::string out;
  bench_stages::RunOverCorpus(state, Corpus(), [&](const std::string& qvf) {
    const bool ok = Convert(qvf, &out);
    benchmark::DoNotOptimize(out);
    return ok;
  });
}
BENCHMARK(BM_Text<ToLatex>)->Name("BM_QvfToLatex");
BENCHMARK(BM_Text<ToAsciiMath>)->Name("BM_QvfToAsciiMath");
BENCHMARK(BM_Text<ToWolfram>)->Name("BM_QvfToWolfram");
BENCHMARK(BM_Text<ToSpeech>)->Name("BM_QvfToSpeech");

// One box of N nodes; items are nodes, so items per second shows the time per
// node staying flat as N grows.
template <bool (*Convert)(const std::string&, std::string*)>
void BM_TextNodes(benchmark::State& state) {
  std::string row = BenchRow();
  std::string content;
  for (int64_t i = 0; i < state.range(0) / 10; ++i) content += row;
  std::string qvf = Qvf("\\B{" + content + "}");
  std::string out;
  for (auto _ : state) {
    if (!Convert(qvf, &out)) state.SkipWithError("conversion failed");
    benchmark::DoNotOptimize(out);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_TextNodes<ToLatex>)->Name("BM_QvfToLatexNodes")->Arg(10)->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK(BM_TextNodes<ToAsciiMath>)->Name("BM_QvfToAsciiMathNodes")->Arg(10)->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK(BM_TextNodes<ToWolfram>)->Name("BM_QvfToWolframNodes")->Arg(10)->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK(BM_TextNodes<ToSpeech>)->Name("BM_QvfToSpeechNodes")->Arg(10)->Arg(100)->Arg(1000)->Arg(10000);

// QVF in, the document, then each text out; `mark` is told when each stage
// ends.
bool QvfPath(const std::string& qvf, const std::function<void(int)>& mark) {
  std::string document, out;
  if (!bench_stages::ToDocument(qvf, &document)) return false;
  mark(0);
  CMlMathMLExportOptions options;
  if (!ConvertQvfToMathML(document, &out, &options)) return false;
  mark(1);
  if (!ToLatex(document, &out)) return false;
  mark(2);
  if (!ToAsciiMath(document, &out)) return false;
  mark(3);
  if (!ToSpeech(document, &out)) return false;
  mark(4);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  return bench_stages::Main(argc, argv, [](const bench_stages::Args& a) {
    std::vector<std::string> items = a.corpus.empty() ? Corpus() : bench_stages::LoadItems(a.corpus);
    bench_stages::Report("QVF -> document -> texts", items,
                         {{"QVF -> document", "document -> MathML", "document -> LaTeX", "document -> AsciiMath",
                           "document -> speech"},
                          QvfPath},
                         a.passes);
  });
}
