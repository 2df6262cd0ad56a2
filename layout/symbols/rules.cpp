// Rules and strokes: the horizontal single, double, triple and transparent
// rules (fraction bars, over- and underlines, matrix rules), sized by their
// template's width and thickness, and the slash, backslash and cross
// strokes, whose box and thickness the template sets. On screen a rule is a
// filled rectangle and a stroke a filled parallelogram; into a metafile
// both are plain lines with a pen of the real thickness.
#include "core/ceq.h"
#include "core/ceqn.h"
#include "layout/draw_scopes.h"
#include "layout/lengths.h"
#include "layout/symbols/families.h"
#include "platform/canvas.h"
#include "platform/runmode.h"

namespace qv::sym {

namespace {

using qv::tpl::clamp;
using qv::tpl::nearest;
using qv::tpl::trunc;

bool own_rule(ceqn* doc, const ceq* node, int32_t id) {
  return doc && node && node->kind == kNodeVariable && node->id == id;
}

// A rule of `lines` lines of thickness t, one layout unit apart; its
// baseline is the middle of its second line (of its only line when single).
void size_rule(ceqn* doc, ceq* node, int32_t width, int32_t t, int32_t lines) {
  const float g = doc->scale_to_view(1.0f);
  const int32_t w = width > 0 ? width : 0;
  if (lines == 1) {
    node->box.set(0, 0, w, t);
    node->baseline = nearest(t * 0.5);
  } else {
    node->box.set(0, 0, w, trunc(double(lines) * t + (lines - 1) * double(g)));
    node->baseline = trunc(t + g + nearest(t * 0.5));
  }
  node->extent = node->box;
  node->code = t;
}

void line(qv::Canvas* dc, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  dc->MoveTo(x0, y0);
  dc->LineTo(x1, y1);
}

// Outlined and filled, its closing edge drawn before the figure closes.
void parallelogram(qv::Canvas* dc, const qv::Point (&p)[4]) { paint_outline(dc, {p[0], p[1], p[2], p[3], p[0]}, true); }

void slash_stroke(qv::Canvas* dc, const ceq* node, int32_t t) {
  const myrect& b = node->box;
  if (IsMetafileDrawing()) line(dc, b.right, b.top, b.left, b.bottom);
  else parallelogram(dc, {{clamp(int64_t(b.right) - t), b.top}, {b.right, b.top}, {clamp(int64_t(b.left) + t), b.bottom}, {b.left, b.bottom}});
}

void backslash_stroke(qv::Canvas* dc, const ceq* node, int32_t t) {
  const myrect& b = node->box;
  if (IsMetafileDrawing()) line(dc, b.left, b.top, b.right, b.bottom);
  else parallelogram(dc, {{clamp(int64_t(b.left) + t), b.top}, {b.left, b.top}, {clamp(int64_t(b.right) - t), b.bottom}, {b.right, b.bottom}});
}

}  // namespace

void stretch_horizontal_line(ceqn* doc, ceq* node, int32_t width, int32_t t) {
  if (own_rule(doc, node, kVariableHorizontalLine)) size_rule(doc, node, width, t, 1);
}
void stretch_horizontal_double_line(ceqn* doc, ceq* node, int32_t width, int32_t t) {
  if (own_rule(doc, node, kVariableHorizontalDoubleLine)) size_rule(doc, node, width, t, 2);
}
void stretch_horizontal_triple_line(ceqn* doc, ceq* node, int32_t width, int32_t t) {
  if (own_rule(doc, node, kVariableHorizontalTripleLine)) size_rule(doc, node, width, t, 3);
}
void stretch_horizontal_transparent_line(ceqn* doc, ceq* node, int32_t width, int32_t t) {
  if (own_rule(doc, node, kVariableHorizontalTransparentLine)) size_rule(doc, node, width, t, 1);
}

void draw_horizontal_rules(qv::Canvas* dc, ceqn_draw*, ceqn* doc, ceq* node) {
  if (!dc || !node) return;
  const int32_t t = stroke_width(node);
  const int32_t x0 = node->box.left, y0 = node->box.top, x1 = node->box.right, y1 = node->box.bottom;
  const double g = doc ? doc->scale_to_view(1.0f) : 1.0;
  // The lines of the rule by the kind it is drawn as (the aliases of the
  // double rule included): their top and bottom edges.
  int32_t tops[3] = {y0}, bottoms[3] = {clamp(int64_t(y0) + t)};
  int n = 1;
  if (node->id == kVariableHorizontalTripleLine) {
    tops[n] = trunc(y0 + t + g);
    bottoms[n++] = trunc(y0 + 2.0 * t + g);
  }
  if (node->id != kVariableHorizontalLine) {
    tops[n] = clamp(int64_t(y1) - t);
    bottoms[n++] = y1;
  }
  stroke_objects objects(dc, doc, node, t);
  for (int i = 0; i < n; ++i) {
    if (IsMetafileDrawing()) line(dc, x0, tops[i], x1, tops[i]);
    else fill_rect(dc, x0, tops[i], x1, bottoms[i]);
  }
}

void draw_slash(qv::Canvas* dc, ceqn_draw*, ceqn* doc, ceq* node) {
  if (!dc || !node) return;
  stroke_objects objects(dc, doc, node, stroke_width(node));
  slash_stroke(dc, node, stroke_width(node));
}

void draw_backslash(qv::Canvas* dc, ceqn_draw*, ceqn* doc, ceq* node) {
  if (!dc || !node) return;
  stroke_objects objects(dc, doc, node, stroke_width(node));
  backslash_stroke(dc, node, stroke_width(node));
}

void draw_cross(qv::Canvas* dc, ceqn_draw* drawer, ceqn* doc, ceq* node) {
  draw_slash(dc, drawer, doc, node);
  draw_backslash(dc, drawer, doc, node);
}

}  // namespace qv::sym
