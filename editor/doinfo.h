// The record of what one insertion at the caret changed: the kind of
// insertion and the undo record the insert routine filled. Typing and the
// palette commands keep one each and read it to undo, redo and release their
// change.
#pragma once

#include "core/editorstate.h"

#include <cstdint>

enum : int32_t {
  DO_NOTHING = 0,
  DO_INSERT_TEMPLATE = 1,
  DO_INSERT_SYMBOL = 2,
  DO_INSERT_CHAR = 3,
  DO_INSERT_PHANTOM = 4,
  DO_APPEND_ACCENT = 5,
  DO_DELETE_ACCENT = 6,
};

class ceqn_do_info {
 public:
  ceqn_do_info() = default;
  ceqn_do_info(const ceqn_do_info&) = delete;
  ceqn_do_info& operator=(const ceqn_do_info&) = delete;
  // Releases the record; the nodes and commands it points to are the
  // owning command's business.
  ~ceqn_do_info() { free_info(); }

  // Each setter stores its kind and the record. An earlier record is
  // released first (the setters may be called again by an operation that
  // inserts several things).
  void set_insert_template(cinfo_do_insert_template* r) { set(DO_INSERT_TEMPLATE, r); }
  void set_insert_symbol(cinfo_do_insert_symbol* r) { set(DO_INSERT_SYMBOL, r); }
  void set_insert_char(cinfo_do_insert_char* r) { set(DO_INSERT_CHAR, r); }
  void set_insert_phantom(cinfo_do_insert_phantom* r) { set(DO_INSERT_PHANTOM, r); }
  void set_append_accent(cinfo_do_append_accent* r) { set(DO_APPEND_ACCENT, r); }

  ceq_info* get_record() const { return record; }
  // The insertion record of kinds 1 to 4, else null.
  cinfo_do_insert* insert_record() const {
    return kind >= DO_INSERT_TEMPLATE && kind <= DO_INSERT_PHANTOM ? static_cast<cinfo_do_insert*>(record)
                                                                   : nullptr;
  }
  void free_info() {
    delete record;
    record = nullptr;
  }

  int32_t kind = DO_NOTHING;
  ceq_info* record = nullptr;

 private:
  void set(int32_t k, ceq_info* r) {
    if (record != r) delete record;
    kind = k;
    record = r;
  }
};
