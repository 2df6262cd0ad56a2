// The document's text formats: a MathML export of an equation of about 50
// nodes to a file, beside the conversion alone (the difference is what the
// export adds: QVF text, options, block, comment, the file through a
// temporary file); and a MathML file of four blocks opened into four
// documents.
#include "bench_doc.h"
#include "convert/model/mloptions.h"
#include "convert/qvf/mlconvert.h"
#include "core/qvfwriter.h"
#include "document/doc.h"
#include "document/render.h"
#include "platform/safefile.h"
#include "platform/appsettings.h"
#include "platform/impexp.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

class Further : public qv::DocumentFrame {
 public:
  bool save_as_dialog(std::string&, int&) override { return false; }
  CQuillvaneDoc* open_further_document() override {
    docs.push_back(std::make_unique<CQuillvaneDoc>());
    return docs.back().get();
  }
  std::vector<std::unique_ptr<CQuillvaneDoc>> docs;
};

// Six fractions joined by plus signs: about 50 nodes.
struct Setup : qvbench::DocumentBench {
  Setup() : DocumentBench(qvbench::fraction_line(6), "qv-bench-text") {
    ImpExpOptionValues v;
    CImportExportOptions::GetDefaults(v);
    qv::impexp_options().SetOptionValues(v);
    std::string page = "<html><body>";
    for (int i = 0; i < 4; ++i)
      page += "<math xmlns=\"http://www.w3.org/1998/Math/MathML\"><mfrac><mi>x</mi><mn>" + std::to_string(i) +
              "</mn></mfrac><mo>+</mo><msqrt><mi>y</mi></msqrt></math>\n";
    page += "</body></html>";
    std::ofstream(dir + "/four.html") << page;
  }
};

Setup& setup() {
  static Setup s;
  return s;
}

void BM_MathMLExport50NodesToFile(benchmark::State& state) {
  Setup& s = setup();
  for (auto _ : state) benchmark::DoNotOptimize(s.doc.ExportMathML(s.dir + "/fifty.html"));
  state.counters["nodes"] = qvbench::count_nodes(s.doc.root);
}
BENCHMARK(BM_MathMLExport50NodesToFile)->Unit(benchmark::kMicrosecond);

// The conversion the export runs, with the same options and texts.
void BM_MathMLConversion50Nodes(benchmark::State& state) {
  Setup& s = setup();
  mystring text;
  ceqn_export_mgr::write_document(&s.doc, text);
  const std::string qvf(text.data(), text.length());
  CMlMathMLExportOptions o;
  o.namespace_mode = 2;
  o.html_page = 1;
  o.warning_comment = 1;
  o.pretty_print = 1;
  o.minimize_attributes = 1;
  for (auto _ : state) {
    std::string out;
    benchmark::DoNotOptimize(ConvertQvfToMathML(qvf, &out, &o, "comment", "QVF.x.qvf", ""));
  }
}
BENCHMARK(BM_MathMLConversion50Nodes)->Unit(benchmark::kMicrosecond);

// The parts the export adds to the conversion: the equation's block (QVF
// text compressed and coded) and the safe save of a small file.
void BM_EmbeddedBlock50Nodes(benchmark::State& state) {
  Setup& s = setup();
  for (auto _ : state) {
    std::string block;
    benchmark::DoNotOptimize(MakeEmbeddedBlock(&s.doc, block));
  }
}
BENCHMARK(BM_EmbeddedBlock50Nodes)->Unit(benchmark::kMicrosecond);

void BM_SafeSaveOf4KB(benchmark::State& state) {
  Setup& s = setup();
  const std::string text(4096, 'x');
  for (auto _ : state) {
    std::string why;
    benchmark::DoNotOptimize(qv::write_file_replacing(s.dir + "/small.txt", text, why));
  }
}
BENCHMARK(BM_SafeSaveOf4KB)->Unit(benchmark::kMicrosecond);

void BM_OpenFourMathBlocks(benchmark::State& state) {
  Setup& s = setup();
  for (auto _ : state) {
    Further further;
    CQuillvaneDoc first;
    first.frame = &further;
    benchmark::DoNotOptimize(first.OnOpenDocument(s.dir + "/four.html"));
    if (further.docs.size() != 3) state.SkipWithError("not four documents");
  }
}
BENCHMARK(BM_OpenFourMathBlocks)->Unit(benchmark::kMillisecond);

}  // namespace
