// A canvas that draws nothing and records every call with its integer
// coordinates and the objects and modes in effect: the test double of the
// drawing code.
#pragma once

#include "platform/canvas.h"

#include <string>
#include <vector>

namespace qv {

struct CanvasCall {
  std::string op;           // the call's name, e.g. "LineTo", "TextOut", "SelectPen"
  std::vector<Point> pts;   // coordinates in argument order (see RecordingCanvas)
  std::string text;         // TextOut: the bytes
  COLORREF color = 0;       // SetPixel, SetTextColor, SetBkColor: the colour
  int value = 0;            // SetBkMode, SetROP2, SetArcDirection, SetPolyFillMode: the mode
  uint32_t rop = 0;         // BitBlt: the raster operation
  // State at the time of the call (for FillRect and FillRgn, `brush` is the
  // brush passed).
  Pen pen;
  Brush brush;
  LogFont font;
  COLORREF text_color = 0;
  int bk_mode = 0;
  int rop2 = 0;

  // "op x,y x,y ..." plus the text of TextOut, for messages.
  std::string str() const;
};

// Coordinates recorded:
//   MoveTo (x,y); LineTo (from) (to); Polyline, Polygon: the points;
//   Rectangle, Ellipse: (l,t) (r,b); RoundRect: (l,t) (r,b) (w,h);
//   Arc, ArcTo: (l,t) (r,b) (xs,ys) (xe,ye); FillRect: (l,t) (r,b);
//   FillRgn: (l,t) (r,b) of each rectangle; TextOut, SetPixel: (x,y);
//   BitBlt: (x,y) (w,h) (sx,sy); SetWindowOrg: (x,y).
class RecordingCanvas : public Canvas {
 public:
  RecordingCanvas(int w = 0, int h = 0) : w_(w), h_(h) {}

  std::vector<CanvasCall> calls;
  // The calls with one name.
  std::vector<CanvasCall> calls_named(const std::string& op) const;

  int width() const override { return w_; }
  int height() const override { return h_; }

  Pen SelectPen(const Pen& pen) override;
  Brush SelectBrush(const Brush& brush) override;
  LogFont SelectFont(const LogFont& font) override;
  COLORREF SetTextColor(COLORREF c) override;
  COLORREF SetBkColor(COLORREF c) override;
  int SetBkMode(int mode) override;
  int SetROP2(int mode) override;
  int SetArcDirection(int dir) override;
  int SetPolyFillMode(int mode) override;
  Point SetWindowOrg(int x, int y) override;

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

 private:
  CanvasCall& add(const std::string& op, std::vector<Point> pts = {});
  int w_, h_;
};

}  // namespace qv
