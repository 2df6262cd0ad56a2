// The commands that remove parts of the tree: the removal of the block
// selection (which every inserting command also uses to replace a selection
// and to take its own insertion back), Backspace and Delete. Each keeps what
// it removed, so that undo puts the tree back exactly as it was.
#pragma once

#include "core/ceqinfo.h"
#include "editor/action.h"

#include <cstdint>

class ceq;

// Kinds of block removal.
enum : int32_t {
  kBlockLines = 1,       // across lines; more than one line is left
  kBlockLinesToBox = 2,  // across lines; the one line left replaces the multi-line box
  kBlockRun = 3,         // a run inside one box
  kBlockMultibox = 4,    // a whole multi-line box, replaced by an empty box
  kBlockBox = 5,         // all of one box
};

class caction_blockdelete : public ceqn_action {
 public:
  explicit caction_blockdelete(ceqn_editor* ed) : ceqn_action(ed, kActionBlockdelete, true) {}
  ~caction_blockdelete() override;
  bool execute() override;
  bool undo() override;
  bool redo() override;

  int32_t kind = 0;
  ceq* caret_box = nullptr;
  ceq* caret_node = nullptr;
  ceq* multibox = nullptr;  // taken out of the tree (kinds 2 and 4)
  ceq* sel_start_box = nullptr;
  ceq* sel_end_box = nullptr;
  ceq* sel_start_node = nullptr;
  ceq* sel_end_node = nullptr;
  ceq* first_line = nullptr;  // removed lines (kinds 1 and 2)
  ceq* last_line = nullptr;
  ceq* first_node = nullptr;  // the removed run, or the upper line's removed tail
  ceq* last_node = nullptr;
  ceq* new_box = nullptr;     // kind 4's empty box
  // Kinds 1 and 2: the upper line, the last node left in it before the join
  // and the first node moved up from the lower line.
  ceq* upper_line = nullptr;
  ceq* join_node = nullptr;
  ceq* moved_first = nullptr;
  ceq* lower_end = nullptr;

 private:
  bool remove();
  void free_owned();
};

// Records of what Backspace and Delete removed.
enum : int32_t {
  kDeleteNone = 0,
  kDeleteNormal = 1,
  kDeleteLines = 2,
  kDeleteLinesToBox = 3,
  kDeleteAccent = 4,
  kDeleteTemplateAccent = 5,
};

class cdelete_normal_info : public ceq_info {
 public:
  QV_KIND_OF("cdelete_normal_info", ceq_info)
  ceq* box = nullptr;
  ceq* before = nullptr;  // node before the removed run; null at the box start
  ceq* recent = nullptr;
  ceq* first = nullptr;
  ceq* last = nullptr;
};

class cdelete_multibox_to_multibox_info : public ceq_info {
 public:
  QV_KIND_OF("cdelete_multibox_to_multibox_info", ceq_info)
  ceq* kept = nullptr;
  ceq* removed = nullptr;
  ceq* caret_node = nullptr;
};

class cdelete_multibox_to_box_info : public ceq_info {
 public:
  QV_KIND_OF("cdelete_multibox_to_box_info", ceq_info)
  ceq* multibox = nullptr;
  ceq* new_box = nullptr;
  ceq* caret_node = nullptr;
};

class cdelete_accent_info : public ceq_info {
 public:
  QV_KIND_OF("cdelete_accent_info", ceq_info)
  ceq* chr = nullptr;
  ceq* accent = nullptr;
};

// An accent template unwrapped by Backspace: the template, the box and the
// node it stood after, and the run that its box held (first and last node),
// which now stands in its place.
class cdelete_template_accent_info : public ceq_info {
 public:
  QV_KIND_OF("cdelete_template_accent_info", ceq_info)
  ceq* templ = nullptr;
  ceq* box = nullptr;
  ceq* before = nullptr;
  ceq* first = nullptr;
  ceq* last = nullptr;
  ceq* caret_node = nullptr;
};

class ceqn_delete_info : public myobj {
 public:
  QV_KIND_OF("ceqn_delete_info", myobj)
  bool equals(const myobj*) const override { return false; }
  ~ceqn_delete_info() override { delete record; }
  void set(int32_t k, ceq_info* r) {
    delete record;
    kind = k;
    record = r;
  }
  int32_t kind = kDeleteNone;
  ceq_info* record = nullptr;
};

// Backspace (`forward` false) and Delete (`forward` true).
class caction_deletion : public ceqn_action {
 public:
  caction_deletion(ceqn_editor* ed, int32_t id, bool forward) : ceqn_action(ed, id, true), forward_(forward) {}
  ~caction_deletion() override;
  // May run again on the done command to remove one more node (continued
  // deletion).
  bool execute() override;
  bool undo() override;
  bool redo() override;

  ceqn_delete_info info;
  caction_blockdelete* block = nullptr;

 private:
  bool join_lines(ceq* upper, ceq* lower);
  bool forward_;
};

class caction_backdelete : public caction_deletion {
 public:
  explicit caction_backdelete(ceqn_editor* ed) : caction_deletion(ed, kActionBackdelete, false) {}
};

class caction_delete : public caction_deletion {
 public:
  explicit caction_delete(ceqn_editor* ed) : caction_deletion(ed, kActionDelete, true) {}
};

// True when Backspace or Delete takes `n` out whole into a normal deletion
// record: not a template and not a character with attachments. Only such a
// node may extend a running burst of deletions; anything else needs a record
// of its own and so a command of its own.
bool removed_whole(const ceq* n);
