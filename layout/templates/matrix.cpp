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

// The rows as the cells give them: each row's baseline below its top (the
// largest ascent of its cells), lowest ink and tallest cell with every cell
// brought down to that baseline; and the widest cell of all.
struct row_measures {
  std::vector<int64_t> ascent, ink, height;
  int64_t widest = 0;
};

// Each column's cells aligned horizontally, then the rows measured. A
// column keeps its own horizontal alignment: an array read with "lcr" holds
// three columns aligned three ways, and the editor's alignment commands set
// the matrix and all its columns together. Only a column without a record
// takes the matrix's. The row alignment is the matrix's for all columns
// (the rows are placed across them), so the columns take its value.
row_measures align_and_measure(ceqn* doc, const grid& g, const cinfo_matrix& info) {
  const size_t C = g.columns.size();
  row_measures m;
  m.ascent.assign(g.rows, INT64_MIN);
  for (size_t k = 0; k < C; ++k) {
    ceq* col = g.columns[k];
    int32_t align = info.align_column;
    if (cinfo_multibox* mi = node_info<cinfo_multibox>(col)) {
      align = mi->line_align;
      mi->align_extra = info.align_row;
    }
    celem_multibox::align_lines(doc, col, align);
    for (int32_t i = 0; i < g.count(k); ++i) m.ascent[i] = std::max<int64_t>(m.ascent[i], g.cell(k, i)->baseline);
  }
  m.ink.assign(g.rows, INT64_MIN);
  m.height.assign(g.rows, INT64_MIN);
  for (size_t k = 0; k < C; ++k) {
    for (int32_t i = 0; i < g.count(k); ++i) {
      const ceq* cell = g.cell(k, i);
      const int64_t d = m.ascent[i] - cell->baseline;
      m.ink[i] = std::max(m.ink[i], cell->extent.bottom + d);
      m.height[i] = std::max(m.height[i], int64_t(cell->box.bottom) - cell->box.top + d);
      m.widest = std::max<int64_t>(m.widest, cell->box.right);
    }
  }
  return m;
}

// Row tops: the baselines at least the row spacing `rs` apart, and each row
// the least gap `mg` below the one above (below its ink when that row is
// taller than a line of the template's font).
std::vector<int64_t> row_tops(const row_measures& m, int32_t rows, int32_t rs, int32_t mg, int64_t line_height) {
  std::vector<int64_t> top(rows, 0);
  for (int32_t i = 1; i < rows; ++i) {
    const int64_t y1 = top[i - 1] + m.ascent[i - 1] - m.ascent[i] + rs;
    int64_t y2 = top[i - 1] + (m.height[i - 1] > line_height ? m.ink[i - 1] : m.height[i - 1]);
    y2 += mg;
    top[i] = std::max(y1, y2);
  }
  return top;
}

// Cells into their rows by the row alignment; columns side by side, `cs`
// apart.
void place_cells(const grid& g, const cinfo_matrix& info, const row_measures& m, const std::vector<int64_t>& row_top,
                 int32_t cs) {
  int64_t x = 0;
  for (size_t k = 0; k < g.columns.size(); ++k) {
    ceq* col = g.columns[k];
    for (int32_t i = 0; i < g.count(k); ++i) {
      ceq* cell = g.cell(k, i);
      switch (info.align_row) {
        case 0: move(cell, 0, row_top[i] + m.ascent[i] - cell->baseline - cell->box.top); break;
        case 1: move(cell, 0, row_top[i] - cell->box.top); break;
        case 2: move(cell, 0, row_top[i] + m.ink[i] - cell->extent.bottom - cell->box.top); break;
        default: break;
      }
    }
    compute_box_extent(col);
    compute_row_extent(col);
    move(col, x, 0);
    x += (info.flag_a ? m.widest : int64_t(col->box.right) - col->box.left) + cs;
  }
}

// Where each placed row and column stands.
struct placed_grid {
  std::vector<int64_t> top, bottom, left, right;
};

placed_grid where_placed(const grid& g, const cinfo_matrix& info, int64_t widest) {
  const size_t C = g.columns.size();
  placed_grid p{std::vector<int64_t>(g.rows, INT64_MAX), std::vector<int64_t>(g.rows, INT64_MIN),
                std::vector<int64_t>(C), std::vector<int64_t>(C)};
  for (size_t k = 0; k < C; ++k) {
    const ceq* col = g.columns[k];
    p.left[k] = col->box.left;
    p.right[k] = info.flag_a ? p.left[k] + widest : col->box.right;
    for (int32_t i = 0; i < g.count(k); ++i) {
      p.top[i] = std::min<int64_t>(p.top[i], int64_t(g.cell(k, i)->box.top) + col->box.top);
      p.bottom[i] = std::max<int64_t>(p.bottom[i], int64_t(g.cell(k, i)->box.bottom) + col->box.top);
    }
  }
  return p;
}

// Rules between rows j and j + 1 over columns a-b, and between columns k
// and k + 1 over rows a-b, T thick: halfway into the gaps at inner ends, by
// the overhangs ho and vo at the matrix's edges; horizontal ones midway
// between row j's ink and the next row's top. Rules that reach past the
// top or left move the whole matrix. Answers the rules placed.
std::vector<ceq*> place_rules(const grid& g, cinfo_matrix& info, const row_measures& m, const placed_grid& at,
                              int32_t T, int32_t ho, int32_t vo) {
  const size_t C = g.columns.size();
  const int32_t R = g.rows;
  std::vector<ceq*> placed;
  int64_t min_left = 0, min_top = 0;
  for (int32_t j = 0; j < cinfo_matrix::kLines; ++j) {
    ceq* rule = info.hlines[j].line;
    if (!rule) continue;
    const cinfo_line& r = info.hlines[j];
    if (j + 1 >= R || !span_ok(r, C)) {
      unplace(rule);
      continue;
    }
    const size_t s = r.line_a, e = r.line_b;
    const int64_t l = s > 0 ? at.left[s] - (at.left[s] - at.right[s - 1]) / 2 : at.left[0] - ho;
    const int64_t rt = e + 1 < C ? at.right[e] + (at.left[e + 1] - at.right[e]) / 2 - T : at.right[e] - T + ho;
    rule->box.set(clamp(l), 0, clamp(rt), T);
    move(rule, 0, (at.top[j] + m.ink[j] + at.top[j + 1] - T) / 2);
    qv::sym::set_stroke_thickness(rule, T);
    min_left = std::min<int64_t>(min_left, rule->box.left);
    placed.push_back(rule);
  }
  for (int32_t k = 0; k < cinfo_matrix::kLines; ++k) {
    ceq* rule = info.vlines[k].line;
    if (!rule) continue;
    const cinfo_line& r = info.vlines[k];
    if (size_t(k) + 1 >= C || !span_ok(r, size_t(R))) {
      unplace(rule);
      continue;
    }
    const int32_t s = r.line_a, e = r.line_b;
    const int64_t t = s > 0 ? at.top[s] - (at.top[s] - at.bottom[s - 1]) / 2 : at.top[0] - vo;
    const int64_t b = e + 1 < R ? at.bottom[e] + (at.top[e + 1] - at.bottom[e]) / 2 - T : at.bottom[e] - T + vo;
    rule->box.set(0, clamp(t), T, clamp(b));
    move(rule, (at.right[k] + at.left[k + 1] - T) / 2, 0);
    qv::sym::set_stroke_thickness(rule, T);
    min_top = std::min<int64_t>(min_top, rule->box.top);
    placed.push_back(rule);
  }
  if (min_left != 0 || min_top != 0) {
    for (ceq* col : g.columns) move(col, -min_left, -min_top);
    for (ceq* rule : placed) move(rule, -min_left, -min_top);
  }
  for (ceq* rule : placed) {
    rule->extent.set(0, 0, rule->box.width(), rule->box.height());
    rule->flags = (rule->flags & ~(kCeqNew | kCeqForce)) | kCeqLaidOut;
  }
  return placed;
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
  const int64_t line_height = int64_t(node->glyph->ascent) + node->glyph->descent;

  const row_measures m = align_and_measure(doc, g, *info);
  place_cells(g, *info, m, row_tops(m, R, rs, mg, line_height), cs);
  const std::vector<ceq*> placed = place_rules(g, *info, m, where_placed(g, *info, m.widest), T, ho, vo);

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
