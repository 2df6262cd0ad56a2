// The stretchy-symbol kinds, one stateless singleton each, found through
// the variable table by variable id. A kind is named once, by its id in
// core/kind_ids.h (kVariableSqrt is the kind of the square-root sign): its
// class is cvariable_kind of that id, and what it does stands in its row of
// the kind table (layout/symbols/kind_table.h), which also gives the ids
// that repeat another id's kind (60 and 61 that of 25, 69 that of 63; 70 is
// the unknown symbol, whose nodes carry the id -1).
#pragma once

#include "core/element.h"

#include <cstdint>

class cvariable_base : public ceqn_element {
 public:
  // A node of the id given first in the list, at `level`; the box frame and
  // the integral signs take their frame style or sign count second.
  ceq* read_with_args(ceqn_import_mgr* reader, const ceqn_fields& args, int32_t level) override;
  // "(" id ")", with the sign count or frame style for those kinds.
  ceq* write(ceqn* doc, mystring& out, ceq* node) override;
  // A node of kind 7 with the id, with the info record its kind carries
  // (integrals get one sign, the box frame style 0). Ids past the stored
  // ones give the unknown symbol.
  static ceq* create_by_id(int32_t variable_id);
  // A box frame (id 38) of a frame style.
  static ceq* create_box(int32_t frame_style);
  // Paints the symbol by its variable id (layout/symbols/stretch.h); an id
  // without an entry paints as the unknown symbol.
  void draw(qv::Canvas* dc, ceqn_draw* drawer, ceqn_editor_state* editor, ceq* node) override;
};

// The kind of the variable id `Id`: all behaviour is cvariable_base's,
// chosen by the node's id, so a kind is its type and its one instance.
template <int32_t Id>
class cvariable_kind final : public cvariable_base {
 public:
  static cvariable_kind& instance() {
    static cvariable_kind the_instance;
    return the_instance;
  }
};
