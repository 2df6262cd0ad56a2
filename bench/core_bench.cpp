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
    ceq* frac = new_ceq(NODE_TEMPLATE, 6, 0);
    frac->info = new cinfo_align;
    ceq* prev_box = nullptr;
    for (int b = 0; b < 2; ++b) {
      ceq* box = celem_box::create(b, 1);
      ceq* prev = nullptr;
      for (int c = 0; c < chars_per_box; ++c) {
        ceq* ch = celem_char::create(0, 'a' + c % 26);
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
    unlink_and_delete_node(root);
  }
  state.SetItemsProcessed(state.iterations() * 101001);
}
BENCHMARK(BM_BuildAndFreeTree)->Unit(benchmark::kMillisecond);
}  // namespace
