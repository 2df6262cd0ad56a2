/*
 * Turns a node into the shared object that handles its kind, and gives each operation a default
 * that does nothing. element_of looks up templates and variables by the node's id and sends the
 * remaining kinds to get_kind_element, which goes by kind alone. Either lookup can answer null, so
 * a caller has to test the result before calling through it.
 */
#include "layout/element.h"

#include "core/ceq.h"
#include "layout/elements.h"
#include "layout/symbols/variables.h"
#include "layout/templates/templates.h"

// A kind that overrides none of these can still be called: it draws nothing, leaves the layout as
// it was and reads null.
ceq* ceqn_element::first_box(ceq*) { return nullptr; }
void ceqn_element::layout(ceqn*, ceq*) {}
void ceqn_element::set_level(ceq*, int32_t) {}
ceq* ceqn_element::read_with_args(ceqn_import_mgr*, const ceqn_arglist&, int32_t) { return nullptr; }
ceq* ceqn_element::read(ceqn_import_mgr*, int32_t) { return nullptr; }
void ceqn_element::draw(qv::Canvas*, ceqn_draw*, ceqn_editor_state*, ceq*) {}
ceq* ceqn_element::read_char(ceqn_import_mgr*, int32_t, int32_t) { return nullptr; }

ceqn_element* get_kind_element(int32_t kind) {
  switch (kind) {
    case NODE_BOX: return &celem_box::instance();
    case NODE_MULTIBOX: return &celem_multibox::instance();
    case NODE_ROWBOX: return &celem_rowbox::instance();
    case NODE_CHAR: return &celem_char::instance();
    case NODE_ACCENT: return &celem_accent::instance();
    case NODE_LARGEOP: return &celem_largeop::instance();
    case NODE_WIDESYMBOL: return &celem_widesymbol::instance();
    case NODE_INTEGRAL: return &celem_integral::instance();
    case NODE_MATHSTRUT: return &celem_mathstrut::instance();
    case NODE_VPHANTOM: return &celem_vphantom::instance();
    case NODE_HPHANTOM: return &celem_hphantom::instance();
    case NODE_ALIGN: return &celem_align::instance();
    case NODE_TAB: return &celem_tab::instance();
    case NODE_SPACE: return &celem_space::instance();
    case NODE_HFILL: return &celem_hfill::instance();
    case NODE_MATHSTRUT_ASCENT: return &celem_mathstrut_ascent::instance();
    case NODE_MATHSTRUT_DESCENT: return &celem_mathstrut_descent::instance();
    case NODE_MATHSTRUT_H: return &celem_mathstrut_h::instance();
    case NODE_LINESPACE: return &celem_linespace::instance();
    // Templates and variables end here too if their kind is passed in directly, since one kind
    // covers many elements; element_of must catch them first.
    default: return nullptr;
  }
}

ceqn_element* element_of(const ceq* node) {
  if (!node) return nullptr;
  if (node->kind == NODE_TEMPLATE) return get_template_element(node->id);
  if (node->kind == NODE_VARIABLE) return get_variable_element(node->id);
  return get_kind_element(node->kind);
}
