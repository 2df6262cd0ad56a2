// Layout of the largest matrix the editor makes, 32 x 32 cells with rules
// between all rows and columns: the relayout after a keystroke in one cell
// lays out that cell, then places every cell and rule of the matrix again.
#include "bench_fonts.h"
#include "core/ceq.h"
#include "core/ceqinfo.h"
#include "core/editorstate.h"
#include "core/hooks.h"
#include "layout/elements.h"
#include "layout/symbols/variables.h"
#include "layout/templates/templates.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

struct Matrix32 {
  Matrix32() {
    qv::set_style_sets_folder_hook([] { return std::string(); });
    qvbench::install_fonts();
    doc.view_rate = 400;
    const int32_t n = cinfo_matrix::kMaxSize;
    ceq* m = ctempl_matrix::create(n, n, kLineAlignCenter, 0);
    cinfo_matrix* info = node_info<cinfo_matrix>(m);
    for (int32_t k = 0; k < n; ++k) {
      int32_t i = 0;
      for (ceq* cell = m->child ? nth_child(m, k)->child : nullptr; cell; cell = cell->next, ++i) {
        const std::string text = "a" + std::to_string(k * n + i);
        for (char ch : text) {
          ceq* c = celem_char::create(0, static_cast<unsigned char>(ch));
          if (cell->child) append_run(cell->child, c);
          else set_children(cell, c);
        }
      }
      for (auto [lines, rule] : {std::pair{info->hlines, cvariable_base::create_by_id(kVariableHorizontalLine)},
                                 std::pair{info->vlines, cvariable_base::create_by_id(kVariableVerticalLine)}}) {
        rule->parent = m;
        lines[k] = {0, n - 1, rule};
      }
    }
    ceq* root = celem_box::create(0, 0);
    set_children(root, m);
    doc.set_root(root);
    doc.set_node_level(root, 0);
    doc.relayout_full(root);
    doc.layout_rate = doc.view_rate;
    cell = nth_child(nth_child(m, n / 2), n / 2);
  }
  static ceq* nth_child(ceq* parent, int32_t i) {
    ceq* c = parent->child;
    while (c && i-- > 0) c = c->next;
    return c;
  }
  ceqn_editor_state doc;
  ceq* cell = nullptr;
};

// One iteration types a letter into a middle cell and lays out again, then
// removes it and lays out again: two keystrokes.
void BM_Matrix32RelayoutAfterKeystroke(benchmark::State& state) {
  Matrix32 m;
  ceq* before = m.cell->child;
  for (auto _ : state) {
    ceq* typed = celem_char::create(0, 'z');
    insert_run_after(before, typed);
    m.doc.invalidate_upward(typed);
    m.doc.relayout(m.doc.root);
    unlink_and_delete_node(typed);
    m.doc.invalidate_upward(before);
    m.doc.relayout(m.doc.root);
  }
  state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_Matrix32RelayoutAfterKeystroke)->Unit(benchmark::kMicrosecond);

void BM_Matrix32FullLayout(benchmark::State& state) {
  Matrix32 m;
  for (auto _ : state) m.doc.relayout_full(m.doc.root);
}
BENCHMARK(BM_Matrix32FullLayout)->Unit(benchmark::kMicrosecond);

}  // namespace
