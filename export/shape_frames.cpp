// Box frames (the frame symbol of a framed box, in 37 styles), the fill a
// framed box paints under its content, and the backgrounds and rules of
// boxes (lines of multi-line boxes).
//
// One geometry serves both writers: the frame's box, thickness and corner
// sizes (each writer with its own clamps) and the outline points of the
// polygon styles, the triangles to the star coming from the frame outlines
// the screen draws. Where the two writers differ on purpose: EPS strokes
// style 0 as one rectangle, SVG draws four bars; EPS centres the circle at
// T + W / 2 with radius W / 2 - t / 4, SVG at T + H / 2 with W / 2 - t / 2;
// EPS corners are at least a point, SVG ones a layout unit; the SVG
// concave-cornered rectangle is an arc path; SVG paints a box background
// only for colours above 1 (1 is white).
#include "core/ceq.h"
#include "core/ceqinfo.h"
#include "core/ceqn.h"
#include "core/spacings.h"
#include "export/eps.h"
#include "export/fmt3.h"
#include "export/numtext.h"
#include "export/shapes.h"
#include "export/svgcontext.h"
#include "layout/layoututil.h"
#include "layout/symbols/frame_outline.h"
#include "platform/appsettings.h"

#include <algorithm>
#include <cmath>

namespace qv::vec {

namespace {

// Layout units to points, 1/32: a thickness of 24 units is written as 0.75. Geometry stays in
// layout units until it is written; only Pt and BoxRule values are already scaled and must not be
// multiplied again.
constexpr float k = 0.03125f;
// Padding after each CR inside the multi-line polygon texts.
#define QV_CR24 "\r                        "

// For SVG attribute values. Path data is written with append_f3 instead.
std::string num(double v) { return csvg_writer::SvgNumberText(v); }

float level_points(ceqn* doc, int32_t level) { return qv::lay::level_points(doc, level); }

}  // namespace

// A frame node without box style information counts as style 0, the full rectangle.
int32_t frame_style(const ceq* frame) {
  const cinfo_boxstyle* s = node_info<cinfo_boxstyle>(frame);
  return s ? s->frame_style : 0;
}

// Collects in layout units what both writers need: the edges and size of `box`, the line thickness
// (held in the node's `code`) and the corner sizes, which come from the document's spacings at the
// frame's size level. The corner clamps depend on the writer, so geometry made for one writer can
// give different corners in the other.
FrameGeometry frame_geometry(ceqn* doc, const ceq* frame, const myrect& box, Writer writer) {
  FrameGeometry g;
  g.style = frame_style(frame);
  g.L = static_cast<float>(box.left), g.T = static_cast<float>(box.top);
  g.R = static_cast<float>(box.right), g.B = static_cast<float>(box.bottom);
  g.W = static_cast<float>(box.width()), g.H = static_cast<float>(box.height());
  g.t = static_cast<float>(frame->code);
  // Half the thickness. Strokes are centred on their path, so the polygon styles are inset by h to
  // keep the ink inside the box.
  g.h = g.t / 2;
  const float P = level_points(doc, frame->size_level);
  g.F = doc->scale_to_view(P);
  float X = doc->length_to_view(doc->get_spacing(kBoxCornerWidth), P);
  float S = doc->length_to_view(doc->get_spacing(kBoxCornerHeight), P);
  if (writer == Writer::Eps) {
    const float point = doc->scale_to_view(1.0f);
    // The order matters: first up to a point, then down to half the box, so the box limit wins.
    // With a point of 32 units and a box 40 wide, a spacing of 10 becomes 32 and then 20, and the
    // two corners of a side meet without overlapping.
    if (X <= point) X = point;
    if (g.W / 2 <= X) X = g.W / 2;
    if (S <= point) S = point;
    if (g.H / 2 <= S) S = g.H / 2;
  } else if (g.style >= 10 && g.style <= 15) {
    // Only styles 10 to 15 are clamped for SVG; the others keep the raw spacings. DrawSvgBoxFrame
    // therefore asks for EPS geometry when it draws styles from 16 up.
    if (X <= 1.0f) X = 1.0f;
    if (S <= 1.0f) S = 1.0f;
    // Style 12 gives up a further thickness so that a straight piece stays between its cut
    // corners. With W = 100 and t = 4, X is at most 46, and the top edge runs from L + 48 to L +
    // 52, one thickness long.
    const float wx = g.style == 12 ? g.W / 2 - g.t : g.W / 2;
    const float hs = g.style == 12 ? g.H / 2 - g.t : g.H / 2;
    if (wx <= X) X = wx;
    if (hs <= S) S = hs;
  }
  g.X = X, g.S = S;
  return g;
}

// Returns the corner points, in points, of styles 12 to cinfo_boxstyle::kMaxStyle, and an empty
// list for the rest, which callers must check for. Styles 12 to 15 start at the left end of the
// top edge and go right along it, then down the right side, back along the bottom and up the left.
// The first point is not repeated at the end; the writers close the path. Point counts and order
// are a contract with eps_polygon_frame and svg_polygon_d, which cut the list into fixed groups.
std::vector<Pt> frame_polygon(const FrameGeometry& g) {
  std::vector<Pt> p;
  const float L = g.L, T = g.T, R = g.R, B = g.B, h = g.h, X = g.X, S = g.S;
  auto at = [&](float x, float y) { p.push_back({x * k, y * k}); };
  // Half corners for the two-step styles 14 and 15, rounded to whole units so that both steps are
  // equal. 2 * a can thus differ from X by up to one unit: X = 45.5 gives a = 23 and a corner 46
  // wide.
  const float a = static_cast<float>(RoundToInt(X / 2)), b = static_cast<float>(RoundToInt(S / 2));
  switch (g.style) {
    // Corners cut off diagonally: eight points, two for each side. With L = T = 0, X = 40 and t =
    // 4 the first is (42, 2) in units, stored as (1.3125, 0.0625).
    case 12:
      at(L + h + X, T + h), at(R - h - X, T + h), at(R - h, T + h + S), at(R - h, B - h - S), at(R - h - X, B - h),
          at(L + h + X, B - h), at(L + h, B - h - S), at(L + h, T + h + S);
      break;
    // A rectangular notch of X by S in each corner: twelve points, three for each corner.
    case 13:
      at(L + h + X, T + h), at(R - h - X, T + h), at(R - h - X, T + h + S), at(R - h, T + h + S), at(R - h, B - h - S),
          at(R - h - X, B - h - S), at(R - h - X, B - h), at(L + h + X, B - h), at(L + h + X, B - h - S),
          at(L + h, B - h - S), at(L + h, T + h + S), at(L + h + X, T + h + S);
      break;
    // Corners as stairs of two steps, each a wide and b high. The twenty points fall into four
    // groups of five, which the writers rely on.
    case 14:
      at(L + h + 2 * a, T + h), at(R - h - 2 * a, T + h), at(R - h - 2 * a, T + h + b), at(R - h - a, T + h + b),
          at(R - h - a, T + h + 2 * b);
      at(R - h, T + h + 2 * b), at(R - h, B - h - 2 * b), at(R - h - a, B - h - 2 * b), at(R - h - a, B - h - b),
          at(R - h - 2 * a, B - h - b);
      at(R - h - 2 * a, B - h), at(L + h + 2 * a, B - h), at(L + h + 2 * a, B - h - b), at(L + h + a, B - h - b),
          at(L + h + a, B - h - 2 * b);
      at(L + h, B - h - 2 * b), at(L + h, T + h + 2 * b), at(L + h + a, T + h + 2 * b), at(L + h + a, T + h + b),
          at(L + h + 2 * a, T + h + b);
      break;
    // The line crosses itself at each corner. At the upper right it drops by b, runs out to the
    // right edge, goes up to the top, back by a and down by 2 * b, which leaves a small a by b
    // rectangle in the corner. Twenty-eight points in four groups of seven.
    case 15:
      at(L + h + 2 * a, T + h), at(R - h - 2 * a, T + h), at(R - h - 2 * a, T + h + b), at(R - h, T + h + b),
          at(R - h, T + h), at(R - h - a, T + h), at(R - h - a, T + h + 2 * b);
      at(R - h, T + h + 2 * b), at(R - h, B - h - 2 * b), at(R - h - a, B - h - 2 * b), at(R - h - a, B - h),
          at(R - h, B - h), at(R - h, B - h - b), at(R - h - 2 * a, B - h - b);
      at(R - h - 2 * a, B - h), at(L + h + 2 * a, B - h), at(L + h + 2 * a, B - h - b), at(L + h, B - h - b),
          at(L + h, B - h), at(L + h + a, B - h), at(L + h + a, B - h - 2 * b);
      at(L + h, B - h - 2 * b), at(L + h, T + h + 2 * b), at(L + h + a, T + h + 2 * b), at(L + h + a, T + h),
          at(L + h, T + h), at(L + h, T + h + b), at(L + h + 2 * a, T + h + b);
      break;
    default:
      // The outline routine is given the scale k and returns points that are already scaled, so
      // they are stored as they come and not passed through `at`. It receives the corner width X
      // but not the height S.
      if (g.style >= 16 && g.style <= cinfo_boxstyle::kMaxStyle) {
        qv::sym::frame_outline_input in;
        in.left = L, in.top = T, in.right = R, in.bottom = B;
        in.thickness = g.t;
        in.corner_width = X;
        in.font = g.F;
        in.point = 32;
        in.scale = k;
        for (const auto& q : qv::sym::frame_outline(g.style, in)) p.push_back({q.x, q.y});
      }
      break;
  }
  return p;
}

// ---------------------------------------------------------------------------
// The frame symbol.

namespace {

// Adds the coordinates of points `from` up to, but not including, `to`. A range past the end of
// the list is cut short; put_list then writes zeros for the values that are missing.
void append_points(std::vector<double>& v, const std::vector<Pt>& p, size_t from, size_t to) {
  for (size_t i = from; i < to && i < p.size(); ++i) v.push_back(p[i].x), v.push_back(p[i].y);
}

// Understands "%.3f" alone and copies every other character, a different percent sequence
// included. Missing values are written as 0 and surplus ones are dropped without notice, so a text
// and its point range must be changed together.
void put_list(std::string& out, const char* fmt, const std::vector<double>& v) {
  // put3 takes an initializer list; the polygon texts are filled value by value.
  size_t i = 0;
  for (const char* q = fmt; *q; ++q) {
    if (q[0] == '%' && q[1] == '.' && q[2] == '3' && q[3] == 'f') {
      append_f3(out, i < v.size() ? v[i++] : 0.0);
      // Three characters here and one from the loop's own step pass the four of "%.3f".
      q += 3;
    } else {
      out += *q;
    }
  }
}

// Writes the frame as one path with one stroke. The texts for styles 12 to 15 need one number for
// the line width and two for each point: style 12 has 8 points and so 17 places. Styles 14 and 15
// are spread over several texts, but only the first has "newpath" and only the last "closepath
// stroke", so nothing that ends the path may be written between them.
void eps_polygon_frame(std::string& body, const FrameGeometry& g) {
  const std::vector<Pt> p = frame_polygon(g);
  const double t = g.t * k;
  std::vector<double> v{t};
  // Fills one text with the points from `from` to `to`. `with_t` puts the line width in front and
  // belongs to the text that opens the path; in a later text it would shift every coordinate by
  // one place.
  auto text = [&](const char* fmt, size_t from, size_t to, bool with_t) {
    std::vector<double> w;
    if (with_t) w.push_back(t);
    append_points(w, p, from, to);
    put_list(body, fmt, w);
  };
  switch (g.style) {
    case 12:
      text("newpath %.3f setlinewidth %.3f %.3f moveto %.3f %.3f lineto " QV_CR24
           "%.3f %.3f lineto %.3f %.3f lineto  %.3f %.3f lineto %.3f %.3f lineto " QV_CR24
           "%.3f %.3f lineto %.3f %.3f lineto  closepath stroke\r",
           0, 8, true);
      return;
    case 13:
      text("newpath %.3f setlinewidth %.3f %.3f moveto %.3f %.3f lineto %.3f %.3f lineto " QV_CR24
           "%.3f %.3f lineto %.3f %.3f lineto %.3f %.3f lineto  %.3f %.3f lineto %.3f %.3f lineto %.3f %.3f lineto " QV_CR24
           "%.3f %.3f lineto %.3f %.3f lineto %.3f %.3f lineto  closepath stroke\r",
           0, 12, true);
      return;
    case 14:
      text("newpath %.3f setlinewidth %.3f %.3f moveto %.3f %.3f lineto %.3f %.3f lineto  %.3f %.3f lineto %.3f %.3f "
           "lineto \r",
           0, 5, true);
      // The two middle corners continue the open path: points 5 to 9, then 10 to 14. The last text
      // takes 15 to 19 and closes it.
      for (size_t from : {5, 10})
        text(" %.3f %.3f lineto %.3f %.3f lineto  %.3f %.3f lineto %.3f %.3f lineto %.3f %.3f lineto \r", from,
             from + 5, false);
      text("%.3f %.3f lineto %.3f %.3f lineto  %.3f %.3f lineto %.3f %.3f lineto %.3f %.3f lineto closepath stroke\r", 15,
           20, false);
      return;
    case 15:
      text("newpath %.3f setlinewidth %.3f %.3f moveto %.3f %.3f lineto %.3f %.3f lineto " QV_CR24
           "%.3f %.3f lineto %.3f %.3f lineto %.3f %.3f lineto %.3f %.3f lineto \r",
           0, 7, true);
      // As in style 14, with seven points to a corner: 7 to 13 and 14 to 20 here, 21 to 27 in the
      // closing text.
      for (size_t from : {7, 14})
        text(" %.3f %.3f lineto %.3f %.3f lineto %.3f %.3f lineto " QV_CR24
             "%.3f %.3f lineto %.3f %.3f lineto %.3f %.3f lineto %.3f %.3f lineto \r",
             from, from + 7, false);
      text("%.3f %.3f lineto %.3f %.3f lineto %.3f %.3f lineto %.3f %.3f lineto " QV_CR24
           "%.3f %.3f lineto %.3f %.3f lineto %.3f %.3f lineto closepath stroke\r",
           21, 28, false);
      return;
    default:
      break;
  }
  // Without this, an outline with no points would still be written, as a moveto to 0 0.
  if (p.empty()) return;
  // This text has places for exactly eleven points, one moveto and ten lineto. If the outline of
  // style 36 changes its number of points, the text has to follow, or put_list pads it with zeros
  // or cuts it.
  if (g.style == 36) {
    text("newpath %.3f setlinewidth %.3f %.3f moveto %.3f %.3f lineto %.3f %.3f lineto %.3f %.3f lineto %.3f %.3f "
         "lineto  %.3f %.3f lineto %.3f %.3f lineto %.3f %.3f lineto %.3f %.3f lineto %.3f %.3f lineto %.3f %.3f "
         "lineto  closepath stroke \r",
         0, p.size(), true);
    return;
  }
  // The other polygons: the first point moved to, every other one a lineto,
  // two blanks before the closing.
  std::string fmt = "newpath %.3f setlinewidth %.3f %.3f moveto";
  for (size_t i = 1; i < p.size(); ++i) fmt += " %.3f %.3f lineto";
  fmt += "  closepath stroke\r";
  text(fmt.c_str(), 0, p.size(), true);
}

// The SVG elements the frames and their backgrounds are made of, from
// layout units; the caller gives each its stroke or fill.
CMlXMLElement svg_circle(csvg_writer& w, CMlXMLDocument& xml, CMlXMLElement& parent, float cx, float cy, float r) {
  CMlXMLElement e = w.AppendElement(xml, parent, "circle");
  e.SetAttribute("cx", num(cx * k));
  e.SetAttribute("cy", num(cy * k));
  e.SetAttribute("r", num(r * k));
  return e;
}

CMlXMLElement svg_ellipse(csvg_writer& w, CMlXMLDocument& xml, CMlXMLElement& parent, float cx, float cy, float rx, float ry) {
  CMlXMLElement e = w.AppendElement(xml, parent, "ellipse");
  e.SetAttribute("cx", num(cx * k));
  e.SetAttribute("cy", num(cy * k));
  e.SetAttribute("rx", num(rx * k));
  e.SetAttribute("ry", num(ry * k));
  return e;
}

// A rectangle, with rounded corners when `rounded`.
CMlXMLElement svg_rect(csvg_writer& w, CMlXMLDocument& xml, CMlXMLElement& parent, float x, float y, float width, float height,
                       bool rounded, float rx, float ry) {
  CMlXMLElement e = w.AppendElement(xml, parent, "rect");
  e.SetAttribute("x", num(x * k));
  e.SetAttribute("y", num(y * k));
  e.SetAttribute("width", num(width * k));
  e.SetAttribute("height", num(height * k));
  if (rounded) {
    e.SetAttribute("rx", num(rx * k));
    e.SetAttribute("ry", num(ry * k));
  }
  return e;
}

CMlXMLElement svg_path(csvg_writer& w, CMlXMLDocument& xml, CMlXMLElement& parent, const std::string& d) {
  CMlXMLElement e = w.AppendElement(xml, parent, "path");
  e.SetAttribute("d", d);
  return e;
}

// The fill must be named: an SVG shape without one is filled black, which would cover the
// background and whatever was drawn before the frame.
void svg_stroked(CMlXMLElement& e, csvg_writer& w, const FrameGeometry& g, int32_t color) {
  e.SetAttribute("stroke-width", num(g.t * k));
  e.SetAttribute("stroke", w.SvgColorText(color));
  e.SetAttribute("fill", "none");
}

// "M x y L x y ... z" through the points (points already in points).
std::string closed_path(const std::vector<Pt>& p, const char* close = " z") {
  std::string d;
  for (size_t i = 0; i < p.size(); ++i) {
    d += i ? " L " : "M ";
    append_f3(d, p[i].x);
    d += ' ';
    append_f3(d, p[i].y);
  }
  d += close;
  return d;
}

// The path data for the points of frame_polygon. The styles differ only in the blanks between
// groups; each path has a single "M", so the closing z returns to the first point. Of `g` only the
// style is read, so the points may come from another geometry of the same style. Callers leave out
// empty lists.
std::string svg_polygon_d(const FrameGeometry& g, const std::vector<Pt>& p) {
  std::string d;
  auto pts = [&](size_t from, size_t to, bool first) {
    for (size_t i = from; i < to && i < p.size(); ++i) {
      d += (first && i == from) ? "M " : " L ";
      append_f3(d, p[i].x);
      d += ' ';
      append_f3(d, p[i].y);
    }
  };
  switch (g.style) {
    case 12:
      pts(0, 8, true);
      d += " z";
      return d;
    case 13:
      pts(0, 12, true);
      d += "  z";
      return d;
    case 14:
    case 15: {
      // Points for each corner, the same grouping as in eps_polygon_frame.
      const size_t n = g.style == 14 ? 5 : 7;
      pts(0, n, true);
      d += "  ";
      for (size_t part = 1; part < 4; ++part) {
        d += " ";
        pts(part * n, (part + 1) * n, false);
        d += part < 3 ? "  " : "  z";
      }
      return d;
    }
    default:
      return closed_path(p);
  }
}

// The concave-cornered rectangle as arcs; radii below 0 (corners smaller
// than half the thickness) are written as 0.
std::string concave_d(float x0, float y0, float x1, float rx, float ry, float v, float yb, bool background) {
  // The format below puts its own minus signs before the radii, so a negative radius would come
  // out with two. A corner of 1 unit with a thickness of 4 gives 1 - 2 = -1, written as 0.
  rx = std::max(rx, 0.0f), ry = std::max(ry, 0.0f);
  // Goes along the top to x1, then by relative arcs and lines down the right side, along the
  // bottom to the absolute point (x0, yb) and up the left side to the start. Sweep flag 0 bends
  // the arcs into the box. `v` is the straight part of a side: with unclamped radii S - h, the
  // drop is 2 * (S - h) + H - 2 * S = H - t, just the distance from T + h to B - h. `v` must not
  // be negative either; the clamp of S to half the height sees to that.
  return fmt3(background ? "M %.3f %.3f L %.3f %.3f  a %.3f %.3f 0 0 0 %.3f %.3f  l %.3f %.3f  a %.3f %.3f 0 0 0 "
                           "-%.3f %.3f  L %.3f %.3f   a %.3f %.3f 0 0 0 -%.3f -%.3f  l %.3f -%.3f   a %.3f %.3f -1 0 0 "
                           "%.3f -%.3f  z"
                         : "M %.3f %.3f L %.3f %.3f  a %.3f %.3f 0 0 0 %.3f %.3f  l %.3f %.3f  a %.3f %.3f 0 0 0 "
                           "-%.3f %.3f  L %.3f %.3f   a %.3f %.3f 0 0 0 -%.3f -%.3f  l %.3f -%.3f   a %.3f %.3f 0 0 0 "
                           "%.3f -%.3f  z",
              {x0 * k, y0 * k, x1 * k, y0 * k, rx * k, ry * k, rx * k, ry * k, 0, v * k, rx * k, ry * k, rx * k, ry * k,
               x0 * k, yb * k, rx * k, ry * k, rx * k, ry * k, 0, v * k, rx * k, ry * k, rx * k, ry * k});
}

}  // namespace

// Draws the frames of a whole item list. No colour is set here, so the caller must have set it.
// Each ZUZ0 procedure the text calls is also reported through UseEpsProc; a new call needs the
// same pairing.
void DrawEpsBoxFrame(ceqn* doc, std::string& body, epsf_t* item) {
  if (!item) return;
  UseEpsProc(kProcLine);
  for (epsf_t* it = item; it && it->node; it = it->next) {
    // A width of 0 does not mean invisible in PostScript, it strokes the thinnest line the device
    // has, so a frame without thickness has to be skipped.
    if (it->node->code == 0) continue;
    const FrameGeometry g = frame_geometry(doc, it->node, it->rect, Writer::Eps);
    const float L = g.L, T = g.T, R = g.R, B = g.B, t = g.t, h = g.h, W = g.W, H = g.H;
    const int32_t s = g.style;
    // Styles 1 to 6 draw two sides each: 1 left and top, 2 top and right, 3 left and bottom, 4
    // right and bottom, 5 top and bottom, 6 left and right. The bars lie wholly inside the box.
    if (s == 1 || s == 3 || s == 6) eps_bar(body, L, T, L + t, B);
    if (s == 1 || s == 2 || s == 5) eps_bar(body, L, T, R, T + t);
    if (s == 2 || s == 4 || s == 6) eps_bar(body, R - t, T, R, B);
    if (s == 3 || s == 4 || s == 5) eps_bar(body, L, B - t, R, B);
    switch (s) {
      case 0:
        // The stroke is centred on the rectangle, so this is inset by h and made smaller by t.
        // With W = 320 and t = 16 it starts at 8 and is 304 wide, and the ink covers 0 to 320.
        put3(body, "%.3f setlinewidth %.3f %.3f %.3f %.3f rectstroke\r",
             {t * k, (L + h) * k, (T + h) * k, (W - t) * k, (H - t) * k});
        break;
      case 7:
        put3(body, "%.3f %.3f %.3f %.3f ZUZ0circle\r", {t * k, (L + W / 2) * k, (T + W / 2) * k, (W / 2 - t / 4) * k});
        UseEpsProc(kProcCircle);
        break;
      case 9:
        // Style 9 depends on the shape of the box: wider than high, it is a rectangle whose corner
        // radius is nearly half the height, so its ends are round; with H = 64 and t = 8 the
        // radius is 30 units. Otherwise it falls through to the ellipse of style 8.
        if (W > H) {
          const float r = H / 2 - t / 4;
          put3(body, "%.3f %.3f %.3f %.3f %.3f %.3f %.3f  ZUZ0rrect\r",
               {t * k, L * k, T * k, (W - h) * k, (H - h) * k, r * k, r * k});
          UseEpsProc(kProcRrect);
          break;
        }
        [[fallthrough]];
      case 8:
        put3(body, "%.3f %.3f %.3f %.3f %.3f 0 360 ZUZ0oval\r",
             {t * k, (L + W / 2) * k, (T + H / 2) * k, (W / 2 - t / 4) * k, (H / 2 - t / 4) * k});
        UseEpsProc(kProcOval);
        break;
      case 10:
      case 11:
        // The two procedure names differ only in one capital R, and PostScript names are
        // case-sensitive: ZUZ0rrect has rounded corners, ZUZ0rRrect concave ones.
        put3(body, s == 10 ? "%.3f %.3f %.3f %.3f %.3f %.3f %.3f  ZUZ0rrect\r" : "%.3f %.3f %.3f %.3f %.3f %.3f %.3f  ZUZ0rRrect\r",
             {t * k, L * k, T * k, (W - h) * k, (H - h) * k, g.X * k, g.S * k});
        UseEpsProc(s == 10 ? kProcRrect : kProcRRrect);
        break;
      default:
        if (s >= 12 && s <= cinfo_boxstyle::kMaxStyle) eps_polygon_frame(body, g);
        break;
    }
  }
}

// The SVG counterpart, with the same meaning of the style numbers. Each element carries its node's
// colour, as there is no current colour to inherit from earlier output.
void DrawSvgBoxFrame(csvg_writer& w, CMlXMLDocument& xml, CMlXMLElement& parent, ceqn* doc, epsf_t* item) {
  for (epsf_t* it = item; it && it->node; it = it->next) {
    const ceq* n = it->node;
    if (n->code == 0) continue;
    const FrameGeometry g = frame_geometry(doc, n, it->rect, Writer::Svg);
    const float L = g.L, T = g.T, R = g.R, B = g.B, t = g.t, h = g.h, W = g.W, H = g.H;
    const int32_t s = g.style;
    if (s == 0 || s == 1 || s == 3 || s == 6) svg_bar(w, xml, parent, L, T, L + t, B, n->color);
    if (s == 0 || s == 1 || s == 2 || s == 5) svg_bar(w, xml, parent, L, T, R, T + t, n->color);
    if (s == 0 || s == 2 || s == 4 || s == 6) svg_bar(w, xml, parent, R - t, T, R, B, n->color);
    if (s == 0 || s == 3 || s == 4 || s == 5) svg_bar(w, xml, parent, L, B - t, R, B, n->color);
    // Takes the element by value and sets attributes on the copy, as the svg_ helpers return
    // theirs by value; this relies on copies of CMlXMLElement referring to the same element of the
    // document.
    auto stroked = [&](CMlXMLElement e) { svg_stroked(e, w, g, n->color); };
    // Radii are less by h so that the outer edge of the stroke just touches the box.
    auto ellipse = [&] { stroked(svg_ellipse(w, xml, parent, L + W / 2, T + H / 2, W / 2 - h, H / 2 - h)); };
    auto rounded = [&](float rx, float ry) { stroked(svg_rect(w, xml, parent, L, T, W - h, H - h, true, rx, ry)); };
    auto path = [&](const std::string& d) { stroked(svg_path(w, xml, parent, d)); };
    switch (s) {
      case 7:
        stroked(svg_circle(w, xml, parent, L + W / 2, T + H / 2, W / 2 - h));
        break;
      case 8:
        ellipse();
        break;
      case 9:
        if (W > H) rounded(H / 2 - t / 4, H / 2 - t / 4);
        else ellipse();
        break;
      case 10:
        rounded(g.X, g.S);
        break;
      case 11:
        path(concave_d(L + h + g.X, T + h, R - g.X + h, g.X - h, g.S - h, H - 2 * g.S, B - h, false));
        break;
      default:
        // The polygon styles; a style above them draws nothing.
        if (s >= 12 && s <= cinfo_boxstyle::kMaxStyle) {
          // For styles from 16 up the SVG geometry has unclamped corners, so the outline is taken
          // from EPS geometry and both writers draw the same shape. Styles 12 to 15 keep the SVG
          // clamps.
          const std::vector<Pt> p = frame_polygon(s >= 16 ? frame_geometry(doc, n, it->rect, Writer::Eps) : g);
          if (!p.empty()) path(svg_polygon_d(g, p));
        }
        break;
    }
  }
}

// ---------------------------------------------------------------------------
// The fill under a framed box's content: the frame's outline, filled in the
// frame's background colour.

namespace {

struct Background {
  // Points into the equation tree and is not owned; it is valid only as long as the tree is
  // unchanged.
  const ceq* frame = nullptr;
  FrameGeometry g;  // the frame's box in absolute units, EPS corner clamps
};

// Finds the frame as the second child of the item's node and works out its geometry. False when
// there are fewer than two children, and `out` is then not to be used. `item` itself is not
// checked, so callers test it first.
bool background_of(ceqn* doc, const epsf_t* item, Background& out) {
  const ceq* t = item->node;
  if (!t || !t->child || !t->child->next) return false;
  out.frame = t->child->next;
  myrect box = out.frame->box;
  // The frame's box is relative to its template, so the item's position is added: a frame from 0
  // to 100 in an item at 50 lies from 50 to 150.
  box.offset(item->rect.left, item->rect.top);
  out.g = frame_geometry(doc, out.frame, box, Writer::Eps);
  // The corners follow the template's size.
  const float P = level_points(doc, t->effective_size_level());
  float X = doc->length_to_view(doc->get_spacing(kBoxCornerWidth), P);
  float S = doc->length_to_view(doc->get_spacing(kBoxCornerHeight), P);
  const float point = doc->scale_to_view(1.0f);
  // The same order as in frame_geometry, the half-box limit last: with W = 50 and a point of 32
  // units, X ends as 25. These values replace the corners that frame_geometry took from the
  // frame's own size level.
  X = std::min(std::max(X, point), out.g.W / 2);
  S = std::min(std::max(S, point), out.g.H / 2);
  out.g.X = X, out.g.S = S;
  return true;
}

}  // namespace

// Fills the background of one item; unlike the frame writers it does not follow `next`. The colour
// change is enclosed in gsave and grestore so that it does not reach the content drawn afterwards.
void DrawEpsFrameBackground(ceqn* doc, std::string& body, epsf_t* item) {
  Background bg;
  if (!item || !background_of(doc, item, bg)) return;
  const FrameGeometry& g = bg.g;
  const float FL = g.L, FT = g.T, FR = g.R, FB = g.B, W = g.W, H = g.H, t = g.t, h = g.h;
  const int32_t s = g.style;
  // Has to come before the gsave, or an unknown style would leave it without its grestore.
  if (s > cinfo_boxstyle::kMaxStyle) return;
  // Appended as plain text, so both percent signs reach the output. They start a PostScript
  // comment that runs to the CR; without the CR the colour setting would be swallowed.
  body += "gsave  %% \r";
  EpsColor(body, eps_context().doc ? eps_context().doc : doc, bg.frame->bkcolor, 0);
  if (s <= 6) {
    // The fill ends in the middle of the frame line, h from each edge, whose stroke hides the
    // seam. Styles 1 to 6 are inset on all four sides too, although they draw only two.
    eps_bar(body, FL + h, FT + h, FR - h, FB - h);
  } else if (s == 7) {
    put3(body, "newpath 0 setlinewidth %.3f %.3f %.3f 0 360 arc closepath fill\r",
         {(FL + W / 2) * k, (FT + H / 2) * k, (H / 2 - t / 4) * k});
  } else if (s == 8 || (s == 9 && !(H < W))) {
    put3(body, s == 8 ? "0 setlinewidth %.3f %.3f %.3f %.3f 0 360 ZUZ0ovalfill\r" : "%.3f %.3f %.3f %.3f 0 360 ZUZ0ovalfill\r",
         {(FL + W / 2) * k, (FT + H / 2) * k, (W / 2 - t / 4) * k, (H / 2 - t / 4) * k});
    UseEpsProc(kProcOvalFill);
  } else if (s == 9 || s == 10 || s == 11) {
    const float rx = s == 9 ? H / 2 - t / 4 : g.X, ry = s == 9 ? H / 2 - t / 4 : g.S;
    put3(body, s == 11 ? "%.3f %.3f %.3f %.3f %.3f %.3f  ZUZ0rRrectfill\r" : "%.3f %.3f %.3f %.3f %.3f %.3f  ZUZ0rrectfill\r",
         {FL * k, FT * k, (W - t / 2) * k, (H - t / 2) * k, rx * k, ry * k});
    UseEpsProc(s == 11 ? kProcRRrectFill : kProcRrectFill);
  } else {
    // The very points the frame strokes are filled here, so the inner half of the line covers the
    // edge of the fill.
    const std::vector<Pt> p = frame_polygon(g);
    if (!p.empty()) {
      body += "newpath 0 setlinewidth ";
      for (size_t i = 0; i < p.size(); ++i) {
        append_f3(body, p[i].x);
        body += ' ';
        append_f3(body, p[i].y);
        body += i ? " lineto " : " moveto ";
      }
      body += "closepath fill\r";
    }
  }
  body += "grestore\r";
}

// Adds one filled element for the item, or none when the background colour is 0. SVG paints in
// document order, so this must be called before the content and the frame are added, or the fill
// would cover them.
void DrawSvgFrameBackground(csvg_writer& w, CMlXMLDocument& xml, CMlXMLElement& parent, ceqn* doc, epsf_t* item) {
  Background bg;
  if (!item || !background_of(doc, item, bg) || bg.frame->bkcolor == 0) return;
  const FrameGeometry& g = bg.g;
  const float FL = g.L, FT = g.T, W = g.W, H = g.H, t = g.t, h = g.h;
  const int32_t s = g.style;
  if (s > cinfo_boxstyle::kMaxStyle) return;
  const std::string fill = w.SvgColorText(bg.frame->bkcolor);
  auto filled = [&](CMlXMLElement e) { e.SetAttribute("fill", fill); };
  auto rect = [&](float width, float height, bool corners, float rx, float ry) {
    filled(svg_rect(w, xml, parent, FL, FT, width, height, corners, rx, ry));
  };
  auto ellipse = [&] { filled(svg_ellipse(w, xml, parent, FL + W / 2, FT + H / 2, W / 2 - h, H / 2 - h)); };
  auto path = [&](const std::string& d) { filled(svg_path(w, xml, parent, d)); };
  if (s <= 6) {
    // Fills the whole box, without the inset of h that the EPS fill has.
    rect(W, H, false, 0, 0);
  } else if (s == 7) {
    filled(svg_circle(w, xml, parent, FL + W / 2, FT + H / 2, H / 2 - t / 4));
  } else if (s == 8) {
    ellipse();
  } else if (s == 9) {
    if (item->rect.height() >= item->rect.width()) ellipse();
    else rect(W - h, H - h, true, H / 2 - t / 4, H / 2 - t / 4);
  } else if (s == 10) {
    rect(W - h, H - h, true, g.X, g.S);
  } else if (s == 11) {
    path(concave_d(FL + g.X + h, FT + h, g.R - g.X + h, g.X - h, g.S - h, H - 2 * g.S, g.B - h, true));
  } else {
    FrameGeometry q = g;
    // Style 12 takes its left and right edges from the item instead of the frame. Changing L and R
    // in the copy is enough, because frame_polygon reads the edges and not W.
    if (s == 12) q.L = static_cast<float>(item->rect.left), q.R = static_cast<float>(item->rect.right);
    const std::vector<Pt> p = frame_polygon(q);
    if (!p.empty()) path(svg_polygon_d(q, p));
  }
}

// ---------------------------------------------------------------------------
// Box backgrounds and the rules under lines of multi-line boxes.

namespace {

struct BoxRule {
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // points
};

struct BoxMetrics {
  float O = 0;   // overhang
  float th = 1;  // rule thickness
};

// Works out how far a rule sticks out at each end and how thick it is. Rules borrow the thickness
// of fraction bars: the thinner one at the five sub levels tested here, the normal one elsewhere,
// and at least one layout unit.
BoxMetrics box_metrics(ceqn* doc, const ceq* node) {
  BoxMetrics m;
  const float P = level_points(doc, node->size_level);
  m.O = doc->length_to_view(doc->get_spacing(kTextLineBetweenBoxesOverhang), P);
  const int32_t l = node->size_level;
  const bool thin = l == kLevelSubscript || l == kLevelSubSubscript || l == kLevelSubSymbol ||
                    l == kLevelIntegralSubSymbol || l == kLevelSubSubSubscript;
  const float w = doc->length_to_view(doc->get_spacing(thin ? kFractSubBarThickness : kFractBarThickness), P);
  m.th = w > 1.0f ? w : 1.0f;
  return m;
}

// Computes the rule under one line of a multi-line box as a bar given by two corners, in points.
// False, with `out` untouched, when the node has no rule flag or its parent is not a multi-line
// box.
bool box_rule(const epsf_t* it, const BoxMetrics& m, BoxRule& out) {
  const ceq* n = it->node;
  // Rules run between the lines of a multi-line box; a box elsewhere that
  // carries the flag (from a file) has no line to be under.
  if (!(n->flags & (kCeqRuleLine | kCeqRuleWidest)) || !n->parent || n->parent->kind != kNodeMultibox) return false;
  int32_t g = 0;
  // Half the gap to the next line, so that the rule runs midway. If this line ends at 40 and the
  // next begins at 50 + 4, the gap is 14 and g is 7; with the item at 100, y is 100 + 40 + 7 =
  // 147. The last line has no next one and g stays 0, which puts the rule at its bottom. The sums
  // are 64-bit so that large coordinates cannot overflow.
  if (const ceq* next = n->next)
    g = static_cast<int32_t>(((int64_t(next->box.top) + next->extent.top) - (int64_t(n->box.top) + n->extent.bottom)) / 2);
  const float y = static_cast<float>(int64_t(it->rect.top) + n->extent.bottom + g);
  int32_t e = 0;
  if (n->child && n->child->kind == kNodeAlign) {
    const ceq* c = n->child;
    while (c && c->kind == kNodeAlign) c = c->next;
    // Leading alignment nodes are passed over and the rule starts at the first other node: at 30
    // in a line whose box starts at 10, e is 20. A line of nothing but alignment nodes gets its
    // whole width, which leaves only the overhang on either side of its right edge. A negative
    // offset counts as 0.
    e = c ? qv::lay::clamp_length(int64_t(c->box.left) - n->box.left) : it->rect.width();
    if (e < 0) e = 0;
  }
  const float L = static_cast<float>(it->rect.left), W = static_cast<float>(it->rect.width());
  const float x1 = L + e - m.O;
  float x2 = L + W + m.O;
  // Up to the width of the parent box instead of the line's own. With both flags set, kCeqRuleLine
  // wins. For L = 100, W = 200, a parent 500 wide and an overhang of 10, the right end is 310 for
  // the line and 610 for the widest.
  if (!(n->flags & kCeqRuleLine) && n->parent) x2 = L + static_cast<float>(n->parent->box.width()) + m.O;
  out.x1 = x1 * k, out.x2 = x2 * k;
  out.y1 = (y - m.th / 2) * k, out.y2 = (y + m.th / 2) * k;
  return true;
}

}  // namespace

void DrawEpsBox(ceqn* doc, std::string& body, epsf_t* item) {
  if (!item || !item->node || item->node->kind != kNodeBox) return;
  // Measured once, on the first item, and used for the whole list, so items of another size level
  // would get the first one's overhang and thickness.
  const BoxMetrics m = box_metrics(doc, item->node);
  for (epsf_t* it = item; it && it->node; it = it->next) {
    const ceq* n = it->node;
    // Background first, then the rule, so that the rule stays visible on top.
    if (n->bkcolor != 0) {
      body += "gsave\r";
      EpsColor(body, doc, n->bkcolor, 1);
      eps_bar(body, it->rect.left, it->rect.top, it->rect.right, it->rect.bottom);
      body += "grestore\r";
    }
    BoxRule r;
    if (box_rule(it, m, r)) {
      // Unlike the background colour, this one is not undone by a grestore here; text that follows
      // has to set its own.
      EpsColor(body, eps_context().doc ? eps_context().doc : doc, n->color, 0);
      const double v[4] = {r.x1, r.y1, r.x2, r.y2};
      append_f3_list(body, v, 4);
      body += " ZUZ0line\r";
      UseEpsProc(kProcLine);
    }
  }
}

void DrawSvgBox(csvg_writer& w, CMlXMLDocument& xml, CMlXMLElement& parent, ceqn* doc, epsf_t* item) {
  if (!item || !item->node || item->node->kind != kNodeBox) return;
  const BoxMetrics m = box_metrics(doc, item->node);
  for (epsf_t* it = item; it && it->node; it = it->next) {
    const ceq* n = it->node;
    // A background under a rule stays: the rule is drawn over it.
    // A background colour the table lacks is white, as the EPS and the
    // screen draw it: no fill at all.
    color_unit_t bk{};
    // `bk` only receives the result of the look-up; the bar is given the colour number itself.
    if (n->bkcolor > 1 && doc->find_color(n->bkcolor, &bk))
      svg_bar(w, xml, parent, it->rect.left, it->rect.top, it->rect.right, it->rect.bottom, n->bkcolor);
    BoxRule r;
    if (box_rule(it, m, r)) {
      CMlXMLElement e = w.AppendElement(xml, parent, "rect");
      // The rule is already in points, so it is written without k; svg_rect would scale it a
      // second time.
      e.SetAttribute("x", num(r.x1));
      e.SetAttribute("y", num(r.y1));
      e.SetAttribute("width", num(r.x2 - r.x1));
      e.SetAttribute("height", num(r.y2 - r.y1));
      e.SetAttribute("stroke-width", "0");
      const std::string c = w.SvgColorText(n->color);
      e.SetAttribute("stroke", c);
      e.SetAttribute("fill", c);
    }
  }
}

}  // namespace qv::vec
