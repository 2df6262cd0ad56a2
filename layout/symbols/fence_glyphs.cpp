// Sizing of the font-drawn fences (parentheses, brackets, braces, floors,
// ceilings, double and open brackets, the unknown symbol) and of the
// corners, which are sized as the left double bracket. A fence is one glyph
// of a family of size variants stretched to its box, or, when it is taller
// than the glyphs go and the pieces fit, a build of top, extender and
// bottom pieces (braces add a middle piece).
#include "core/ceq.h"
#include "core/ceqinfo.h"
#include "core/ceqn.h"
#include "core/spacings.h"
#include "core/tables.h"
#include "layout/lengths.h"
#include "layout/symbols/families.h"
#include "layout/symbols/fence_common.h"
#include "layout/symbols/fence_glyphs.h"

namespace qv::sym {

namespace {

using qv::tpl::nearest;

// Measures a symbol-table code into a glyph record as the fence's own
// glyph is measured: the face of the code's font slot, the symbol's bold
// bit and font size (rounded for the parentheses), at the view rate.
void measure_code(ceqn* doc, const ceq* symbol, const fence_kind& k, int32_t code, mychar& g) {
  const ceqn_symbol& s = ceqn_table::get_symbol(code);
  g.face = doc->get_font_family(s.slot >= 0 && s.slot < kFontSlots ? s.slot : 0);
  g.style = doc->get_style_bits(symbol);
  float size = doc->get_font_size(symbol);
  if (k.round_size) size = static_cast<float>(nearest(size));
  if (size > 0) g.size = size;
  g.code = static_cast<uint16_t>(s.glyph);
  g.measure(static_cast<float>(doc->view_rate));
}

int32_t ink_width(const mychar& g) { return g.box.width(); }

int32_t ink_width_of(ceqn* doc, const ceq* symbol, const fence_kind& k, int32_t code) {
  mychar g;
  measure_code(doc, symbol, k, code, g);
  return ink_width(g);
}

// The width of a build of pieces.
int32_t pieces_width(ceqn* doc, ceq* symbol, const fence_kind& k, int32_t base_width) {
  switch (k.pieces_width) {
    case fence_kind::top_piece: return ink_width_of(doc, symbol, k, k.top);
    case fence_kind::bottom_piece: return ink_width_of(doc, symbol, k, k.bottom);
    case fence_kind::base_glyph: return base_width;
    case fence_kind::left_brace: {
      // The record shows the top piece.
      measure_code(doc, symbol, k, k.top, *symbol->glyph);
      mychar mid;
      measure_code(doc, symbol, k, k.middle, mid);
      return tpl::clamp(int64_t(ink_width(*symbol->glyph)) + symbol->glyph->left_bearing - mid.left_bearing);
    }
    case fence_kind::right_brace: {
      measure_code(doc, symbol, k, k.top, *symbol->glyph);
      return tpl::clamp(int64_t(ink_width_of(doc, symbol, k, k.middle)) + ink_width(*symbol->glyph) -
                        ink_width_of(doc, symbol, k, k.extender));
    }
  }
  return base_width;
}

}  // namespace

// Parentheses, brackets, braces, floors, ceilings, double and open
// brackets; the unknown symbol is the left double bracket again.
const fence_kind* fence_kind_of(int32_t id) {
  using w = fence_kind::width_rule;
  static const fence_kind kinds[] = {
      {kVariableLparen, 282, 4, 369, 368, 367, 0, w::top_piece, true, true, base_rule::lparen},
      {kVariableRparen, 410, 4, 372, 371, 370, 0, w::bottom_piece, true, true, base_rule::rparen},
      {kVariableLbracket, 244, 2, 121, 120, 119, 0, w::bottom_piece, true, false, base_rule::common},
      {kVariableRbracket, 395, 2, 124, 123, 122, 0, w::bottom_piece, true, false, base_rule::common},
      {kVariableLbrace, 243, 2, 114, 112, 111, 113, w::left_brace, true, false, base_rule::common},
      {kVariableRbrace, 394, 2, 118, 116, 115, 117, w::right_brace, true, false, base_rule::common},
      {kVariableLfloor, 266, 2, 120, 120, 119, 0, w::base_glyph, true, false, base_rule::common},
      {kVariableRfloor, 397, 2, 123, 123, 122, 0, w::base_glyph, true, false, base_rule::common},
      {kVariableLceil, 245, 2, 121, 120, 120, 0, w::base_glyph, false, false, base_rule::common},
      {kVariableRceil, 396, 2, 124, 123, 123, 0, w::base_glyph, false, false, base_rule::common},
      {kVariableLbbracket, 242, 2, 75, 74, 73, 0, w::base_glyph, false, false, base_rule::common},
      {kVariableRbbracket, 393, 2, 78, 77, 76, 0, w::bottom_piece, true, false, base_rule::common},
      {kVariableLopenbracket, 531, 2, 534, 533, 532, 0, w::bottom_piece, true, false, base_rule::common},
      {kVariableRopenbracket, 535, 2, 538, 537, 536, 0, w::bottom_piece, true, false, base_rule::common},
  };
  if (id == kVariableUnknown || (id >= kVariableUlcorner && id <= kVariableUlcornerAlt69)) id = kVariableLbbracket;
  for (const fence_kind& k : kinds)
    if (k.id == id) return &k;
  return nullptr;
}

void stretch_glyph_fence(ceqn* doc, ceq* symbol, ceq* content, const fence_kind& k) {
  if (!doc || !symbol || !symbol->parent || !content) return;
  const fence_quantities q = fence_setup(doc, symbol, content, kFenceOverhangAdjustment);

  // The fence's glyph at its first size.
  measure_code(doc, symbol, k, k.glyph, *symbol->glyph);
  const int32_t base_width = ink_width(*symbol->glyph);

  const int32_t H = at_least_m(q, fence_height(q));
  symbol->box.set(0, 0, 0, H);

  // One glyph while the variants reach, or when the pieces would not fit;
  // the sizing tests read the height just stored.
  cinfo_stretch* st = stretch_record(symbol);
  bool glyph = doc->glyph_covers_height(symbol, k.glyph, k.variants);
  if (!glyph) {
    glyph = k.pieces_width == fence_kind::left_brace || k.pieces_width == fence_kind::right_brace
                ? !doc->extensible_brace_fits_height(symbol, k.top, k.middle, k.bottom, k.extender)
                : !doc->extensible_fits_height(symbol, k.top, k.extender, k.bottom);
  }
  int32_t width;
  if (!glyph) {
    st->use_glyph = 0;
    st->glyph_offset = 0;
    width = pieces_width(doc, symbol, k, base_width);
  } else {
    st->use_glyph = 1;
    const int32_t v = doc->choose_glyph_variant_by_height(symbol, k.glyph, k.variants);
    st->glyph_offset = v;
    width = base_width;
    if (k.variant_replaces) {
      symbol->glyph->code = static_cast<uint16_t>(ceqn_table::get_symbol(k.glyph).glyph + v);
      symbol->glyph->measure(static_cast<float>(doc->view_rate));
      width = ink_width(*symbol->glyph);
    }
  }
  set_fence_box(symbol, width, H);
  set_fence_baseline(doc, symbol, content, q, H, k.baseline);
}

void stretch_glyph_kind(ceqn* doc, ceq* symbol, ceq* content) {
  if (!symbol) return;
  if (const fence_kind* k = fence_kind_of(symbol->id)) stretch_glyph_fence(doc, symbol, content, *k);
}

// The corners draw with the line thickness (raised for a bold symbol) and
// are as wide and tall as a left double bracket would be.
void stretch_corner(ceqn* doc, ceq* symbol, ceq* content) {
  if (!doc || !symbol || !symbol->parent || !content) return;
  const float fs = parent_points(doc, symbol);
  float T0 = doc->length_to_view(doc->get_spacing(kFenceLineThickness), fs);
  if (doc->get_style_bits(symbol) & kBitsBold)
    T0 *= 1 + doc->get_spacing(kFenceBoldLineThicknessAdjustment).value / 100;
  const int32_t w = nearest(T0);
  symbol->code = w > 1 ? w : 1;
  stretch_glyph_fence(doc, symbol, content, *fence_kind_of(kVariableLbbracket));
}

void stretch_unknown(ceqn* doc, ceq* symbol, ceq* content) {
  stretch_glyph_fence(doc, symbol, content, *fence_kind_of(kVariableLbbracket));
}

}  // namespace qv::sym
