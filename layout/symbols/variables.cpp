#include "layout/symbols/variables.h"

#include "core/ceq.h"

cvariable_sqrt& cvariable_sqrt::instance() {
  static cvariable_sqrt the_instance;
  return the_instance;
}
ceq* cvariable_sqrt::create() { return create_by_id(0); }
cvariable_integral& cvariable_integral::instance() {
  static cvariable_integral the_instance;
  return the_instance;
}
ceq* cvariable_integral::create(int32_t count) {
  ceq* n = create_by_id(1);
  n->code = count;
  return n;
}
cvariable_ointegral& cvariable_ointegral::instance() {
  static cvariable_ointegral the_instance;
  return the_instance;
}
ceq* cvariable_ointegral::create(int32_t count) {
  ceq* n = create_by_id(2);
  n->code = count;
  return n;
}
cvariable_lparen& cvariable_lparen::instance() {
  static cvariable_lparen the_instance;
  return the_instance;
}
ceq* cvariable_lparen::create() { return create_by_id(3); }
cvariable_rparen& cvariable_rparen::instance() {
  static cvariable_rparen the_instance;
  return the_instance;
}
ceq* cvariable_rparen::create() { return create_by_id(4); }
cvariable_lbracket& cvariable_lbracket::instance() {
  static cvariable_lbracket the_instance;
  return the_instance;
}
ceq* cvariable_lbracket::create() { return create_by_id(5); }
cvariable_rbracket& cvariable_rbracket::instance() {
  static cvariable_rbracket the_instance;
  return the_instance;
}
ceq* cvariable_rbracket::create() { return create_by_id(6); }
cvariable_lbrace& cvariable_lbrace::instance() {
  static cvariable_lbrace the_instance;
  return the_instance;
}
ceq* cvariable_lbrace::create() { return create_by_id(7); }
cvariable_rbrace& cvariable_rbrace::instance() {
  static cvariable_rbrace the_instance;
  return the_instance;
}
ceq* cvariable_rbrace::create() { return create_by_id(8); }
cvariable_langle& cvariable_langle::instance() {
  static cvariable_langle the_instance;
  return the_instance;
}
ceq* cvariable_langle::create() { return create_by_id(9); }
cvariable_rangle& cvariable_rangle::instance() {
  static cvariable_rangle the_instance;
  return the_instance;
}
ceq* cvariable_rangle::create() { return create_by_id(10); }
cvariable_lfloor& cvariable_lfloor::instance() {
  static cvariable_lfloor the_instance;
  return the_instance;
}
ceq* cvariable_lfloor::create() { return create_by_id(11); }
cvariable_rfloor& cvariable_rfloor::instance() {
  static cvariable_rfloor the_instance;
  return the_instance;
}
ceq* cvariable_rfloor::create() { return create_by_id(12); }
cvariable_lceil& cvariable_lceil::instance() {
  static cvariable_lceil the_instance;
  return the_instance;
}
ceq* cvariable_lceil::create() { return create_by_id(13); }
cvariable_rceil& cvariable_rceil::instance() {
  static cvariable_rceil the_instance;
  return the_instance;
}
ceq* cvariable_rceil::create() { return create_by_id(14); }
cvariable_overbrace& cvariable_overbrace::instance() {
  static cvariable_overbrace the_instance;
  return the_instance;
}
ceq* cvariable_overbrace::create() { return create_by_id(15); }
cvariable_underbrace& cvariable_underbrace::instance() {
  static cvariable_underbrace the_instance;
  return the_instance;
}
ceq* cvariable_underbrace::create() { return create_by_id(16); }
cvariable_overbracket& cvariable_overbracket::instance() {
  static cvariable_overbracket the_instance;
  return the_instance;
}
ceq* cvariable_overbracket::create() { return create_by_id(17); }
cvariable_underbracket& cvariable_underbracket::instance() {
  static cvariable_underbracket the_instance;
  return the_instance;
}
ceq* cvariable_underbracket::create() { return create_by_id(18); }
cvariable_overparen& cvariable_overparen::instance() {
  static cvariable_overparen the_instance;
  return the_instance;
}
ceq* cvariable_overparen::create() { return create_by_id(19); }
cvariable_underparen& cvariable_underparen::instance() {
  static cvariable_underparen the_instance;
  return the_instance;
}
ceq* cvariable_underparen::create() { return create_by_id(20); }
cvariable_slash& cvariable_slash::instance() {
  static cvariable_slash the_instance;
  return the_instance;
}
ceq* cvariable_slash::create() { return create_by_id(21); }
cvariable_vertical_line& cvariable_vertical_line::instance() {
  static cvariable_vertical_line the_instance;
  return the_instance;
}
ceq* cvariable_vertical_line::create() { return create_by_id(22); }
cvariable_horizontal_line& cvariable_horizontal_line::instance() {
  static cvariable_horizontal_line the_instance;
  return the_instance;
}
ceq* cvariable_horizontal_line::create() { return create_by_id(23); }
cvariable_vertical_double_line& cvariable_vertical_double_line::instance() {
  static cvariable_vertical_double_line the_instance;
  return the_instance;
}
ceq* cvariable_vertical_double_line::create() { return create_by_id(24); }
cvariable_horizontal_double_line& cvariable_horizontal_double_line::instance() {
  static cvariable_horizontal_double_line the_instance;
  return the_instance;
}
ceq* cvariable_horizontal_double_line::create() { return create_by_id(25); }
cvariable_uparrow& cvariable_uparrow::instance() {
  static cvariable_uparrow the_instance;
  return the_instance;
}
ceq* cvariable_uparrow::create() { return create_by_id(26); }
cvariable_downarrow& cvariable_downarrow::instance() {
  static cvariable_downarrow the_instance;
  return the_instance;
}
ceq* cvariable_downarrow::create() { return create_by_id(27); }
cvariable_updownarrow& cvariable_updownarrow::instance() {
  static cvariable_updownarrow the_instance;
  return the_instance;
}
ceq* cvariable_updownarrow::create() { return create_by_id(28); }
cvariable_leftarrow& cvariable_leftarrow::instance() {
  static cvariable_leftarrow the_instance;
  return the_instance;
}
ceq* cvariable_leftarrow::create() { return create_by_id(29); }
cvariable_rightarrow& cvariable_rightarrow::instance() {
  static cvariable_rightarrow the_instance;
  return the_instance;
}
ceq* cvariable_rightarrow::create() { return create_by_id(30); }
cvariable_leftrightarrow& cvariable_leftrightarrow::instance() {
  static cvariable_leftrightarrow the_instance;
  return the_instance;
}
ceq* cvariable_leftrightarrow::create() { return create_by_id(31); }
cvariable_division& cvariable_division::instance() {
  static cvariable_division the_instance;
  return the_instance;
}
ceq* cvariable_division::create() { return create_by_id(32); }
cvariable_lbbracket& cvariable_lbbracket::instance() {
  static cvariable_lbbracket the_instance;
  return the_instance;
}
ceq* cvariable_lbbracket::create() { return create_by_id(33); }
cvariable_rbbracket& cvariable_rbbracket::instance() {
  static cvariable_rbbracket the_instance;
  return the_instance;
}
ceq* cvariable_rbbracket::create() { return create_by_id(34); }
cvariable_rdivision& cvariable_rdivision::instance() {
  static cvariable_rdivision the_instance;
  return the_instance;
}
ceq* cvariable_rdivision::create() { return create_by_id(35); }
cvariable_backslash& cvariable_backslash::instance() {
  static cvariable_backslash the_instance;
  return the_instance;
}
ceq* cvariable_backslash::create() { return create_by_id(36); }
cvariable_cross& cvariable_cross::instance() {
  static cvariable_cross the_instance;
  return the_instance;
}
ceq* cvariable_cross::create() { return create_by_id(37); }
cvariable_box& cvariable_box::instance() {
  static cvariable_box the_instance;
  return the_instance;
}
ceq* cvariable_box::create(int32_t frame_style) {
  ceq* n = new_ceq(kNodeVariable, 38, 0);
  n->info = new cinfo_boxstyle(frame_style);
  return n;
}
cvariable_lopenbracket& cvariable_lopenbracket::instance() {
  static cvariable_lopenbracket the_instance;
  return the_instance;
}
ceq* cvariable_lopenbracket::create() { return create_by_id(39); }
cvariable_ropenbracket& cvariable_ropenbracket::instance() {
  static cvariable_ropenbracket the_instance;
  return the_instance;
}
ceq* cvariable_ropenbracket::create() { return create_by_id(40); }
cvariable_overtilde& cvariable_overtilde::instance() {
  static cvariable_overtilde the_instance;
  return the_instance;
}
ceq* cvariable_overtilde::create() { return create_by_id(41); }
cvariable_overhat& cvariable_overhat::instance() {
  static cvariable_overhat the_instance;
  return the_instance;
}
ceq* cvariable_overhat::create() { return create_by_id(42); }
cvariable_oint_arrow_r& cvariable_oint_arrow_r::instance() {
  static cvariable_oint_arrow_r the_instance;
  return the_instance;
}
ceq* cvariable_oint_arrow_r::create(int32_t count) {
  ceq* n = create_by_id(43);
  n->code = count;
  return n;
}
cvariable_oint_arrow_l& cvariable_oint_arrow_l::instance() {
  static cvariable_oint_arrow_l the_instance;
  return the_instance;
}
ceq* cvariable_oint_arrow_l::create(int32_t count) {
  ceq* n = create_by_id(44);
  n->code = count;
  return n;
}
cvariable_sright_lleft_arrows& cvariable_sright_lleft_arrows::instance() {
  static cvariable_sright_lleft_arrows the_instance;
  return the_instance;
}
ceq* cvariable_sright_lleft_arrows::create() { return create_by_id(45); }
cvariable_lright_sleft_arrows& cvariable_lright_sleft_arrows::instance() {
  static cvariable_lright_sleft_arrows the_instance;
  return the_instance;
}
ceq* cvariable_lright_sleft_arrows::create() { return create_by_id(46); }
cvariable_lright_lleft_arrows& cvariable_lright_lleft_arrows::instance() {
  static cvariable_lright_lleft_arrows the_instance;
  return the_instance;
}
ceq* cvariable_lright_lleft_arrows::create() { return create_by_id(47); }
cvariable_sright_lleft_harpoons& cvariable_sright_lleft_harpoons::instance() {
  static cvariable_sright_lleft_harpoons the_instance;
  return the_instance;
}
ceq* cvariable_sright_lleft_harpoons::create() { return create_by_id(48); }
cvariable_lright_sleft_harpoons& cvariable_lright_sleft_harpoons::instance() {
  static cvariable_lright_sleft_harpoons the_instance;
  return the_instance;
}
ceq* cvariable_lright_sleft_harpoons::create() { return create_by_id(49); }
cvariable_lright_lleft_harpoons& cvariable_lright_lleft_harpoons::instance() {
  static cvariable_lright_lleft_harpoons the_instance;
  return the_instance;
}
ceq* cvariable_lright_lleft_harpoons::create() { return create_by_id(50); }
cvariable_left_harpoon_up& cvariable_left_harpoon_up::instance() {
  static cvariable_left_harpoon_up the_instance;
  return the_instance;
}
ceq* cvariable_left_harpoon_up::create() { return create_by_id(51); }
cvariable_left_harpoon_down& cvariable_left_harpoon_down::instance() {
  static cvariable_left_harpoon_down the_instance;
  return the_instance;
}
ceq* cvariable_left_harpoon_down::create() { return create_by_id(52); }
cvariable_right_harpoon_up& cvariable_right_harpoon_up::instance() {
  static cvariable_right_harpoon_up the_instance;
  return the_instance;
}
ceq* cvariable_right_harpoon_up::create() { return create_by_id(53); }
cvariable_right_harpoon_down& cvariable_right_harpoon_down::instance() {
  static cvariable_right_harpoon_down the_instance;
  return the_instance;
}
ceq* cvariable_right_harpoon_down::create() { return create_by_id(54); }
cvariable_angle_division& cvariable_angle_division::instance() {
  static cvariable_angle_division the_instance;
  return the_instance;
}
ceq* cvariable_angle_division::create() { return create_by_id(55); }
cvariable_angle_division_variable& cvariable_angle_division_variable::instance() {
  static cvariable_angle_division_variable the_instance;
  return the_instance;
}
ceq* cvariable_angle_division_variable::create() { return create_by_id(56); }
cvariable_vertical_triple_line& cvariable_vertical_triple_line::instance() {
  static cvariable_vertical_triple_line the_instance;
  return the_instance;
}
ceq* cvariable_vertical_triple_line::create() { return create_by_id(57); }
cvariable_horizontal_triple_line& cvariable_horizontal_triple_line::instance() {
  static cvariable_horizontal_triple_line the_instance;
  return the_instance;
}
ceq* cvariable_horizontal_triple_line::create() { return create_by_id(58); }
cvariable_horizontal_transparent_line& cvariable_horizontal_transparent_line::instance() {
  static cvariable_horizontal_transparent_line the_instance;
  return the_instance;
}
ceq* cvariable_horizontal_transparent_line::create() { return create_by_id(59); }
cvariable_rsqrt& cvariable_rsqrt::instance() {
  static cvariable_rsqrt the_instance;
  return the_instance;
}
ceq* cvariable_rsqrt::create() { return create_by_id(62); }
cvariable_ulcorner& cvariable_ulcorner::instance() {
  static cvariable_ulcorner the_instance;
  return the_instance;
}
ceq* cvariable_ulcorner::create() { return create_by_id(63); }
cvariable_urcorner& cvariable_urcorner::instance() {
  static cvariable_urcorner the_instance;
  return the_instance;
}
ceq* cvariable_urcorner::create() { return create_by_id(64); }
cvariable_llcorner& cvariable_llcorner::instance() {
  static cvariable_llcorner the_instance;
  return the_instance;
}
ceq* cvariable_llcorner::create() { return create_by_id(65); }
cvariable_lrcorner& cvariable_lrcorner::instance() {
  static cvariable_lrcorner the_instance;
  return the_instance;
}
ceq* cvariable_lrcorner::create() { return create_by_id(66); }
cvariable_ullcorner& cvariable_ullcorner::instance() {
  static cvariable_ullcorner the_instance;
  return the_instance;
}
ceq* cvariable_ullcorner::create() { return create_by_id(67); }
cvariable_ulrcorner& cvariable_ulrcorner::instance() {
  static cvariable_ulrcorner the_instance;
  return the_instance;
}
ceq* cvariable_ulrcorner::create() { return create_by_id(68); }
cvariable_unknown& cvariable_unknown::instance() {
  static cvariable_unknown the_instance;
  return the_instance;
}
ceq* cvariable_unknown::create() { return create_by_id(-1); }
