/*
 * Lets the user choose a matrix's size, alignment and rules, with a preview that also takes mouse
 * input, and turns the result into a matrix node. All of it works on one MatrixSettings, s_,
 * filled by the constructor or LoadFromMatrix, edited by the controls and the mouse, and read by
 * BuildMatrix. LayoutGrid derives the pixel geometry from the counts and stores it in the same
 * settings; painting and hit testing only read it, so it must run after a count changes and before
 * the preview is painted or clicked. Rule i of an orientation lies in the strip after row or
 * column i.
 */
#include "dialogs/matrix_dlg.h"

#include "dialogs/format_common.h"
#include "dialogs/format_pictures.h"

#include "core/ceq.h"
#include "core/ceqinfo.h"
#include "core/kind_ids.h"
#include "layout/templates/templates.h"
#include "platform/canvas.h"
#include "platform/host.h"

#include <algorithm>

namespace qv::dlg {

namespace {

constexpr int kFirstGap = 7;
constexpr int kGapStep = 2;
// The gap has to stay above this. Starting at 7 in steps of 2, it can only be 7, 5 or 3.
constexpr int kSmallestGap = 1;
// A cell along the longer axis may be at most this much taller (wider) than
// wide (high) when the counts differ.
constexpr double kMaxCellRatio = 1.5;

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kCellColor = RGB(198, 198, 198);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kNoRuleColor = RGB(200, 200, 200);

// The layout divides by both counts and the rule arrays are indexed by them, so the functions
// below give up early when either is out of range.
bool counts_valid(const MatrixSettings& s) {
  return s.rows >= 1 && s.rows <= kMatrixMaxCount && s.columns >= 1 && s.columns <= kMatrixMaxCount;
}

// One axis of n cells: the gap starts at 7 and shrinks by 2 while a cell
// would be 1 pixel or less, never reaching 1.
void size_axis(int n, int* cell, int* gap) {
  int g = kFirstGap;
  // n cells share what the n - 1 gaps between them leave. The division rounds down, and LayoutGrid
  // centres the few pixels left over.
  int size = (kMatrixGridSide - (n - 1) * g) / n;
  // At gap 3 the loop stops even if a cell is still 1 pixel or less, since the next step would
  // reach 1.
  while (size <= 1 && g - kGapStep > kSmallestGap) {
    g -= kGapStep;
    size = (kMatrixGridSide - (n - 1) * g) / n;
  }
  *cell = size;
  *gap = g;
}

bool in_strip(const MatrixRuleSetting& r, int x, int y) {
  // The right and bottom edges are excluded, so a point on the boundary of a strip and the next
  // cell belongs to the cell.
  return x >= r.strip_left && x < r.strip_right && y >= r.strip_top && y < r.strip_bottom;
}

bool in_square(int x, int y) {
  const int end = kMatrixGridOrigin + kMatrixGridSide;
  return x >= kMatrixGridOrigin && x < end && y >= kMatrixGridOrigin && y < end;
}

// A rule the preview draws and a click removes: present, starting inside
// the grid.
bool live(const MatrixRuleSetting& r, int across) { return r.present && std::min(r.from, r.to) < across; }

// Pen patterns as on and off runs of pixels: solid, dash, dot, dash-dot,
// dash-dot-dot.
struct Pattern {
  // Even positions are drawn and odd ones skipped. Counts must be even, or on and off runs would
  // collide where the pattern starts over.
  int runs[6];
  int count;
};
// The index is the style number. Solid has count 0 and is drawn as one run.
constexpr Pattern kPatterns[kMatrixRuleStyles] = {
    {{1}, 0}, {{18, 6}, 2}, {{3, 3}, 2}, {{9, 6, 3, 6}, 4}, {{9, 3, 3, 3, 3, 3}, 6},
};

// A one-pixel line from a to b (exclusive) at c, horizontal or vertical.
void pattern_line(qv::Canvas& canvas, bool horizontal, int a, int b, int c, int style, COLORREF color) {
  const Brush brush{BS_SOLID, color};
  // A style outside the table is drawn solid.
  const Pattern& p = kPatterns[style >= 0 && style < kMatrixRuleStyles ? style : 0];
  auto run = [&](int from, int to) {
    if (to <= from) return;
    canvas.FillRect(horizontal ? Rect{from, c, to, c + 1} : Rect{c, from, c + 1, to}, brush);
  };
  // Must come before the loop, where a count of 0 would be a division by zero.
  if (p.count == 0) {
    run(a, b);
    return;
  }
  int pos = a;
  // Dash-dot from 0 to 30 draws 0-9, 15-18 and 24-30: the last dash would end at 33 and is cut at
  // the line's end.
  for (int k = 0; pos < b; k = (k + 1) % p.count) {
    const int len = p.runs[k];
    if (k % 2 == 0) run(pos, std::min(pos + len, b));
    pos += len;
  }
}

// The rules of one orientation. A horizontal rule lies in a strip between
// two rows and runs along the columns; a vertical one lies between two
// columns and runs along the rows.
struct RuleAxis {
  bool horizontal;
  int strips;  // the strips between neighbouring cells
  int cells;   // the cells a rule runs along
  int step;    // a cell and a gap along the rule
  int gap;
};

// With 3 rows and 4 columns there are 2 horizontal strips, each running along 4 cells in steps of
// a column's width and gap. A single row has no horizontal strip at all.
RuleAxis rule_axis(const MatrixSettings& s, bool horizontal) {
  if (horizontal) return {true, s.rows - 1, s.columns, s.cell_width + s.column_gap, s.column_gap};
  return {false, s.columns - 1, s.rows, s.cell_height + s.row_gap, s.row_gap};
}

// Works for const and non-const settings and returns the array itself by reference, so painting
// reads the rules and the mouse code changes them in place.
template <class Settings>
auto& rules_of(Settings& s, bool horizontal) {
  return horizontal ? s.horizontal : s.vertical;
}

// A strip's ends along its rule and its middle across it.
int strip_start(const MatrixRuleSetting& r, bool horizontal) { return horizontal ? r.strip_left : r.strip_top; }
int strip_end(const MatrixRuleSetting& r, bool horizontal) { return horizontal ? r.strip_right : r.strip_bottom; }
int strip_middle(const MatrixRuleSetting& r, bool horizontal) {
  return horizontal ? (r.strip_top + r.strip_bottom) / 2 : (r.strip_left + r.strip_right) / 2;
}

}  // namespace

// Writes only geometry: present, style, from and to of each rule are left alone, so rules survive
// a change of the counts.
void LayoutGrid(MatrixSettings& s) {
  if (!counts_valid(s)) return;
  int cw = 0, ch = 0, cg = 0, rg = 0;
  // The axis with more cells decides cell size and gap, and the other takes its gap. For 4 columns
  // by 3 rows, a width of 20 gives a height of 26 (20 * 4 / 3, rounded down); for 5 by 1 the ratio
  // is held at 1.5, giving 30. The shorter axis fits, since its cells together are no longer than
  // the long axis's and it has fewer gaps.
  if (s.columns > s.rows) {
    size_axis(s.columns, &cw, &cg);
    ch = static_cast<int>(cw * std::min(static_cast<double>(s.columns) / s.rows, kMaxCellRatio));
    rg = cg;
  } else if (s.rows > s.columns) {
    size_axis(s.rows, &ch, &rg);
    cw = static_cast<int>(ch * std::min(static_cast<double>(s.rows) / s.columns, kMaxCellRatio));
    cg = rg;
  } else {
    size_axis(s.columns, &cw, &cg);
    size_axis(s.rows, &ch, &rg);
  }
  // Half of the unused pixels go before the first cell, which centres the grid in the square.
  const int left = kMatrixGridOrigin + (kMatrixGridSide - (s.columns - 1) * cg - s.columns * cw) / 2;
  const int top = kMatrixGridOrigin + (kMatrixGridSide - (s.rows - 1) * rg - s.rows * ch) / 2;
  // Strip i lies just below row i. The one below the last row holds no rule in the preview, but
  // MatrixRowAt needs its far edge.
  for (int i = 0; i <= s.rows && i < MatrixSettings::kRules; ++i) {
    MatrixRuleSetting& r = s.horizontal[i];
    r.strip_left = left;
    // The strip ends with the last cell, hence the final gap taken off: two columns of 20 with gap
    // 7 make it 47 wide.
    r.strip_right = left + s.columns * (cw + cg) - cg;
    r.strip_top = top + i * (ch + rg) + ch;
    r.strip_bottom = r.strip_top + rg;
  }
  for (int j = 0; j <= s.columns && j < MatrixSettings::kRules; ++j) {
    MatrixRuleSetting& r = s.vertical[j];
    r.strip_left = left + j * (cw + cg) + cw;
    r.strip_right = r.strip_left + cg;
    r.strip_top = top;
    r.strip_bottom = top + s.rows * (ch + rg) - rg;
  }
  s.cell_width = cw;
  s.cell_height = ch;
  s.column_gap = cg;
  s.row_gap = rg;
  s.grid_left = left;
  s.grid_top = top;
}

// A column reaches to the far side of the gap after it. With the grid at 5, cells of 20 and gaps
// of 7, the edges are 32, 59 and 86, so x = 32 is column 0 and x = 33 column 1. Points outside the
// grid give the nearest end column, which keeps a drag that leaves the grid in range.
int MatrixColumnAt(const MatrixSettings& s, int x) {
  if (!counts_valid(s)) return 0;
  const auto edge = [&](int j) { return s.vertical[j].strip_right; };
  if (x < edge(0)) return 0;
  if (x > edge(s.columns - 1)) return s.columns - 1;
  for (int c = 1; c < s.columns; ++c)
    if (edge(c - 1) < x && edge(c) >= x) return c;
  return 0;
}

// The same rule for rows: the gap below a row belongs to that row.
int MatrixRowAt(const MatrixSettings& s, int y) {
  if (!counts_valid(s)) return 0;
  const auto edge = [&](int i) { return s.horizontal[i].strip_bottom; };
  if (y < edge(0)) return 0;
  if (y > edge(s.rows - 1)) return s.rows - 1;
  for (int r = 1; r < s.rows; ++r)
    if (edge(r - 1) < y && edge(r) >= y) return r;
  return 0;
}

void PaintMatrixPreview(const MatrixSettings& s, qv::Canvas& canvas) {
  if (!counts_valid(s)) return;
  const int side_end = kMatrixGridOrigin + kMatrixGridSide;
  // The white ground reaches one pixel short of the square's far edges.
  canvas.FillRect(Rect{1, 1, side_end - kMatrixGridOrigin + 1, side_end - kMatrixGridOrigin + 1}, Brush{BS_SOLID, kWhite});
  // The canvas's pen and brush are kept and put back after the cells, so the caller's choice is
  // not lost.
  const Pen old_pen = canvas.SelectPen(Pen{PS_SOLID, 1, kBlack});
  const Brush old_brush = canvas.SelectBrush(Brush{BS_SOLID, kCellColor});
  for (int r = 0; r < s.rows; ++r)
    for (int c = 0; c < s.columns; ++c) {
      const int x = s.grid_left + c * (s.cell_width + s.column_gap);
      const int y = s.grid_top + r * (s.cell_height + s.row_gap);
      canvas.Rectangle(x, y, x + s.cell_width, y + s.cell_height);
    }
  canvas.SelectPen(old_pen);
  canvas.SelectBrush(old_brush);
  // Rules: only the strips between neighbouring rows and columns, all
  // cleared before any is drawn.
  const Brush white{BS_SOLID, kWhite};
  // Two passes are needed because the strips cross: clearing a vertical strip after a horizontal
  // rule was drawn would cut a hole in the rule.
  for (bool h : {true, false})
    for (int i = 0; i < rule_axis(s, h).strips; ++i) {
      const MatrixRuleSetting& r = rules_of(s, h)[i];
      canvas.FillRect(h ? Rect{kMatrixGridOrigin, r.strip_top, side_end, r.strip_bottom}
                        : Rect{r.strip_left, kMatrixGridOrigin, r.strip_right, side_end},
                      white);
    }
  for (bool h : {true, false}) {
    const RuleAxis a = rule_axis(s, h);
    for (int i = 0; i < a.strips; ++i) {
      const MatrixRuleSetting& r = rules_of(s, h)[i];
      const int middle = strip_middle(r, h);
      if (live(r, a.cells)) {
        // One past the last cell covered, and never past the grid: a rule that runs to a column
        // since removed is shown shortened. Taking the larger and smaller end lets a rule be
        // dragged in either direction.
        const int u = std::min(a.cells, std::max(r.from, r.to) + 1);
        // Starting half a gap early makes both ends fall in the middle of a gap. With strip start
        // 5, step 27 and gap 7, a rule over cells 1 to 2 runs from 29 to 83, while the cells
        // themselves reach from 32 to 79.
        const int start = strip_start(r, h) - a.gap / 2;
        pattern_line(canvas, h, a.step * std::min(r.from, r.to) + start, a.step * u + start, middle, r.style, kBlack);
      } else {
        // A strip without a live rule gets a thin grey line, which shows where a click would put
        // one.
        pattern_line(canvas, h, strip_start(r, h), strip_end(r, h), middle, 0, kNoRuleColor);
      }
    }
  }
}

MatrixDialog::MatrixDialog(int columns, int rows) : Dialog(kMatrixDialogId, kMatrixTitle) {
  s_ = MatrixSettings{};
  s_.columns = columns;
  s_.rows = rows;
  // Both defaults mean centred, but the numbers differ: 0 is the centre for rows and 1 for
  // columns.
  s_.row_alignment = 0;
  s_.column_alignment = 1;
  // Last, because it needs the counts. Counts out of range leave the geometry as MatrixSettings
  // sets it up.
  LayoutGrid(s_);
}

bool MatrixDialog::LoadFromMatrix(const ceq* matrix) {
  if (!matrix || matrix->kind != kNodeTemplate || matrix->id != kTemplateMatrix) return false;
  const auto* m = node_info<cinfo_matrix>(matrix);
  if (!m) return false;
  // Filled as a fresh copy and assigned to s_ only at the end, so a node that is no matrix changes
  // nothing and no rule of the previous settings remains.
  MatrixSettings s;
  s.rows = m->rows;
  s.columns = m->columns;
  s.row_alignment = m->align_row;
  s.column_alignment = m->align_column;
  s.same_width = m->flag_a;
  s.second_flag = m->flag_b;
  LayoutGrid(s);
  // A rule exists where get_hline hands back a line. The loop includes the rule below the last
  // row: the preview does not show it, but it stays in s_ for BuildMatrix.
  for (int i = 0; i < s.rows && i < MatrixSettings::kRules; ++i) {
    int32_t a = 0, b = 0;
    ceq* line = nullptr;
    m->get_hline(i, &a, &b, &line);
    if (line) s.horizontal[i].present = 1, s.horizontal[i].from = a, s.horizontal[i].to = b;
  }
  for (int j = 0; j < s.columns && j < MatrixSettings::kRules; ++j) {
    int32_t a = 0, b = 0;
    ceq* line = nullptr;
    m->get_vline(j, &a, &b, &line);
    if (line) s.vertical[j].present = 1, s.vertical[j].from = a, s.vertical[j].to = b;
  }
  s_ = s;
  return true;
}

ceq* MatrixDialog::BuildMatrix() const {
  // Gives null, and creates nothing, when a count is out of range.
  if (!counts_valid(s_)) return nullptr;
  return ctempl_matrix::create_from_settings(s_);
}

void MatrixDialog::build() {
  add(0, Kind::Label, "Column:");
  add(kMatrixColumnsId, Kind::NumEdit);
  add(0, Kind::Label, "Row :");
  add(kMatrixRowsId, Kind::NumEdit);
  add(0, Kind::Label, "Align:");
  // The position in this table is the alignment value stored in the settings, the offset of the
  // radio button's id and the number given to the picture.
  static const char* const kColumnAligns[7] = {"Left", "Center", "Right", "At \"=\", others left",
                                               "At \"=\", others right", "At \".\"", "At \",\""};
  for (int v = 0; v < 7; ++v) {
    Control& c = add(kMatrixColumnAlign0Id + v, Kind::Radio, kColumnAligns[v]);
    c.width = kAlignPictureWidth;
    c.height = kAlignPictureHeight;
    // v is captured by value, as the function runs long after the loop has ended.
    c.paint = [v](qv::Canvas& canvas, int w, int h) { PaintColumnAlignPicture(canvas, w, h, v); };
    on(kMatrixColumnAlign0Id + v, Notify::Click, [this, v](Event&) { set_column_align(v); });
  }
  add(0, Kind::Label, "Align:");
  struct RowAlign {
    int id;
    const char* name;
    int value;
  };
  // Listed in display order, which is not the order of the values, so each carries its own.
  static const RowAlign kRowAligns[] = {
      {kMatrixRowTopId, "Top", 1}, {kMatrixRowCenterId, "Center", 0}, {kMatrixRowBottomId, "Bottom", 2}};
  for (const RowAlign& a : kRowAligns) {
    const int v = a.value;
    Control& c = add(a.id, Kind::Radio, a.name);
    c.width = kAlignPictureWidth;
    c.height = kAlignPictureHeight;
    c.paint = [v](qv::Canvas& canvas, int w, int h) { PaintRowAlignPicture(canvas, w, h, v); };
    on(a.id, Notify::Click, [this, v](Event&) { set_row_align(v); });
  }
  Control& preview = add(kMatrixPreviewId, Kind::Custom);
  preview.width = preview.height = kMatrixPreviewSize;
  // Reads s_ at the time of painting, so a change needs only invalidate() to become visible.
  preview.paint = [this](qv::Canvas& canvas, int, int) { PaintMatrixPreview(s_, canvas); };
  on(kMatrixPreviewId, Notify::Mouse, [this](Event& e) { on_mouse(e); });
  // The check box is disabled: it shows the loaded flag, and the user cannot change it.
  add(kMatrixSameWidthId, Kind::Check, "Same width for Columns").enabled = false;
  add(IDOK, Kind::Button, "OK");
  add(IDCANCEL, Kind::Button, "Cancel");
  // Unlike the toolbar's handlers, these do not test the origin. on_count relies on that, as a
  // count it corrects with set_text is taken over through a second Change.
  on(kMatrixColumnsId, Notify::Change, [this](Event& e) { on_count(e, true); });
  on(kMatrixRowsId, Notify::Change, [this](Event& e) { on_count(e, false); });
}

bool MatrixDialog::on_init() {
  dragging_ = false;
  // -1 means no rule is being dragged and no end has been drawn.
  drag_rule_ = drag_orientation_ = last_end_ = -1;
  set_text(kMatrixColumnsId, std::to_string(s_.columns));
  set_text(kMatrixRowsId, std::to_string(s_.rows));
  set_column_align(s_.column_alignment);
  set_row_align(s_.row_alignment);
  set_check(kMatrixSameWidthId, s_.same_width != 0);
  enable(kMatrixSameWidthId, false);
  return true;
}

void MatrixDialog::set_column_align(int value) {
  s_.column_alignment = value;
  // Sets all seven buttons so that at most one is checked; a value outside 0 to 6 leaves none
  // checked.
  for (int v = 0; v < 7; ++v) set_check(kMatrixColumnAlign0Id + v, v == value);
}

void MatrixDialog::set_row_align(int value) {
  s_.row_alignment = value;
  set_check(kMatrixRowTopId, value == 1);
  set_check(kMatrixRowCenterId, value == 0);
  set_check(kMatrixRowBottomId, value == 2);
}

void MatrixDialog::on_count(Event& e, bool columns) {
  int value = 0;
  // Text that is no integer (an edit emptied to type anew) keeps the last
  // valid count; OK refuses to close on it.
  if (!ReadDialogInt(text(e.id), &value)) return;
  // s_ is not touched here. Typing too large a number replaces the text with the maximum, and the
  // change this causes stores the count and lays out the grid.
  if (value > kMatrixMaxCount) {
    set_text(e.id, std::to_string(kMatrixMaxCount));  // comes back as the program's change
    return;
  }
  if (value < 1) {
    host().message_box(kMatrixCountMessage, "", MB_OK);
    set_text(e.id, std::to_string(kMatrixResetCount));
    return;
  }
  (columns ? s_.columns : s_.rows) = value;
  // Laid out before the repaint, which reads the new geometry. Rules beyond a smaller grid stay in
  // s_ undrawn and show again when the count grows back.
  LayoutGrid(s_);
  invalidate(kMatrixPreviewId);
}

int MatrixDialog::cell_under(bool horizontal, int x, int y) const {
  // A horizontal rule runs along columns, so only x matters for it, and for a vertical rule only
  // y.
  return horizontal ? MatrixColumnAt(s_, x) : MatrixRowAt(s_, y);
}

void MatrixDialog::on_mouse(Event& e) {
  const int x = e.x, y = e.y;
  switch (e.arg) {
    case kMouseDown: {
      if (!in_square(x, y)) return;
      // The strips below the last row and right of the last column lie
      // outside the grid and take no clicks.
      for (bool h : {true, false}) {
        // Horizontal strips are tried first, so a click where two strips cross goes to the
        // horizontal rule.
        const RuleAxis axis = rule_axis(s_, h);
        for (int i = 0; i < axis.strips; ++i) {
          MatrixRuleSetting& r = rules_of(s_, h)[i];
          if (!in_strip(r, x, y)) continue;
          // A click on a visible rule removes it and starts no drag. A rule that is present but
          // starts outside the grid cannot be seen, so the click replaces it with a new one.
          if (live(r, axis.cells)) {
            r.present = 0;
          } else {
            r.present = 1;
            r.style = 0;
            // The new rule covers the clicked cell alone; dragging then moves only its far end.
            r.from = r.to = cell_under(h, x, y);
            drag_rule_ = i;
            drag_orientation_ = h ? 1 : 0;
            // A vertical drag draws its first end anew.
            last_end_ = h ? r.to : -1;
            dragging_ = true;
          }
          invalidate(kMatrixPreviewId);
          return;
        }
      }
      return;
    }
    case kMouseMove: {
      if (!dragging_ || drag_rule_ < 0) return;
      const bool horizontal = drag_orientation_ == 1;
      MatrixRuleSetting& r = horizontal ? s_.horizontal[drag_rule_] : s_.vertical[drag_rule_];
      // The pointer may leave the strip or the square. Only its position along the rule counts,
      // and to may end up below from.
      r.to = cell_under(horizontal, x, y);
      // Repaints only when the end reaches another cell, not for each pixel moved.
      if (r.to != last_end_) {
        last_end_ = r.to;
        invalidate(kMatrixPreviewId);
      }
      return;
    }
    case kMouseUp:
      dragging_ = false;
      drag_rule_ = drag_orientation_ = last_end_ = -1;
      return;
    case kMouseRightDown: {
      if (!in_square(x, y)) return;
      MatrixRuleSetting* hit = nullptr;
      for (bool h : {true, false}) {
        const RuleAxis axis = rule_axis(s_, h);
        for (int i = 0; i < axis.strips && !hit; ++i) {
          MatrixRuleSetting& r = rules_of(s_, h)[i];
          // Only a visible rule can be hit, so a right click on an empty strip does nothing.
          if (in_strip(r, x, y) && live(r, axis.cells)) hit = &r;
        }
      }
      if (!hit) return;
      // Steps to the next pattern and from the last back to 0. A style out of range also becomes
      // 0, the solid line it was drawn as.
      hit->style = hit->style >= 0 && hit->style < kMatrixRuleStyles - 1 ? hit->style + 1 : 0;
      invalidate(kMatrixPreviewId);
      return;
    }
    default:
      return;
  }
}

void MatrixDialog::OnOK() {
  s_.same_width = checked(kMatrixSameWidthId) ? 1 : 0;
  int columns = 0, rows = 0;
  // on_count ignores text that is no integer, so s_ could still hold an older count than the box
  // shows. Refusing to close here keeps that stale count from being used.
  const bool columns_ok = ReadDialogInt(text(kMatrixColumnsId), &columns);
  if (!columns_ok || !ReadDialogInt(text(kMatrixRowsId), &rows)) {
    host().message_box(kNotIntegerMessage, "", MB_OK | MB_ICONWARNING);
    // The column box is checked first, so with both wrong the focus goes there.
    set_focus(columns_ok ? kMatrixRowsId : kMatrixColumnsId);
    return;
  }
  // The numbers just read are not stored, since on_count has already put them into s_.
  Dialog::OnOK();
}

}  // namespace qv::dlg
