// What the insert operations of the element and template kinds share with
// the editing engine: the record of what a typing or palette operation
// inserted, and the deletion of a block selection that an insert replaces.
#pragma once

#include "core/ceqinfo.h"

#include <cstdint>
#include <functional>

class caction_blockdelete;
class ceq;
class ceqn_editor_state;

// The do-info of a running typing or palette operation: which kind of
// insertion it made and its record, which it owns. A later record replaces
// an earlier one; a selection removal the earlier one held passes to the
// later (or is freed when that has its own), so that it is neither lost
// nor undone twice.
enum : int32_t {
  kDoNothing = 0,
  kDoInsertTemplate = 1,
  kDoInsertSymbol = 2,
  kDoInsertChar = 3,
  kDoInsertPhantom = 4,
  kDoAppendAccent = 5,
  kDoDeleteAccent = 6,
};

class ceqn_do_info {
 public:
  ceqn_do_info() = default;
  ceqn_do_info(const ceqn_do_info&) = delete;
  ceqn_do_info& operator=(const ceqn_do_info&) = delete;
  virtual ~ceqn_do_info() { delete record; }

  void set_insert_template(ceq_info* r) { set(kDoInsertTemplate, r); }
  void set_insert_symbol(ceq_info* r) { set(kDoInsertSymbol, r); }
  void set_insert_char(ceq_info* r) { set(kDoInsertChar, r); }
  void set_insert_phantom(ceq_info* r) { set(kDoInsertPhantom, r); }
  void set_append_accent(ceq_info* r) { set(kDoAppendAccent, r); }
  void set_delete_accent(ceq_info* r) { set(kDoDeleteAccent, r); }
  ceq_info* get_record() const { return record; }
  // Frees the record (never what it points to) and forgets the kind.
  void free_info() {
    delete record;
    record = nullptr;
    kind = kDoNothing;
  }

  int32_t kind = kDoNothing;
  ceq_info* record = nullptr;

 private:
  void set(int32_t k, ceq_info* r);
};

namespace qv {

// Deletes the editor's block selection as an undoable command and returns
// the executed command, or null when there is nothing it may delete or the
// deletion failed (then no command remains). The editing engine installs
// it; without one, replacing a selection fails.
using block_delete_fn = std::function<caction_blockdelete*(ceqn_editor_state*)>;
void set_block_delete(block_delete_fn fn);
caction_blockdelete* delete_block_selection(ceqn_editor_state* editor);
// Frees a removal that nobody will undo (with the nodes it removed); the
// engine installs it with the removal (null: nothing is freed).
using block_release_fn = std::function<void(caction_blockdelete*)>;
void set_block_release(block_release_fn fn);
void release_block_delete(caction_blockdelete* removal);

// Whether an insert must delete the block selection first: a selection
// spanning boxes or nodes, a whole multi-line box, or the whole non-empty
// root. (A whole box elsewhere counts as empty.)
bool block_selection_is_empty(const ceqn_editor_state* editor);
// An empty block selection becomes a caret at the start of its end box.
void collapse_block_selection(ceqn_editor_state* editor);
// Links a new node at the caret and makes it the node before the caret.
void link_at_caret(ceqn_editor_state* editor, ceq* node);

}  // namespace qv
