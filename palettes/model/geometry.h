// Palette geometry by zoom, without any window: where the group buttons of
// a palette stand, where their key letters go, and the cells of an item
// grid in the popup under a button and in a torn-off group bar.
//
// Zoom is an integer percentage, f = zoom / 100 in double precision.
// trunc() truncates towards zero; nearest(x) adds 0.5 to x taken in single
// precision and truncates. Rectangles exclude their right and bottom edges.
#pragma once

#include "platform/region.h"

#include <vector>

namespace qv {

inline double zoom_factor(int zoom) { return zoom / 100.0; }
int zoom_trunc(double x);
int zoom_nearest(double x);
inline bool rect_contains(const Rect& r, int x, int y) {
  return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}
inline constexpr Rect kNoRect{-1, -1, -1, -1};

// ---- group buttons

// The button rectangles of `count` groups in a palette window of client
// height `height`: squares of nearest(32 f) + 1 pixels, the first at
// x = 3, each next nearest(33 f) further, at y = trunc(height - 32 f) / 2 - 1.
std::vector<Rect> LayoutButtons(int count, int height, int zoom);
// The index of the first button holding the point, or -1.
int HitButton(const std::vector<Rect>& buttons, int x, int y);
// Where a button's key letter is drawn (right- and bottom-aligned):
// (r - nearest(15 f), b - nearest(15 f), r - nearest(1.3 f), b - 1).
Rect ButtonKeyLetterRect(const Rect& button, int zoom);
// The point the view presses for the key of button n:
// x = trunc(33 p (n + 0.5)), y = 24, p the palette zoom factor.
Point KeyPressPoint(int button, int zoom);
// The button (0-17) and palette kind (0 template, 1 symbol) of a key held
// with the Vane key: "1"-"9", "0", "A"-"H" press template buttons 0-17,
// "I"-"Z" symbol buttons 0-17. False for any other key.
bool KeyToButton(char key, int& kind, int& button);
// The point a popup or a torn-off bar opens at: the button's lower-left
// corner one pixel down (client coordinates).
inline Point PopupAnchor(const Rect& button) { return {button.left, button.bottom + 1}; }
// The popup window goes 2 pixels below the point it is shown at.
inline constexpr int kPopupDropY = 2;
// Font size in points of the key letters (both palettes and popups).
int KeyLetterPoints(int zoom);

// ---- item grids

// The grid of a group's item picture (w x h pixels at 100 %) at a zoom.
struct ItemGrid {
  int cell = 30;      // s = trunc(30 f)
  int columns = 0;    // trunc(w f) / s
  int rows = 0;       // trunc(h f) / s
  int width = 0;      // trunc(w f)
  int height = 0;     // trunc(h f)
  int count() const { return columns * rows; }
};
ItemGrid MakeItemGrid(int picture_w, int picture_h, int zoom);

// The popup draws the picture at (3, 2); its cells are
// (4 + col s, 4 + row s, 4 + (col + 1) s, 3 + (row + 1) s).
inline constexpr Point kPopupPictureOffset{3, 2};
Rect PopupCellRect(const ItemGrid& g, int item);
// The floating grid draws the picture at (0, 0); its cells are
// (x0, y0, x0 + s, y0 + s) with x0 = trunc(f + s col), y0 = trunc(f + s row).
Rect FloatCellRect(const ItemGrid& g, int item, int zoom);
// The popup window: trunc(w f) + 5 by trunc(h f) + 4.
inline int PopupWidth(const ItemGrid& g) { return g.width + 5; }
inline int PopupHeight(const ItemGrid& g) { return g.height + 4; }
// The item under a client point of a window of client size (cw, ch), or
// -1: plain client coordinates in both windows (the drawing offsets are
// not subtracted, so that clicks land on the cells users aim at).
int HitItem(const ItemGrid& g, int client_w, int client_h, int x, int y);
// The key letters of an opened popup: letter k of kPopupKeyLetters for each
// item k < 36, right- and bottom-aligned in
// (x - nearest(13 f), y - nearest(13 f), x, y), x = trunc(f + 30 f c),
// y = trunc(f + 30 f r), c and r counted from 1.
struct KeyLetterCell {
  int item;
  char letter;
  Rect rect;
};
std::vector<KeyLetterCell> PopupKeyLetters(const ItemGrid& g, int zoom);

}  // namespace qv
