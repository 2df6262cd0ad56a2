// Registers the element kinds, one singleton per node kind other than
// templates and stretchy symbols, before main runs (the look-up lives in
// core/element.h).
#include "core/ceq.h"
#include "core/element.h"
#include "layout/elements.h"

namespace {
const bool registered = [] {
  register_kind_element(kNodeBox, &celem_box::instance());
  register_kind_element(kNodeMultibox, &celem_multibox::instance());
  register_kind_element(kNodeRowbox, &celem_rowbox::instance());
  register_kind_element(kNodeChar, &celem_char::instance());
  register_kind_element(kNodeAccent, &celem_accent::instance());
  register_kind_element(kNodeLargeop, &celem_largeop::instance());
  register_kind_element(kNodeWidesymbol, &celem_widesymbol::instance());
  register_kind_element(kNodeIntegral, &celem_integral::instance());
  register_kind_element(kNodeMathstrut, &celem_mathstrut::instance());
  register_kind_element(kNodeVphantom, &celem_vphantom::instance());
  register_kind_element(kNodeHphantom, &celem_hphantom::instance());
  register_kind_element(kNodeAlign, &celem_align::instance());
  register_kind_element(kNodeTab, &celem_tab::instance());
  register_kind_element(kNodeSpace, &celem_space::instance());
  register_kind_element(kNodeHfill, &celem_hfill::instance());
  register_kind_element(kNodeMathstrutAscent, &celem_mathstrut_ascent::instance());
  register_kind_element(kNodeMathstrutDescent, &celem_mathstrut_descent::instance());
  register_kind_element(kNodeMathstrutH, &celem_mathstrut_h::instance());
  register_kind_element(kNodeLinespace, &celem_linespace::instance());
  return true;
}();
}  // namespace
