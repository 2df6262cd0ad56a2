// Arrows and harpoons: filled polygons built from the document's two
// arrowhead outlines (the left one for left-pointing heads, the right one
// for right-pointing heads), placed in the symbol's box at one fixed scale
// (32 layout units per point of outline), so that heads keep their
// full-size shape at every size level while the box follows the level.
//
// Each figure is a list of points computed once; EPS writes it as a path
// block ("newpath", "moveto", "lineto" lines, "closepath fill"), SVG as a
// path filled and outlined in the node's colour ("stroke-width" 0 for the
// left arrow, 0.1 for every other figure).
#include "core/ceq.h"
#include "core/ceqn.h"
#include "core/tables.h"
#include "export/numtext.h"
#include "export/shapes.h"
#include "export/svgcontext.h"
#include "layout/layoututil.h"

#include <cmath>

namespace qv::vec {

namespace {

constexpr float k = 0.03125f;

// An outline ready for placing: its points, width, height and scale. An
// outline that cannot be drawn (fewer than five points, or no units per
// point) is replaced by the built-in one of its side.
struct Outline {
  std::vector<mypoint> p;
  float w = 0;
  int32_t h = 0;
  float s = 1;
};

Outline outline_of(const ceqn_glyph& stored, const ceqn_glyph& builtin) {
  const ceqn_glyph& g = stored.points.count() >= 5 && stored.shaft > 0 ? stored : builtin;
  Outline o;
  for (uint32_t i = 0; i < g.points.count(); ++i) o.p.push_back(g.point(i));
  o.w = static_cast<float>(g.width);
  o.h = g.height;
  o.s = 32.0f / static_cast<float>(g.shaft > 0 ? g.shaft : 33);
  return o;
}

Outline left_outline(ceqn* doc) { return outline_of(doc->arrow_left, ceqn_table::get_default_left_arrow()); }
Outline right_outline(ceqn* doc) { return outline_of(doc->arrow_right, ceqn_table::get_default_right_arrow()); }

using Polygon = std::vector<Pt>;

struct Figure {
  Polygon points;
  bool left_arrow = false;  // outlined with width 0 in SVG
};

struct Box {
  float L, T, R, B;
};

Box box_of(const myrect& r) {
  return {static_cast<float>(r.left), static_cast<float>(r.top), static_cast<float>(r.right), static_cast<float>(r.bottom)};
}

void add(Polygon& p, float x, float y) { p.push_back({x * k, y * k}); }

Figure left_arrow(const Outline& o, const Box& b) {
  Figure f;
  f.left_arrow = true;
  for (const mypoint& q : o.p) add(f.points, b.L + q.x * o.s, b.T + q.y * o.s);
  add(f.points, b.R, b.T + o.p.back().y * o.s);
  add(f.points, b.R, b.T + o.p.front().y * o.s);
  add(f.points, b.L + o.p.front().x * o.s, b.T + o.p.front().y * o.s);
  return f;
}

Figure right_arrow(const Outline& o, const Box& b) {
  Figure f;
  for (const mypoint& q : o.p) add(f.points, b.R + (q.x - o.w) * o.s, b.T + q.y * o.s);
  add(f.points, b.L, b.T + o.p.back().y * o.s);
  add(f.points, b.L, b.T + o.p.front().y * o.s);
  add(f.points, b.R + (o.p.front().x - o.w) * o.s, b.T + o.p.front().y * o.s);
  return f;
}

// Both heads with the left outline's scale and width; the shaft edges join
// the heads' inner corners.
Figure double_arrow(const Outline& left, const Outline& right, const Box& b) {
  Figure f;
  for (const mypoint& q : left.p) add(f.points, b.L + q.x * left.s, b.T + q.y * left.s);
  for (const mypoint& q : right.p) add(f.points, b.R + (q.x - left.w) * left.s, b.T + q.y * left.s);
  add(f.points, b.L + left.p.front().x * left.s, b.T + left.p.front().y * left.s);
  return f;
}

// The harpoons use the five points of an outline by their roles: in the
// left outline 0 the lower shaft corner, 1 the lower barb, 2 the tip, 3 the
// upper barb, 4 the upper shaft corner; in the right one 0 the upper shaft
// corner, 1 the upper barb, 2 the tip, 3 the lower barb, 4 the lower shaft
// corner. The downward ones stand on the box's bottom: their base is the
// bottom less the outline's height in outline units, which may be negative.
Figure left_harpoon_up(const Outline& o, const Box& b) {
  const auto& P = o.p;
  const float s = o.s;
  const float y1 = b.T + (P[2].y + P[4].y - P[0].y) * s;
  Figure f;
  add(f.points, b.L + P[4].x * s, y1);
  add(f.points, b.R, y1);
  add(f.points, b.R, b.T + P[2].y * s);
  add(f.points, b.L + P[2].x * s, b.T + P[2].y * s);
  add(f.points, b.L + P[3].x * s, b.T + P[3].y * s);
  return f;
}

Figure left_harpoon_down(const Outline& o, const Box& b) {
  const auto& P = o.p;
  const float s = o.s;
  const float base = static_cast<float>(int64_t(b.B) - o.h);
  const float y1 = base + (P[0].y + P[2].y - P[4].y) * s;
  Figure f;
  add(f.points, b.L + P[0].x * s, y1);
  add(f.points, b.L + P[1].x * s, base + P[1].y * s);
  add(f.points, b.L + P[2].x * s, base + P[2].y * s);
  add(f.points, b.R, base + P[2].y * s);
  add(f.points, b.R, y1);
  return f;
}

Figure right_harpoon_up(const Outline& o, const Box& b) {
  const auto& P = o.p;
  const float s = o.s;
  const float y3 = b.T + (P[0].y + P[2].y - P[4].y) * s;
  Figure f;
  add(f.points, b.R + (P[2].x - o.w) * s, b.T + P[2].y * s);
  add(f.points, b.L, b.T + P[2].y * s);
  add(f.points, b.L, y3);
  add(f.points, b.R + (P[0].x - o.w) * s, y3);
  add(f.points, b.R + (P[1].x - o.w) * s, b.T + P[1].y * s);
  return f;
}

// The shaft narrows to four fifths at the tail.
Figure right_harpoon_down(const Outline& o, const Box& b) {
  const auto& P = o.p;
  const float s = o.s;
  const float base = static_cast<float>(int64_t(b.B) - o.h);
  const float y3 = base + (P[2].y + P[4].y - P[0].y) * s;
  Figure f;
  add(f.points, b.R + (P[2].x - o.w) * s, base + P[2].y * s);
  add(f.points, b.R + (P[3].x - o.w) * s, base + P[3].y * s);
  add(f.points, b.R + (P[4].x - o.w) * s, y3);
  add(f.points, b.L, y3);
  add(f.points, b.L, y3 - (P[4].y - P[0].y) * s * 4 / 5);
  return f;
}

// A pair: the upper member first, each in its own box (the item's box with
// edges replaced, cut toward zero to whole units).
std::vector<Figure> arrow_figures(ceqn* doc, int32_t id, const myrect& r) {
  const Outline L = left_outline(doc), R = right_outline(doc);
  const Box full = box_of(r);
  std::vector<Figure> out;
  const int64_t H = std::llabs(int64_t(r.bottom) - r.top);
  const float lower_top = static_cast<float>(qv::lay::clamp_length(int64_t(r.top) + H / 2));
  auto cut = [](double v) { return static_cast<float>(qv::lay::trunc(v)); };
  const bool harpoons = id >= kVariableSrightLleftHarpoons && id <= kVariableLrightLleftHarpoons;
  auto upper = [&](const Box& b) { out.push_back(harpoons ? right_harpoon_up(R, b) : right_arrow(R, b)); };
  auto lower = [&](const Box& b) { out.push_back(harpoons ? left_harpoon_down(L, b) : left_arrow(L, b)); };
  switch (id) {
    case kVariableLeftarrow: out.push_back(left_arrow(L, full)); break;
    case kVariableRightarrow: out.push_back(right_arrow(R, full)); break;
    case kVariableLeftrightarrow: out.push_back(double_arrow(L, R, full)); break;
    case kVariableLeftHarpoonUp: out.push_back(left_harpoon_up(L, full)); break;
    case kVariableLeftHarpoonDown: out.push_back(left_harpoon_down(L, full)); break;
    case kVariableRightHarpoonUp: out.push_back(right_harpoon_up(R, full)); break;
    case kVariableRightHarpoonDown: out.push_back(right_harpoon_down(R, full)); break;
    case kVariableSrightLleftArrows:
    case kVariableSrightLleftHarpoons:
      upper({cut(full.L + R.w * 1.25 * L.s * 1.2), full.T, cut(full.R - R.w * 1.25 * L.s * 0.8), full.B});
      lower({full.L, lower_top, full.R, full.B});
      break;
    case kVariableLrightSleftArrows:
    case kVariableLrightSleftHarpoons:
      upper(full);
      lower({cut(full.L + L.w * 1.25 * L.s * 0.8), lower_top, cut(full.R - L.w * 1.25 * L.s * 1.2), full.B});
      break;
    case kVariableLrightLleftArrows:
    case kVariableLrightLleftHarpoons:
      upper(full);
      lower({full.L, lower_top, full.R, full.B});
      break;
    default:
      break;
  }
  return out;
}

}  // namespace

void DrawEpsArrow(ceqn* doc, std::string& body, epsf_t* item) {
  for (epsf_t* it = item; it && it->node; it = it->next) {
    for (const Figure& f : arrow_figures(doc, it->node->id, it->rect)) {
      body += "newpath\r";
      for (size_t i = 0; i < f.points.size(); ++i) {
        append_f3(body, f.points[i].x);
        body += ' ';
        append_f3(body, f.points[i].y);
        body += i ? " lineto\r" : " moveto\r";
      }
      body += "closepath fill\r";
    }
  }
}

void DrawSvgArrow(csvg_writer& w, CMlXMLDocument& xml, CMlXMLElement& parent, ceqn* doc, epsf_t* item) {
  for (epsf_t* it = item; it && it->node; it = it->next) {
    const std::string color = w.SvgColorText(it->node->color);
    for (const Figure& f : arrow_figures(doc, it->node->id, it->rect)) {
      std::string d;
      for (size_t i = 0; i < f.points.size(); ++i) {
        d += i ? " L " : "M ";
        append_f3(d, f.points[i].x);
        d += ' ';
        append_f3(d, f.points[i].y);
      }
      CMlXMLElement e = w.AppendElement(xml, parent, "path");
      e.SetAttribute("d", d);
      e.SetAttribute("stroke-width", f.left_arrow ? "0" : "0.1");
      e.SetAttribute("stroke", color);
      e.SetAttribute("fill", color);
    }
  }
}

}  // namespace qv::vec
