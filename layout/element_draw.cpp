// Drawing of the element kinds.
#include "core/ceq.h"
#include "core/ceqn.h"
#include "layout/elements.h"

void celem_box::draw(qv::Canvas*, ceqn_draw*, ceqn_editor*, ceq*) {}
void celem_box::draw_background(qv::Canvas*, ceqn_draw*, ceqn*, ceq*) {}
void celem_multibox::draw(qv::Canvas*, ceqn_draw*, ceqn_editor*, ceq*) {}
void celem_char::draw(qv::Canvas*, ceqn_draw*, ceqn_editor*, ceq*) {}
void celem_accent::draw(qv::Canvas*, ceqn_draw*, ceqn_editor*, ceq*) {}
void celem_largeop::draw(qv::Canvas*, ceqn_draw*, ceqn_editor*, ceq*) {}
void celem_widesymbol::draw(qv::Canvas*, ceqn_draw*, ceqn_editor*, ceq*) {}
void celem_integral::draw(qv::Canvas*, ceqn_draw*, ceqn_editor*, ceq*) {}
void celem_mathstrut::draw(qv::Canvas*, ceqn_draw*, ceqn_editor*, ceq*) {}
void celem_align::draw(qv::Canvas*, ceqn_draw*, ceqn_editor*, ceq*) {}
void celem_space::draw(qv::Canvas*, ceqn_draw*, ceqn_editor*, ceq*) {}
void celem_hfill::draw(qv::Canvas*, ceqn_draw*, ceqn_editor*, ceq*) {}
void celem_mathstrut_ascent::draw(qv::Canvas*, ceqn_draw*, ceqn_editor*, ceq*) {}
void celem_mathstrut_descent::draw(qv::Canvas*, ceqn_draw*, ceqn_editor*, ceq*) {}
void celem_mathstrut_h::draw(qv::Canvas*, ceqn_draw*, ceqn_editor*, ceq*) {}
