// What the Matrix dialog decides about a matrix before it is built: the
// counts, the two alignments, the two flags and the rules between rows and
// between columns. A plain record: the dialog fills it, the matrix
// template's builder reads it (layout/templates/templates.h).
#pragma once

#include <cstdint>

// One possible rule. Its style and strip belong to the dialog's preview;
// the builder takes only presence and span (`from` may exceed `to`).
struct MatrixRuleSetting {
  uint8_t present = 0;
  int32_t style = 0;
  int32_t from = 0;
  int32_t to = 31;
  int32_t strip_left = 0;
  int32_t strip_top = 0;
  int32_t strip_right = 0;
  int32_t strip_bottom = 0;
};

struct MatrixSettings {
  static constexpr int kRules = 32;
  int32_t rows = 1;
  int32_t columns = 1;
  // Cells within a row: 0 on a common baseline, 1 at the top, 2 at the bottom.
  int32_t row_alignment = 0;
  // Cells within a column: 0 left, 1 centre, 2 right, 3 and 4 at "=",
  // 5 at ".", 6 at ",".
  int32_t column_alignment = 1;
  // The preview's geometry in pixels.
  int32_t cell_width = 0;
  int32_t cell_height = 0;
  int32_t column_gap = 0;
  int32_t row_gap = 0;
  int32_t grid_left = 0;
  int32_t grid_top = 0;
  uint8_t same_width = 0;
  uint8_t second_flag = 0;
  // Entry j: the rule right of column j; entry i: the rule below row i.
  MatrixRuleSetting vertical[kRules];
  MatrixRuleSetting horizontal[kRules];
};
