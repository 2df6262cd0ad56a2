// The template adjustment commands: line alignment of multi-line boxes and
// matrices, the alignment values of fences, radicals and fractions, scripts
// and big operators, a fence's height step, a line's spacing and the rule
// below a line. Undo and redo exchange the kept value with the tree's.
#pragma once

#include "core/cunit.h"
#include "core/editorstate.h"
#include "editor/action.h"
#include "editor/command_util.h"

#include <cstdint>
#include <utility>
#include <vector>

class caction_align : public ceqn_action {
 public:
  explicit caction_align(ceqn_editor* ed) : ceqn_action(ed, kActionAlign, true) {}
  using ceqn_action::execute;
  bool execute(int32_t which, int32_t horizontal, int32_t vertical);
  bool undo() override;
  bool redo() override;

  caret_snapshot selection;
  ceqn_selection_copy copy;
  ceq* target = nullptr;
  int32_t saved_vertical = 0;
  int32_t saved_horizontal = 0;
  // A matrix's columns keep alignments of their own (horizontal, vertical).
  std::vector<std::pair<int32_t, int32_t>> saved_columns;

 private:
  bool exchange();
};

// The four commands that set one value of the nearest template of their
// family at the caret.
class caction_align_value : public ceqn_action {
 public:
  using ceqn_action::execute;
  bool execute(int32_t value, int32_t second = 0);
  // Plain exchanges: the undo manager calls them in order.
  bool undo() override { return exchange(kActionUndone); }
  bool redo() override { return exchange(kActionDone); }

  ceq* caret_box = nullptr;
  ceq* caret_node = nullptr;
  int32_t saved = 0;
  int32_t saved_second = 0;

 protected:
  enum Family { Fence, Template, Script, Largeop };
  caction_align_value(ceqn_editor* ed, int32_t id, Family family) : ceqn_action(ed, id, true), family_(family) {}

 private:
  bool store(int32_t value, int32_t second, int32_t* old, int32_t* old_second);
  bool exchange(int32_t to);
  void finish();
  Family family_;
};

class caction_fence_align : public caction_align_value {
 public:
  explicit caction_fence_align(ceqn_editor* ed) : caction_align_value(ed, kActionFenceAlign, Fence) {
    saved = kFenceCenterAdjusted;
  }
};
class caction_root_align : public caction_align_value {
 public:
  explicit caction_root_align(ceqn_editor* ed) : caction_align_value(ed, kActionRootAlign, Template) {}
};
class caction_scriptbox_align : public caction_align_value {
 public:
  explicit caction_scriptbox_align(ceqn_editor* ed) : caction_align_value(ed, kActionScriptboxAlign, Script) {}
};
class caction_largeop_align : public caction_align_value {
 public:
  explicit caction_largeop_align(ceqn_editor* ed) : caction_align_value(ed, kActionLargeopAlign, Largeop) {}
};

class caction_fence_height : public ceqn_action {
 public:
  explicit caction_fence_height(ceqn_editor* ed) : ceqn_action(ed, kActionFenceHeight, true) {}
  using ceqn_action::execute;
  bool execute(ceq* fence_template, int32_t value);
  bool undo() override { return exchange(kActionUndone); }
  bool redo() override { return exchange(kActionDone); }

  ceq* caret_box = nullptr;
  ceq* caret_node = nullptr;
  ceq* templ = nullptr;
  int32_t saved = 0;

 private:
  bool exchange(int32_t to);
};

class caction_boxunderline : public ceqn_action {
 public:
  explicit caction_boxunderline(ceqn_editor* ed) : ceqn_action(ed, kActionBoxunderline, true) {}
  using ceqn_action::execute;
  bool execute(ceq* line, int32_t kind);
  bool undo() override { return exchange(kActionDone, kActionUndone); }
  bool redo() override { return exchange(kActionUndone, kActionDone); }

  ceq* line = nullptr;
  int32_t saved_kind = 0;

 private:
  bool exchange(int32_t from, int32_t to);
};

class caction_line_spacing : public ceqn_action {
 public:
  explicit caction_line_spacing(ceqn_editor* ed) : ceqn_action(ed, kActionLineSpacing, true) {}
  using ceqn_action::execute;
  bool execute(cunit leading, cunit trailing);
  bool undo() override { return exchange(kActionUndone); }
  bool redo() override { return exchange(kActionDone); }

  ceq* line = nullptr;
  ceq* caret_box = nullptr;
  ceq* caret_node = nullptr;
  cunit saved_leading;
  cunit saved_trailing;

 private:
  bool exchange(int32_t to);
  void finish();
};

// Rule kinds below a line.
enum : int32_t {
  kRuleNone = 0,
  kRuleLineWide = 4,
  kRuleWidest = 8,
};
// The rule kind a line carries now.
int32_t line_rule_kind(const ceq* line);
