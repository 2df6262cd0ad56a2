#include "platform/imagecanvas.h"
#include "platform/pngwrite.h"
#include "platform/recordcanvas.h"
#include "platform/region.h"

#include "platform/appsettings.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <utility>

namespace {

using qv::ImageCanvas;
using qv::Point;
using qv::Region;

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = 0;

// The set of pixels of one colour, as (x, y) pairs.
std::set<std::pair<int, int>> pixels_of(const ImageCanvas& c, COLORREF color) {
  std::set<std::pair<int, int>> s;
  for (int y = 0; y < c.height(); ++y)
    for (int x = 0; x < c.width(); ++x)
      if (c.GetPixel(x, y) == color) s.insert({x, y});
  return s;
}

std::set<std::pair<int, int>> block(int l, int t, int r, int b) {
  std::set<std::pair<int, int>> s;
  for (int y = t; y < b; ++y)
    for (int x = l; x < r; ++x) s.insert({x, y});
  return s;
}

// A white canvas with a black one-pixel pen and a black brush, drawing by
// the hard pixel rules (smoothing has tests of its own).
struct White : ImageCanvas {
  White(int w, int h, std::optional<bool> smooth = false) : ImageCanvas(w, h) {
    set_smoothing(smooth);
    FillRect({0, 0, w, h}, qv::StockBrush(qv::WHITE_BRUSH));
    SelectBrush(qv::StockBrush(qv::BLACK_BRUSH));
  }
};

// The pixels neither black nor white.
int greys(const ImageCanvas& c) {
  int n = 0;
  for (int y = 0; y < c.height(); ++y)
    for (int x = 0; x < c.width(); ++x) n += c.GetPixel(x, y) != kBlack && c.GetPixel(x, y) != kWhite;
  return n;
}

std::set<std::pair<int, int>> not_white(const ImageCanvas& c) {
  std::set<std::pair<int, int>> s;
  for (int y = 0; y < c.height(); ++y)
    for (int x = 0; x < c.width(); ++x)
      if (c.GetPixel(x, y) != kWhite) s.insert({x, y});
  return s;
}

bool includes(const std::set<std::pair<int, int>>& big, const std::set<std::pair<int, int>>& small) {
  return std::includes(big.begin(), big.end(), small.begin(), small.end());
}

TEST(Region, CombineModes) {
  const Region a(0, 0, 4, 4), b(2, 2, 6, 6);
  struct Case { int mode; int kind; int pixels; } cases[] = {
      {qv::RGN_AND, qv::SIMPLEREGION, 4},
      {qv::RGN_OR, qv::COMPLEXREGION, 28},
      {qv::RGN_XOR, qv::COMPLEXREGION, 24},
      {qv::RGN_DIFF, qv::COMPLEXREGION, 12},
      {qv::RGN_COPY, qv::SIMPLEREGION, 16},
  };
  for (const Case& c : cases) {
    Region r;
    EXPECT_EQ(qv::CombineRgn(r, a, b, c.mode), c.kind) << c.mode;
    int n = 0;
    for (int y = -1; y < 8; ++y)
      for (int x = -1; x < 8; ++x) n += r.contains(x, y);
    EXPECT_EQ(n, c.pixels) << c.mode;
  }
  Region none;
  EXPECT_EQ(qv::CombineRgn(none, a, a, qv::RGN_DIFF), qv::NULLREGION);
  EXPECT_EQ(qv::CombineRgn(none, a, b, 9), qv::RGN_ERROR);
}

TEST(Region, CanonicalFormBoxAndOffset) {
  // Two halves make the same region as the whole rectangle.
  Region halves;
  qv::CombineRgn(halves, Region(0, 0, 5, 3), Region(5, 0, 10, 3), qv::RGN_OR);
  EXPECT_EQ(halves, Region(0, 0, 10, 3));
  Region stacked;
  qv::CombineRgn(stacked, Region(0, 0, 10, 3), Region(0, 3, 10, 7), qv::RGN_OR);
  EXPECT_EQ(stacked, Region(0, 0, 10, 7));
  // Edges in either order; a rectangle without pixels is empty.
  EXPECT_EQ(Region(10, 7, 0, 0), Region(0, 0, 10, 7));
  EXPECT_TRUE(Region(3, 3, 3, 9).empty());
  Region l;
  qv::CombineRgn(l, Region(0, 0, 10, 10), Region(3, 3, 10, 10), qv::RGN_DIFF);
  EXPECT_EQ(l.box(), (qv::Rect{0, 0, 10, 10}));
  l.offset(5, -2);
  EXPECT_TRUE(l.contains(5, -2));
  EXPECT_FALSE(l.contains(9, 2));
  EXPECT_TRUE(l.contains(7, 7));
}

TEST(ImageCanvas, OnePixelLinesLeaveOutTheEndPoint) {
  White c(12, 12);
  c.MoveTo(1, 1);
  c.LineTo(6, 1);   // horizontal
  c.LineTo(6, 4);   // down
  c.LineTo(9, 7);   // diagonal
  std::set<std::pair<int, int>> want = block(1, 1, 6, 2);
  for (int y = 1; y < 4; ++y) want.insert({6, y});
  for (int i = 0; i < 3; ++i) want.insert({6 + i, 4 + i});
  EXPECT_EQ(pixels_of(c, kBlack), want);
  EXPECT_EQ(c.GetCurrentPosition(), (Point{9, 7}));
}

TEST(ImageCanvas, RectangleEdgesWithAndWithoutPen) {
  White c(12, 12);
  c.SelectBrush({qv::BS_SOLID, RGB(0, 0, 255)});
  c.Rectangle(1, 1, 6, 5);
  // The pen frames the outermost pixels, the brush fills the rest; right and
  // bottom edges excluded.
  auto frame = pixels_of(c, kBlack), fill = pixels_of(c, RGB(0, 0, 255));
  EXPECT_EQ(fill, block(2, 2, 5, 4));
  EXPECT_EQ(frame.size() + fill.size(), block(1, 1, 6, 5).size());
  // Without a pen the fill stops one pixel short on the right and bottom.
  White d(12, 12);
  d.SelectPen(qv::StockPen(qv::NULL_PEN));
  d.Rectangle(1, 1, 6, 5);
  EXPECT_EQ(pixels_of(d, kBlack), block(1, 1, 5, 4));
}

TEST(ImageCanvas, PathsFillAndOutline) {
  // A rule drawn as a filled path is exactly its rectangle, right and bottom
  // excluded.
  White c(20, 10);
  c.BeginPath();
  c.MoveTo(2, 3);
  c.LineTo(12, 3);
  c.LineTo(12, 6);
  c.LineTo(2, 6);
  c.EndPath();
  c.FillPath();
  EXPECT_EQ(pixels_of(c, kBlack), block(2, 3, 12, 6));
  // Stroke and fill: the outline adds the last column and row.
  White d(20, 10);
  d.BeginPath();
  d.Polyline({{2, 3}, {12, 3}, {12, 6}, {2, 6}});
  d.EndPath();
  d.StrokeAndFillPath();
  EXPECT_EQ(pixels_of(d, kBlack), block(2, 3, 13, 7));
  // Filling needs a finished path.
  EXPECT_FALSE(d.FillPath());
}

TEST(ImageCanvas, NotXorInvertsAndRestores) {
  White c(10, 10);
  c.FillRect({0, 0, 5, 10}, qv::StockBrush(qv::BLACK_BRUSH));
  c.SetPixel(7, 7, RGB(10, 200, 30));
  c.SetROP2(qv::R2_NOTXORPEN);
  Region sel;
  qv::CombineRgn(sel, Region(2, 2, 8, 8), Region(4, 4, 6, 6), qv::RGN_DIFF);
  c.FillRgn(sel, qv::StockBrush(qv::BLACK_BRUSH));
  EXPECT_EQ(c.GetPixel(2, 2), kWhite);  // was black
  EXPECT_EQ(c.GetPixel(7, 2), kBlack);  // was white
  EXPECT_EQ(c.GetPixel(4, 4), kBlack);  // the hole keeps its pixels
  EXPECT_EQ(c.GetPixel(7, 7), RGB(245, 55, 225));
  // The caret stroke: the same line twice leaves no trace.
  c.MoveTo(8, 0);
  c.LineTo(8, 9);
  EXPECT_EQ(c.GetPixel(8, 3), kBlack);
  c.MoveTo(8, 0);
  c.LineTo(8, 9);
  c.FillRgn(sel, qv::StockBrush(qv::BLACK_BRUSH));
  EXPECT_EQ(pixels_of(c, kBlack), block(0, 0, 5, 10));
  EXPECT_EQ(c.GetPixel(7, 7), RGB(10, 200, 30));
  // A white brush under the same mode changes nothing.
  c.FillRgn(sel, qv::StockBrush(qv::WHITE_BRUSH));
  EXPECT_EQ(pixels_of(c, kBlack), block(0, 0, 5, 10));
}

TEST(ImageCanvas, FillRectCoversItsRectangleClippedToTheCanvas) {
  struct Case { qv::Rect r; int org_x, org_y; std::set<std::pair<int, int>> ink; } cases[] = {
      {{2, 3, 7, 5}, 0, 0, block(2, 3, 7, 5)},
      {{7, 5, 2, 3}, 0, 0, block(2, 3, 7, 5)},          // corners given the other way round
      {{-4, -2, 3, 20}, 0, 0, block(0, 0, 3, 12)},      // past the top left and the bottom
      {{8, 10, 40, 30}, 0, 0, block(8, 10, 10, 12)},    // past the bottom right
      {{0, 0, 10, 12}, 0, 0, block(0, 0, 10, 12)},      // all of it
      {{3, 3, 3, 9}, 0, 0, {}},                         // no width
      {{12, 0, 20, 5}, 0, 0, {}},                       // wholly outside
      {{0, 0, 2, 1}, -3, -4, block(3, 4, 5, 5)},        // the window origin moves it
  };
  for (const Case& c : cases) {
    White w(10, 12);
    w.SetWindowOrg(c.org_x, c.org_y);
    EXPECT_TRUE(w.FillRect(c.r, qv::StockBrush(qv::BLACK_BRUSH)));
    EXPECT_EQ(pixels_of(w, kBlack), c.ink) << c.r.left << "," << c.r.top << "," << c.r.right << "," << c.r.bottom;
    EXPECT_EQ(pixels_of(w, kWhite).size() + c.ink.size(), 120u);
  }
}

TEST(ImageCanvas, PensDotsWidthsAndOrigin) {
  White c(40, 12);
  c.SelectPen({qv::PS_DOT, 0, kBlack});
  c.MoveTo(0, 1);
  c.LineTo(12, 1);
  std::string row;
  for (int x = 0; x < 12; ++x) row += c.GetPixel(x, 1) == kBlack ? '#' : '.';
  EXPECT_EQ(row, "###...###...");
  // A three-pixel pen is three rows thick, centred on the line.
  c.SelectPen({qv::PS_SOLID, 3, kBlack});
  c.MoveTo(20, 6);
  c.LineTo(30, 6);
  for (int y = 4; y <= 8; ++y) EXPECT_EQ(c.GetPixel(25, y) == kBlack, y >= 5 && y <= 7) << y;
  // The window origin (-3, -3) puts logical (0, 0) at device (3, 3).
  White d(10, 10);
  d.SetWindowOrg(-3, -3);
  d.SetPixel(0, 0, kBlack);
  d.FillRect({-3, -3, 0, -2}, qv::StockBrush(qv::BLACK_BRUSH));
  EXPECT_EQ(pixels_of(d, kBlack), (std::set<std::pair<int, int>>{{3, 3}, {0, 0}, {1, 0}, {2, 0}}));
}

TEST(ImageCanvas, EllipseStaysInItsBox) {
  White c(30, 20);
  c.Ellipse(2, 3, 22, 15);
  auto ink = pixels_of(c, kBlack);
  int l = 99, t = 99, r = -1, b = -1;
  for (auto [x, y] : ink) l = std::min(l, x), t = std::min(t, y), r = std::max(r, x), b = std::max(b, y);
  EXPECT_EQ(l, 2);
  EXPECT_EQ(t, 3);
  EXPECT_EQ(r, 21);
  EXPECT_EQ(b, 14);
  // A hollow brush keeps the inside.
  White d(30, 20);
  d.SelectBrush(qv::StockBrush(qv::NULL_BRUSH));
  d.Ellipse(2, 3, 22, 15);
  EXPECT_EQ(d.GetPixel(12, 9), kWhite);
  EXPECT_EQ(c.GetPixel(12, 9), kBlack);
}

TEST(ImageCanvas, ArcsRunInTheArcDirection) {
  // The upper right quarter of a circle, from its right to its top point,
  // counterclockwise as seen on the screen.
  White c(24, 24);
  c.Arc(0, 0, 21, 21, 20, 10, 10, 0);
  auto ink = pixels_of(c, kBlack);
  ASSERT_FALSE(ink.empty());
  for (auto [x, y] : ink) EXPECT_TRUE(x >= 9 && y <= 11) << x << "," << y;
  EXPECT_TRUE(ink.count({20, 10}) || ink.count({19, 10}));
  // Clockwise the same end points give the other three quarters.
  White d(24, 24);
  d.SetArcDirection(qv::AD_CLOCKWISE);
  d.Arc(0, 0, 21, 21, 20, 10, 10, 0);
  EXPECT_TRUE(pixels_of(d, kBlack).count({0, 10}));
  EXPECT_FALSE(pixels_of(d, kBlack).count({17, 3}));
  // ArcTo joins the current position to the arc and moves to its end.
  White e(24, 24);
  e.MoveTo(20, 22);
  e.ArcTo(0, 0, 21, 21, 20, 10, 10, 0);
  EXPECT_EQ(e.GetPixel(20, 16), kBlack);  // the joining line
  EXPECT_EQ(e.GetCurrentPosition(), (Point{10, 0}));
}

TEST(ImageCanvas, RoundRectCutsItsCorners) {
  White c(30, 20);
  c.RoundRect(2, 2, 28, 18, 10, 10);
  EXPECT_EQ(c.GetPixel(2, 2), kWhite);
  EXPECT_EQ(c.GetPixel(27, 17), kWhite);
  EXPECT_EQ(c.GetPixel(15, 2), kBlack);
  EXPECT_EQ(c.GetPixel(2, 10), kBlack);
  EXPECT_EQ(c.GetPixel(15, 10), kBlack);  // filled with the brush
  EXPECT_EQ(c.GetPixel(28, 10), kWhite);  // right edge excluded
}

// Smoothed, slanted and curved figures get grey edges and lie where the hard
// rules put them: every pixel they cover fully is one the hard rules fill,
// and every pixel the hard rules fill is touched. Figures of horizontal and
// vertical lines, and every mix mode but the copy, keep the hard pixels.
TEST(ImageCanvas, SmoothingSoftensOnlySlantedFigures) {
  const std::vector<Point> triangle{{3, 3}, {27, 8}, {9, 24}};
  struct Case {
    const char* name;
    std::function<void(ImageCanvas&)> draw;
    bool slanted;
  } cases[] = {
      {"filled triangle", [&](ImageCanvas& c) {
         c.SelectPen(qv::StockPen(qv::NULL_PEN));
         c.Polygon(triangle);
       }, true},
      {"two-pixel slope", [](ImageCanvas& c) {
         c.SelectPen({qv::PS_SOLID, 2, kBlack});
         c.MoveTo(4, 24);
         c.LineTo(20, 4);
       }, true},
      {"three-pixel slope", [](ImageCanvas& c) {
         c.SelectPen({qv::PS_SOLID, 3, kBlack});
         c.MoveTo(4, 4);
         c.LineTo(24, 20);
       }, true},
      {"ellipse", [](ImageCanvas& c) { c.Ellipse(2, 3, 26, 20); }, true},
      {"framed rectangle", [](ImageCanvas& c) { c.Rectangle(2, 3, 20, 15); }, false},
      {"wide rule", [](ImageCanvas& c) {
         c.SelectPen({qv::PS_SOLID, 4, kBlack});
         c.MoveTo(3, 10);
         c.LineTo(25, 10);
       }, false},
  };
  for (const Case& k : cases) {
    White hard(30, 28), smooth(30, 28, true);
    k.draw(hard);
    k.draw(smooth);
    if (!k.slanted) {
      EXPECT_EQ(not_white(smooth), pixels_of(hard, kBlack)) << k.name;
      continue;
    }
    EXPECT_GT(greys(smooth), 0) << k.name;
    EXPECT_TRUE(includes(pixels_of(hard, kBlack), pixels_of(smooth, kBlack))) << k.name;
    EXPECT_TRUE(includes(not_white(smooth), pixels_of(hard, kBlack))) << k.name;
  }
  // A one-pixel slope is smoothed too.
  White thin(20, 20, true);
  thin.MoveTo(2, 2);
  thin.LineTo(17, 12);
  EXPECT_GT(greys(thin), 0);
  // Under R2_NOTXORPEN a slope drawn twice leaves no trace.
  White inv(20, 20, true);
  inv.SetROP2(qv::R2_NOTXORPEN);
  for (int i = 0; i < 2; ++i) {
    inv.MoveTo(2, 2);
    inv.LineTo(17, 12);
    inv.Polygon(triangle);
  }
  EXPECT_EQ(not_white(inv).size(), 0u);
}

// Without a choice of its own the canvas follows the anti-aliasing setting:
// a stored quality of 3 turns smoothing off, 0 and 2 leave it on.
TEST(ImageCanvas, SmoothingFollowsTheAntiAliasingSetting) {
  const int saved = qv::app_settings().font_quality;
  for (int quality : {0, 2, 3}) {
    qv::app_settings().font_quality = quality;
    White c(20, 20, std::nullopt);
    c.MoveTo(2, 2);
    c.LineTo(17, 12);
    EXPECT_EQ(greys(c) > 0, quality != 3) << quality;
  }
  qv::app_settings().font_quality = saved;
}

TEST(ImageCanvas, BitBltCopiesClippedBlocks) {
  White src(8, 8);
  src.FillRect({2, 2, 4, 4}, qv::StockBrush(qv::BLACK_BRUSH));
  White dst(6, 6);
  // Partly outside the destination: only the inside part lands.
  EXPECT_TRUE(dst.BitBlt(-1, -1, 8, 8, &src, 0, 0, qv::SRCCOPY));
  EXPECT_EQ(pixels_of(dst, kBlack), block(1, 1, 3, 3));
  // Overlapping copy within one canvas moves the block intact.
  EXPECT_TRUE(dst.BitBlt(2, 2, 4, 4, &dst, 1, 1, qv::SRCCOPY));
  auto moved = block(2, 2, 4, 4);
  moved.insert({{1, 1}, {2, 1}, {1, 2}});
  EXPECT_EQ(pixels_of(dst, kBlack), moved);
  EXPECT_TRUE(dst.BitBlt(0, 0, 6, 6, nullptr, 0, 0, qv::DSTINVERT));
  EXPECT_EQ(dst.GetPixel(5, 5), kBlack);
  qv::RecordingCanvas rec;
  EXPECT_FALSE(dst.BitBlt(0, 0, 2, 2, &rec, 0, 0, qv::SRCCOPY));
}

TEST(ImageCanvas, ColourByteOrderIsConvertedOnce) {
  ImageCanvas c(2, 1);
  c.SetPixel(0, 0, RGB(0x11, 0x22, 0x33));
  EXPECT_EQ(c.GetPixel(0, 0), RGB(0x11, 0x22, 0x33));
  uint32_t raw;
  std::memcpy(&raw, c.data(), 4);
  EXPECT_EQ(raw & 0xFFFFFF, 0x112233u);  // device pixels are red-high
  EXPECT_EQ(c.GetPixel(1, 0), kBlack);   // a new bitmap is black
  EXPECT_EQ(c.GetPixel(2, 0), 0xFFFFFFFFu);
  ImageCanvas none(0, 5);
  EXPECT_FALSE(none.ok());
  EXPECT_FALSE(none.LineTo(1, 1));
}

// Window-sized pictures take their memory another way than small ones: they
// start as zero bytes, draw where a small one draws, and give their memory
// back.
TEST(ImageCanvas, WindowSizedPicturesStartBlackDrawAndGoAway) {
  const auto mappings = [] {
    std::ifstream maps("/proc/self/maps");
    return std::count(std::istreambuf_iterator<char>(maps), std::istreambuf_iterator<char>(), '\n');
  };
  struct Case { int w, h; } cases[] = {{1000, 600}, {999, 701}, {257, 1024}, {9, 32767}, {40, 30}};
  for (const Case& c : cases) {
    ImageCanvas big(c.w, c.h);
    ASSERT_TRUE(big.ok()) << c.w << "x" << c.h;
    const size_t bytes = size_t(big.stride()) * size_t(c.h);
    EXPECT_TRUE(std::all_of(big.data(), big.data() + bytes, [](uint8_t b) { return b == 0; })) << c.w << "x" << c.h;
    // The same figure at the far corner as in a small picture.
    const int x = c.w - 6, y = c.h - 6;
    big.SelectBrush(qv::StockBrush(qv::WHITE_BRUSH));
    big.Rectangle(x + 1, y + 1, x + 5, y + 5);
    White small(6, 6);
    small.SelectBrush(qv::StockBrush(qv::WHITE_BRUSH));
    small.FillRect({0, 0, 6, 6}, qv::StockBrush(qv::BLACK_BRUSH));
    small.Rectangle(1, 1, 5, 5);
    ImageCanvas corner(6, 6);
    ASSERT_TRUE(corner.BitBlt(0, 0, 6, 6, &big, x, y, qv::SRCCOPY));
    EXPECT_EQ(pixels_of(corner, kWhite), pixels_of(small, kWhite)) << c.w << "x" << c.h;
    EXPECT_EQ(big.GetPixel(x + 3, y + 3), kWhite);
    EXPECT_EQ(big.GetPixel(0, 0), kBlack);
  }
  const auto before = mappings();
  for (int i = 0; i < 40; ++i) {
    // Wider than the drawing library takes: no picture, and nothing kept.
    EXPECT_FALSE(ImageCanvas(40000, 40).ok());
    ImageCanvas big(1200, 900);
    big.FillRect({0, 0, 1200, 900}, qv::StockBrush(qv::WHITE_BRUSH));
    EXPECT_EQ(big.GetPixel(1199, 899), kWhite);
  }
  EXPECT_LE(mappings(), before + 2);
}

TEST(RecordingCanvas, RecordsCallsWithStateAndCoordinates) {
  qv::RecordingCanvas c;
  qv::Pen old = c.SelectPen({qv::PS_DOT, 0, RGB(0, 0, 255)});
  EXPECT_EQ(old, qv::StockPen(qv::BLACK_PEN));
  EXPECT_EQ(c.SetBkMode(qv::TRANSPARENT), qv::OPAQUE);
  c.MoveTo(1, 2);
  c.LineTo(5, 2);
  c.TextOut(3, 4, "xy");
  c.FillRgn(Region(0, 0, 2, 2), qv::StockBrush(qv::BLACK_BRUSH));
  auto lines = c.calls_named("LineTo");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].str(), "LineTo 1,2 5,2");
  EXPECT_EQ(lines[0].pen.style, qv::PS_DOT);
  auto text = c.calls_named("TextOut");
  ASSERT_EQ(text.size(), 1u);
  EXPECT_EQ(text[0].str(), "TextOut 3,4 \"xy\"");
  EXPECT_EQ(text[0].bk_mode, qv::TRANSPARENT);
  EXPECT_EQ(c.calls_named("FillRgn")[0].str(), "FillRgn 0,0 2,2");
  EXPECT_EQ(c.calls.front().op, "SelectPen");
  // The device context's names for the same selections.
  qv::Brush before = c.SelectObject(qv::StockBrush(qv::NULL_BRUSH));
  EXPECT_EQ(before, qv::StockBrush(qv::WHITE_BRUSH));
  c.SelectStockObject(qv::NULL_PEN);
  EXPECT_EQ(c.GetPen().style, qv::PS_NULL);
  c.SelectStockObject(qv::GRAY_BRUSH);
  EXPECT_EQ(c.GetBrush(), qv::StockBrush(qv::GRAY_BRUSH));
}

// Reads a PNG back with libpng's simplified interface.
bool decode(const std::vector<uint8_t>& bytes, png_image& img, std::vector<uint8_t>& rgba) {
  std::memset(&img, 0, sizeof img);
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&img, bytes.data(), bytes.size())) return false;
  img.format = PNG_FORMAT_RGBA;
  rgba.resize(PNG_IMAGE_SIZE(img));
  return png_image_finish_read(&img, nullptr, rgba.data(), 0, nullptr);
}

bool has_chunk(const std::vector<uint8_t>& png, const std::string& type) {
  return std::search(png.begin(), png.end(), type.begin(), type.end()) != png.end();
}

TEST(PngWriter, PixelsResolutionTransparencyAndChunks) {
  ImageCanvas c(3, 2);
  c.SetPixel(0, 0, RGB(255, 255, 255));
  c.SetPixel(1, 0, RGB(10, 20, 30));
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(qv::encode_png(c, {}, bytes));
  png_image img;
  std::vector<uint8_t> rgba;
  ASSERT_TRUE(decode(bytes, img, rgba));
  EXPECT_EQ(img.width, 3u);
  EXPECT_EQ(img.height, 2u);
  EXPECT_EQ(std::vector<uint8_t>(rgba.begin(), rgba.begin() + 8),
            (std::vector<uint8_t>{255, 255, 255, 255, 10, 20, 30, 255}));
  EXPECT_FALSE(has_chunk(bytes, "pHYs"));

  qv::PngOptions opt;
  opt.white_transparent = true;
  opt.dots_per_inch = 96;
  opt.chunks.push_back({"qvDt", {1, 2, 3}});
  ASSERT_TRUE(qv::encode_png(c, opt, bytes));
  ASSERT_TRUE(decode(bytes, img, rgba));
  EXPECT_EQ(rgba[3], 0);    // white is transparent
  EXPECT_EQ(rgba[7], 255);  // other colours are not
  EXPECT_TRUE(has_chunk(bytes, "pHYs"));
  EXPECT_TRUE(has_chunk(bytes, "qvDt"));

  std::string err;
  opt.chunks = {{"bad", {}}};
  EXPECT_FALSE(qv::encode_png(c, opt, bytes, &err));
  EXPECT_FALSE(err.empty());
  EXPECT_FALSE(qv::encode_png(ImageCanvas(0, 0), {}, bytes));
  EXPECT_FALSE(qv::write_png(c, "/nonexistent-dir/x.png", {}, &err));
}

}  // namespace
