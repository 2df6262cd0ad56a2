// The frame of a framed box: its stretch sizes the frame around the
// content by the frame style's sizing group and places the content inside;
// its drawing strokes the style's outline; its background fill paints the
// inside of that outline before the content is drawn over it. Styles 0-6
// are sides of a rectangle (filled bars on screen, lines of the real
// thickness into a metafile), 7-15 ellipses and rectangles with shaped
// corners stroked with a pen of the real thickness, 16-36 the polygons of
// frame_outline.h. A style outside 0-36 (a tree built by hand or by a
// command) is sized and drawn as style 0; the node keeps it.
#include "core/ceq.h"
#include "core/ceqinfo.h"
#include "core/ceqn.h"
#include "core/spacings.h"
#include "layout/draw.h"
#include "layout/draw_scopes.h"
#include "layout/lengths.h"
#include "layout/symbols/families.h"
#include "layout/symbols/frame_outline.h"
#include "platform/runmode.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace qv::sym {

using qv::draw::bk_mode_scope;
using qv::draw::pen_brush_scope;

namespace {

using qv::Point;
using qv::tpl::clamp;
using qv::tpl::move;
using qv::tpl::nearest;
using qv::tpl::trunc;

// How the stretch sizes a style (the groups of the frame dialog's shapes).
enum class sizing {
  sides,     // A: a rectangle around the content with side gaps
  circle,    // B: a square around the content's height
  ellipse,   // C: an ellipse with the corner side gap
  corners,   // D: shaped corners; the thickness inside the depth, the baseline truncated
  triangle,  // E: an equilateral triangle on its side
  wedge,     // F: an equilateral triangle on its point
  pentagon,  // G
  hexagon,   // H
  octagon,   // I: at least as wide as high
};

struct style_row {
  sizing group;
  bool corner_gap;  // the side gap is the corner side gap
};

constexpr style_row kStyles[cinfo_boxstyle::kMaxStyle + 1] = {
    {sizing::sides, false},    {sizing::sides, false},    {sizing::sides, false},    {sizing::sides, false},  // 0-3
    {sizing::sides, false},    {sizing::sides, false},    {sizing::sides, false},    {sizing::circle, true},  // 4-7
    {sizing::ellipse, true},   {sizing::corners, true},   {sizing::corners, true},   {sizing::corners, true},  // 8-11
    {sizing::corners, true},   {sizing::corners, true},   {sizing::corners, true},   {sizing::corners, true},  // 12-15
    {sizing::triangle, false}, {sizing::wedge, false},    {sizing::corners, true},   {sizing::corners, true},  // 16-19
    {sizing::triangle, false}, {sizing::wedge, false},    {sizing::corners, true},   {sizing::corners, true},  // 20-23
    {sizing::sides, true},     {sizing::sides, true},     {sizing::sides, true},     {sizing::sides, true},    // 24-27
    {sizing::sides, true},     {sizing::pentagon, false}, {sizing::hexagon, false},  {sizing::sides, true},    // 28-31
    {sizing::sides, true},     {sizing::sides, true},     {sizing::sides, true},     {sizing::octagon, false},  // 32-35
    {sizing::pentagon, false},                                                                                 // 36
};

constexpr double kSqrt3 = 1.73205;
constexpr double kUp = -1.5707963267949;
constexpr double kDown = 1.5707963267949;
constexpr double kTenthTurn = 0.31415926535898;

int32_t style_of(const ceq* frame) {
  const cinfo_boxstyle* bs = node_info<cinfo_boxstyle>(frame);
  const int32_t s = bs ? bs->frame_style : 0;
  return s >= 0 && s <= cinfo_boxstyle::kMaxStyle ? s : 0;
}

float len(ceqn* doc, const ceq* frame, int32_t index) {
  return doc->length_to_view(doc->get_spacing(index), parent_points(doc, frame));
}

// A stroke thickness: none when not above 0, else at least one unit.
float stroke(float v) { return v > 0 ? std::max(v, 1.0f) : 0.0f; }

// Centres frame and content on each other: the narrower one moves right by
// half the difference.
void centre(ceq* frame, ceq* content, bool round_half) {
  const int64_t d = int64_t(content->box.width()) - frame->box.width();
  const int64_t half = round_half ? nearest(std::llabs(d) * 0.5) : std::llabs(d) / 2;
  move(d > 0 ? frame : content, half, 0);
}

// The corner sizes of styles 7-15: the corner width and height at the
// template's size, rounded, at least a unit, at most half the frame.
struct corner_sizes {
  float cw, ch;
};
corner_sizes corners_of(ceqn* doc, const ceq* frame, float width, float height) {
  const float unit = doc->scale_to_view(1.0f);
  float cw = static_cast<float>(nearest(len(doc, frame, kBoxCornerWidth)));
  float ch = static_cast<float>(nearest(len(doc, frame, kBoxCornerHeight)));
  if (!(cw > unit)) cw = unit;
  if (!(ch > unit)) ch = unit;
  return {std::min(cw, width / 2), std::min(ch, height / 2)};
}

// The outline of a shaped-corner style 12-15 inside (l, tp, r, b).
std::vector<Point> corner_outline(int32_t style, int32_t l, int32_t tp, int32_t r, int32_t b, corner_sizes c) {
  const int32_t L2 = trunc(l + c.cw), R2 = trunc(r - c.cw), T2 = trunc(tp + c.ch), B2 = trunc(b - c.ch);
  const int32_t p = nearest(c.cw * 0.5), q = nearest(c.ch * 0.5);
  auto x = [](int64_t v) { return clamp(v); };
  switch (style) {
    case 12:  // bevelled corners
      return {{L2, tp}, {R2, tp}, {r, T2}, {r, B2}, {R2, b}, {L2, b}, {l, B2}, {l, T2}, {L2, tp}};
    case 13:  // notched corners
      return {{L2, tp}, {R2, tp}, {R2, T2}, {r, T2}, {r, B2}, {R2, B2}, {R2, b},
              {L2, b},  {L2, B2}, {l, B2},  {l, T2}, {L2, T2}, {L2, tp}};
    case 14: {  // two steps at each corner
      const int32_t l1 = x(l + int64_t(p)), l2 = x(l + 2 * int64_t(p)), r1 = x(r - int64_t(p)), r2 = x(r - 2 * int64_t(p));
      const int32_t t1 = x(tp + int64_t(q)), t2 = x(tp + 2 * int64_t(q)), b1 = x(b - int64_t(q)), b2 = x(b - 2 * int64_t(q));
      return {{l2, tp}, {r2, tp}, {r2, t1}, {r1, t1}, {r1, t2}, {r, t2}, {r, b2},  {r1, b2}, {r1, b1}, {r2, b1}, {r2, b},
              {l2, b},  {l2, b1}, {l1, b1}, {l1, b2}, {l, b2},  {l, t2}, {l1, t2}, {l1, t1}, {l2, t1}, {l2, tp}};
    }
    case 15: {  // a small square over each corner
      const int32_t l1 = x(l + int64_t(p)), l2 = x(l + 2 * int64_t(p)), r1 = x(r - int64_t(p)), r2 = x(r - 2 * int64_t(p));
      const int32_t t1 = x(tp + int64_t(q)), t2 = x(tp + 2 * int64_t(q)), b1 = x(b - int64_t(q)), b2 = x(b - 2 * int64_t(q));
      return {{l2, tp}, {r2, tp}, {r2, t1}, {r, t1},  {r, tp},  {r1, tp}, {r1, t2}, {r, t2},  {r, b2},  {r1, b2},
              {r1, b},  {r, b},   {r, b1},  {r2, b1}, {r2, b},  {l2, b},  {l2, b1}, {l1, b1}, {l, b1},  {l, b},
              {l1, b},  {l1, b2}, {l, b2},  {l, t2},  {l1, t2}, {l1, tp}, {l, tp},  {l, t1},  {l2, t1}, {l2, tp}};
    }
    default: return {};
  }
}

// The polygon of a style 16-36 over a frame box (device units).
std::vector<Point> polygon_outline(ceqn* doc, const ceq* frame, int32_t style, const myrect& box, int32_t t) {
  frame_outline_input in;
  in.left = static_cast<float>(box.left), in.top = static_cast<float>(box.top);
  in.right = static_cast<float>(box.right), in.bottom = static_cast<float>(box.bottom);
  in.thickness = static_cast<float>(t);
  in.corner_width = len(doc, frame, kBoxCornerWidth);
  in.font = doc->scale_to_view(parent_points(doc, frame));
  in.point = doc->scale_to_view(1.0f);
  std::vector<Point> pts;
  for (const outline_point& p : frame_outline(style, in)) pts.push_back({nearest(p.x), nearest(p.y)});
  return pts;
}

// Style 11: quarter ellipses cut into the corners, counterclockwise.
void concave_corners(qv::Canvas* dc, int32_t l, int32_t tp, int32_t R, int32_t Bt, corner_sizes c) {
  const int64_t a = nearest(c.cw), e = nearest(c.ch);
  auto arc = [&](int64_t cx, int64_t cy, int64_t xs, int64_t ys, int64_t xe, int64_t ye) {
    dc->ArcTo(clamp(cx - a), clamp(cy - e), clamp(cx + a), clamp(cy + e), clamp(xs), clamp(ys), clamp(xe), clamp(ye));
  };
  dc->MoveTo(l, clamp(Bt - e));
  arc(l, tp, l, tp + e, l + a, tp);
  arc(R, tp, R - a, tp, R, tp + e);
  arc(R, Bt, R, Bt - e, R - a, Bt);
  arc(l, Bt, l + a, Bt, l, Bt - e);
}

}  // namespace

void stretch_box_frame(ceqn* doc, ceq* frame, ceq* content) {
  if (!doc || !frame || !content || !frame->parent) return;
  const float hmin = len(doc, frame, kBoxHeight), dmin = len(doc, frame, kBoxDepth);
  const float gside = len(doc, frame, kBoxFrameSideGap), gmin = len(doc, frame, kBoxMinimumGap);
  const float tf = stroke(len(doc, frame, kBoxFrameThickness)), tc = stroke(len(doc, frame, kBoxCircleLineThickness));
  const float gc = len(doc, frame, kBoxCircleMinimumGap), gk = len(doc, frame, kBoxCornerSideGap);
  const float Wc = static_cast<float>(content->box.width());
  const float asc = static_cast<float>(int64_t(content->baseline) - content->extent.top);
  const float desc = static_cast<float>(int64_t(content->extent.bottom) - content->baseline);
  frame->code = nearest(tf);

  const style_row row = kStyles[style_of(frame)];
  const float gap = row.corner_gap ? gk : gside;
  // The side styles' baseline and bottom: the least height and depth, or
  // the content's with the least gap, and the thickness at both ends.
  const int32_t bl_a = nearest(std::max(hmin, asc + gmin) + tf);
  const int32_t bottom_a = nearest(bl_a + std::max(dmin, desc + gmin) + tf);
  int32_t bl = bl_a, right = 0, bottom = bottom_a;
  switch (row.group) {
    case sizing::sides:
      right = nearest(Wc + 2 * (gap + tf));
      move(content, nearest(gap + tf), 0);
      break;
    case sizing::circle:
    case sizing::ellipse:
      bl = nearest(std::max(hmin, asc + gc) + tc);
      bottom = nearest(bl + std::max(dmin, desc + gc) + tc);
      frame->code = nearest(tc);
      if (row.group == sizing::circle) {
        right = bottom;
      } else {
        right = nearest(Wc + 2 * (gk + tc));
        move(content, nearest(gk + tc), 0);
      }
      break;
    case sizing::corners:
      right = nearest(Wc + 2 * (gk + tf));
      bl = trunc(std::max(hmin, asc + gmin) + tf);
      bottom = nearest(bl + std::max(dmin, desc + gmin + tf));
      move(content, nearest(gk + tf), 0);
      break;
    case sizing::triangle: right = nearest(2.0 * bottom / kSqrt3); break;
    case sizing::wedge: right = nearest(bottom * kSqrt3 * 0.5); break;
    case sizing::pentagon: {
      const double k = std::sin(kTenthTurn);
      const float r = static_cast<float>(trunc(bottom / 2 + bottom * k * k * 0.5));
      right = trunc(polygon_width(r, kUp, 5) + tf);
      break;
    }
    case sizing::hexagon: right = trunc(polygon_width(static_cast<float>(bottom / 2), kDown, 6) + tf); break;
    case sizing::octagon: right = std::max(bottom, nearest(Wc + 2 * (tf + gside))); break;
  }
  frame->box.set(0, 0, right, bottom);
  switch (row.group) {
    case sizing::circle: centre(frame, content, true); break;
    case sizing::triangle: case sizing::wedge: case sizing::pentagon: case sizing::hexagon: case sizing::octagon:
      centre(frame, content, false);
      break;
    default: break;
  }
  frame->baseline = bl;
  frame->extent = frame->box;
}

void draw_box_frame(qv::Canvas* dc, ceqn_draw*, ceqn* doc, ceq* node) {
  if (!dc || !doc || !node) return;
  const int32_t t = node->code;
  if (t < 1) return;
  const int32_t style = style_of(node);
  const COLORREF c = display_color(doc, node->color);
  const bool meta = IsMetafileDrawing();
  const int32_t x0 = node->box.left, y0 = node->box.top, x1 = node->box.right, y1 = node->box.bottom;
  if (style <= 6) {
    stroke_objects objects(dc, doc, node, t);
    const bool left = style == 0 || style == 1 || style == 3 || style == 6;
    const bool top = style == 0 || style == 1 || style == 2 || style == 5;
    const bool right = style == 0 || style == 2 || style == 4 || style == 6;
    const bool bottom = style == 0 || style == 3 || style == 4 || style == 5;
    auto side = [&](int32_t ax, int32_t ay, int32_t bx, int32_t by, int32_t l, int32_t tp, int32_t r, int32_t b) {
      if (meta) {
        dc->MoveTo(ax, ay);
        dc->LineTo(bx, by);
      } else {
        fill_rect(dc, l, tp, r, b);
      }
    };
    const int32_t xi = clamp(int64_t(x0) + 1), yi = clamp(int64_t(y0) + 1);
    const int32_t xo = clamp(int64_t(x1) - 1), yo = clamp(int64_t(y1) - 1);
    if (left) side(xi, yi, xi, yo, x0, y0, clamp(int64_t(x0) + t), y1);
    if (top) side(xi, yi, xo, yi, x0, y0, x1, clamp(int64_t(y0) + t));
    if (right) side(xo, yi, xo, yo, clamp(int64_t(x1) - t), y0, x1, y1);
    if (bottom) side(xi, yo, xo, yo, x0, clamp(int64_t(y1) - t), x1, y1);
    return;
  }
  // The outlines: a pen of the real thickness, no fill.
  pen_brush_scope objects(dc, qv::Pen{qv::PS_SOLID, t, c}, qv::StockBrush(qv::NULL_BRUSH));
  if (style >= 16) {
    const std::vector<Point> pts = polygon_outline(doc, node, style, node->box, t);
    if (!pts.empty()) dc->Polygon(pts);
    return;
  }
  const int32_t hf = nearest(t * 0.5);
  const int32_t l = clamp(int64_t(x0) + hf), tp = clamp(int64_t(y0) + hf);
  const int32_t r = clamp(int64_t(x1) - t), b = clamp(int64_t(y1) - t);
  const float fw = static_cast<float>(int64_t(x1) - x0), fh = static_cast<float>(int64_t(y1) - y0);
  const corner_sizes cs = corners_of(doc, node, fw, fh);
  bk_mode_scope transparent(dc, qv::TRANSPARENT);
  switch (style) {
    case 7: case 8: dc->Ellipse(l, tp, r, b); break;
    case 9: dc->RoundRect(l, tp, r, b, trunc(fh), trunc(fh)); break;
    case 10: dc->RoundRect(l, tp, r, b, trunc(std::min(2 * cs.cw, fw)), trunc(std::min(2 * cs.ch, fh))); break;
    case 11: concave_corners(dc, l, tp, clamp(int64_t(r) + hf), clamp(int64_t(b) + hf), cs); break;
    default: dc->Polyline(corner_outline(style, l, tp, r, b, cs)); break;
  }
}

void draw_box_frame_background(qv::Canvas* dc, ceqn_draw*, ceqn* doc, ceq* tmpl, ceq* frame) {
  if (!dc || !doc || !tmpl || !frame || frame->bkcolor <= 1) return;
  color_unit_t entry;
  if (!doc->find_color(frame->bkcolor, &entry)) return;
  const COLORREF c = ToDisplayColor(entry.rgb);
  const int32_t t = frame->code;
  qv::draw::solid_scope objects(dc, c, t);
  // The frame's box where the template stands now.
  myrect box = frame->box;
  box.offset(tmpl->box.left, tmpl->box.top);
  const int32_t style = style_of(frame);
  const int32_t hf = nearest(t * 0.5);
  const int32_t l = clamp(int64_t(box.left) + hf), tp = clamp(int64_t(box.top) + hf);
  const int32_t r = clamp(int64_t(box.right) - t), b = clamp(int64_t(box.bottom) - t);
  const float fw = static_cast<float>(box.width()), fh = static_cast<float>(box.height());
  const corner_sizes cs = corners_of(doc, frame, static_cast<float>(tmpl->box.width()), static_cast<float>(tmpl->box.height()));
  if (style <= 6) {
    dc->FillRect({l, tp, r, b}, qv::Brush{qv::BS_SOLID, c});
  } else if (style <= 8) {
    dc->Ellipse(l, tp, r, b);
  } else if (style == 9) {
    dc->RoundRect(l, tp, r, b, trunc(fh), trunc(fh));
  } else if (style == 10) {
    dc->RoundRect(l, tp, r, b, trunc(std::min(2 * cs.cw, fw)), trunc(std::min(2 * cs.ch, fh)));
  } else if (style == 11) {
    dc->BeginPath();
    concave_corners(dc, l, tp, clamp(int64_t(r) + hf), clamp(int64_t(b) + hf), cs);
    dc->CloseFigure();
    dc->EndPath();
    dc->FillPath();
  } else if (style <= 15) {
    paint_outline(dc, corner_outline(style, l, tp, r, b, cs));
  } else {
    paint_outline(dc, polygon_outline(doc, frame, style, box, t));
  }
}

}  // namespace qv::sym
