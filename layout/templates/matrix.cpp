// Layout of the matrix: columns of cells side by side, the cells of a row
// on a common baseline (or their tops, or their ink bottoms, in line), the
// rows stacked with a row spacing and a least gap below tall rows, the
// columns with a column spacing (all as wide as the widest cell when the
// matrix asks for same-width columns), and rule lines between rows and
// columns over the spans their records name.
//
// A matrix from a file, a command or a hand-built tree need not be whole:
// the layout places the columns and cells it finds (a short column leaves
// its missing rows empty) and skips a rule whose span is reversed or runs
// past the rows or columns there are, so it never reads past its tables or
// child lists.
#include "core/ceq.h"
#include "core/ceqinfo.h"
#include "core/ceqn.h"
#include "core/spacings.h"
#include "layout/symbols/stretch.h"
#include "layout/elements.h"
#include "layout/templates/frame.h"
#include "layout/templates/layouts.h"

#include <algorithm>
#include <vector>

namespace qv::tpl {

namespace {

// The matrix as found: its columns and, per column, its cells.
struct grid {
  std::vector<ceq*> columns;
  std::vector<size_t> first;  // index of a column's first cell in `cells`
  std::vector<ceq*> cells;
  int32_t rows = 0;

  int32_t count(size_t k) const { return static_cast<int32_t>((k + 1 < first.size() ? first[k + 1] : cells.size()) - first[k]); }
  // The cell of column k, row i, or null where a short column has none.
  ceq* cell(size_t k, int32_t i) const { return i < count(k) ? cells[first[k] + i] : nullptr; }
};

grid find_cells(ceq* node) {
  grid g;
  for (ceq* col = node->child; col; col = col->next) {
    if (col->kind != kNodeRowbox) continue;
    g.columns.push_back(col);
    g.first.push_back(g.cells.size());
    int32_t n = 0;
    for (ceq* cell = col->child; cell; cell = cell->next, ++n) g.cells.push_back(cell);
    g.rows = std::max(g.rows, n);
  }
  return g;
}

// A rule's span, when it names columns (or rows) that are there in order.
bool span_ok(const cinfo_line& r, size_t n) { return r.line_a >= 0 && r.line_a <= r.line_b && size_t(r.line_b) < n; }

void unplace(ceq* rule) {
  rule->box.set(0, 0, 0, 0);
  rule->extent.set(0, 0, 0, 0);
}

}  // namespace

void layout_matrix(ceqn* doc, ceq* node) {
  cinfo_matrix* info = node_info<cinfo_matrix>(node);
  grid g = node && info ? find_cells(node) : grid{};
  if (g.columns.empty() || g.rows == 0) {
    empty_layout(node);
    return;
  }
  const size_t C = g.columns.size();
  const int32_t R = g.rows;
  const frame f(doc, node);
  const int32_t cs = trunc(f.v(kMatrixColumnSpacing)), rs = trunc(f.v(kMatrixRowSpacing));
  const int32_t ho = nearest(f.v(kMatrixHorizontalOverhang)), vo = nearest(f.v(kMatrixVerticalOverhang));
  const int32_t T = std::max(1, nearest(f.v(kMatrixLineThickness)));
  const int32_t mg = nearest(f.v(kMatrixMinimumLineGap));
  measure_own_font(doc, node, false);
  const int64_t line_height = int64_t(node->glyph.ascent) + node->glyph.descent;

  // Each column's cells aligned horizontally; the largest ascent of each row.
  std::vector<int64_t> M(R, INT64_MIN);
  for (size_t k = 0; k < C; ++k) {
    ceq* col = g.columns[k];
    if (cinfo_multibox* mi = node_info<cinfo_multibox>(col)) {
      mi->line_align = info->align_column;
      mi->align_extra = info->align_row;
    }
    celem_multibox::align_lines(doc, col, info->align_column);
    for (int32_t i = 0; i < g.count(k); ++i) M[i] = std::max<int64_t>(M[i], g.cell(k, i)->baseline);
  }

  // Row measures with every cell brought down to its row's baseline: the
  // lowest ink, the tallest cell; and the widest cell of all.
  std::vector<int64_t> ink(R, INT64_MIN), height(R, INT64_MIN);
  int64_t W = 0;
  for (size_t k = 0; k < C; ++k) {
    for (int32_t i = 0; i < g.count(k); ++i) {
      const ceq* cell = g.cell(k, i);
      const int64_t d = M[i] - cell->baseline;
      ink[i] = std::max(ink[i], cell->extent.bottom + d);
      height[i] = std::max(height[i], int64_t(cell->box.bottom) - cell->box.top + d);
      W = std::max<int64_t>(W, cell->box.right);
    }
  }

  // Row tops: the baselines at least the row spacing apart, and each row
  // the least gap below the one above (below its ink when that row is
  // taller than a line of the template's font).
  std::vector<int64_t> row_top(R, 0);
  for (int32_t i = 1; i < R; ++i) {
    const int64_t y1 = row_top[i - 1] + M[i - 1] - M[i] + rs;
    int64_t y2 = row_top[i - 1] + (height[i - 1] > line_height ? ink[i - 1] : height[i - 1]);
    y2 += mg;
    row_top[i] = std::max(y1, y2);
  }

  // Cells into their rows by the row alignment; columns side by side.
  int64_t x = 0;
  for (size_t k = 0; k < C; ++k) {
    ceq* col = g.columns[k];
    for (int32_t i = 0; i < g.count(k); ++i) {
      ceq* cell = g.cell(k, i);
      switch (info->align_row) {
        case 0: move(cell, 0, row_top[i] + M[i] - cell->baseline - cell->box.top); break;
        case 1: move(cell, 0, row_top[i] - cell->box.top); break;
        case 2: move(cell, 0, row_top[i] + ink[i] - cell->extent.bottom - cell->box.top); break;
        default: break;
      }
    }
    compute_box_extent(col);
    compute_row_extent(col);
    move(col, x, 0);
    x += (info->flag_a ? W : int64_t(col->box.right) - col->box.left) + cs;
  }

  // Where each row and column stands.
  std::vector<int64_t> rtop(R, INT64_MAX), rbottom(R, INT64_MIN), cleft(C), cright(C);
  for (size_t k = 0; k < C; ++k) {
    const ceq* col = g.columns[k];
    cleft[k] = col->box.left;
    cright[k] = info->flag_a ? cleft[k] + W : col->box.right;
    for (int32_t i = 0; i < g.count(k); ++i) {
      rtop[i] = std::min<int64_t>(rtop[i], int64_t(g.cell(k, i)->box.top) + col->box.top);
      rbottom[i] = std::max<int64_t>(rbottom[i], int64_t(g.cell(k, i)->box.bottom) + col->box.top);
    }
  }

  // Rules between rows j and j + 1 over columns a-b, and between columns k
  // and k + 1 over rows a-b: halfway into the gaps at inner ends, by the
  // overhang at the matrix's edges; horizontal ones midway between row j's
  // ink and the next row's top.
  std::vector<ceq*> placed;
  int64_t min_left = 0, min_top = 0;
  for (int32_t j = 0; j < cinfo_matrix::kLines; ++j) {
    ceq* rule = info->hlines[j].line;
    if (!rule) continue;
    const cinfo_line& r = info->hlines[j];
    if (j + 1 >= R || !span_ok(r, C)) {
      unplace(rule);
      continue;
    }
    const size_t s = r.line_a, e = r.line_b;
    const int64_t l = s > 0 ? cleft[s] - (cleft[s] - cright[s - 1]) / 2 : cleft[0] - ho;
    const int64_t rt = e + 1 < C ? cright[e] + (cleft[e + 1] - cright[e]) / 2 - T : cright[e] - T + ho;
    rule->box.set(clamp(l), 0, clamp(rt), T);
    move(rule, 0, (rtop[j] + ink[j] + rtop[j + 1] - T) / 2);
    qv::sym::set_stroke_thickness(rule, T);
    min_left = std::min<int64_t>(min_left, rule->box.left);
    placed.push_back(rule);
  }
  for (int32_t k = 0; k < cinfo_matrix::kLines; ++k) {
    ceq* rule = info->vlines[k].line;
    if (!rule) continue;
    const cinfo_line& r = info->vlines[k];
    if (size_t(k) + 1 >= C || !span_ok(r, size_t(R))) {
      unplace(rule);
      continue;
    }
    const int32_t s = r.line_a, e = r.line_b;
    const int64_t t = s > 0 ? rtop[s] - (rtop[s] - rbottom[s - 1]) / 2 : rtop[0] - vo;
    const int64_t b = e + 1 < R ? rbottom[e] + (rtop[e + 1] - rbottom[e]) / 2 - T : rbottom[e] - T + vo;
    rule->box.set(0, clamp(t), T, clamp(b));
    move(rule, (cright[k] + cleft[k + 1] - T) / 2, 0);
    qv::sym::set_stroke_thickness(rule, T);
    min_top = std::min<int64_t>(min_top, rule->box.top);
    placed.push_back(rule);
  }
  // Rules that reach past the top or left move the whole matrix.
  if (min_left != 0 || min_top != 0) {
    for (ceq* col : g.columns) move(col, -min_left, -min_top);
    for (ceq* rule : placed) move(rule, -min_left, -min_top);
  }
  for (ceq* rule : placed) {
    rule->extent.set(0, 0, rule->box.width(), rule->box.height());
    rule->flags = (rule->flags & ~(kCeqNew | kCeqForce)) | kCeqLaidOut;
  }

  set_box(node);
  for (const ceq* rule : placed) {
    node->box.right = std::max(node->box.right, rule->box.right);
    node->box.bottom = std::max(node->box.bottom, rule->box.bottom);
  }
  node->extent = node->box;

  // An odd number of rows: on the middle row's baseline (of the first
  // column that has that row), where the column stands; an even number:
  // centred on the math axis.
  const int32_t middle = R / 2;
  if (R % 2 == 1) {
    for (size_t k = 0; k < C; ++k) {
      if (const ceq* cell = g.cell(k, middle)) {
        node->baseline = clamp(int64_t(g.columns[k]->box.top) + cell->box.top + cell->baseline);
        return;
      }
    }
  }
  const float S = f.fsv, p = f.number(kTextBaselineDisplacement);
  const int64_t A = trunc(S * (100 - p) / 100), D = trunc(S * p / 100);
  node->baseline = clamp((int64_t(node->box.top) + node->box.bottom) / 2 - (A + D) / 2 + A);
}

}  // namespace qv::tpl
