#include "layout/symbols/variables.h"

#include "core/ceq.h"

ceq* cvariable_base::write(ceqn*, mystring&, ceq* node) { return node ? node->next : nullptr; }

cvariable_sqrt& cvariable_sqrt::instance() {
  static cvariable_sqrt the_instance;
  return the_instance;
}
cvariable_integral& cvariable_integral::instance() {
  static cvariable_integral the_instance;
  return the_instance;
}
cvariable_ointegral& cvariable_ointegral::instance() {
  static cvariable_ointegral the_instance;
  return the_instance;
}
cvariable_lparen& cvariable_lparen::instance() {
  static cvariable_lparen the_instance;
  return the_instance;
}
cvariable_rparen& cvariable_rparen::instance() {
  static cvariable_rparen the_instance;
  return the_instance;
}
cvariable_lbracket& cvariable_lbracket::instance() {
  static cvariable_lbracket the_instance;
  return the_instance;
}
cvariable_rbracket& cvariable_rbracket::instance() {
  static cvariable_rbracket the_instance;
  return the_instance;
}
cvariable_lbrace& cvariable_lbrace::instance() {
  static cvariable_lbrace the_instance;
  return the_instance;
}
cvariable_rbrace& cvariable_rbrace::instance() {
  static cvariable_rbrace the_instance;
  return the_instance;
}
cvariable_langle& cvariable_langle::instance() {
  static cvariable_langle the_instance;
  return the_instance;
}
cvariable_rangle& cvariable_rangle::instance() {
  static cvariable_rangle the_instance;
  return the_instance;
}
cvariable_lfloor& cvariable_lfloor::instance() {
  static cvariable_lfloor the_instance;
  return the_instance;
}
cvariable_rfloor& cvariable_rfloor::instance() {
  static cvariable_rfloor the_instance;
  return the_instance;
}
cvariable_lceil& cvariable_lceil::instance() {
  static cvariable_lceil the_instance;
  return the_instance;
}
cvariable_rceil& cvariable_rceil::instance() {
  static cvariable_rceil the_instance;
  return the_instance;
}
cvariable_overbrace& cvariable_overbrace::instance() {
  static cvariable_overbrace the_instance;
  return the_instance;
}
cvariable_underbrace& cvariable_underbrace::instance() {
  static cvariable_underbrace the_instance;
  return the_instance;
}
cvariable_overbracket& cvariable_overbracket::instance() {
  static cvariable_overbracket the_instance;
  return the_instance;
}
cvariable_underbracket& cvariable_underbracket::instance() {
  static cvariable_underbracket the_instance;
  return the_instance;
}
cvariable_overparen& cvariable_overparen::instance() {
  static cvariable_overparen the_instance;
  return the_instance;
}
cvariable_underparen& cvariable_underparen::instance() {
  static cvariable_underparen the_instance;
  return the_instance;
}
cvariable_slash& cvariable_slash::instance() {
  static cvariable_slash the_instance;
  return the_instance;
}
cvariable_vertical_line& cvariable_vertical_line::instance() {
  static cvariable_vertical_line the_instance;
  return the_instance;
}
cvariable_horizontal_line& cvariable_horizontal_line::instance() {
  static cvariable_horizontal_line the_instance;
  return the_instance;
}
cvariable_vertical_double_line& cvariable_vertical_double_line::instance() {
  static cvariable_vertical_double_line the_instance;
  return the_instance;
}
cvariable_horizontal_double_line& cvariable_horizontal_double_line::instance() {
  static cvariable_horizontal_double_line the_instance;
  return the_instance;
}
cvariable_uparrow& cvariable_uparrow::instance() {
  static cvariable_uparrow the_instance;
  return the_instance;
}
cvariable_downarrow& cvariable_downarrow::instance() {
  static cvariable_downarrow the_instance;
  return the_instance;
}
cvariable_updownarrow& cvariable_updownarrow::instance() {
  static cvariable_updownarrow the_instance;
  return the_instance;
}
cvariable_leftarrow& cvariable_leftarrow::instance() {
  static cvariable_leftarrow the_instance;
  return the_instance;
}
cvariable_rightarrow& cvariable_rightarrow::instance() {
  static cvariable_rightarrow the_instance;
  return the_instance;
}
cvariable_leftrightarrow& cvariable_leftrightarrow::instance() {
  static cvariable_leftrightarrow the_instance;
  return the_instance;
}
cvariable_division& cvariable_division::instance() {
  static cvariable_division the_instance;
  return the_instance;
}
cvariable_lbbracket& cvariable_lbbracket::instance() {
  static cvariable_lbbracket the_instance;
  return the_instance;
}
cvariable_rbbracket& cvariable_rbbracket::instance() {
  static cvariable_rbbracket the_instance;
  return the_instance;
}
cvariable_rdivision& cvariable_rdivision::instance() {
  static cvariable_rdivision the_instance;
  return the_instance;
}
cvariable_backslash& cvariable_backslash::instance() {
  static cvariable_backslash the_instance;
  return the_instance;
}
cvariable_cross& cvariable_cross::instance() {
  static cvariable_cross the_instance;
  return the_instance;
}
cvariable_box& cvariable_box::instance() {
  static cvariable_box the_instance;
  return the_instance;
}
cvariable_lopenbracket& cvariable_lopenbracket::instance() {
  static cvariable_lopenbracket the_instance;
  return the_instance;
}
cvariable_ropenbracket& cvariable_ropenbracket::instance() {
  static cvariable_ropenbracket the_instance;
  return the_instance;
}
cvariable_overtilde& cvariable_overtilde::instance() {
  static cvariable_overtilde the_instance;
  return the_instance;
}
cvariable_overhat& cvariable_overhat::instance() {
  static cvariable_overhat the_instance;
  return the_instance;
}
cvariable_oint_arrow_r& cvariable_oint_arrow_r::instance() {
  static cvariable_oint_arrow_r the_instance;
  return the_instance;
}
cvariable_oint_arrow_l& cvariable_oint_arrow_l::instance() {
  static cvariable_oint_arrow_l the_instance;
  return the_instance;
}
cvariable_sright_lleft_arrows& cvariable_sright_lleft_arrows::instance() {
  static cvariable_sright_lleft_arrows the_instance;
  return the_instance;
}
cvariable_lright_sleft_arrows& cvariable_lright_sleft_arrows::instance() {
  static cvariable_lright_sleft_arrows the_instance;
  return the_instance;
}
cvariable_lright_lleft_arrows& cvariable_lright_lleft_arrows::instance() {
  static cvariable_lright_lleft_arrows the_instance;
  return the_instance;
}
cvariable_sright_lleft_harpoons& cvariable_sright_lleft_harpoons::instance() {
  static cvariable_sright_lleft_harpoons the_instance;
  return the_instance;
}
cvariable_lright_sleft_harpoons& cvariable_lright_sleft_harpoons::instance() {
  static cvariable_lright_sleft_harpoons the_instance;
  return the_instance;
}
cvariable_lright_lleft_harpoons& cvariable_lright_lleft_harpoons::instance() {
  static cvariable_lright_lleft_harpoons the_instance;
  return the_instance;
}
cvariable_left_harpoon_up& cvariable_left_harpoon_up::instance() {
  static cvariable_left_harpoon_up the_instance;
  return the_instance;
}
cvariable_left_harpoon_down& cvariable_left_harpoon_down::instance() {
  static cvariable_left_harpoon_down the_instance;
  return the_instance;
}
cvariable_right_harpoon_up& cvariable_right_harpoon_up::instance() {
  static cvariable_right_harpoon_up the_instance;
  return the_instance;
}
cvariable_right_harpoon_down& cvariable_right_harpoon_down::instance() {
  static cvariable_right_harpoon_down the_instance;
  return the_instance;
}
cvariable_angle_division& cvariable_angle_division::instance() {
  static cvariable_angle_division the_instance;
  return the_instance;
}
cvariable_angle_division_variable& cvariable_angle_division_variable::instance() {
  static cvariable_angle_division_variable the_instance;
  return the_instance;
}
cvariable_vertical_triple_line& cvariable_vertical_triple_line::instance() {
  static cvariable_vertical_triple_line the_instance;
  return the_instance;
}
cvariable_horizontal_triple_line& cvariable_horizontal_triple_line::instance() {
  static cvariable_horizontal_triple_line the_instance;
  return the_instance;
}
cvariable_horizontal_transparent_line& cvariable_horizontal_transparent_line::instance() {
  static cvariable_horizontal_transparent_line the_instance;
  return the_instance;
}
cvariable_rsqrt& cvariable_rsqrt::instance() {
  static cvariable_rsqrt the_instance;
  return the_instance;
}
cvariable_ulcorner& cvariable_ulcorner::instance() {
  static cvariable_ulcorner the_instance;
  return the_instance;
}
cvariable_urcorner& cvariable_urcorner::instance() {
  static cvariable_urcorner the_instance;
  return the_instance;
}
cvariable_llcorner& cvariable_llcorner::instance() {
  static cvariable_llcorner the_instance;
  return the_instance;
}
cvariable_lrcorner& cvariable_lrcorner::instance() {
  static cvariable_lrcorner the_instance;
  return the_instance;
}
cvariable_ullcorner& cvariable_ullcorner::instance() {
  static cvariable_ullcorner the_instance;
  return the_instance;
}
cvariable_ulrcorner& cvariable_ulrcorner::instance() {
  static cvariable_ulrcorner the_instance;
  return the_instance;
}
cvariable_unknown& cvariable_unknown::instance() {
  static cvariable_unknown the_instance;
  return the_instance;
}

ceqn_element* get_variable_element(int32_t id) {
  static ceqn_element* const table[71] = {
      &cvariable_sqrt::instance(),
      &cvariable_integral::instance(),
      &cvariable_ointegral::instance(),
      &cvariable_lparen::instance(),
      &cvariable_rparen::instance(),
      &cvariable_lbracket::instance(),
      &cvariable_rbracket::instance(),
      &cvariable_lbrace::instance(),
      &cvariable_rbrace::instance(),
      &cvariable_langle::instance(),
      &cvariable_rangle::instance(),
      &cvariable_lfloor::instance(),
      &cvariable_rfloor::instance(),
      &cvariable_lceil::instance(),
      &cvariable_rceil::instance(),
      &cvariable_overbrace::instance(),
      &cvariable_underbrace::instance(),
      &cvariable_overbracket::instance(),
      &cvariable_underbracket::instance(),
      &cvariable_overparen::instance(),
      &cvariable_underparen::instance(),
      &cvariable_slash::instance(),
      &cvariable_vertical_line::instance(),
      &cvariable_horizontal_line::instance(),
      &cvariable_vertical_double_line::instance(),
      &cvariable_horizontal_double_line::instance(),
      &cvariable_uparrow::instance(),
      &cvariable_downarrow::instance(),
      &cvariable_updownarrow::instance(),
      &cvariable_leftarrow::instance(),
      &cvariable_rightarrow::instance(),
      &cvariable_leftrightarrow::instance(),
      &cvariable_division::instance(),
      &cvariable_lbbracket::instance(),
      &cvariable_rbbracket::instance(),
      &cvariable_rdivision::instance(),
      &cvariable_backslash::instance(),
      &cvariable_cross::instance(),
      &cvariable_box::instance(),
      &cvariable_lopenbracket::instance(),
      &cvariable_ropenbracket::instance(),
      &cvariable_overtilde::instance(),
      &cvariable_overhat::instance(),
      &cvariable_oint_arrow_r::instance(),
      &cvariable_oint_arrow_l::instance(),
      &cvariable_sright_lleft_arrows::instance(),
      &cvariable_lright_sleft_arrows::instance(),
      &cvariable_lright_lleft_arrows::instance(),
      &cvariable_sright_lleft_harpoons::instance(),
      &cvariable_lright_sleft_harpoons::instance(),
      &cvariable_lright_lleft_harpoons::instance(),
      &cvariable_left_harpoon_up::instance(),
      &cvariable_left_harpoon_down::instance(),
      &cvariable_right_harpoon_up::instance(),
      &cvariable_right_harpoon_down::instance(),
      &cvariable_angle_division::instance(),
      &cvariable_angle_division_variable::instance(),
      &cvariable_vertical_triple_line::instance(),
      &cvariable_horizontal_triple_line::instance(),
      &cvariable_horizontal_transparent_line::instance(),
      &cvariable_horizontal_double_line::instance(),
      &cvariable_horizontal_double_line::instance(),
      &cvariable_rsqrt::instance(),
      &cvariable_ulcorner::instance(),
      &cvariable_urcorner::instance(),
      &cvariable_llcorner::instance(),
      &cvariable_lrcorner::instance(),
      &cvariable_ullcorner::instance(),
      &cvariable_ulrcorner::instance(),
      &cvariable_ulcorner::instance(),
      &cvariable_unknown::instance(),
  };
  return id >= 0 && id < 71 ? table[id] : table[70];
}
