// The signs of long division: the bracket-and-bar sign over a dividend,
// the reversed sign with its bar below, and the angle sign (fixed or as
// tall as its content). The two bracket signs size themselves around the
// dividend; the angle signs get their box and stroke from their template
// and only draw. The bracket is a parenthesis glyph scaled into its box;
// on screen bars and strokes are filled outlines, into a metafile lines
// with a pen of the real thickness.
#include "core/ceq.h"
#include "core/ceqn.h"
#include "core/spacings.h"
#include "core/symbol_codes.h"
#include "core/tables.h"
#include "layout/draw.h"
#include "layout/draw_scopes.h"
#include "layout/lengths.h"
#include "layout/symbols/families.h"
#include "platform/runmode.h"

#include <algorithm>
#include <vector>

namespace qv::sym {

using qv::draw::text_color_scope;

namespace {

using qv::tpl::clamp;
using qv::tpl::nearest;
using qv::tpl::trunc;

bool sizable(ceqn* doc, const ceq* symbol, const ceq* content) { return doc && symbol && content && symbol->parent; }

float len(ceqn* doc, const ceq* symbol, int32_t index) {
  return doc->length_to_view(doc->get_spacing(index), parent_points(doc, symbol));
}

// The bar: the bar thickness truncated, a bold sign's raised by its
// percentage, never below one unit.
int32_t bar_thickness(ceqn* doc, const ceq* symbol) {
  float t0 = static_cast<float>(trunc(len(doc, symbol, kFractBarThickness)));
  if (doc->get_style_bits(symbol) & kBitsBold)
    t0 *= 1 + doc->get_spacing(kFenceBoldLineThicknessAdjustment).value / 100;
  const int32_t t = nearest(t0);
  return t > 1 ? t : 1;
}

// The bracket glyph measured at the sign's font size: its ink width is the
// width of the bracket's rectangle.
mychar bracket_glyph(ceqn* doc, const ceq* node, int32_t face_code) {
  const ceqn_symbol& face = ceqn_table::get_symbol(face_code);
  mychar g;
  g.face = doc->get_font_family(face.slot >= 0 && face.slot < kFontSlots ? face.slot : 0);
  g.style = node->glyph->style;
  const float size = doc->get_font_size(node);
  g.size = size > 0 ? size : node->glyph->size;
  g.code = static_cast<uint16_t>(ceqn_table::get_symbol(kSymRparen).glyph);
  g.measure(static_cast<float>(doc->view_rate));
  return g;
}

void draw_bracket(qv::Canvas* dc, ceqn_draw* drawer, ceqn* doc, const mychar& g, const myrect& r) {
  myfont f = g;
  f.size = doc->scale_to_view(g.size);
  drawer->draw_glyph_scaled(dc, f, r, g.code);
}

// A bar of thickness t whose top edge is at y.
void bar(qv::Canvas* dc, const myrect& b, int32_t y, int32_t t) {
  if (IsMetafileDrawing()) {
    const int32_t mid = clamp(int64_t(y) + t / 2);
    dc->MoveTo(b.left, mid);
    dc->LineTo(b.right, mid);
  } else {
    fill_rect(dc, b.left, y, b.right, clamp(int64_t(y) + t));
  }
}

// The stroke objects of the sign and the text colour for the bracket.
struct sign_objects {
  sign_objects(qv::Canvas* dc, ceqn* doc, const ceq* node, int32_t t)
      : color(dc, display_color(doc, node->color)), objects(dc, doc, node, t) {}
  text_color_scope color;
  stroke_objects objects;
};

}  // namespace

void stretch_division_sign(ceqn* doc, ceq* symbol, ceq* content, int32_t top, int32_t glyph_width) {
  if (!sizable(doc, symbol, content)) return;
  const int32_t t = bar_thickness(doc, symbol);
  const int64_t A = trunc(len(doc, symbol, kFractBarOverhang));
  const int64_t v = trunc(doc->scale_to_view(1.0f));
  // The bracket and a unit of gap before the dividend, the bar over it
  // with an overhang on both sides.
  const int64_t left = int64_t(content->box.left) - A - glyph_width - v;
  const int64_t right = left + v + content->box.width() + 2 * A + glyph_width;
  // As high as the dividend's first line.
  const ceq* line = content->kind == kNodeMultibox && content->child ? content->child : content;
  const int64_t bottom = int64_t(top) + t + line->box.height() + 2 * v;
  symbol->box.set(clamp(left), top, clamp(right), clamp(bottom));
  symbol->extent.set(0, 0, symbol->box.width(), symbol->box.height());
  symbol->code = t;
}

void stretch_rdivision_sign(ceqn* doc, ceq* symbol, ceq* content, int32_t top, int32_t bottom, int32_t glyph_width) {
  if (!sizable(doc, symbol, content)) return;
  const int32_t t = bar_thickness(doc, symbol);
  const int64_t A = nearest(len(doc, symbol, kFractBarOverhang));
  const float unit = doc->scale_to_view(1.0f);
  const int64_t v = trunc(unit);
  const int64_t left = int64_t(content->box.left) - v - A - glyph_width;
  const int64_t right = left + v + content->box.width() + 2 * A + glyph_width;
  // Down to the reference bottom of a multi-line dividend (a negative one
  // counts as 0), else the dividend's height, then a unit and the bar.
  const double reach = content->kind == kNodeMultibox ? std::max(bottom, 0) : content->box.height();
  symbol->box.set(clamp(left), top, clamp(right), trunc(reach + unit + t));
  symbol->extent.set(0, 0, symbol->box.width(), symbol->box.height());
  symbol->code = t;
}

void draw_division(qv::Canvas* dc, ceqn_draw* drawer, ceqn* doc, ceq* node) {
  if (!dc || !drawer || !doc || !node) return;
  const int32_t t = stroke_width(node);
  sign_objects objects(dc, doc, node, t);
  const myrect& b = node->box;
  bar(dc, b, b.top, t);
  // The bracket starts just above the bar's bottom: a unit, or more at
  // large view rates where a unit no longer covers the glyph's rounding.
  const mychar g = bracket_glyph(doc, node, kSymRparen);
  const int32_t up = std::max(1, doc->view_rate / 1000);
  draw_bracket(dc, drawer, doc, g,
               myrect(b.left, clamp(int64_t(b.top) + t - up), clamp(int64_t(b.left) + g.box.width() - 1), b.bottom));
}

void draw_rdivision(qv::Canvas* dc, ceqn_draw* drawer, ceqn* doc, ceq* node) {
  if (!dc || !drawer || !doc || !node) return;
  const int32_t t = stroke_width(node);
  sign_objects objects(dc, doc, node, t);
  const myrect& b = node->box;
  bar(dc, b, clamp(int64_t(b.bottom) - t), t);
  // The bracket reaches into the bar.
  const mychar g = bracket_glyph(doc, node, kSymLparen);
  const int32_t down = std::max(2, doc->view_rate / 800);
  draw_bracket(dc, drawer, doc, g,
               myrect(b.left, b.top, clamp(int64_t(b.left) + g.box.width() - 1), clamp(int64_t(b.bottom) - t + down)));
}

void draw_angle_division(qv::Canvas* dc, ceqn_draw*, ceqn* doc, ceq* node) {
  if (!dc || !doc || !node) return;
  const int32_t t = stroke_width(node);
  sign_objects objects(dc, doc, node, t);
  // The slant's horizontal run, at the built-in size of the sign's level.
  const float size = length_in_points(ceqn_table::get_default_size(node->size_level), doc->full_size_points());
  const int64_t m = trunc(doc->length_to_view(doc->get_spacing(kFractAngleDivisionWidth), size));
  const int64_t x0 = node->box.left, y0 = node->box.top, x1 = node->box.right, y1 = node->box.bottom;
  if (IsMetafileDrawing()) {
    const int32_t y = clamp(y1 - t / 2);
    dc->Polyline({{clamp(x0 + m), int32_t(y0)}, {int32_t(x0), y}, {int32_t(x1), y}});
    return;
  }
  // A base line of thickness t and a slanted stroke t wide rising from
  // its left end to m right of the left edge.
  const std::vector<qv::Point> pts{{int32_t(x0), int32_t(y1)}, {int32_t(x1), int32_t(y1)},
                                   {int32_t(x1), clamp(y1 - t)}, {clamp(x0 + t), clamp(y1 - t)},
                                   {clamp(x0 + m + t), int32_t(y0)}, {clamp(x0 + m), int32_t(y0)},
                                   {int32_t(x0), clamp(y1 - t)}, {int32_t(x0), int32_t(y1)}};
  paint_outline(dc, pts);
}

}  // namespace qv::sym
