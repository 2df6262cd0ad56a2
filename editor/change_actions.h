// The template change commands: the sides of a fence (or no fence at
// all), the frame of a framed box, the limit position of an operator or
// integral, and the form of an integral sign. A node whose kind changes
// gets the record its new kind is made with; the command keeps the old
// record (in a spare node) for undo, so no record is read as another kind.
#pragma once

#include "editor/action.h"
#include "editor/command_util.h"

#include <cstdint>

// What the template changes share: the caret before and after the change,
// which undo and redo restore, and the steps that end a change.
class caction_template_change : public ceqn_action {
 public:
  using ceqn_action::ceqn_action;

 protected:
  // Ends a first run: no selection, a caret left on the changed template's
  // child goes after `holder`, the whole tree is laid out again and the
  // caret is kept for redo.
  bool finish_execute(ceq* holder);
  // Ends an undo or a redo in state `to` with the caret as it was.
  bool finish_flip(int32_t to, const caret_snapshot& caret);
  caret_snapshot before_, after_;
};

class caction_change_limit_position : public caction_template_change {
 public:
  explicit caction_change_limit_position(ceqn_editor* ed) : caction_template_change(ed, kActionChangeLimitPosition, true) {}
  bool execute() override;
  bool undo() override;
  bool redo() override;

  ceq* templ = nullptr;

 private:
  bool flip(int32_t from, int32_t to, const caret_snapshot& caret);
};

class caction_change_variable_integral : public caction_template_change {
 public:
  explicit caction_change_variable_integral(ceqn_editor* ed)
      : caction_template_change(ed, kActionChangeVariableIntegral, true) {}
  ~caction_change_variable_integral() override;
  bool execute() override;
  bool undo() override;
  bool redo() override;

  ceq* templ = nullptr;
  ceq* sign = nullptr;

 private:
  bool flip(int32_t from, int32_t to, const caret_snapshot& caret);
  ceq* spare_ = nullptr;  // holds the sign's other kind, id, code and record
};

class caction_change_frame_type : public caction_template_change {
 public:
  explicit caction_change_frame_type(ceqn_editor* ed) : caction_template_change(ed, kActionChangeFrameType, true) {}
  using ceqn_action::execute;
  bool execute(int32_t style);
  bool undo() override;
  bool redo() override;

  ceq* frame = nullptr;
  int32_t saved_style = -1;

 private:
  bool flip(int32_t from, int32_t to, const caret_snapshot& caret);
};

class caction_change_fence_type : public caction_template_change {
 public:
  explicit caction_change_fence_type(ceqn_editor* ed) : caction_template_change(ed, kActionChangeFenceType, true) {}
  ~caction_change_fence_type() override;
  using ceqn_action::execute;
  bool execute(int32_t left, int32_t right);
  bool undo() override;
  bool redo() override;

  ceq* templ = nullptr;
  ceq* first_symbol = nullptr;
  ceq* second_symbol = nullptr;
  int32_t saved_template_id = -1;
  int32_t new_template_id = -1;

 private:
  void apply();
  void revert();
  bool removal_ = false;
  // Removal: the copy of the main box (its content is in the tree while
  // the fence is removed), the neighbours and what was moved in.
  ceq* copy_ = nullptr;
  ceq* parent_ = nullptr;
  ceq* prev_ = nullptr;
  ceq* moved_first_ = nullptr;
  ceq* moved_last_ = nullptr;
  // Change: the symbols' other kinds, a second symbol taken out and one
  // made for a new right side.
  ceq* spare_first_ = nullptr;
  ceq* spare_second_ = nullptr;
  ceq* removed_second_ = nullptr;
  ceq* created_second_ = nullptr;
};
