// What the conversion benchmarks share beside Google Benchmark's own runs:
// a corpus of one's own (a file with one item per line, or a folder whose
// files are one item each) and a report of the time per item of the whole
// user path and of each of its stages, as mean, median and 99th percentile.
//
//   bench_convert_latex [CORPUS] [--passes=N] [--path=NAME] [--benchmark_...]
//
// With CORPUS the report is printed before the benchmarks run (give
// --benchmark_filter=^$ to see the report alone); without it the report
// covers the built-in corpus only when --passes is given.
#pragma once

#include <benchmark/benchmark.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "core/hooks.h"
#include "convert/readers/qvfforexport.h"
#include "core/qvfdocument.h"

namespace bench_stages {

// The document step of every path, as "qvtool convert" takes it: a new
// document (the built-in settings, no style set folder) reads the QVF text
// and writes it back whole.
inline bool ToDocument(const std::string& qvf, std::string* document) {
  static const bool quiet = [] {
    qv::set_style_sets_folder_hook([] { return std::string(); });
    qv::set_compact_format_hook([] { return false; });
    return true;
  }();
  (void)quiet;
  return QvfAsDocument(qvf, document);
}

// The same step on a path whose result is another text ("qvtool convert"
// to a text format): the text the export readers take alike, the model's
// content after the converter's head.
inline bool ToExportText(const std::string& qvf, std::string* text) {
  static const bool quiet = [] {
    qv::set_style_sets_folder_hook([] { return std::string(); });
    qv::set_compact_format_hook([] { return false; });
    return true;
  }();
  (void)quiet;
  return ConvertedQvfForExport(qvf, text);
}

// Google Benchmark's loop over a corpus: each iteration converts the next
// item, round the corpus, with `convert` (false: the conversion failed).
template <class Convert>
void RunOverCorpus(benchmark::State& state, const std::vector<std::string>& corpus, Convert convert) {
  if (corpus.empty()) {
    state.SkipWithError("no corpus");
    return;
  }
  size_t i = 0;
  for (auto _ : state) {
    if (!convert(corpus[i])) state.SkipWithError("conversion failed");
    i = (i + 1) % corpus.size();
  }
  state.SetItemsProcessed(state.iterations());
}

inline std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The items of a corpus: each file of a folder (sorted by name) is one item;
// a file gives one item per line that is not empty (a CR before the line
// end is dropped).
inline std::vector<std::string> LoadItems(const std::string& path) {
  std::vector<std::string> items;
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) {
    std::fprintf(stderr, "cannot read the corpus %s\n", path.c_str());
    std::exit(2);
  }
  if (S_ISDIR(st.st_mode)) {
    std::vector<std::string> names;
    if (DIR* d = opendir(path.c_str())) {
      while (dirent* e = readdir(d)) {
        std::string full = path + "/" + e->d_name;
        struct stat fst {};
        if (e->d_name[0] != '.' && stat(full.c_str(), &fst) == 0 && S_ISREG(fst.st_mode)) names.push_back(full);
      }
      closedir(d);
    }
    std::sort(names.begin(), names.end());
    for (const std::string& n : names) items.push_back(ReadWhole(n));
    return items;
  }
  std::istringstream in(ReadWhole(path));
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) items.push_back(line);
  }
  return items;
}

// One stage's times in nanoseconds, one entry per item and pass.
struct Stage {
  const char* name;
  std::vector<double> ns;
};

// The stages of one path; `run` converts one item, calls `mark(i)` when stage i
// ends (in order) and returns false when the item fails.
struct Path {
  std::vector<const char*> stages;
  std::function<bool(const std::string&, const std::function<void(int)>&)> run;
};

inline void PrintRow(const char* name, std::vector<double> ns) {
  if (ns.empty()) return;
  std::sort(ns.begin(), ns.end());
  double sum = 0;
  for (double v : ns) sum += v;
  const double mean = sum / static_cast<double>(ns.size());
  const double median = ns.size() % 2 ? ns[ns.size() / 2] : (ns[ns.size() / 2 - 1] + ns[ns.size() / 2]) / 2;
  size_t k = static_cast<size_t>(0.99 * static_cast<double>(ns.size()));
  const double p99 = ns[std::min(k, ns.size() - 1)];
  std::printf("  %-28s %12.2f %12.2f %12.2f\n", name, mean / 1000, median / 1000, p99 / 1000);
}

// Converts every item `passes` times (after one pass that is not counted)
// and prints the per-item times in microseconds.
inline void Report(const char* title, const std::vector<std::string>& items, const Path& path, int passes) {
  using clock = std::chrono::steady_clock;
  std::vector<Stage> stages;
  for (const char* s : path.stages) stages.push_back({s, {}});
  std::vector<double> whole;
  size_t failed = 0;
  // One pass first, not counted: the first use of the tables, fonts and
  // caches is no conversion's own cost.
  for (const std::string& item : items) path.run(item, [](int) {});
  for (int p = 0; p < passes; ++p) {
    for (const std::string& item : items) {
      clock::time_point start = clock::now(), last = start;
      std::vector<double> lap(stages.size(), 0.0);
      bool ok = path.run(item, [&](int i) {
        clock::time_point now = clock::now();
        lap[static_cast<size_t>(i)] = std::chrono::duration<double, std::nano>(now - last).count();
        last = now;
      });
      if (!ok) {
        if (p == 0) ++failed;
        continue;
      }
      whole.push_back(std::chrono::duration<double, std::nano>(last - start).count());
      for (size_t i = 0; i < stages.size(); ++i) stages[i].ns.push_back(lap[i]);
    }
  }
  std::printf("%s: %zu items, %zu failed, %d passes; microseconds per item\n", title, items.size(), failed, passes);
  std::printf("  %-28s %12s %12s %12s\n", "stage", "mean", "median", "p99");
  PrintRow("whole path", whole);
  for (const Stage& s : stages) PrintRow(s.name, s.ns);
  std::fflush(stdout);
}

// The corpus path and the number of passes given on the command line; both
// are taken out of argv before Google Benchmark reads it.
struct Args {
  std::string corpus;
  std::string path;  // which path a program with more than one reports
  int passes = 0;
};

inline Args TakeArgs(int* argc, char** argv) {
  Args a;
  int out = 1;
  for (int i = 1; i < *argc; ++i) {
    if (std::strncmp(argv[i], "--passes=", 9) == 0) {
      a.passes = std::max(1, std::atoi(argv[i] + 9));
    } else if (std::strncmp(argv[i], "--path=", 7) == 0) {
      a.path = argv[i] + 7;
    } else if (argv[i][0] != '-' && a.corpus.empty()) {
      a.corpus = argv[i];
    } else {
      argv[out++] = argv[i];
    }
  }
  *argc = out;
  return a;
}

// main() of a conversion benchmark: `report` prints the stage report of the
// given items (the built-in corpus when `corpus` is empty).
inline int Main(int argc, char** argv, const std::function<void(const Args&)>& report) {
  Args a = TakeArgs(&argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  if (!a.corpus.empty() || a.passes > 0) {
    if (a.passes <= 0) a.passes = 20;
    report(a);
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

}  // namespace bench_stages
