// Radical signs in both writers: the numbers the EPS procedures get, the
// tick width's growth and cap, script sizes, and the SVG clip paths.
#include "export_helpers.h"

#include "core/spacings.h"
#include "layout/elements.h"
#include "platform/numfmt.h"

#include <sstream>

using namespace qv::vec;

namespace {

// The 13 operands of a root procedure line.
std::vector<double> operands(const std::string& line) {
  std::istringstream in(line);
  std::vector<double> v;
  std::string tok;
  while (in >> tok && tok.rfind("ZUZ0", 0) != 0) {
    double d = 0;
    EXPECT_TRUE(qv::parse_double_strict(tok.c_str(), d)) << tok;
    v.push_back(d);
  }
  return v;
}

struct Roots : ::testing::Test {
  void SetUp() override { s.doc->view_rate = 3200; }
  // A root sign in a root template whose radicand is `height` units tall.
  ceq* sign(int32_t id, int32_t tmpl_id, int32_t height, int32_t code = 20, int32_t level = 0) {
    ceq* t = s.node(kNodeTemplate, tmpl_id, 0, level);
    ceq* radicand = celem_box::create(0, level);
    radicand->box = {0, 0, 1000, height};
    ceq* n = new_ceq(kNodeVariable, id, code);
    n->size_level = level;
    set_children(t, radicand);
    append_run(radicand, n);
    return n;
  }
  et::Shapes s;
};

TEST_F(Roots, OperandsAndProcedures) {
  epsf_t it = s.item(sign(kVariableSqrt, kTemplateSqrt, 384, 0), {320, 640, 3520, 1280});
  const std::string eps = s.eps(DrawEpsSqrt, it);
  EXPECT_NE(eps.find(" ZUZ0sqr\n"), std::string::npos);
  EXPECT_TRUE(s.used(kProcSqr));
  const std::vector<double> v = operands(eps);
  ASSERT_EQ(v.size(), 13u);
  EXPECT_EQ(v[0], 100);   // box width
  EXPECT_EQ(v[1], 20);    // box height
  EXPECT_EQ(v[2], 12);    // full size
  EXPECT_EQ(v[3], 10);    // box left
  EXPECT_EQ(v[4], 40);    // box bottom
  EXPECT_EQ(v[5], 0.031);  // no thickness stored: 1/32 point
  epsf_t rev = s.item(sign(kVariableRsqrt, kTemplateRsqrt, 384), {320, 640, 3520, 1280});
  EXPECT_NE(s.eps(DrawEpsRsqrt, rev).find(" ZUZ0rsqr\n"), std::string::npos);
  EXPECT_TRUE(s.used(kProcRsqr));
  EXPECT_FALSE(s.used(kProcSqr));
}

TEST_F(Roots, TickWidthGrowsToItsCap) {
  const float sv = 12 * 32;
  const float w = (s.doc->get_spacing(kRoot2TailEndWidth).value + s.doc->get_spacing(kRoot2TailWidth).value +
                   s.doc->get_spacing(kRoot2SlopeWidth).value) / 100;
  ceq* as_tall = sign(kVariableSqrt, kTemplateSqrt, static_cast<int32_t>(sv));
  EXPECT_FLOAT_EQ(RootTickWidth(s.doc.get(), as_tall->parent), sv * w);
  const float cap = std::max(sv * w, static_cast<float>(static_cast<int32_t>(s.doc->length_to_view(
                                         s.doc->get_spacing(kRoot2MaxWidthForTallRadical), 12))));
  ceq* tall = sign(kVariableSqrt, kTemplateSqrt, 100000);
  EXPECT_FLOAT_EQ(RootTickWidth(s.doc.get(), tall->parent), static_cast<float>(static_cast<int32_t>(cap)));
  ceq* other = s.node(kNodeTemplate, kTemplateVerticalFraction);
  EXPECT_EQ(RootTickWidth(s.doc.get(), other), 0);
}

TEST_F(Roots, SmallFontsAndScriptTails) {
  // A level of 1 point is drawn as if it were 12 points.
  s.doc->get_size_entry(kLevelUser3) = cunit(kUnitPoint, 1);
  epsf_t tiny = s.item(sign(kVariableSqrt, kTemplateSqrt, 384, 20, kLevelUser3), {0, 0, 3200, 640});
  EXPECT_EQ(operands(s.eps(DrawEpsSqrt, tiny))[2], 12);

  auto tails = [&](int32_t level, float sub) {
    s.doc->get_spacing(kRoot2SubBoxLineThickness) = cunit(kUnitPercent, sub);
    ceq* n = sign(kVariableSqrt, kTemplateSqrt, 384, 20, level);
    n->size_level = kLevelFull;  // the same font size for all: only the template's level differs
    epsf_t it = s.item(n, {0, 0, 3200, 640});
    const std::vector<double> v = operands(s.eps(DrawEpsSqrt, it));
    return std::pair{v[6], v[12]};
  };
  const auto full = tails(kLevelFull, 60);
  EXPECT_EQ(tails(kLevelSubscript, 0), full);  // no factor: unchanged
  const auto sub = tails(kLevelSubscript, 60);
  EXPECT_NEAR(sub.first, full.first * 0.6, 0.002);
  const auto third = tails(kLevelSubSubSubscript, 60);
  EXPECT_NEAR(third.first, full.first * 0.6 * 0.75, 0.002);
  EXPECT_NEAR(third.second, full.second * 0.6 * 0.75, 0.002);
}

TEST_F(Roots, SvgSignsMirrorAndClipEach) {
  epsf_t a = s.item(sign(kVariableSqrt, kTemplateSqrt, 384), {320, 640, 3520, 1280});
  epsf_t b = s.item(sign(kVariableSqrt, kTemplateSqrt, 384), {320, 640, 3520, 1280});
  a.next = &b;
  const std::string svg = s.svg(DrawSvgSqrt, a);
  a.next = nullptr;
  EXPECT_EQ(et::count(svg, "<defs><clipPath id=\"clip"), 2);
  EXPECT_NE(svg.find("id=\"clip0\" clip-rule=\"evenodd\""), std::string::npos);
  EXPECT_NE(svg.find("clip-path=\"url(#clip1)\""), std::string::npos);
  EXPECT_EQ(et::count(svg, "fill=\"none\""), 4);
  // The reversed sign is the mirror image: its first clip point lies as far
  // left of the right edge as the square root's lies right of the left.
  const std::string rsvg = s.svg(DrawSvgRsqrt, a);
  auto first_x = [](const std::string& t) {
    const size_t p = t.find("<path d=\"M ") + 11;
    return std::stod(t.substr(p, t.find(' ', p) - p));
  };
  EXPECT_NEAR(first_x(svg) - 10, 110 - first_x(rsvg), 0.002);
}

// The SVG sign draws its lines as wide as the EPS sign: strokes twice the
// tail and line thickness, half of each kept by one clip path.
TEST_F(Roots, SvgStrokesAreAsWideAsTheEpsSigns) {
  epsf_t it = s.item(sign(kVariableSqrt, kTemplateSqrt, 1200, 24), {320, 640, 3520, 1920});
  const std::vector<double> v = operands(s.eps(DrawEpsSqrt, it));
  ASSERT_EQ(v.size(), 13u);
  const std::string svg = s.svg(DrawSvgSqrt, it);
  std::vector<double> widths;
  for (size_t at = svg.find("stroke-width=\""); at != std::string::npos; at = svg.find("stroke-width=\"", at + 1))
    widths.push_back(std::stod(svg.substr(at + 14)));
  ASSERT_EQ(widths.size(), 2u) << svg;
  EXPECT_NEAR(widths[0], 2 * v[6], 0.002);  // the tail
  EXPECT_NEAR(widths[1], 2 * v[5], 0.002);  // the slope and the bar
  EXPECT_EQ(et::count(svg, "<clipPath"), 1);
  EXPECT_EQ(et::count(svg, "<path"), 3) << svg;  // one clip outline, two strokes
}

}  // namespace
