// The horizontal braces, square brackets and parentheses over and under a
// box, and the wide tilde and hat over it. A symbol is one glyph, the size
// variant nearest the content's width, stretched to the box when drawn;
// or, for content wider than the variants go whose pieces fit, a build of
// two end pieces and extenders (braces add a middle piece). The tilde and
// the hat are always one glyph. The box is exactly as wide as the content;
// its height is the ink height of the glyph or of the left-end piece.
#include "core/ceq.h"
#include "core/ceqinfo.h"
#include "core/ceqn.h"
#include "core/symbol_codes.h"
#include "core/tables.h"
#include "layout/draw.h"
#include "layout/draw_scopes.h"
#include "layout/lengths.h"
#include "layout/symbols/families.h"
#include "platform/canvas.h"

namespace qv::sym {

using qv::draw::text_color_scope;

namespace {

using qv::tpl::clamp;
using qv::tpl::trunc;

struct brace_kind {
  int32_t id;
  int32_t glyph;     // symbol code of the first size variant
  int32_t variants;  // variants after the first
  // Symbol codes of the pieces; 0 for a kind that never builds, middle 0
  // for the three-piece kinds.
  int32_t left, extender, right, middle;
  bool over;  // over its content (its baseline at the box's bottom)
};

constexpr brace_kind kBraces[] = {
    {kVariableOverbrace, kSymOverbrace, 2, kSymOverbraceTp, kSymOverbraceEx, kSymOverbraceBt, kSymOverbraceMid, true},
    {kVariableUnderbrace, kSymUnderbrace, 2, kSymUnderbraceTp, kSymUnderbraceEx, kSymUnderbraceBt, kSymUnderbraceMid,
     false},
    {kVariableOverbracket, kSymOverbracket, 2, kSymOverbracketTp, kSymOverbracketEx, kSymOverbracketBt, 0, true},
    {kVariableUnderbracket, kSymUnderbracket, 2, kSymUnderbracketTp, kSymUnderbracketEx, kSymUnderbracketBt, 0, false},
    {kVariableOverparen, kSymOverparen, 4, kSymOverparenTp, kSymOverparenEx, kSymOverparenBt, 0, true},
    {kVariableUnderparen, kSymUnderparen, 4, kSymUnderparenTp, kSymUnderparenEx, kSymUnderparenBt, 0, false},
    {kVariableOvertilde, kSymWidetilde, 4, 0, 0, 0, 0, true},
    {kVariableOverhat, kSymWidevarhat, 4, 0, 0, 0, 0, true},
};

const brace_kind* brace_kind_of(int32_t id) {
  for (const brace_kind& k : kBraces)
    if (k.id == id) return &k;
  return nullptr;
}

bool builds(const brace_kind& k) { return k.left != 0; }
bool four_pieces(const brace_kind& k) { return k.middle != 0; }

mystring face_of(ceqn* doc, int32_t code) {
  const int32_t slot = ceqn_table::get_symbol(code).slot;
  return doc->get_font_family(slot >= 0 && slot < kFontSlots ? slot : 0);
}

// Gives a glyph record the face of a symbol code's font slot, the style
// bits, the size (kept when not positive) and the code's glyph moved by a
// variant offset.
void describe(ceqn* doc, mychar& g, int32_t code, int32_t offset, int32_t bits, float size) {
  g.face = face_of(doc, code);
  g.style = bits;
  if (size > 0) g.size = size;
  g.code = static_cast<uint16_t>(ceqn_table::get_symbol(code).glyph + offset);
}

int32_t ink_height(const mychar& g) { return clamp(int64_t(g.box.bottom) - g.box.top); }

}  // namespace

void stretch_brace(ceqn* doc, ceq* node, ceq* content) {
  if (!doc || !node || node->kind != kNodeVariable || !node->parent || !content) return;
  const brace_kind* kp = brace_kind_of(node->id);
  if (!kp) return;
  const brace_kind& k = *kp;
  const int32_t bits = doc->get_style_bits(node);
  // The under-brace measures its glyph at its size in points, at the view
  // rate; the others at their size at the view rate. Both drop the fraction
  // of the size first.
  const bool under_brace = k.id == kVariableUnderbrace;
  const float z = static_cast<float>(trunc(under_brace ? doc->get_font_size(node) : doc->get_view_font_size(node)));
  const float scale = under_brace ? static_cast<float>(doc->view_rate) : 100.0f;

  // The tests below read the width stored here.
  node->box.set(0, 0, content->box.width(), 0);
  cinfo_stretch* st = stretch_record(node);
  bool glyph = !builds(k) || doc->glyph_covers_width(node, k.glyph, k.variants);
  if (!glyph) {
    glyph = four_pieces(k) ? !doc->extensible_brace_fits_width(node, k.left, k.middle, k.right, k.extender)
                           : !doc->extensible_fits_width(node, k.left, k.extender, k.right);
  }

  int32_t height, baseline;
  if (glyph) {
    st->use_glyph = 1;
    st->glyph_offset = doc->choose_glyph_variant_by_width(node, k.glyph, k.variants);
    describe(doc, *node->glyph, k.glyph, st->glyph_offset, bits, z);
  } else {
    st->use_glyph = 0;
    st->glyph_offset = 0;
    // The record shows the left-end piece over the content, the glyph
    // itself under it.
    describe(doc, *node->glyph, k.over ? k.left : k.glyph, 0, bits, z);
  }
  node->glyph->measure(scale);
  if (!glyph && four_pieces(k) && k.over) {
    // The over-brace build stands on its middle piece: from the middle's
    // ink top down to the lowest ink of the left end (measured above, so
    // that the height never comes from an earlier layout's glyph).
    mychar mid;
    describe(doc, mid, k.middle, 0, bits, z);
    mid.measure(100.0f);
    baseline = mid.box.bottom;
    height = clamp(int64_t(mid.box.bottom) - node->glyph->box.top);
  } else {
    height = ink_height(*node->glyph);
    // Over the content the baseline is the box's bottom; under it, the ink
    // top touches the box's top.
    baseline = k.over ? height : node->glyph->box.bottom;
  }
  node->box.bottom = height;
  node->extent = node->box;
  node->baseline = baseline;
}

void draw_brace(qv::Canvas* dc, ceqn_draw* drawer, ceqn* doc, ceq* node) {
  if (!dc || !drawer || !doc || !node) return;
  const brace_kind* kp = brace_kind_of(node->id);
  if (!kp || node->box.width() <= 0 || node->box.height() <= 0) return;
  const brace_kind& k = *kp;
  text_color_scope color(dc, display_color(doc, node->color));
  const cinfo_stretch* st = node_info<cinfo_stretch>(node);
  if (!builds(k) || (st && st->use_glyph)) {
    const int32_t v = st && st->glyph_offset > 0 ? std::min(st->glyph_offset, k.variants) : 0;
    myfont f;
    f.face = face_of(doc, k.glyph);
    f.style = doc->get_style_bits(node) & kBitsBold;
    const float size = doc->get_view_font_size(node);
    if (size > 0) f.size = size;
    drawer->draw_glyph_fitted(dc, f, node->box,
                              static_cast<uint32_t>(ceqn_table::get_symbol(k.glyph).glyph + v) & 0xFF);
  } else if (four_pieces(k)) {
    drawer->draw_horizontal_brace(dc, node, k.left, k.middle, k.right, k.extender);
  } else {
    drawer->draw_horizontal_extensible(dc, node, k.left, k.extender, k.right);
  }
}

}  // namespace qv::sym
