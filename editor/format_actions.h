// The format commands: face bits, size level, style, the font dialog's
// choices, the math default style and the text colour change the selected
// nodes and keep a deep copy of them, whose attributes undo and redo
// exchange with the tree's; the background colour and the style sheet keep
// the values that are not in the document and exchange them.
#pragma once

#include "core/editorstate.h"
#include "editor/action.h"
#include "editor/format_values.h"

#include <cstdint>

// What a format command shows when there is nothing selected.
extern const char* const kSelectFirstMessage;

class caction_attribute : public ceqn_action {
 public:
  bool undo() override;
  bool redo() override;

  ceq* sel_start_box = nullptr;
  ceq* sel_end_box = nullptr;
  ceq* sel_start_node = nullptr;
  ceq* sel_end_node = nullptr;
  ceq* caret_node = nullptr;
  ceq* caret_box = nullptr;
  ceqn_selection_copy copy;

 protected:
  // `tell` shows the message without a selection; `keep_caret` keeps the
  // caret too, which undo and redo put back.
  caction_attribute(ceqn_editor* ed, int32_t id, bool tell, bool keep_caret)
      : ceqn_action(ed, id, true), tell_(tell), keep_caret_(keep_caret) {}
  // Checks the state and the selection, copies it, runs `apply` (through
  // the derived class) and finishes the edit.
  bool run();
  virtual void apply() = 0;

 private:
  bool exchange(int32_t from, int32_t to);
  bool tell_;
  bool keep_caret_;
};

class caction_face : public caction_attribute {
 public:
  explicit caction_face(ceqn_editor* ed) : caction_attribute(ed, kActionFace, true, true) {}
  using ceqn_action::execute;
  bool execute(int32_t bit, int32_t on);

 private:
  void apply() override;
  int32_t bit_ = 0;
  int32_t on_ = 0;
};

class caction_eqsize : public caction_attribute {
 public:
  explicit caction_eqsize(ceqn_editor* ed) : caction_attribute(ed, kActionEqsize, true, true) {}
  using ceqn_action::execute;
  bool execute(int32_t level);

 private:
  void apply() override;
  int32_t level_ = 0;
};

class caction_eqstyle : public caction_attribute {
 public:
  explicit caction_eqstyle(ceqn_editor* ed) : caction_attribute(ed, kActionEqstyle, true, false) {}
  using ceqn_action::execute;
  bool execute(int32_t style);

 private:
  void apply() override;
  int32_t style_ = 0;
};

class caction_fontdlg : public caction_attribute {
 public:
  explicit caction_fontdlg(ceqn_editor* ed) : caction_attribute(ed, kActionFontdlg, false, true) {}
  using ceqn_action::execute;
  bool execute(const font_choice& choice);

 private:
  void apply() override;
  font_choice choice_;
};

class caction_defaultstyle : public caction_attribute {
 public:
  explicit caction_defaultstyle(ceqn_editor* ed) : caction_attribute(ed, kActionDefaultstyle, false, false) {}
  bool execute() override;

 private:
  void apply() override;
};

class caction_color : public caction_attribute {
 public:
  explicit caction_color(ceqn_editor* ed) : caction_attribute(ed, kActionColor, false, true) {}
  using ceqn_action::execute;
  bool execute(int32_t color);

 private:
  void apply() override;
  int32_t color_ = 0;
};

class caction_backcolor : public ceqn_action {
 public:
  explicit caction_backcolor(ceqn_editor* ed) : ceqn_action(ed, kActionBackcolor, true) {}
  using ceqn_action::execute;
  bool execute(int32_t color, ceq* target);
  bool undo() override;
  bool redo() override;

  ceq* caret_box = nullptr;
  ceq* caret_node = nullptr;
  ceq* target = nullptr;
  int32_t color = 0;  // the id that is not in the document now

 private:
  bool exchange(int32_t from, int32_t to);
  void store(int32_t id);
};

class caction_definestylesheet : public ceqn_action {
 public:
  explicit caction_definestylesheet(ceqn_editor* ed) : ceqn_action(ed, kActionDefinestylesheet, true) {}
  using ceqn_action::execute;
  bool execute(const style_sheet_tables& tables);
  bool undo() override;
  bool redo() override;

  style_sheet_tables tables;  // the tables that are not in the document now

 private:
  void swap_tables();
  bool exchange(int32_t from, int32_t to);
};
