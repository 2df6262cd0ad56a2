// AsciiMath -> QVF and speech text -> QVF. BM_AsciiMathCorpus and
// BM_SpeechCorpus: the mean time per equation of the conversion benchmarks'
// corpus (about 50 nodes each), as the text writers write it. The "Nodes"
// benchmarks: one equation of N nodes; items are nodes, so items per second
// shows the time per node staying flat as N grows (600,000 nodes of
// "a->b " are 1 MB of text).
//
// An optional corpus file (one AsciiMath text per line; speech text with
// --path=speech) or folder (one text per file) is read through the whole
// path (text -> QVF -> the model's content -> the same kind of text), and the time per
// text of each stage is reported first (see convert_stages.h); without a
// corpus, --passes reports the built-in corpus the same way.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "convert/qvf/mlconvert.h"
#include "convert/readers/asciimath/asciimathconvert.h"
#include "convert/readers/speech/speechconvert.h"
#include "convert_corpus.h"
#include "convert_stages.h"

namespace {

bool ToAsciiMath(const std::string& qvf, std::string* out) {
  CMlAsciiMathExportOptions o;
  return ConvertQvfToAsciiMath(qvf, out, &o);
}
bool ToSpeech(const std::string& qvf, std::string* out) {
  CMlSpeechExportOptions o;
  return ConvertQvfToSpeech(qvf, out, &o);
}
bool FromAsciiMath(const std::string& text, std::string* qvf) {
  static const CMlImportOptions options;
  return ConvertAsciiMathToQvf(text, qvf, &options);
}
bool FromSpeech(const std::string& text, std::string* qvf) {
  static const CMlImportOptions options;
  return ConvertSpeechToQvf(text, qvf, &options);
}

template <bool (*Write)(const std::string&, std::string*), bool (*Read)(const std::string&, std::string*)>
void BM_Corpus(benchmark::State& state) {
  std::vector<std::string> texts;
  for (const std::string& qvf : BenchCorpus()) {
    std::string text;
    if (!Write(qvf, &text)) state.SkipWithError("the writer failed");
    texts.push_back(text);
  }
  size_t i = 0;
  std::string out;
  for (auto _ : state) {
    if (!Read(texts[i], &out)) state.SkipWithError("conversion failed");
    benchmark::DoNotOptimize(out);
    i = (i + 1) % texts.size();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Corpus<ToAsciiMath, FromAsciiMath>)->Name("BM_AsciiMathCorpus");
BENCHMARK(BM_Corpus<ToSpeech, FromSpeech>)->Name("BM_SpeechCorpus");

// `unit` (of `nodes_per_unit` nodes) repeated to N nodes.
template <bool (*Read)(const std::string&, std::string*)>
void BM_Nodes(benchmark::State& state, const char* first, const char* unit, int nodes_per_unit) {
  std::string text = first;
  for (int64_t n = 1; n < state.range(0); n += nodes_per_unit) text += unit;
  std::string out;
  for (auto _ : state) {
    if (!Read(text, &out)) state.SkipWithError("conversion failed");
    benchmark::DoNotOptimize(out);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.counters["bytes"] = static_cast<double>(text.size());
}

void BM_AsciiMathSum(benchmark::State& state) { BM_Nodes<FromAsciiMath>(state, "x", "+y", 2); }
void BM_AsciiMathArrows(benchmark::State& state) { BM_Nodes<FromAsciiMath>(state, "a", "->b a", 3); }
void BM_AsciiMathFractions(benchmark::State& state) { BM_Nodes<FromAsciiMath>(state, "x", "+sqrt(a)/b_i", 7); }
void BM_SpeechSum(benchmark::State& state) { BM_Nodes<FromSpeech>(state, "x", " plus y", 2); }
void BM_SpeechFractions(benchmark::State& state) {
  BM_Nodes<FromSpeech>(state, "x", " plus fraction squareroot a end squareroot over b sub i end sub end fraction", 7);
}
BENCHMARK(BM_AsciiMathSum)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK(BM_AsciiMathArrows)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000)->Arg(600000);
BENCHMARK(BM_AsciiMathFractions)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK(BM_SpeechSum)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK(BM_SpeechFractions)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000);

// Text in, the model's content, the same kind of text out; `mark` is told when each
// stage ends.
template <bool (*Read)(const std::string&, std::string*), bool (*Write)(const std::string&, std::string*)>
bool TextPath(const std::string& text, const std::function<void(int)>& mark) {
  std::string qvf, document, out;
  if (!Read(text, &qvf)) return false;
  mark(0);
  if (!bench_stages::ToExportText(qvf, &document)) return false;
  mark(1);
  if (!Write(document, &out)) return false;
  mark(2);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  return bench_stages::Main(argc, argv, [](const bench_stages::Args& a) {
    const bool speech = a.path == "speech";
    std::vector<std::string> items;
    if (!a.corpus.empty()) {
      items = bench_stages::LoadItems(a.corpus);
    } else {
      for (const std::string& qvf : BenchCorpus()) {
        std::string text;
        if (speech ? ToSpeech(qvf, &text) : ToAsciiMath(qvf, &text)) items.push_back(text);
      }
    }
    if (speech)
      bench_stages::Report("speech -> speech", items,
                           {{"speech -> QVF", "QVF -> export text", "text -> speech"}, TextPath<FromSpeech, ToSpeech>},
                           a.passes);
    else
      bench_stages::Report(
          "AsciiMath -> AsciiMath", items,
          {{"AsciiMath -> QVF", "QVF -> export text", "text -> AsciiMath"}, TextPath<FromAsciiMath, ToAsciiMath>},
          a.passes);
  });
}
