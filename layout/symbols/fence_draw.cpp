// Drawing of the fences. The font-drawn kinds paint one glyph fitted to
// the box or the build of pieces their stretch chose; the angles, the
// vertical lines and the corners are lines and filled outlines in the
// node's colour. Into a metafile the angles and lines are plain strokes of
// the real pen width; on screen they are outlines with one-pixel pens.
#include "core/ceq.h"
#include "core/ceqinfo.h"
#include "core/ceqn.h"
#include "core/tables.h"
#include "layout/draw.h"
#include "layout/draw_scopes.h"
#include "layout/lengths.h"
#include "layout/symbols/families.h"
#include "layout/symbols/fence_glyphs.h"
#include "platform/canvas.h"
#include "platform/runmode.h"

#include <vector>

namespace qv::sym {

using qv::draw::text_color_scope;

namespace {

using qv::Point;
using qv::tpl::clamp;
using qv::tpl::trunc;

int32_t off(int32_t v, int64_t d) { return clamp(int64_t(v) + d); }

void draw_glyph_kind(qv::Canvas* dc, ceqn_draw* drawer, ceqn* doc, ceq* node, const fence_kind& k) {
  if (!dc || !drawer || !doc || !node) return;
  text_color_scope color(dc, display_color(doc, node->color));
  const cinfo_stretch* st = node_info<cinfo_stretch>(node);
  if (!st || !st->use_glyph) {
    if (k.pieces_width == fence_kind::left_brace || k.pieces_width == fence_kind::right_brace)
      drawer->draw_vertical_brace(dc, node, k.top, k.middle, k.bottom, k.extender);
    else
      drawer->draw_vertical_extensible(dc, node, k.top, k.extender, k.bottom);
    return;
  }
  const ceqn_symbol& g = ceqn_table::get_symbol(k.glyph);
  myfont f;
  f.face = doc->get_font_family(g.slot >= 0 && g.slot < kFontSlots ? g.slot : 0);
  f.style = doc->get_style_bits(node) & kBitsBold;
  const float size = doc->get_view_font_size(node);
  if (size > 0) f.size = size;
  drawer->draw_glyph_fitted(dc, f, node->box, static_cast<uint32_t>(g.glyph + st->glyph_offset) & 0xFF);
}

}  // namespace

void draw_glyph_fence(qv::Canvas* dc, ceqn_draw* drawer, ceqn* doc, ceq* node) {
  if (!node) return;
  const fence_kind* k = fence_kind_of(node->id);
  draw_glyph_kind(dc, drawer, doc, node, k ? *k : *fence_kind_of(kVariableUnknown));
}

void draw_unknown(qv::Canvas* dc, ceqn_draw* drawer, ceqn* doc, ceq* node) {
  draw_glyph_kind(dc, drawer, doc, node, *fence_kind_of(kVariableUnknown));
}

void draw_angle(qv::Canvas* dc, ceqn_draw*, ceqn* doc, ceq* node) {
  if (!dc || !node) return;
  const int32_t w = stroke_width(node);
  const bool meta = IsMetafileDrawing();
  stroke_objects objects(dc, doc, node, w);
  const int32_t l = node->box.left, t = node->box.top, r = node->box.right, b = node->box.bottom;
  const int32_t m = static_cast<int32_t>((int64_t(t) + b) / 2);
  if (node->id == kVariableRangle) {
    if (meta) dc->Polyline({{off(l, w), t}, {r, m}, {off(l, w), b}});
    else paint_outline(dc, {{l, t}, {off(l, w), t}, {r, m}, {off(l, w), b}, {l, b}, {off(r, -w), m}, {l, t}}, true);
  } else {
    if (meta) dc->Polyline({{off(r, -w), t}, {l, m}, {off(r, -w), b}});
    else paint_outline(dc, {{off(r, -w), t}, {r, t}, {off(l, w), m}, {r, b}, {off(r, -w), b}, {l, m}, {off(r, -w), t}}, true);
  }
}

void draw_vertical_lines(qv::Canvas* dc, ceqn_draw*, ceqn* doc, ceq* node) {
  if (!dc || !node) return;
  const int32_t w = stroke_width(node);
  stroke_objects objects(dc, doc, node, w);
  const int32_t l = node->box.left, t = node->box.top, r = node->box.right, b = node->box.bottom;
  // Each bar: its x range on screen, the x of its stroke in a metafile.
  struct bar {
    int32_t from, to, stroke_x;
  };
  std::vector<bar> bars{{l, off(l, w), l}};
  if (node->id == kVariableVerticalTripleLine) {
    const float P = doc ? doc->scale_to_view(1.0f) : 1.0f;
    const int32_t x1 = trunc(double(l) + w + P);
    bars.push_back({x1, trunc(double(l) + w + P + w), x1});
  }
  if (node->id == kVariableVerticalDoubleLine || node->id == kVariableVerticalTripleLine)
    bars.push_back({r, off(r, -w), r});
  for (const bar& bb : bars) {
    if (IsMetafileDrawing()) {
      dc->MoveTo(bb.stroke_x, t);
      dc->LineTo(bb.stroke_x, b);
    } else {
      paint_outline(dc, {{bb.from, t}, {bb.from, b}, {bb.to, b}, {bb.to, t}, {bb.from, t}});
    }
  }
}

void draw_corner(qv::Canvas* dc, ceqn_draw*, ceqn* doc, ceq* node) {
  if (!dc || !doc || !node) return;
  const int32_t w = stroke_width(node);
  const COLORREF c = display_color(doc, node->color);
  qv::draw::solid_scope objects(dc, c, w);
  text_color_scope color(dc, c);
  const int32_t h = w / 2;
  // The arms are as long as the box is wide: a square at the top or the
  // bottom of the fence, whatever its height.
  const int32_t W = static_cast<int16_t>(node->box.right - node->box.left);
  const int32_t l = node->box.left, t = node->box.top, r = node->box.right, b = node->box.bottom;
  const std::vector<Point> upper_left{{off(r, -h), off(t, h)}, {off(l, h), off(t, h)}, {off(l, h), off(t, int64_t(W) - h)}};
  const std::vector<Point> upper_right{{off(l, h), off(t, h)}, {off(r, -h), off(t, h)}, {off(r, -h), off(t, int64_t(W) - h)}};
  const std::vector<Point> lower_left{{off(l, h), off(b, h - int64_t(W))}, {off(l, h), off(b, -h)}, {off(r, -h), off(b, -h)}};
  const std::vector<Point> lower_right{{off(l, h), off(b, -h)}, {off(r, -h), off(b, -h)}, {off(r, -h), off(b, h - int64_t(W))}};
  const int32_t id = node->id == kVariableUlcornerAlt69 ? kVariableUlcorner : node->id;
  if (id == kVariableUlcorner || id == kVariableUllcorner) dc->Polyline(upper_left);
  if (id == kVariableUrcorner || id == kVariableUlrcorner) dc->Polyline(upper_right);
  if (id == kVariableLlcorner || id == kVariableUllcorner) dc->Polyline(lower_left);
  if (id == kVariableLrcorner || id == kVariableUlrcorner) dc->Polyline(lower_right);
}

}  // namespace qv::sym
