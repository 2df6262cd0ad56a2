// The two strokes the dialogs' small pictures are drawn with: a filled
// rectangle and a dotted outline, each in one colour, on whole pixels.
#pragma once

#include "platform/canvas.h"

namespace qv::dlg {

// The half-open rectangle [l, r) x [t, b) filled.
inline void fill_rect(Canvas& canvas, int l, int t, int r, int b, COLORREF color) {
  canvas.FillRect(Rect{l, t, r, b}, Brush{BS_SOLID, color});
}

// The outline of the half-open rectangle [l, r) x [t, b), a dot on every
// second pixel.
inline void dotted_outline(Canvas& canvas, int l, int t, int r, int b, COLORREF color) {
  for (int x = l; x < r; x += 2) {
    fill_rect(canvas, x, t, x + 1, t + 1, color);
    fill_rect(canvas, x, b - 1, x + 1, b, color);
  }
  for (int y = t; y < b; y += 2) {
    fill_rect(canvas, l, y, l + 1, y + 1, color);
    fill_rect(canvas, r - 1, y, r, y + 1, color);
  }
}

}  // namespace qv::dlg
