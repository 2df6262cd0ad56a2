// Pictures of equations: a PNG export of an equation of 60 nodes at the
// export rate of 200 per cent (render, transparency, block, file through a
// temporary file), its parts in memory, and finding the block in a PNG file
// of 1 MB.
#include "bench_doc.h"
#include "document/imagedata.h"
#include "document/render.h"
#include "platform/appsettings.h"
#include "platform/imagecanvas.h"
#include "platform/pngwrite.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <string>

namespace {

// Eight fractions joined by plus signs: 60 nodes with the line and its
// characters.
struct Setup : qvbench::DocumentBench {
  Setup() : DocumentBench(qvbench::fraction_line(8), "qv-bench-pictures") {}
};

Setup& setup() {
  static Setup s;
  return s;
}

void BM_PngExport60Nodes(benchmark::State& state) {
  Setup& s = setup();
  for (auto _ : state) benchmark::DoNotOptimize(s.doc.ExportPng(s.dir + "/sixty.png"));
  state.counters["nodes"] = qvbench::count_nodes(s.doc.root);
}
BENCHMARK(BM_PngExport60Nodes)->Unit(benchmark::kMillisecond);

void BM_PngPicture60NodesInMemory(benchmark::State& state) {
  Setup& s = setup();
  for (auto _ : state) {
    std::unique_ptr<qv::ImageCanvas> bitmap;
    std::string block;
    s.doc.RenderExportBitmap(bitmap);
    MakeEmbeddedBlock(&s.doc, block);
    std::vector<uint8_t> png;
    CImageDataEmbedder().EncodePngWithData(*bitmap, block, png);
    benchmark::DoNotOptimize(png.data());
  }
}
BENCHMARK(BM_PngPicture60NodesInMemory)->Unit(benchmark::kMillisecond);

void BM_ReadBlockFrom1MBPng(benchmark::State& state) {
  Setup& s = setup();
  // Noise does not compress: about 1 MB of image data before the block.
  qv::ImageCanvas noise(600, 580);
  std::mt19937 rng(1);
  for (int y = 0; y < noise.height(); ++y)
    for (int x = 0; x < noise.width(); ++x) noise.SetPixel(x, y, rng() & 0xFFFFFF);
  std::vector<uint8_t> image;
  qv::encode_png(noise, {}, image);
  std::string block;
  MakeEmbeddedBlock(&s.doc, block);
  std::vector<uint8_t> file;
  InsertCarrier(ImageCarrier::kPng, image, block, file);
  const std::string path = s.dir + "/large.png";
  std::FILE* f = std::fopen(path.c_str(), "wb");
  std::fwrite(file.data(), 1, file.size(), f);
  std::fclose(f);
  CImageDataEmbedder e;
  for (auto _ : state) {
    std::vector<uint8_t> out;
    benchmark::DoNotOptimize(e.ExtractDataFromPng(path, out));
  }
  state.counters["bytes"] = static_cast<double>(file.size());
}
BENCHMARK(BM_ReadBlockFrom1MBPng)->Unit(benchmark::kMillisecond);

}  // namespace
