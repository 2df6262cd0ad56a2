// Builders of template trees for the template and stretchy-symbol tests.
#pragma once

#include "core/ceq.h"
#include "core/ceqinfo.h"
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

}  // namespace tt
