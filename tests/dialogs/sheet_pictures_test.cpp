// The pictures of the style sheet's spacing pages, export page and gap
// page: each field's picture marks in red what that field's value sets, in
// the place the field's label names, and the pictures of one page differ.
#include "core/ceqn.h"
#include "core/spacings.h"
#include "dialogs/sheet_pictures.h"
#include "dialogs/spacing_fields.h"
#include "dialogs/stylesheet.h"
#include "platform/fontlibrary.h"
#include "platform/imagecanvas.h"
#include "platform/pngwrite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace qv;
using namespace qv::dlg;

namespace sheet_pictures_test {

constexpr int kW = 120, kH = 179;

bool red(COLORREF p) { return GetRValue(p) > 150 && GetGValue(p) < 110 && GetBValue(p) < 110; }
bool black(COLORREF p) { return GetRValue(p) < 100 && GetGValue(p) < 100 && GetBValue(p) < 100; }

// The box of the pixels a test picks, and how many there are.
struct Ink {
  int count = 0, left = kW, top = kH, right = -1, bottom = -1;
};
template <class Pick>
Ink ink(const ImageCanvas& c, Pick pick) {
  Ink k;
  for (int y = 0; y < c.height(); ++y)
    for (int x = 0; x < c.width(); ++x)
      if (pick(c.GetPixel(x, y))) {
        ++k.count;
        k.left = std::min(k.left, x), k.right = std::max(k.right, x);
        k.top = std::min(k.top, y), k.bottom = std::max(k.bottom, y);
      }
  return k;
}

std::string pixels(const ImageCanvas& c) {
  std::string s;
  for (int y = 0; y < c.height(); ++y)
    for (int x = 0; x < c.width(); ++x) s += static_cast<char>(c.GetPixel(x, y) & 0xFF) ^ (red(c.GetPixel(x, y)) ? 1 : 0);
  return s;
}

void keep(const ImageCanvas& c, const std::string& name) {
  const std::filesystem::path dir = std::filesystem::path(QV_TEST_OUT) / "dialogs";
  std::filesystem::create_directories(dir);
  write_png(c, (dir / name).string());
}

class SheetPictures : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(install_program_fonts(FontSources::Bundled)); }
  std::unique_ptr<ImageCanvas> spacing(int template_id, int picture) {
    auto c = std::make_unique<ImageCanvas>(kW, kH);
    PaintSpacingPicture(*c, kW, kH, settings.get(), template_id, picture);
    return c;
  }
  std::unique_ptr<ceqn> settings = std::make_unique<ceqn>();
};

TEST_F(SheetPictures, EveryFieldMarksItsOwnDimension) {
  for (const SpacingPageSpec& page : kSpacingPages) {
    ImageCanvas strip(kW * page.picture_count, kH);
    std::vector<std::string> seen;
    for (int f = 0; f < page.field_count; ++f) {
      const SpacingField& field = page.fields[f];
      const int picture = SpacingFieldPicture(page, field);
      auto c = spacing(page.template_id, picture);
      strip.BitBlt(kW * (picture - 1), 0, kW, kH, c.get(), 0, 0, SRCCOPY);
      const Ink marked = ink(*c, red);
      EXPECT_GE(marked.count, 3) << page.name << " " << field.label;
      EXPECT_GT(ink(*c, black).count, 20) << page.name << " " << field.label;
      const std::string p = pixels(*c);
      for (size_t i = 0; i < seen.size(); ++i)
        EXPECT_TRUE(p != seen[i]) << page.name << " " << field.label << " looks like " << page.fields[i].label;
      seen.push_back(p);
    }
    keep(strip, std::string("spacing-pictures-") + page.name + ".png");
  }
}

// Where the red lies against the black (the sample as the document lays it
// out), as each field's label says: what grows upward shows above, what
// grows downward below, a gap after something to its right.
TEST_F(SheetPictures, TheMarkLiesWhereTheLabelSays) {
  enum Where { Above, Below, Right, AboveAndBelow };
  struct Case {
    int template_id, index;
    Where where;
  } cases[] = {
      {254, kFractNumeratorHeight, Above},          {254, kFractDenominatorDepth, Below},
      {256, kScriptSuperscriptHeight, Above},       {256, kScriptSubscriptDepth, Below},
      {256, kScriptSuperscriptAfterGap, Right},     {255, kLimitHeight, Above},
      {255, kLimitDepth, Below},                    {245, kFenceHorizontalGap, Right},
      {247, kMatrixRowSpacing, AboveAndBelow},      {247, kMatrixColumnSpacing, Right},
      {249, kOverEmbellishmentHeight, Above},       {248, kArrowUnderArrowDepth, Below},
      {250, kBoxHeight, Above},                     {250, kBoxDepth, Below},
      {252, kAccentEmbellishmentHeight, Above},     {253, kTextLineSpacing, AboveAndBelow},
  };
  for (const Case& c : cases) {
    const SpacingPageSpec* page = nullptr;
    for (const SpacingPageSpec& p : kSpacingPages)
      if (p.template_id == c.template_id) page = &p;
    ASSERT_NE(page, nullptr);
    const SpacingField* field = nullptr;
    for (int f = 0; f < page->field_count; ++f)
      if (page->fields[f].index == c.index) field = &page->fields[f];
    ASSERT_NE(field, nullptr) << c.index;
    auto pic = spacing(c.template_id, SpacingFieldPicture(*page, *field));
    const Ink r = ink(*pic, red), k = ink(*pic, black);
    ASSERT_GT(r.count, 0) << field->label;
    switch (c.where) {
      case Above: EXPECT_LT(r.top, k.top) << field->label; break;
      case Below: EXPECT_GT(r.bottom, k.bottom) << field->label; break;
      case Right: EXPECT_GT(r.right, k.right) << field->label; break;
      case AboveAndBelow:
        EXPECT_TRUE(r.top < k.top || r.bottom > k.bottom) << field->label;
        break;
    }
  }
}

// The export page: each margin's band on its own side of the equation, the
// six baselines where their names put them, and the width and the shifted
// baseline marked.
TEST_F(SheetPictures, ExportPageMarksMarginsAndBaselines) {
  const int page = 1466;
  struct Side {
    int picture;
    bool (*beside)(const Ink& red, const Ink& black);
  } sides[] = {
      {1, [](const Ink& r, const Ink& k) { return r.right < k.left; }},
      {2, [](const Ink& r, const Ink& k) { return r.left > k.right; }},
      {3, [](const Ink& r, const Ink& k) { return r.bottom < k.top; }},
      {4, [](const Ink& r, const Ink& k) { return r.top > k.bottom; }},
  };
  for (const Side& s : sides) {
    auto pic = spacing(page, s.picture);
    EXPECT_TRUE(s.beside(ink(*pic, red), ink(*pic, black))) << "margin picture " << s.picture;
  }
  // The baseline pictures: one red row across the picture.
  int row[kBaselineChoices];
  Ink text;
  for (int c = 0; c < kBaselineChoices; ++c) {
    auto pic = spacing(page, 7 + c);
    keep(*pic, "baseline-location-" + std::to_string(c + 1) + ".png");
    const Ink r = ink(*pic, red);
    ASSERT_EQ(r.top, r.bottom) << c;
    EXPECT_EQ(r.right - r.left + 1, kW) << c;
    row[c] = r.top;
    text = ink(*pic, black);
  }
  // First, centre and last line; the equation's bottom and top; the
  // descent share of the whole (between top and bottom).
  EXPECT_LT(row[0], row[1]);
  EXPECT_LT(row[1], row[2]);
  EXPECT_GE(row[3], text.bottom);
  EXPECT_LE(row[4], text.top);
  EXPECT_GT(row[5], row[4]);
  EXPECT_LT(row[5], row[3]);
  // The width and the EPS baseline each draw their own marks.
  const std::string width = pixels(*spacing(page, 13)), shift = pixels(*spacing(page, 14));
  EXPECT_TRUE(width != shift);
  EXPECT_GT(ink(*spacing(page, 13), red).count, 0);
  EXPECT_GT(ink(*spacing(page, 14), red).count, 0);
}

// A number no field shows draws the page's sample alone; one outside the
// page's pictures draws nothing.
TEST_F(SheetPictures, NumbersOfNoFieldDrawTheSampleOrNothing) {
  auto none = spacing(1256, 9);  // the ninth picture of nine, no field's
  EXPECT_EQ(ink(*none, red).count, 0);
  EXPECT_GT(ink(*none, black).count, 20);
  ImageCanvas outside(kW, kH);
  outside.FillRect(Rect{0, 0, kW, kH}, Brush{BS_SOLID, RGB(1, 2, 3)});
  PaintSpacingPicture(outside, kW, kH, settings.get(), 245, 9);
  EXPECT_EQ(ink(outside, [](COLORREF p) { return p != RGB(1, 2, 3); }).count, 0);
  PaintSpacingPicture(outside, kW, kH, nullptr, 245, 1);
  EXPECT_EQ(ink(outside, [](COLORREF p) { return p != RGB(1, 2, 3); }).count, 0);
}

// The gap page's class pictures: each marks its own elements in red, the
// binary operator between black, the opening first and the closing last.
TEST_F(SheetPictures, ClassPicturesMarkTheirClass) {
  std::vector<std::string> seen;
  ImageCanvas strip(kW * 11, kH);
  for (int n = 1; n <= 11; ++n) {
    ImageCanvas c(kW, kH);
    PaintClassPicture(c, kW, kH, settings.get(), n);
    strip.BitBlt(kW * (n - 1), 0, kW, kH, &c, 0, 0, SRCCOPY);
    const Ink r = ink(c, red), k = ink(c, black);
    EXPECT_GT(r.count, 10) << n;
    const std::string p = pixels(c);
    for (size_t i = 0; i < seen.size(); ++i) EXPECT_TRUE(p != seen[i]) << n << " looks like " << i + 1;
    seen.push_back(p);
    if (n == 4) {
      EXPECT_TRUE(r.left > k.left && r.right < k.right);  // binary operator
    }
    if (n == 6) {
      EXPECT_LT(r.left, k.left);                          // opening
    }
    if (n == 7) {
      EXPECT_GT(r.right, k.right);                        // closing
    }
  }
  keep(strip, "class-pictures.png");
}

// The Define Size page: each row's picture marks in red the text its size
// sets, so that the red grows in the picture when the row's size grows;
// rows of one bitmap (the user sizes) show one picture, the others differ.
// The layout sizes integral signs by the symbol sizes: the integral rows
// set nothing and show the sample alone.
TEST_F(SheetPictures, SizePicturesMarkTheTextOfTheirSize) {
  const auto size_picture = [](ceqn& s, int picture) {
    auto c = std::make_unique<ImageCanvas>(kW, kH);
    PaintSizePicture(*c, kW, kH, &s, SizePictureEntries(picture));
    return c;
  };
  const auto red_share = [](const ImageCanvas& c) {
    const int r = ink(c, red).count;
    return static_cast<double>(r) / std::max(1, r + ink(c, black).count);
  };
  const auto inert = [](const SizeRow& row) {
    return row.entry == kLevelIntegralSymbol || row.entry == kLevelIntegralSubSymbol;
  };
  ImageCanvas strip(kW * 11, kH);
  std::vector<std::string> seen;
  for (int r = 0; r < 11; ++r) {
    const SizeRow& row = kSizeRows[r];
    const bool sets_nothing = inert(row);
    auto c = size_picture(*settings, row.picture);
    strip.BitBlt(kW * r, 0, kW, kH, c.get(), 0, 0, SRCCOPY);
    EXPECT_EQ(ink(*c, red).count > 0, !sets_nothing) << row.label;
    EXPECT_GT(ink(*c, black).count, 20) << row.label;
    seen.push_back(pixels(*c));
    for (int o = 0; o < r; ++o) {
      const bool alike = kSizeRows[o].bitmap == row.bitmap || (sets_nothing && inert(kSizeRows[o]));
      EXPECT_EQ(seen[static_cast<size_t>(o)] == seen.back(), alike) << row.label << " against " << kSizeRows[o].label;
    }
    // The other sizes are shares of the full size: it grows them all.
    if (row.entry == kLevelFull) continue;
    auto larger = std::make_unique<ceqn>();
    cunit& size = larger->get_size_entry(row.entry);
    size.value *= 2;
    auto grown = size_picture(*larger, row.picture);
    if (sets_nothing) EXPECT_EQ(pixels(*grown), seen.back()) << row.label;
    else EXPECT_GT(red_share(*grown), red_share(*c) * 1.1) << row.label;
  }
  keep(strip, "size-pictures.png");
  // A number no row shows draws nothing.
  for (int none : {0, 12}) {
    ImageCanvas c(kW, kH);
    c.FillRect(Rect{0, 0, kW, kH}, Brush{BS_SOLID, RGB(1, 2, 3)});
    PaintSizePicture(c, kW, kH, settings.get(), SizePictureEntries(none));
    EXPECT_EQ(ink(c, [](COLORREF p) { return p != RGB(1, 2, 3); }).count, 0) << none;
  }
}

}  // namespace sheet_pictures_test

namespace sheet_pictures_test {

// The fence height picture: no red at 0 steps; more steps add red ink
// beyond the plain fence's ends (the grey lines at the picture's edges),
// fewer steps mark in red the ends they take away, inside those lines.
TEST_F(SheetPictures, FenceHeightPictureMarksTheAdjustedEnds) {
  constexpr int w = kFenceHeightPictureWidth, h = kFenceHeightPictureHeight;
  ImageCanvas strip(3 * w, h);
  const int counts[] = {-3, 0, 3};
  for (int i = 0; i < 3; ++i) {
    ImageCanvas c(w, h);
    PaintFenceHeightPicture(c, w, h, settings.get(), counts[i], cunit(kUnitPoint, 2));
    strip.BitBlt(i * w, 0, w, h, &c, 0, 0, SRCCOPY);
    EXPECT_GT(ink(c, black).count, 0) << counts[i];
    std::vector<int> lines;
    for (int y = 0; y < h; ++y)
      if (c.GetPixel(0, y) == RGB(150, 150, 150)) lines.push_back(y);
    ASSERT_EQ(lines.size(), 2u) << counts[i];
    const Ink marks = ink(c, red);
    if (counts[i] == 0) {
      EXPECT_EQ(marks.count, 0);
    } else if (counts[i] > 0) {
      EXPECT_LT(marks.top, lines[0]);
      EXPECT_GT(marks.bottom, lines[1]);
    } else {
      EXPECT_GT(marks.count, 0);
      EXPECT_GE(marks.top, lines[0] - 1);
      EXPECT_LE(marks.bottom, lines[1] + 1);
    }
  }
  keep(strip, "fence_height_pictures.png");
}

// The line-spacing pictures: a red band between the caret's line and the
// line above it (leading) or below it (trailing).
TEST_F(SheetPictures, LineSpacePicturesMarkTheRoomAboveOrBelow) {
  constexpr int w = kLineSpacePictureWidth, h = kLineSpacePictureHeight;
  auto pink = [](COLORREF p) { return GetRValue(p) > 240 && GetGValue(p) > 150 && GetGValue(p) < 220; };
  ImageCanvas strip(2 * w, h);
  Ink bands[2];
  for (int i = 0; i < 2; ++i) {
    ImageCanvas c(w, h);
    PaintLineSpacePicture(c, w, h, settings.get(), i == 0);
    strip.BitBlt(i * w, 0, w, h, &c, 0, 0, SRCCOPY);
    bands[i] = ink(c, pink);
    EXPECT_GT(bands[i].count, 0) << i;
  }
  keep(strip, "line_space_pictures.png");
  EXPECT_LT(bands[0].bottom, bands[1].top);
}

}  // namespace sheet_pictures_test
