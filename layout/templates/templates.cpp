#include "layout/templates/templates.h"

#include "core/ceq.h"

ceq* get_template_first_box(ceq* node) { return node ? node->child : nullptr; }
ceq* get_matrix_first_box(ceq* node) { return node && node->child ? node->child->child : nullptr; }
ceq* ctempl_base::first_box(ceq* node) { return get_template_first_box(node); }
ceq* ctempl_matrix::first_box(ceq* node) { return get_matrix_first_box(node); }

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

ctempl_left_right& ctempl_left_right::instance() {
  static ctempl_left_right the_instance;
  return the_instance;
}
ctempl_left& ctempl_left::instance() {
  static ctempl_left the_instance;
  return the_instance;
}
ctempl_right& ctempl_right::instance() {
  static ctempl_right the_instance;
  return the_instance;
}
ctempl_upper_horizontal& ctempl_upper_horizontal::instance() {
  static ctempl_upper_horizontal the_instance;
  return the_instance;
}
ctempl_lower_horizontal& ctempl_lower_horizontal::instance() {
  static ctempl_lower_horizontal the_instance;
  return the_instance;
}
ctempl_mid& ctempl_mid::instance() {
  static ctempl_mid the_instance;
  return the_instance;
}
ctempl_vertical_fraction& ctempl_vertical_fraction::instance() {
  static ctempl_vertical_fraction the_instance;
  return the_instance;
}
ctempl_script_vertical_fraction& ctempl_script_vertical_fraction::instance() {
  static ctempl_script_vertical_fraction the_instance;
  return the_instance;
}
ctempl_diagonal_fraction& ctempl_diagonal_fraction::instance() {
  static ctempl_diagonal_fraction the_instance;
  return the_instance;
}
ctempl_script_diagonal_fraction& ctempl_script_diagonal_fraction::instance() {
  static ctempl_script_diagonal_fraction the_instance;
  return the_instance;
}
ctempl_slash_fraction& ctempl_slash_fraction::instance() {
  static ctempl_slash_fraction the_instance;
  return the_instance;
}
ctempl_sqrt& ctempl_sqrt::instance() {
  static ctempl_sqrt the_instance;
  return the_instance;
}
ctempl_root_of& ctempl_root_of::instance() {
  static ctempl_root_of the_instance;
  return the_instance;
}
ctempl_division& ctempl_division::instance() {
  static ctempl_division the_instance;
  return the_instance;
}
ctempl_division_quotient& ctempl_division_quotient::instance() {
  static ctempl_division_quotient the_instance;
  return the_instance;
}
ctempl_subscript_superscript& ctempl_subscript_superscript::instance() {
  static ctempl_subscript_superscript the_instance;
  return the_instance;
}
ctempl_subscript& ctempl_subscript::instance() {
  static ctempl_subscript the_instance;
  return the_instance;
}
ctempl_superscript& ctempl_superscript::instance() {
  static ctempl_superscript the_instance;
  return the_instance;
}
ctempl_lsubscript_lsuperscript& ctempl_lsubscript_lsuperscript::instance() {
  static ctempl_lsubscript_lsuperscript the_instance;
  return the_instance;
}
ctempl_lsubscript& ctempl_lsubscript::instance() {
  static ctempl_lsubscript the_instance;
  return the_instance;
}
ctempl_lsuperscript& ctempl_lsuperscript::instance() {
  static ctempl_lsuperscript the_instance;
  return the_instance;
}
ctempl_under_over_script& ctempl_under_over_script::instance() {
  static ctempl_under_over_script the_instance;
  return the_instance;
}
ctempl_under_script& ctempl_under_script::instance() {
  static ctempl_under_script the_instance;
  return the_instance;
}
ctempl_over_script& ctempl_over_script::instance() {
  static ctempl_over_script the_instance;
  return the_instance;
}
ctempl_op_sub_super& ctempl_op_sub_super::instance() {
  static ctempl_op_sub_super the_instance;
  return the_instance;
}
ctempl_op_sub& ctempl_op_sub::instance() {
  static ctempl_op_sub the_instance;
  return the_instance;
}
ctempl_op_super& ctempl_op_super::instance() {
  static ctempl_op_super the_instance;
  return the_instance;
}
ctempl_op_under_over& ctempl_op_under_over::instance() {
  static ctempl_op_under_over the_instance;
  return the_instance;
}
ctempl_op_under& ctempl_op_under::instance() {
  static ctempl_op_under the_instance;
  return the_instance;
}
ctempl_op_over& ctempl_op_over::instance() {
  static ctempl_op_over the_instance;
  return the_instance;
}
ctempl_int_box& ctempl_int_box::instance() {
  static ctempl_int_box the_instance;
  return the_instance;
}
ctempl_int_sub_box& ctempl_int_sub_box::instance() {
  static ctempl_int_sub_box the_instance;
  return the_instance;
}
ctempl_int_sub_super_box& ctempl_int_sub_super_box::instance() {
  static ctempl_int_sub_super_box the_instance;
  return the_instance;
}
ctempl_int_under_box& ctempl_int_under_box::instance() {
  static ctempl_int_under_box the_instance;
  return the_instance;
}
ctempl_int_under_over_box& ctempl_int_under_over_box::instance() {
  static ctempl_int_under_over_box the_instance;
  return the_instance;
}
ctempl_op_box& ctempl_op_box::instance() {
  static ctempl_op_box the_instance;
  return the_instance;
}
ctempl_op_sub_box& ctempl_op_sub_box::instance() {
  static ctempl_op_sub_box the_instance;
  return the_instance;
}
ctempl_op_sub_super_box& ctempl_op_sub_super_box::instance() {
  static ctempl_op_sub_super_box the_instance;
  return the_instance;
}
ctempl_op_under_box& ctempl_op_under_box::instance() {
  static ctempl_op_under_box the_instance;
  return the_instance;
}
ctempl_op_under_over_box& ctempl_op_under_over_box::instance() {
  static ctempl_op_under_over_box the_instance;
  return the_instance;
}
ctempl_arrow_under_over_box& ctempl_arrow_under_over_box::instance() {
  static ctempl_arrow_under_over_box the_instance;
  return the_instance;
}
ctempl_arrow_under_box& ctempl_arrow_under_box::instance() {
  static ctempl_arrow_under_box the_instance;
  return the_instance;
}
ctempl_arrow_over_box& ctempl_arrow_over_box::instance() {
  static ctempl_arrow_over_box the_instance;
  return the_instance;
}
ctempl_underarrow& ctempl_underarrow::instance() {
  static ctempl_underarrow the_instance;
  return the_instance;
}
ctempl_overarrow& ctempl_overarrow::instance() {
  static ctempl_overarrow the_instance;
  return the_instance;
}
ctempl_under& ctempl_under::instance() {
  static ctempl_under the_instance;
  return the_instance;
}
ctempl_over& ctempl_over::instance() {
  static ctempl_over the_instance;
  return the_instance;
}
ctempl_matrix& ctempl_matrix::instance() {
  static ctempl_matrix the_instance;
  return the_instance;
}
ctempl_left_accent& ctempl_left_accent::instance() {
  static ctempl_left_accent the_instance;
  return the_instance;
}
ctempl_upper_accent& ctempl_upper_accent::instance() {
  static ctempl_upper_accent the_instance;
  return the_instance;
}
ctempl_right_accent& ctempl_right_accent::instance() {
  static ctempl_right_accent the_instance;
  return the_instance;
}
ctempl_equation& ctempl_equation::instance() {
  static ctempl_equation the_instance;
  return the_instance;
}
ctempl_buildrel& ctempl_buildrel::instance() {
  static ctempl_buildrel the_instance;
  return the_instance;
}
ctempl_wide& ctempl_wide::instance() {
  static ctempl_wide the_instance;
  return the_instance;
}
ctempl_rdivision& ctempl_rdivision::instance() {
  static ctempl_rdivision the_instance;
  return the_instance;
}
ctempl_rdivision_quotient& ctempl_rdivision_quotient::instance() {
  static ctempl_rdivision_quotient the_instance;
  return the_instance;
}
ctempl_negate& ctempl_negate::instance() {
  static ctempl_negate the_instance;
  return the_instance;
}
ctempl_box& ctempl_box::instance() {
  static ctempl_box the_instance;
  return the_instance;
}
ctempl_slot_full& ctempl_slot_full::instance() {
  static ctempl_slot_full the_instance;
  return the_instance;
}
ctempl_slot_symbol& ctempl_slot_symbol::instance() {
  static ctempl_slot_symbol the_instance;
  return the_instance;
}
ctempl_angle_division& ctempl_angle_division::instance() {
  static ctempl_angle_division the_instance;
  return the_instance;
}
ctempl_rsqrt& ctempl_rsqrt::instance() {
  static ctempl_rsqrt the_instance;
  return the_instance;
}
ctempl_rroot_of& ctempl_rroot_of::instance() {
  static ctempl_rroot_of the_instance;
  return the_instance;
}
ctempl_centerarrow& ctempl_centerarrow::instance() {
  static ctempl_centerarrow the_instance;
  return the_instance;
}
