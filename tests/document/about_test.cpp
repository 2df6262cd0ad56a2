// The About picture: its size, the version lines at their places and an
// equation between the band and them. The picture itself is kept as
// about-picture.png for looking at.
#include "document_helpers.h"

#include "document/about.h"
#include "platform/pngwrite.h"

#include <gtest/gtest.h>

namespace {

class About : public dt::DocTest {};

// Pixels of the rectangle that differ from the colour at its top-left
// corner's left neighbour (the paper).
int ink(const qv::ImageCanvas& pic, const qv::Rect& r, COLORREF paper) {
  int n = 0;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) n += pic.GetPixel(x, y) != paper;
  return n;
}

TEST_F(About, PictureHoldsTheVersionLinesAndAnEquation) {
  EXPECT_EQ(qv::AboutVersionLine(), "Version No. : Quillvane Sorrel v8.32  (v8.32-r28)");
  EXPECT_EQ(qv::AboutBuildLine(), "Build Date : Sept. 18, 2017");
  std::unique_ptr<qv::ImageCanvas> pic = qv::DrawAboutPicture();
  ASSERT_TRUE(pic);
  EXPECT_EQ(pic->width(), qv::kAboutWidth);
  EXPECT_EQ(pic->height(), qv::kAboutHeight);
  const COLORREF paper = pic->GetPixel(700, 500);
  EXPECT_GT(ink(*pic, qv::kAboutVersionRect, paper), 100);
  EXPECT_GT(ink(*pic, qv::kAboutBuildRect, paper), 50);
  // The equation stands between the band (96 pixels) and the version lines.
  EXPECT_GT(ink(*pic, {150, 110, 650, 295}, paper), 1000);
  std::string why;
  EXPECT_TRUE(qv::write_png(*pic, tmp + "/about-picture.png", {}, &why)) << why;
}

}  // namespace
