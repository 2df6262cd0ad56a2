/*
 * Turns drawing calls into a list that tests can inspect, with no pixels produced. Each override
 * passes its name and coordinates to add, which appends a CanvasCall holding a copy of the current
 * pen, brush, font and modes. Calls that change state go through the Canvas base first, so their
 * own record already shows the new state, and they return the old value as the base gave it.
 * Fields that belong to one kind of call, such as color or rop, are filled in afterwards through
 * the reference add returns.
 */
#include "platform/recordcanvas.h"

#include "platform/numfmt.h"

namespace qv {

// Colours, modes and brushes are left out: a line from 0,0 to 5,7 reads "LineTo 0,0 5,7".
std::string CanvasCall::str() const {
  std::string s = op;
  for (const Point& p : pts) s += format(" %d,%d", p.x, p.y);
  if (!text.empty()) s += " \"" + text + "\"";
  return s;
}

std::vector<CanvasCall> RecordingCanvas::calls_named(const std::string& op) const {
  std::vector<CanvasCall> out;
  for (const CanvasCall& c : calls)
    if (c.op == op) out.push_back(c);
  return out;
}

// The reference points into calls and may dangle after the next add, so callers use it at once.
CanvasCall& RecordingCanvas::add(const std::string& op, std::vector<Point> pts) {
  CanvasCall c;
  c.op = op, c.pts = std::move(pts);
  c.pen = pen_, c.brush = brush_, c.font = font_;
  c.text_color = text_color_, c.bk_mode = bk_mode_, c.rop2 = rop2_;
  calls.push_back(std::move(c));
  return calls.back();
}

Pen RecordingCanvas::SelectPen(const Pen& pen) {
  Pen old = Canvas::SelectPen(pen);
  add("SelectPen");
  return old;
}

Brush RecordingCanvas::SelectBrush(const Brush& brush) {
  Brush old = Canvas::SelectBrush(brush);
  add("SelectBrush");
  return old;
}

LogFont RecordingCanvas::SelectFont(const LogFont& font) {
  LogFont old = Canvas::SelectFont(font);
  add("SelectFont");
  return old;
}

COLORREF RecordingCanvas::SetTextColor(COLORREF c) {
  COLORREF old = Canvas::SetTextColor(c);
  // Only the low 24 bits are recorded: 0x02123456 becomes 0x123456.
  add("SetTextColor").color = c & 0xFFFFFF;
  return old;
}

COLORREF RecordingCanvas::SetBkColor(COLORREF c) {
  COLORREF old = Canvas::SetBkColor(c);
  add("SetBkColor").color = c & 0xFFFFFF;
  return old;
}

int RecordingCanvas::SetBkMode(int mode) {
  int old = Canvas::SetBkMode(mode);
  add("SetBkMode").value = mode;
  return old;
}

int RecordingCanvas::SetROP2(int mode) {
  int old = Canvas::SetROP2(mode);
  add("SetROP2").value = mode;
  return old;
}

int RecordingCanvas::SetArcDirection(int dir) {
  int old = Canvas::SetArcDirection(dir);
  // The direction is not part of the state add copies, so later arcs do not carry it; this
  // record's value is where it shows.
  add("SetArcDirection").value = dir;
  return old;
}

int RecordingCanvas::SetPolyFillMode(int mode) {
  int old = Canvas::SetPolyFillMode(mode);
  add("SetPolyFillMode").value = mode;
  return old;
}

Point RecordingCanvas::SetWindowOrg(int x, int y) {
  Point old = Canvas::SetWindowOrg(x, y);
  // Later calls record coordinates as passed, without applying this origin.
  add("SetWindowOrg", {{x, y}});
  return old;
}

bool RecordingCanvas::MoveTo(int x, int y) {
  add("MoveTo", {{x, y}});
  pos_ = {x, y};
  return true;
}

bool RecordingCanvas::LineTo(int x, int y) {
  // Recorded before pos_ moves, since the first point must be where the line starts.
  add("LineTo", {pos_, {x, y}});
  pos_ = {x, y};
  return true;
}

bool RecordingCanvas::Polyline(const std::vector<Point>& pts) {
  add("Polyline", pts);
  // Fewer than two points gives false, but the call is recorded all the same.
  return pts.size() >= 2;
}

bool RecordingCanvas::Polygon(const std::vector<Point>& pts) {
  add("Polygon", pts);
  return pts.size() >= 2;
}

bool RecordingCanvas::Rectangle(int l, int t, int r, int b) {
  add("Rectangle", {{l, t}, {r, b}});
  return true;
}

bool RecordingCanvas::Ellipse(int l, int t, int r, int b) {
  add("Ellipse", {{l, t}, {r, b}});
  return true;
}

bool RecordingCanvas::RoundRect(int l, int t, int r, int b, int w, int h) {
  add("RoundRect", {{l, t}, {r, b}, {w, h}});
  return true;
}

bool RecordingCanvas::Arc(int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
  add("Arc", {{l, t}, {r, b}, {xs, ys}, {xe, ye}});
  return true;
}

bool RecordingCanvas::ArcTo(int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
  add("ArcTo", {{l, t}, {r, b}, {xs, ys}, {xe, ye}});
  return true;
}

// No path is built, so the path calls succeed in any order.
bool RecordingCanvas::BeginPath() {
  add("BeginPath");
  return true;
}

bool RecordingCanvas::CloseFigure() {
  add("CloseFigure");
  return true;
}

bool RecordingCanvas::EndPath() {
  add("EndPath");
  return true;
}

bool RecordingCanvas::AbortPath() {
  add("AbortPath");
  return true;
}

bool RecordingCanvas::FillPath() {
  add("FillPath");
  return true;
}

bool RecordingCanvas::StrokePath() {
  add("StrokePath");
  return true;
}

bool RecordingCanvas::StrokeAndFillPath() {
  add("StrokeAndFillPath");
  return true;
}

bool RecordingCanvas::FillRect(const Rect& r, const Brush& brush) {
  // Replaces the selected brush that add copied; the selection itself stays unchanged.
  add("FillRect", {{r.left, r.top}, {r.right, r.bottom}}).brush = brush;
  return true;
}

// Two rectangles give four points; an empty region still leaves a record, with no points.
bool RecordingCanvas::FillRgn(const Region& rgn, const Brush& brush) {
  std::vector<Point> pts;
  for (const Rect& r : rgn.rects()) pts.push_back({r.left, r.top}), pts.push_back({r.right, r.bottom});
  add("FillRgn", pts).brush = brush;
  return true;
}

bool RecordingCanvas::TextOut(int x, int y, const std::string& text) {
  add("TextOut", {{x, y}}).text = text;
  return true;
}

COLORREF RecordingCanvas::SetPixel(int x, int y, COLORREF c) {
  add("SetPixel", {{x, y}}).color = c & 0xFFFFFF;
  return c & 0xFFFFFF;
}

// The source canvas is ignored, so null is accepted and the record does not tell which one was
// passed.
bool RecordingCanvas::BitBlt(int x, int y, int w, int h, const Canvas*, int sx, int sy, uint32_t rop) {
  add("BitBlt", {{x, y}, {w, h}, {sx, sy}}).rop = rop;
  return true;
}

}  // namespace qv
