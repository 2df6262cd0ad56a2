/*
 * Keeps a scrolling view over a borrowed colour table: lookups and changes go through to the
 * table, while the list holds only a top index, a selected index and the row rectangles.
 * SetClientSize makes the rectangles, and scrolling, hit testing and painting all depend on them,
 * so it has to run before any of these give useful results; Paint runs it itself. The table is
 * read by position, and both indices are positions, not colour ids. Changes end in Redraw, which
 * only calls the window's hook.
 */
#include "dialogs/colorlist.h"

#include <algorithm>
#include <cstring>
#include <set>

namespace qv {

namespace {

constexpr size_t kMaxNameBytes = sizeof(color_unit_t::name) - 1;
constexpr std::string_view kEllipsis = "...";
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kSelectedRow = RGB(200, 200, 255);
// Rows: the first inset from the client rectangle, 13 pixels high.
constexpr int kRowInsetLeft = 4, kRowInsetTop = 2, kRowInsetRight = 3, kRowHeight = 13;
// Where a row's swatch, model icon and spot mark stand from its right edge.
constexpr int kSwatchLeft = 21, kSwatchRight = 12, kIconLeft = 10, kIconTop = 2, kSpotLeft = 18, kSpotTop = 5;
constexpr int kIconSize = 10, kSpotSize = 4;

// Folds ASCII letters only, independent of the locale; bytes of 128 and above compare as they are.
char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string lowered(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = lower(c);
  return out;
}

// The length is bounded by the array, so a name that fills it without a terminator is still read
// correctly.
std::string_view name_of(const color_unit_t& c) { return std::string_view(c.name, strnlen(c.name, sizeof c.name)); }

bool rgb_like(uint16_t model) { return model == kColorModelRgb || model == kColorModelWeb; }

}  // namespace

// Scans by index until get fails, so the lowest matching position wins. Without a match, out is
// left untouched.
bool FindMatchingColor(const ceqn_color_table& table, const color_unit_t& entry, uint32_t mask, color_unit_t* out) {
  color_unit_t e;
  for (uint32_t i = 0; table.get(i, &e); ++i) {
    if (!color_matches(e, entry, mask, true)) continue;
    if (out) *out = e;
    return true;
  }
  return false;
}

// Anything after an embedded NUL is dropped before comparing, since the name ends up as a C
// string. With "red" in the table, "Red" becomes "Red - 2".
std::string UniqueColorName(const ceqn_color_table& table, const std::string& base_in) {
  std::string base = base_in.substr(0, std::min(base_in.find('\0'), kMaxNameBytes));
  // The names in use, once, so that a table of many colours named alike
  // costs one pass and not one per number tried.
  std::set<std::string, std::less<>> taken;
  color_unit_t e;
  for (uint32_t i = 0; table.get(i, &e); ++i) taken.insert(lowered(name_of(e)));
  if (!taken.count(lowered(base))) return base;
  for (unsigned n = 2;; ++n) {
    const std::string suffix = " - " + std::to_string(n);
    // The suffix length is taken off the limit first: with 63 bytes, " - 2" leaves 59 for the base
    // and " - 10" leaves 58, so the number is never cut off.
    const std::string name = base.substr(0, kMaxNameBytes - suffix.size()) + suffix;
    if (!taken.count(lowered(name))) return name;
  }
}

// Bytes are read as unsigned so that those above 127 do not turn into negative codes. A character
// without metrics adds no width.
int CanvasTextWidth(const Canvas& canvas, const std::string& text) {
  int w = 0;
  for (unsigned char ch : text) {
    GlyphMetrics g;
    if (canvas.GetGlyphMetrics(ch, g)) w += g.cell_inc_x;
  }
  return w;
}

// With 5 pixels a character and a limit of 32, "Turquoise" (45) is cut to "Turquo" (30), turns
// into "Turqu..." (40), then shrinks through "Turq..." (35) to "Tur..." (30).
std::string FitTextToWidth(const std::string& text, int limit, const TextMeasure& measure) {
  std::string t = text;
  bool cut = false;
  while (!t.empty() && measure(t) > limit) {
    t.pop_back();
    cut = true;
  }
  if (!cut) return t;
  // The last remaining character gives way to the ellipsis.
  if (!t.empty()) t.pop_back();
  t += kEllipsis;
  while (t.size() > kEllipsis.size() && measure(t) > limit) t.erase(t.size() - kEllipsis.size() - 1, 1);
  return t;
}

// ---- the list

void CColorList::SetTable(ceqn_color_table* table) {
  // Another table is shown from its first colour.
  if (table != table_) top_ = 0;
  // The selected index is not reset here; if it lies past the new table's end, the selection
  // getters report nothing.
  table_ = table;
  Redraw();
}

bool CColorList::GetSelectedColor(color_unit_t* out) const {
  if (!table_) return false;
  if (selected_ < 0) {
    if (out) out->id = -1;
    return false;
  }
  color_unit_t c;
  if (!table_->get(static_cast<uint32_t>(selected_), &c)) return false;
  if (out) *out = c;
  return true;
}

int CColorList::GetSelectedCode() const {
  return table_ && selected_ >= 0 && selected_ < count() ? code_ : 0;
}

// An unknown id leaves the previous selection standing, and the top row does not move in either
// case.
void CColorList::SelectById(int32_t id) {
  if (!table_) return;
  uint32_t index = 0;
  if (table_->find(id, nullptr, &index)) selected_ = static_cast<int>(index);
  Redraw();
}

void CColorList::ClearSelection() {
  selected_ = -1;
  Redraw();
}

bool CColorList::FindColor(int32_t id, color_unit_t* out) const { return table_ && table_->find(id, out); }

bool CColorList::FindMatching(const color_unit_t& entry, int32_t* found_id, uint32_t mask) const {
  if (!table_) return false;
  color_unit_t found;
  if (!FindMatchingColor(*table_, entry, mask, &found)) return false;
  if (found_id) *found_id = found.id;
  return true;
}

bool CColorList::AddColor(const color_unit_t& entry, int32_t* new_id) {
  if (!table_) return false;
  color_unit_t c = entry;
  // The unique name goes into the local copy, so the caller's entry keeps its own name.
  set_color_name(c, UniqueColorName(*table_, std::string(name_of(entry))).c_str());
  int32_t id = -1;
  const bool ok = table_->add(c, &id);
  if (ok && new_id) *new_id = id;
  Redraw();
  return ok;
}

bool CColorList::ReplaceColor(const color_unit_t& entry) {
  if (!table_) return false;
  const bool ok = table_->update(entry);
  Redraw();
  return ok;
}

bool CColorList::RemoveColor(const color_unit_t& entry) {
  if (!table_) return false;
  const bool ok = table_->remove(entry.id);
  // After a removal the same position can hold another colour, so the index is dropped, even when
  // the table refused.
  selected_ = -1;
  Redraw();
  return ok;
}

void CColorList::SetClientSize(int w, int h) {
  rows_.clear();
  for (int top = kRowInsetTop;; top += kRowPitch) {
    const Rect r{kRowInsetLeft, top, w - kRowInsetRight, top + kRowHeight};
    // Keeps every row clear of the border line at h - 1. For h = 50 the rows end at 15, 30 and 45;
    // the next would end at 60, so three fit.
    if (r.bottom >= h - 1) break;
    rows_.push_back(r);
  }
}

CColorList::ScrollInfo CColorList::scroll_info() const {
  ScrollInfo s;
  s.min = 0;
  s.max = std::max(count(), top_ + visible_rows());
  // A Windows scroll bar stops at max - page + 1. For 20 colours and 6 rows that is 20 - 7 + 1 =
  // 14, the same last top row that Clamp allows.
  s.page = visible_rows() + 1;
  s.pos = top_;
  return s;
}

void CColorList::Clamp() {
  const int n = count(), rows = visible_rows();
  if (top_ < 0 || n < rows) top_ = 0;
  else if (top_ > n - rows) top_ = n - rows;
  // The selection stays in view.
  if (selected_ >= 0) {
    // Scrolling drags the selection along: with top_ at 5, a selected index of 3 becomes 5. The
    // owner is not told.
    if (selected_ < top_) selected_ = top_;
    else if (rows > 0 && selected_ > top_ + rows - 1) selected_ = top_ + rows - 1;
  }
}

void CColorList::ScrollBy(int notches) {
  top_ -= notches;
  Clamp();
  Redraw();
}

void CColorList::OnVScroll(int code, int track_position) {
  if (!table_) return;
  switch (code) {
    case kScrollLineUp: top_ -= 1; break;
    case kScrollLineDown: top_ += 1; break;
    case kScrollPageUp: top_ -= visible_rows(); break;
    case kScrollPageDown: top_ += visible_rows(); break;
    // The tracked position is an absolute top row, unlike the relative steps above. The final
    // thumb position code falls to the default, as tracking has already moved the list.
    case kScrollThumbTrack: top_ = track_position; break;
    default: break;
  }
  Clamp();
  Redraw();
}

// Rows are 13 pixels high at a pitch of 15, so a point in the 2-pixel gap between them hits
// nothing. The result counts from the top visible row, and callers add top_.
int CColorList::RowAt(int x, int y) const {
  for (size_t i = 0; i < rows_.size(); ++i) {
    const Rect& r = rows_[i];
    if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return static_cast<int>(i);
  }
  return -1;
}

void CColorList::Click(int x, int y, int message) {
  if (!table_) {
    selected_ = -1;
    return;
  }
  const int row = RowAt(x, y);
  const int index = row < 0 ? -1 : top_ + row;
  const bool hit = index >= 0 && index < count();
  selected_ = hit ? index : -1;
  Redraw();
  // Called last, so an owner that asks for the selected colour gets the one just clicked. A click
  // beside the rows clears the selection silently.
  if (hit && owner_) owner_(message, code_);
}

void CColorList::OnLButtonDown(int x, int y) {
  if (release_palettes) release_palettes();
  Click(x, y, WM_COLORLIST_CLICK);
}

void CColorList::OnLButtonDblClk(int x, int y) { Click(x, y, WM_COLORLIST_DBLCLK); }

void CColorList::Redraw() {
  if (on_redraw) on_redraw();
}

void CColorList::Paint(Canvas& canvas, int w, int h) {
  SetClientSize(w, h);
  canvas.FillRect(Rect{0, 0, w, h}, Brush{BS_SOLID, kWhite});
  const Pen old_pen = canvas.SelectPen(Pen{PS_SOLID, 1, kBlack});
  canvas.Polyline({{0, 0}, {w - 1, 0}, {w - 1, h - 1}, {0, h - 1}, {0, 0}});
  if (table_) {
    // The font must be selected before any name is measured, because the widths come from the
    // canvas's current font.
    const LogFont old_font = canvas.SelectFont(font);
    canvas.SetBkMode(TRANSPARENT);
    canvas.SetTextColor(kBlack);
    const TextMeasure measure = [&canvas](const std::string& s) { return CanvasTextWidth(canvas, s); };
    for (int row = 0; row < visible_rows(); ++row) {
      const int index = top_ + row;
      color_unit_t c;
      if (index >= count() || !table_->get(static_cast<uint32_t>(index), &c)) break;
      const Rect& r = rows_[static_cast<size_t>(row)];
      // One pixel taller than the row, so that the background also lies under the swatch frame's
      // lower line at r.bottom.
      canvas.FillRect(Rect{r.left, r.top, r.right, r.bottom + 1},
                      Brush{BS_SOLID, index == selected_ ? kSelectedRow : kWhite});
      // The name starts at left + 1 and may reach right - 23, two pixels short of the swatch at
      // right - 21.
      const std::string name = FitTextToWidth(std::string(name_of(c)), r.width() - kNameRoom, measure);
      canvas.TextOut(r.left + 1, r.top, name);
      const Rect swatch{r.right - kSwatchLeft, r.top, r.right - kSwatchRight, r.bottom};
      canvas.FillRect(swatch, Brush{BS_SOLID, c.rgb & 0xFFFFFF});
      canvas.Polyline({{swatch.left, swatch.top},
                       {swatch.right, swatch.top},
                       {swatch.right, swatch.bottom},
                       {swatch.left, swatch.bottom},
                       {swatch.left, swatch.top}});
      DrawModelIcon(canvas, r.right - kIconLeft, r.top + kIconTop, c.model);
      // The mark lies inside the swatch, so it has to be drawn after the swatch is filled.
      if (c.flag == 2) DrawSpotMark(canvas, r.right - kSpotLeft, r.top + kSpotTop);
    }
    canvas.SelectFont(old_font);
  }
  canvas.SelectPen(old_pen);
}

void DrawModelIcon(Canvas& canvas, int x, int y, uint16_t model) {
  auto fill = [&](int l, int t, int r, int b, COLORREF c) { canvas.FillRect(Rect{x + l, y + t, x + r, y + b}, Brush{BS_SOLID, c}); };
  if (rgb_like(model)) {
    // Three upright bars.
    fill(0, 0, 3, kIconSize, RGB(255, 0, 0));
    fill(3, 0, 6, kIconSize, RGB(0, 160, 0));
    fill(6, 0, 9, kIconSize, RGB(0, 0, 255));
  } else if (model == kColorModelCmyk) {
    // Four squares.
    fill(0, 0, 5, 5, RGB(0, 255, 255));
    fill(5, 0, 10, 5, RGB(255, 0, 255));
    fill(0, 5, 5, 10, RGB(255, 255, 0));
    fill(5, 5, 10, 10, RGB(0, 0, 0));
  } else {
    // A ramp from white at the top to black at the bottom.
    for (int i = 0; i < kIconSize; ++i) {
      // Dividing by 9 rather than 10 makes the ramp end exactly at black: i = 0 gives 255, i = 4
      // gives 142 and i = 9 gives 0.
      const unsigned g = static_cast<unsigned>(255 - i * 255 / (kIconSize - 1));
      fill(0, i, kIconSize - 1, i + 1, RGB(g, g, g));
    }
  }
}

void DrawSpotMark(Canvas& canvas, int x, int y) {
  canvas.FillRect(Rect{x, y, x + kSpotSize, y + kSpotSize}, Brush{BS_SOLID, RGB(64, 64, 64)});
}

}  // namespace qv
