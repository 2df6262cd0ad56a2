// The tests a stretchy symbol's sizing uses to choose between one glyph of
// a family of size variants and a build from glyph segments, and the
// variant it takes.
#include "core/ceq.h"
#include "core/ceqn.h"
#include "core/spacings.h"
#include "core/symbol_codes.h"
#include "core/tables.h"
#include "layout/layoututil.h"

#include <algorithm>

using namespace qv::lay;

namespace {

// Variants measured at most: the families hold 3 or 5, room is left for 20.
constexpr int32_t kMaxCount = 19;

struct ink {
  int32_t hi = 0, lo = 0, ih = 0, iw = 0, lsb = 0, adv = 0, asc = 0;
};

// The record a code is drawn with: the integral signs follow the
// document's integral style, every other code the shared table.
const ceqn_symbol& symbol_of(const ceqn* doc, int32_t code) {
  if (code == kSymInt || code == kSymOint || code == kSymXint) return doc->get_integral_symbol(code);
  return ceqn_table::get_symbol(code);
}

// The glyph of symbol code `code` at offset `k`, measured at the node's
// font size (truncated for the segment tests).
ink measure(ceqn* doc, const ceq* node, int32_t code, int32_t k, bool whole_size) {
  const ceqn_symbol& sym = symbol_of(doc, code);
  mychar g;
  g.face = doc->get_font_family(sym.slot >= 0 && sym.slot < kFontSlots ? sym.slot : 0);
  g.style = doc->get_style_bits(node) & 1;
  float size = doc->get_view_font_size(node);
  if (whole_size) size = static_cast<float>(trunc(size));
  if (size > 0) g.size = size;
  g.code = static_cast<uint16_t>(sym.glyph + k);
  g.measure(100);
  ink m;
  m.hi = g.box.bottom;
  m.lo = g.box.top;
  m.ih = m.hi - m.lo;
  m.iw = w(g.box);
  m.lsb = g.left_bearing;
  m.adv = g.advance;
  m.asc = g.ascent;
  return m;
}

// The node's font size in points by its size level (an explicit point size
// is not taken into account).
float level_size(ceqn* doc, const ceq* node) { return level_points(doc, node->effective_size_level()); }

}  // namespace

bool ceqn::glyph_covers_height(const ceq* node, int32_t code, int32_t count) {
  if (!node) return false;
  const int32_t hh = h(node->box);
  const float p = level_size(this, node);
  if (scale_to_view(p) > hh) return true;
  const int32_t l =
      round(length_to_view(get_spacing(code == kSymXint ? kEnlargingVariableIntegrals : kEnlargingVerticalFences), p));
  if (l != 0) return l > hh;
  return measure(this, node, code, std::clamp(count, 0, kMaxCount), false).ih > hh;
}

bool ceqn::glyph_covers_width(const ceq* node, int32_t code, int32_t count) {
  if (!node) return false;
  const int32_t ww = w(node->box);
  const float p = level_size(this, node);
  if (scale_to_view(1.5f * p) > ww) return true;
  const int32_t l = round(length_to_view(get_spacing(kEnlargingHorizontalFences), p));
  if (l != 0) return l > ww;
  return measure(this, node, code, std::clamp(count, 0, kMaxCount), false).iw > ww;
}

bool ceqn::extensible_fits_height(const ceq* node, int32_t top, int32_t extender, int32_t bottom) {
  if (!node) return false;
  const ink t = measure(this, node, top, 0, true);
  const ink x = measure(this, node, extender, 0, true);
  const ink b = measure(this, node, bottom, 0, true);
  return x.ih <= h(node->box) - t.hi - (b.asc - b.lo);
}

bool ceqn::extensible_brace_fits_height(const ceq* node, int32_t top, int32_t middle, int32_t bottom,
                                        int32_t extender) {
  if (!node) return false;
  const ink t = measure(this, node, top, 0, true);
  const ink m = measure(this, node, middle, 0, true);
  const ink b = measure(this, node, bottom, 0, true);
  const ink x = measure(this, node, extender, 0, true);
  const int32_t room = h(node->box) - t.hi - m.asc - (b.asc - b.lo);
  return x.ih <= room / 2;
}

bool ceqn::extensible_fits_width(const ceq* node, int32_t left, int32_t extender, int32_t right) {
  if (!node) return false;
  const ink l = measure(this, node, left, 0, true);
  const ink x = measure(this, node, extender, 0, true);
  const ink r = measure(this, node, right, 0, true);
  return x.iw <= w(node->box) - (l.adv - l.lsb) - (r.lsb + r.iw);
}

bool ceqn::extensible_brace_fits_width(const ceq* node, int32_t left, int32_t middle, int32_t right,
                                       int32_t extender) {
  if (!node) return false;
  const ink l = measure(this, node, left, 0, true);
  const ink m = measure(this, node, middle, 0, true);
  const ink r = measure(this, node, right, 0, true);
  const ink x = measure(this, node, extender, 0, true);
  const int32_t room = w(node->box) - (l.adv - l.lsb) - m.adv - (r.lsb + r.iw);
  return x.iw <= room / 2;
}

namespace {
int32_t choose_variant(ceqn* doc, const ceq* node, int32_t code, int32_t count, bool by_height) {
  if (!node) return 0;
  count = std::clamp(count, 0, kMaxCount);
  const int32_t size = by_height ? h(node->box) : w(node->box);
  int32_t e[kMaxCount + 1];
  for (int32_t i = 0; i <= count; ++i) {
    const ink m = measure(doc, node, code, i, false);
    e[i] = by_height ? m.ih : m.iw;
  }
  for (int32_t i = 0; i < count; ++i)
    if (size < (e[i] + e[i + 1]) / 2) return i;
  return count;
}
}  // namespace

int32_t ceqn::choose_glyph_variant_by_height(const ceq* node, int32_t code, int32_t count) {
  return choose_variant(this, node, code, count, true);
}

int32_t ceqn::choose_glyph_variant_by_width(const ceq* node, int32_t code, int32_t count) {
  return choose_variant(this, node, code, count, false);
}
