// The commands that insert ready-made content at the caret: a palette
// button's template or symbol, a stored equation fragment (a clip or a user
// item), and an equation given as MathML. Each replaces a block selection
// first and keeps that removal, so that undo brings the selection back.
#pragma once

#include "core/editorstate.h"
#include "editor/action.h"
#include "layout/insert.h"

#include <cstdint>
#include <string>

class caction_blockdelete;
struct CMlImportOptions;
struct ImpExpOptionValues;

// Runs a palette operation (editor/palette.h) and undoes what its do-info
// records: an inserted node (kinds 1-4) is taken out by a removal that
// selects exactly it; an appended accent (5) is detached; removed accents
// (6) are written back.
class caction_palette : public ceqn_action {
 public:
  ~caction_palette() override;
  using ceqn_action::execute;
  bool execute(int32_t palette, int32_t variant);
  bool undo() override;
  bool redo() override;

  // Kinds 1-4: the box, the node before the inserted one, the node.
  ceq* box = nullptr;
  ceq* before = nullptr;
  ceq* node = nullptr;
  // Kinds 5 and 6: the character and its accent.
  ceq* chr = nullptr;
  ceq* accent = nullptr;
  ceqn_do_info info;
  caction_blockdelete* replaced = nullptr;  // the selection the insertion replaced
  caction_blockdelete* removal = nullptr;   // how undo took the node out

 protected:
  caction_palette(ceqn_editor* ed, int32_t id, bool templates) : ceqn_action(ed, id, true), templates_(templates) {}

 private:
  void refresh();
  void remember_caret();
  void restore_caret();
  bool templates_;
  // The caret and selection the execute left, which redo gives back.
  ceq* after_[6] = {};
  uint8_t after_block_ = 0;
};

class caction_template : public caction_palette {
 public:
  explicit caction_template(ceqn_editor* ed) : caction_palette(ed, kActionTemplate, true) {}
};

class caction_symbol : public caction_palette {
 public:
  explicit caction_symbol(ceqn_editor* ed) : caction_palette(ed, kActionSymbol, false) {}
};

// Splices an equation read from QVF text in at the caret.
class caction_fragment : public ceqn_action {
 public:
  ~caction_fragment() override;
  bool undo() override;
  bool redo() override;

  caction_blockdelete* replaced = nullptr;
  caction_blockdelete* removal = nullptr;
  ceqn_insert_range range;

 protected:
  caction_fragment(ceqn_editor* ed, int32_t id) : ceqn_action(ed, id, true) {}
  // Reads the text (quietly: no prompt about its version) and splices it.
  bool insert_text(const std::string& qvf, bool quiet, bool full_layout);
  // Makes room for `tree` where a block selection is: a real selection is
  // removed (kept in `replaced`, for undo), an empty one becomes the caret
  // at its end. False, with `tree` deleted, when the removal fails.
  bool replace_selection(ceq* tree);

 private:
  void finish();
};

// A clip or user item.
class caction_macro : public caction_fragment {
 public:
  explicit caction_macro(ceqn_editor* ed) : caction_fragment(ed, kActionMacro) {}
  using ceqn_action::execute;
  bool execute(const std::string& qvf);
};

// The options of a MathML import as the settings give them: the compact
// format and the character-entity DTD (its path, unless the settings say
// to ignore it).
CMlImportOptions mathml_import_options(const ImpExpOptionValues& values);

// MathML text (in the program's code page), converted and spliced in; a
// text that does not convert is reported in a message box.
class caction_insert_mathml : public caction_fragment {
 public:
  caction_insert_mathml(ceqn_editor* ed, std::string mathml)
      : caction_fragment(ed, kActionInsertMathml), mathml_(std::move(mathml)) {}
  bool execute() override;

 private:
  std::string mathml_;
};
