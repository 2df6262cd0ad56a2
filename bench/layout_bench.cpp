// Layout of an equation of about 1,000 nodes: the full layout, and the
// relayout after one character is typed into it (and after the backspace
// that removes it again), in a multi-line equation and in one long line.
#include "bench_fonts.h"
#include "core/ceq.h"
#include "core/ceqn.h"
#include "core/hooks.h"
#include "core/editorstate.h"
#include "layout/draw.h"
#include "layout/elements.h"
#include "platform/imagecanvas.h"

#include <benchmark/benchmark.h>

namespace {

ceq* make_line(int n, unsigned seed) {
  static const char kText[] = "x+2y=f(a,b)-c.d<e";
  ceq* box = celem_box::create(0, 0);
  ceq* last = nullptr;
  for (int i = 0; i < n; ++i) {
    seed = seed * 1664525u + 1013904223u;
    ceq* c;
    switch ((seed >> 10) % 12) {
      case 0: c = celem_char::create(2, 378); break;  // \plus
      case 1: c = celem_space::create(5); break;
      case 2: {
        c = celem_char::create(0, 'v');
        celem_char::attach_upper_accent(c, celem_accent::create(2, 3));
        break;
      }
      default: c = celem_char::create(0, kText[(seed >> 16) % (sizeof kText - 1)]); break;
    }
    if (last) append_run(last, c);
    else set_children(box, c);
    last = c;
  }
  return box;
}

// 20 lines of 50 nodes, or one line of 1,000.
ceq* make_equation(bool one_line) {
  if (one_line) return make_line(1000, 7);
  ceq* m = celem_multibox::create(0, 0);
  ceq* last = nullptr;
  for (int i = 0; i < 20; ++i) {
    ceq* l = make_line(50, 100 + i);
    if (last) append_run(last, l);
    else set_children(m, l);
    last = l;
  }
  return m;
}

struct Setup {
  explicit Setup(bool one_line) {
    qv::set_style_sets_folder_hook([] { return std::string(); });
    qvbench::install_fonts();
    doc.view_rate = 400;
    doc.set_root(make_equation(one_line));
    doc.set_node_level(doc.root, 0);
    doc.relayout_full(doc.root);
    doc.layout_rate = doc.view_rate;
  }
  ceqn_editor_state doc;
};

// The view of the editing window at 400 %: the drawer with its buffers.
struct View {
  explicit View(ceqn_editor_state& doc) {
    doc.view_rect.set(0, 0, std::max(doc.root->box.right + 20, 200), std::max(doc.root->box.bottom + 20, 100));
    doc.paint_rect = doc.view_rect;
    drawer.editor = &doc;
    drawer.create_buffers(&window);
    drawer.render();
  }
  ceqn_draw drawer;
  qv::ImageCanvas window{16, 16};
};

void BM_FullLayout(benchmark::State& state) {
  Setup s(state.range(0) != 0);
  for (auto _ : state) s.doc.relayout_full(s.doc.root);
}
BENCHMARK(BM_FullLayout)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// One iteration types a letter in the middle of a line and lays out again,
// then removes it and lays out again: two keystrokes.
void BM_RelayoutAfterKeystroke(benchmark::State& state) {
  Setup s(state.range(0) != 0);
  ceq* line = s.doc.root->kind == kNodeBox ? s.doc.root : s.doc.root->child->next->next;
  ceq* before = line->child;
  for (int i = 0; i < 25 && before->next; ++i) before = before->next;
  for (auto _ : state) {
    ceq* typed = celem_char::create(0, 'z');
    insert_run_after(before, typed);
    s.doc.invalidate_upward(typed);
    s.doc.relayout(s.doc.root);
    unlink_and_delete_node(typed);
    s.doc.invalidate_upward(before);
    s.doc.relayout(s.doc.root);
  }
  state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_RelayoutAfterKeystroke)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A full rendering: nothing of the last picture is reused.
void BM_FullRender(benchmark::State& state) {
  Setup s(state.range(0) != 0);
  View v(s.doc);
  for (auto _ : state) {
    ceqn::change_flags_deep(s.doc.root, kCeqDrawn, false);
    v.drawer.render();
  }
  state.counters["pixels"] = double(s.doc.view_rect.width()) * s.doc.view_rect.height();
}
BENCHMARK(BM_FullRender)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A keystroke as the view handles it: layout after typing, rendering, and
// the same for the backspace.
void BM_LayoutAndRenderAfterKeystroke(benchmark::State& state) {
  Setup s(state.range(0) != 0);
  View v(s.doc);
  ceq* line = s.doc.root->kind == kNodeBox ? s.doc.root : s.doc.root->child->next->next;
  ceq* before = line->child;
  for (int i = 0; i < 25 && before->next; ++i) before = before->next;
  for (auto _ : state) {
    ceq* typed = celem_char::create(0, 'z');
    insert_run_after(before, typed);
    s.doc.invalidate_upward(typed);
    s.doc.relayout(s.doc.root);
    v.drawer.render();
    unlink_and_delete_node(typed);
    s.doc.invalidate_upward(before);
    s.doc.relayout(s.doc.root);
    v.drawer.render();
  }
  state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_LayoutAndRenderAfterKeystroke)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The same for an equation of typical size: one line of 40 nodes.
void BM_LayoutAndRenderTypical(benchmark::State& state) {
  qv::set_style_sets_folder_hook([] { return std::string(); });
  qvbench::install_fonts();
  ceqn_editor_state doc;
  doc.view_rate = 400;
  doc.set_root(make_line(40, 3));
  doc.set_node_level(doc.root, 0);
  doc.relayout_full(doc.root);
  View v(doc);
  ceq* before = doc.root->child;
  for (int i = 0; i < 20 && before->next; ++i) before = before->next;
  for (auto _ : state) {
    ceq* typed = celem_char::create(0, 'z');
    insert_run_after(before, typed);
    doc.invalidate_upward(typed);
    doc.relayout(doc.root);
    v.drawer.render();
    unlink_and_delete_node(typed);
    doc.invalidate_upward(before);
    doc.relayout(doc.root);
    v.drawer.render();
  }
  state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_LayoutAndRenderTypical)->Unit(benchmark::kMicrosecond);

}  // namespace
