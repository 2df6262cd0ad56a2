// Typing a character and starting a new line. Both can be extended by the
// next keystroke of the same kind, so that a typed word or a run of Enters
// is one undo step.
#pragma once

#include "editor/action.h"

#include <cstdint>

class ceq;
class caction_blockdelete;

class caction_char : public ceqn_action {
 public:
  explicit caction_char(ceqn_editor* ed) : ceqn_action(ed, kActionChar, true) {}
  ~caction_char() override;
  using ceqn_action::execute;
  // Inserts one character or space; runs again on the done command for a
  // continued run.
  bool execute(int32_t code);
  bool undo() override;
  bool redo() override;

  ceq* box = nullptr;
  ceq* before = nullptr;
  ceq* first = nullptr;
  ceq* last = nullptr;
  caction_blockdelete* replaced = nullptr;   // the selection the first character replaced
  caction_blockdelete* removal = nullptr;    // how undo took the typed run out
};

class caction_return : public ceqn_action {
 public:
  explicit caction_return(ceqn_editor* ed) : ceqn_action(ed, kActionReturn, true) {}
  ~caction_return() override;
  bool execute() override;
  bool undo() override;
  bool redo() override;

  // Whether the command made the multi-line box or found it there.
  enum : int32_t { kNone = 0, kMadeMultibox = 1, kFoundMultibox = 2 };
  int32_t kind = kNone;
  ceq* split_box = nullptr;
  ceq* split_node = nullptr;
  ceq* first_line = nullptr;
  ceq* last_line = nullptr;
  ceq* multibox = nullptr;
  caction_blockdelete* replaced = nullptr;

 private:
  void split_into(ceq* line);
};
