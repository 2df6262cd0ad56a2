// The stretchy-symbol kinds, one stateless singleton each, found through
// the variable table by variable id (ids 60 and 61 share the singleton of
// 25, 69 that of 63; 70 is the unknown symbol, whose nodes carry the id -1).
#pragma once

#include "core/element.h"

#include <cstdint>

class cvariable_base : public ceqn_element {
 public:
  // A node of the id given first in the list, at `level`; the box frame and
  // the integral signs take their frame style or sign count second.
  ceq* read_with_args(ceqn_import_mgr* reader, const ceqn_arglist& args, int32_t level) override;
  // "(" id ")", with the sign count or frame style for those kinds.
  ceq* write(ceqn* doc, mystring& out, ceq* node) override;
  // A node of kind 7 with the id, with the info record its kind carries
  // (integrals get one sign, the box frame style 0).
  static ceq* create_by_id(int32_t variable_id);
  // Paints the symbol by its variable id (layout/symbols/stretch.h); an id
  // without an entry paints as the unknown symbol.
  void draw(qv::Canvas* dc, ceqn_draw* drawer, ceqn_editor_state* editor, ceq* node) override;
};

// Variable id 0.
class cvariable_sqrt : public cvariable_base {
 public:
  static cvariable_sqrt& instance();
  static ceq* create();
};

// Variable id 1.
class cvariable_integral : public cvariable_base {
 public:
  static cvariable_integral& instance();
  // A sign of `count` signs side by side.
  static ceq* create(int32_t count);
};

// Variable id 2.
class cvariable_ointegral : public cvariable_base {
 public:
  static cvariable_ointegral& instance();
  // A sign of `count` signs side by side.
  static ceq* create(int32_t count);
};

// Variable id 3.
class cvariable_lparen : public cvariable_base {
 public:
  static cvariable_lparen& instance();
  static ceq* create();
};

// Variable id 4.
class cvariable_rparen : public cvariable_base {
 public:
  static cvariable_rparen& instance();
  static ceq* create();
};

// Variable id 5.
class cvariable_lbracket : public cvariable_base {
 public:
  static cvariable_lbracket& instance();
  static ceq* create();
};

// Variable id 6.
class cvariable_rbracket : public cvariable_base {
 public:
  static cvariable_rbracket& instance();
  static ceq* create();
};

// Variable id 7.
class cvariable_lbrace : public cvariable_base {
 public:
  static cvariable_lbrace& instance();
  static ceq* create();
};

// Variable id 8.
class cvariable_rbrace : public cvariable_base {
 public:
  static cvariable_rbrace& instance();
  static ceq* create();
};

// Variable id 9.
class cvariable_langle : public cvariable_base {
 public:
  static cvariable_langle& instance();
  static ceq* create();
};

// Variable id 10.
class cvariable_rangle : public cvariable_base {
 public:
  static cvariable_rangle& instance();
  static ceq* create();
};

// Variable id 11.
class cvariable_lfloor : public cvariable_base {
 public:
  static cvariable_lfloor& instance();
  static ceq* create();
};

// Variable id 12.
class cvariable_rfloor : public cvariable_base {
 public:
  static cvariable_rfloor& instance();
  static ceq* create();
};

// Variable id 13.
class cvariable_lceil : public cvariable_base {
 public:
  static cvariable_lceil& instance();
  static ceq* create();
};

// Variable id 14.
class cvariable_rceil : public cvariable_base {
 public:
  static cvariable_rceil& instance();
  static ceq* create();
};

// Variable id 15.
class cvariable_overbrace : public cvariable_base {
 public:
  static cvariable_overbrace& instance();
  static ceq* create();
};

// Variable id 16.
class cvariable_underbrace : public cvariable_base {
 public:
  static cvariable_underbrace& instance();
  static ceq* create();
};

// Variable id 17.
class cvariable_overbracket : public cvariable_base {
 public:
  static cvariable_overbracket& instance();
  static ceq* create();
};

// Variable id 18.
class cvariable_underbracket : public cvariable_base {
 public:
  static cvariable_underbracket& instance();
  static ceq* create();
};

// Variable id 19.
class cvariable_overparen : public cvariable_base {
 public:
  static cvariable_overparen& instance();
  static ceq* create();
};

// Variable id 20.
class cvariable_underparen : public cvariable_base {
 public:
  static cvariable_underparen& instance();
  static ceq* create();
};

// Variable id 21.
class cvariable_slash : public cvariable_base {
 public:
  static cvariable_slash& instance();
  static ceq* create();
};

// Variable id 22.
class cvariable_vertical_line : public cvariable_base {
 public:
  static cvariable_vertical_line& instance();
  static ceq* create();
};

// Variable id 23.
class cvariable_horizontal_line : public cvariable_base {
 public:
  static cvariable_horizontal_line& instance();
  static ceq* create();
};

// Variable id 24.
class cvariable_vertical_double_line : public cvariable_base {
 public:
  static cvariable_vertical_double_line& instance();
  static ceq* create();
};

// Variable id 25, 60, 61.
class cvariable_horizontal_double_line : public cvariable_base {
 public:
  static cvariable_horizontal_double_line& instance();
  static ceq* create();
};

// Variable id 26.
class cvariable_uparrow : public cvariable_base {
 public:
  static cvariable_uparrow& instance();
  static ceq* create();
};

// Variable id 27.
class cvariable_downarrow : public cvariable_base {
 public:
  static cvariable_downarrow& instance();
  static ceq* create();
};

// Variable id 28.
class cvariable_updownarrow : public cvariable_base {
 public:
  static cvariable_updownarrow& instance();
  static ceq* create();
};

// Variable id 29.
class cvariable_leftarrow : public cvariable_base {
 public:
  static cvariable_leftarrow& instance();
  static ceq* create();
};

// Variable id 30.
class cvariable_rightarrow : public cvariable_base {
 public:
  static cvariable_rightarrow& instance();
  static ceq* create();
};

// Variable id 31.
class cvariable_leftrightarrow : public cvariable_base {
 public:
  static cvariable_leftrightarrow& instance();
  static ceq* create();
};

// Variable id 32.
class cvariable_division : public cvariable_base {
 public:
  static cvariable_division& instance();
  static ceq* create();
};

// Variable id 33.
class cvariable_lbbracket : public cvariable_base {
 public:
  static cvariable_lbbracket& instance();
  static ceq* create();
};

// Variable id 34.
class cvariable_rbbracket : public cvariable_base {
 public:
  static cvariable_rbbracket& instance();
  static ceq* create();
};

// Variable id 35.
class cvariable_rdivision : public cvariable_base {
 public:
  static cvariable_rdivision& instance();
  static ceq* create();
};

// Variable id 36.
class cvariable_backslash : public cvariable_base {
 public:
  static cvariable_backslash& instance();
  static ceq* create();
};

// Variable id 37.
class cvariable_cross : public cvariable_base {
 public:
  static cvariable_cross& instance();
  static ceq* create();
};

// Variable id 38.
class cvariable_box : public cvariable_base {
 public:
  static cvariable_box& instance();
  static ceq* create(int32_t frame_style);
};

// Variable id 39.
class cvariable_lopenbracket : public cvariable_base {
 public:
  static cvariable_lopenbracket& instance();
  static ceq* create();
};

// Variable id 40.
class cvariable_ropenbracket : public cvariable_base {
 public:
  static cvariable_ropenbracket& instance();
  static ceq* create();
};

// Variable id 41.
class cvariable_overtilde : public cvariable_base {
 public:
  static cvariable_overtilde& instance();
  static ceq* create();
};

// Variable id 42.
class cvariable_overhat : public cvariable_base {
 public:
  static cvariable_overhat& instance();
  static ceq* create();
};

// Variable id 43.
class cvariable_oint_arrow_r : public cvariable_base {
 public:
  static cvariable_oint_arrow_r& instance();
  // A sign of `count` signs side by side.
  static ceq* create(int32_t count);
};

// Variable id 44.
class cvariable_oint_arrow_l : public cvariable_base {
 public:
  static cvariable_oint_arrow_l& instance();
  // A sign of `count` signs side by side.
  static ceq* create(int32_t count);
};

// Variable id 45.
class cvariable_sright_lleft_arrows : public cvariable_base {
 public:
  static cvariable_sright_lleft_arrows& instance();
  static ceq* create();
};

// Variable id 46.
class cvariable_lright_sleft_arrows : public cvariable_base {
 public:
  static cvariable_lright_sleft_arrows& instance();
  static ceq* create();
};

// Variable id 47.
class cvariable_lright_lleft_arrows : public cvariable_base {
 public:
  static cvariable_lright_lleft_arrows& instance();
  static ceq* create();
};

// Variable id 48.
class cvariable_sright_lleft_harpoons : public cvariable_base {
 public:
  static cvariable_sright_lleft_harpoons& instance();
  static ceq* create();
};

// Variable id 49.
class cvariable_lright_sleft_harpoons : public cvariable_base {
 public:
  static cvariable_lright_sleft_harpoons& instance();
  static ceq* create();
};

// Variable id 50.
class cvariable_lright_lleft_harpoons : public cvariable_base {
 public:
  static cvariable_lright_lleft_harpoons& instance();
  static ceq* create();
};

// Variable id 51.
class cvariable_left_harpoon_up : public cvariable_base {
 public:
  static cvariable_left_harpoon_up& instance();
  static ceq* create();
};

// Variable id 52.
class cvariable_left_harpoon_down : public cvariable_base {
 public:
  static cvariable_left_harpoon_down& instance();
  static ceq* create();
};

// Variable id 53.
class cvariable_right_harpoon_up : public cvariable_base {
 public:
  static cvariable_right_harpoon_up& instance();
  static ceq* create();
};

// Variable id 54.
class cvariable_right_harpoon_down : public cvariable_base {
 public:
  static cvariable_right_harpoon_down& instance();
  static ceq* create();
};

// Variable id 55.
class cvariable_angle_division : public cvariable_base {
 public:
  static cvariable_angle_division& instance();
  static ceq* create();
};

// Variable id 56.
class cvariable_angle_division_variable : public cvariable_base {
 public:
  static cvariable_angle_division_variable& instance();
  static ceq* create();
};

// Variable id 57.
class cvariable_vertical_triple_line : public cvariable_base {
 public:
  static cvariable_vertical_triple_line& instance();
  static ceq* create();
};

// Variable id 58.
class cvariable_horizontal_triple_line : public cvariable_base {
 public:
  static cvariable_horizontal_triple_line& instance();
  static ceq* create();
};

// Variable id 59.
class cvariable_horizontal_transparent_line : public cvariable_base {
 public:
  static cvariable_horizontal_transparent_line& instance();
  static ceq* create();
};

// Variable id 62.
class cvariable_rsqrt : public cvariable_base {
 public:
  static cvariable_rsqrt& instance();
  static ceq* create();
};

// Variable id 63, 69.
class cvariable_ulcorner : public cvariable_base {
 public:
  static cvariable_ulcorner& instance();
  static ceq* create();
};

// Variable id 64.
class cvariable_urcorner : public cvariable_base {
 public:
  static cvariable_urcorner& instance();
  static ceq* create();
};

// Variable id 65.
class cvariable_llcorner : public cvariable_base {
 public:
  static cvariable_llcorner& instance();
  static ceq* create();
};

// Variable id 66.
class cvariable_lrcorner : public cvariable_base {
 public:
  static cvariable_lrcorner& instance();
  static ceq* create();
};

// Variable id 67.
class cvariable_ullcorner : public cvariable_base {
 public:
  static cvariable_ullcorner& instance();
  static ceq* create();
};

// Variable id 68.
class cvariable_ulrcorner : public cvariable_base {
 public:
  static cvariable_ulrcorner& instance();
  static ceq* create();
};

// Variable id 70.
class cvariable_unknown : public cvariable_base {
 public:
  static cvariable_unknown& instance();
  static ceq* create();
};
