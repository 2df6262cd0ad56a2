// Integral signs that grow with their integrand: the plain sign, the
// contour sign with an ellipse over it, and the signs with a circular arrow
// over them, each repeated side by side for multiple integrals. A sign is
// one glyph of a family of five sizes fitted to its box, or, when it is
// taller than the glyphs go and the pieces fit, a build of top, extender
// and bottom pieces.
//
// The glyphs follow the integral style of the document being laid out or
// drawn (ceqn::get_integral_symbol): nothing here changes the shared symbol
// table, so two documents with different styles never see each other's.
#include "core/ceq.h"
#include "core/ceqinfo.h"
#include "core/ceqn.h"
#include "core/spacings.h"
#include "core/symbol_codes.h"
#include "core/tables.h"
#include "layout/draw.h"
#include "layout/draw_scopes.h"
#include "layout/layoututil.h"
#include "layout/lengths.h"
#include "layout/symbols/families.h"
#include "platform/runmode.h"

#include <algorithm>
#include <cstdlib>

namespace qv::sym {

using qv::draw::pen_brush_scope;
using qv::draw::text_color_scope;

namespace {

using qv::tpl::clamp;
using qv::tpl::trunc;

// The size variants after the first one.
constexpr int32_t kIntegralVariants = 4;

bool is_integral_kind(int32_t id) { return family_of(id) == family::integral; }

// Where the stretch keeps its choice. The integral kinds own a stretch
// record (a missing one or one of another class is replaced); a symbol of
// another kind that stands in an integral template keeps the record it
// has, and then its choice goes into `scratch`, which its own drawing never
// reads.
cinfo_stretch* choice_record(ceq* sign, cinfo_stretch& scratch) {
  if (is_integral_kind(sign->id) || !sign->info) return stretch_record(sign);
  if (cinfo_stretch* st = node_info<cinfo_stretch>(sign)) return st;
  return &scratch;
}

const ceqn_symbol& symbol_record(const ceqn* doc, int32_t code) {
  if (code == kSymInt || code == kSymOint || code == kSymXint) return doc->get_integral_symbol(code);
  return ceqn_table::get_symbol(code);
}

int32_t slot_of(const ceqn_symbol& s) { return s.slot >= 0 && s.slot < kFontSlots ? s.slot : 0; }

// Fills a glyph record for a symbol code as the sign measures itself: the
// face of the code's font slot, the sign's style bits and font size, the
// code's glyph (advanced by `variant`), measured at the view rate.
void measure_piece(ceqn* doc, const ceq* sign, int32_t code, int32_t variant, mychar& g) {
  const ceqn_symbol& s = symbol_record(doc, code);
  g.face = doc->get_font_family(slot_of(s));
  g.style = doc->get_style_bits(sign);
  const float size = doc->get_font_size(sign);
  if (size > 0) g.size = size;
  g.code = static_cast<uint16_t>((s.glyph + variant) & 0xFF);
  g.measure(static_cast<float>(doc->view_rate));
}

// The font a sign's glyph is drawn in: the face of a code's slot, the
// node's style bits, its font size at the view rate.
myfont draw_font(ceqn* doc, const ceq* node, int32_t code, int32_t style_bits) {
  myfont f;
  f.face = doc->get_font_family(slot_of(symbol_record(doc, code)));
  f.style = style_bits;
  const float size = doc->get_view_font_size(node);
  if (size > 0) f.size = size;
  return f;
}

// The box of the decoration over the signs: as wide as the circle plus one
// step per extra sign, as high as the circle, centred on the box.
myrect decoration_box(ceqn* doc, const ceq* node) {
  const int64_t e = static_cast<int16_t>(doc->integral_circle_width(node));
  const int64_t width = int64_t(integral_sign_count(node) - 1) * stretchy_integral_step(node) + e;
  const myrect& b = node->box;
  const int64_t left = (int64_t(b.left) + b.right) / 2 - width / 2;
  const int64_t top = (int64_t(b.top) + b.bottom) / 2 - e / 2;
  return myrect(clamp(left), clamp(top), clamp(left + width), clamp(top + e));
}

}  // namespace

int32_t integral_sign_count(const ceq* sign) { return std::clamp(sign->code, 1, cinfo_largeop::kMaxDrawnSigns); }

int32_t stretchy_integral_step(const ceq* sign) {
  const cinfo_stretch* st = node_info<cinfo_stretch>(sign);
  // A build of pieces repeats at its ink's width, as a glyph sign does: the
  // layout made the box that many steps wide (see stretch_integral).
  if (st && !st->use_glyph) return std::max(1, sign->box.width() / integral_sign_count(sign));
  return qv::lay::integral_sign_step(*sign->glyph);
}

void stretch_integral(ceqn* doc, ceq* sign, ceq* integrand) {
  if (!doc || !sign || !integrand || !sign->parent) return;
  const float f = parent_points(doc, sign);
  const float sv = doc->scale_to_view(f);
  const float p = doc->get_spacing(kTextBaselineDisplacement).value;
  const float asc = sv * (100 - p) / 100, desc = sv * p / 100;
  const float axis = asc - (asc + desc) * 0.5f;

  // As far below the integrand's centre as above it, and at least a font
  // size above; shortened by twice the centre's distance from the middle
  // of the integrand's extent.
  const int32_t c = doc->get_node_vcenter(integrand);
  const float up = std::max(static_cast<float>(c), sv);
  const float down = static_cast<float>(int64_t(integrand->extent.bottom) - c);
  const float half = std::max(up, down);
  const float off = static_cast<float>(std::llabs(int64_t(c) - integrand->extent.height() / 2));
  sign->box.set(0, 0, 0, std::max(0, trunc((half - off) * 2 - 1)));

  cinfo_stretch scratch;
  cinfo_stretch* st = choice_record(sign, scratch);
  bool glyph = doc->glyph_covers_height(sign, kSymXint, kIntegralVariants);
  if (!glyph) glyph = !doc->extensible_fits_height(sign, kSymIntegralTop, kSymIntegralExtender, kSymIntegralBottom);
  int64_t w, step;
  if (glyph) {
    const int32_t v = doc->choose_glyph_variant_by_height(sign, kSymXint, kIntegralVariants);
    st->use_glyph = 1;
    st->glyph_offset = v;
    measure_piece(doc, sign, kSymXint, v, *sign->glyph);
    w = sign->glyph->box.width();
    step = qv::lay::integral_sign_step(*sign->glyph);
  } else {
    st->use_glyph = 0;
    st->glyph_offset = 0;
    measure_piece(doc, sign, kSymIntegralTop, 0, *sign->glyph);
    mychar bottom;
    measure_piece(doc, sign, kSymIntegralBottom, 0, bottom);
    // The build's ink: the top piece's right edge, lined up with the
    // bottom piece's left edge.
    w = int64_t(sign->glyph->box.right) + sign->glyph->left_bearing - bottom.left_bearing;
    // The signs of a build stand ink to ink like those of a glyph: at the
    // column's advance they stood a gap apart.
    step = w;
  }
  // w + (n - 1) steps: the signs stand one step apart.
  sign->box.right = clamp(w + int64_t(integral_sign_count(sign) - 1) * step);
  sign->extent = sign->box;
  // The sign's middle lies on the math axis.
  sign->baseline = trunc((int64_t(sign->box.top) + sign->box.bottom) / 2 + axis);
  if (integrand->kind == kNodeMultibox)
    integrand->baseline = trunc(axis + (double(integrand->box.top) + integrand->box.bottom) * 0.5);
}

void draw_integral(qv::Canvas* dc, ceqn_draw* drawer, ceqn* doc, ceq* node) {
  if (!dc || !drawer || !doc || !node) return;
  text_color_scope color(dc, display_color(doc, node->color));
  const int32_t n = integral_sign_count(node);
  const int32_t adv = node->glyph->advance;
  const int32_t step = stretchy_integral_step(node);
  const cinfo_stretch* st = node_info<cinfo_stretch>(node);
  if (st && !st->use_glyph) {
    const myrect saved = node->box;
    for (int32_t i = 0; i < n; ++i) {
      const int64_t left = int64_t(saved.left) + int64_t(i) * step;
      node->box.left = clamp(left);
      node->box.right = clamp(left + adv);
      drawer->draw_vertical_extensible(dc, node, kSymIntegralTop, kSymIntegralExtender, kSymIntegralBottom);
    }
    node->box = saved;
    return;
  }
  const myfont f = draw_font(doc, node, kSymXint, doc->get_style_bits(node));
  const uint32_t code =
      static_cast<uint32_t>(doc->get_integral_symbol(kSymXint).glyph + (st ? st->glyph_offset : 0)) & 0xFF;
  const int32_t ink = node->glyph->box.width();
  myrect r = node->box;
  for (int32_t i = 0; i < n; ++i) {
    r.left = clamp(int64_t(node->box.left) + int64_t(i) * step);
    r.right = clamp(int64_t(r.left) + ink);
    drawer->draw_glyph_fitted(dc, f, r, code);
  }
}

void draw_ointegral(qv::Canvas* dc, ceqn_draw* drawer, ceqn* doc, ceq* node) {
  if (!dc || !drawer || !doc || !node) return;
  draw_integral(dc, drawer, doc, node);
  const int32_t d = std::max(1, trunc(doc->length_to_view(doc->get_spacing(kFractBarThickness), doc->get_font_size(node))));
  const COLORREF c = display_color(doc, node->color);
  pen_brush_scope objects(dc, qv::Pen{qv::PS_SOLID, IsMetafileDrawing() ? d : 0, c}, qv::StockBrush(qv::NULL_BRUSH));
  const myrect r = decoration_box(doc, node);
  dc->Ellipse(r.left, r.top, r.right, r.bottom);
}

void draw_oint_arrow(qv::Canvas* dc, ceqn_draw* drawer, ceqn* doc, ceq* node) {
  if (!dc || !drawer || !doc || !node) return;
  draw_integral(dc, drawer, doc, node);
  // The right-turning arrow sits left of the centre, the left-turning one
  // right of it, each by 7 per cent of the decoration's width.
  const bool right_turning = node->id != kVariableOintArrowL;
  const int32_t code = right_turning ? kSymCircleArrowRightCenter : kSymCircleArrowLeftCenter;
  myfont f = draw_font(doc, node, code, doc->get_style_bits(node) & kBitsBold);
  f.size = static_cast<float>(trunc(f.size));
  myrect r = decoration_box(doc, node);
  const int32_t s = static_cast<int16_t>(RoundToInt(0.07 * r.width()));
  r.offset(right_turning ? -s : s, 0);
  text_color_scope color(dc, display_color(doc, node->color));
  drawer->draw_glyph_fitted(dc, f, r, static_cast<uint32_t>(ceqn_table::get_symbol(code).glyph));
}

}  // namespace qv::sym
