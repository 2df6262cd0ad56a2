// What a document costs in memory while it is open, for each element of its
// equation, and at the peak of the open that reads it: the figures the
// budget of the documents kept open at once rests on
// (platform/openbudget.h). Each benchmark opens a file as a tab does (the
// document with a view whose window is behind another tab) and reports
// counters, in bytes of the heap as the allocator sized its blocks:
//
//   held_per_element  what the open document keeps
//   peak_per_element  the most the open held at once (the file's text, a
//                     converter's model, the tree and its layout, and the
//                     room the readers keep for the next read)
//
// and, for the machine's figures as the editor would take them, the budget
// in elements (`budget`). The check the program makes before each open
// (the elements of the documents open, counted again only for documents
// changed since) is timed over 128 documents.
#include "bench_fonts.h"
#include "bench_view.h"
#include "document/doc.h"
#include "document/view.h"
#include "platform/host.h"
#include "platform/openbudget.h"
#include "platform/qvflimits.h"
#include "tests/heap_meter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

// A window of 1000 x 700 pixels behind another tab.
class HiddenWindow : public qvbench::QuietWindow {
 public:
  bool on_screen() const override { return false; }
};

struct OpenDocument {
  HiddenWindow window;
  std::unique_ptr<CQuillvaneDoc> doc = std::make_unique<CQuillvaneDoc>();
  std::unique_ptr<CQuillvaneView> view;
  bool open(const std::string& path) {
    view = std::make_unique<CQuillvaneView>(doc.get(), &window, nullptr);
    view->OnCreate();
    view->OnInitialUpdate();
    return doc->OnOpenDocument(path) && !doc->path_name.empty();
  }
};

struct Files {
  qv::RecordingHost host;
  std::string dir;
  Files() {
    qv::set_host(&host);
    qvbench::install_quiet_program();
    dir = (std::filesystem::temp_directory_path() / "qv-bench-open-budget").string();
    std::filesystem::create_directories(dir);
  }
  // A file of `n` repeats of `unit` between `head` and `tail`, written once.
  std::string write(const std::string& name, const std::string& head, const std::string& unit, int n,
                    const std::string& tail) {
    const std::string path = dir + "/" + name;
    if (!std::filesystem::exists(path)) {
      std::ofstream out(path, std::ios::binary);
      out << head;
      for (int i = 0; i < n; ++i) out << unit;
      out << tail;
    }
    return path;
  }
};

Files& files() {
  static Files f;
  return f;
}

constexpr const char* kQvfHead = "\\INFORMATION{\\VERSION(5,7,0)}\\SETTING{}\\CONTENT{\\B{";
constexpr const char* kQvfTail = "\\C(x)}}";

// The file of a shape with about `elements` elements.
std::string file_of(int shape, int elements) {
  Files& f = files();
  const std::string n = std::to_string(elements);
  switch (shape) {
    case 0:  // a row of characters: x+x+...+x, as an equation file
      return f.write("row-" + n + ".qvf", kQvfHead, "\\C(x)\\C(+)", elements / 2, kQvfTail);
    case 1:  // fractions joined by plus signs (about eight elements each)
      return f.write("fractions-" + n + ".qvf", kQvfHead, "\\T(6){\\B{\\C(x)}\\B{\\C(y)}\\V(23)}\\C(+)",
                     elements / 6, kQvfTail);
    case 2:  // the row as LaTeX
      return f.write("row-" + n + ".tex", "\\[", "x+", elements / 2, "x\\]");
    case 3:  // the fractions as LaTeX
      return f.write("fractions-" + n + ".tex", "\\[", "\\frac{x}{y}+", elements / 6, "x\\]");
    default:  // the fractions as MathML
      return f.write("fractions-" + n + ".mml", "<math xmlns=\"http://www.w3.org/1998/Math/MathML\"><mrow>",
                     "<mfrac><mi>x</mi><mi>y</mi></mfrac><mo>+</mo>", elements / 6, "<mi>x</mi></mrow></math>");
  }
}

const char* const kShapes[] = {"row of characters (QVF)", "fractions (QVF)", "row of characters (LaTeX)",
                               "fractions (LaTeX)", "fractions (MathML)"};

void BM_OpenDocumentMemory(benchmark::State& state) {
  const int shape = static_cast<int>(state.range(0));
  const int elements = static_cast<int>(state.range(1));
  const std::string path = file_of(shape, elements);
  state.SetLabel(kShapes[shape]);
  long long held = 0, peak = 0;
  int64_t counted = 0;
  for (auto _ : state) {
    // The first open of the file in the process: its peak includes the
    // room its readers keep for the next read (and, for the first file of
    // a format, the reader's tables).
    auto d = std::make_unique<OpenDocument>();
    bool opened = false;
    peak = qvtest::PeakHeapBytes([&] { opened = d->open(path); });
    d = std::make_unique<OpenDocument>();
    held = qvtest::HeldHeapBytes([&] { opened = d->open(path); });
    if (!opened) {
      state.SkipWithError(("the file did not open: " + files().host.messages.back().text).c_str());
      return;
    }
    counted = d->doc->ElementCount();
    state.PauseTiming();
    d.reset();
    state.ResumeTiming();
  }
  state.counters["elements"] = static_cast<double>(counted);
  if (held < 0) {
    state.SkipWithError("this build cannot meter the heap");
    return;
  }
  state.counters["held_per_element"] = static_cast<double>(held) / static_cast<double>(counted);
  state.counters["peak_per_element"] = static_cast<double>(peak) / static_cast<double>(counted);
}
BENCHMARK(BM_OpenDocumentMemory)
    ->ArgsProduct({{0, 1, 2, 3, 4}, {25000, 250000}})
    ->ArgNames({"shape", "elements"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// The budget for this machine as the editor takes it at its start, and for
// a few address-space limits on it.
void BM_BudgetOfThisMachine(benchmark::State& state) {
  const qv::MemoryRoom room = qv::machine_memory_room();
  int64_t budget = 0;
  for (auto _ : state) benchmark::DoNotOptimize(budget = qv::element_budget_for(room, qv::max_qvf_nodes()));
  state.counters["budget"] = static_cast<double>(budget);
  state.counters["physical_MiB"] = static_cast<double>(room.physical >> 20);
  for (const int gib : {2, 4, 8}) {
    qv::MemoryRoom limited = room;
    limited.address_space_left = (int64_t{gib} << 30) - room.address_space_used;
    state.counters["budget_under_" + std::to_string(gib) + "GiB"] =
        static_cast<double>(qv::element_budget_for(limited, qv::max_qvf_nodes()));
  }
}
BENCHMARK(BM_BudgetOfThisMachine)->Iterations(1);

// The check before an open: the elements of 128 documents of 2,000 each,
// none changed since the last count (each open) or one changed (the one
// being edited).
void BM_ElementsOfOpenDocuments(benchmark::State& state) {
  const bool one_changed = state.range(0) != 0;
  const std::string path = file_of(1, 2000);
  std::vector<std::unique_ptr<OpenDocument>> docs;
  for (int i = 0; i < 128; ++i) {
    docs.push_back(std::make_unique<OpenDocument>());
    docs.back()->open(path);
  }
  int64_t total = 0;
  for (auto _ : state) {
    if (one_changed) docs.front()->doc->SetModifiedFlag(true);
    total = 0;
    for (const auto& d : docs) total += d->doc->ElementCount();
    benchmark::DoNotOptimize(total);
  }
  state.counters["elements"] = static_cast<double>(total);
  state.SetLabel(one_changed ? "one document changed" : "none changed");
}
BENCHMARK(BM_ElementsOfOpenDocuments)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
