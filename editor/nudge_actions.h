// The nudge commands: one step left, right, up or down, or a given offset,
// for the selected nodes. Each keeps a deep copy of the selection as it
// was, so that undo and redo exchange the offsets (also those a limit
// stopped) with the tree's.
#pragma once

#include "core/editorstate.h"
#include "editor/action.h"
#include "editor/command_util.h"

#include <cstdint>

class caction_nudge : public ceqn_action {
 public:
  bool undo() override;
  bool redo() override;

  caret_snapshot links;
  ceqn_selection_copy copy;

 protected:
  caction_nudge(ceqn_editor* ed, int32_t id) : ceqn_action(ed, id, true) {}
  // Checks the state and the selection and copies it.
  bool prepare();
  void finish();

 private:
  bool exchange(int32_t from, int32_t to);
};

// A step command; the step's direction is given in units of one step.
class caction_nudge_step : public caction_nudge {
 public:
  bool execute() override;
  int16_t step = 0;

 protected:
  caction_nudge_step(ceqn_editor* ed, int32_t id, int32_t sx, int32_t sy) : caction_nudge(ed, id), sx_(sx), sy_(sy) {}

 private:
  int32_t sx_, sy_;
};

class caction_nudgedown : public caction_nudge_step {
 public:
  explicit caction_nudgedown(ceqn_editor* ed) : caction_nudge_step(ed, kActionNudgedown, 0, 1) {}
};
class caction_nudgeleft : public caction_nudge_step {
 public:
  explicit caction_nudgeleft(ceqn_editor* ed) : caction_nudge_step(ed, kActionNudgeleft, -1, 0) {}
};
class caction_nudgeright : public caction_nudge_step {
 public:
  explicit caction_nudgeright(ceqn_editor* ed) : caction_nudge_step(ed, kActionNudgeright, 1, 0) {}
};
class caction_nudgeup : public caction_nudge_step {
 public:
  explicit caction_nudgeup(ceqn_editor* ed) : caction_nudge_step(ed, kActionNudgeup, 0, -1) {}
};

class caction_nudge_set : public caction_nudge {
 public:
  explicit caction_nudge_set(ceqn_editor* ed) : caction_nudge(ed, kActionNudgeSet) {}
  using ceqn_action::execute;
  bool execute(int32_t x, int32_t y);
  int16_t change_x = 0;
  int16_t change_y = 0;
};
