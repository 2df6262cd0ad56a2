// The bases of script templates, found in one walk of a row per layout pass.
//
// A script template stands against a neighbour in its row: the first node
// before it (scripts after their base) or after it (scripts in front of
// their base) that is not a space, strut, tab, fill, alignment mark or
// another script template. Looked up alone, every script of a long row of
// scripts walked over all the scripts beside it, and a row of n scripts took
// time in n squared (80,000 scripts took most of a minute). A row that lays
// its children out keeps a cursor instead: it knows, for the child being
// laid out, the base before it (carried along as the row is walked) and the
// base after it (found once for a whole run of scripts), and whether a
// script in front of that base laid it out already in this pass.
//
// The cursor of the innermost row being laid out on this thread is the
// current one; it answers only for the child that row is laying out, so a
// script laid out on its own (an edit that lays out one node) walks as
// before. Cursors nest: a row inside a script's box opens its own and gives
// the outer one back when it is done.
#pragma once

#include "core/ceq.h"

namespace qv::lay {

class row_bases {
 public:
  // A cursor over the children a row lays out, the current one of this
  // thread until it is destroyed.
  row_bases();
  ~row_bases();
  row_bases(const row_bases&) = delete;
  row_bases& operator=(const row_bases&) = delete;

  // The row is about to lay out `child`, its next child in order.
  void at(ceq* child);

  // The base before or after a script template (null when there is none).
  static ceq* before(ceq* script);
  static ceq* after(ceq* script);
  // Whether `base`, the base after `script`, still has to be laid out in
  // this pass: true the first time a script in front of it asks, false for
  // every later script of the same run.
  static bool base_needs_layout(ceq* script, ceq* base);

 private:
  static row_bases* current_for(const ceq* script);

  row_bases* outer_;
  ceq* child_ = nullptr;
  ceq* before_ = nullptr;       // the base before child_
  ceq* after_ = nullptr;        // the base after child_, once known
  bool after_known_ = false;
  ceq* laid_out_base_ = nullptr;  // the base after the run, laid out by one of its scripts
};

}  // namespace qv::lay
