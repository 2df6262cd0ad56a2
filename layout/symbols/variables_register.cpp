// Registers the stretchy-symbol kinds in the symbol kind table, before main
// runs (the table and its look-up live in core/element.h): every variable
// id gets the singleton of the kind its row in the kind table names, so the
// ids that repeat another id's kind share its singleton.
#include "core/element.h"
#include "core/kind_ids.h"
#include "layout/symbols/kind_table.h"
#include "layout/symbols/variables.h"

#include <utility>

namespace {

template <int32_t... Ids>
void register_kinds(std::integer_sequence<int32_t, Ids...>) {
  (register_variable_element(Ids, &cvariable_kind<qv::sym::kKindTable[Ids].kind>::instance()), ...);
}

// A repeated id names a kind that is its own, so that no id gets a class
// of its own for nothing.
constexpr bool kinds_are_their_own() {
  for (const qv::sym::kind_row& row : qv::sym::kKindTable)
    if (row.kind < 0 || row.kind >= kVariableCount || qv::sym::kKindTable[row.kind].kind != row.kind) return false;
  return true;
}
static_assert(kinds_are_their_own());

const bool registered = [] {
  register_kinds(std::make_integer_sequence<int32_t, kVariableCount>{});
  return true;
}();

}  // namespace
