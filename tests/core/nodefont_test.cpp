#include "core/ceqn.h"
#include "layout/elements.h"
#include "platform/fontmetrics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
// Fixed metrics: "M" 10 wide in ink, "n" 6, the space advance 3; every
// other glyph 8 wide.
class FakeMeasurer : public qv::FontMeasurer {
 public:
  std::vector<qv::LogFont> fonts;
  bool text_metrics(const qv::LogFont& f, qv::TextMetrics& tm) override {
    fonts.push_back(f);
    tm.ascent = 9, tm.descent = 3, tm.height = 12, tm.ave_char_width = 5;
    return true;
  }
  bool glyph_metrics(const qv::LogFont&, unsigned code, qv::GlyphMetrics& gm) override {
    switch (code) {
      case 'M': gm = {10, 8, 1, 8, 12, 0}; return true;
      case 'n': gm = {6, 5, 1, 5, 7, 0}; return true;
      case ' ': gm = {1, 1, 0, 0, 3, 0}; return true;
      default: gm = {8, 8, 0, 8, 9, 0}; return true;
    }
  }
};

class NodeFont : public ::testing::Test {
 protected:
  FakeMeasurer fake;
  ceqn doc;
  void SetUp() override { qv::set_font_measurer(&fake); }
  void TearDown() override { qv::set_font_measurer(nullptr); }
};
}  // namespace

TEST_F(NodeFont, FamilyOfNodes) {
  ceq* c = celem_char::create(0, 200);
  c->style = 2;
  EXPECT_STREQ(doc.get_font_name(c), "Times New Roman");  // outside 32-127: the text style
  c->code = 'A';
  c->style = 35;
  EXPECT_STREQ(doc.get_font_name(c), "ZIv Fraktur");
  c->style = 2;
  EXPECT_STREQ(doc.get_font_name(c), "QVCenturyNew");
  c->glyph->face = "Mine";
  c->flags |= kCeqExplicitFace;
  EXPECT_STREQ(doc.get_font_name(c), "Mine");

  ceq* plus = celem_char::create(2, 378);
  plus->glyph->face = "Mine";
  plus->flags |= kCeqExplicitFace;
  EXPECT_STREQ(doc.get_font_name(plus), "Mine");
  ceq* tau = celem_char::create(2, 458);
  tau->glyph->face = "Mine";
  tau->flags |= kCeqExplicitFace;
  EXPECT_STREQ(doc.get_font_name(tau), "QVCenturyOldGreek");  // its symbol's slot
  tau->style = 3;
  EXPECT_STREQ(doc.get_font_name(tau), "QVCenturyOldGreek");
  EXPECT_TRUE(doc.is_greek_font(tau));
  EXPECT_FALSE(doc.is_greek_font(c));

  ceq* sum = celem_largeop::create(450, 1);
  EXPECT_STREQ(doc.get_font_name(sum), "DEDevavudu2");
  doc.sum_style = 6;
  EXPECT_STREQ(doc.get_font_name(sum), "QVCenturyOldGreek");
  EXPECT_EQ(doc.get_sum_symbol().glyph, 82);
  doc.int_style = 3;
  EXPECT_EQ(doc.get_integral_symbol(529).glyph, 111);
  EXPECT_EQ(doc.get_integral_symbol(346).glyph, 122);
  // The shared records keep their own styles.
  EXPECT_EQ(ceqn_table::get_symbol(529).glyph, 101);
  EXPECT_STREQ(doc.get_font_name(nullptr), "QVCenturyNew");
  for (ceq* n : {c, plus, tau, sum}) delete_node_tree(n);
}

TEST_F(NodeFont, StyleBitsAndLevels) {
  ceq* c = celem_char::create(0, 'x');
  c->style = 2;
  EXPECT_EQ(doc.get_style_bits(c), 2);
  c->glyph->style = 1;
  c->flags |= kCeqExplicitBits;
  EXPECT_EQ(doc.get_style_bits(c), 1);
  ceq* v = new_ceq(kNodeVariable, 3, 0);
  v->glyph->style = 3;
  EXPECT_EQ(doc.get_style_bits(v), 1);
  struct { int in, script, symbol; } levels[] = {{0, 1, 3}, {1, 2, 4}, {2, 10, 4}, {3, 4, 3}, {5, 5, 5}, {8, 9, 8}};
  for (auto l : levels) {
    EXPECT_EQ(script_size_level(l.in), l.script) << l.in;
    EXPECT_EQ(symbol_size_level(l.in), l.symbol) << l.in;
  }
  // A character in a fraction's numerator box: 7 by its parent, 8 nested.
  ceq* frac = new_ceq(kNodeTemplate, 6, 0);
  ceq* num = celem_box::create(0, 0);
  set_children(frac, num);
  ceq* x = celem_char::create(0, 'x');
  set_children(num, x);
  EXPECT_EQ(line_thickness_index(x), 7);
  EXPECT_EQ(doc.nested_line_thickness_index(x), 8);
  EXPECT_EQ(line_thickness_index(num), 8);
  x->size_level = 1;
  EXPECT_EQ(line_thickness_index(x), 8);
  EXPECT_EQ(line_thickness_index(nullptr), 7);
  for (ceq* n : {c, v, frac}) delete_node_tree(n);
}

TEST_F(NodeFont, SpaceWidths) {
  struct { int rate, kind; float size, want; } cases[] = {
      {100, 1, 12, 1},        {100, 23, 12, 1},  {100, 15, 12, 2}, {100, 18, 12, 0.708661f}, {400, 1, 12, 4},
      {400, 23, 12, 2},       {100, 9, 20, 3},   {100, 27, 20, 0}, {100, 40, 20, 0},         {100, 6, 12, 10},
      {100, 2, 12, 10.0f / 6}, {100, 28, 12, 6}, {100, 5, 12, 3},  {100, 31, 12, -1},        {400, 39, 12, -5.669288f},
  };
  for (auto c : cases) {
    doc.view_rate = c.rate;
    EXPECT_FLOAT_EQ(doc.space_width(c.kind, c.size), c.want) << "kind " << c.kind << " at " << c.rate;
  }
  // Measured in QVTimes at 100 per cent.
  doc.view_rate = 100;
  fake.fonts.clear();
  doc.space_width(6, 24);
  ASSERT_FALSE(fake.fonts.empty());
  EXPECT_EQ(fake.fonts.back().face, "QVTimes");
  EXPECT_EQ(fake.fonts.back().height, -24);
}

TEST_F(NodeFont, FontSizesAndCircle) {
  doc.view_rate = 400;
  ceq* integral = celem_integral::create(0, 1);
  integral->size_level = 3;
  ceq* big = celem_char::create(0, 'x');
  big->size_level = 8;
  EXPECT_FLOAT_EQ(doc.get_font_size(integral), doc.get_font_size(big));
  EXPECT_FLOAT_EQ(doc.get_font_size(big), 17.4f);  // level 8 reads the symbol size entry
  big->flags |= kCeqExplicitSize;  // size 0: the level still decides
  EXPECT_FLOAT_EQ(doc.get_font_size(big), 17.4f);
  big->glyph->size = 30;
  EXPECT_FLOAT_EQ(doc.get_font_size(big), 30);
  ceq* strut = celem_mathstrut::create();
  EXPECT_FLOAT_EQ(doc.get_view_font_size(strut), 48);
  // Parameter 114 at 20 % counts as 50 %: advance 9 of the fake glyph.
  doc.get_spacing(114).value = 20;
  EXPECT_EQ(doc.integral_circle_width(integral), 4);
  doc.get_spacing(114).value = 200;
  EXPECT_EQ(doc.integral_circle_width(integral), 18);
  for (ceq* n : {integral, big, strut}) delete_node_tree(n);
}

#include "platform/fontlibrary.h"

// With the program's own fonts the widths are those of "QVTimes".
TEST(SpaceWidthsInProgramFonts, MeasuredInQVTimes) {
  ASSERT_TRUE(qv::install_program_fonts(qv::FontSources::Bundled));
  ceqn doc;
  doc.view_rate = 100;
  mychar m;
  m.face = "QVTimes";
  m.size = 48;
  m.code = 'M';
  m.measure(100);
  const float em = static_cast<float>(m.box.right - m.box.left);
  ASSERT_GT(em, 20);
  EXPECT_FLOAT_EQ(doc.space_width(6, 48), em);
  EXPECT_FLOAT_EQ(doc.space_width(4, 48), em / 2);
  m.code = ' ';
  m.measure(100);
  EXPECT_GT(m.advance, 0);
  EXPECT_FLOAT_EQ(doc.space_width(5, 48), static_cast<float>(m.advance));
  qv::uninstall_program_fonts();
}
