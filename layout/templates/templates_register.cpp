// Registers the template kinds in the template kind table, before main runs
// (the table and its look-up live in core/element.h): every template id of
// the kind table (kind_table.h) gets its singleton.
#include "core/element.h"
#include "core/kind_ids.h"
#include "layout/templates/kind_table.h"
#include "layout/templates/templates.h"

#include <utility>

namespace {

template <int32_t... Ids>
void register_kinds(std::integer_sequence<int32_t, Ids...>) {
  (register_template_element(Ids, &ctempl_kind<Ids>::instance()), ...);
}

const bool registered = [] {
  register_kinds(std::make_integer_sequence<int32_t, kTemplateCount>{});
  return true;
}();

}  // namespace
