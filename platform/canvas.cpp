/*
 * Holds the selection state that drawing backends share, and the conversion between text bytes and
 * character codes. Each selection stores the new value and returns the old one, so drawing code
 * can put it back when done; the mode setters check their range first. Metrics come from the
 * shared font measurer for the selected font, not from the surface.
 */
#include "platform/canvas.h"

#include "platform/codepage.h"

namespace qv {

Pen StockPen(int which) {
  switch (which) {
    case WHITE_PEN: return {PS_SOLID, 0, RGB(255, 255, 255)};
    case NULL_PEN: return {PS_NULL, 0, 0};
    // BLACK_PEN and unknown numbers both end here.
    default: return {PS_SOLID, 0, 0};
  }
}

Brush StockBrush(int which) {
  switch (which) {
    case LTGRAY_BRUSH: return {BS_SOLID, RGB(192, 192, 192)};
    case GRAY_BRUSH: return {BS_SOLID, RGB(128, 128, 128)};
    case DKGRAY_BRUSH: return {BS_SOLID, RGB(64, 64, 64)};
    case BLACK_BRUSH: return {BS_SOLID, 0};
    case NULL_BRUSH: return {BS_NULL, 0};
    default: return {BS_SOLID, RGB(255, 255, 255)};
  }
}

Pen Canvas::SelectPen(const Pen& pen) {
  Pen old = pen_;
  pen_ = pen;
  return old;
}

Brush Canvas::SelectBrush(const Brush& brush) {
  Brush old = brush_;
  brush_ = brush;
  return old;
}

LogFont Canvas::SelectFont(const LogFont& font) {
  LogFont old = font_;
  font_ = font;
  return old;
}

COLORREF Canvas::SetTextColor(COLORREF c) {
  COLORREF old = text_color_;
  // Drops the top byte, so that the stored colour is always 0x00BBGGRR.
  text_color_ = c & 0xFFFFFF;
  return old;
}

COLORREF Canvas::SetBkColor(COLORREF c) {
  COLORREF old = bk_color_;
  bk_color_ = c & 0xFFFFFF;
  return old;
}

int Canvas::SetBkMode(int mode) {
  // 0 is not a valid mode, so a caller can tell a refusal, which leaves the mode unchanged, from a
  // previous value. The other mode setters work the same way.
  if (mode != TRANSPARENT && mode != OPAQUE) return 0;
  int old = bk_mode_;
  bk_mode_ = mode;
  return old;
}

int Canvas::SetROP2(int mode) {
  if (mode < R2_BLACK || mode > R2_WHITE) return 0;
  int old = rop2_;
  rop2_ = mode;
  return old;
}

int Canvas::SetArcDirection(int dir) {
  if (dir != AD_COUNTERCLOCKWISE && dir != AD_CLOCKWISE) return 0;
  int old = arc_dir_;
  arc_dir_ = dir;
  return old;
}

int Canvas::SetPolyFillMode(int mode) {
  if (mode != ALTERNATE && mode != WINDING) return 0;
  int old = fill_mode_;
  fill_mode_ = mode;
  return old;
}

void Canvas::SelectStockObject(int which) {
  // Pens are the numbers 6 to 8. Everything else is taken as a brush, and an unknown number
  // selects the white one.
  if (which >= WHITE_PEN && which <= NULL_PEN) SelectPen(StockPen(which));
  else SelectBrush(StockBrush(which));
}

Point Canvas::SetWindowOrg(int x, int y) {
  Point old = org_;
  org_ = {x, y};
  return old;
}

bool Canvas::GetTextMetrics(TextMetrics& out) const { return font_measurer().text_metrics(font_, out); }

bool Canvas::GetGlyphMetrics(unsigned code, GlyphMetrics& out) const {
  return font_measurer().glyph_metrics(font_, code, out);
}

std::vector<unsigned> SplitTextCodes(const std::string& text) {
  std::vector<unsigned> codes;
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned char b = static_cast<unsigned char>(text[i]);
    // A NUL opens the four-byte form that CharCodeText writes: 00 01 D4 00 gives code point
    // 0x1D400, added to kUnicodeCharBase. With fewer than three bytes after it, the NUL is not
    // read this way.
    if (b == 0 && i + 3 < text.size()) {
      unsigned cp = 0;
      for (size_t k = 1; k <= 3; ++k) cp = (cp << 8) | static_cast<unsigned char>(text[i + k]);
      codes.push_back(static_cast<unsigned>(kUnicodeCharBase) + cp);
      i += 3;
    } else if (is_lead_byte(b) && i + 1 < text.size()) {
      codes.push_back((unsigned(b) << 8) | static_cast<unsigned char>(text[i + 1]));
      ++i;
    } else {
      codes.push_back(b);
    }
  }
  return codes;
}

std::string CharCodeText(unsigned code) {
  if (!is_unicode_char_code(code)) return std::string(1, static_cast<char>(code & 0xFF));
  const unsigned cp = unicode_of_char_code(static_cast<int32_t>(code));
  // The braces build the string from four separate characters, so the leading NUL is kept; a C
  // string would end at it.
  return {'\0', static_cast<char>((cp >> 16) & 0xFF), static_cast<char>((cp >> 8) & 0xFF), static_cast<char>(cp & 0xFF)};
}

}  // namespace qv
