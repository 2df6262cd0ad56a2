/*
 * Hands out one shared element object per stretchy symbol and makes new formula nodes for those
 * symbols. Each class pairs an instance() that returns its single object with a create() that
 * returns a fresh node at each call; the node is tied to its symbol by its variable id, not by a
 * pointer to the object. Most factories hand their id to create_by_id, which picks the info record
 * from the symbol's family in the kind table. The integral factories then put a sign count in the
 * node's code, and the box factory builds its node and style record itself. The ids chosen here
 * later steer how a node is written, drawn and sized by the arrow templates.
 */
#include "layout/symbols/variables.h"

#include "core/ceq.h"

cvariable_sqrt& cvariable_sqrt::instance() {
  // A function-local static is built on the first call, so instance() also works when called from
  // a static initializer in another source file, whatever the order in which those run. The same
  // address comes back for the rest of the run, so callers may keep the reference. Every
  // instance() below works this way.
  static cvariable_sqrt the_instance;
  return the_instance;
}
// create_by_id gives the node code 0 and the info record its family needs, or none, so a factory
// that needs no other value has nothing to add. It sets no size level either; read_with_args
// assigns that afterwards for nodes read from text.
ceq* cvariable_sqrt::create() { return create_by_id(kVariableSqrt); }
cvariable_integral& cvariable_integral::instance() {
  static cvariable_integral the_instance;
  return the_instance;
}
ceq* cvariable_integral::create(int32_t count) {
  ceq* n = create_by_id(kVariableIntegral);
  // Must follow create_by_id, which gives a node of the integral family the code 1; the count
  // replaces it. The count is stored as given, while read_with_args limits it to 1 through
  // cinfo_largeop::kMaxSigns, so pass a value in that range if it is to survive a round trip. With
  // count 2, write puts ",2" after the id.
  n->code = count;
  return n;
}
cvariable_ointegral& cvariable_ointegral::instance() {
  static cvariable_ointegral the_instance;
  return the_instance;
}
ceq* cvariable_ointegral::create(int32_t count) {
  ceq* n = create_by_id(kVariableOintegral);
  // The sign count sits in code, as for the plain integral, because write prints code for the
  // whole integral family.
  n->code = count;
  return n;
}
cvariable_lparen& cvariable_lparen::instance() {
  static cvariable_lparen the_instance;
  return the_instance;
}
// Makes one fence and links it to no partner; a closing fence is a separate node from its own
// factory. Ids whose row is a glyph fence, brace or corner get a cinfo_stretch record from
// create_by_id, so a change of family in the kind table also changes what these nodes carry.
ceq* cvariable_lparen::create() { return create_by_id(kVariableLparen); }
cvariable_rparen& cvariable_rparen::instance() {
  static cvariable_rparen the_instance;
  return the_instance;
}
ceq* cvariable_rparen::create() { return create_by_id(kVariableRparen); }
cvariable_lbracket& cvariable_lbracket::instance() {
  static cvariable_lbracket the_instance;
  return the_instance;
}
ceq* cvariable_lbracket::create() { return create_by_id(kVariableLbracket); }
cvariable_rbracket& cvariable_rbracket::instance() {
  static cvariable_rbracket the_instance;
  return the_instance;
}
ceq* cvariable_rbracket::create() { return create_by_id(kVariableRbracket); }
cvariable_lbrace& cvariable_lbrace::instance() {
  static cvariable_lbrace the_instance;
  return the_instance;
}
ceq* cvariable_lbrace::create() { return create_by_id(kVariableLbrace); }
cvariable_rbrace& cvariable_rbrace::instance() {
  static cvariable_rbrace the_instance;
  return the_instance;
}
ceq* cvariable_rbrace::create() { return create_by_id(kVariableRbrace); }
cvariable_langle& cvariable_langle::instance() {
  static cvariable_langle the_instance;
  return the_instance;
}
ceq* cvariable_langle::create() { return create_by_id(kVariableLangle); }
cvariable_rangle& cvariable_rangle::instance() {
  static cvariable_rangle the_instance;
  return the_instance;
}
ceq* cvariable_rangle::create() { return create_by_id(kVariableRangle); }
cvariable_lfloor& cvariable_lfloor::instance() {
  static cvariable_lfloor the_instance;
  return the_instance;
}
ceq* cvariable_lfloor::create() { return create_by_id(kVariableLfloor); }
cvariable_rfloor& cvariable_rfloor::instance() {
  static cvariable_rfloor the_instance;
  return the_instance;
}
ceq* cvariable_rfloor::create() { return create_by_id(kVariableRfloor); }
cvariable_lceil& cvariable_lceil::instance() {
  static cvariable_lceil the_instance;
  return the_instance;
}
ceq* cvariable_lceil::create() { return create_by_id(kVariableLceil); }
cvariable_rceil& cvariable_rceil::instance() {
  static cvariable_rceil the_instance;
  return the_instance;
}
ceq* cvariable_rceil::create() { return create_by_id(kVariableRceil); }
cvariable_overbrace& cvariable_overbrace::instance() {
  static cvariable_overbrace the_instance;
  return the_instance;
}
ceq* cvariable_overbrace::create() { return create_by_id(kVariableOverbrace); }
cvariable_underbrace& cvariable_underbrace::instance() {
  static cvariable_underbrace the_instance;
  return the_instance;
}
ceq* cvariable_underbrace::create() { return create_by_id(kVariableUnderbrace); }
cvariable_overbracket& cvariable_overbracket::instance() {
  static cvariable_overbracket the_instance;
  return the_instance;
}
ceq* cvariable_overbracket::create() { return create_by_id(kVariableOverbracket); }
cvariable_underbracket& cvariable_underbracket::instance() {
  static cvariable_underbracket the_instance;
  return the_instance;
}
ceq* cvariable_underbracket::create() { return create_by_id(kVariableUnderbracket); }
cvariable_overparen& cvariable_overparen::instance() {
  static cvariable_overparen the_instance;
  return the_instance;
}
ceq* cvariable_overparen::create() { return create_by_id(kVariableOverparen); }
cvariable_underparen& cvariable_underparen::instance() {
  static cvariable_underparen the_instance;
  return the_instance;
}
ceq* cvariable_underparen::create() { return create_by_id(kVariableUnderparen); }
cvariable_slash& cvariable_slash::instance() {
  static cvariable_slash the_instance;
  return the_instance;
}
ceq* cvariable_slash::create() { return create_by_id(kVariableSlash); }
cvariable_vertical_line& cvariable_vertical_line::instance() {
  static cvariable_vertical_line the_instance;
  return the_instance;
}
ceq* cvariable_vertical_line::create() { return create_by_id(kVariableVerticalLine); }
cvariable_horizontal_line& cvariable_horizontal_line::instance() {
  static cvariable_horizontal_line the_instance;
  return the_instance;
}
ceq* cvariable_horizontal_line::create() { return create_by_id(kVariableHorizontalLine); }
cvariable_vertical_double_line& cvariable_vertical_double_line::instance() {
  static cvariable_vertical_double_line the_instance;
  return the_instance;
}
ceq* cvariable_vertical_double_line::create() { return create_by_id(kVariableVerticalDoubleLine); }
cvariable_horizontal_double_line& cvariable_horizontal_double_line::instance() {
  static cvariable_horizontal_double_line the_instance;
  return the_instance;
}
ceq* cvariable_horizontal_double_line::create() { return create_by_id(kVariableHorizontalDoubleLine); }
cvariable_uparrow& cvariable_uparrow::instance() {
  static cvariable_uparrow the_instance;
  return the_instance;
}
// The over, centre and under arrow layouts do not list this id among those they stretch or lean,
// so there they clear its size and centre it without giving it a length.
ceq* cvariable_uparrow::create() { return create_by_id(kVariableUparrow); }
cvariable_downarrow& cvariable_downarrow::instance() {
  static cvariable_downarrow the_instance;
  return the_instance;
}
ceq* cvariable_downarrow::create() { return create_by_id(kVariableDownarrow); }
cvariable_updownarrow& cvariable_updownarrow::instance() {
  static cvariable_updownarrow the_instance;
  return the_instance;
}
ceq* cvariable_updownarrow::create() { return create_by_id(kVariableUpdownarrow); }
cvariable_leftarrow& cvariable_leftarrow::instance() {
  static cvariable_leftarrow the_instance;
  return the_instance;
}
// Over, through or under content, this arrow is lengthened by the head overhang on the left and
// the tail overhang on the right. For content 100 wide with overhangs 10 and 4 the length is 114;
// centring puts the content at 7, and the lean of (10 - 4) / 2 = 3 moves it to 10, leaving 10 at
// the head and 4 at the tail.
ceq* cvariable_leftarrow::create() { return create_by_id(kVariableLeftarrow); }
cvariable_rightarrow& cvariable_rightarrow::instance() {
  static cvariable_rightarrow the_instance;
  return the_instance;
}
// The mirror case: with the same 114 length the content goes from 7 back to 4, so the 10 units of
// head overhang lie on the right.
ceq* cvariable_rightarrow::create() { return create_by_id(kVariableRightarrow); }
cvariable_leftrightarrow& cvariable_leftrightarrow::instance() {
  static cvariable_leftrightarrow the_instance;
  return the_instance;
}
// With a head at each end, the head overhang counts twice and the tail overhang is ignored:
// content 100 wide with a head overhang of 10 gives 120. The arrow stays centred, since the
// layouts skip the lean for this id.
ceq* cvariable_leftrightarrow::create() { return create_by_id(kVariableLeftrightarrow); }
cvariable_division& cvariable_division::instance() {
  static cvariable_division the_instance;
  return the_instance;
}
ceq* cvariable_division::create() { return create_by_id(kVariableDivision); }
cvariable_lbbracket& cvariable_lbbracket::instance() {
  static cvariable_lbbracket the_instance;
  return the_instance;
}
ceq* cvariable_lbbracket::create() { return create_by_id(kVariableLbbracket); }
cvariable_rbbracket& cvariable_rbbracket::instance() {
  static cvariable_rbbracket the_instance;
  return the_instance;
}
ceq* cvariable_rbbracket::create() { return create_by_id(kVariableRbbracket); }
cvariable_rdivision& cvariable_rdivision::instance() {
  static cvariable_rdivision the_instance;
  return the_instance;
}
ceq* cvariable_rdivision::create() { return create_by_id(kVariableRdivision); }
cvariable_backslash& cvariable_backslash::instance() {
  static cvariable_backslash the_instance;
  return the_instance;
}
ceq* cvariable_backslash::create() { return create_by_id(kVariableBackslash); }
cvariable_cross& cvariable_cross::instance() {
  static cvariable_cross the_instance;
  return the_instance;
}
ceq* cvariable_cross::create() { return create_by_id(kVariableCross); }
cvariable_box& cvariable_box::instance() {
  static cvariable_box the_instance;
  return the_instance;
}
ceq* cvariable_box::create(int32_t frame_style) {
  // Built directly rather than through create_by_id, which would already attach a style record
  // with frame style 0. The sign count field, code, stays 0 because a box has no use for it.
  ceq* n = new_ceq(kNodeVariable, kVariableBox, 0);
  // The style lives in the info record, not in code: write takes it from there and prints 0 if the
  // record is absent. It is stored as given, whereas read_with_args limits it to 0 through
  // cinfo_boxstyle::kMaxStyle.
  n->info = new cinfo_boxstyle(frame_style);
  return n;
}
cvariable_lopenbracket& cvariable_lopenbracket::instance() {
  static cvariable_lopenbracket the_instance;
  return the_instance;
}
ceq* cvariable_lopenbracket::create() { return create_by_id(kVariableLopenbracket); }
cvariable_ropenbracket& cvariable_ropenbracket::instance() {
  static cvariable_ropenbracket the_instance;
  return the_instance;
}
ceq* cvariable_ropenbracket::create() { return create_by_id(kVariableRopenbracket); }
cvariable_overtilde& cvariable_overtilde::instance() {
  static cvariable_overtilde the_instance;
  return the_instance;
}
ceq* cvariable_overtilde::create() { return create_by_id(kVariableOvertilde); }
cvariable_overhat& cvariable_overhat::instance() {
  static cvariable_overhat the_instance;
  return the_instance;
}
ceq* cvariable_overhat::create() { return create_by_id(kVariableOverhat); }
cvariable_oint_arrow_r& cvariable_oint_arrow_r::instance() {
  static cvariable_oint_arrow_r the_instance;
  return the_instance;
}
ceq* cvariable_oint_arrow_r::create(int32_t count) {
  ceq* n = create_by_id(kVariableOintArrowR);
  // Replaces the default code after creation, by the same rule as the other integral factories: no
  // limit is applied here.
  n->code = count;
  return n;
}
cvariable_oint_arrow_l& cvariable_oint_arrow_l::instance() {
  static cvariable_oint_arrow_l the_instance;
  return the_instance;
}
ceq* cvariable_oint_arrow_l::create(int32_t count) {
  ceq* n = create_by_id(kVariableOintArrowL);
  n->code = count;
  return n;
}
cvariable_sright_lleft_arrows& cvariable_sright_lleft_arrows::instance() {
  static cvariable_sright_lleft_arrows the_instance;
  return the_instance;
}
// This id is the lower bound of the range that long_arrow tests with >= and <=. The paired arrows
// and harpoons must therefore keep consecutive places in the id numbering, or the long-arrow
// templates would leave some of them without a length.
ceq* cvariable_sright_lleft_arrows::create() { return create_by_id(kVariableSrightLleftArrows); }
cvariable_lright_sleft_arrows& cvariable_lright_sleft_arrows::instance() {
  static cvariable_lright_sleft_arrows the_instance;
  return the_instance;
}
ceq* cvariable_lright_sleft_arrows::create() { return create_by_id(kVariableLrightSleftArrows); }
cvariable_lright_lleft_arrows& cvariable_lright_lleft_arrows::instance() {
  static cvariable_lright_lleft_arrows the_instance;
  return the_instance;
}
ceq* cvariable_lright_lleft_arrows::create() { return create_by_id(kVariableLrightLleftArrows); }
cvariable_sright_lleft_harpoons& cvariable_sright_lleft_harpoons::instance() {
  static cvariable_sright_lleft_harpoons the_instance;
  return the_instance;
}
ceq* cvariable_sright_lleft_harpoons::create() { return create_by_id(kVariableSrightLleftHarpoons); }
cvariable_lright_sleft_harpoons& cvariable_lright_sleft_harpoons::instance() {
  static cvariable_lright_sleft_harpoons the_instance;
  return the_instance;
}
ceq* cvariable_lright_sleft_harpoons::create() { return create_by_id(kVariableLrightSleftHarpoons); }
cvariable_lright_lleft_harpoons& cvariable_lright_lleft_harpoons::instance() {
  static cvariable_lright_lleft_harpoons the_instance;
  return the_instance;
}
// Upper bound of the range stretched when a long arrow has labels both above and below. A pair
// with an id beyond this one would not be sized there.
ceq* cvariable_lright_lleft_harpoons::create() { return create_by_id(kVariableLrightLleftHarpoons); }
cvariable_left_harpoon_up& cvariable_left_harpoon_up::instance() {
  static cvariable_left_harpoon_up the_instance;
  return the_instance;
}
// Stretched over or through content, where it leans left like the left arrow, but not under
// content; the under layout lists the downward harpoon instead.
ceq* cvariable_left_harpoon_up::create() { return create_by_id(kVariableLeftHarpoonUp); }
cvariable_left_harpoon_down& cvariable_left_harpoon_down::instance() {
  static cvariable_left_harpoon_down the_instance;
  return the_instance;
}
// The counterpart for arrows under content: layout_underarrow stretches and leans this id, while
// the over and centre layouts only centre it.
ceq* cvariable_left_harpoon_down::create() { return create_by_id(kVariableLeftHarpoonDown); }
cvariable_right_harpoon_up& cvariable_right_harpoon_up::instance() {
  static cvariable_right_harpoon_up the_instance;
  return the_instance;
}
// Follows the right arrow's lean in the over and centre layouts.
ceq* cvariable_right_harpoon_up::create() { return create_by_id(kVariableRightHarpoonUp); }
cvariable_right_harpoon_down& cvariable_right_harpoon_down::instance() {
  static cvariable_right_harpoon_down the_instance;
  return the_instance;
}
// Upper bound of the wider range used for a long arrow with a single label, which takes in the
// single harpoons too. With two labels they fall outside the range and are not stretched.
ceq* cvariable_right_harpoon_down::create() { return create_by_id(kVariableRightHarpoonDown); }
cvariable_angle_division& cvariable_angle_division::instance() {
  static cvariable_angle_division the_instance;
  return the_instance;
}
ceq* cvariable_angle_division::create() { return create_by_id(kVariableAngleDivision); }
cvariable_angle_division_variable& cvariable_angle_division_variable::instance() {
  static cvariable_angle_division_variable the_instance;
  return the_instance;
}
// Keeps an id of its own, apart from kVariableAngleDivision, so the written text tells the two
// symbols apart.
ceq* cvariable_angle_division_variable::create() { return create_by_id(kVariableAngleDivisionVariable); }
cvariable_vertical_triple_line& cvariable_vertical_triple_line::instance() {
  static cvariable_vertical_triple_line the_instance;
  return the_instance;
}
ceq* cvariable_vertical_triple_line::create() { return create_by_id(kVariableVerticalTripleLine); }
cvariable_horizontal_triple_line& cvariable_horizontal_triple_line::instance() {
  static cvariable_horizontal_triple_line the_instance;
  return the_instance;
}
ceq* cvariable_horizontal_triple_line::create() { return create_by_id(kVariableHorizontalTripleLine); }
cvariable_horizontal_transparent_line& cvariable_horizontal_transparent_line::instance() {
  static cvariable_horizontal_transparent_line the_instance;
  return the_instance;
}
ceq* cvariable_horizontal_transparent_line::create() { return create_by_id(kVariableHorizontalTransparentLine); }
cvariable_rsqrt& cvariable_rsqrt::instance() {
  static cvariable_rsqrt the_instance;
  return the_instance;
}
ceq* cvariable_rsqrt::create() { return create_by_id(kVariableRsqrt); }
cvariable_ulcorner& cvariable_ulcorner::instance() {
  static cvariable_ulcorner the_instance;
  return the_instance;
}
ceq* cvariable_ulcorner::create() { return create_by_id(kVariableUlcorner); }
cvariable_urcorner& cvariable_urcorner::instance() {
  static cvariable_urcorner the_instance;
  return the_instance;
}
ceq* cvariable_urcorner::create() { return create_by_id(kVariableUrcorner); }
cvariable_llcorner& cvariable_llcorner::instance() {
  static cvariable_llcorner the_instance;
  return the_instance;
}
ceq* cvariable_llcorner::create() { return create_by_id(kVariableLlcorner); }
cvariable_lrcorner& cvariable_lrcorner::instance() {
  static cvariable_lrcorner the_instance;
  return the_instance;
}
ceq* cvariable_lrcorner::create() { return create_by_id(kVariableLrcorner); }
cvariable_ullcorner& cvariable_ullcorner::instance() {
  static cvariable_ullcorner the_instance;
  return the_instance;
}
ceq* cvariable_ullcorner::create() { return create_by_id(kVariableUllcorner); }
cvariable_ulrcorner& cvariable_ulrcorner::instance() {
  static cvariable_ulrcorner the_instance;
  return the_instance;
}
ceq* cvariable_ulrcorner::create() { return create_by_id(kVariableUlrcorner); }
cvariable_unknown& cvariable_unknown::instance() {
  static cvariable_unknown the_instance;
  return the_instance;
}
// The id a node gets when create_by_id is given a negative id or one past the last stored. Such a
// node holds -1, which write replaces by the table entry 70, giving "(70)"; reading 70 back leads
// to -1 again.
ceq* cvariable_unknown::create() { return create_by_id(kVariableUnknownId); }
