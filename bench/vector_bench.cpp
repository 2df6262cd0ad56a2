// The SVG and PDF writers on an equation of about 50 nodes in five faces
// (text, italic, operators, fences, roots), warm: the SVG text, and the PDF
// in its three stages (EPS text, replay through libharu with the fonts
// embedded, and both together).
#include "bench_fonts.h"
#include "core/ceqn.h"
#include "core/hooks.h"
#include "core/qvfreader.h"
#include "core/stream.h"
#include "export/pdf.h"
#include "export/svg.h"
#include "platform/host.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace {

std::string equation(int motifs) {
  std::ifstream in(std::string(QV_TEST_DATA) + "/templates/boxes.qvf", std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  const std::string all = s.str();
  std::string content;
  for (int i = 0; i < motifs; ++i)
    content += "\\C(x)\\S(378)\\T(0,0){\\B{\\T(6){\\B{\\C(a)}\\B{\\C(b)}\\V(23)}}\\V(3)\\V(4)}\\T(11,0){\\B{\\C(y)}\\V(0)}";
  return all.substr(0, all.find("\\CONTENT")) + "\\CONTENT{\\B{" + content + "}}";
}

std::unique_ptr<ceqn> read(const std::string& text) {
  auto doc = std::make_unique<ceqn>();
  ceqn_import_mgr reader;
  mybufferinputstream stream(text.data(), text.size());
  ceq* root = reader.read_document(&stream, 0);
  doc->set_root(root);
  doc->copy_settings_from(reader);
  doc->replace_color_table(reader.colors);
  doc->view_rate = 100;
  doc->relayout_full(root);
  return doc;
}

void setup() {
  static bool once = [] {
    qv::set_style_sets_folder_hook([] { return std::string(); });
    static qv::RecordingHost host;
    qv::set_host(&host);
    qvbench::install_fonts();
    return true;
  }();
  (void)once;
}

constexpr int kMotifs50 = 4;

void BM_SvgText50(benchmark::State& state) {
  setup();
  auto doc = read(equation(kMotifs50));
  std::string svg;
  for (auto _ : state) {
    WriteSvgEquation(doc.get(), "QVF.0123.qvf", svg);
    benchmark::DoNotOptimize(svg.data());
  }
  state.counters["bytes"] = static_cast<double>(svg.size());
}

void BM_PdfEps50(benchmark::State& state) {
  setup();
  auto doc = read(equation(kMotifs50));
  std::string eps, body;
  PdfPageFrame frame;
  for (auto _ : state) {
    WritePdfEps(doc.get(), eps, body, frame);
    benchmark::DoNotOptimize(eps.data());
  }
}

void BM_PdfReplay50(benchmark::State& state) {
  setup();
  auto doc = read(equation(kMotifs50));
  std::string eps, body, pdf;
  PdfPageFrame frame;
  WritePdfEps(doc.get(), eps, body, frame);
  for (auto _ : state) {
    cepsf_pdfconverter c(eps, body);
    c.SetPageFrame(frame);
    c.ConvertEpsToPdfBytes(pdf);
    benchmark::DoNotOptimize(pdf.data());
  }
  state.counters["bytes"] = static_cast<double>(pdf.size());
}

void BM_PdfFile50(benchmark::State& state) {
  setup();
  auto doc = read(equation(kMotifs50));
  const std::string path = "/tmp/bench_vector.pdf";
  for (auto _ : state) benchmark::DoNotOptimize(ExportPdfFile(doc.get(), path));
}

}  // namespace

BENCHMARK(BM_SvgText50)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PdfEps50)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PdfReplay50)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PdfFile50)->Unit(benchmark::kMicrosecond);
