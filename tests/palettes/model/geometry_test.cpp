// Group tables, item references, button and item-grid geometry by zoom.
#include "palettes/model/geometry.h"
#include "palettes/model/tables.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

// Pins the palette geometry in plain numbers: which groups exist, which item references decode,
// and where buttons, cells and key letters fall by zoom. A grid is whole 30-pixel cells plus 3, so
// 123 x 183 means 4 x 6 items. That count bounds both the item numbers a reference may hold and
// the cells a hit test can return. The button tests pass rectangles from LayoutButtons on to the
// hit and key-letter functions.
TEST(PaletteTables, GridSizesAndKeys) {
  const PaletteGroup* fence = palette_group(kTemplatePaletteKind, 0);
  ASSERT_NE(fence, nullptr);
  EXPECT_EQ(fence->columns(), 4);
  EXPECT_EQ(fence->rows(), 6);
  const PaletteGroup* arrows = palette_group(kSymbolPaletteKind, 2);
  EXPECT_EQ(arrows->columns() * arrows->rows(), 64);
  EXPECT_EQ(palette_group(kSymbolPaletteKind, 4)->grid_id, 1573);
  EXPECT_EQ(palette_group(kTemplatePaletteKind, 17)->cells(), 2);
  EXPECT_EQ(palette_group(2, 0), nullptr);
  EXPECT_EQ(palette_group(0, 18), nullptr);
  EXPECT_EQ(palette_group(0, -1), nullptr);
  for (int kind = 0; kind < kPaletteKinds; ++kind)
    for (int g = 0; g < kPaletteGroups; ++g) {
      const PaletteGroup* pg = palette_group(kind, g);
      EXPECT_EQ(pg->key, (kind ? kSymbolKeyLetters : kTemplateKeyLetters)[static_cast<size_t>(g)]);
      // The grid holds a 3-pixel margin beyond whole cells.
      EXPECT_EQ(pg->grid_w % kGridCell, kGridMargin);
      EXPECT_EQ(pg->grid_h % kGridCell, kGridMargin);
    }
}

TEST(PaletteItemRef, TwelveBytesLittleEndianAndChecked) {
  const auto bytes = EncodePaletteItemRef({1, 2, 14});
  const std::array<uint8_t, 12> want{1, 0, 0, 0, 2, 0, 0, 0, 14, 0, 0, 0};
  EXPECT_EQ(bytes, want);
  EXPECT_EQ(DecodePaletteItemRef(bytes.data(), 12), (PaletteItemRef{1, 2, 14}));
  EXPECT_FALSE(DecodePaletteItemRef(bytes.data(), 11));
  EXPECT_FALSE(DecodePaletteItemRef(bytes.data(), 13));
  EXPECT_FALSE(DecodePaletteItemRef(nullptr, 12));
  struct Bad {
    PaletteItemRef ref;
  };
  // The encoder takes these values, so it is the decoder that refuses them. The item limit depends
  // on the group: group 0 of kind 0 has 24 cells, making 24 its first bad item, while the arrows
  // go up to 63.
  for (const PaletteItemRef bad : {PaletteItemRef{2, 0, 0}, PaletteItemRef{-1, 0, 0}, PaletteItemRef{0, 18, 0},
                                   PaletteItemRef{0, 0, 24}, PaletteItemRef{1, 2, 64}, PaletteItemRef{0, 0, -1}}) {
    const auto b = EncodePaletteItemRef(bad);
    EXPECT_FALSE(DecodePaletteItemRef(b.data(), b.size())) << bad.kind << " " << bad.group << " " << bad.item;
  }
  const auto last = EncodePaletteItemRef({1, 2, 63});
  EXPECT_TRUE(DecodePaletteItemRef(last.data(), last.size()));
}

TEST(PaletteButtonsLayout, ByZoom) {
  struct Case {
    int zoom, side, step;
  };
  // The side is 32 scaled, plus 1; the step is 33 scaled. At 150 % that is 48 + 1 = 49, and 49.5
  // taken as 50, so buttons that touch at 100 % stand one pixel apart.
  for (const Case c : {Case{100, 33, 33}, Case{150, 49, 50}, Case{200, 65, 66}}) {
    const auto b = LayoutButtons(18, 44, c.zoom);
    ASSERT_EQ(b.size(), 18u);
    EXPECT_EQ(b[0].left, 3) << c.zoom;
    EXPECT_EQ(b[0].width(), c.side) << c.zoom;
    EXPECT_EQ(b[0].height(), c.side) << c.zoom;
    EXPECT_EQ(b[1].left - b[0].left, c.step) << c.zoom;
    EXPECT_EQ(b[17].left, 3 + 17 * c.step) << c.zoom;
  }
  // Vertically: trunc(H - 32 f) / 2 - 1.
  EXPECT_EQ(LayoutButtons(1, 44, 100)[0].top, 5);
  EXPECT_EQ(LayoutButtons(1, 40, 150)[0].top, -5);  // (40 - 48) / 2 - 1
  EXPECT_EQ(LayoutButtons(1, 75, 100)[0].top, 20);  // 43 / 2 - 1
}

TEST(PaletteButtonsLayout, HitsKeyLettersAndKeyPoints) {
  const auto b = LayoutButtons(18, 44, 100);
  EXPECT_EQ(HitButton(b, 3, 5), 0);
  EXPECT_EQ(HitButton(b, 35, 5), 0);
  // Button 0 covers x 3 to 35; its right edge 36 is excluded and belongs to button 1.
  EXPECT_EQ(HitButton(b, 36, 5), 1);
  EXPECT_EQ(HitButton(b, 2, 5), -1);
  EXPECT_EQ(HitButton(b, 3, 4), -1);
  // (r - 15, b - 15, r - 1, b - 1) at 100 %.
  EXPECT_EQ(ButtonKeyLetterRect(b[0], 100), (Rect{21, 23, 35, 37}));
  // The button is still the one laid out at 100 %, and the zoom scales only the insets: 15 becomes
  // 22.5, taken as 23, and the right inset becomes 2, while the bottom inset stays 1.
  EXPECT_EQ(ButtonKeyLetterRect(b[0], 150), (Rect{36 - 23, 38 - 23, 36 - 2, 37}));
  // "5" at 150 % presses at (222, 24); each key's point lies on its button.
  EXPECT_EQ(KeyPressPoint(4, 150), (Point{222, 24}));
  for (int zoom : {100, 150, 200}) {
    // The strip grows with the zoom (44, 66, 88), since KeyPressPoint is given no strip height and
    // its point must still meet the row.
    const auto bz = LayoutButtons(18, zoom * 44 / 100, zoom);
    for (int n = 0; n < 18; ++n) {
      const Point p = KeyPressPoint(n, zoom);
      EXPECT_EQ(HitButton(bz, p.x, p.y), n) << zoom << " " << n;
    }
  }
  // Starting at -1 shows that a result of 0 was really written by the call.
  int kind = -1, button = -1;
  EXPECT_TRUE(KeyToButton('5', kind, button));
  EXPECT_EQ(kind, 0);
  EXPECT_EQ(button, 4);
  EXPECT_TRUE(KeyToButton('0', kind, button));
  EXPECT_EQ(button, 9);
  EXPECT_TRUE(KeyToButton('i', kind, button));
  EXPECT_EQ(kind, 1);
  EXPECT_EQ(button, 0);
  EXPECT_TRUE(KeyToButton('Z', kind, button));
  EXPECT_EQ(button, 17);
  EXPECT_FALSE(KeyToButton('-', kind, button));
  EXPECT_FALSE(KeyToButton('\0', kind, button));
  EXPECT_EQ(KeyLetterPoints(150), 12);
}

TEST(ItemGridGeometry, PopupAndFloatingGrid) {
  const ItemGrid g = MakeItemGrid(123, 183, 100);
  EXPECT_EQ(g.columns, 4);
  EXPECT_EQ(g.rows, 6);
  const int cw = PopupWidth(g), ch = PopupHeight(g);
  EXPECT_EQ(cw, 128);
  EXPECT_EQ(ch, 187);
  // Hits divide by the cell size and count along rows: x 30 is column 1, item 1; (29, 59) is
  // column 0 of row 1, so item 4.
  EXPECT_EQ(HitItem(g, cw, ch, 30, 0), 1);
  EXPECT_EQ(HitItem(g, cw, ch, 29, 59), 4);
  EXPECT_EQ(PopupCellRect(g, 5), (Rect{34, 34, 64, 63}));
  EXPECT_EQ(FloatCellRect(g, 5, 100), (Rect{31, 31, 61, 61}));
  // Right of the last column or below the last row: nothing.
  EXPECT_EQ(HitItem(g, cw, ch, 120, 10), -1);
  EXPECT_EQ(HitItem(g, cw, ch, 10, 180), -1);
  EXPECT_EQ(HitItem(g, cw, ch, -1, 10), -1);
  EXPECT_EQ(HitItem(g, 100, ch, 100, 10), -1);  // outside the client area
  // At 150 %: cells of 45, the same columns and rows.
  const ItemGrid z = MakeItemGrid(123, 183, 150);
  EXPECT_EQ(z.cell, 45);
  EXPECT_EQ(z.columns, 4);
  EXPECT_EQ(z.rows, 6);
  EXPECT_EQ(z.width, 184);
  EXPECT_EQ(FloatCellRect(z, 5, 150), (Rect{46, 46, 91, 91}));
}

TEST(ItemGridGeometry, PopupKeyLettersStopAt36) {
  const ItemGrid arrows = MakeItemGrid(243, 243, 100);
  // The arrows fill 8 x 8 = 64 cells, but letters end with 'Z' on item 35, so items 36 to 63 get
  // none.
  const auto letters = PopupKeyLetters(arrows, 100);
  ASSERT_EQ(letters.size(), 36u);
  EXPECT_EQ(letters[0].letter, '1');
  EXPECT_EQ(letters[0].rect, (Rect{31 - 13, 31 - 13, 31, 31}));
  EXPECT_EQ(letters[35].item, 35);
  EXPECT_EQ(letters[35].letter, 'Z');
  EXPECT_EQ(PopupKeyLetters(MakeItemGrid(63, 33, 100), 100).size(), 2u);
}

}  // namespace
}  // namespace qv
