// Glyph output: one glyph at a baseline point, a double-byte character, a
// glyph stretched into a rectangle, and the four extensible builds that
// assemble a tall or wide delimiter from glyph segments of the math fonts.
#include "core/ceq.h"
#include "core/ceqn.h"
#include "core/editorstate.h"
#include "core/tables.h"
#include "layout/draw.h"
#include "layout/layoututil.h"
#include "platform/appsettings.h"
#include "platform/canvas.h"

#include <cstdlib>
#include <optional>
#include <string>

using namespace qv::lay;

namespace qv::draw {

LogFont output_font(const myfont& f, int charset) {
  LogFont lf;
  lf.face = std::string(f.face.str()).substr(0, 31);
  lf.weight = (f.style & kBitsBold) ? 700 : 400;
  lf.italic = (f.style & kBitsItalic) != 0;
  lf.quality = app_settings().font_quality;
  lf.charset = charset;
  lf.height = -trunc(f.size);
  return lf;
}

}  // namespace qv::draw

using qv::draw::output_font;

namespace {

// Selects a font for the lifetime of the object.
struct font_scope {
  font_scope(qv::Canvas* dc, const qv::LogFont& lf) : dc_(dc), old_(dc->SelectFont(lf)) {}
  ~font_scope() { dc_->SelectFont(old_); }
  qv::Canvas* dc_;
  qv::LogFont old_;
};

std::string one_byte(uint32_t code) { return qv::CharCodeText(code); }

}  // namespace

void ceqn_draw::draw_char(qv::Canvas* dc, const myfont& glyph, int32_t x, int32_t y, uint32_t code) {
  if (!dc) return;
  font_scope fs(dc, output_font(glyph, 1));
  qv::TextMetrics tm;
  if (!dc->GetTextMetrics(tm)) tm = {};
  dc->TextOut(x, y - tm.ascent, one_byte(code));
}

void ceqn_draw::draw_dbcs_char(qv::Canvas* dc, const myfont& font, int32_t x, int32_t y, uint32_t code) {
  if (!dc) return;
  font_scope fs(dc, output_font(font, 1));
  qv::TextMetrics tm;
  if (!dc->GetTextMetrics(tm)) tm = {};
  std::string text;
  text.push_back(static_cast<char>((code >> 8) & 0xFF));
  text.push_back(static_cast<char>(code & 0xFF));
  dc->TextOut(x, y - tm.ascent, text);
}

namespace {

// Stretches one glyph: a first font gives the ink box at a known size, a
// second one is scaled so that the ink fills the rectangle.
void draw_stretched(qv::Canvas* dc, qv::LogFont first, const myrect& r, uint32_t code) {
  first.width = w(r);
  qv::GlyphMetrics gm;
  {
    font_scope fs(dc, first);
    if (!dc->GetGlyphMetrics(code & 0xFF, gm)) return;
  }
  if (gm.black_box_x == 0 || gm.black_box_y == 0) return;
  qv::LogFont second = first;
  second.height = static_cast<int>(int64_t(h(r)) * first.height / int64_t(gm.black_box_y));
  second.width = static_cast<int>(int64_t(w(r)) * first.width / int64_t(gm.black_box_x));
  font_scope fs(dc, second);
  qv::TextMetrics tm;
  if (!dc->GetTextMetrics(tm) || !dc->GetGlyphMetrics(code & 0xFF, gm)) return;
  dc->TextOut(r.left - gm.origin_x, r.top + gm.origin_y - tm.ascent, one_byte(code));
}

}  // namespace

void ceqn_draw::draw_glyph_fitted(qv::Canvas* dc, const myfont& font, const myrect& rect, uint32_t code) {
  if (!dc) return;
  draw_stretched(dc, output_font(font, 0), rect, code);
}

void ceqn_draw::draw_glyph_scaled(qv::Canvas* dc, const myfont& font, const myrect& rect, uint32_t code) {
  if (!dc) return;
  qv::LogFont lf = output_font(font, 0);
  lf.height = -h(rect);
  draw_stretched(dc, lf, rect, code);
}

namespace {

// A measured segment of a build.
struct segment {
  mychar g;
  int32_t hi = 0, lo = 0, ih = 0, iw = 0, lsb = 0, adv = 0, asc = 0;
};

segment measure_segment(ceqn* doc, const ceq* node, int32_t code) {
  segment s;
  const ceqn_symbol& sym = ceqn_table::get_symbol(code);
  s.g.face = doc->get_font_family(sym.slot >= 0 && sym.slot < kFontSlots ? sym.slot : 0);
  s.g.style = doc->get_style_bits(node) & 1;
  const float size = doc->get_view_font_size(node);
  if (size > 0) s.g.size = size;
  s.g.code = static_cast<uint16_t>(sym.glyph);
  s.g.measure(100);
  s.hi = s.g.box.bottom;
  s.lo = s.g.box.top;
  s.ih = s.hi - s.lo;
  s.iw = w(s.g.box);
  s.lsb = s.g.left_bearing;
  s.adv = s.g.advance;
  s.asc = s.g.ascent;
  return s;
}

struct bk_scope {
  explicit bk_scope(qv::Canvas* dc) : dc_(dc), old_(dc->SetBkMode(qv::TRANSPARENT)) {}
  ~bk_scope() { dc_->SetBkMode(old_); }
  qv::Canvas* dc_;
  int old_;
};

// The most extenders one run of a build draws. A delimiter that would take
// more (kilometres long, from settings no one would choose) is left with a
// gap instead of hanging the drawing with millions of glyphs.
constexpr int kMaxExtenders = 4096;

// Extenders from `pos` down to `end` overlapping by a point, then one more
// standing on `end`. The extenders stop once they reach `end`: past it the
// distance would grow again with every step.
void fill_vertical(ceqn_draw* d, qv::Canvas* dc, const segment& x_seg, int32_t x, int32_t pos, int32_t end,
                   float u) {
  for (int n = 0; n < kMaxExtenders && pos < end && x_seg.ih < end - pos; ++n) {
    d->draw_char(dc, x_seg.g, x, pos + x_seg.hi, x_seg.g.code);
    const int32_t next = trunc(pos + x_seg.hi - u);
    if (next <= pos) break;
    pos = next;
  }
  d->draw_char(dc, x_seg.g, x, end + x_seg.lo, x_seg.g.code);
}

void fill_horizontal(ceqn_draw* d, qv::Canvas* dc, const segment& x_seg, int32_t y, int32_t pos, int32_t end,
                     float u) {
  for (int n = 0; n < kMaxExtenders && pos < end && x_seg.iw < end - pos; ++n) {
    d->draw_char(dc, x_seg.g, pos - x_seg.lsb, y, x_seg.g.code);
    const int32_t next = trunc(pos + x_seg.adv - x_seg.lsb - u);
    if (next <= pos) break;
    pos = next;
  }
  d->draw_char(dc, x_seg.g, end - x_seg.lsb - x_seg.iw, y, x_seg.g.code);
}

// A tall sign built of glyphs: the top and bottom pieces at the node's
// ends, a brace's middle piece at its centre, and extenders between them.
void draw_vertical_build(ceqn_draw* d, qv::Canvas* dc, ceq* node, int32_t top, std::optional<int32_t> middle,
                         int32_t bottom, int32_t extender) {
  ceqn* doc = d->document();
  if (!dc || !node || !doc) return;
  const bool braced = middle.has_value();
  const segment t = measure_segment(doc, node, top);
  const segment m = braced ? measure_segment(doc, node, *middle) : segment{};
  const segment b = measure_segment(doc, node, bottom);
  const segment x = measure_segment(doc, node, extender);
  const myrect& n = node->box;
  const int32_t hh = h(n);
  const int32_t left = n.left - std::min(braced ? m.lsb : t.lsb, b.lsb);
  const float u = doc->scale_to_view(1.0f);
  bk_scope bk(dc);
  d->draw_char(dc, t.g, left, n.top + t.hi, t.g.code);
  if (braced) d->draw_char(dc, m.g, left, n.top + round((m.ih + hh) * 0.5) + m.lo, m.g.code);
  d->draw_char(dc, b.g, left, n.bottom + b.lo, b.g.code);
  const int32_t from = trunc(n.top + t.hi - u), to = trunc(n.bottom - b.ih + u);
  if (!braced) {
    fill_vertical(d, dc, x, left, from, to, u);
    return;
  }
  fill_vertical(d, dc, x, left, from, trunc(n.top + (hh - m.ih) / 2 + u), u);
  fill_vertical(d, dc, x, left, trunc(n.top + (hh + m.ih) / 2 - u), to, u);
}

// A wide sign built the same way: the left and right pieces at the node's
// ends on its baseline, a brace's middle piece at its centre.
void draw_horizontal_build(ceqn_draw* d, qv::Canvas* dc, ceq* node, int32_t left, std::optional<int32_t> middle,
                           int32_t right, int32_t extender) {
  ceqn* doc = d->document();
  if (!dc || !node || !doc) return;
  const bool braced = middle.has_value();
  const segment l = measure_segment(doc, node, left);
  const segment m = braced ? measure_segment(doc, node, *middle) : segment{};
  const segment r = measure_segment(doc, node, right);
  const segment x = measure_segment(doc, node, extender);
  const myrect& n = node->box;
  const int32_t y = n.top + node->baseline;
  const float u = doc->scale_to_view(1.0f);
  const int32_t mid_x = n.left + w(n) / 2 - m.iw / 2 - m.lsb;
  bk_scope bk(dc);
  d->draw_char(dc, l.g, n.left - l.lsb, y, l.g.code);
  d->draw_char(dc, r.g, n.right - r.lsb - r.iw, y, r.g.code);
  const int32_t from = trunc(n.left + l.adv - l.lsb - u), to = trunc(n.right - r.lsb - r.iw + u);
  if (!braced) {
    fill_horizontal(d, dc, x, y, from, to, u);
    return;
  }
  d->draw_char(dc, m.g, mid_x, y, m.g.code);
  fill_horizontal(d, dc, x, y, from, trunc(mid_x + u), u);
  fill_horizontal(d, dc, x, y, trunc(mid_x + m.adv - u), to, u);
}

}  // namespace

void ceqn_draw::draw_vertical_extensible(qv::Canvas* dc, ceq* node, int32_t top, int32_t extender, int32_t bottom) {
  draw_vertical_build(this, dc, node, top, std::nullopt, bottom, extender);
}

void ceqn_draw::draw_vertical_brace(qv::Canvas* dc, ceq* node, int32_t top, int32_t middle, int32_t bottom,
                                    int32_t extender) {
  draw_vertical_build(this, dc, node, top, middle, bottom, extender);
}

void ceqn_draw::draw_horizontal_extensible(qv::Canvas* dc, ceq* node, int32_t left, int32_t extender,
                                           int32_t right) {
  draw_horizontal_build(this, dc, node, left, std::nullopt, right, extender);
}

void ceqn_draw::draw_horizontal_brace(qv::Canvas* dc, ceq* node, int32_t left, int32_t middle, int32_t right,
                                      int32_t extender) {
  draw_horizontal_build(this, dc, node, left, middle, right, extender);
}
