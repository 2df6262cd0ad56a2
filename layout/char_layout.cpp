// Layout of a character: its glyph, the accents attached to it, and the
// fixed-width cell a horizontal strut gives it. Layout of accents and
// alignment points.
#include "core/ceq.h"
#include "core/ceqn.h"
#include "core/spacings.h"
#include "core/symbol_codes.h"
#include "core/tables.h"
#include "layout/elements.h"
#include "layout/layoututil.h"

#include <algorithm>

using namespace qv::lay;

namespace {

// Glyph codes of the Greek letters in a face that is not one of the
// program's own Greek faces.
struct greek_remap_table {
  uint8_t map[256];
  greek_remap_table() {
    // Starts as the identity, so a code that no pair below names is drawn unchanged.
    for (int i = 0; i < 256; ++i) map[i] = static_cast<uint8_t>(i);
    static const uint8_t pairs[][2] = {
        {67, 71},  {70, 90},   {71, 72},  {72, 81},   {74, 75},  {75, 76},  {76, 77},  {77, 78},  {78, 88},
        {81, 82},  {82, 83},   {83, 84},  {84, 85},   {85, 70},  {86, 67},  {87, 89},  {88, 87},  {89, 161},
        {90, 85},  {91, 98},   {92, 107}, {93, 121},  {99, 103}, {102, 101}, {103, 122}, {105, 113}, {106, 74},
        {107, 105}, {108, 107}, {109, 108}, {110, 109}, {111, 110}, {112, 120}, {113, 111}, {114, 112},
        {115, 118}, {116, 114}, {117, 182}, {118, 115}, {119, 86}, {120, 116}, {121, 117}, {122, 102},
        {123, 106}, {124, 99},  {125, 121}, {126, 119}};
    for (const auto& p : pairs) map[p[0]] = p[1];
  }
};

// Only codes of one byte have a place in the table; wider codes are drawn
// as they are.
int32_t greek_remap(int32_t code) {
  static const greek_remap_table t;
  return code >= 0 && code < 256 ? t.map[code] : code;
}

bool is_centred_operator(int32_t code) {
  return code == kSymDiv || code == kSymEqual || code == kSymMinus || code == kSymPlus || code == kSymTimes;
}

// The accents drawn as strokes through the character rather than as glyphs.
bool is_bar(int32_t type) {
  // The second test takes in every type numbered between the two constants, so it depends on the
  // order of their values.
  return type == kAccentTypeMidbar || (type >= kAccentTypeDoubleBar && type <= kAccentTypeDoubleVerticalBar);
}

int32_t accent_type_of(const ceq* accent) {
  const cinfo_accent* ai = node_info<cinfo_accent>(accent);
  return ai ? ai->accent_type : -1;
}

// Placed by its bottom edge: y grows downwards, so the top is the bottom less the height.
void set_rect_at(myrect& r, int32_t left, int32_t bottom, int32_t width, int32_t height) {
  r.set(left, bottom - height, left + width, bottom);
}

// Without `bottom_too` the lower edge of `box` stays; accents stacked above the character are
// added that way.
void grow(myrect& box, const myrect& r, bool bottom_too) {
  box.left = std::min(box.left, r.left);
  box.top = std::min(box.top, r.top);
  box.right = std::max(box.right, r.right);
  if (bottom_too) box.bottom = std::max(box.bottom, r.bottom);
}

struct char_metrics {
  float p = 0;    // points of the character's size level
  int32_t a = 0;  // ascent share, truncated
  int32_t d = 0;  // descent share, truncated
};

char_metrics metrics_of(ceqn* doc, const ceq* node) {
  char_metrics m;
  m.p = level_points(doc, node->effective_size_level());
  const shares s = line_shares(doc, m.p);
  m.a = trunc(s.ascent);
  m.d = trunc(s.descent);
  return m;
}

// Sets box, extent and baseline from the measured glyph. The baseline lies at the line's ascent
// share, or lower if the glyph rises higher: with a share of 20, a glyph reaching 14 gets baseline
// 20 and ink from 6, one reaching 25 gets baseline 25 and ink from 0.
void layout_glyph(ceqn* doc, ceq* node, const char_metrics& cm) {
  mychar& g = *node->glyph;
  g.face = doc->get_font_name(node);
  g.style = doc->get_style_bits(node);
  const float size = doc->get_font_size(node);
  // A size that is not positive leaves the glyph with the size it had.
  if (size > 0) g.size = size;
  g.code = static_cast<uint32_t>(celem_char::glyph_code(doc, node));
  g.measure(static_cast<float>(doc->view_rate));
  const int32_t hi = g.box.bottom;
  const int32_t ascent = std::max(cm.a, hi);
  g.ascent = ascent;
  const int32_t ink_w = w(g.box), ink_h = h(g.box);
  node->box.set(0, 0, ink_w, ascent + g.descent);
  node->extent.set(0, 0, ink_w, ink_h);
  node->extent.offset(0, ascent - hi);
  node->baseline = ascent;
  // Puts the middle of the ink at the same height in the row for each of these operators. With
  // shares 20 and 6, ink from 8 to 14 has its middle at 11 and gives baseline 11 + 20 - 13 = 18,
  // so the middle stands 7 above the row's baseline whatever the glyph's shape.
  if (node->id == kCharSymbol && is_centred_operator(node->code))
    node->baseline = (node->extent.top + node->extent.bottom) / 2 + cm.a - (cm.a + cm.d) / 2;
}

// Places accents that are already laid out, so their widths and heights can be used. Positions are
// first worked out in the glyph's own coordinates, where they may be negative, while the
// character's box grows around them; at the end everything is shifted so that the box starts at
// the origin again.
void layout_attachments(ceqn* doc, ceq* node, const cinfo_char* ci, const char_metrics& cm) {
  const float v100 = doc->view_rate / 100.0f;
  const int32_t prime_height = round(param_view(doc, kAccentPrimeHeight, cm.p));
  const int32_t prime_offset = round(param_view(doc, kAccentPrimeOffset, cm.p));
  const int32_t left_prime_offset = round(param_view(doc, kAccentLeftPrimeOffset, cm.p));
  const int32_t above = round(param_view(doc, kAccentEmbellishmentHeight, cm.p));
  const int32_t min_gap = round(param_view(doc, kAccentMinimumGap, cm.p));
  const int32_t stroke = std::max(1, round(param_view(doc, kNotThroughLineThickness, cm.p)));
  myrect& box = node->box;
  const myrect& ext = node->extent;
  // The box is cut to the bottom of the ink, so the line's descent no longer counts and only what
  // hangs lower extends it.
  box.set(0, 0, w(box), ext.bottom);

  // Above the character, stacked.
  const int32_t italic = (doc->get_style_bits(node) & kBitsItalic) ? trunc(0.15 * cm.p * doc->view_rate / 100) : 0;
  // The higher of two places: the minimum gap above the ink, or a fixed height above the baseline.
  // With ink top 6, gap 2, baseline 20 and height 12 it is min(4, 8) = 4, so a tall character
  // pushes its accents up while low ones share one height.
  int32_t bottom = std::min(ext.top - min_gap, node->baseline - above);
  bool first = true;
  for (ceq* a = ci->position_slots[kAccentUpper]; a; a = a->next) {
    const int32_t aw = w(a->box), ah = h(a->box);
    if (!first) bottom -= trunc(v100);
    // Centred over the ink, moved right by half the italic allowance: ink 10 wide, accent 6 and
    // allowance 2 give an offset of 3 instead of 2.
    const int32_t x = ext.left + round((w(ext) - aw + italic) / 2.0);
    set_rect_at(a->box, x, bottom, aw, ah);
    grow(box, a->box, false);
    bottom = a->box.top;
    first = false;
  }

  // Left of the character.
  int32_t edge = ext.left;
  // Each further accent goes left of the one before, since `edge` follows the last one placed.
  for (ceq* a = ci->position_slots[kAccentLeft]; a; a = a->next) {
    const int32_t aw = w(a->box), ah = h(a->box);
    set_rect_at(a->box, edge - left_prime_offset - aw, node->baseline - prime_height, aw, ah);
    grow(box, a->box, true);
    edge = a->box.left;
  }

  // Right of it (primes).
  edge = ext.right;
  for (ceq* a = ci->position_slots[kAccentRight]; a; a = a->next) {
    const int32_t aw = w(a->box), ah = h(a->box);
    set_rect_at(a->box, edge + prime_offset, node->baseline - prime_height, aw, ah);
    grow(box, a->box, true);
    edge = a->box.right;
  }

  // Through it.
  for (ceq* a = ci->position_slots[kAccentOverlay]; a; a = a->next) {
    const cinfo_accent* ai = node_info<cinfo_accent>(a);
    const int32_t type = ai ? ai->accent_type : -1;
    const int32_t ew = w(ext), eh = h(ext);
    int32_t bw = w(a->box), bh = h(a->box);
    switch (type) {
      case kAccentTypeNot:
      case kAccentTypeBackslash:
      case kAccentTypeCross:
        // These keep their glyph's size and are centred on the ink, so they may reach beyond it.
        a->box.set(0, 0, bw, bh);
        a->box.offset(ext.left + (ew - bw) / 2, ext.top + (eh - bh) / 2);
        break;
      case kAccentTypeMidbar:
      case kAccentTypeDoubleBar:
        // As wide as the ink; the double bar is two strokes high plus a hundredth of the view
        // rate.
        bw = ew;
        bh = type == kAccentTypeMidbar ? stroke : trunc(2 * stroke + v100);
        a->box.set(ext.left, ext.top + (eh - bh) / 2, ext.left + bw, ext.top + (eh - bh) / 2 + bh);
        break;
      case kAccentTypeVerticalBar:
      case kAccentTypeDoubleVerticalBar: {
        bw = type == kAccentTypeVerticalBar ? stroke : trunc(2 * stroke + v100);
        // Reaches about a hundredth of the view rate past the ink at both ends: at rate 150, ink
        // from 6 to 16 gives a bar from 4 to 17.
        bh = trunc(eh + 2 * v100);
        const int32_t top = trunc(ext.top - v100);
        const int32_t left = ext.left + (ew - bw) / 2;
        a->box.set(left, top, left + bw, top + bh);
        break;
      }
      default:
        break;
    }
    // celem_accent::layout returns early for a bar without setting its extent, so it is taken here
    // from the final size.
    if (is_bar(type)) a->extent.set(0, 0, w(a->box), h(a->box));
    grow(box, a->box, true);
  }

  // Back to the origin.
  const int32_t dx = -box.left, dy = -box.top;
  // With the box reaching to -3 and -5, everything moves by 3 and 5, and a baseline of 20 becomes
  // 25.
  for (ceq* a = ci->attached; a; a = a->next_attached)
    if (a->id != kAccentPosition3) a->box.offset(dx, dy);
  node->extent.offset(dx, dy);
  node->baseline += dy;
  box.offset(dx, dy);
  // An accent's extent is relative to its box, hence the sum. The sides and bottom of the
  // character's extent stay those of its own ink.
  for (ceq* a = ci->attached; a; a = a->next_attached)
    if (a->id != kAccentPosition3) node->extent.top = std::min(node->extent.top, a->box.top + a->extent.top);
}

}  // namespace

int32_t celem_char::glyph_code(ceqn* doc, const ceq* node) {
  if (!doc || !node) return 0;
  int32_t code = node->code;
  if (node->id == kCharSymbol)
    code = code == kSymSum ? doc->get_sum_symbol().glyph : ceqn_table::get_symbol(code).glyph;
  // The remapping works on glyph codes, so it has to follow the symbol lookup.
  if (node->id == kCharSymbol && (node->style == kStyleLcGreek || node->style == kStyleUcGreek) &&
      !doc->is_greek_font(node))
    code = greek_remap(code);
  return code;
}

// The order matters: accents are measured first, then the glyph, then bars take the glyph's box,
// and only then can the attachments be placed around the ink.
void celem_char::layout(ceqn* doc, ceq* node) {
  if (!doc || !node) return;
  const cinfo_char* ci = char_info(node);
  const bool attached = ci && ci->attached;
  // Accents at the fourth position are kept with the character but have no
  // place of their own.
  if (attached)
    for (ceq* a = ci->attached; a; a = a->next_attached)
      if (a->id != kAccentPosition3) celem_accent::instance().layout(doc, a);
  const char_metrics cm = metrics_of(doc, node);
  layout_glyph(doc, node, cm);
  // A bar copies the character's box: the one laid out now, not the last
  // layout's, which the attachments and a strut's cell had widened (each
  // layout of the character would make a bar above or beside it larger).
  if (attached)
    for (ceq* a = ci->attached; a; a = a->next_attached)
      if (a->id != kAccentPosition3 && is_bar(accent_type_of(a))) a->box = node->box;
  if (attached) layout_attachments(doc, node, ci, cm);

  // A horizontal strut before the character makes a fixed-width cell.
  const ceq* strut = node->prev;
  if (strut && strut->kind == kNodeMathstrutH) {
    // The cell is never narrower than the character. With ink 8 in a cell of 16 the room is 8: a
    // centring strut moves the ink by 4, a right one by 8, and any other leaves it in place.
    node->box.right = node->box.left + std::max(w(node->box), w(strut->extent));
    const int32_t room = w(node->box) - w(node->extent);
    if (strut->code == kStrutCenter) node->extent.offset(room / 2, 0);
    else if (strut->code == kStrutRight) node->extent.offset(room, 0);
  }
}

void celem_accent::layout(ceqn* doc, ceq* node) {
  if (!doc || !node) return;
  const cinfo_accent* ai = node_info<cinfo_accent>(node);
  const int32_t type = ai ? ai->accent_type : -1;
  if (is_bar(type)) {
    const ceq* base = node->parent;
    if (base) node->box = base->box;
    const float p = base ? level_points(doc, base->effective_size_level()) : doc->full_size_points();
    // For a bar, `code` holds the line thickness and not a symbol code.
    node->code = round(param_view(doc, kFractBarThickness, p));
    return;
  }
  mychar& g = *node->glyph;
  g.style = doc->get_style_bits(node);
  g.code = static_cast<uint16_t>(ceqn_table::get_symbol(node->code).glyph);
  const float size = doc->get_font_size(node);
  if (size > 0) g.size = size;
  g.face = doc->get_font_name(node);
  g.measure(static_cast<float>(doc->view_rate));
  node->box.set(0, 0, w(g.box), h(g.box));
  node->extent = node->box;
}

// The box has no width, so the point takes no room in the row; the extent still reaches a
// hundredth of the view rate to each side. The baseline is the bottom edge, so the mark stands on
// the row's baseline.
void celem_align::layout(ceqn* doc, ceq* node) {
  if (!doc || !node) return;
  const int32_t v = doc->view_rate;
  node->box.set(0, 0, 0, v / 50);
  node->extent.set(-v / 100, 0, v / 100, v / 50);
  node->baseline = v / 50;
}
