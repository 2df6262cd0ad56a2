// The stretchy symbols drawn with glyphs of the math fonts: fences, over
// and under braces, brackets and parentheses, the wide tilde and hat,
// integral signs and division signs. The layout has chosen for each node
// either one size variant of the symbol's glyph, fitted to the symbol's
// box, or an extensible build (end glyphs at the ends of the box, an
// extender repeated between them, a middle piece for braces); the writers
// follow that choice.
//
// Where the writers differ on purpose: EPS scales a fitted glyph to fill
// its box, SVG places it at its natural size at the same origin; EPS sets
// one font per build and repeats an extender while the band is at least
// its ink high, SVG names the face in every glyph and repeats only while
// the band is higher; the EPS four-glyph vertical brace steps by the
// extender's ink height less 2 and picks its upper band's end by the face
// name, SVG steps by its ink top less 1, sets the middle a unit lower and
// always takes the first form; the SVG horizontal ends sit a unit inside
// the box.
#include "core/ceq.h"
#include "core/ceqinfo.h"
#include "core/ceqn.h"
#include "core/myfont.h"
#include "core/symbol_codes.h"
#include "core/tables.h"
#include "export/drawwalk.h"
#include "export/eps.h"
#include "export/numtext.h"
#include "export/psnames.h"
#include "export/shapes.h"
#include "export/svgcontext.h"
#include "layout/layoututil.h"
#include "layout/symbols/families.h"

#include <algorithm>

namespace qv::vec {

namespace {

using qv::lay::trunc;

// Builds whose extender would need more pieces than this are cut short: no
// drawn symbol comes near it, and a hostile box must not make the output
// grow without bound.
constexpr int kMaxRepeats = 4096;

struct Metrics {
  int32_t up = 0, low = 0, h = 0, w = 0, lsb = 0, adv = 0, asc = 0;
  uint16_t code = 0;
};

Metrics measure(const std::string& face, int32_t style, float size, uint16_t code, float scale) {
  mychar g;
  g.face = face.c_str();
  g.style = style;
  if (size > 0) g.size = size;
  g.code = code;
  g.measure(scale);
  Metrics m;
  m.up = g.box.bottom;
  m.low = g.box.top;
  m.h = m.up - m.low;
  m.w = g.box.right - g.box.left;
  m.lsb = g.left_bearing;
  m.adv = g.advance;
  m.asc = g.ascent;
  m.code = code;
  return m;
}

// How far above its baseline a piece's band ends: the font's ascent, for
// pieces drawn up to it; the ink's top for pieces that stop below it, so
// that the extenders meet them.
int32_t reach(const Metrics& m) { return std::min(m.asc, m.up); }

std::string slot_face(ceqn* doc, int32_t slot) {
  if (slot < 0 || slot >= kFontSlots) slot = 0;
  return doc->get_font_family(slot).c_str();
}

std::string symbol_face(ceqn* doc, int32_t symbol) { return slot_face(doc, ceqn_table::get_symbol(symbol).slot); }
uint16_t symbol_glyph(int32_t symbol) { return static_cast<uint16_t>(ceqn_table::get_symbol(symbol).glyph); }

// The font size of a stretchy symbol in whole points, as the fitted glyphs
// take it.
float whole_points(ceqn* doc, const ceq* node) {
  return static_cast<float>(static_cast<int16_t>(trunc(doc->get_font_size(node))));
}

struct Build {
  Build(ceqn* doc, const ceq* node, int32_t face_symbol) : doc_(doc) {
    out.size = trunc(doc->get_view_font_size(node));
    out.bold = doc->get_style_bits(node) & kBitsBold;
    out.face = symbol_face(doc, face_symbol);
    P = doc->scale_to_view(1.0f);
  }
  Metrics m(int32_t symbol) const { return measure(out.face, out.bold, static_cast<float>(out.size), symbol_glyph(symbol), 100); }
  void put(const Metrics& g, int64_t x, int64_t y) {
    out.glyphs.push_back({g.code, qv::lay::clamp_length(x), qv::lay::clamp_length(y)});
  }
  // Extenders down a band: one at the band's top while it fits (`strict`:
  // while the band is higher than the extender), then one on its bottom.
  void fill_vertical(const Metrics& x, int32_t pen, int32_t top, int32_t bottom, bool strict, int32_t step) {
    for (int n = 0; n < kMaxRepeats && step > 0; ++n) {
      const int64_t room = int64_t(bottom) - top;
      if (strict ? !(x.h < room) : !(x.h <= room)) break;
      put(x, pen, int64_t(top) + x.up);
      top = qv::lay::clamp_length(int64_t(top) + step);
    }
    put(x, pen, int64_t(bottom) + x.low);
  }
  void fill_horizontal(const Metrics& x, int32_t y, int32_t left, int32_t right, bool strict) {
    const int32_t step = x.adv - x.lsb - 1;
    for (int n = 0; n < kMaxRepeats && step > 0; ++n) {
      const int64_t room = int64_t(right) - left;
      if (strict ? !(x.w < room) : !(x.w <= room)) break;
      put(x, int64_t(left) - x.lsb, y);
      left = qv::lay::clamp_length(int64_t(left) + step);
    }
    put(x, int64_t(right) - x.lsb - x.w, y);
  }
  ceqn* doc_;
  GlyphBuild out;
  float P = 1;
};

}  // namespace

// ---------------------------------------------------------------------------
// Geometry.

FittedGlyph fitted_glyph(const myrect& rect, const std::string& face, int32_t style, float size, uint32_t code) {
  const Metrics g = measure(face, style, size, static_cast<uint16_t>(code & 0xFF), 3200);
  auto at_least_1 = [](int32_t v) { return v < 2 ? 1.0 : double(v); };
  const double hr = at_least_1(rect.height()), wr = at_least_1(rect.width());
  const double hg = at_least_1(g.h), wg = at_least_1(g.w);
  FittedGlyph f;
  f.size = size > 0 ? size : 0;
  f.sx = wr / wg;
  f.sy = hr / hg;
  // The scaled ink starts on the rectangle's left edge and spans its
  // height, one unit down.
  f.x = rect.left - g.lsb * f.sx;
  f.y = rect.bottom + 1 + g.low * f.sy;
  f.code = static_cast<uint8_t>(code & 0xFF);
  return f;
}

GlyphBuild vertical_build(ceqn* doc, const ceq* node, const myrect& box, int32_t top, int32_t extender,
                          int32_t bottom, Writer writer) {
  Build b(doc, node, extender);
  const Metrics T = b.m(top), X = b.m(extender), B = b.m(bottom);
  const int32_t x = qv::lay::clamp_length(int64_t(box.left) - std::min(T.lsb, B.lsb));
  b.put(T, x, int64_t(box.top) + T.up + 1);
  b.put(B, x, int64_t(box.bottom) + B.low - 1);
  const int32_t band_top = trunc(box.top + T.up - b.P);
  const int32_t band_bottom =
      X.code == B.code ? trunc(box.bottom - B.h + b.P) : trunc(box.bottom + B.low - reach(B) + b.P);
  b.fill_vertical(X, x, band_top, band_bottom, writer == Writer::Svg, X.up - 1);
  return b.out;
}

GlyphBuild vertical_brace_build(ceqn* doc, const ceq* node, const myrect& box, int32_t top, int32_t middle,
                                int32_t bottom, int32_t extender, Writer writer) {
  Build b(doc, node, middle);
  const Metrics T = b.m(top), M = b.m(middle), B = b.m(bottom), X = b.m(extender);
  const bool svg = writer == Writer::Svg;
  const int32_t H = box.height();
  const int32_t x = qv::lay::clamp_length(int64_t(box.left) - std::min({T.lsb, M.lsb, B.lsb}));
  b.put(T, x, int64_t(box.top) + T.up + 1);
  b.put(M, x, int64_t(box.top) + M.low + (int64_t(H) + M.h) / 2 + (svg ? 1 : 0));
  b.put(B, x, int64_t(box.bottom) + B.low - 1);
  const bool face_2 = !b.out.face.empty() && b.out.face.back() == '2';
  const int32_t half_gap = (H - M.h) / 2;
  const int32_t upper_top = trunc(box.top + T.up - b.P);
  const int32_t upper_bottom = svg || face_2 ? trunc(double(box.top) + half_gap + M.low + b.P)
                                             : trunc(double(box.top) + half_gap + M.up - reach(M) + b.P);
  const int32_t lower_top = trunc(box.top + (H - M.h) * 0.5 + M.h - b.P);
  const int32_t lower_bottom = trunc(box.bottom + B.low - reach(B) + b.P);
  const int32_t step = svg ? X.up - 1 : X.h - 2;
  b.fill_vertical(X, x, upper_top, upper_bottom, svg, step);
  b.fill_vertical(X, x, lower_top, lower_bottom, svg, step);
  return b.out;
}

GlyphBuild horizontal_build(ceqn* doc, const ceq* node, const myrect& box, int32_t left, int32_t extender,
                            int32_t right, Writer writer) {
  Build b(doc, node, extender);
  const Metrics A = b.m(left), X = b.m(extender), C = b.m(right);
  const int32_t inset = writer == Writer::Svg ? 1 : 0;
  const int32_t y = qv::lay::clamp_length(int64_t(box.top) + node->baseline);
  b.put(A, int64_t(box.left) - A.lsb + inset, y);
  b.put(C, int64_t(box.right) - C.lsb - C.w - inset, y);
  b.fill_horizontal(X, y, trunc(box.left + A.adv - A.lsb - b.P), trunc(box.right - C.lsb - C.w + b.P),
                    writer == Writer::Svg);
  return b.out;
}

GlyphBuild horizontal_brace_build(ceqn* doc, const ceq* node, const myrect& box, int32_t left, int32_t middle,
                                  int32_t right, int32_t extender, Writer writer) {
  Build b(doc, node, middle);
  const Metrics A = b.m(left), M = b.m(middle), C = b.m(right), X = b.m(extender);
  const int32_t inset = writer == Writer::Svg ? 1 : 0;
  const int32_t y = qv::lay::clamp_length(int64_t(box.top) + node->baseline);
  const int32_t m = qv::lay::clamp_length(int64_t(box.left) + box.width() / 2 - M.w / 2 - M.lsb);
  b.put(A, int64_t(box.left) - A.lsb + inset, y);
  b.put(M, m, y);
  b.put(C, int64_t(box.right) - C.lsb - C.w - inset, y);
  const bool strict = writer == Writer::Svg;
  b.fill_horizontal(X, y, trunc(box.left + A.adv - A.lsb - b.P), trunc(m + b.P), strict);
  b.fill_horizontal(X, y, trunc(m + M.adv - b.P), trunc(box.right - C.lsb - C.w + b.P), strict);
  return b.out;
}

// ---------------------------------------------------------------------------
// Emitters of fitted glyphs and builds.

void DrawEpsFittedGlyph(ceqn* doc, std::string& body, const myrect& rect, const std::string& face, int32_t style,
                        float size, uint32_t code) {
  const FittedGlyph f = fitted_glyph(rect, face, style, size, code);
  std::string name;
  bool fake_bold = false;
  if (!GetPostScriptFontName(face, style, name, &fake_bold)) {
    name.clear();
    for (char c : face)
      if (c != ' ') name += c;
    fake_bold = style != 0;
  }
  const double v[3] = {f.size, f.sx * 1000, f.sy * 1000};
  append_f3_list(body, v, 3);
  body += " /";
  body += name;
  body += " ZUZ0vsf\r";
  UseEpsProc(kProcFont);
  if (fake_bold) SetEpsBoldShift(doc, static_cast<float>(f.size));
  WriteEpsCharCode(body, f.x, f.y, f.code, fake_bold);
}

void DrawSvgFittedGlyph(csvg_writer& w, CMlXMLDocument& xml, CMlXMLElement& parent, const myrect& rect,
                        const std::string& face, int32_t style, float size, uint32_t code, int32_t color_id) {
  const FittedGlyph f = fitted_glyph(rect, face, style, size, code);
  // Stretched as the EPS text stretches it, so that the glyph fills its
  // rectangle in every viewer.
  w.WriteSvgGlyphText(xml, parent, pt(f.x), pt(f.y), f.code, face,
                      static_cast<float>(f.size), style, color_id, f.sx, f.sy);
}

namespace {

void emit_eps_build(ceqn* doc, std::string& body, const GlyphBuild& b) {
  std::string name;
  bool fake_bold = false;
  if (!GetPostScriptFontName(b.face, b.bold, name, &fake_bold)) {
    name.clear();
    for (char c : b.face)
      if (c != ' ') name += c;
    fake_bold = b.bold != 0;
  }
  if (name.size() > 255) name.resize(255);
  append_f3(body, pt(b.size));
  body += " /";
  body += name;
  body += " ZUZ0sf\r";
  UseEpsProc(kProcFont);
  if (fake_bold) SetEpsBoldShift(doc, static_cast<float>(pt(b.size)));
  for (const PlacedGlyph& g : b.glyphs) WriteEpsCharCode(body, g.x, g.y, g.code, fake_bold);
}

void emit_svg_build(csvg_writer& w, CMlXMLDocument& xml, CMlXMLElement& parent, const GlyphBuild& b,
                    int32_t color_id) {
  for (const PlacedGlyph& g : b.glyphs)
    w.WriteSvgGlyphTextAt(xml, parent, g.x, g.y, g.code, b.face, static_cast<float>(pt(b.size)), color_id);
}

// The symbols of a glyph-built fence or horizontal symbol: the sized glyph
// (size variants follow it) and the pieces of its build.
struct GlyphSymbol {
  int32_t id, glyph, top, middle, bottom, extender;
};

// Vertical fences; floors use the extender as their top piece, ceilings
// as their bottom piece.
constexpr GlyphSymbol kFences[] = {
    {kVariableLparen, 282, 369, 0, 367, 368},       {kVariableRparen, 410, 372, 0, 370, 371},
    {kVariableLbracket, 244, 121, 0, 119, 120},     {kVariableRbracket, 395, 124, 0, 122, 123},
    {kVariableLbrace, 243, 114, 113, 111, 112},     {kVariableRbrace, 394, 118, 117, 115, 116},
    {kVariableLfloor, 266, 120, 0, 119, 120},       {kVariableRfloor, 397, 123, 0, 122, 123},
    {kVariableLceil, 245, 121, 0, 120, 120},        {kVariableRceil, 396, 124, 0, 123, 123},
    {kVariableLbbracket, 242, 75, 0, 73, 74},       {kVariableRbbracket, 393, 78, 0, 76, 77},
    {kVariableLopenbracket, 531, 534, 0, 532, 533}, {kVariableRopenbracket, 535, 538, 0, 536, 537},
};

// Horizontal symbols: the left end is the top piece, the right end the
// bottom piece; the tilde and hat have no build.
constexpr GlyphSymbol kHorizontals[] = {
    {kVariableOverbrace, 353, 357, 356, 354, 355},    {kVariableUnderbrace, 478, 482, 481, 479, 480},
    {kVariableOverbracket, 358, 361, 0, 359, 360},    {kVariableUnderbracket, 483, 486, 0, 484, 485},
    {kVariableOverparen, 362, 365, 0, 363, 364},      {kVariableUnderparen, 487, 490, 0, 488, 489},
    {kVariableOvertilde, 524, 0, 0, 0, 0},            {kVariableOverhat, 642, 0, 0, 0, 0},
};

template <size_t N>
const GlyphSymbol* find_symbol(const GlyphSymbol (&table)[N], int32_t id) {
  for (const GlyphSymbol& s : table)
    if (s.id == id) return &s;
  return nullptr;
}

struct Fitted {
  std::string face;
  int32_t style = 0;
  float size = 0;
  uint32_t code = 0;
};

Fitted sized_glyph(ceqn* doc, const ceq* node, int32_t glyph_symbol) {
  const cinfo_stretch* st = node_info<cinfo_stretch>(node);
  Fitted f;
  f.face = symbol_face(doc, glyph_symbol);
  f.style = doc->get_style_bits(node);
  f.size = whole_points(doc, node);
  f.code = static_cast<uint32_t>(symbol_glyph(glyph_symbol) + (st ? st->glyph_offset : 0));
  return f;
}

bool uses_glyph(const ceq* node) {
  const cinfo_stretch* st = node_info<cinfo_stretch>(node);
  return st && st->use_glyph;
}

// The drawing of one glyph-built item, for either writer.
template <class FittedFn, class BuildFn>
void glyph_symbol_item(ceqn* doc, epsf_t* it, bool vertical, FittedFn fitted, BuildFn build, Writer writer) {
  const ceq* n = it->node;
  const GlyphSymbol* s = vertical ? find_symbol(kFences, n->id) : find_symbol(kHorizontals, n->id);
  if (!s) return;
  const bool always_glyph = s->extender == 0;
  if (always_glyph || uses_glyph(n)) {
    fitted(it->rect, sized_glyph(doc, n, s->glyph));
    return;
  }
  if (vertical) {
    build(s->middle ? vertical_brace_build(doc, n, it->rect, s->top, s->middle, s->bottom, s->extender, writer)
                    : vertical_build(doc, n, it->rect, s->top, s->extender, s->bottom, writer));
  } else {
    build(s->middle ? horizontal_brace_build(doc, n, it->rect, s->top, s->middle, s->bottom, s->extender, writer)
                    : horizontal_build(doc, n, it->rect, s->top, s->extender, s->bottom, writer));
  }
}

void eps_glyph_symbol(ceqn* doc, std::string& body, epsf_t* item, bool vertical) {
  for (epsf_t* it = item; it && it->node; it = it->next)
    glyph_symbol_item(
        doc, it, vertical,
        [&](const myrect& r, const Fitted& f) { DrawEpsFittedGlyph(doc, body, r, f.face, f.style, f.size, f.code); },
        [&](const GlyphBuild& b) { emit_eps_build(doc, body, b); }, Writer::Eps);
}

void svg_glyph_symbol(csvg_writer& w, CMlXMLDocument& xml, CMlXMLElement& parent, ceqn* doc, epsf_t* item,
                      bool vertical) {
  for (epsf_t* it = item; it && it->node; it = it->next) {
    const int32_t color = it->node->color;
    glyph_symbol_item(
        doc, it, vertical,
        [&](const myrect& r, const Fitted& f) {
          DrawSvgFittedGlyph(w, xml, parent, r, f.face, f.style, f.size, f.code, color);
        },
        [&](const GlyphBuild& b) { emit_svg_build(w, xml, parent, b, color); }, Writer::Svg);
  }
}

}  // namespace

void DrawEpsFence(ceqn* doc, std::string& body, epsf_t* item) { eps_glyph_symbol(doc, body, item, true); }
void DrawSvgFence(csvg_writer& w, CMlXMLDocument& xml, CMlXMLElement& parent, ceqn* doc, epsf_t* item) {
  svg_glyph_symbol(w, xml, parent, doc, item, true);
}
void DrawEpsHorizontal(ceqn* doc, std::string& body, epsf_t* item) { eps_glyph_symbol(doc, body, item, false); }
void DrawSvgHorizontal(csvg_writer& w, CMlXMLDocument& xml, CMlXMLElement& parent, ceqn* doc, epsf_t* item) {
  svg_glyph_symbol(w, xml, parent, doc, item, false);
}

// ---------------------------------------------------------------------------
// Integral signs: one node, one to several signs side by side, each a
// fitted glyph of the document's own integral style or a three-piece build;
// the contour forms first draw an oval or a circular-arrow glyph around them.

namespace {

struct IntegralSigns {
  int32_t count = 1;     // signs drawn
  int32_t stored = 0;    // the count as stored (0 or 1: one sign)
  int32_t step = 0;      // from one sign to the next
  int32_t advance = 0;   // the width of a build's column
  int32_t ink = 0;       // one sign's ink width
};

IntegralSigns integral_signs(const ceq* n) {
  IntegralSigns s;
  s.stored = std::clamp(n->code, 0, cinfo_largeop::kMaxDrawnSigns);
  s.count = std::max(1, s.stored);
  s.step = qv::sym::stretchy_integral_step(n);
  s.advance = n->glyph->advance;
  s.ink = n->glyph->box.right - n->glyph->box.left;
  return s;
}

// The box of the contour around the signs, centred on the item; shifted by
// 7 % of its width for the circular arrows (left for the right-turning one).
myrect contour_box(ceqn* doc, const epsf_t* it, const IntegralSigns& s, int side) {
  const int32_t c = static_cast<int16_t>(doc->integral_circle_width(it->node));
  myrect e(0, 0, qv::lay::clamp_length(int64_t(s.stored - 1) * s.step + c), c);
  const int32_t cx = (it->rect.left + it->rect.right) / 2 - e.right / 2;
  const int32_t dx = side ? trunc(cx + side * 0.07 * e.width()) : cx;
  e.offset(dx, (it->rect.top + it->rect.bottom) / 2 - e.bottom / 2);
  return e;
}

template <class FittedFn, class BuildFn>
void draw_signs(ceqn* doc, epsf_t* it, const IntegralSigns& s, FittedFn fitted, BuildFn build, Writer writer) {
  const ceq* n = it->node;
  if (uses_glyph(n)) {
    const ceqn_symbol& xint = doc->get_integral_symbol(kSymXint);
    const cinfo_stretch* st = node_info<cinfo_stretch>(n);
    Fitted f;
    f.face = slot_face(doc, xint.slot);
    f.code = static_cast<uint32_t>(xint.glyph + (st ? st->glyph_offset : 0));
    f.size = whole_points(doc, n);
    myrect r(it->rect.left, it->rect.top, qv::lay::clamp_length(int64_t(it->rect.left) + s.ink - 1), it->rect.bottom);
    for (int32_t i = 0; i < s.count; ++i) {
      if (i) {
        r.left = qv::lay::clamp_length(int64_t(r.left) + s.step);
        r.right = qv::lay::clamp_length(int64_t(r.left) + s.ink - 1);
      }
      fitted(r, f);
    }
    return;
  }
  myrect column(it->rect.left, it->rect.top, qv::lay::clamp_length(int64_t(it->rect.left) + s.advance - 1),
                it->rect.bottom);
  for (int32_t i = 0; i < s.count; ++i) {
    if (i) {
      column.left = qv::lay::clamp_length(int64_t(column.left) + s.step);
      column.right = qv::lay::clamp_length(int64_t(column.left) + s.advance - 1);
    }
    build(vertical_build(doc, n, column, kSymIntegralTop, kSymIntegralExtender, kSymIntegralBottom, writer));
  }
}

int arrow_side(int32_t id) { return id == kVariableOintArrowR ? -1 : 1; }
int32_t arrow_symbol(int32_t id) {
  return id == kVariableOintArrowR ? kSymCircleArrowRightCenter : kSymCircleArrowLeftCenter;
}

}  // namespace

void DrawEpsIntegralSign(ceqn* doc, std::string& body, epsf_t* item) {
  for (epsf_t* it = item; it && it->node; it = it->next) {
    const ceq* n = it->node;
    const IntegralSigns s = integral_signs(n);
    if (n->id == kVariableOintegral) {
      const myrect e = contour_box(doc, it, s, 0);
      const double lw = circle_line_width(doc, n);
      const double v[5] = {pt(e.width() * 0.5), pt(e.height() * 0.5), pt((double(e.left) + e.right) * 0.5),
                           pt((double(e.top) + e.bottom) * 0.5), pt(lw)};
      append_f3_list(body, v, 5);
      body += " ZUZ0ellipse\r";
      UseEpsProc(kProcEllipse);
    } else if (n->id == kVariableOintArrowR || n->id == kVariableOintArrowL) {
      const int32_t sym = arrow_symbol(n->id);
      DrawEpsFittedGlyph(doc, body, contour_box(doc, it, s, arrow_side(n->id)), symbol_face(doc, sym), 0,
                         whole_points(doc, n), symbol_glyph(sym));
      SetEpsFont(doc, body, n);
    }
    draw_signs(
        doc, it, s,
        [&](const myrect& r, const Fitted& f) { DrawEpsFittedGlyph(doc, body, r, f.face, 0, f.size, f.code); },
        [&](const GlyphBuild& b) { emit_eps_build(doc, body, b); }, Writer::Eps);
  }
}

void DrawSvgIntegralSign(csvg_writer& w, CMlXMLDocument& xml, CMlXMLElement& parent, ceqn* doc, epsf_t* item) {
  for (epsf_t* it = item; it && it->node; it = it->next) {
    const ceq* n = it->node;
    const IntegralSigns s = integral_signs(n);
    if (n->id == kVariableOintegral) {
      const myrect e = contour_box(doc, it, s, 0);
      const double lw = circle_line_width(doc, n);
      CMlXMLElement el = w.AppendElement(xml, parent, "ellipse");
      el.SetAttribute("cx", csvg_writer::SvgNumberText(pt((double(e.left) + e.right) * 0.5)));
      el.SetAttribute("cy", csvg_writer::SvgNumberText(pt((double(e.top) + e.bottom) * 0.5)));
      el.SetAttribute("rx", csvg_writer::SvgNumberText(pt(e.width() * 0.5)));
      el.SetAttribute("ry", csvg_writer::SvgNumberText(pt(e.height() * 0.5)));
      el.SetAttribute("stroke-width", csvg_writer::SvgNumberText(pt(lw)));
      el.SetAttribute("stroke", w.SvgColorText(n->color));
      el.SetAttribute("fill", "none");
    } else if (n->id == kVariableOintArrowR || n->id == kVariableOintArrowL) {
      const int32_t sym = arrow_symbol(n->id);
      DrawSvgFittedGlyph(w, xml, parent, contour_box(doc, it, s, arrow_side(n->id)), symbol_face(doc, sym), 0,
                         whole_points(doc, n), symbol_glyph(sym), n->color);
    }
    draw_signs(
        doc, it, s,
        [&](const myrect& r, const Fitted& f) {
          DrawSvgFittedGlyph(w, xml, parent, r, f.face, 0, f.size, f.code, n->color);
        },
        [&](const GlyphBuild& b) { emit_svg_build(w, xml, parent, b, n->color); }, Writer::Svg);
  }
}

// ---------------------------------------------------------------------------
// Division signs: a rule along the dividend with a right parenthesis
// hanging from its left end; the rule on top for the division, at the
// bottom for the reversed division.

namespace {

struct DivisionShape {
  myrect rule;
  myrect paren;
};

DivisionShape division_shape(ceqn* doc, const epsf_t* it, const std::string& face, uint16_t glyph) {
  const ceq* n = it->node;
  const int64_t t = static_cast<uint32_t>(n->code);
  const myrect& r = it->rect;
  const bool reversed = n->id == kVariableRdivision;
  DivisionShape d;
  d.rule = reversed ? myrect(r.left, qv::lay::clamp_length(r.bottom - t), r.right, r.bottom)
                    : myrect(r.left, r.top, r.right, qv::lay::clamp_length(r.top + t));
  const Metrics g = measure(face, 0, doc->get_font_size(n), glyph, 3200);
  if (reversed) {
    const int32_t left = r.left - 6;
    d.paren = myrect(left, r.top, qv::lay::clamp_length(int64_t(left) + g.w - 1), qv::lay::clamp_length(r.bottom + 4 - t));
  } else {
    const int32_t left = r.left - 7;
    d.paren = myrect(left, qv::lay::clamp_length(r.top + t - 4), qv::lay::clamp_length(int64_t(left) + g.w - 1), r.bottom);
  }
  return d;
}

}  // namespace

void DrawEpsDivision(ceqn* doc, std::string& body, epsf_t* item) {
  const std::string face = symbol_face(doc, kSymRparen);
  const uint16_t glyph = symbol_glyph(kSymRparen);
  for (epsf_t* it = item; it && it->node; it = it->next) {
    const DivisionShape d = division_shape(doc, it, face, glyph);
    eps_bar(body, d.rule.left, d.rule.top, d.rule.right, d.rule.bottom);
    DrawEpsFittedGlyph(doc, body, d.paren, face, 0, whole_points(doc, it->node), glyph);
  }
}

void DrawSvgDivision(csvg_writer& w, CMlXMLDocument& xml, CMlXMLElement& parent, ceqn* doc, epsf_t* item) {
  const std::string face = symbol_face(doc, kSymRparen);
  const uint16_t glyph = symbol_glyph(kSymRparen);
  for (epsf_t* it = item; it && it->node; it = it->next) {
    const DivisionShape d = division_shape(doc, it, face, glyph);
    svg_bar(w, xml, parent, d.rule.left, d.rule.top, d.rule.right, d.rule.bottom, it->node->color);
    w.WriteSvgStretchedGlyph(xml, parent, d.paren, face, 0, whole_points(doc, it->node), static_cast<uint8_t>(glyph),
                             it->node->color);
  }
}

}  // namespace qv::vec
