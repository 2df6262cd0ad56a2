// Arrows and harpoons: three single arrows, four single harpoons, and
// three arrow pairs and three harpoon pairs stacked one over the other,
// whose length follows the content of their template. Every head is the
// document's left or right arrowhead outline scaled to the template's size
// level and the view rate; a shaft is a band from the head's joint to the
// far edge of the symbol's box. On screen each outline is a path filled and
// traced with a one-pixel pen; into a metafile it is a polygon drawn with a
// pen one unit wide.
#include "core/ceq.h"
#include "core/ceqn.h"
#include "core/cunit.h"
#include "core/tables.h"
#include "layout/lengths.h"
#include "layout/symbols/families.h"
#include "platform/canvas.h"
#include "platform/runmode.h"

#include <algorithm>
#include <vector>

namespace qv::sym {

namespace {

using qv::tpl::clamp;
using qv::tpl::nearest;
using qv::tpl::trunc;

// Which outline a quantity is read from.
enum class side { left, right, larger };

struct arrow_kind {
  int32_t id;
  side stretch_scale;  // the divisor of the head scale while sizing
  side draw_scale;     // and while drawing
  side min_width;      // the head's width (larger: both heads side by side)
  side height_from;
  float height_factor;  // times the outline's height
  bool truncated;       // the pairs of arrows truncate their sizes
  bool half_up;         // baseline rnd(h / 2), else h / 2
  bool plain_scale;     // the head scales with the level's size, not its square
};

// Sizes of the thirteen horizontal kinds. The single arrows sit on the
// middle of their box; a harpoon is half as tall as its arrow, a pair of
// arrows twice and a pair of harpoons one and a half times.
constexpr arrow_kind kArrows[] = {
    {kVariableLeftarrow, side::left, side::left, side::left, side::left, 1.0f, false, true, true},
    {kVariableRightarrow, side::right, side::right, side::right, side::right, 1.0f, false, true, true},
    {kVariableLeftrightarrow, side::larger, side::right, side::larger, side::left, 1.0f, false, true, false},
    {kVariableLeftHarpoonUp, side::left, side::left, side::left, side::left, 0.5f, false, false, false},
    {kVariableLeftHarpoonDown, side::left, side::right, side::right, side::right, 0.5f, false, true, false},
    {kVariableRightHarpoonUp, side::right, side::right, side::right, side::right, 0.5f, false, false, false},
    {kVariableRightHarpoonDown, side::right, side::right, side::right, side::right, 0.5f, false, false, false},
    {kVariableSrightLleftArrows, side::right, side::right, side::right, side::right, 2.0f, true, false, false},
    {kVariableLrightSleftArrows, side::right, side::right, side::right, side::right, 2.0f, true, false, false},
    {kVariableLrightLleftArrows, side::right, side::right, side::right, side::right, 2.0f, true, false, false},
    {kVariableSrightLleftHarpoons, side::right, side::right, side::right, side::right, 1.5f, false, false, false},
    {kVariableLrightSleftHarpoons, side::right, side::right, side::right, side::right, 1.5f, false, false, false},
    {kVariableLrightLleftHarpoons, side::right, side::right, side::right, side::right, 1.5f, false, false, false},
};

const arrow_kind* arrow_kind_of(int32_t id) {
  for (const arrow_kind& k : kArrows)
    if (k.id == id) return &k;
  return nullptr;
}

// The two outlines as the sizing and the drawing read them. An outline from
// a file that is not five points with a positive divisor, width and height
// stays in the document (and is written back) but the built-in one is used:
// the vertex lists address points 0 to 4 and the scale divides by the
// divisor.
struct heads {
  const ceqn_glyph& l;
  const ceqn_glyph& r;
  int32_t divisor(side s) const {
    return s == side::left ? l.shaft : s == side::right ? r.shaft : std::max(l.shaft, r.shaft);
  }
};

const ceqn_glyph& usable(const ceqn_glyph& g, const ceqn_glyph& built_in) {
  const bool ok = g.count == 5 && g.points.count() == 5 && g.shaft > 0 && g.width > 0 && g.height > 0;
  return ok ? g : built_in;
}

heads heads_of(const ceqn* doc) {
  return {usable(doc->arrow_left, ceqn_table::get_default_left_arrow()),
          usable(doc->arrow_right, ceqn_table::get_default_right_arrow())};
}

// The head scale s = V / (D x F): F the full size in points, V the size of
// the template's level in layout units. Kinds 29 and 30 take V = S x rate;
// the others convert the level's size entry against S itself, so that a
// level of p per cent scales their heads by (p / 100) squared.
float head_scale(ceqn* doc, const ceq* node, int32_t divisor, bool plain) {
  const ceq* holder = node->parent ? node->parent : node;
  int32_t level = holder->effective_size_level();
  if (level < 0 || level > kLevelSubSubSubscript) level = kLevelFull;
  const float F = doc->full_size_points();
  const cunit& entry = doc->get_size(level);
  const float S = length_in_points(entry, F);
  const float V = plain ? doc->scale_to_view(S) : doc->length_to_view(entry, S);
  const float DF = static_cast<float>(divisor) * F;
  return DF > 0 ? V / DF : 0.0f;
}

int32_t at_least_1(int32_t v) { return v > 1 ? v : 1; }

// A vertex of an outline before it becomes device units. Into a metafile
// the left head of the left arrow and of the double arrow drops the
// fraction of its x coordinates instead of rounding them.
struct vertex {
  float x, y;
  bool trunc_x_in_metafile = false;
};

class outline_builder {
 public:
  outline_builder(const myrect& box, const heads& h, float s, float top) : box_(box), h_(h), s_(s), top_(top) {}
  float xl(int k) const { return box_.left + h_.l.point(k).x * s_; }
  float xr(int k) const { return box_.right + (h_.r.point(k).x - h_.r.width) * s_; }
  float ly(int k) const { return top_ + h_.l.point(k).y * s_; }
  float ry(int k) const { return top_ + h_.r.point(k).y * s_; }

 private:
  const myrect& box_;
  const heads& h_;
  float s_;
  float top_;
};

using vertex_list = std::vector<vertex>;

// The outlines of a kind inside its box: one for a single arrow or
// harpoon, two (the upper member first) for a pair.
std::vector<vertex_list> outlines_of(const arrow_kind& k, const myrect& b, const heads& h, float s, float t,
                                     bool metafile) {
  // The left harpoon with its barb below sits one unit lower in a metafile.
  const float top = static_cast<float>(b.top) + (metafile && k.id == kVariableLeftHarpoonDown ? 1 : 0);
  const float left = static_cast<float>(b.left), right = static_cast<float>(b.right);
  const float bottom = static_cast<float>(b.bottom);
  const outline_builder o(b, h, s, top);
  const bool trunc_left = k.id == kVariableLeftarrow || k.id == kVariableLeftrightarrow;
  auto L = [&](int i, float y) { return vertex{o.xl(i), y, trunc_left && i >= 1}; };
  const mypoint L1 = h.l.point(1), L2 = h.l.point(2), L3 = h.l.point(3), L0 = h.l.point(0);
  const mypoint R0 = h.r.point(0), R2 = h.r.point(2), R3 = h.r.point(3);
  switch (k.id) {
    case kVariableLeftarrow: {
      const float yb = static_cast<float>(nearest(o.ly(2) + t * 0.5f)), yt = yb - t;
      return {{L(0, yb), L(1, o.ly(1)), L(2, o.ly(2)), L(3, o.ly(3)), L(4, yt), {right, yt}, {right, yb}, L(0, yb)}};
    }
    case kVariableRightarrow: {
      const float yt = static_cast<float>(nearest(o.ry(2) - t * 0.5f)), yb = yt + t;
      return {{{o.xr(0), yt},
               {o.xr(1), o.ry(1)},
               {o.xr(2), o.ry(2)},
               {o.xr(3), o.ry(3)},
               {o.xr(4), yb},
               {left, yb},
               {left, yt},
               {o.xr(0), yt}}};
    }
    case kVariableLeftrightarrow: {
      const float yb = static_cast<float>(nearest(o.ly(2) + t * 0.5f)), yt = yb - t;
      return {{L(0, yb),
               L(1, o.ly(1)),
               L(2, o.ly(2)),
               L(3, o.ly(3)),
               L(4, yt),
               {o.xr(0), yt},
               {o.xr(1), o.ry(1)},
               {o.xr(2), o.ry(2)},
               {o.xr(3), o.ry(3)},
               {o.xr(4), yb},
               L(0, yb)}};
    }
    case kVariableLeftHarpoonUp:
      return {{{o.xl(2), bottom},
               {o.xl(3), o.ly(3)},
               {o.xl(4), bottom - t},
               {right, bottom - t},
               {right, bottom},
               {o.xl(2), bottom}}};
    case kVariableLeftHarpoonDown:
      return {{{o.xl(0), top + t}, {o.xl(1), top + (L1.y - L2.y) * s}, {o.xl(2), top}, {right, top}, {right, top + t}}};
    case kVariableRightHarpoonUp:
      return {{{o.xr(0), bottom - t}, {o.xr(1), o.ry(1)}, {o.xr(2), bottom}, {left, bottom}, {left, bottom - t}}};
    case kVariableRightHarpoonDown:
      return {{{right, top}, {o.xr(3), top + (R3.y - R2.y) * s}, {o.xr(4), top + t}, {left, top + t}, {left, top}}};
    default: break;
  }

  // Pairs: the upper member points right, the lower one left. A short
  // member is pulled in at both ends: its head by 0.8 m from its edge, its
  // shaft ending 1.2 m before the other edge, m = 1.25 x W x s.
  const bool short_upper = k.id == kVariableSrightLleftArrows || k.id == kVariableSrightLleftHarpoons;
  const bool short_lower = k.id == kVariableLrightSleftArrows || k.id == kVariableLrightSleftHarpoons;
  const float mU = 1.25f * h.r.width * s, mD = 1.25f * h.l.width * s;
  const float dxU = short_upper ? -0.8f * mU : 0, eU = short_upper ? left + 1.2f * mU : left;
  const float dxD = short_lower ? 0.8f * mD : 0, eD = short_lower ? right - 1.2f * mD : right;
  std::vector<vertex_list> out;
  if (k.id == kVariableSrightLleftArrows || k.id == kVariableLrightSleftArrows || k.id == kVariableLrightLleftArrows) {
    const float yU = top + R0.y * s, yD = yU + t;
    out.push_back({{o.xr(0) + dxU, yU},
                   {o.xr(1) + dxU, o.ry(1)},
                   {o.xr(2) + dxU, o.ry(2)},
                   {o.xr(3) + dxU, o.ry(3)},
                   {o.xr(4) + dxU, yD},
                   {eU, yD},
                   {eU, yU}});
    const float off = static_cast<float>(nearest(bottom - h.l.height * s));
    const float yd = L0.y * s + off, yu = yd - t;
    out.push_back({{o.xl(0) + dxD, yd},
                   {o.xl(1) + dxD, L1.y * s + off},
                   {o.xl(2) + dxD, L2.y * s + off},
                   {o.xl(3) + dxD, L3.y * s + off},
                   {o.xl(4) + dxD, yu},
                   {eD, yu},
                   {eD, yd}});
  } else {
    const float yD = top + R2.y * s, yU = yD - t;
    out.push_back({{o.xr(2) + dxU, yD}, {eU, yD}, {eU, yU}, {o.xr(0) + dxU, yU}, {o.xr(1) + dxU, o.ry(1)}});
    float off = bottom - L1.y * s;
    if (k.id != kVariableSrightLleftHarpoons) off = static_cast<float>(nearest(off));
    const float yd = L0.y * s + off, yu = yd - t;
    out.push_back({{o.xl(0) + dxD, yd}, {o.xl(1) + dxD, L1.y * s + off}, {o.xl(2) + dxD, yu}, {eD, yu}, {eD, yd}});
  }
  return out;
}

std::vector<qv::Point> to_device(const vertex_list& v, bool metafile) {
  std::vector<qv::Point> pts;
  pts.reserve(v.size());
  for (const vertex& p : v)
    pts.push_back({metafile && p.trunc_x_in_metafile ? trunc(p.x) : nearest(p.x), nearest(p.y)});
  return pts;
}

}  // namespace

const ceqn_glyph& arrow_outline(const ceqn* doc, bool right) {
  const heads h = heads_of(doc);
  return right ? h.r : h.l;
}

// Sizes the symbol to the requested length, at least as long as its head:
// box (0, 0, width, h), its extent the same, its baseline on the middle of
// the box (rounded up or down by kind).
void stretch_arrow(ceqn* doc, ceq* node, uint32_t requested) {
  if (!doc || !node || node->kind != kNodeVariable || !node->parent) return;
  const arrow_kind* k = arrow_kind_of(node->id);
  if (!k) return;
  const heads h = heads_of(doc);
  const float s = head_scale(doc, node, h.divisor(k->stretch_scale), k->plain_scale);
  const int32_t head_w = k->min_width == side::left    ? h.l.width
                         : k->min_width == side::right ? h.r.width
                                                       : h.l.width + h.r.width;
  const int32_t head_h = k->height_from == side::left ? h.l.height : h.r.height;
  const float m = static_cast<float>(head_w) * s;
  const float hf = static_cast<float>(head_h) * s * k->height_factor;
  const int32_t want = static_cast<int32_t>(std::min<uint32_t>(requested, qv::tpl::kMaxLength));
  int32_t width, height;
  if (k->truncated) {
    height = trunc(std::max(hf, 1.0f));
    width = trunc(std::max({static_cast<float>(want), 1.0f, m}));
  } else {
    height = at_least_1(nearest(hf));
    const int32_t least = at_least_1(nearest(m));
    width = want > least ? want : least;
  }
  node->box.set(0, 0, width, height);
  node->extent = node->box;
  node->baseline = k->half_up ? nearest(height * 0.5f) : height / 2;
}

void draw_arrow(qv::Canvas* dc, ceqn_draw*, ceqn* doc, ceq* node) {
  if (!dc || !doc || !node) return;
  const arrow_kind* k = arrow_kind_of(node->id);
  if (!k) return;
  const heads h = heads_of(doc);
  const float s = head_scale(doc, node, h.divisor(k->draw_scale), k->plain_scale);
  // The shaft: the joint spacing J of the head, less one unit for the pen.
  const bool left_joint =
      k->id == kVariableLeftarrow || k->id == kVariableLeftHarpoonUp || k->id == kVariableLeftHarpoonDown;
  const int32_t J = left_joint ? h.l.point(0).y - h.l.point(4).y : h.r.point(4).y - h.r.point(0).y;
  const float t = static_cast<float>(std::max(0, nearest(J * s) - 1));

  const COLORREF c = display_color(doc, node->color);
  const bool metafile = IsMetafileDrawing();
  const qv::Brush old_brush = dc->SelectBrush(qv::Brush{qv::BS_SOLID, c});
  const qv::Pen old_pen = dc->SelectPen(qv::Pen{qv::PS_SOLID, metafile ? 1 : 0, c});
  for (const vertex_list& v : outlines_of(*k, node->box, h, s, t, metafile)) {
    const std::vector<qv::Point> pts = to_device(v, metafile);
    if (metafile) {
      dc->Polygon(pts);
      continue;
    }
    dc->BeginPath();
    dc->MoveTo(pts[0].x, pts[0].y);
    for (size_t i = 1; i < pts.size(); ++i) dc->LineTo(pts[i].x, pts[i].y);
    dc->EndPath();
    dc->StrokeAndFillPath();
  }
  dc->SelectPen(old_pen);
  dc->SelectBrush(old_brush);
}

}  // namespace qv::sym
