// Layout of nested templates: ten fractions, each in the numerator of the
// one before, inside a pair of stretched parentheses. The relayout after a
// keystroke in the innermost numerator walks up through every fraction and
// stretches the parentheses again.
#include "bench_fonts.h"
#include "core/ceq.h"
#include "core/ceqinfo.h"
#include "core/editorstate.h"
#include "core/hooks.h"
#include "layout/elements.h"
#include "layout/symbols/variables.h"

#include <benchmark/benchmark.h>

namespace {

ceq* line(const char* text) {
  ceq* box = celem_box::create(0, 0);
  for (const char* p = text; *p; ++p) {
    ceq* c = celem_char::create(0, static_cast<unsigned char>(*p));
    if (box->child) append_run(box->child, c);
    else set_children(box, c);
  }
  return box;
}

ceq* tmpl(int32_t id, std::initializer_list<ceq*> children, int32_t mode = 0) {
  ceq* t = new_ceq(kNodeTemplate, id, 0);
  auto* al = new cinfo_align;
  al->align_a = mode;
  t->info = al;
  for (ceq* c : children) {
    if (t->child) append_run(t->child, c);
    else set_children(t, c);
  }
  return t;
}

struct Nested {
  Nested() {
    qv::set_style_sets_folder_hook([] { return std::string(); });
    qvbench::install_fonts();
    doc.view_rate = 400;
    innermost = line("x+1");
    ceq* numerator = innermost;
    for (int i = 0; i < 10; ++i) {
      ceq* frac = tmpl(6, {line("y-2"), numerator, cvariable_base::create_by_id(23)});
      numerator = celem_box::create(0, 0);
      set_children(numerator, frac);
    }
    ceq* parens = tmpl(0, {numerator, cvariable_base::create_by_id(3), cvariable_base::create_by_id(4)}, 2);
    ceq* root = line("a=");
    append_run(root->child, parens);
    doc.set_root(root);
    doc.set_node_level(root, 0);
    doc.relayout_full(root);
    doc.layout_rate = doc.view_rate;
  }
  ceqn_editor_state doc;
  ceq* innermost = nullptr;
};

void BM_NestedFullLayout(benchmark::State& state) {
  Nested n;
  for (auto _ : state) n.doc.relayout_full(n.doc.root);
}
BENCHMARK(BM_NestedFullLayout)->Unit(benchmark::kMicrosecond);

// One iteration types a letter into the innermost numerator and lays out
// again, then removes it and lays out again: two keystrokes.
void BM_NestedRelayoutAfterKeystroke(benchmark::State& state) {
  Nested n;
  ceq* before = n.innermost->child->next;
  for (auto _ : state) {
    ceq* typed = celem_char::create(0, 'z');
    insert_run_after(before, typed);
    n.doc.invalidate_upward(typed);
    n.doc.relayout(n.doc.root);
    unlink_and_delete_node(typed);
    n.doc.invalidate_upward(before);
    n.doc.relayout(n.doc.root);
  }
  state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_NestedRelayoutAfterKeystroke)->Unit(benchmark::kMicrosecond);


// x with both scripts inside ten templates that alternate an over-bar and
// a vector arrow. A keystroke types a letter after x, which becomes the
// scripts' base; the next one removes it, and x is the base again. Each
// keystroke moves the scripts and restretches every bar and arrow above.
struct ScriptedBars {
  ScriptedBars() {
    qv::set_style_sets_folder_hook([] { return std::string(); });
    qvbench::install_fonts();
    doc.view_rate = 400;
    base_row = line("x");
    base = base_row->child;
    append_run(base, tmpl(kTemplateSubscriptSuperscript, {line("i"), line("2")}));
    ceq* content = base_row;
    for (int i = 0; i < 10; ++i) {
      const bool arrow = i % 2 != 0;
      ceq* t = tmpl(arrow ? kTemplateOverarrow : kTemplateOver,
                    {content, cvariable_base::create_by_id(arrow ? kVariableRightarrow : kVariableHorizontalLine)});
      content = celem_box::create(0, 0);
      set_children(content, t);
    }
    ceq* root = line("a=");
    append_run(root->child, content->child);
    content->child = nullptr;
    delete_node_tree(content);
    doc.set_root(root);
    doc.set_node_level(root, 0);
    doc.relayout_full(root);
    doc.layout_rate = doc.view_rate;
  }
  ceqn_editor_state doc;
  ceq* base_row = nullptr;
  ceq* base = nullptr;
};

void BM_ScriptBaseKeystrokeInNestedBars(benchmark::State& state) {
  ScriptedBars n;
  for (auto _ : state) {
    ceq* typed = celem_char::create(0, 'z');
    insert_run_after(n.base, typed);
    n.doc.invalidate_upward(typed);
    n.doc.relayout(n.doc.root);
    unlink_and_delete_node(typed);
    n.doc.invalidate_upward(n.base);
    n.doc.relayout(n.doc.root);
  }
  state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_ScriptBaseKeystrokeInNestedBars)->Unit(benchmark::kMicrosecond);

}  // namespace
