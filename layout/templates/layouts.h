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

// Fractions: built-up (6, and 7 at script size), diagonal (8), small
// diagonal (9) and slash (10).
void layout_vertical_fraction(ceqn* doc, ceq* node);
void layout_diagonal_fraction(ceqn* doc, ceq* node);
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

// Scripts after their base (15-17) and in front of it (18-20).
void layout_right_scripts(ceqn* doc, ceq* node);
void layout_left_scripts(ceqn* doc, ceq* node);

// Limits below and above (21), below (22), a box over a box (23) and a box
// over a relation (52).
void layout_under_over_script(ceqn* doc, ceq* node);
void layout_under_script(ceqn* doc, ceq* node);
void layout_over_script(ceqn* doc, ceq* node);
void layout_buildrel(ceqn* doc, ceq* node);

// Bars and braces: over (46) and under (45) a box; a brace with a label
// above (3) and below (4) a main box.
void layout_over(ceqn* doc, ceq* node);
void layout_under(ceqn* doc, ceq* node);
void layout_upper_horizontal(ceqn* doc, ceq* node);
void layout_lower_horizontal(ceqn* doc, ceq* node);

// Arrows: long arrows with labels (40, 41, 42), over (44), through (63)
// and under (43) a box.
void layout_arrow_under_over_box(ceqn* doc, ceq* node);
void layout_arrow_under_box(ceqn* doc, ceq* node);
void layout_arrow_over_box(ceqn* doc, ceq* node);
void layout_overarrow(ceqn* doc, ceq* node);
void layout_centerarrow(ceqn* doc, ceq* node);
void layout_underarrow(ceqn* doc, ceq* node);

// Accents: over a box (49), beside it (48, 50).
void layout_upper_accent(ceqn* doc, ceq* node);
void layout_side_accent(ceqn* doc, ceq* node);

// Single boxes: slots (58, 59) and the box under a wide symbol (53).
void layout_slot(ceqn* doc, ceq* node);
void layout_wide(ceqn* doc, ceq* node);

}  // namespace qv::tpl
