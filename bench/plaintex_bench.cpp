// The plain-TeX dialect. BM_PlainTexFormula: read + size levels + write of
// one formula of about 50 nodes (fractions, scripts, a root, an operator
// with limits, a fence). The "Nodes" benchmarks: one formula of N nodes;
// items are nodes, so items per second shows the time per node staying
// flat as N grows; rows of "\over" words and of bracketed roots are the
// constructs whose capture and rewriting must stay linear.
#include <benchmark/benchmark.h>

#include <string>

#include "convert/readers/plaintex/plaintex.h"
#include "core/ceq.h"

namespace {

void RoundTrip(benchmark::State& state, const std::string& text) {
  std::string out;
  for (auto _ : state) {
    ceq* root = read_plain_tex_text(text);
    if (!root) {
      state.SkipWithError("read failed");
      return;
    }
    set_subtree_size_level(0, root);
    out.clear();
    write_plain_tex_root(root, out);
    delete_node_tree(root);
    benchmark::DoNotOptimize(out.data());
  }
}

// About 50 nodes.
const char* const kFormula =
    "$$\\sum\\limits_{i=1}^{n} {a_i^2 + b_i \\over c} = \\sqrt[3]{x+y} \\left( {1\\over 2} - z \\right)"
    " \\int_0^1 f\\,dx + \\alpha\\beta\\gamma \\sin x$$";

void BM_PlainTexFormula(benchmark::State& state) { RoundTrip(state, kFormula); }
BENCHMARK(BM_PlainTexFormula);

void BM_PlainTexNodes(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::string text = "$$";
  for (int i = 0; i < n / 10; ++i) text += "x^2+y_1=\\alpha ";  // ten nodes
  text += "$$";
  RoundTrip(state, text);
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_PlainTexNodes)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000);

void BM_PlainTexOverRow(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::string text = "$$x";
  for (int i = 0; i < n; ++i) text += " \\over y";
  text += "$$";
  RoundTrip(state, text);
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_PlainTexOverRow)->Arg(10)->Arg(100)->Arg(1000);

void BM_PlainTexBracketRoots(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::string text = "$$";
  for (int i = 0; i < n; ++i) text += "\\sqrt[3]{x}";
  text += "$$";
  RoundTrip(state, text);
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_PlainTexBracketRoots)->Arg(10)->Arg(100)->Arg(1000);

}  // namespace
