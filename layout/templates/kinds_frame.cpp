// What every template kind answers from its row of the kind table
// (kind_table.h): its spacing classes, its level rule (the size level each
// child takes) and the layout of its family.
#include "core/ceq.h"
#include "core/ceqn.h"
#include "layout/elements.h"
#include "layout/templates/kind_table.h"
#include "layout/templates/templates.h"

namespace {

using qv::tpl::kind_row_of;

// A box role does not guarantee a box node, so the kind is tested first; a child of another kind
// only has its own attributes reset.
void box_level(ceq* box, int32_t level) {
  if (box->kind == kNodeBox || box->kind == kNodeMultibox) celem_box::instance().set_level(box, level);
  else box->reset_attributes(level);
}

void matrix_level(ceq* node, int32_t level) {
  for (ceq* column = node->child; column; column = column->next) {
    column->reset_attributes(level);
    for (ceq* cell = column->child; cell; cell = cell->next) box_level(cell, level);
  }
}

}  // namespace

int32_t qv::tpl::role_level(char role, const ceq* child, int32_t level) {
  switch (role) {
    case 'L': case 'U': return script_size_level(level);
    case 'O': case 'G': return symbol_size_level(level);
    // A null child counts as a stretchy sign and keeps the template's level.
    case 'I': return child && child->kind == kNodeIntegral ? symbol_size_level(level) : level;
    default: return level;
  }
}

int32_t ctempl_base::left_class() { return kind_row_of(template_id()).left; }

int32_t ctempl_base::right_class() { return kind_row_of(template_id()).right; }

void ctempl_base::layout(ceqn* doc, ceq* node) {
  // The row lookup indexes the table unchecked, so the id range must be tested before it.
  if (!doc || !node || node->kind != kNodeTemplate || node->id < 0 || node->id >= kTemplateCount) return;
  kind_row_of(node->id).layout(doc, node);
}

// The range test is enough because the table's static_assert rejects a row without a layout.
bool ctempl_base::has_layout(int32_t template_id) { return template_id >= 0 && template_id < kTemplateCount; }

void ctempl_base::set_level(ceq* node, int32_t level) {
  if (!node || node->kind != kNodeTemplate || node->id < 0 || node->id >= kTemplateCount) return;
  // The matrix row has an empty role string, so the walk below would leave its columns and cells
  // untouched.
  if (node->id == kTemplateMatrix) {
    matrix_level(node, level);
    return;
  }
  ceq* c = node->child;
  // Roles pair with children by position and the walk ends at the shorter list. With "MLUI" at
  // level L, the first child gets L, the next two script_size_level(L), and a glyph sign
  // symbol_size_level(L).
  for (const char* r = kind_row_of(node->id).children; *r && c; ++r, c = c->next) {
    const int32_t child_level = qv::tpl::role_level(*r, c, level);
    if (qv::tpl::is_box_role(*r)) box_level(c, child_level);
    else c->reset_attributes(child_level);
  }
}
