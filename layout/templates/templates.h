// The 64 template kinds, one stateless singleton each, found through the
// template table by template id. What a kind answers (classes, children,
// levels, QVF form, layout, insertion) is its row of the kind table
// (kind_table.h); a kind that the editor or a reader builds has a class of
// its own here with its factory.
#pragma once

#include "core/element.h"
#include "core/kind_ids.h"
#include "layout/insert.h"
#include "layout/templates/matrix_settings.h"

#include <cstdint>

// Shared base: every operation reads the kind's row by its template id.
class ctempl_base : public ceqn_element {
 public:
  int32_t left_class() override;
  int32_t right_class() override;
  // The first child; the matrix's first cell.
  ceq* first_box(ceq* node) override;
  // The kind's QVF form: its arguments and children.
  ceq* read_with_args(ceqn_import_mgr* reader, const ceqn_fields& args, int32_t level) override;
  ceq* write(ceqn* doc, mystring& out, ceq* node) override;
  // The kind's layout and level rule, chosen by the node's template id.
  void layout(ceqn* doc, ceq* node) override;
  void set_level(ceq* node, int32_t level) override;
  // Whether a template id names a kind that lays its children out.
  static bool has_layout(int32_t template_id);

  int32_t template_id() const { return id_; }

 protected:
  explicit ctempl_base(int32_t id) : id_(id) {}

 private:
  const int32_t id_;
};

// The singleton of a template id: what the template table holds for it
// (templates_register.cpp registers one for every id).
template <int32_t Id>
class ctempl_kind : public ctempl_base {
 public:
  static ctempl_kind& instance() {
    static ctempl_kind the_instance;
    return the_instance;
  }

 protected:
  ctempl_kind() : ctempl_base(Id) {}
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

// A kind the editor inserts: `Kind::create` (taking `Args`) makes the node
// and `insert` runs the common sequence on it.
template <int32_t Id, class Kind, class... Args>
class ctempl_inserted : public ctempl_kind<Id> {
 public:
  static bool insert(ceqn_editor_state* editor, ceqn_do_info* info, Args... args) {
    return insert_template_node(editor, info, Kind::create(args...));
  }
};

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
class ctempl_left_right : public ctempl_inserted<kTemplateLeftRight, ctempl_left_right, int32_t, int32_t> {
 public:
  static ceq* create(int32_t left_id, int32_t right_id);
};

// Template id 1.
class ctempl_left : public ctempl_inserted<kTemplateLeft, ctempl_left, int32_t> {
 public:
  static ceq* create(int32_t fence_id);
};

// Template id 2.
class ctempl_right : public ctempl_inserted<kTemplateRight, ctempl_right, int32_t> {
 public:
  static ceq* create(int32_t fence_id);
};

// Template id 3.
class ctempl_upper_horizontal : public ctempl_inserted<kTemplateUpperHorizontal, ctempl_upper_horizontal, int32_t> {
 public:
  static ceq* create(int32_t brace_id);
};

// Template id 4.
class ctempl_lower_horizontal : public ctempl_inserted<kTemplateLowerHorizontal, ctempl_lower_horizontal, int32_t> {
 public:
  static ceq* create(int32_t brace_id);
};

// Template id 5.
class ctempl_mid : public ctempl_inserted<kTemplateMid, ctempl_mid, int32_t> {
 public:
  static ceq* create(int32_t bar_id);
};

// Template id 6.
class ctempl_vertical_fraction : public ctempl_inserted<kTemplateVerticalFraction, ctempl_vertical_fraction, int32_t> {
 public:
  static ceq* create(int32_t bar_id);
};

// Template id 7.
class ctempl_script_vertical_fraction
    : public ctempl_inserted<kTemplateScriptVerticalFraction, ctempl_script_vertical_fraction> {
 public:
  static ceq* create();
};

// Template id 8.
class ctempl_diagonal_fraction : public ctempl_inserted<kTemplateDiagonalFraction, ctempl_diagonal_fraction> {
 public:
  static ceq* create();
};

// Template id 9.
class ctempl_script_diagonal_fraction
    : public ctempl_inserted<kTemplateScriptDiagonalFraction, ctempl_script_diagonal_fraction> {
 public:
  static ceq* create();
};

// Template id 10.
class ctempl_slash_fraction : public ctempl_inserted<kTemplateSlashFraction, ctempl_slash_fraction> {
 public:
  static ceq* create();
};

// Template id 11.
class ctempl_sqrt : public ctempl_inserted<kTemplateSqrt, ctempl_sqrt> {
 public:
  static ceq* create();
};

// Template id 12.
class ctempl_root_of : public ctempl_inserted<kTemplateRootOf, ctempl_root_of> {
 public:
  static ceq* create();
};

// Template id 13.
class ctempl_division : public ctempl_inserted<kTemplateDivision, ctempl_division> {
 public:
  static ceq* create();
};

// Template id 14.
class ctempl_division_quotient : public ctempl_inserted<kTemplateDivisionQuotient, ctempl_division_quotient> {
 public:
  static ceq* create();
};

// Template id 15.
class ctempl_subscript_superscript
    : public ctempl_inserted<kTemplateSubscriptSuperscript, ctempl_subscript_superscript> {
 public:
  static ceq* create();
};

// Template id 16.
class ctempl_subscript : public ctempl_inserted<kTemplateSubscript, ctempl_subscript> {
 public:
  static ceq* create();
};

// Template id 17.
class ctempl_superscript : public ctempl_inserted<kTemplateSuperscript, ctempl_superscript> {
 public:
  static ceq* create();
};

// Template id 18.
class ctempl_lsubscript_lsuperscript
    : public ctempl_inserted<kTemplateLsubscriptLsuperscript, ctempl_lsubscript_lsuperscript> {
 public:
  static ceq* create();
};

// Template id 19.
class ctempl_lsubscript : public ctempl_inserted<kTemplateLsubscript, ctempl_lsubscript> {
 public:
  static ceq* create();
};

// Template id 20.
class ctempl_lsuperscript : public ctempl_inserted<kTemplateLsuperscript, ctempl_lsuperscript> {
 public:
  static ceq* create();
};

// Template id 21.
class ctempl_under_over_script : public ctempl_inserted<kTemplateUnderOverScript, ctempl_under_over_script> {
 public:
  static ceq* create();
};

// Template id 22.
class ctempl_under_script : public ctempl_inserted<kTemplateUnderScript, ctempl_under_script> {
 public:
  static ceq* create();
};

// Template id 23.
class ctempl_over_script : public ctempl_inserted<kTemplateOverScript, ctempl_over_script> {
 public:
  static ceq* create();
};

// Template id 24.
class ctempl_op_sub_super : public ctempl_inserted<kTemplateOpSubSuper, ctempl_op_sub_super> {
 public:
  static ceq* create();
};

// Template id 25.
class ctempl_op_sub : public ctempl_inserted<kTemplateOpSub, ctempl_op_sub> {
 public:
  static ceq* create();
};

// Template id 26.
class ctempl_op_super : public ctempl_inserted<kTemplateOpSuper, ctempl_op_super> {
 public:
  static ceq* create();
};

// Template id 27.
class ctempl_op_under_over : public ctempl_inserted<kTemplateOpUnderOver, ctempl_op_under_over> {
 public:
  static ceq* create();
};

// Template id 28.
class ctempl_op_under : public ctempl_inserted<kTemplateOpUnder, ctempl_op_under> {
 public:
  static ceq* create();
};

// Template id 29.
class ctempl_op_over : public ctempl_inserted<kTemplateOpOver, ctempl_op_over> {
 public:
  static ceq* create();
};

// The integral kinds (template ids 30-34): the integrand, the limits of
// the kind and a sign, stretchy (1) or a glyph (0), of a shape and a number
// of signs.
template <int32_t Id>
class ctempl_integral_kind : public ctempl_inserted<Id, ctempl_integral_kind<Id>, int32_t, int32_t, int32_t> {
 public:
  static ceq* create(int32_t stretchy, int32_t shape, int32_t count);
};
using ctempl_int_box = ctempl_integral_kind<kTemplateIntBox>;
using ctempl_int_sub_box = ctempl_integral_kind<kTemplateIntSubBox>;
using ctempl_int_sub_super_box = ctempl_integral_kind<kTemplateIntSubSuperBox>;
using ctempl_int_under_box = ctempl_integral_kind<kTemplateIntUnderBox>;
using ctempl_int_under_over_box = ctempl_integral_kind<kTemplateIntUnderOverBox>;

// The large operators with a body (template ids 35-39): the body, the
// limits of the kind and the operator glyph of a symbol code and a
// large-operator value.
template <int32_t Id>
class ctempl_operator_kind : public ctempl_inserted<Id, ctempl_operator_kind<Id>, int32_t, int32_t> {
 public:
  static ceq* create(int32_t code, int32_t count);
};
using ctempl_op_box = ctempl_operator_kind<kTemplateOpBox>;
using ctempl_op_sub_box = ctempl_operator_kind<kTemplateOpSubBox>;
using ctempl_op_sub_super_box = ctempl_operator_kind<kTemplateOpSubSuperBox>;
using ctempl_op_under_box = ctempl_operator_kind<kTemplateOpUnderBox>;
using ctempl_op_under_over_box = ctempl_operator_kind<kTemplateOpUnderOverBox>;

// Template id 40.
class ctempl_arrow_under_over_box
    : public ctempl_inserted<kTemplateArrowUnderOverBox, ctempl_arrow_under_over_box, int32_t> {
 public:
  static ceq* create(int32_t arrow_id);
};

// Template id 41.
class ctempl_arrow_under_box : public ctempl_inserted<kTemplateArrowUnderBox, ctempl_arrow_under_box, int32_t> {
 public:
  static ceq* create(int32_t arrow_id);
};

// Template id 42.
class ctempl_arrow_over_box : public ctempl_inserted<kTemplateArrowOverBox, ctempl_arrow_over_box, int32_t> {
 public:
  static ceq* create(int32_t arrow_id);
};

// Template id 43.
class ctempl_underarrow : public ctempl_inserted<kTemplateUnderarrow, ctempl_underarrow, int32_t> {
 public:
  static ceq* create(int32_t arrow_id);
};

// Template id 44.
class ctempl_overarrow : public ctempl_inserted<kTemplateOverarrow, ctempl_overarrow, int32_t> {
 public:
  static ceq* create(int32_t arrow_id);
};

// Template id 45.
class ctempl_under : public ctempl_inserted<kTemplateUnder, ctempl_under, int32_t> {
 public:
  static ceq* create(int32_t bar_id);
};

// Template id 46.
class ctempl_over : public ctempl_inserted<kTemplateOver, ctempl_over, int32_t> {
 public:
  static ceq* create(int32_t symbol_id);
};

// Template id 47.
class ctempl_matrix : public ctempl_inserted<kTemplateMatrix, ctempl_matrix, int32_t, int32_t, int32_t, int32_t> {
 public:
  static ceq* create(int32_t columns, int32_t rows, int32_t column_align, int32_t row_align);
  // The matrix the Matrix dialog describes: its counts, alignments, flags
  // and rules (each clamped to the counts); null for counts out of range.
  static ceq* create_from_settings(const MatrixSettings& settings);
  static bool insert_from_settings(ceqn_editor_state* editor, ceqn_do_info* info, const MatrixSettings& settings);
};

// Template id 48.
class ctempl_left_accent : public ctempl_inserted<kTemplateLeftAccent, ctempl_left_accent, int32_t> {
 public:
  static ceq* create(int32_t accent_type);
};

// Template id 49.
class ctempl_upper_accent : public ctempl_inserted<kTemplateUpperAccent, ctempl_upper_accent, int32_t> {
 public:
  static ceq* create(int32_t accent_type);
};

// Template id 50.
class ctempl_right_accent : public ctempl_inserted<kTemplateRightAccent, ctempl_right_accent, int32_t> {
 public:
  static ceq* create(int32_t accent_type);
};

// Template id 51.
class ctempl_equation : public ctempl_kind<kTemplateEquation> {
 public:
  // Wraps a run (from any of its nodes) in one box.
  static ceq* create(ceq* run);
};

// Template id 52.
class ctempl_buildrel : public ctempl_inserted<kTemplateBuildrel, ctempl_buildrel> {
 public:
  static ceq* create();
};

// Template id 56.
class ctempl_negate : public ctempl_inserted<kTemplateNegate, ctempl_negate, int32_t> {
 public:
  static ceq* create(int32_t stroke_id);
};

// Template id 57.
class ctempl_box : public ctempl_inserted<kTemplateBox, ctempl_box, int32_t> {
 public:
  static ceq* create(int32_t frame_style);
};

// Template id 58.
class ctempl_slot_full : public ctempl_inserted<kTemplateSlotFull, ctempl_slot_full> {
 public:
  static ceq* create();
};

// Template id 59.
class ctempl_slot_symbol : public ctempl_inserted<kTemplateSlotSymbol, ctempl_slot_symbol> {
 public:
  static ceq* create();
};

// Template id 61.
class ctempl_rsqrt : public ctempl_inserted<kTemplateRsqrt, ctempl_rsqrt> {
 public:
  static ceq* create();
};

// Template id 62.
class ctempl_rroot_of : public ctempl_inserted<kTemplateRrootOf, ctempl_rroot_of> {
 public:
  static ceq* create();
};

// Template id 63.
class ctempl_centerarrow : public ctempl_inserted<kTemplateCenterarrow, ctempl_centerarrow, int32_t> {
 public:
  static ceq* create(int32_t arrow_id);
};
