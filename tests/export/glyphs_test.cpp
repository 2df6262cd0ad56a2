// The glyph-built stretchy symbols in both writers: fitted glyphs, the
// vertical and horizontal builds, integral signs and division signs, with
// the bundled fonts' real metrics (expected positions are derived from the
// measured glyphs by the rules, not read back from the output).
#include "export_helpers.h"

#include "core/ceqinfo.h"
#include "core/myfont.h"
#include "core/symbol_codes.h"
#include "core/tables.h"
#include "core/spacings.h"
#include "export/numtext.h"
#include "platform/numfmt.h"

#include <regex>

using namespace qv::vec;

namespace {

struct Glyph {
  int32_t up, low, h, w, lsb, adv;
};

// A symbol's glyph as the builds measure it: the face of its slot, at a
// size in layout units, scale 100.
Glyph measured(ceqn& doc, int32_t symbol, float size, float scale = 100) {
  const ceqn_symbol& s = ceqn_table::get_symbol(symbol);
  mychar g;
  g.face = doc.get_font_family(s.slot);
  g.size = size;
  g.code = static_cast<uint16_t>(s.glyph);
  g.measure(scale);
  return {g.box.bottom, g.box.top, g.box.bottom - g.box.top, g.box.right - g.box.left, g.left_bearing, g.advance};
}

std::string octal(int32_t symbol) { return qv::format("(\\%o)", ceqn_table::get_symbol(symbol).glyph); }

struct Glyphs : ::testing::Test {
  void SetUp() override {
    s.doc->view_rate = 3200;
    s.doc->get_spacing(kBoundingOverprintBlackLimit) = cunit(kUnitPercent, 0);
  }
  ceq* symbol(int32_t id, bool use_glyph, int32_t offset = 0) {
    ceq* n = s.node(kNodeVariable, id);
    auto* st = new cinfo_stretch;
    st->use_glyph = use_glyph ? 1 : 0;
    st->glyph_offset = offset;
    n->info = st;
    return n;
  }
  static constexpr float kSize = 12 * 32;  // the full size in layout units
  et::Shapes s;
};

TEST_F(Glyphs, SizedFenceIsOneFittedGlyph) {
  for (int32_t offset : {0, 2}) {
    epsf_t it = s.item(symbol(kVariableLparen, true, offset), {1000, 2000, 1300, 4000});
    const std::string eps = s.eps(DrawEpsFence, it);
    const int32_t code = ceqn_table::get_symbol(kSymLparen).glyph + offset;
    EXPECT_TRUE(std::regex_match(eps, std::regex("12\\.000 [0-9.]+ [0-9.]+ /DEDevavuduF ZUZ0vsf\n\\(\\\\" +
                                                 qv::format("%o", code) + "\\) [-0-9.]+ [-0-9.]+ ZUZ0sh\n")))
        << eps;
    EXPECT_EQ(et::count(s.svg(DrawSvgFence, it), "<text"), 1);
  }
}

TEST_F(Glyphs, FittedGlyphFillsItsRectangle) {
  const myrect r(1000, 2000, 1300, 4000);
  const FittedGlyph f = fitted_glyph(r, "DEDevavuduF", 0, 12, ceqn_table::get_symbol(kSymLparen).glyph);
  mychar g;
  g.face = "DEDevavuduF";
  g.size = 12;
  g.code = static_cast<uint16_t>(ceqn_table::get_symbol(kSymLparen).glyph);
  g.measure(3200);
  // The scaled ink runs from the left edge and from one unit below the top
  // to one unit below the bottom.
  EXPECT_NEAR(f.x + g.left_bearing * f.sx, r.left, 1e-6);
  EXPECT_NEAR(f.y - g.box.bottom * f.sy, r.top + 1, 1e-6);
  EXPECT_NEAR(f.y - g.box.top * f.sy, r.bottom + 1, 1e-6);
  // Rectangles and inks of height 0 or 1 count as 1.
  EXPECT_DOUBLE_EQ(fitted_glyph(myrect(0, 0, 300, 0), "DEDevavuduF", 0, 12, 1).sy,
                   fitted_glyph(myrect(0, 0, 300, 1), "DEDevavuduF", 0, 12, 1).sy);
}

TEST_F(Glyphs, FloorsAndCeilingsUseTheExtenderAsAnEnd) {
  const Glyph ext = measured(*s.doc, 120, kSize), top = measured(*s.doc, 121, kSize);
  // The ceiling's bottom piece is the extender: its band ends the piece's
  // ink height above the box's bottom, plus a point.
  epsf_t ceil = s.item(symbol(kVariableLceil, false), {0, 0, 300, 3200});
  const std::string eps = s.eps(DrawEpsFence, ceil);
  const int32_t band_bottom = 3200 - ext.h + 32;
  EXPECT_NE(eps.find(" " + f3(pt(band_bottom + ext.low)) + " ZUZ0sh\n"), std::string::npos) << eps;
  EXPECT_EQ(eps.find(octal(121)), eps.find(" ZUZ0sf\n") + 8);  // the top piece first
  // The floor's top piece is the extender.
  epsf_t floor = s.item(symbol(kVariableLfloor, false), {0, 0, 300, 3200});
  const std::string f = s.eps(DrawEpsFence, floor);
  EXPECT_EQ(f.find(octal(120)), f.find(" ZUZ0sf\n") + 8);
  EXPECT_EQ(f.find(octal(121)), std::string::npos);
  (void)top;
}

TEST_F(Glyphs, RepetitionTestPerWriter) {
  const Glyph ext = measured(*s.doc, 120, kSize), top = measured(*s.doc, 121, kSize);
  // A ceiling whose band is exactly the extender's ink high: EPS repeats it
  // once and puts the last one; SVG puts only the last one.
  const int32_t band_top = top.up - 32;
  const int32_t bottom = band_top + ext.h + ext.h - 32;
  epsf_t it = s.item(symbol(kVariableLceil, false), {0, 0, 300, bottom});
  EXPECT_EQ(et::count(s.eps(DrawEpsFence, it), octal(120)), 1 + 2);  // the bottom piece and two extenders
  const std::string svg = s.svg(DrawSvgFence, it);
  EXPECT_EQ(et::count(svg, "<text"), 3);  // top, bottom, one extender
  // A band lower than the ink: only the last extender, in both.
  epsf_t low = s.item(symbol(kVariableLceil, false), {0, 0, 300, bottom - 1});
  EXPECT_EQ(et::count(s.eps(DrawEpsFence, low), octal(120)), 2);
}

TEST_F(Glyphs, BraceMiddlePerWriterAndBoldBuilds) {
  const Glyph mid = measured(*s.doc, 113, kSize);
  epsf_t it = s.item(symbol(kVariableLbrace, false), {0, 0, 400, 6400});
  const std::string eps = s.eps(DrawEpsFence, it);
  const int32_t y = 0 + mid.low + (6400 + mid.h) / 2;
  EXPECT_NE(eps.find(octal(113) + " "), std::string::npos);
  EXPECT_NE(eps.find(" " + f3(pt(y)) + " ZUZ0sh\n"), std::string::npos) << eps;
  // SVG: one unit lower.
  EXPECT_NE(s.svg(DrawSvgFence, it).find("y=\"" + csvg_writer::SvgNumberText((y + 1) / 32.0f) + "\""),
            std::string::npos);
  // A bold build: no bold face of the build font exists, so the regular one
  // is drawn twice, shifted; SVG glyphs carry no bold attribute.
  it.node->glyph->style = kBitsBold;
  const std::string bold = s.eps(DrawEpsFence, it);
  EXPECT_NE(bold.find("/DEDevavudu2 ZUZ0sf\n"), std::string::npos) << bold;
  EXPECT_EQ(et::count(bold, " ZUZ0sh\n"), 0);
  EXPECT_GT(et::count(bold, " ZUZ0bsh\n"), 3);
  EXPECT_EQ(s.svg(DrawSvgFence, it).find("font-weight"), std::string::npos);
  // A sized glyph keeps the node's style bits in SVG.
  epsf_t sized = s.item(symbol(kVariableLbrace, true), {0, 0, 400, 6400});
  sized.node->glyph->style = kBitsBold;
  EXPECT_NE(s.svg(DrawSvgFence, sized).find("font-weight=\"bold\""), std::string::npos);
}

TEST_F(Glyphs, HorizontalSymbols) {
  // A sized over brace, and a tilde whatever its flag: one fitted glyph.
  for (int32_t id : {kVariableOverbrace, kVariableOvertilde}) {
    epsf_t it = s.item(symbol(id, id == kVariableOverbrace), {0, 0, 6400, 300});
    EXPECT_EQ(et::count(s.eps(DrawEpsHorizontal, it), "ZUZ0vsf"), 1) << id;
  }
  // A built brace: its middle piece's ink centred.
  ceq* n = symbol(kVariableOverbrace, false);
  n->baseline = 200;
  epsf_t it = s.item(n, {1000, 0, 7400, 300});
  const Glyph mid = measured(*s.doc, 356, kSize), left = measured(*s.doc, 357, kSize);
  const int32_t m = 1000 + 6400 / 2 - mid.w / 2 - mid.lsb;
  const std::string eps = s.eps(DrawEpsHorizontal, it);
  EXPECT_NE(eps.find(octal(356) + " " + f3(pt(m)) + " " + f3(pt(200)) + " ZUZ0sh"), std::string::npos) << eps;
  // The ends sit on the box's edges in EPS, a unit inside in SVG.
  EXPECT_NE(eps.find(octal(357) + " " + f3(pt(1000 - left.lsb)) + " "), std::string::npos);
  EXPECT_NE(s.svg(DrawSvgHorizontal, it).find("x=\"" + csvg_writer::SvgNumberText((1000 - left.lsb + 1) / 32.0f)),
            std::string::npos);
}

TEST_F(Glyphs, IntegralSigns) {
  // Three sized signs, an advance apart; and three builds, each in a column
  // an advance wide; the item's rectangle comes back unchanged.
  for (bool sized : {true, false}) {
    ceq* n = symbol(kVariableIntegral, sized);
    n->code = 3;
    n->glyph->advance = 500;
    n->glyph->box = {0, 0, 300, 900};
    epsf_t it = s.item(n, {1000, 0, 2300, 3200});
    const std::string eps = s.eps(DrawEpsIntegralSign, it);
    if (sized) {
      EXPECT_EQ(et::count(eps, "ZUZ0vsf"), 3);
    } else {
      EXPECT_EQ(et::count(eps, " ZUZ0sf\n"), 3);
      EXPECT_EQ(et::count(eps, octal(kSymIntegralTop)), 3);
    }
    EXPECT_EQ(it.rect, myrect(1000, 0, 2300, 3200));
  }
  // The contour: one ellipse, 7 units wide, 8 inside a fraction.
  ceq* o = symbol(kVariableOintegral, true);
  o->code = 1;
  epsf_t it = s.item(o, {1000, 0, 2300, 3200});
  std::string eps = s.eps(DrawEpsIntegralSign, it);
  EXPECT_NE(eps.find(" 0.219 ZUZ0ellipse\n"), std::string::npos) << eps;
  EXPECT_TRUE(s.used(kProcEllipse));
  ceq* fraction = s.node(kNodeTemplate, kTemplateVerticalFraction);
  o->parent = fraction;
  EXPECT_NE(s.eps(DrawEpsIntegralSign, it).find(" 0.250 ZUZ0ellipse\n"), std::string::npos);
  EXPECT_NE(s.svg(DrawSvgIntegralSign, it).find("stroke-width=\"0.25\" stroke=\"#000000\" fill=\"none\""),
            std::string::npos);
  o->parent = nullptr;
}

TEST_F(Glyphs, IntegralStyleChangesTheSizedGlyph) {
  ceq* n = symbol(kVariableIntegral, true);
  n->code = 1;
  epsf_t it = s.item(n, {1000, 0, 2300, 3200});
  s.doc->int_style = 1;
  const std::string first = s.eps(DrawEpsIntegralSign, it);
  s.doc->int_style = 3;
  const std::string other = s.eps(DrawEpsIntegralSign, it);
  EXPECT_NE(first, other);
}

TEST_F(Glyphs, DivisionSigns) {
  ceq* n = s.node(kNodeVariable, kVariableDivision, 20);
  epsf_t it = s.item(n, {1000, 2000, 5000, 3000});
  const std::string eps = s.eps(DrawEpsDivision, it);
  // The rule on the top edge, then the parenthesis (its font and glyph).
  EXPECT_EQ(eps.substr(0, eps.find('\n')), "31.250 62.500 156.250 63.125 ZUZ0line");
  EXPECT_EQ(et::count(eps, "\n"), 3);
  EXPECT_NE(eps.find("ZUZ0vsf\n"), std::string::npos);
  const std::string svg = s.svg(DrawSvgDivision, it);
  EXPECT_LT(svg.find("<rect x=\"31.25\" y=\"62.5\" width=\"125\" height=\"0.625\""), svg.find("<text"));
  n->id = kVariableRdivision;
  EXPECT_EQ(s.eps(DrawEpsDivision, it).substr(0, 35), "31.250 93.125 156.250 93.750 ZUZ0li");
}

}  // namespace
