// After edits inside fences, middle bars, fractions and radicals, the
// incremental layout gives exactly the boxes of a full layout.
#include "templates_helpers.h"

#include <vector>

using namespace lt;
using namespace tt;

namespace {

class TemplateIncremental : public LayoutTest {};

struct Rng {
  uint32_t s;
  uint32_t next() { return s = s * 1664525u + 1013904223u; }
  int below(int n) { return static_cast<int>((next() >> 8) % static_cast<uint32_t>(n)); }
};

void boxes_of(ceq* n, std::vector<ceq*>& out) {
  for (; n; n = n->next) {
    if (n->kind == kNodeBox) out.push_back(n);
    boxes_of(n->child, out);
  }
}

// A template of one of the families built here, with short lines.
ceq* random_template(Rng& rng, int32_t level) {
  auto l = [&](const char* s, int32_t lv) { return line(s, lv); };
  const int32_t fences[] = {9, 22, 24, 57, 3, 5, 7, 13, 33, 63, 67};
  switch (rng.below(7)) {
    case 0: {
      const int32_t f = fences[rng.below(11)];
      return tmpl(kTemplateLeftRight, {l("a", level), sym(f), sym(f == 9 ? 10 : f)}, rng.below(6), 0, rng.below(3) - 1);
    }
    case 1: return tmpl(1 + rng.below(2), {l("b", level), sym(fences[rng.below(11)])}, rng.below(6));
    case 2: return tmpl(kTemplateMid, {l("x", level), l("y", level), sym(kVariableVerticalLine)}, rng.below(6));
    case 3:
      return tmpl(kTemplateVerticalFraction, {l("d", level), l("n", level), sym(kVariableHorizontalLine)}, 0,
                  rng.below(3));
    case 4:
      return tmpl(kTemplateScriptVerticalFraction,
                  {l("d", script_size_level(level)), l("n", script_size_level(level)), sym(kVariableHorizontalLine)});
    case 5: return tmpl(kTemplateSlashFraction, {l("p", level), l("q", level), sym(kVariableSlash)}, 0, rng.below(3));
    default:
      return rng.below(2)
                 ? tmpl(kTemplateSqrt, {l("r", level), sym(kVariableSqrt)}, 0, rng.below(3))
                 : tmpl(kTemplateRootOf, {l("r", level), l("3", script_size_level(level)), sym(kVariableSqrt)});
  }
}

void random_edit(ceqn& doc, Rng& rng) {
  std::vector<ceq*> boxes;
  boxes_of(doc.root, boxes);
  ceq* box = boxes[rng.below(static_cast<int>(boxes.size()))];
  const int n = count_run(box->child);
  const int op = rng.below(10);
  ceq* caret = nullptr;
  if (op < 6 || n == 0) {
    static const char kPlain[] = "abgy0(+=";
    ceq* node = op == 0 && boxes.size() < 40 ? random_template(rng, box->size_level)
                                             : plain(kPlain[rng.below(sizeof kPlain - 1)]);
    node->size_level = box->size_level;
    const int at = n ? rng.below(n + 1) : 0;
    if (at == 0) box->child ? (void)insert_run_before(box->child, node) : (void)set_children(box, node);
    else insert_run_after(nth(box, at - 1), node);
    caret = node;
  } else {
    ceq* victim = nth(box, rng.below(n));
    caret = victim->prev;
    unlink_and_delete_node(victim);
  }
  // As the editor does: the node before the caret, else the line's first
  // node, else the line.
  if (!caret) caret = box->child;
  doc.invalidate_upward(caret ? caret : box);
}

TEST_F(TemplateIncremental, EditsInsideTemplatesMatchFullLayout) {
  for (uint32_t seed = 1; seed <= 12; ++seed) {
    Doc d(seed % 2 ? 400 : 100);
    Rng rng{seed};
    ceq* root = line("x=");
    for (int i = 0; i < 3; ++i) add(root, random_template(rng, 0));
    d.set_root(root);
    d.doc.relayout_full(root);
    d.doc.layout_rate = d.doc.view_rate;
    for (int i = 0; i < 40; ++i) {
      const std::string before = dump(d.root());
      random_edit(d.doc, rng);
      d.doc.relayout(d.root());
      const std::string incremental = dump(d.root());
      d.doc.relayout_full(d.root());
      ASSERT_EQ(incremental, dump(d.root())) << "seed " << seed << ", edit " << i << "\nbefore:\n" << before;
    }
  }
}

}  // namespace
