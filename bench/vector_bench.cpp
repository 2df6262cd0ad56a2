// The SVG and PDF writers on an equation of about 50 nodes in five faces
// (text, italic, operators, fences, roots), warm: the SVG text, and the PDF
// in its three stages (EPS text, replay through libharu with the fonts
// embedded, and both together).
#include "bench_export.h"
#include "bench_fonts.h"
#include "core/ceqn.h"
#include "export/pdf.h"
#include "export/svg.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

constexpr int kMotifs50 = 4;

void BM_SvgText50(benchmark::State& state) {
  qvbench::setup_export();
  auto doc = qvbench::read_laid_out(qvbench::motif_equation(kMotifs50));
  std::string svg;
  for (auto _ : state) {
    WriteSvgEquation(doc.get(), "QVF.0123.qvf", svg);
    benchmark::DoNotOptimize(svg.data());
  }
  state.counters["bytes"] = static_cast<double>(svg.size());
}

void BM_PdfEps50(benchmark::State& state) {
  qvbench::setup_export();
  auto doc = qvbench::read_laid_out(qvbench::motif_equation(kMotifs50));
  std::string eps, body;
  PdfPageFrame frame;
  for (auto _ : state) {
    WritePdfEps(doc.get(), eps, body, frame);
    benchmark::DoNotOptimize(eps.data());
  }
}

void BM_PdfReplay50(benchmark::State& state) {
  qvbench::setup_export();
  auto doc = qvbench::read_laid_out(qvbench::motif_equation(kMotifs50));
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
  qvbench::setup_export();
  auto doc = qvbench::read_laid_out(qvbench::motif_equation(kMotifs50));
  const std::string path = "/tmp/bench_vector.pdf";
  for (auto _ : state) benchmark::DoNotOptimize(ExportPdfFile(doc.get(), path));
}

}  // namespace

BENCHMARK(BM_SvgText50)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PdfEps50)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PdfReplay50)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PdfFile50)->Unit(benchmark::kMicrosecond);
