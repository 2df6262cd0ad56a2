// The matrix commands: a row or column added next to the caret's cell, the
// caret's row or column deleted, and the matrix replaced by one the matrix
// dialog describes. Undo and redo give the matrix back its cells, its rule
// records and its counts exactly as they were before or after.
#pragma once

#include "core/ceq.h"
#include "editor/action.h"
#include "editor/command_util.h"
#include "layout/templates/matrix_settings.h"

#include <cstdint>
#include <vector>

// The rows, columns and rule records of a matrix.
struct matrix_rules {
  int32_t rows = 0;
  int32_t columns = 0;
  cinfo_line hlines[cinfo_matrix::kLines];
  cinfo_line vlines[cinfo_matrix::kLines];
  void take(const cinfo_matrix& m);
  void give(cinfo_matrix& m) const;
};

// Row and column arguments.
enum : int32_t {
  kMatrixRow = 1,
  kMatrixColumn = 2,
};

class caction_matrix_edit : public ceqn_action {
 public:
  ~caction_matrix_edit() override;
  bool undo() override;
  bool redo() override;

  ceq* matrix = nullptr;
  int16_t row = 0;
  int16_t column = 0;
  int16_t kind = 0;
  int16_t before = 0;

 protected:
  caction_matrix_edit(ceqn_editor* ed, int32_t id, bool adds) : ceqn_action(ed, id, true), adds_(adds) {}
  // Finds the caret's matrix and cell; false when the caret is in none.
  bool locate();
  // Adds (or deletes) what the command adds (or deletes); the inverse
  // takes it out (or puts it back).
  void insert_part();
  void remove_part();
  void caret_to_cell(int32_t col, int32_t r, bool first_child);
  void finish(bool full);

  bool adds_;
  caret_snapshot before_, after_;
  matrix_rules rules_before_, rules_after_;
  // The column or the cells (one per column) the command adds or deletes;
  // owned while they are out of the matrix.
  ceq* part_column_ = nullptr;
  ceq* part_cells_[cinfo_matrix::kMaxSize] = {};
  // Rule nodes a deletion took out with their records.
  std::vector<ceq*> removed_rules_;
  bool part_in_tree_ = false;
};

class caction_matrix_add : public caction_matrix_edit {
 public:
  explicit caction_matrix_add(ceqn_editor* ed) : caction_matrix_edit(ed, kActionMatrixAdd, true) {}
  virtual bool execute_at(int32_t kind, int32_t before);
};

class caction_matrix_del : public caction_matrix_edit {
 public:
  explicit caction_matrix_del(ceqn_editor* ed) : caction_matrix_edit(ed, kActionMatrixDel, false) {}
  virtual bool execute_at(int32_t kind);
};

class caction_matrix_change : public ceqn_action {
 public:
  explicit caction_matrix_change(ceqn_editor* ed) : ceqn_action(ed, kActionMatrixChange, true) {}
  ~caction_matrix_change() override;
  virtual bool execute_at(ceq* old_matrix, ceq* new_matrix);
  bool undo() override { return exchange(kActionDone, kActionUndone); }
  bool redo() override { return exchange(kActionUndone, kActionDone); }

  ceq* in_tree = nullptr;
  ceq* out_of_tree = nullptr;

 private:
  bool exchange(int32_t from, int32_t to);
  caret_snapshot saved_;
};
