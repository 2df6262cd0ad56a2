// The pictures of the format dialogs' radio buttons: delimiters and frames
// come out of the layout (each one its own), and the alignment drawings
// line their marks up as their values say.
#include "dialogs/fence_dlgs.h"
#include "dialogs/format_pictures.h"
#include "dialogs/frame_font_dlgs.h"
#include "platform/fontlibrary.h"
#include "platform/imagecanvas.h"
#include "platform/pngwrite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

using namespace qv;
using namespace qv::dlg;

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);

std::string pixels(const ImageCanvas& c) {
  std::string s;
  for (int y = 0; y < c.height(); ++y)
    for (int x = 0; x < c.width(); ++x) s += c.GetPixel(x, y) == kWhite ? '.' : '#';
  return s;
}

int inked(const ImageCanvas& c) {
  int n = 0;
  for (int y = 0; y < c.height(); ++y)
    for (int x = 0; x < c.width(); ++x) n += c.GetPixel(x, y) != kWhite;
  return n;
}

// Dark pixels only (the alignment drawings' guide line is grey).
bool dark(const ImageCanvas& c, int x, int y) {
  const COLORREF p = c.GetPixel(x, y);
  return GetRValue(p) < 100 && GetGValue(p) < 100 && GetBValue(p) < 100;
}

void keep(const ImageCanvas& c, const std::string& name) {
  const std::filesystem::path dir = std::filesystem::path(QV_TEST_OUT) / "dialogs";
  std::filesystem::create_directories(dir);
  write_png(c, (dir / name).string());
}

TEST(FormatPictures, EveryDelimiterAndFrameDrawsItsOwnPicture) {
  // Delimiters and the framed "x" are glyphs of the program's fonts.
  static const bool fonts = install_program_fonts(FontSources::Bundled);
  ASSERT_TRUE(fonts);
  // All delimiters of one side in a strip, kept to be looked at.
  for (bool left : {true, false}) {
    ImageCanvas strip(kFencePictureWidth * kFenceEntries, kFencePictureHeight);
    std::map<std::string, int> seen;
    for (int i = 0; i < kFenceEntries; ++i) {
      SCOPED_TRACE(i);
      ImageCanvas c(kFencePictureWidth, kFencePictureHeight);
      PaintFencePicture(c, c.width(), c.height(), nullptr, FenceSymbolAt(i), left);
      EXPECT_GT(inked(c), 6);
      const auto [at, fresh] = seen.emplace(pixels(c), i);
      EXPECT_TRUE(fresh) << "drawn like entry " << at->second;
      strip.BitBlt(i * kFencePictureWidth, 0, c.width(), c.height(), &c, 0, 0, SRCCOPY);
    }
    keep(strip, left ? "fence_pictures_left.png" : "fence_pictures_right.png");
  }
  // The horizontal bars and braces: a picture of its own for each code
  // with a symbol, under the letter for the first 18 codes and over it for
  // the next 18 (the cross is drawn through it); the others' numbers in grey.
  ImageCanvas hstrip(kHFencePictureWidth * kHFenceEntries / 2, 2 * kHFencePictureHeight);
  std::map<std::string, int> hseen;
  int drawable = 0;
  for (int i = 0; i < kHFenceEntries; ++i) {
    const int code = HorizontalFenceCode(i);
    const bool over = i >= kHFenceEntries / 2;
    SCOPED_TRACE(code);
    ImageCanvas c(kHFencePictureWidth, kHFencePictureHeight);
    PaintHorizontalFencePicture(c, c.width(), c.height(), nullptr, code, over);
    if (!HorizontalFenceDrawable(code)) {
      // Only the code's number, in grey.
      EXPECT_GT(inked(c), 6);
      for (int y = 0; y < c.height(); ++y)
        for (int x = 0; x < c.width(); ++x) ASSERT_FALSE(dark(c, x, y)) << x << "," << y;
      continue;
    }
    ++drawable;
    EXPECT_GT(inked(c), 10);
    const auto [at, fresh] = hseen.emplace(pixels(c), code);
    EXPECT_TRUE(fresh) << "drawn like code " << at->second;
    // The symbol runs along the letter: its row of most ink lies in the
    // half of the inked rows it stands in.
    int top = c.height(), bottom = -1, densest = -1, most = 0;
    for (int y = 0; y < c.height(); ++y) {
      int n = 0;
      for (int x = 0; x < c.width(); ++x) n += c.GetPixel(x, y) != kWhite;
      if (n) top = std::min(top, y), bottom = y;
      if (n > most) most = n, densest = y;
    }
    if (code != 37) {
      EXPECT_EQ(2 * densest < top + bottom, over) << densest << " in " << top << "-" << bottom;
    }
    hstrip.BitBlt((i % (kHFenceEntries / 2)) * kHFencePictureWidth, over ? kHFencePictureHeight : 0, c.width(),
                  c.height(), &c, 0, 0, SRCCOPY);
  }
  EXPECT_EQ(drawable, 10);
  keep(hstrip, "hfence_pictures.png");
  ImageCanvas strip(kFramePictureWidth * kFrameStyles, kFramePictureHeight);
  std::map<std::string, int> seen;
  for (int s = 0; s < kFrameStyles; ++s) {
    SCOPED_TRACE(s);
    ImageCanvas c(kFramePictureWidth, kFramePictureHeight);
    PaintFramePicture(c, c.width(), c.height(), nullptr, s);
    EXPECT_GT(inked(c), 20);
    const auto [at, fresh] = seen.emplace(pixels(c), s);
    EXPECT_TRUE(fresh) << "drawn like style " << at->second;
    strip.BitBlt(s * kFramePictureWidth, 0, c.width(), c.height(), &c, 0, 0, SRCCOPY);
  }
  keep(strip, "frame_pictures.png");
}

// The first and last dark column of each of the three rows of marks.
struct Extent {
  int first = -1, last = -1;
};
std::vector<Extent> row_extents(const ImageCanvas& c) {
  std::vector<Extent> rows;
  const int pitch = c.height() / 3;
  for (int r = 0; r < 3; ++r) {
    Extent e;
    for (int y = r * pitch; y < (r + 1) * pitch; ++y)
      for (int x = 0; x < c.width(); ++x)
        if (dark(c, x, y)) {
          if (e.first < 0 || x < e.first) e.first = x;
          e.last = std::max(e.last, x);
        }
    rows.push_back(e);
  }
  return rows;
}

TEST(FormatPictures, AlignmentDrawingsLineUpAsTheirValuesSay) {
  ImageCanvas strip(kAlignPictureWidth * 10, kAlignPictureHeight);
  for (int v = 0; v < 7; ++v) {
    SCOPED_TRACE(v);
    ImageCanvas c(kAlignPictureWidth, kAlignPictureHeight);
    PaintColumnAlignPicture(c, c.width(), c.height(), v);
    strip.BitBlt(v * kAlignPictureWidth, 0, c.width(), c.height(), &c, 0, 0, SRCCOPY);
    const std::vector<Extent> rows = row_extents(c);
    for (const Extent& e : rows) ASSERT_GE(e.first, 0);
    switch (v) {
      case 0: EXPECT_TRUE(rows[0].first == rows[1].first && rows[1].first == rows[2].first); break;
      case 1:
        for (const Extent& e : rows) EXPECT_NEAR(e.first + e.last, rows[1].first + rows[1].last, 1);
        break;
      case 2: EXPECT_TRUE(rows[0].last == rows[1].last && rows[1].last == rows[2].last); break;
      // At "=": the row without one starts at the left edge (3) or where
      // the right-hand sides start (4), right of every row's start.
      case 3: EXPECT_LT(rows[2].first, rows[0].first); break;
      case 4: EXPECT_GT(rows[2].first, rows[1].first + 4); break;
      default: break;
    }
  }
  // Rows: top (1) hangs the cells from one line, bottom (2) stands them on
  // one, centre (0) centres them.
  for (int v = 0; v < 3; ++v) {
    SCOPED_TRACE(v);
    ImageCanvas c(kAlignPictureWidth, kAlignPictureHeight);
    PaintRowAlignPicture(c, c.width(), c.height(), v);
    strip.BitBlt((7 + v) * kAlignPictureWidth, 0, c.width(), c.height(), &c, 0, 0, SRCCOPY);
    std::vector<int> tops, bottoms;
    for (int x = 0; x < c.width(); ++x) {
      int top = -1, bottom = -1;
      for (int y = 0; y < c.height(); ++y)
        if (dark(c, x, y)) {
          if (top < 0) top = y;
          bottom = y;
        }
      // The left edge of each cell: a dark column after a light one.
      if (top >= 0 && (x == 0 || !dark(c, x - 1, top))) {
        tops.push_back(top);
        bottoms.push_back(bottom);
      }
    }
    ASSERT_EQ(tops.size(), 3u);
    switch (v) {
      case 0:
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(tops[i] + bottoms[i], tops[1] + bottoms[1], 1);
        break;
      case 1: EXPECT_TRUE(tops[0] == tops[1] && tops[1] == tops[2]); break;
      default: EXPECT_TRUE(bottoms[0] == bottoms[1] && bottoms[1] == bottoms[2]); break;
    }
  }
  keep(strip, "align_pictures.png");
}

// Where a fence drawing puts things: the baseline (grey line at the left
// edge), the cell (its grey fill) and the left bracket's stem (the darkest
// column), rows half-open; `broken` when the stem has a gap.
struct FenceLayout {
  int baseline = -1, cell_top = -1, cell_bottom = -1, top = -1, bottom = -1;
  bool broken = false;
};
FenceLayout measure_fence(const ImageCanvas& c) {
  constexpr COLORREF kCell = RGB(198, 198, 198);
  FenceLayout f;
  for (int y = 0; y < c.height(); ++y)
    if (f.baseline < 0 && c.GetPixel(1, y) != kWhite) f.baseline = y;
  int stem = -1, most = 0;
  for (int x = 0; x < c.width(); ++x) {
    int n = 0;
    for (int y = 0; y < c.height(); ++y) {
      n += dark(c, x, y);
      if (c.GetPixel(x, y) == kCell) {
        if (f.cell_top < 0 || y < f.cell_top) f.cell_top = y;
        f.cell_bottom = std::max(f.cell_bottom, y + 1);
      }
    }
    if (n > most) most = n, stem = x;
  }
  for (int y = 0; y < c.height(); ++y)
    if (dark(c, stem, y)) {
      if (f.top < 0) f.top = y;
      f.broken = f.broken || (f.bottom >= 0 && f.bottom < y);
      f.bottom = y + 1;
    }
  return f;
}

TEST(FormatPictures, FenceAlignmentDrawingsShowHowTheFenceSitsAndGrows) {
  ImageCanvas strip(kFenceAlignPictureWidth * 6, kFenceAlignPictureHeight);
  std::map<std::string, int> seen;
  FenceLayout m[6];
  for (int v = 0; v < 6; ++v) {
    SCOPED_TRACE(v);
    ImageCanvas c(kFenceAlignPictureWidth, kFenceAlignPictureHeight);
    PaintFenceAlignPicture(c, c.width(), c.height(), v);
    strip.BitBlt(v * kFenceAlignPictureWidth, 0, c.width(), c.height(), &c, 0, 0, SRCCOPY);
    const auto [at, fresh] = seen.emplace(pixels(c), v);
    EXPECT_TRUE(fresh) << "drawn like mode " << at->second;
    m[v] = measure_fence(c);
    ASSERT_GE(m[v].baseline, 0);
    ASSERT_GE(m[v].cell_top, 0);
    ASSERT_GE(m[v].top, 0);
    EXPECT_EQ(m[v].broken, v == 3 || v == 4) << "only semi-fixed fences show their steps";
  }
  keep(strip, "fence_align_pictures.png");
  const auto centre2 = [](int a, int b) { return a + b; };
  // Mode 0's fence is centred on the math axis: the axis the centre-aligned
  // cells (2, 4) are centred on, while the baseline-aligned ones keep the
  // cell on the same place on the line.
  const int axis2 = centre2(m[0].top, m[0].bottom);
  for (int v : {1, 3, 5}) EXPECT_EQ(m[v].cell_bottom - m[v].baseline, m[0].cell_bottom - m[0].baseline) << v;
  for (int v : {2, 4}) {
    EXPECT_NEAR(centre2(m[v].cell_top, m[v].cell_bottom), axis2, 1) << v;
    EXPECT_NE(m[v].cell_top, m[0].cell_top) << v;
  }
  // Balanced: reaches as far below the axis as the cell reaches above, so
  // further past the cell's bottom than past its top.
  EXPECT_LE(m[0].top, m[0].cell_top);
  EXPECT_GT(m[0].bottom - m[0].cell_bottom, m[0].cell_top - m[0].top);
  // Adjusted: hugs the cell with equal gaps, wherever the cell sits.
  for (int v : {1, 2}) {
    EXPECT_EQ(m[v].cell_top - m[v].top, m[v].bottom - m[v].cell_bottom) << v;
    EXPECT_GT(m[v].cell_top, m[v].top) << v;
  }
  // Semi-fixed: the same height in both; centred on the cell (3) or on the
  // axis (4).
  EXPECT_EQ(m[3].bottom - m[3].top, m[4].bottom - m[4].top);
  EXPECT_NEAR(centre2(m[3].top, m[3].bottom), centre2(m[3].cell_top, m[3].cell_bottom), 1);
  EXPECT_NEAR(centre2(m[4].top, m[4].bottom), axis2, 1);
  // Fixed: the text's height, shorter than the cell, reaching below the line.
  EXPECT_LT(m[5].bottom - m[5].top, m[5].cell_bottom - m[5].cell_top);
  EXPECT_GT(m[5].bottom, m[5].baseline + 1);
  EXPECT_GT(m[5].top, m[5].cell_top);
}

}  // namespace

namespace {

// The template alignment drawings: measured in the column right of the
// piece of text, the stack's top and bottom (dark ink) against the line
// (the grey row at the left edge) and the text's top.
TEST(FormatPictures, TemplateAlignmentDrawingsSitAsTheirValuesSay) {
  ImageCanvas strip(kTemplateAlignPictureWidth * 3, kTemplateAlignPictureHeight);
  int base = -1, top[3] = {}, bottom[3] = {};
  for (int v = 0; v < 3; ++v) {
    SCOPED_TRACE(v);
    ImageCanvas c(kTemplateAlignPictureWidth, kTemplateAlignPictureHeight);
    PaintTemplateAlignPicture(c, c.width(), c.height(), v);
    strip.BitBlt(v * kTemplateAlignPictureWidth, 0, c.width(), c.height(), &c, 0, 0, SRCCOPY);
    for (int y = 0; y < c.height() && base < 0; ++y)
      if (c.GetPixel(1, y) != kWhite) base = y;
    const int x = c.width() - 8;  // through the stack
    top[v] = bottom[v] = -1;
    for (int y = 0; y < c.height(); ++y)
      if (dark(c, x, y)) {
        if (top[v] < 0) top[v] = y;
        bottom[v] = y;
      }
    ASSERT_GE(top[v], 0);
  }
  // Bottom: the stack stands on the line. Baseline: its first cell stands
  // on the line, the rest hangs below. Centre: between the two, its middle
  // above the line (on the axis).
  EXPECT_EQ(bottom[2], base - 1);
  EXPECT_GT(bottom[0], base);
  EXPECT_LT(top[2], top[1]);
  EXPECT_LT(top[1], top[0]);
  EXPECT_LT((top[1] + bottom[1]) / 2, base);
  keep(strip, "template_align_pictures.png");
}

}  // namespace
