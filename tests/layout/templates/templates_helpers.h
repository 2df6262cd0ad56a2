// Builders of template trees for the template and stretchy-symbol tests.
#pragma once

#include "core/ceq.h"
#include "core/ceqinfo.h"
#include "core/cunit.h"
#include "tests/layout/layout_helpers.h"

#include <initializer_list>
#include <string>

namespace tt {

// A template node of `id` with an alignment record (mode a, position b,
// value c) and the children in order.
ceq* tmpl(int32_t id, std::initializer_list<ceq*> children, int32_t a = 0, int32_t b = 0, int32_t c = 0);
// A stretchy symbol of a variable id (with the stretch record the glyph
// kinds carry).
ceq* sym(int32_t variable_id);
// An empty box (box id `id`) at a level.
ceq* slot(int32_t level = 0, int32_t id = 0);

// A document at a view rate with the built-in settings, measured by the
// layout tests' fake measurer (a rate of 100 makes a point of a 12 pt
// equation one unit, 400 four units), whose root line holds the template
// a test lays out.
class TemplateTest : public lt::LayoutTest {
 protected:
  explicit TemplateTest(int32_t rate) : d(rate) {}
  lt::Doc d;
  ceqn& doc = d.doc;
  // Sets spacing value i, in points unless another unit is given.
  void spacing(int32_t i, float v, int32_t unit = kUnitPoint) { doc.get_spacing(i) = cunit(unit, v); }
  // Lays a new node out as the only node of the root line (the previous
  // root line and what it held are deleted).
  ceq* lay(ceq* t);
  // A box that holds one node.
  static ceq* in_box(ceq* n);
};

}  // namespace tt
