// The bundled fonts: every symbol the program can place has ink in the face
// of its font slot, the text faces cover the code page, the measuring rules
// hold on the real faces, and a sheet of every face's layout is rendered for
// a person to look at.
#include "platform/appsettings.h"
#include "platform/fontlibrary.h"
#include "platform/glyphmeasure.h"
#include "platform/imagecanvas.h"
#include "platform/numfmt.h"
#include "platform/pngwrite.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

// The three font-family sets of the program: face of each font slot 0-15.
const char* const kSets[3][16] = {
    {"QVCenturyNew", "QVCenturyNew", "QVCenturyOldGreek", "QVCenturyNew", "QVCenturyOldGreek", "QVArrow",
     "QVBinary", "QVNegate", "QVRelation", "DEDevavudu2", "QVEtc", "QVExtra", "DEDevavuduF", "DEDevavuduF",
     "DEDevavuduF", "DEDevavuduF"},
    {"QVTimes", "QVTimes", "QVGreek", "QVTimes", "QVGreek", "QVArrow", "QVBinary", "QVNegate", "QVRelation",
     "DEDevavudu2", "QVEtc", "QVExtra", "DEDevavuduF", "DEDevavuduF", "DEDevavuduF", "DEDevavuduF"},
    {"ZIv Century", "ZIv Century", "ZIv Greek", "ZIv Century", "ZIv Greek", "ZIv Arrow", "ZIv Binary",
     "ZIv Negate", "ZIv Relation", "ZIv Variable2", "ZIv Etc", "ZIv Extra", "DEDevavuduF", "DEDevavuduF",
     "DEDevavuduF", "DEDevavuduF"},
};

struct Symbol {
  int code = 0;
  std::string name;
  int slot = 0, glyph = 0;
};

// The symbol table: code, TeX name, font slot and glyph code of each of the
// 716 symbols (the first four columns of the font generator's table).
std::vector<Symbol> symbol_table() {
  std::vector<Symbol> out;
  std::ifstream in(std::string(QV_SOURCE_DIR) + "/tools/fonts/symbols.tsv");
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream f(line);
    std::string code, name, slot, glyph;
    std::getline(f, code, '\t'), std::getline(f, name, '\t'), std::getline(f, slot, '\t'),
        std::getline(f, glyph, '\t');
    out.push_back({qv::parse_int(code.c_str()), name, qv::parse_int(slot.c_str()), qv::parse_int(glyph.c_str())});
  }
  return out;
}

qv::LogFont font(const std::string& face, int height, int style = 0) {
  qv::LogFont lf;
  lf.face = face, lf.height = height, lf.weight = style & 1 ? 700 : 400, lf.italic = (style & 2) != 0;
  return lf;
}

class BundledFonts : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(qv::install_program_fonts(qv::FontSources::Bundled)); }
  static void TearDownTestSuite() { qv::uninstall_program_fonts(); }
  void SetUp() override { qv::app_settings().missing_fonts.clear(); }
  qv::FontLibrary& lib() { return *qv::program_fonts(); }

  // Whether the face itself draws `code` with ink.
  ::testing::AssertionResult inked(const std::string& face, unsigned code, int style = 0) {
    qv::LogFont lf = font(face, -100, style);
    if (!lib().resolve(lf).found) return ::testing::AssertionFailure() << face << " not installed";
    if (!lib().has_glyph(lf, code)) return ::testing::AssertionFailure() << face << " has no glyph " << code;
    qv::GlyphMetrics gm;
    if (!lib().glyph_metrics(lf, code, gm)) return ::testing::AssertionFailure() << face << " fails on " << code;
    if (gm.black_box_x == 1 && gm.black_box_y == 1 && gm.origin_y == 0)
      return ::testing::AssertionFailure() << face << " code " << code << " is blank";
    return ::testing::AssertionSuccess();
  }
};

TEST_F(BundledFonts, EverySymbolHasInkInTheFaceOfItsSlot) {
  const std::vector<Symbol> table = symbol_table();
  ASSERT_EQ(table.size(), 716u);
  for (const auto& set : kSets)
    for (const Symbol& s : table) EXPECT_TRUE(inked(set[s.slot], s.glyph)) << s.code << " " << s.name;
}

TEST_F(BundledFonts, SizeVariantsAndStyleShapesHaveInk) {
  std::map<int, Symbol> by_code;
  for (const Symbol& s : symbol_table()) by_code[s.code] = s;
  // Glyph symbols with the number of size variants after them.
  const std::pair<int, int> runs[] = {{282, 4}, {410, 4}, {244, 2}, {395, 2}, {243, 2}, {394, 2}, {266, 2},
                                      {397, 2}, {245, 2}, {396, 2}, {242, 2}, {393, 2}, {531, 2}, {535, 2},
                                      {353, 2}, {478, 2}, {358, 2}, {483, 2}, {362, 4}, {487, 4}, {524, 4},
                                      {642, 4}, {529, 4}};
  for (const auto& set : kSets)
    for (auto [code, n] : runs) {
      const Symbol& s = by_code[code];
      for (int k = 0; k <= n; ++k) EXPECT_TRUE(inked(set[s.slot], s.glyph + k)) << s.name << " + " << k;
    }
  // Summation shapes (slot, glyph) and integral shapes of the SUM and INT
  // styles; the square and vertical integral shapes of code 529 have five
  // sizes too.
  const std::pair<int, int> shapes[] = {{9, 33}, {9, 47}, {9, 124}, {9, 123}, {4, 82}, {2, 83}, {9, 35},
                                        {9, 119}, {9, 121}, {9, 36}, {9, 120}, {9, 122}, {12, 101}, {12, 106},
                                        {12, 111}};
  for (const auto& set : kSets) {
    for (auto [slot, glyph] : shapes) EXPECT_TRUE(inked(set[slot], glyph)) << slot << "/" << glyph;
    for (int k = 0; k < 5; ++k) EXPECT_TRUE(inked(set[12], 106 + k) && inked(set[12], 111 + k)) << k;
  }
}

TEST_F(BundledFonts, TextFacesCoverThePrintableCodePage) {
  for (const char* face : {"QVCenturyNew", "QVTimes", "ZIv Century", "Times New Roman", "Arial", "Courier New"})
    for (int style = 0; style < 4; ++style) {
      auto r = lib().resolve(font(face, -20, style));
      EXPECT_TRUE(r.found && !r.synthetic_bold && !r.synthetic_italic) << face << style;
      for (unsigned code = 0x21; code <= 0xFF; ++code) {
        if (code == 0x7F || code == 0x81 || code == 0x8D || code == 0x8F || code == 0x90 || code == 0x9D ||
            code == 0xA0 || code == 0xAD)
          continue;
        EXPECT_TRUE(inked(face, code, style)) << face << " style " << style << " code " << code;
      }
      // The space and the no-break space exist and are blank.
      qv::GlyphMetrics gm;
      EXPECT_TRUE(lib().has_glyph(font(face, -20, style), 0x20));
      EXPECT_TRUE(lib().has_glyph(font(face, -20, style), 0xA0));
      ASSERT_TRUE(lib().glyph_metrics(font(face, -20, style), 0x20, gm));
      EXPECT_EQ(gm.black_box_x, 1u);
      EXPECT_EQ(gm.origin_y, 0);
    }
}

TEST_F(BundledFonts, MissingStylesAreSynthesised) {
  auto bold = lib().resolve(font("QVArrow", -20, 1));
  EXPECT_TRUE(bold.found);
  EXPECT_TRUE(bold.synthetic_bold);
  EXPECT_FALSE(bold.synthetic_italic);
  qv::GlyphMetrics plain, thick, slanted;
  ASSERT_TRUE(lib().glyph_metrics(font("QVArrow", -240), 34, plain));
  ASSERT_TRUE(lib().glyph_metrics(font("QVArrow", -240, 1), 34, thick));
  ASSERT_TRUE(lib().glyph_metrics(font("QVArrow", -240, 2), 34, slanted));
  EXPECT_EQ(thick.cell_inc_x, plain.cell_inc_x + 10);  // one 24th of the em wider
  EXPECT_GT(thick.black_box_y, plain.black_box_y);
  EXPECT_EQ(slanted.cell_inc_x, plain.cell_inc_x);
  EXPECT_GT(slanted.black_box_x, plain.black_box_x);
}

TEST_F(BundledFonts, DashCodesAndBlanksOnTheRealFaces) {
  qv::CharMeasure dash, n, hyphen;
  // Code 208 in a "QV" face: the minus glyph (code 45) as wide as n.
  ASSERT_TRUE(qv::measure_char("QVTimes", 0, 12, 400, 208, dash));
  ASSERT_TRUE(qv::measure_char("QVTimes", 0, 12, 400, 'n', n));
  ASSERT_TRUE(qv::measure_char("QVTimes", 0, 12, 400, 45, hyphen));
  EXPECT_EQ(dash.advance, n.advance);
  EXPECT_EQ(dash.box_right, n.box_right);
  EXPECT_EQ(dash.left_bearing, n.left_bearing);
  EXPECT_EQ(dash.box_top, hyphen.box_top);
  EXPECT_EQ(dash.box_bottom, hyphen.box_bottom);
  // In another face it is measured as the en dash, code 150.
  qv::CharMeasure tnr, en;
  ASSERT_TRUE(qv::measure_char("Times New Roman", 0, 12, 400, 208, tnr));
  ASSERT_TRUE(qv::measure_char("Times New Roman", 0, 12, 400, 150, en));
  EXPECT_EQ(tnr.advance, en.advance);
  EXPECT_EQ(tnr.box_right, en.box_right);
  // A space: as wide as the average character, as high as the ascent.
  qv::CharMeasure space;
  qv::TextMetrics tm;
  ASSERT_TRUE(qv::measure_char("QVCenturyNew", 2, 12, 400, ' ', space));
  ASSERT_TRUE(lib().text_metrics(qv::measuring_logfont("QVCenturyNew", 2, 12, 400, true), tm));
  EXPECT_EQ(space.box_right, tm.ave_char_width);
  EXPECT_EQ(space.box_bottom, tm.ascent);
  EXPECT_EQ(space.box_top, 0);
  EXPECT_EQ(tm.ascent, 43);  // 0.9 em of 48 pixels
  EXPECT_EQ(tm.descent, 11);
}

TEST_F(BundledFonts, LongFaceNamesReachTheFontsCutToTheirFirst31Bytes) {
  const std::string face = "QVTimes" + std::string(33, 'x');
  qv::FontMeasure fm;
  EXPECT_TRUE(qv::measure_font(face, 0, 12, 100, fm));  // measured in the fallback face
  EXPECT_EQ(qv::app_settings().missing_fonts, face.substr(0, 31));
}

TEST_F(BundledFonts, TheMachinesOwnFontsAreNotUsed) {
  // DejaVu Sans is installed on the build machines but not bundled.
  auto r = lib().resolve(font("DejaVu Sans", -20));
  EXPECT_FALSE(r.found);
  EXPECT_EQ(r.family, "Liberation Serif");
  for (const std::string& dir : {std::string("/usr/share/fonts"), std::string("/usr/local/share/fonts")})
    EXPECT_NE(r.file.compare(0, dir.size(), dir), 0) << r.file;
}

// The name shown under each cell of the sheets: the symbols of a slot face,
// or the character itself.
std::map<std::pair<int, int>, std::string> cell_names() {
  std::map<std::pair<int, int>, std::string> names;
  for (const Symbol& s : symbol_table()) names.emplace(std::make_pair(s.slot, s.glyph), s.name.substr(1));
  return names;
}

int slot_of(const std::string& face) {
  for (const auto& set : kSets)
    for (int s = 5; s < 16; ++s)
      if (face == set[s]) return s;
  if (face.find("Greek") != std::string::npos) return 4;
  return -1;
}

// Renders codes 32 to `last` of one face and style: 16 columns, the code in hex at
// the top left of each cell, the ink centred, the symbol name below.
void render_sheet(qv::FontLibrary& lib, const std::string& face, int style, int last, const std::string& path) {
  const int cw = 96, ch = 96, top = 28;
  qv::ImageCanvas c(16 * cw, top + (last + 1 - 32) / 16 * ch);
  c.FillRect({0, 0, c.width(), c.height()}, qv::StockBrush(qv::WHITE_BRUSH));
  c.SetBkMode(qv::TRANSPARENT);
  const char* styles[] = {"regular", "bold", "italic", "bold italic"};
  c.SelectFont(font("Arial", -16));
  c.TextOut(6, 4, face + " (" + styles[style] + ")");
  static const auto names = cell_names();
  const int slot = slot_of(face);
  c.SelectPen({qv::PS_SOLID, 0, RGB(200, 200, 200)});
  for (int code = 32; code <= last; ++code) {
    const int x0 = (code % 16) * cw, y0 = top + (code / 16 - 2) * ch;
    c.MoveTo(x0, y0), c.LineTo(x0 + cw, y0), c.LineTo(x0 + cw, y0 + ch);
    c.SelectFont(font("Arial", -10));
    c.SetTextColor(RGB(120, 120, 120));
    c.TextOut(x0 + 3, y0 + 2, qv::format("%02X", code));
    qv::LogFont lf = font(face, -44, style);
    if (!lib.has_glyph(lf, unsigned(code))) continue;
    qv::GlyphMetrics gm;
    if (!lib.glyph_metrics(lf, unsigned(code), gm)) continue;
    // Shrink what does not fit the cell.
    const double room_w = cw - 10, room_h = ch - 30;
    const double k = std::min({1.0, room_w / gm.black_box_x, room_h / gm.black_box_y});
    if (k < 1) {
      lf.height = std::min(-6, int(lf.height * k));
      lib.glyph_metrics(lf, unsigned(code), gm);
    }
    qv::TextMetrics tm;
    lib.text_metrics(lf, tm);
    const int x = x0 + (cw - int(gm.black_box_x)) / 2 - gm.origin_x;
    const int baseline = y0 + 14 + (int(room_h) - int(gm.black_box_y)) / 2 + gm.origin_y;
    c.SelectFont(lf);
    c.SetTextColor(0);
    c.TextOut(x, baseline - tm.ascent, std::string(1, char(code)));
    auto it = names.find({slot, code});
    if (slot >= 0 && it != names.end()) {
      c.SelectFont(font("Arial", -10));
      c.SetTextColor(RGB(0, 0, 160));
      c.TextOut(x0 + 3, y0 + ch - 13, it->second.substr(0, 15));
    }
  }
  std::string err;
  qv::PngOptions fast;
  fast.compression_level = 1;
  ASSERT_TRUE(qv::write_png(c, path, fast, &err)) << err;
}

TEST_F(BundledFonts, SheetsOfEveryFaceLayout) {
  const std::string dir = std::string(QV_TEST_OUT) + "/font-sheets";
  std::filesystem::create_directories(dir);
  // Face, style and last code: the text faces and "Symbol" use the whole
  // code page, the others the codes below 128.
  std::vector<std::tuple<std::string, int, int>> faces;
  for (const char* f : {"QVCenturyNew", "QVTimes", "ZIv Century"})
    for (int style = 0; style < 4; ++style) faces.push_back({f, style, 255});
  for (const char* f : {"QVCenturyOldGreek", "QVGreek", "ZIv Greek"})
    for (int style = 0; style < 4; ++style) faces.push_back({f, style, 127});
  faces.push_back({"Symbol", 0, 255});
  for (const char* f : {"QVArrow", "QVBinary", "QVNegate", "QVRelation", "DEDevavudu2", "QVEtc", "QVExtra",
                        "DEDevavuduF", "ZIv Arrow", "ZIv Binary", "ZIv Negate", "ZIv Relation", "ZIv Variable2",
                        "ZIv Etc", "ZIv Extra", "ZIv Fermat", "ZIv Pascal", "ZIv Fraktur"})
    faces.push_back({f, 0, 127});
  for (const auto& [face, style, last] : faces) {
    std::string file = face;
    for (char& ch : file)
      if (ch == ' ') ch = '_';
    const std::string path = dir + "/" + file + "-" + std::to_string(style) + ".png";
    render_sheet(lib(), face, style, last, path);
    EXPECT_TRUE(std::filesystem::file_size(path) > 1000) << path;
  }
}

}  // namespace
