// The equation model: building and freeing a large tree.
#include "core/ceq.h"
#include "layout/elements.h"

#include <benchmark/benchmark.h>

namespace {
// A line of fractions, each with a numerator and a denominator of
// characters: 1 + 1000 x (1 + 2 x (1 + 49)) = 101,001 nodes.
ceq* build_tree(int fractions, int chars_per_box) {
  ceq* root = celem_box::create(0, 0);
  ceq* last = nullptr;
  for (int f = 0; f < fractions; ++f) {
    // Each fraction gets two boxes as children. The first is hung on it with set_children and the
    // second is appended after the first, so prev_box is null just for b = 0.
    ceq* frac = new_ceq(kNodeTemplate, 6, 0);
    frac->info = new cinfo_align;
    ceq* prev_box = nullptr;
    for (int b = 0; b < 2; ++b) {
      ceq* box = celem_box::create(b, 1);
      ceq* prev = nullptr;
      for (int c = 0; c < chars_per_box; ++c) {
        ceq* ch = celem_char::create(0, 'a' + c % 26);
        // The characters are chained by hand: next and prev must agree in both directions, the box
        // points to the first one alone, and each carries the box as its parent. Holding on to
        // prev spares a walk along the row.
        if (prev) {
          prev->next = ch;
          ch->prev = prev;
        } else {
          box->child = ch;
        }
        ch->parent = box;
        prev = ch;
      }
      if (prev_box) append_run(prev_box, box);
      else set_children(frac, box);
      prev_box = box;
    }
    if (last) {
      last->next = frac;
      frac->prev = last;
    } else {
      root->child = frac;
    }
    frac->parent = root;
    last = frac;
  }
  return root;
}

void BM_BuildAndFreeTree(benchmark::State& state) {
  for (auto _ : state) {
    ceq* root = build_tree(1000, 49);
    benchmark::DoNotOptimize(root);
    // Freeing is inside the timed loop, so a result covers both building and deleting, and no tree
    // outlives its iteration.
    unlink_and_delete_node(root);
  }
  // The factor has to follow the arguments of build_tree: 1000 fractions of 1 + 2 x (1 + 49) = 101
  // nodes, plus the root.
  state.SetItemsProcessed(state.iterations() * 101001);
}
BENCHMARK(BM_BuildAndFreeTree)->Unit(benchmark::kMillisecond);
}  // namespace

// Reading and writing the QVF corpus of the tests (about 1.3 MB).
#include "core/ceqn.h"
#include "core/hooks.h"
#include "core/qvfreader.h"
#include "core/qvfwriter.h"
#include "core/stream.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {
// The corpus files, repeated until they make 1 MiB.
std::vector<std::string> corpus() {
  std::vector<std::string> files;
  for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(QV_TEST_DATA) / "qvf")) {
    if (e.path().extension() != ".qvf") continue;
    std::ifstream in(e.path(), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    files.push_back(ss.str());
  }
  std::vector<std::string> texts;
  size_t bytes = 0;
  // The size is tested between whole rounds, so each file occurs equally often and the total may
  // pass 1 MiB. Files of 300,000 bytes together would be taken four times, giving 1,200,000. With
  // no files the loop is skipped, as it could never end.
  while (!files.empty() && bytes < (size_t(1) << 20)) {
    for (const std::string& f : files) {
      texts.push_back(f);
      bytes += f.size();
    }
  }
  return texts;
}

void BM_QvfReadWriteCorpus(benchmark::State& state) {
  qv::set_style_sets_folder_hook([] { return std::string(); });
  const std::vector<std::string> texts = corpus();
  size_t bytes = 0;
  for (const auto& t : texts) bytes += t.size();
  ceqn doc;
  for (auto _ : state) {
    for (const std::string& t : texts) {
      ceqn_import_mgr reader;
      mybufferinputstream s(t.data(), t.size());
      ceq* root = reader.read_document(&s, 0);
      // The tree of the previous text is freed while doc.root still points to it, before set_root
      // puts the new one in its place.
      unlink_and_delete_node(doc.root);
      doc.set_root(root);
      doc.copy_settings_from(reader);
      mystring out;
      ceqn_export_mgr::write_document(&doc, out);
      benchmark::DoNotOptimize(out.data());
    }
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
  state.counters["corpus_bytes"] = double(bytes);
}
BENCHMARK(BM_QvfReadWriteCorpus)->Unit(benchmark::kMillisecond);

void BM_QvfReadCorpus(benchmark::State& state) {
  qv::set_style_sets_folder_hook([] { return std::string(); });
  const std::vector<std::string> texts = corpus();
  size_t bytes = 0;
  for (const auto& t : texts) bytes += t.size();
  for (auto _ : state) {
    for (const std::string& t : texts) {
      ceqn_import_mgr reader;
      mybufferinputstream s(t.data(), t.size());
      // The tree goes straight back without a document or a writer, so the gap to
      // BM_QvfReadWriteCorpus is the cost of the settings copy and the writing.
      unlink_and_delete_node(reader.read_document(&s, 0));
    }
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}
BENCHMARK(BM_QvfReadCorpus)->Unit(benchmark::kMillisecond);
}  // namespace
