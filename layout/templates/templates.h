// The 64 template kinds, one stateless singleton each, found through the
// template table by template id.
#pragma once

#include "core/element.h"
#include "layout/insert.h"
#include "layout/templates/matrix_settings.h"

#include <cstdint>

// Shared base: a template's first box is its first child.
class ctempl_base : public ceqn_element {
 public:
  int32_t left_class() override;
  int32_t right_class() override;
  ceq* first_box(ceq* node) override;
  // The kind's QVF form: its arguments and children.
  ceq* read_with_args(ceqn_import_mgr* reader, const ceqn_arglist& args, int32_t level) override;
  ceq* write(ceqn* doc, mystring& out, ceq* node) override;
  // The kind's layout and level rule, chosen by the node's template id
  // (layout/templates/kinds_frame.cpp holds the tables).
  void layout(ceqn* doc, ceq* node) override;
  void set_level(ceq* node, int32_t level) override;
  // Whether the kind of a template id lays its children out (the kinds
  // still to be built leave them where they are).
  static bool has_layout(int32_t template_id);
};

// Inserts a template made by its factory at the caret (every kind's
// insert runs this): the node and its children take the current size
// level, fixed-size flag and colour; a block selection is removed and, with
// "KeepSelection", moved into the kind's target box and selected there; the
// caret goes to the start of that box; do-info kind 1 records the node.
// False, with the editor unchanged and the node deleted, when there is no
// node, no place for it, or the selection cannot be removed. The accent
// templates 48 to 50 wrap the node before the caret instead.
bool insert_template_node(ceqn_editor_state* editor, ceqn_do_info* info, ceq* node);

// Children of a template by position (the digits give which child goes to
// which out-parameter); false only for a null node.
bool get_template_children_1(ceq* node, ceq** first);
bool get_template_children_12(ceq* node, ceq** first, ceq** second);
bool get_template_children_21(ceq* node, ceq** second, ceq** first);
bool get_template_children_123(ceq* node, ceq** first, ceq** second, ceq** third);
bool get_template_children_132(ceq* node, ceq** first, ceq** third, ceq** second);
bool get_template_children_213(ceq* node, ceq** second, ceq** first, ceq** third);
bool get_template_children_321(ceq* node, ceq** third, ceq** second, ceq** first);
bool get_template_children_4321(ceq* node, ceq** fourth, ceq** third, ceq** second, ceq** first);
ceq* get_template_first_box(ceq* node);
// The matrix's first cell.
ceq* get_matrix_first_box(ceq* node);
// A fence symbol as the fence templates make it: the stretchy symbol of a
// fence id, the unknown symbol for any other id.
ceq* create_fence_symbol(int32_t variable_id);

// Template id 0.
class ctempl_left_right : public ctempl_base {
 public:
  static ctempl_left_right& instance();
  static ceq* create(int32_t left_id, int32_t right_id);
  static bool insert(ceqn_editor_state* editor, ceqn_do_info* info, int32_t left_id, int32_t right_id);
};

// Template id 1.
class ctempl_left : public ctempl_base {
 public:
  static ctempl_left& instance();
  static ceq* create(int32_t fence_id);
  static bool insert(ceqn_editor_state* editor, ceqn_do_info* info, int32_t fence_id);
};

// Template id 2.
class ctempl_right : public ctempl_base {
 public:
  static ctempl_right& instance();
  static ceq* create(int32_t fence_id);
  static bool insert(ceqn_editor_state* editor, ceqn_do_info* info, int32_t fence_id);
};

// Template id 3.
class ctempl_upper_horizontal : public ctempl_base {
 public:
  static ctempl_upper_horizontal& instance();
  static ceq* create(int32_t brace_id);
  static bool insert(ceqn_editor_state* editor, ceqn_do_info* info, int32_t brace_id);
};

// Template id 4.
class ctempl_lower_horizontal : public ctempl_base {
 public:
  static ctempl_lower_horizontal& instance();
  static ceq* create(int32_t brace_id);
  static bool insert(ceqn_editor_state* editor, ceqn_do_info* info, int32_t brace_id);
};

// Template id 5.
class ctempl_mid : public ctempl_base {
 public:
  static ctempl_mid& instance();
  static ceq* create(int32_t bar_id);
  static bool insert(ceqn_editor_state* editor, ceqn_do_info* info, int32_t bar_id);
};

// Template id 6.
class ctempl_vertical_fraction : public ctempl_base {
 public:
  static ctempl_vertical_fraction& instance();
  static ceq* create(int32_t bar_id);
  static bool insert(ceqn_editor_state* editor, ceqn_do_info* info, int32_t bar_id);
};

// Template id 7.
class ctempl_script_vertical_fraction : public ctempl_base {
 public:
  static ctempl_script_vertical_fraction& instance();
  static ceq* create();
  static bool insert(ceqn_editor_state* editor, ceqn_do_info* info);
};

// Template id 8.
class ctempl_diagonal_fraction : public ctempl_base {
 public:
  static ctempl_diagonal_fraction& instance();
  static ceq* create();
  static bool insert(ceqn_editor_state* editor, ceqn_do_info* info);
};

// Template id 9.
class ctempl_script_diagonal_fraction : public ctempl_base {
 public:
  static ctempl_script_diagonal_fraction& instance();
  static ceq* create();
  static bool insert(ceqn_editor_state* editor, ceqn_do_info* info);
};

// Template id 10.
class ctempl_slash_fraction : public ctempl_base {
 public:
  static ctempl_slash_fraction& instance();
  static ceq* create();
  static bool insert(ceqn_editor_state* editor, ceqn_do_info* info);
};

// Template id 11.
class ctempl_sqrt : public ctempl_base {
 public:
  static ctempl_sqrt& instance();
  static ceq* create();
  static bool insert(ceqn_editor_state* editor, ceqn_do_info* info);
};

// Template id 12.
class ctempl_root_of : public ctempl_base {
 public:
  static ctempl_root_of& instance();
  static ceq* create();
  static bool insert(ceqn_editor_state* editor, ceqn_do_info* info);
};

// Template id 13.
class ctempl_division : public ctempl_base {
 public:
  static ctempl_division& instance();
  static ceq* create();
  static bool insert(ceqn_editor_state* editor, ceqn_do_info* info);
};

// Template id 14.
class ctempl_division_quotient : public ctempl_base {
 public:
  static ctempl_division_quotient& instance();
  static ceq* create();
  static bool insert(ceqn_editor_state* editor, ceqn_do_info* info);
};

// Template id 15.
class ctempl_subscript_superscript : public ctempl_base {
 public:
  static ctempl_subscript_superscript& instance();
  static ceq* create();
  static bool insert(ceqn_editor_state* editor, ceqn_do_info* info);
};

// Template id 16.
class ctempl_subscript : public ctempl_base {
 public:
  static ctempl_subscript& instance();
  static ceq* create();
  static bool insert(ceqn_editor_state* editor, ceqn_do_info* info);
};

// Template id 17.
class ctempl_superscript : public ctempl_base {
 public:
  static ctempl_superscript& instance();
  static ceq* create();
  static bool insert(ceqn_editor_state* editor, ceqn_do_info* info);
};

// Template id 18.
class ctempl_lsubscript_lsuperscript : public ctempl_base {
 public:
  static ctempl_lsubscript_lsuperscript& instance();
  static ceq* create();
  static bool insert(ceqn_editor_state* editor, ceqn_do_info* info);
};

// Template id 19.
class ctempl_lsubscript : public ctempl_base {
 public:
  static ctempl_lsubscript& instance();
  static ceq* create();
  static bool insert(ceqn_editor_state* editor, ceqn_do_info* info);
};

// Template id 20.
class ctempl_lsuperscript : public ctempl_base {
 public:
  static ctempl_lsuperscript& instance();
  static ceq* create();
  static bool insert(ceqn_editor_state* editor, ceqn_do_info* info);
};

// Template id 21.
class ctempl_under_over_script : public ctempl_base {
 public:
  static ctempl_under_over_script& instance();
  static ceq* create();
  static bool insert(ceqn_editor_state* editor, ceqn_do_info* info);
};

// Template id 22.
class ctempl_under_script : public ctempl_base {
 public:
  static ctempl_under_script& instance();
  static ceq* create();
  static bool insert(ceqn_editor_state* editor, ceqn_do_info* info);
};

// Template id 23.
class ctempl_over_script : public ctempl_base {
 public:
  static ctempl_over_script& instance();
  static ceq* create();
  static bool insert(ceqn_editor_state* editor, ceqn_do_info* info);
};

// Template id 24.
class ctempl_op_sub_super : public ctempl_base {
 public:
  static ctempl_op_sub_super& instance();
  static ceq* create();
  static bool insert(ceqn_editor_state* editor, ceqn_do_info* info);
};

// Template id 25.
class ctempl_op_sub : public ctempl_base {
 public:
  static ctempl_op_sub& instance();
  static ceq* create();
  static bool insert(ceqn_editor_state* editor, ceqn_do_info* info);
};

// Template id 26.
class ctempl_op_super : public ctempl_base {
 public:
  static ctempl_op_super& instance();
  static ceq* create();
  static bool insert(ceqn_editor_state* editor, ceqn_do_info* info);
};

// Template id 27.
class ctempl_op_under_over : public ctempl_base {
 public:
  static ctempl_op_under_over& instance();
  static ceq* create();
  static bool insert(ceqn_editor_state* editor, ceqn_do_info* info);
};

// Template id 28.
class ctempl_op_under : public ctempl_base {
 public:
  static ctempl_op_under& instance();
  static ceq* create();
  static bool insert(ceqn_editor_state* editor, ceqn_do_info* info);
};

// Template id 29.
class ctempl_op_over : public ctempl_base {
 public:
  static ctempl_op_over& instance();
  static ceq* create();
  static bool insert(ceqn_editor_state* editor, ceqn_do_info* info);
};

// Template id 30.
class ctempl_int_box : public ctempl_base {
 public:
  static ctempl_int_box& instance();
  static ceq* create(int32_t stretchy, int32_t shape, int32_t count);
  static bool insert(ceqn_editor_state* editor, ceqn_do_info* info, int32_t stretchy, int32_t shape, int32_t count);
};

// Template id 31.
class ctempl_int_sub_box : public ctempl_base {
 public:
  static ctempl_int_sub_box& instance();
  static ceq* create(int32_t stretchy, int32_t shape, int32_t count);
  static bool insert(ceqn_editor_state* editor, ceqn_do_info* info, int32_t stretchy, int32_t shape, int32_t count);
};

// Template id 32.
class ctempl_int_sub_super_box : public ctempl_base {
 public:
  static ctempl_int_sub_super_box& instance();
  static ceq* create(int32_t stretchy, int32_t shape, int32_t count);
  static bool insert(ceqn_editor_state* editor, ceqn_do_info* info, int32_t stretchy, int32_t shape, int32_t count);
};

// Template id 33.
class ctempl_int_under_box : public ctempl_base {
 public:
  static ctempl_int_under_box& instance();
  static ceq* create(int32_t stretchy, int32_t shape, int32_t count);
  static bool insert(ceqn_editor_state* editor, ceqn_do_info* info, int32_t stretchy, int32_t shape, int32_t count);
};

// Template id 34.
class ctempl_int_under_over_box : public ctempl_base {
 public:
  static ctempl_int_under_over_box& instance();
  static ceq* create(int32_t stretchy, int32_t shape, int32_t count);
  static bool insert(ceqn_editor_state* editor, ceqn_do_info* info, int32_t stretchy, int32_t shape, int32_t count);
};

// Template id 35.
class ctempl_op_box : public ctempl_base {
 public:
  static ctempl_op_box& instance();
  static ceq* create(int32_t code, int32_t count);
  static bool insert(ceqn_editor_state* editor, ceqn_do_info* info, int32_t code, int32_t count);
};

// Template id 36.
class ctempl_op_sub_box : public ctempl_base {
 public:
  static ctempl_op_sub_box& instance();
  static ceq* create(int32_t code, int32_t count);
  static bool insert(ceqn_editor_state* editor, ceqn_do_info* info, int32_t code, int32_t count);
};

// Template id 37.
class ctempl_op_sub_super_box : public ctempl_base {
 public:
  static ctempl_op_sub_super_box& instance();
  static ceq* create(int32_t code, int32_t count);
  static bool insert(ceqn_editor_state* editor, ceqn_do_info* info, int32_t code, int32_t count);
};

// Template id 38.
class ctempl_op_under_box : public ctempl_base {
 public:
  static ctempl_op_under_box& instance();
  static ceq* create(int32_t code, int32_t count);
  static bool insert(ceqn_editor_state* editor, ceqn_do_info* info, int32_t code, int32_t count);
};

// Template id 39.
class ctempl_op_under_over_box : public ctempl_base {
 public:
  static ctempl_op_under_over_box& instance();
  static ceq* create(int32_t code, int32_t count);
  static bool insert(ceqn_editor_state* editor, ceqn_do_info* info, int32_t code, int32_t count);
};

// Template id 40.
class ctempl_arrow_under_over_box : public ctempl_base {
 public:
  static ctempl_arrow_under_over_box& instance();
  static ceq* create(int32_t arrow_id);
  static bool insert(ceqn_editor_state* editor, ceqn_do_info* info, int32_t arrow_id);
};

// Template id 41.
class ctempl_arrow_under_box : public ctempl_base {
 public:
  static ctempl_arrow_under_box& instance();
  static ceq* create(int32_t arrow_id);
  static bool insert(ceqn_editor_state* editor, ceqn_do_info* info, int32_t arrow_id);
};

// Template id 42.
class ctempl_arrow_over_box : public ctempl_base {
 public:
  static ctempl_arrow_over_box& instance();
  static ceq* create(int32_t arrow_id);
  static bool insert(ceqn_editor_state* editor, ceqn_do_info* info, int32_t arrow_id);
};

// Template id 43.
class ctempl_underarrow : public ctempl_base {
 public:
  static ctempl_underarrow& instance();
  static ceq* create(int32_t arrow_id);
  static bool insert(ceqn_editor_state* editor, ceqn_do_info* info, int32_t arrow_id);
};

// Template id 44.
class ctempl_overarrow : public ctempl_base {
 public:
  static ctempl_overarrow& instance();
  static ceq* create(int32_t arrow_id);
  static bool insert(ceqn_editor_state* editor, ceqn_do_info* info, int32_t arrow_id);
};

// Template id 45.
class ctempl_under : public ctempl_base {
 public:
  static ctempl_under& instance();
  static ceq* create(int32_t bar_id);
  static bool insert(ceqn_editor_state* editor, ceqn_do_info* info, int32_t bar_id);
};

// Template id 46.
class ctempl_over : public ctempl_base {
 public:
  static ctempl_over& instance();
  static ceq* create(int32_t symbol_id);
  static bool insert(ceqn_editor_state* editor, ceqn_do_info* info, int32_t symbol_id);
};

// Template id 47.
class ctempl_matrix : public ctempl_base {
 public:
  static ctempl_matrix& instance();
  static ceq* create(int32_t columns, int32_t rows, int32_t column_align, int32_t row_align);
  static bool insert(ceqn_editor_state* editor, ceqn_do_info* info, int32_t columns, int32_t rows, int32_t column_align, int32_t row_align);
  // The matrix the Matrix dialog describes: its counts, alignments, flags
  // and rules (each clamped to the counts); null for counts out of range.
  static ceq* create_from_settings(const MatrixSettings& settings);
  static bool insert_from_settings(ceqn_editor_state* editor, ceqn_do_info* info, const MatrixSettings& settings);
  // The first cell.
  ceq* first_box(ceq* node) override;
};

// Template id 48.
class ctempl_left_accent : public ctempl_base {
 public:
  static ctempl_left_accent& instance();
  static ceq* create(int32_t accent_type);
  static bool insert(ceqn_editor_state* editor, ceqn_do_info* info, int32_t accent_type);
};

// Template id 49.
class ctempl_upper_accent : public ctempl_base {
 public:
  static ctempl_upper_accent& instance();
  static ceq* create(int32_t accent_type);
  static bool insert(ceqn_editor_state* editor, ceqn_do_info* info, int32_t accent_type);
};

// Template id 50.
class ctempl_right_accent : public ctempl_base {
 public:
  static ctempl_right_accent& instance();
  static ceq* create(int32_t accent_type);
  static bool insert(ceqn_editor_state* editor, ceqn_do_info* info, int32_t accent_type);
};

// Template id 51.
class ctempl_equation : public ctempl_base {
 public:
  static ctempl_equation& instance();
  // Wraps a run (from any of its nodes) in one box.
  static ceq* create(ceq* run);
};

// Template id 52.
class ctempl_buildrel : public ctempl_base {
 public:
  static ctempl_buildrel& instance();
  static ceq* create();
  static bool insert(ceqn_editor_state* editor, ceqn_do_info* info);
};

// Template id 53.
class ctempl_wide : public ctempl_base {
 public:
  static ctempl_wide& instance();
};

// Template id 54.
class ctempl_rdivision : public ctempl_base {
 public:
  static ctempl_rdivision& instance();
};

// Template id 55.
class ctempl_rdivision_quotient : public ctempl_base {
 public:
  static ctempl_rdivision_quotient& instance();
};

// Template id 56.
class ctempl_negate : public ctempl_base {
 public:
  static ctempl_negate& instance();
  static ceq* create(int32_t stroke_id);
  static bool insert(ceqn_editor_state* editor, ceqn_do_info* info, int32_t stroke_id);
};

// Template id 57.
class ctempl_box : public ctempl_base {
 public:
  static ctempl_box& instance();
  static ceq* create(int32_t frame_style);
  static bool insert(ceqn_editor_state* editor, ceqn_do_info* info, int32_t frame_style);
};

// Template id 58.
class ctempl_slot_full : public ctempl_base {
 public:
  static ctempl_slot_full& instance();
  static ceq* create();
  static bool insert(ceqn_editor_state* editor, ceqn_do_info* info);
};

// Template id 59.
class ctempl_slot_symbol : public ctempl_base {
 public:
  static ctempl_slot_symbol& instance();
  static ceq* create();
  static bool insert(ceqn_editor_state* editor, ceqn_do_info* info);
};

// Template id 60.
class ctempl_angle_division : public ctempl_base {
 public:
  static ctempl_angle_division& instance();
};

// Template id 61.
class ctempl_rsqrt : public ctempl_base {
 public:
  static ctempl_rsqrt& instance();
  static ceq* create();
  static bool insert(ceqn_editor_state* editor, ceqn_do_info* info);
};

// Template id 62.
class ctempl_rroot_of : public ctempl_base {
 public:
  static ctempl_rroot_of& instance();
  static ceq* create();
  static bool insert(ceqn_editor_state* editor, ceqn_do_info* info);
};

// Template id 63.
class ctempl_centerarrow : public ctempl_base {
 public:
  static ctempl_centerarrow& instance();
  static ceq* create(int32_t arrow_id);
  static bool insert(ceqn_editor_state* editor, ceqn_do_info* info, int32_t arrow_id);
};
