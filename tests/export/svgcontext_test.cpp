// The SVG output context: number and colour texts, clip ids, character
// references and the glyph-text writers with their usage record.
#include "export/svgcontext.h"
#include "export_helpers.h"

#include "core/myfont.h"
#include "platform/appsettings.h"

namespace {

TEST(SvgContext, NumberText) {
  struct {
    float v;
    const char* want;
  } cases[] = {{0.5f, "0.5"},     {12.0f, "12"},       {100.375f, "100.375"}, {-0.09375f, "-0.09375"},
               {0.0f, "0"},       {1234567.0f, "1.23457e+06"}, {0.00005f, "5e-05"}, {0.0001f, "0.0001"},
               {33.33333f, "33.3333"}};
  for (const auto& c : cases) EXPECT_EQ(csvg_writer::SvgNumberText(c.v), c.want) << c.v;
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
  EXPECT_EQ(w.glyph_usage()[0].codes, (std::vector<uint16_t>{'x', 233, 150, 7}));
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
  EXPECT_EQ(w.glyph_usage()[0].codes, std::vector<uint16_t>{'a'});
}

TEST_F(GlyphText, StretchedGlyphOriginFollowsTheScales) {
  csvg_writer w(doc.get());
  mychar g;
  g.face = "QVCenturyNew";
  g.size = 12;
  g.code = ')';
  g.measure(3200);
  const int32_t gw = std::max(1, g.box.right - g.box.left), gh = std::max(1, g.box.bottom - g.box.top);
  // A rectangle twice the ink's width and height: the origin lies where a
  // scale of 2 would carry it, half way back.
  const myrect r(1000, 2000, 1000 + 2 * gw, 2000 + 2 * gh);
  w.WriteSvgStretchedGlyph(xml, root, r, "QVCenturyNew", 0, 12.0f, ')', 0);
  const float k = 2.0f / 2.0f;
  const float x = (r.left - g.left_bearing * k) * 0.03125f / 2;
  const float y = (g.box.top * 2 + r.bottom + 1) * 0.03125f / 2;
  const std::string s = text();
  EXPECT_NE(s.find("x=\"" + csvg_writer::SvgNumberText(x) + "\" y=\"" + csvg_writer::SvgNumberText(y) + "\""),
            std::string::npos)
      << s;
  EXPECT_EQ(w.glyph_usage()[0].codes, std::vector<uint16_t>{')'});
}

}  // namespace

#include "export/numtext.h"
#include "platform/numfmt.h"

#include <random>

namespace {

// The writers' own "%.3f" agrees with the program's formatter, exact ties
// (away from zero) and values of every size included.
TEST(NumberText, ThreeDecimalsAsTheFormatter) {
  std::mt19937_64 rng(7);
  std::vector<double> values{0.0, -0.0, 0.0005, -0.0005, 0.0625, 2.0625, -2.0625, 1e-9, -1e-9, 123456.7895, 1e15, -7.0 / 32};
  for (int i = 0; i < 20000; ++i) {
    values.push_back(static_cast<double>(static_cast<int32_t>(rng())) / 32.0);
    values.push_back(static_cast<float>(static_cast<int32_t>(rng() % 2000000) - 1000000) / 3.0f);
    values.push_back((static_cast<double>(rng() % 100000000) - 5e7) / 7.0e3);
  }
  for (double v : values) EXPECT_EQ(qv::vec::f3(v), qv::format("%.3f", v)) << v;
}

}  // namespace
