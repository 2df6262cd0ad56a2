// A canvas over a pixel buffer (24-bit colour, drawn with cairo): the
// screen buffers and bitmaps of the drawing code.
//
// Pixel rules follow the classic device context where drawing code relies
// on them: one-pixel pens (width 0 or 1) draw single-pixel lines that leave
// out their end point, shapes exclude their right and bottom edges, every
// pen and region fill honours the mix mode (so a black brush under
// R2_NOTXORPEN inverts). Geometry made only of horizontal and vertical lines
// keeps these hard pixel rules always, so rules, frames, guides and the caret
// stay crisp; slanted and curved figures drawn in the copy mode are smoothed
// like the glyphs, unless smoothing is off (the program's anti-aliasing
// setting, or set_smoothing), and then follow the same hard rules. Other mix
// modes never smooth, so that drawing twice under R2_NOTXORPEN restores. Text
// is drawn from the program's font library with the outlines that measured
// it, smoothed unless the font's quality asks for none.
#pragma once

#include "platform/canvas.h"

#include <cstdint>
#include <functional>
#include <optional>

typedef struct _cairo_surface cairo_surface_t;
typedef struct _cairo cairo_t;

namespace qv {

class FontLibrary;

class ImageCanvas : public Canvas {
 public:
  // A w × h buffer, all black as a new bitmap is. Sizes below 1 give an
  // empty canvas on which every call fails.
  ImageCanvas(int w, int h);
  ~ImageCanvas() override;
  ImageCanvas(const ImageCanvas&) = delete;
  ImageCanvas& operator=(const ImageCanvas&) = delete;

  bool ok() const { return surface_ != nullptr; }
  int width() const override { return w_; }
  int height() const override { return h_; }

  // The colour of a device pixel; 0xFFFFFFFF outside the buffer.
  COLORREF GetPixel(int x, int y) const;
  // Rows of 0x00RRGGBB pixels, `stride` bytes apart.
  const uint8_t* data() const;
  int stride() const;

  // A rectangle of device pixels that holds every pixel drawn since the
  // last reset (it may hold more): the editing view whitens and copies only
  // what a rendering changed. Empty after a reset.
  Rect touched() const { return touched_; }
  void reset_touched() { touched_ = {}; }

  // Smoothing of slanted and curved geometry: on or off for this canvas, or
  // (nullopt, the start) as the anti-aliasing setting says at drawing time.
  void set_smoothing(std::optional<bool> on) { smoothing_ = on; }
  bool smoothing() const;

  bool MoveTo(int x, int y) override;
  bool LineTo(int x, int y) override;
  bool Polyline(const std::vector<Point>& pts) override;
  bool Polygon(const std::vector<Point>& pts) override;
  bool Rectangle(int l, int t, int r, int b) override;
  bool Ellipse(int l, int t, int r, int b) override;
  bool RoundRect(int l, int t, int r, int b, int corner_w, int corner_h) override;
  bool Arc(int l, int t, int r, int b, int xs, int ys, int xe, int ye) override;
  bool ArcTo(int l, int t, int r, int b, int xs, int ys, int xe, int ye) override;
  bool BeginPath() override;
  bool CloseFigure() override;
  bool EndPath() override;
  bool AbortPath() override;
  bool FillPath() override;
  bool StrokePath() override;
  bool StrokeAndFillPath() override;
  bool FillRect(const Rect& r, const Brush& brush) override;
  bool FillRgn(const Region& rgn, const Brush& brush) override;
  bool TextOut(int x, int y, const std::string& text) override;
  COLORREF SetPixel(int x, int y, COLORREF c) override;
  bool BitBlt(int x, int y, int w, int h, const Canvas* src, int sx, int sy, uint32_t rop) override;

  // A figure of a path: device coordinates, pixel units; closed or open.
  struct Seg {
    enum Kind { Move, Line, Curve, Close } kind;
    double x, y, x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // Curve: controls (x1, y1), (x2, y2), end (x, y)
  };

 private:
  void add_move(double x, double y);
  void add_line(double x, double y);
  void add_arc(int l, int t, int r, int b, int xs, int ys, int xe, int ye, bool connect);
  void add_ellipse(double cx, double cy, double rx, double ry);
  void add_round_rect(double l, double t, double r, double b, double rx, double ry);
  // Fills/strokes the pending segments, then clears them.
  void fill(const std::vector<Seg>& segs, const Brush& brush, int rule);
  void stroke(const std::vector<Seg>& segs, const Pen& pen);
  void shape(std::vector<Seg> segs, bool close_for_stroke);
  void plot(int x, int y, uint32_t pixel_color, int rop);
  // Mixes `pixel_color` with the mix mode into the pixels of a figure
  // within the box (x0, y0)-(x1, y1): `draw` fills or strokes the figure,
  // without smoothing, into a mask over the box (its context translated so
  // that it draws in canvas coordinates).
  void mix_figure(double x0, double y0, double x1, double y1, uint32_t pixel_color,
                  const std::function<void(cairo_t*)>& draw);
  void cosmetic_line(int x0, int y0, int x1, int y1, const Pen& pen, int& dash_phase);
  // Fills a glyph's outline with the pen at (pen, baseline): the glyphs
  // whose masks are not kept.
  void fill_glyph(cairo_t* cr, FontLibrary* lib, unsigned code, double pen, double baseline);
  // Adds device pixels [l, r) x [t, b) to the touched rectangle, clipped.
  void touch(int l, int t, int r, int b);
  // Adds the pixels a figure within (x0, y0)-(x1, y1) can colour, its ink
  // reaching `spread` beyond (half a pen, smoothing).
  void touch_figure(double x0, double y0, double x1, double y1, double spread);
  void touch_segs(const std::vector<Seg>& segs, double offset, double spread);

  int w_ = 0, h_ = 0;
  cairo_surface_t* surface_ = nullptr;
  uint8_t* pixels_ = nullptr;  // the surface's rows
  int stride_ = 0;
  std::optional<bool> smoothing_;
  bool in_path_ = false;
  bool path_done_ = false;
  std::vector<Seg> path_;      // recorded between BeginPath and EndPath
  std::vector<Seg> scratch_;   // a shape being built outside a path
  Rect touched_;
};

}  // namespace qv
