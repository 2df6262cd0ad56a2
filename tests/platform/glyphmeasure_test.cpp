/*
 * Checks how a font request becomes a logical font and how a character's advance and box are
 * derived from font and glyph metrics. A fake measurer with fixed answers is installed around each
 * test, so the expected numbers follow from its small table and not from real fonts. It also logs
 * the codes it is asked for, which shows which glyphs stand in for a dash code.
 */
#include "platform/glyphmeasure.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace {

// A measuring context with fixed answers; records the fonts asked for.
class FakeMeasurer : public qv::FontMeasurer {
 public:
  std::vector<qv::LogFont> fonts;
  std::vector<unsigned> codes;
  // Clearing this makes only text_metrics fail; glyph_metrics goes on answering.
  bool font_ok = true;
  bool text_metrics(const qv::LogFont& f, qv::TextMetrics& tm) override {
    fonts.push_back(f);
    if (!font_ok) return false;
    tm.ascent = 9, tm.descent = 3, tm.height = 12, tm.external_leading = 1, tm.ave_char_width = 5;
    return true;
  }
  bool glyph_metrics(const qv::LogFont&, unsigned code, qv::GlyphMetrics& gm) override {
    codes.push_back(code);
    // Values run black box width and height, origin x and y, then advance. Codes outside the table
    // fail, which the 'q' case relies on.
    switch (code) {
      case ' ': gm = {1, 1, 0, 0, 3, 0}; return true;
      case '-': gm = {4, 1, 1, 4, 4, 0}; return true;
      case 'n': gm = {6, 5, 1, 5, 7, 0}; return true;
      case 'M': gm = {10, 8, 1, 8, 12, 0}; return true;
      case '0': gm = {6, 9, 1, 9, 7, 0}; return true;
      case 150: gm = {8, 1, 0, 4, 8, 0}; return true;
      case 'x': gm = {5, 5, 0, 5, 6, 0}; return true;
      default: return false;
    }
  }
};

class GlyphMeasure : public ::testing::Test {
 protected:
  FakeMeasurer fake;
  void SetUp() override { qv::set_font_measurer(&fake); }
  // The fake is a member of the fixture, so it must be unhooked before the fixture is destroyed.
  void TearDown() override { qv::set_font_measurer(nullptr); }
};

TEST_F(GlyphMeasure, LogFontHeightWeightAndFace) {
  // Sizes from files beyond the int range saturate (the sanitizer build
  // aborts on an undefined conversion).
  struct Case { float size, scale; int height; } cases[] = {
      {12, 400, -48}, {10.1f, 100, -10}, {10.5f, 100, -11}, {1e11f, 400, -2147483647}, {-1e30f, 100, 2147483647},
      {std::numeric_limits<float>::quiet_NaN(), 100, 0}};
  // The height is minus size * scale / 100, rounded: 12 * 400 / 100 gives -48, and the half in
  // 10.5 rounds away from zero to -11.
  for (auto c : cases) EXPECT_EQ(qv::measuring_logfont("QVTimes", 0, c.size, c.scale, false).height, c.height);
  qv::LogFont lf = qv::measuring_logfont(std::string(40, 'a'), 3, 12, 100, true);
  EXPECT_EQ(lf.face, std::string(31, 'a'));
  EXPECT_EQ(lf.weight, 700);
  EXPECT_TRUE(lf.italic);
  EXPECT_EQ(lf.pitch_and_family, 18);
  qv::LogFont plain = qv::measuring_logfont("QVTimes", 0, 12, 100, false);
  EXPECT_EQ(plain.pitch_and_family, 0);
  EXPECT_EQ(plain.quality, 0);
  EXPECT_EQ(plain.weight, 400);
}

TEST_F(GlyphMeasure, InkBlankAndFailedGlyphs) {
  qv::CharMeasure m;
  ASSERT_TRUE(qv::measure_char("QVTimes", 0, 12, 100, 'x', m));
  EXPECT_EQ(m.advance, 6);
  EXPECT_EQ(m.box_top, 0);
  EXPECT_EQ(m.box_bottom, 5);
  EXPECT_EQ(m.box_right, 5);
  ASSERT_TRUE(qv::measure_char("QVTimes", 0, 12, 100, ' ', m));
  EXPECT_EQ(m.advance, 3);
  EXPECT_EQ(m.box_right, 5);   // average width
  EXPECT_EQ(m.box_bottom, 9);  // ascent
  ASSERT_TRUE(qv::measure_char("QVTimes", 0, 12, 100, 'q', m));  // unknown glyph
  EXPECT_EQ(m.advance, 5);
  EXPECT_EQ(m.box_bottom, 12);  // full height
  // 'x' has glyph metrics, so this failure comes from the font metrics alone, and the output must
  // keep its old value.
  fake.font_ok = false;
  qv::CharMeasure untouched;
  untouched.advance = 77;
  EXPECT_FALSE(qv::measure_char("QVTimes", 0, 12, 100, 'x', untouched));
  EXPECT_EQ(untouched.advance, 77);
}

TEST_F(GlyphMeasure, DashCodesMeasureAsWideHyphens) {
  qv::CharMeasure m;
  ASSERT_TRUE(qv::measure_char("QVTimes", 0, 12, 100, 208, m));
  EXPECT_EQ(fake.codes, (std::vector<unsigned>{'-', 'n'}));
  EXPECT_EQ(m.advance, 7);       // n's advance
  EXPECT_EQ(m.box_right, 6);     // n's ink width
  // The box takes n's ink width 6 without its origin offset of 1, while the bottom is the hyphen's
  // origin y of 4, not its ink height of 1.
  EXPECT_EQ(m.box_bottom, 4);    // the hyphen's height
  // The log grows across calls, so it is emptied before each one.
  fake.codes.clear();
  ASSERT_TRUE(qv::measure_char("Times New Roman", 0, 12, 100, 208, m));
  EXPECT_EQ(fake.codes, (std::vector<unsigned>{150}));
  fake.codes.clear();
  ASSERT_TRUE(qv::measure_char("Arial", 0, 12, 100, 465, m));
  EXPECT_EQ(fake.codes, (std::vector<unsigned>{'-', 'M'}));
  EXPECT_EQ(m.advance, 12);
  fake.codes.clear();
  // '0' and 'n' share advance 7, so only the logged codes tell them apart.
  ASSERT_TRUE(qv::measure_char("Arial", 0, 12, 100, 301, m));
  EXPECT_EQ(fake.codes, (std::vector<unsigned>{'-', '0'}));
}

}  // namespace
