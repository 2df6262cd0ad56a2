// MathML -> QVF conversion. BM_MathMLFixtures: the mean time per equation
// of the MathML the writer makes of the 64 template fixtures. BM_MathMLRow:
// one row of N nodes (characters, symbols and spaces, ten to a group) as
// the writer makes it, whose time per node should not grow with N;
// BM_MathMLRowParse: the parse alone of the same text, the parse's share.
// BM_MathMLDeepRefusal: 100,000 nested rows, refused before parsing.
// BM_MathMLPathFixtures: the whole path of a MathML text (MathML -> QVF ->
// the model's content -> MathML).
//
// An optional corpus file (one MathML text per line) or folder (one per
// file) replaces the fixtures; the time per text of each stage of the whole
// path is then reported first (see convert_stages.h).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "convert/model/mlxml.h"
#include "convert/qvf/mlconvert.h"
#include "convert/readers/mathml/mathmlconvert.h"
#include "convert/readers/mathml/mlmathml.h"
#include "convert_stages.h"

namespace {

std::vector<std::string> g_corpus;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::string ToMathML(const std::string& qvf) {
  CMlMathMLExportOptions options;
  std::string mathml;
  ConvertQvfToMathML(qvf, &mathml, &options);
  return mathml;
}

std::vector<std::string> Fixtures() {
  if (!g_corpus.empty()) return g_corpus;
  std::vector<std::string> out;
  for (int t = 0; t < 64; ++t) {
    char name[64];
    std::snprintf(name, sizeof name, "/qvf/template_%02d.qvf", t);
    std::string mathml = ToMathML(ReadFile(std::string(QV_TEST_DATA) + name));
    if (!mathml.empty()) out.push_back(mathml);
  }
  return out;
}

// A row of n nodes in the writer's MathML.
std::string Row(int64_t n) {
  const std::string group = "\\C(x)\\S(187)\\C(2)\\S(378)\\C(y)\\SP(2)\\S(57)\\C(12)\\S(291)\\C(sin)";
  std::string content;
  for (int64_t i = 0; i < n / 10; ++i) content += group;
  std::string qvf = ReadFile(std::string(QV_TEST_DATA) + "/qvf/template_06.qvf");
  return ToMathML(qvf.substr(0, qvf.find("\\CONTENT")) + "\\CONTENT{\\B{" + content + "}}");
}

bool Convert(const std::string& mathml) {
  CMlImportOptions options;
  std::string qvf;
  const bool ok = ConvertMathMLToQvf(mathml, &qvf, &options);
  benchmark::DoNotOptimize(qvf);
  return ok;
}

void BM_MathMLFixtures(benchmark::State& state) {
  bench_stages::RunOverCorpus(state, Fixtures(), Convert);
}
BENCHMARK(BM_MathMLFixtures);

// MathML in, the model's content, MathML out; `mark` is told when each stage ends.
bool MathMLPath(const std::string& mathml, const std::function<void(int)>& mark) {
  CMlImportOptions in_options;
  std::string qvf, document, out;
  if (!ConvertMathMLToQvf(mathml, &qvf, &in_options)) return false;
  mark(0);
  if (!bench_stages::ToExportText(qvf, &document)) return false;
  mark(1);
  CMlMathMLExportOptions out_options;
  if (!ConvertQvfToMathML(document, &out, &out_options)) return false;
  mark(2);
  return true;
}

void BM_MathMLPathFixtures(benchmark::State& state) {
  bench_stages::RunOverCorpus(state, Fixtures(),
                              [](const std::string& mathml) { return MathMLPath(mathml, [](int) {}); });
}
BENCHMARK(BM_MathMLPathFixtures);

void BM_MathMLRow(benchmark::State& state) {
  std::string mathml = Row(state.range(0));
  for (auto _ : state)
    if (!Convert(mathml)) state.SkipWithError("conversion failed");
  state.SetItemsProcessed(state.iterations() * state.range(0));  // nodes per second
}
BENCHMARK(BM_MathMLRow)->Arg(10)->Arg(50)->Arg(100)->Arg(1000)->Arg(10000);

void BM_MathMLRowParse(benchmark::State& state) {
  std::string mathml = Row(state.range(0));
  CMlImportOptions options;
  CMlMathML reader(options);
  reader.PrepareText(&mathml);
  for (auto _ : state) {
    CMlXMLDocument doc;
    if (!doc.CreateByXML(mathml)) state.SkipWithError("parse failed");
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_MathMLRowParse)->Arg(50)->Arg(10000);

void BM_MathMLDeepRefusal(benchmark::State& state) {
  std::string mathml = "<math>";
  for (int i = 0; i < 100000; ++i) mathml += "<mrow>";
  for (int i = 0; i < 100000; ++i) mathml += "</mrow>";
  mathml += "</math>";
  CMlImportOptions options;
  std::string qvf;
  for (auto _ : state) {
    if (ConvertMathMLToQvf(mathml, &qvf, &options)) state.SkipWithError("accepted");
  }
}
BENCHMARK(BM_MathMLDeepRefusal)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return bench_stages::Main(argc, argv, [](const bench_stages::Args& a) {
    if (!a.corpus.empty()) g_corpus = bench_stages::LoadItems(a.corpus);
    bench_stages::Report("MathML -> MathML", Fixtures(),
                         {{"MathML -> QVF", "QVF -> export text", "text -> MathML"}, MathMLPath}, a.passes);
  });
}
