// The caret keys, Select All and the zoom as command objects that are not
// undoable: each entry point makes one, runs it once and deletes it.
#pragma once

#include "editor/action.h"

#include <cstdint>

// Which way a caret command collapses a selection, what it runs otherwise,
// and whether it recomputes the current attributes and the caret column.
class caction_caret : public ceqn_action {
 public:
  enum Move { Left, Right, Up, Down, Home, End, Top, Bottom, Tab, Backtab };
  caction_caret(ceqn_editor* ed, int32_t id, Move move);
  bool execute() override;

 private:
  Move move_;
};

class caction_left : public caction_caret {
 public:
  explicit caction_left(ceqn_editor* ed) : caction_caret(ed, kActionLeft, Left) {}
};
class caction_right : public caction_caret {
 public:
  explicit caction_right(ceqn_editor* ed) : caction_caret(ed, kActionRight, Right) {}
};
class caction_up : public caction_caret {
 public:
  explicit caction_up(ceqn_editor* ed) : caction_caret(ed, kActionUp, Up) {}
};
class caction_down : public caction_caret {
 public:
  explicit caction_down(ceqn_editor* ed) : caction_caret(ed, kActionDown, Down) {}
};
class caction_home : public caction_caret {
 public:
  explicit caction_home(ceqn_editor* ed) : caction_caret(ed, kActionHome, Home) {}
};
class caction_end : public caction_caret {
 public:
  explicit caction_end(ceqn_editor* ed) : caction_caret(ed, kActionEnd, End) {}
};
class caction_top : public caction_caret {
 public:
  explicit caction_top(ceqn_editor* ed) : caction_caret(ed, kActionTop, Top) {}
};
class caction_bottom : public caction_caret {
 public:
  explicit caction_bottom(ceqn_editor* ed) : caction_caret(ed, kActionBottom, Bottom) {}
};
class caction_tab : public caction_caret {
 public:
  explicit caction_tab(ceqn_editor* ed) : caction_caret(ed, kActionTab, Tab) {}
};
class caction_backtab : public caction_caret {
 public:
  explicit caction_backtab(ceqn_editor* ed) : caction_caret(ed, kActionBacktab, Backtab) {}
};

class caction_selectall : public ceqn_action {
 public:
  explicit caction_selectall(ceqn_editor* ed) : ceqn_action(ed, kActionSelectall, false) {}
  bool execute() override;
};

class caction_viewrate : public ceqn_action {
 public:
  explicit caction_viewrate(ceqn_editor* ed) : ceqn_action(ed, kActionViewrate, false) {}
  using ceqn_action::execute;
  bool execute(int32_t rate);
};
