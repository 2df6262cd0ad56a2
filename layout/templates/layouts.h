// The layouts of the template families, one function per kind (or per
// body that several kinds share). Each is called with the document and a
// template node whose children are laid out and stand at the origin; the
// table in kinds_frame.cpp chooses one by template id.
#pragma once

class ceq;
class ceqn;

namespace qv::tpl {

using layout_fn = void (*)(ceqn* doc, ceq* node);

// Fences (ids 0, 1, 2) and the middle bar (5).
void layout_fence_both(ceqn* doc, ceq* node);
void layout_fence_left(ceqn* doc, ceq* node);
void layout_fence_right(ceqn* doc, ceq* node);
void layout_mid(ceqn* doc, ceq* node);

// Fractions: built-up (6, and 7 at script size), small diagonal (9) and
// slash (10).
void layout_vertical_fraction(ceqn* doc, ceq* node);
void layout_script_diagonal_fraction(ceqn* doc, ceq* node);
void layout_slash_fraction(ceqn* doc, ceq* node);

// Radicals: without (11, 61) and with an index (12, 62).
void layout_sqrt(ceqn* doc, ceq* node);
void layout_root_of(ceqn* doc, ceq* node);

// Long divisions: the bracket sign (13) and with a quotient (14), the
// reversed sign (54) and with a quotient (55), the angle sign (60).
void layout_division(ceqn* doc, ceq* node);
void layout_division_quotient(ceqn* doc, ceq* node);
void layout_rdivision(ceqn* doc, ceq* node);
void layout_rdivision_quotient(ceqn* doc, ceq* node);
void layout_angle_division(ceqn* doc, ceq* node);

// Operator boxes with limits beside (24-26) and under and over (27-29).
void layout_op_sub_super(ceqn* doc, ceq* node);
void layout_op_sub(ceqn* doc, ceq* node);
void layout_op_super(ceqn* doc, ceq* node);
void layout_op_under_over(ceqn* doc, ceq* node);
void layout_op_under(ceqn* doc, ceq* node);
void layout_op_over(ceqn* doc, ceq* node);

// Integrals (30-34) and large operators (35-39) before their body.
void layout_int_box(ceqn* doc, ceq* node);
void layout_int_sub_box(ceqn* doc, ceq* node);
void layout_int_sub_super_box(ceqn* doc, ceq* node);
void layout_int_under_box(ceqn* doc, ceq* node);
void layout_int_under_over_box(ceqn* doc, ceq* node);
void layout_op_box(ceqn* doc, ceq* node);
void layout_op_sub_box(ceqn* doc, ceq* node);
void layout_op_sub_super_box(ceqn* doc, ceq* node);
void layout_op_under_box(ceqn* doc, ceq* node);
void layout_op_under_over_box(ceqn* doc, ceq* node);

// The matrix (47), the embedded equation (51), the strike-through (56)
// and the framed box (57).
void layout_matrix(ceqn* doc, ceq* node);
void layout_equation(ceqn* doc, ceq* node);
void layout_negate(ceqn* doc, ceq* node);
void layout_box(ceqn* doc, ceq* node);

}  // namespace qv::tpl
