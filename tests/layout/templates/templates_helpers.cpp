/*
 * Builds small node trees and lays them out in the fixture's document, so a test can read boxes
 * from the nodes it made.
 */
#include "templates_helpers.h"

#include "layout/elements.h"

namespace tt {

ceq* tmpl(int32_t id, std::initializer_list<ceq*> children, int32_t a, int32_t b, int32_t c) {
  ceq* t = new_ceq(kNodeTemplate, id, 0);
  auto* al = new cinfo_align;
  al->align_a = a, al->align_b = b, al->align_c = c;
  t->info = al;
  for (ceq* ch : children) {
    // The first child starts the run that later ones join, in list order.
    if (t->child) append_run(t->child, ch);
    else set_children(t, ch);
  }
  return t;
}

ceq* sym(int32_t variable_id) {
  ceq* s = new_ceq(kNodeVariable, variable_id, 0);
  const int32_t v = variable_id;
  // Ids 9 and 10 fall between ranges and get no record; every negative id gets one.
  if ((v >= 3 && v <= 8) || (v >= 11 && v <= 20) || v == 33 || v == 34 || (v >= 39 && v <= 42) ||
      (v >= 63 && v <= 68) || v < 0)
    s->info = new cinfo_stretch;
  return s;
}

ceq* slot(int32_t level, int32_t id) { return celem_box::create(id, level); }

ceq* TemplateTest::lay(ceq* t) {
  ceq* root = slot();
  lt::add(root, t);
  // Frees the nodes of the previous call, so copy any box values needed from them first.
  delete_node_tree(d.root());
  d.set_root(root);
  doc.relayout_full(root);
  return t;
}

ceq* TemplateTest::in_box(ceq* n) {
  ceq* b = slot();
  lt::add(b, n);
  return b;
}

}  // namespace tt
