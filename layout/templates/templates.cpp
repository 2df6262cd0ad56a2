#include "layout/templates/templates.h"

#include "core/ceq.h"

ceq* get_template_first_box(ceq* node) { return node ? node->child : nullptr; }
ceq* get_matrix_first_box(ceq* node) { return node && node->child ? node->child->child : nullptr; }
ceq* ctempl_base::first_box(ceq* node) {
  return id_ == kTemplateMatrix ? get_matrix_first_box(node) : get_template_first_box(node);
}

namespace {
ceq* nth_child(ceq* node, int n) {
  ceq* c = node->child;
  while (c && n-- > 0) c = c->next;
  return c;
}
}  // namespace

bool get_template_children_1(ceq* node, ceq** a) {
  if (!node) return false;
  *a = nth_child(node, 0);
  return true;
}
bool get_template_children_12(ceq* node, ceq** a, ceq** b) {
  if (!node) return false;
  *a = nth_child(node, 0), *b = nth_child(node, 1);
  return true;
}
bool get_template_children_21(ceq* node, ceq** b, ceq** a) {
  if (!node) return false;
  *b = nth_child(node, 1), *a = nth_child(node, 0);
  return true;
}
bool get_template_children_123(ceq* node, ceq** a, ceq** b, ceq** c) {
  if (!node) return false;
  *a = nth_child(node, 0), *b = nth_child(node, 1), *c = nth_child(node, 2);
  return true;
}
bool get_template_children_132(ceq* node, ceq** a, ceq** c, ceq** b) {
  if (!node) return false;
  *a = nth_child(node, 0), *c = nth_child(node, 2), *b = nth_child(node, 1);
  return true;
}
bool get_template_children_213(ceq* node, ceq** b, ceq** a, ceq** c) {
  if (!node) return false;
  *b = nth_child(node, 1), *a = nth_child(node, 0), *c = nth_child(node, 2);
  return true;
}
bool get_template_children_321(ceq* node, ceq** c, ceq** b, ceq** a) {
  if (!node) return false;
  *c = nth_child(node, 2), *b = nth_child(node, 1), *a = nth_child(node, 0);
  return true;
}
bool get_template_children_4321(ceq* node, ceq** d, ceq** c, ceq** b, ceq** a) {
  if (!node) return false;
  *d = nth_child(node, 3), *c = nth_child(node, 2), *b = nth_child(node, 1), *a = nth_child(node, 0);
  return true;
}
