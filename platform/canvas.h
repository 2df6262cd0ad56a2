// The drawing surface of the equation drawing code: a device context with
// the calls, objects and modes the drawing rules are written in.
//
// The interface keeps the shape of the classic device-context calls so that
// drawing code reads one call for one call: select a pen, a brush or a font
// (each selection returns the previous one, to be selected back), set the
// text colour, background mode and mix mode, draw lines, shapes, paths,
// regions, text and pixels, and copy between surfaces. Coordinates are
// logical integers; the window origin maps logical (x, y) to device
// (x - origin.x, y - origin.y).
//
// Backends: ImageCanvas (platform/imagecanvas.h, a pixel buffer drawn with
// cairo) and RecordingCanvas (platform/recordcanvas.h, a list of the calls
// with their integer coordinates, for tests). A metafile writer derives from
// Canvas the same way.
#pragma once

#include "platform/appsettings.h"
#include "platform/fontmetrics.h"
#include "platform/region.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qv {

// Pen styles, brush styles and stock objects.
enum : int { PS_SOLID = 0, PS_DOT = 2, PS_NULL = 5 };
enum : int { BS_SOLID = 0, BS_NULL = 1 };
enum : int {
  WHITE_BRUSH = 0, LTGRAY_BRUSH = 1, GRAY_BRUSH = 2, DKGRAY_BRUSH = 3, BLACK_BRUSH = 4,
  NULL_BRUSH = 5, WHITE_PEN = 6, BLACK_PEN = 7, NULL_PEN = 8,
};
// Background modes.
enum : int { TRANSPARENT = 1, OPAQUE = 2 };
// Mix modes (binary raster operations of pens and brushes).
enum : int {
  R2_BLACK = 1, R2_NOTMERGEPEN = 2, R2_MASKNOTPEN = 3, R2_NOTCOPYPEN = 4, R2_MASKPENNOT = 5,
  R2_NOT = 6, R2_XORPEN = 7, R2_NOTMASKPEN = 8, R2_MASKPEN = 9, R2_NOTXORPEN = 10, R2_NOP = 11,
  R2_MERGENOTPEN = 12, R2_COPYPEN = 13, R2_MERGEPENNOT = 14, R2_MERGEPEN = 15, R2_WHITE = 16,
};
// Raster operations of BitBlt.
enum : uint32_t {
  SRCCOPY = 0x00CC0020, SRCPAINT = 0x00EE0086, SRCAND = 0x008800C6, SRCINVERT = 0x00660046,
  NOTSRCCOPY = 0x00330008, DSTINVERT = 0x00550009, BLACKNESS = 0x00000042, WHITENESS = 0x00FF0062,
};
// Arc directions and polygon fill modes.
enum : int { AD_COUNTERCLOCKWISE = 1, AD_CLOCKWISE = 2 };
enum : int { ALTERNATE = 1, WINDING = 2 };

// A pen: style, width in logical units (0 or 1: one device pixel) and colour.
struct Pen {
  int style = PS_SOLID;
  int width = 0;
  COLORREF color = 0;
  bool operator==(const Pen&) const = default;
};

struct Brush {
  int style = BS_SOLID;
  COLORREF color = 0;
  bool operator==(const Brush&) const = default;
};

Pen StockPen(int which);      // WHITE_PEN, BLACK_PEN, NULL_PEN
Brush StockBrush(int which);  // WHITE_BRUSH … NULL_BRUSH

class Canvas {
 public:
  virtual ~Canvas() = default;

  // Size of the surface in device pixels (0 × 0 for surfaces without one).
  virtual int width() const = 0;
  virtual int height() const = 0;

  // Objects and modes. Each setter returns the previous value.
  virtual Pen SelectPen(const Pen& pen);
  virtual Brush SelectBrush(const Brush& brush);
  virtual LogFont SelectFont(const LogFont& font);
  virtual COLORREF SetTextColor(COLORREF c);
  virtual COLORREF SetBkColor(COLORREF c);
  virtual int SetBkMode(int mode);
  virtual int SetROP2(int mode);
  virtual int SetArcDirection(int dir);
  virtual int SetPolyFillMode(int mode);
  virtual Point SetWindowOrg(int x, int y);

  // The same selections under the device context's own names.
  Pen SelectObject(const Pen& pen) { return SelectPen(pen); }
  Brush SelectObject(const Brush& brush) { return SelectBrush(brush); }
  LogFont SelectObject(const LogFont& font) { return SelectFont(font); }
  // Selects a stock pen or brush; returns nothing (select the previous
  // object back with SelectObject).
  void SelectStockObject(int which);

  const Pen& GetPen() const { return pen_; }
  const Brush& GetBrush() const { return brush_; }
  const LogFont& GetFont() const { return font_; }
  COLORREF GetTextColor() const { return text_color_; }
  COLORREF GetBkColor() const { return bk_color_; }
  int GetBkMode() const { return bk_mode_; }
  int GetROP2() const { return rop2_; }
  int GetArcDirection() const { return arc_dir_; }
  int GetPolyFillMode() const { return fill_mode_; }
  Point GetWindowOrg() const { return org_; }
  Point GetCurrentPosition() const { return pos_; }

  // Metrics of the selected font, as the measuring context gives them.
  bool GetTextMetrics(TextMetrics& out) const;
  // GetGlyphOutline(GGO_METRICS) of one code in the selected font.
  bool GetGlyphMetrics(unsigned code, GlyphMetrics& out) const;

  // Lines: the end point is not drawn. Inside BeginPath/EndPath these and
  // the shapes below add to the path instead of drawing.
  virtual bool MoveTo(int x, int y) = 0;
  virtual bool LineTo(int x, int y) = 0;
  virtual bool Polyline(const std::vector<Point>& pts) = 0;
  // A closed outline filled with the brush and drawn with the pen.
  virtual bool Polygon(const std::vector<Point>& pts) = 0;
  // Shapes in a bounding rectangle whose right and bottom edges are
  // excluded, filled with the brush and outlined with the pen.
  virtual bool Rectangle(int l, int t, int r, int b) = 0;
  virtual bool Ellipse(int l, int t, int r, int b) = 0;
  virtual bool RoundRect(int l, int t, int r, int b, int corner_w, int corner_h) = 0;
  // Part of the ellipse in (l, t, r, b) from the ray towards (xs, ys) to the
  // ray towards (xe, ye), in the arc direction. ArcTo first draws a line from
  // the current position to the arc's start and leaves the position at its end.
  virtual bool Arc(int l, int t, int r, int b, int xs, int ys, int xe, int ye) = 0;
  virtual bool ArcTo(int l, int t, int r, int b, int xs, int ys, int xe, int ye) = 0;

  virtual bool BeginPath() = 0;
  virtual bool CloseFigure() = 0;
  virtual bool EndPath() = 0;
  virtual bool AbortPath() = 0;
  // Closes open figures, fills with the brush (and strokes with the pen) and
  // discards the path.
  virtual bool FillPath() = 0;
  virtual bool StrokePath() = 0;
  virtual bool StrokeAndFillPath() = 0;

  // Fills the rectangle (right and bottom excluded) with a brush; no pen.
  virtual bool FillRect(const Rect& r, const Brush& brush) = 0;
  // Fills every rectangle of the region with a brush under the mix mode.
  virtual bool FillRgn(const Region& rgn, const Brush& brush) = 0;

  // Writes the bytes (code page text; a lead byte and its trail byte make one
  // character) with the selected font: the top of the character cell at y,
  // the first cell's left at x; each character advances by its cell
  // increment. With OPAQUE background the cells are filled with the
  // background colour first.
  virtual bool TextOut(int x, int y, const std::string& text) = 0;

  // Returns the colour set.
  virtual COLORREF SetPixel(int x, int y, COLORREF c) = 0;

  // Copies a w × h block from `src` at (sx, sy) to (x, y) with a raster
  // operation; false when the source cannot be read by this backend.
  virtual bool BitBlt(int x, int y, int w, int h, const Canvas* src, int sx, int sy, uint32_t rop) = 0;

 protected:
  Pen pen_ = StockPen(BLACK_PEN);
  Brush brush_ = StockBrush(WHITE_BRUSH);
  LogFont font_;
  COLORREF text_color_ = 0;
  COLORREF bk_color_ = 0xFFFFFF;
  int bk_mode_ = OPAQUE;
  int rop2_ = R2_COPYPEN;
  int arc_dir_ = AD_COUNTERCLOCKWISE;
  int fill_mode_ = ALTERNATE;
  Point org_;
  Point pos_;
};

// Decodes code page bytes into the character codes TextOut draws: one byte,
// or a lead byte and its trail byte as (lead << 8) | trail, or what
// CharCodeText made of a character beyond the code page.
std::vector<unsigned> SplitTextCodes(const std::string& text);
// The TextOut text of one character code: its byte, or, for a character the
// code page lacks (qv::is_unicode_char_code), a NUL and the code point's
// three bytes, which no text of the code page holds.
std::string CharCodeText(unsigned code);

}  // namespace qv
