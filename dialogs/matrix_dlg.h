// The Matrix dialog (134): the counts of rows and columns (1-31), how cells
// align within rows and columns, and the rules between them, drawn by
// clicking and dragging in a preview grid. Everything it decides goes into
// a MatrixSettings record, which the matrix template's builder turns into a
// node.
#pragma once

#include "dialogs/kit.h"
#include "layout/templates/matrix_settings.h"

#include <cstdint>

class ceq;

namespace qv::dlg {

constexpr int kMatrixDialogId = 134;
constexpr const char* kMatrixTitle = "Matrix";

enum : int {
  kMatrixPreviewId = 1000,
  kMatrixColumnsId = 1001,
  kMatrixRowsId = 1004,
  kMatrixSameWidthId = 1257,
  kMatrixRowTopId = 1260,
  kMatrixRowCenterId = 1261,
  kMatrixRowBottomId = 1262,
  kMatrixColumnAlign0Id = 1263,  // to 1269: column alignment 0-6
};

constexpr int kMatrixMaxCount = 31;
constexpr int kMatrixResetCount = 4;
// The preview: a 179-pixel square window whose grid area is a 165-pixel
// square at (7, 7).
constexpr int kMatrixPreviewSize = 179;
constexpr int kMatrixGridOrigin = 7;
constexpr int kMatrixGridSide = 165;
constexpr int kMatrixRuleStyles = 5;
constexpr const char* kMatrixCountMessage = "Input the value 1~31";
constexpr const char* kNotIntegerMessage = "Please enter an integer.";

// Computes the preview geometry of the record's counts: cells, gaps, grid
// position and every rule's strip. Nothing happens unless both counts lie in
// 1-31.
void LayoutGrid(MatrixSettings& s);

// The preview's hit tests and drawing, on a record laid out by LayoutGrid.
// The cell (column for a horizontal rule, row for a vertical one) under a
// pointer coordinate.
int MatrixColumnAt(const MatrixSettings& s, int x);
int MatrixRowAt(const MatrixSettings& s, int y);
// Paints cells and rules as the preview shows them.
void PaintMatrixPreview(const MatrixSettings& s, qv::Canvas& canvas);

class MatrixDialog : public Dialog {
 public:
  MatrixDialog(int columns, int rows);

  // Takes the counts, alignments, flags and rules of a matrix node; styles
  // are solid. False (the record unchanged) for a node that is no matrix.
  bool LoadFromMatrix(const ceq* matrix);
  // A new matrix node from the record, or null.
  ceq* BuildMatrix() const;

  MatrixSettings& settings() { return s_; }
  const MatrixSettings& settings() const { return s_; }

 protected:
  void build() override;
  bool on_init() override;
  void OnOK() override;

 private:
  void on_count(Event& e, bool columns);
  void on_mouse(Event& e);
  // The cell a rule of the orientation would reach at the pointer.
  int cell_under(bool horizontal, int x, int y) const;
  void set_column_align(int value);
  void set_row_align(int value);

  MatrixSettings s_;
  // The preview's drag: the rule being stretched (-1 none), its orientation
  // (1 horizontal, 0 vertical, -1 none) and the end drawn last.
  bool dragging_ = false;
  int drag_rule_ = -1;
  int drag_orientation_ = -1;
  int last_end_ = -1;
};

}  // namespace qv::dlg
