// The template change commands: the sides of a fence (or no fence at
// all), the frame of a framed box, the limit position of an operator or
// integral, and the form of an integral sign. A node whose kind changes
// gets the record its new kind is made with; the command keeps the old
// record (in a spare node) for undo, so no record is read as another kind.
#pragma once

#include "editor/action.h"
#include "editor/command_util.h"

#include <cstdint>

class caction_change_limit_position : public ceqn_action {
 public:
  explicit caction_change_limit_position(ceqn_editor* ed) : ceqn_action(ed, kActionChangeLimitPosition, true) {}
  bool execute() override;
  bool undo() override;
  bool redo() override;

  ceq* templ = nullptr;

 private:
  bool flip(int32_t from, int32_t to, const caret_snapshot& caret);
  caret_snapshot before_, after_;
};

class caction_change_variable_integral : public ceqn_action {
 public:
  explicit caction_change_variable_integral(ceqn_editor* ed)
      : ceqn_action(ed, kActionChangeVariableIntegral, true) {}
  ~caction_change_variable_integral() override;
  bool execute() override;
  bool undo() override;
  bool redo() override;

  ceq* templ = nullptr;
  ceq* sign = nullptr;

 private:
  bool flip(int32_t from, int32_t to, const caret_snapshot& caret);
  ceq* spare_ = nullptr;  // holds the sign's other kind, id, code and record
  caret_snapshot before_, after_;
};

class caction_change_frame_type : public ceqn_action {
 public:
  explicit caction_change_frame_type(ceqn_editor* ed) : ceqn_action(ed, kActionChangeFrameType, true) {}
  using ceqn_action::execute;
  bool execute(int32_t style);
  bool undo() override;
  bool redo() override;

  ceq* frame = nullptr;
  int32_t saved_style = -1;

 private:
  bool flip(int32_t from, int32_t to, const caret_snapshot& caret);
  caret_snapshot before_, after_;
};

class caction_change_fence_type : public ceqn_action {
 public:
  explicit caction_change_fence_type(ceqn_editor* ed) : ceqn_action(ed, kActionChangeFenceType, true) {}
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
  caret_snapshot before_, after_;
};
