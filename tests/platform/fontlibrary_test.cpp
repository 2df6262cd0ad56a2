#include "platform/fontlibrary.h"

#include "platform/appsettings.h"
#include "platform/glyphmeasure.h"
#include "platform/imagecanvas.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <vector>

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kLeakChecked = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kLeakChecked = true;
#else
constexpr bool kLeakChecked = false;
#endif
#else
constexpr bool kLeakChecked = false;
#endif

qv::LogFont font(const std::string& face, int height, int weight = 400, bool italic = false, int width = 0,
                 int pitch_family = 0) {
  qv::LogFont lf;
  lf.face = face, lf.height = height, lf.weight = weight, lf.italic = italic, lf.width = width;
  lf.pitch_and_family = pitch_family;
  return lf;
}

class FontLibrary : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string err;
    lib_ = qv::FontLibrary::create(qv::bundled_font_dir(), qv::FontSources::Bundled, &err).release();
    ASSERT_NE(lib_, nullptr) << err;
  }
  static void TearDownTestSuite() {
    delete lib_;
    lib_ = nullptr;
  }
  void SetUp() override {
    qv::app_settings().missing_fonts.clear();
    qv::app_settings().check_missing_font = 1;
  }
  static qv::FontLibrary* lib_;
};
qv::FontLibrary* FontLibrary::lib_ = nullptr;

TEST_F(FontLibrary, ClassicTextFacesResolveToTheBundledMetricCompatibleFaces) {
  struct Case { const char* face; int weight; bool italic; const char* family; } cases[] = {
      {"Times New Roman", 400, false, "Liberation Serif"},
      {"Arial", 700, false, "Liberation Sans"},
      {"courier new", 400, true, "Liberation Mono"},
      {"Liberation Serif", 700, true, "Liberation Serif"},
  };
  for (const Case& c : cases) {
    auto r = lib_->resolve(font(c.face, -12, c.weight, c.italic));
    EXPECT_TRUE(r.found) << c.face;
    EXPECT_EQ(r.family, c.family) << c.face;
    EXPECT_FALSE(r.synthetic_bold || r.synthetic_italic) << c.face;  // real styles exist
  }
  EXPECT_TRUE(qv::app_settings().missing_fonts.empty());
}

TEST_F(FontLibrary, MissingFacesFallBackByFamilyAndAreReportedOnce) {
  struct Case { int pitch_family; const char* family; } cases[] = {
      {0, "Liberation Serif"}, {0x12, "Liberation Serif"}, {0x22, "Liberation Sans"}, {0x31, "Liberation Mono"}};
  for (const Case& c : cases) {
    auto r = lib_->resolve(font("NoSuchFace", -12, 400, false, 0, c.pitch_family));
    EXPECT_FALSE(r.found);
    EXPECT_EQ(r.family, c.family) << c.pitch_family;
  }
  qv::TextMetrics tm;
  EXPECT_TRUE(lib_->text_metrics(font("NoSuchFace", -12), tm));  // measured in the fallback
  EXPECT_TRUE(lib_->text_metrics(font("NoSuchFace", -20), tm));
  EXPECT_TRUE(lib_->text_metrics(font("Another Face", -20), tm));
  EXPECT_EQ(qv::app_settings().missing_fonts, "NoSuchFace, Another Face");
  // With the check switched off nothing is added; an empty face is no face.
  qv::app_settings().check_missing_font = 0;
  EXPECT_TRUE(lib_->text_metrics(font("Third Face", -20), tm));
  qv::app_settings().check_missing_font = 1;
  EXPECT_TRUE(lib_->text_metrics(font("", -20), tm));
  EXPECT_EQ(qv::app_settings().missing_fonts, "NoSuchFace, Another Face");
}

// A face is looked up once for all the sizes it is measured at (the start
// alone measures faces at a dozen sizes); a missing face is looked up again
// each time, so that it still falls back and is reported.
TEST_F(FontLibrary, AFaceIsMatchedOnceForAllItsSizes) {
  qv::TextMetrics tm;
  const int before = lib_->matches_made();
  for (int h : {-8, -10, -12, -16, -24, -36, -48})
    ASSERT_TRUE(lib_->text_metrics(font("Courier New", h, 700), tm)) << h;
  EXPECT_EQ(lib_->matches_made() - before, 1);
  EXPECT_EQ(lib_->resolve(font("Courier New", -9, 700)).family, "Liberation Mono");
  EXPECT_EQ(lib_->matches_made() - before, 1);
  const int missing = lib_->matches_made();
  EXPECT_TRUE(lib_->text_metrics(font("Missing Face", -10), tm));
  EXPECT_TRUE(lib_->text_metrics(font("Missing Face", -14), tm));
  EXPECT_GE(lib_->matches_made() - missing, 4);  // face and fallback, each time
  EXPECT_EQ(qv::app_settings().missing_fonts, "Missing Face");
}

// Liberation Serif: 2048 units per em, Windows ascent 1825, descent 443,
// line gap 87, average width 1163, box -362 .. 2062; 'H' ink 59,0 .. 1419,1341
// with advance 1479.
TEST_F(FontLibrary, TextMetricsFollowTheHeightRules) {
  struct Case { int height, width; qv::TextMetrics tm; } cases[] = {
      // height, ascent, descent, internal, external, average, max
      {-2048, 0, {2268, 1825, 443, 220, 87, 1163, 2424}},
      {2268, 0, {2268, 1825, 443, 220, 87, 1163, 2424}},  // positive: the cell
      {-16, 0, {17, 14, 3, 1, 1, 9, 19}},
      {-2048, 2326, {2268, 1825, 443, 220, 87, 2326, 4848}},  // twice as wide
  };
  for (const Case& c : cases) {
    qv::TextMetrics tm;
    ASSERT_TRUE(lib_->text_metrics(font("Times New Roman", c.height, 400, false, c.width), tm));
    EXPECT_EQ(tm.height, c.tm.height) << c.height;
    EXPECT_EQ(tm.ascent, c.tm.ascent) << c.height;
    EXPECT_EQ(tm.descent, c.tm.descent) << c.height;
    EXPECT_EQ(tm.internal_leading, c.tm.internal_leading) << c.height;
    EXPECT_EQ(tm.external_leading, c.tm.external_leading) << c.height;
    EXPECT_EQ(tm.ave_char_width, c.tm.ave_char_width) << c.height;
    EXPECT_EQ(tm.max_char_width, c.tm.max_char_width) << c.height;
  }
  qv::TextMetrics tm;
  EXPECT_FALSE(lib_->text_metrics(font("Times New Roman", -100000), tm));
}

TEST_F(FontLibrary, GlyphMetricsInkBlankAndUnmappedCodes) {
  struct Case { int height; unsigned code; qv::GlyphMetrics gm; } cases[] = {
      // black box x, y, origin x, y, cell increment
      {-2048, 'H', {1360, 1341, 59, 1341, 1479, 0}},
      {-2048, 'g', {897, 1493, 88, 1051, 1024, 0}},
      {-16, 'H', {12, 11, 0, 11, 12, 0}},   // ink rounded outwards
      {-2048, ' ', {1, 1, 0, 0, 512, 0}},   // no outline: a 1 x 1 box on the baseline
  };
  for (const Case& c : cases) {
    qv::GlyphMetrics gm;
    ASSERT_TRUE(lib_->glyph_metrics(font("Times New Roman", c.height), c.code, gm));
    EXPECT_EQ(gm.black_box_x, c.gm.black_box_x) << c.code;
    EXPECT_EQ(gm.black_box_y, c.gm.black_box_y) << c.code;
    EXPECT_EQ(gm.origin_x, c.gm.origin_x) << c.code;
    EXPECT_EQ(gm.origin_y, c.gm.origin_y) << c.code;
    EXPECT_EQ(gm.cell_inc_x, c.gm.cell_inc_x) << c.code;
  }
  // Code page codes: 0x80 is the euro sign; 0x81 has no character and
  // measures as the font's default glyph, as the code 0x7F does.
  qv::LogFont serif = font("Times New Roman", -2048);
  EXPECT_TRUE(lib_->has_glyph(serif, 0x80));
  EXPECT_FALSE(lib_->has_glyph(serif, 0x81));
  qv::GlyphMetrics undefined, notdef;
  ASSERT_TRUE(lib_->glyph_metrics(serif, 0x81, undefined));
  ASSERT_TRUE(lib_->glyph_metrics(serif, 0x7F, notdef));
  EXPECT_EQ(undefined.cell_inc_x, notdef.cell_inc_x);
  // A width stretches horizontally only.
  qv::GlyphMetrics wide;
  ASSERT_TRUE(lib_->glyph_metrics(font("Times New Roman", -2048, 400, false, 2326), 'H', wide));
  EXPECT_EQ(wide.cell_inc_x, 2958);
  EXPECT_EQ(wide.black_box_y, 1341u);
}

TEST_F(FontLibrary, OutlinesAreTheMeasuredGlyphs) {
  for (const char* face : {"Times New Roman", "Arial", "Courier New"})
    for (int style = 0; style < 4; ++style)
      for (unsigned code : {unsigned('g'), unsigned('Q'), 0xE9u}) {
        qv::LogFont lf = font(face, -37, style & 1 ? 700 : 400, style & 2);
        qv::GlyphMetrics gm;
        qv::GlyphPath path;
        ASSERT_TRUE(lib_->glyph_metrics(lf, code, gm));
        ASSERT_TRUE(lib_->glyph_outline(lf, code, path));
        double l = 1e9, r = -1e9, b = 1e9, t = -1e9;
        for (const auto& op : path.ops)
          if (op.kind != qv::GlyphPath::Op::Close)
            l = std::min(l, op.x), r = std::max(r, op.x), b = std::min(b, op.y), t = std::max(t, op.y);
        // On-curve points lie inside the black box and reach close to its edges.
        EXPECT_GE(l, gm.origin_x - 1e-9) << face << code;
        EXPECT_LE(r, gm.origin_x + int(gm.black_box_x) + 1e-9) << face << code;
        EXPECT_LE(t, gm.origin_y + 1e-9) << face << code;
        EXPECT_GE(b, gm.origin_y - int(gm.black_box_y) - 1e-9) << face << code;
        EXPECT_LT(gm.origin_x + int(gm.black_box_x) - r, 1.5) << face << code;
        EXPECT_LT(gm.origin_y - t, 1.5) << face << code;
      }
}

TEST_F(FontLibrary, FamilyListHoldsBundledFacesAndAliases) {
  std::vector<std::string> fams = lib_->families();
  for (const char* f : {"Liberation Serif", "Liberation Mono", "Times New Roman", "Arial", "Courier New"})
    EXPECT_NE(std::find(fams.begin(), fams.end(), f), fams.end()) << f;
  EXPECT_TRUE(std::is_sorted(fams.begin(), fams.end(), [](const std::string& a, const std::string& b) {
    std::string x = a, y = b;
    for (char& c : x) c = char(std::tolower(static_cast<unsigned char>(c)));
    for (char& c : y) c = char(std::tolower(static_cast<unsigned char>(c)));
    return x < y;
  }));
}

// A family asked for by its name is found exactly when the listing of every
// family names it: byte for byte, first family names only, no alias faces.
TEST_F(FontLibrary, FindsAFamilyByItsNameAsTheListingNamesIt) {
  const std::vector<std::string> listed = lib_->families();
  ASSERT_FALSE(listed.empty());
  const std::vector<std::string> aliases = {"Times New Roman", "Arial", "Courier New"};
  auto is_listed = [&](const std::string& name) { return std::find(listed.begin(), listed.end(), name) != listed.end(); };
  for (const std::string& fam : listed) {
    const bool alias = std::find(aliases.begin(), aliases.end(), fam) != aliases.end();
    if (!alias) {
      EXPECT_TRUE(lib_->lists_family(fam)) << fam;
    }
    std::string lower = fam;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    for (const std::string& other : {lower, fam + " ", fam.substr(0, fam.size() - 1), "@" + fam})
      if (!is_listed(other)) {
        EXPECT_FALSE(lib_->lists_family(other)) << "'" << other << "'";
      }
  }
  for (const char* name : {"", "NoSuchFace", "Liberation Sans\x81"}) EXPECT_FALSE(lib_->lists_family(name)) << name;
}

// The program's setting: the machine's fonts are offered too, but a face
// the bundled fonts have always comes from them. (Skipped under the leak
// checker: loading the system's configuration leaks inside fontconfig.)
TEST(ProgramFonts, SystemFontsComeAfterTheBundledOnes) {
  if (kLeakChecked) GTEST_SKIP() << "system font configuration under the leak checker";
  std::string err;
  auto lib = qv::FontLibrary::create(qv::bundled_font_dir(), qv::FontSources::BundledAndSystem, &err);
  ASSERT_NE(lib, nullptr) << err;
  const std::string dir = qv::bundled_font_dir();
  for (const char* face : {"Times New Roman", "Liberation Serif", "QVTimes", "DEDevavuduF"}) {
    auto r = lib->resolve(font(face, -12));
    EXPECT_TRUE(r.found) << face;
    EXPECT_EQ(r.file.compare(0, dir.size(), dir), 0) << face << ": " << r.file;
  }
  // The machine's families are found by their names as well.
  for (const std::string& fam : lib->families())
    if (fam != "Times New Roman" && fam != "Arial" && fam != "Courier New") {
      EXPECT_TRUE(lib->lists_family(fam)) << fam;
    }
  std::string err2;
  auto bundled = qv::FontLibrary::create(dir, qv::FontSources::Bundled, &err2);
  ASSERT_NE(bundled, nullptr);
  const std::vector<std::string> own = bundled->families();
  for (const std::string& fam : lib->families())
    if (std::find(own.begin(), own.end(), fam) == own.end()) {
      auto r = lib->resolve(font(fam, -12));
      EXPECT_TRUE(r.found) << fam;
      EXPECT_NE(r.file.compare(0, dir.size(), dir), 0) << fam;
      return;
    }
  GTEST_SKIP() << "the machine has no fonts of its own";
}

TEST(ProgramFonts, InstallMeasureAndInstalledList) {
  ASSERT_TRUE(qv::install_program_fonts(qv::FontSources::Bundled));
  EXPECT_EQ(&qv::font_measurer(), qv::program_fonts());
  qv::FontMeasure fm;
  ASSERT_TRUE(qv::measure_font("Times New Roman", 0, 12, 400, fm));  // 48 pixels
  EXPECT_EQ(fm.ascent, 43);   // 1825 * 48 / 2048 = 42.8
  EXPECT_EQ(fm.descent, 10);  // 443 * 48 / 2048 = 10.4
  ASSERT_TRUE(LoadInstalledFontFamilies());
  EXPECT_TRUE(IsFontAvailable("Times New Roman"));
  EXPECT_TRUE(IsFontAvailable(std::string("Liberation Sans")));
  EXPECT_FALSE(IsFontAvailable("times new roman"));  // exact comparison
  EXPECT_FALSE(IsFontAvailable(static_cast<const char*>(nullptr)));
  EXPECT_FALSE(IsFontAvailable("NoSuchFace"));
  qv::uninstall_program_fonts();
  EXPECT_FALSE(qv::measure_font("Times New Roman", 0, 12, 400, fm));
  EXPECT_FALSE(LoadInstalledFontFamilies());
}

// A suite of its own, so that its process has listed no fonts before: the
// fonts of a new document's styles are found by their names, and only an
// alias face or a name of no installed family has every family listed.
TEST(InstalledFontList, FamiliesFoundByNameNeedNoListing) {
  ASSERT_FALSE(InstalledFontsListed());
  ASSERT_TRUE(qv::install_program_fonts(qv::FontSources::Bundled));
  for (const char* face : {"Liberation Sans", "Liberation Serif", "DEDevavuduF"}) EXPECT_TRUE(IsFontAvailable(face)) << face;
  EXPECT_FALSE(InstalledFontsListed());
  EXPECT_FALSE(IsFontAvailable("liberation sans"));
  EXPECT_TRUE(InstalledFontsListed());
  EXPECT_TRUE(IsFontAvailable("Times New Roman"));
  EXPECT_TRUE(IsFontAvailable("Liberation Sans"));
  qv::uninstall_program_fonts();
}

// A glyph stretched to fill a rectangle as the drawing code does it: a
// font as wide as the rectangle, its black box measured, then a font scaled
// by the rectangle over the black box, the ink's corner put on the
// rectangle's corner.
TEST(ProgramFonts, GlyphsStretchByTheFontWidth) {
  ASSERT_TRUE(qv::install_program_fonts(qv::FontSources::Bundled));
  // The first font's size: the black box measured there sets the scale,
  // so a flat glyph needs a size at which its few pixels of ink are exact
  // enough.
  struct Case { const char* face; unsigned code; int size; qv::Rect r; } cases[] = {
      {"DEDevavuduF", 81, 24, {20, 10, 50, 130}},    // a tall parenthesis
      {"DEDevavuduF", 116, 200, {10, 40, 150, 60}},  // a wide tilde
      {"QVCenturyNew", 'o', 24, {30, 30, 130, 60}},  // a flattened letter
  };
  for (const Case& c : cases) {
    qv::ImageCanvas dc(180, 150);
    dc.FillRect({0, 0, 180, 150}, qv::StockBrush(qv::WHITE_BRUSH));
    dc.SetBkMode(qv::TRANSPARENT);
    qv::LogFont lf = font(c.face, -c.size, 400, false, c.r.width());
    dc.SelectFont(lf);
    qv::GlyphMetrics gm;
    qv::TextMetrics tm;
    ASSERT_TRUE(dc.GetTextMetrics(tm));
    ASSERT_TRUE(dc.GetGlyphMetrics(c.code, gm));
    lf.height = -(c.r.height() * c.size / int(gm.black_box_y));
    lf.width = c.r.width() * tm.ave_char_width / int(gm.black_box_x);
    dc.SelectFont(lf);
    ASSERT_TRUE(dc.GetTextMetrics(tm));
    ASSERT_TRUE(dc.GetGlyphMetrics(c.code, gm));
    dc.TextOut(c.r.left - gm.origin_x, c.r.top + gm.origin_y - tm.ascent, std::string(1, char(c.code)));
    int l = 999, t = 999, r = -1, b = -1;
    for (int y = 0; y < 150; ++y)
      for (int x = 0; x < 180; ++x)
        if (dc.GetPixel(x, y) != RGB(255, 255, 255))
          l = std::min(l, x), r = std::max(r, x), t = std::min(t, y), b = std::max(b, y);
    EXPECT_NEAR(l, c.r.left, 2) << c.face << c.code;
    EXPECT_NEAR(r + 1, c.r.right, 3) << c.face << c.code;
    EXPECT_NEAR(t, c.r.top, 2) << c.face << c.code;
    EXPECT_NEAR(b + 1, c.r.bottom, 3) << c.face << c.code;
  }
  qv::uninstall_program_fonts();
}

TEST(ProgramFonts, TextIsDrawnWithItsTopAtY) {
  ASSERT_TRUE(qv::install_program_fonts(qv::FontSources::Bundled));
  qv::ImageCanvas c(80, 60);
  c.FillRect({0, 0, 80, 60}, qv::StockBrush(qv::WHITE_BRUSH));
  c.SelectFont(font("Times New Roman", -40));
  c.SetBkMode(qv::TRANSPARENT);
  c.SetTextColor(RGB(0, 0, 0));
  ASSERT_TRUE(c.TextOut(10, 5, "H"));
  qv::TextMetrics tm;
  qv::GlyphMetrics gm;
  ASSERT_TRUE(c.GetTextMetrics(tm));
  ASSERT_TRUE(c.GetGlyphMetrics('H', gm));
  // The ink lies in the measured black box, placed on the baseline y + ascent.
  const int baseline = 5 + tm.ascent;
  int l = 99, r = -1, t = 99, b = -1;
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 80; ++x)
      if (c.GetPixel(x, y) != RGB(255, 255, 255))
        l = std::min(l, x), r = std::max(r, x), t = std::min(t, y), b = std::max(b, y);
  EXPECT_GE(l, 10 + gm.origin_x);
  EXPECT_LE(r, 10 + gm.origin_x + int(gm.black_box_x) - 1);
  EXPECT_GE(t, baseline - gm.origin_y);
  EXPECT_EQ(b, baseline - 1);  // 'H' stands on the baseline
  // An opaque background fills the cells from y down by the cell height.
  qv::ImageCanvas d(80, 60);
  d.SelectFont(font("Times New Roman", -40));
  d.SetBkColor(RGB(0, 0, 255));
  d.TextOut(10, 5, "H");
  EXPECT_EQ(d.GetPixel(10, 5), RGB(0, 0, 255));
  EXPECT_EQ(d.GetPixel(10 + gm.cell_inc_x - 1, 5 + tm.height - 1), RGB(0, 0, 255));
  EXPECT_EQ(d.GetPixel(10 + gm.cell_inc_x, 5), 0u);
  qv::uninstall_program_fonts();
  EXPECT_FALSE(c.TextOut(10, 5, "H"));
}

// Text is drawn from the glyphs' kept masks: pixel for pixel what filling
// each glyph's outline at the pen gives, smoothed or with hard edges, the
// first time and from the kept mask, and for glyphs too large to keep
// (whose outline is filled where they are drawn).
TEST(ProgramFonts, TextIsTheFillOfItsGlyphOutlines) {
  ASSERT_TRUE(qv::install_program_fonts(qv::FontSources::Bundled));
  qv::LogFont hard = font("Arial", -31);
  hard.quality = 3;
  const struct Case {
    const char* what;
    qv::LogFont lf;
    std::string text;
  } cases[] = {
      {"small", font("Times New Roman", -13), "Ag,f"},
      {"italic overhangs", font("Times New Roman", -47, 400, true), "fj)"},
      {"synthetic bold symbols", font("DEDevavuduF", -61, 700), "\x51\x74"},
      {"hard edges", hard, "sw"},
      {"too large to keep", font("Times New Roman", -700), "W"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int w = 1000, h = 900, x = 7, y = 5;
    std::vector<std::vector<COLORREF>> drawn;
    for (int round = 0; round < 2; ++round) {
      qv::ImageCanvas dc(w, h);
      dc.FillRect({0, 0, w, h}, qv::StockBrush(qv::WHITE_BRUSH));
      dc.SetBkMode(qv::TRANSPARENT);
      dc.SetTextColor(RGB(20, 40, 160));
      dc.SelectFont(c.lf);
      ASSERT_TRUE(dc.TextOut(x, y, c.text));
      drawn.emplace_back();
      for (int r = 0; r < h; ++r)
        for (int col = 0; col < w; ++col) drawn.back().push_back(dc.GetPixel(col, r));
    }
    EXPECT_TRUE(drawn[0] == drawn[1]) << "from the kept masks";

    qv::FontLibrary* lib = qv::program_fonts();
    qv::TextMetrics tm;
    ASSERT_TRUE(lib->text_metrics(c.lf, tm));
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 20 / 255.0, 40 / 255.0, 160 / 255.0);
    cairo_set_antialias(cr, c.lf.quality == 3 ? CAIRO_ANTIALIAS_NONE : CAIRO_ANTIALIAS_GRAY);
    double pen = x;
    const double baseline = y + tm.ascent;
    for (unsigned char code : c.text) {
      qv::GlyphPath gp;
      ASSERT_TRUE(lib->glyph_outline(c.lf, code, gp));
      cairo_new_path(cr);
      for (const qv::GlyphPath::Op& op : gp.ops) {
        switch (op.kind) {
          case qv::GlyphPath::Op::Move: cairo_move_to(cr, pen + op.x, baseline - op.y); break;
          case qv::GlyphPath::Op::Line: cairo_line_to(cr, pen + op.x, baseline - op.y); break;
          case qv::GlyphPath::Op::Cubic:
            cairo_curve_to(cr, pen + op.x1, baseline - op.y1, pen + op.x2, baseline - op.y2, pen + op.x,
                           baseline - op.y);
            break;
          case qv::GlyphPath::Op::Close: cairo_close_path(cr); break;
        }
      }
      cairo_fill(cr);
      qv::GlyphMetrics gm;
      ASSERT_TRUE(lib->glyph_metrics(c.lf, code, gm));
      pen += gm.cell_inc_x;
    }
    cairo_destroy(cr);
    cairo_surface_flush(s);
    int differ = 0, ink = 0;
    for (int r = 0; r < h; ++r) {
      const auto* row = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(s) +
                                                          size_t(cairo_image_surface_get_stride(s)) * r);
      for (int col = 0; col < w; ++col) {
        const uint32_t p = row[col] & 0xFFFFFF;
        const COLORREF want = RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
        if (want != RGB(255, 255, 255)) ++ink;
        if (drawn[0][size_t(r) * w + col] != want) ++differ;
      }
    }
    cairo_surface_destroy(s);
    EXPECT_GT(ink, 30);
    EXPECT_EQ(differ, 0);
  }
  qv::uninstall_program_fonts();
}

}  // namespace

// The font box's pictures come from the kinds: every listed family has
// one, from the same listing; the bundled fonts are all TrueType files.
TEST(ProgramFonts, FamilyKindsFromTheSameListing) {
  ASSERT_TRUE(qv::install_program_fonts(qv::FontSources::Bundled));
  qv::FontLibrary* lib = qv::program_fonts();
  std::map<std::string, qv::FontLibrary::Kind> kinds;
  const std::vector<std::string> fams = lib->families_and_kinds(&kinds);
  EXPECT_EQ(fams, lib->families());
  EXPECT_EQ(kinds, lib->family_kinds());
  ASSERT_EQ(kinds.size(), fams.size());
  for (const std::string& f : fams) {
    ASSERT_TRUE(kinds.count(f)) << f;
    EXPECT_EQ(kinds[f], qv::FontLibrary::Kind::TrueType) << f;
  }
  EXPECT_TRUE(kinds.count("Times New Roman"));  // an alias face takes its file's kind
  ASSERT_TRUE(LoadInstalledFontFamilies());
  EXPECT_EQ(InstalledFontKinds(), kinds);
  qv::uninstall_program_fonts();
}
