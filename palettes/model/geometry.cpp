/*
 * Turns a zoom percentage and pixel positions into the rectangles and indices of the palettes,
 * with functions that keep no state. LayoutButtons places a row of buttons and HitButton finds one
 * of them again; KeyToButton and KeyPressPoint turn a key into a button number and a point.
 * MakeItemGrid comes first for items: the cell, hit and letter functions read the columns, rows
 * and cell size it works out.
 */
#include "palettes/model/geometry.h"

#include "palettes/model/tables.h"

#include <cmath>

namespace qv {

namespace {
constexpr int kButtonStep = 33;
constexpr int kFirstButtonX = 1;    // x starts here; each button is moved 2 further
constexpr int kButtonShift = 2;
constexpr int kKeyBoxSize = 15;
constexpr double kKeyRightInset = 1.3;
constexpr int kKeyLetterPoints = 8;
constexpr int kPopupKeyBox = 13;
constexpr int kKeyPressY = 24;
}  // namespace

int zoom_trunc(double x) { return static_cast<int>(std::trunc(x)); }

int zoom_nearest(double x) { return static_cast<int>(static_cast<float>(x) + 0.5f); }

std::vector<Rect> LayoutButtons(int count, int height, int zoom) {
  const double f = zoom_factor(zoom);
  std::vector<Rect> out;
  if (count <= 0) return out;
  out.reserve(static_cast<size_t>(count));
  const int side = zoom_nearest(kButtonSize * f) + 1;
  const int top = zoom_trunc(height - kButtonSize * f) / 2 - 1;
  int x = kFirstButtonX;
  for (int i = 0; i < count; ++i) {
    const int left = x + kButtonShift;
    out.push_back({left, top, left + side, top + side});
    // The step is rounded once and then added, so the gaps in a row are equal: at 100 % buttons of
    // 33 pixels touch (3, 36, 69), at 150 % buttons of 49 stand 50 apart.
    x += zoom_nearest(kButtonStep * f);
  }
  return out;
}

int HitButton(const std::vector<Rect>& buttons, int x, int y) {
  for (size_t i = 0; i < buttons.size(); ++i)
    if (rect_contains(buttons[i], x, y)) return static_cast<int>(i);
  return -1;
}

Rect ButtonKeyLetterRect(const Rect& b, int zoom) {
  const double f = zoom_factor(zoom);
  const int box = zoom_nearest(kKeyBoxSize * f);
  return {b.right - box, b.bottom - box, b.right - zoom_nearest(kKeyRightInset * f), b.bottom - 1};
}

Point KeyPressPoint(int button, int zoom) {
  return {zoom_trunc(kButtonStep * zoom_factor(zoom) * (button + 0.5)), kKeyPressY};
}

// Letters are folded to upper case first, and template letters win over symbol ones. A zero key
// matches nothing, and on false kind and button stay as they were.
bool KeyToButton(char key, int& kind, int& button) {
  if (key >= 'a' && key <= 'z') key = static_cast<char>(key - 'a' + 'A');
  size_t i = kTemplateKeyLetters.find(key);
  if (key && i != std::string_view::npos) {
    kind = kTemplatePaletteKind;
    button = static_cast<int>(i);
    return true;
  }
  i = kSymbolKeyLetters.find(key);
  if (key && i != std::string_view::npos) {
    kind = kSymbolPaletteKind;
    button = static_cast<int>(i);
    return true;
  }
  return false;
}

int KeyLetterPoints(int zoom) { return zoom_trunc(kKeyLetterPoints * zoom_factor(zoom)); }

ItemGrid MakeItemGrid(int picture_w, int picture_h, int zoom) {
  const double f = zoom_factor(zoom);
  ItemGrid g;
  g.cell = zoom_trunc(kGridCell * f);
  g.width = zoom_trunc(picture_w * f);
  g.height = zoom_trunc(picture_h * f);
  // At 3 % the cell is cut to 0 pixels; columns and rows then stay 0, so the cell and hit
  // functions give no cell instead of dividing by zero.
  if (g.cell > 0) {
    g.columns = g.width / g.cell;
    g.rows = g.height / g.cell;
  }
  return g;
}

Rect PopupCellRect(const ItemGrid& g, int item) {
  if (g.columns <= 0 || item < 0) return kNoRect;
  const int col = item % g.columns, row = item / g.columns, s = g.cell;
  return {4 + col * s, 4 + row * s, 4 + (col + 1) * s, 3 + (row + 1) * s};
}

Rect FloatCellRect(const ItemGrid& g, int item, int zoom) {
  if (g.columns <= 0 || item < 0) return kNoRect;
  const double f = zoom_factor(zoom);
  const int col = item % g.columns, row = item / g.columns, s = g.cell;
  const int x0 = zoom_trunc(f + s * col), y0 = zoom_trunc(f + s * row);
  return {x0, y0, x0 + s, y0 + s};
}

int HitItem(const ItemGrid& g, int client_w, int client_h, int x, int y) {
  // Negative points are refused before the division, which would cut -5 / 30 to column 0.
  if (x < 0 || y < 0 || x >= client_w || y >= client_h || g.cell <= 0) return -1;
  const int col = x / g.cell, row = y / g.cell;
  // Without the column test a point right of the last column would count as an item of the next
  // row.
  if (col >= g.columns || row >= g.rows) return -1;
  return col + g.columns * row;
}

std::vector<KeyLetterCell> PopupKeyLetters(const ItemGrid& g, int zoom) {
  const double f = zoom_factor(zoom);
  const int box = zoom_nearest(kPopupKeyBox * f);
  std::vector<KeyLetterCell> out;
  for (int r = 1; r <= g.rows; ++r)
    for (int c = 1; c <= g.columns; ++c) {
      const int k = (r - 1) * g.columns + (c - 1);
      if (k >= static_cast<int>(kPopupKeyLetters.size())) continue;
      const int x = zoom_trunc(f + kGridCell * f * c), y = zoom_trunc(f + kGridCell * f * r);
      out.push_back({k, kPopupKeyLetters[static_cast<size_t>(k)], {x - box, y - box, x, y}});
    }
  return out;
}

}  // namespace qv
