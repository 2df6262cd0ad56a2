// The SVG output context: number and colour texts, clip ids, character
// references and the glyph-text writers with their usage record.
#include "export/svgcontext.h"
#include "export_helpers.h"

#include "core/myfont.h"
#include "platform/appsettings.h"
#include "platform/numfmt.h"

#include <cmath>
#include <regex>
#include <utility>

namespace {

// Coordinates and lengths in plain decimals that hold every layout length
// (1/32 point) exactly, however far along a row: six significant digits
// put a glyph a million points along ten points off ("1.73999e+06").
TEST(SvgContext, NumberText) {
  struct {
    double v;
    const char* want;
  } cases[] = {{0.5, "0.5"},
               {12, "12"},
               {100.375, "100.375"},
               {-0.09375, "-0.09375"},
               {0, "0"},
               {-0.0, "0"},
               {-0.000001, "0"},
               {0.00005, "0.00005"},
               {1.0 / 64, "0.01563"},
               {33.33333f, "33.33333"},
               {1234567, "1234567"},
               {55679683 / 32.0, "1739990.09375"},
               {2147483647 / 32.0, "67108863.96875"},
               {8.4f, "8.4"},  // a float size
               {std::nan(""), "0"}};
  for (const auto& c : cases) EXPECT_EQ(csvg_writer::SvgNumberText(c.v), c.want) << c.v;
}

// Scales keep six significant digits, in plain decimals at any size, and
// state the value a position inside the scaled element is divided by.
TEST(SvgContext, ScaleText) {
  struct {
    double v;
    const char* want;
  } cases[] = {{1, "1"}, {2, "2"}, {30.0 / 29, "1.03448"}, {0.0000123456789, "0.0000123457"}, {2000000.4, "2000000"},
               {1.0 / 2147483647, "0.000000000465661"}};
  for (const auto& c : cases) {
    double stated = -1;
    EXPECT_EQ(csvg_writer::SvgScaleText(c.v, &stated), c.want) << c.v;
    EXPECT_EQ(stated, qv::parse_double(c.want)) << c.v;
  }
}

TEST(SvgContext, ColourTextFollowsTheGreySetting) {
  auto doc = et::new_doc();
  color_unit_t red = make_color(200, "red", 0, kColorModelRgb, 0, 65535, 0, 0);
  ASSERT_TRUE(doc->colors.add_if_absent(red));
  csvg_writer w(doc.get());
  const int saved = qv::app_settings().s_color_in_gray;
  qv::app_settings().s_color_in_gray = 0;
  EXPECT_EQ(w.SvgColorText(200), "#ff0000");
  qv::app_settings().s_color_in_gray = 1;
  EXPECT_EQ(w.SvgColorText(200), "#4c4c4c");  // 0.30 x 255 = 76.5, truncated
  EXPECT_EQ(w.SvgColorText(999), "#000000");  // not in the table
  qv::app_settings().s_color_in_gray = saved;
}

TEST(SvgContext, ClipIdsCountPerWriter) {
  auto doc = et::new_doc();
  csvg_writer a(doc.get());
  EXPECT_EQ(a.NextSvgClipId(), "clip0");
  EXPECT_EQ(a.NextSvgClipId(), "clip1");
  csvg_writer b(doc.get());
  EXPECT_EQ(b.NextSvgClipId(), "clip0");
}

TEST(SvgContext, FixCharRefs) {
  EXPECT_EQ(csvg_writer::FixSvgCharRefs("<text>&amp;##233;</text>"), "<text>&#233;</text>");
  EXPECT_EQ(csvg_writer::FixSvgCharRefs("&amp;##1;&amp;##2;&amp;x"), "&#1;&#2;&amp;x");
  EXPECT_EQ(csvg_writer::FixSvgCharRefs("&amp;#"), "&amp;#");
}

class GlyphText : public ::testing::Test {
 protected:
  void SetUp() override {
    doc = et::new_doc();
    ASSERT_TRUE(xml.CreateByRoot("svg", ""));
    root = xml.GetRootElement();
  }
  std::string text() { return csvg_writer::FixSvgCharRefs(xml.GetXML(false)); }
  std::unique_ptr<ceqn> doc;
  CMlXMLDocument xml;
  CMlXMLElement root;
};

TEST_F(GlyphText, AttributesInOrderAndCharacterReferences) {
  csvg_writer w(doc.get());
  w.WriteSvgGlyphText(xml, root, 1.5f, 20.0f, 'x', "QVTimes", 12.0f, 0, 0);
  w.WriteSvgGlyphText(xml, root, 3.0f, 20.0f, 233, "QVTimes", 12.0f, 0, 0);
  w.WriteSvgGlyphText(xml, root, 4.0f, 20.0f, 150, "QVTimes", 12.0f, 0, 0);
  w.WriteSvgGlyphText(xml, root, 5.0f, 20.0f, '<', "ZIv Fermat", 10.0f, 3, 0);
  w.WriteSvgGlyphText(xml, root, 6.0f, 20.0f, 7, "QVTimes", 12.0f, 0, 0);
  const std::string s = text();
  EXPECT_NE(s.find("<text font-size=\"12\" font-family=\"QVTimes\" x=\"1.5\" y=\"20\" fill=\"#000000\">x</text>"),
            std::string::npos)
      << s;
  EXPECT_NE(s.find(">&#233;</text>"), std::string::npos) << s;
  EXPECT_NE(s.find(">&#8211;</text>"), std::string::npos) << s;
  EXPECT_NE(s.find("font-weight=\"bold\" font-style=\"italic\" fill=\"#000000\">&lt;</text>"), std::string::npos)
      << s;
  // A control character is not written (XML cannot hold it).
  EXPECT_NE(s.find("x=\"6\" y=\"20\" fill=\"#000000\"/>"), std::string::npos) << s;
  ASSERT_EQ(w.glyph_usage().size(), 2u);
  EXPECT_EQ(w.glyph_usage()[0].key, "QVTimes");
  EXPECT_EQ(w.glyph_usage()[0].codes, (std::vector<uint32_t>{'x', 233, 150, 7}));
  EXPECT_EQ(w.glyph_usage()[1].key, "ZIv Fermat-bold-italic");
}

TEST_F(GlyphText, LayoutUnitFormIsPlainAndUsageIsRecordedOnce) {
  csvg_writer w(doc.get());
  w.WriteSvgGlyphTextAt(xml, root, 320, 640, 'a', "QVCenturyNew", 12.0f, 0);
  w.WriteSvgGlyphTextAt(xml, root, 336, 640, 'a', "QVCenturyNew", 12.0f, 0);
  const std::string s = text();
  EXPECT_NE(s.find("x=\"10\" y=\"20\""), std::string::npos) << s;
  EXPECT_NE(s.find("x=\"10.5\" y=\"20\""), std::string::npos) << s;
  EXPECT_EQ(s.find("font-weight"), std::string::npos);
  ASSERT_EQ(w.glyph_usage().size(), 1u);
  EXPECT_EQ(w.glyph_usage()[0].codes, std::vector<uint32_t>{'a'});
}

// The value of the attribute `name` of the first element in `s` that has it.
double attribute(const std::string& s, const std::string& name) {
  const size_t at = s.find(" " + name + "=\"");
  return at == std::string::npos ? std::nan("") : qv::parse_double(s.c_str() + at + name.size() + 3);
}
// The two numbers of the first "scale(sx sy)" in `s`.
std::pair<double, double> scales(const std::string& s) {
  const size_t at = s.find("scale(");
  if (at == std::string::npos) return {std::nan(""), std::nan("")};
  const char* end = nullptr;
  const double sx = qv::parse_double(s.c_str() + at + 6, &end);
  return {sx, qv::parse_double(end)};
}

// A stretched glyph's origin, written divided by its scales, lands where the
// fit puts it once the viewer multiplies it by the scales as written: near
// the origin and tens of millions of units along a row, where six
// significant digits of the divided position were points off.
TEST_F(GlyphText, StretchedGlyphOriginFollowsTheScales) {
  mychar g;
  g.face = "QVCenturyNew";
  g.size = 12;
  g.code = ')';
  g.measure(3200);
  const int32_t gw = std::max(1, g.box.right - g.box.left), gh = std::max(1, g.box.bottom - g.box.top);
  struct {
    int32_t left, wide, high;  // the rectangle: its left, and its size in inks
  } cases[] = {{1000, 2, 2}, {55000000, 7, 3}, {-3000, 1, 5}};
  for (const auto& c : cases) {
    SetUp();
    csvg_writer w(doc.get());
    const myrect r(c.left, 2000, c.left + c.wide * gw, 2000 + c.high * gh);
    w.WriteSvgStretchedGlyph(xml, root, r, "QVCenturyNew", 0, 12.0f, ')', 0);
    const std::string s = text();
    // The fit: the ink's left edge on the rectangle's, its bottom one unit
    // below the rectangle's.
    const double k = double(c.wide) / c.high;
    const double x = (r.left - g.left_bearing * k) / 32, y = (g.box.top * double(c.high) + r.bottom + 1) / 32;
    const auto [sx, sy] = scales(s);
    EXPECT_NEAR(sx, c.wide, 1e-5) << s;
    EXPECT_NEAR(sy, c.high, 1e-5) << s;
    EXPECT_NEAR(attribute(s, "x") * sx, x, 1e-5) << s;
    EXPECT_NEAR(attribute(s, "y") * sy, y, 1e-5) << s;
    EXPECT_EQ(w.glyph_usage()[0].codes, std::vector<uint32_t>{')'});
  }
}

// The same for a glyph drawn at a position and scales (a fitted glyph),
// with scales whose six digits are not their whole value.
TEST_F(GlyphText, ScaledGlyphLandsWhereItIsDrawn) {
  struct {
    double x, y, sx, sy;
  } cases[] = {{1739990.09375, 12.5, 1.0 / 3, 3.0 / 7}, {10.25, -4.5, 250.0 / 7, 1e-7}, {-512.125, 2e6, 2, 1.5}};
  for (const auto& c : cases) {
    SetUp();
    csvg_writer w(doc.get());
    w.WriteSvgGlyphText(xml, root, c.x, c.y, 'x', "QVTimes", 12.0f, 0, 0, c.sx, c.sy);
    const std::string s = text();
    const auto [sx, sy] = scales(s);
    EXPECT_NEAR(sx, c.sx, c.sx * 1e-5) << s;
    EXPECT_NEAR(sy, c.sy, c.sy * 1e-5) << s;
    EXPECT_NEAR(attribute(s, "x") * sx, c.x, 1e-5) << s;
    EXPECT_NEAR(attribute(s, "y") * sy, c.y, 1e-5) << s;
    EXPECT_FALSE(std::regex_search(s, std::regex("[0-9][eE][-+]?[0-9]"))) << s;  // no exponent form
  }
}

}  // namespace

#include "export/numtext.h"
#include "platform/numfmt.h"

#include <random>

namespace {

// The writers' own "%.3f" (and the other counts of decimals) agrees with
// the program's formatter, exact ties (away from zero) and values of every
// size included.
TEST(NumberText, ThreeDecimalsAsTheFormatter) {
  std::mt19937_64 rng(7);
  std::vector<double> values{0.0, -0.0, 0.0005, -0.0005, 0.0625, 2.0625, -2.0625, 1e-9, -1e-9, 123456.7895, 1e15, -7.0 / 32};
  for (int i = 0; i < 20000; ++i) {
    values.push_back(static_cast<double>(static_cast<int32_t>(rng())) / 32.0);
    values.push_back(static_cast<float>(static_cast<int32_t>(rng() % 2000000) - 1000000) / 3.0f);
    values.push_back((static_cast<double>(rng() % 100000000) - 5e7) / 7.0e3);
  }
  for (double v : values) EXPECT_EQ(qv::vec::f3(v), qv::format("%.3f", v)) << v;
  for (const int decimals : {0, 5, 9, 15, 17}) {
    for (size_t i = 0; i < values.size(); i += 7) {
      std::string s;
      qv::vec::append_fixed(s, values[i], decimals);
      EXPECT_EQ(s, qv::format("%.*f", decimals, values[i])) << values[i] << " " << decimals;
    }
  }
}

}  // namespace
