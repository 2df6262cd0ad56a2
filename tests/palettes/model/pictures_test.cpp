// The palette pictures: every listed cell shows ink inside its square and
// nothing strays outside the squares; cells without a variant stay empty;
// drawing twice gives the same pixels; all 72 pictures are kept for a look.
#include "palettes/model/pictures.h"
#include "palettes/model/geometry.h"
#include "palettes/model/tables.h"
#include "editor/palette_ops.h"
#include "core/hooks.h"
#include "platform/processstate.h"
#include "platform/appsettings.h"
#include "platform/fontlibrary.h"
#include "platform/host.h"
#include "platform/profile.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace qv {
namespace {

// Renders the grid and button pictures and checks their alpha pixel by pixel against the cell
// squares, then tests the rule text parser, the built-in matrix labels and the scaling of
// colour-keyed bitmaps. The rendering tests use this fixture, which sets process-wide hooks,
// settings, host and fonts before each test and resets state afterwards. The profile store is set
// before LoadAppSettings, so the settings are loaded with the in-memory store in place. The other
// tests need none of this setup.
class Pictures : public ::testing::Test {
 protected:
  void SetUp() override {
    set_style_sets_folder_hook([] { return std::string(); });
    set_font_available_hook([](const std::string&) { return true; });
    set_profile(std::make_unique<MemoryProfileStore>());
    LoadAppSettings();
    set_host(&host);
    // The static installs the fonts once per process; later tests only check the stored result.
    static bool fonts = install_program_fonts(FontSources::Bundled);
    ASSERT_TRUE(fonts);
  }
  void TearDown() override {
    // The host is a member of the fixture, so the global pointer must be cleared before the
    // fixture is destroyed.
    set_host(nullptr);
    reset_process_state();
  }
  RecordingHost host;
};

// Ink is any pixel with nonzero alpha, whatever its colour. Right and bottom are excluded, so an
// empty rectangle gives false. The rectangle is not clipped here and must lie inside the image.
bool ink_in(const ArgbImage& img, const Rect& r) {
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x)
      if (img.at(x, y) >> 24) return true;
  return false;
}

TEST_F(Pictures, GridsHaveInkOnlyInTheirCells) {
  const std::filesystem::path out = std::filesystem::path(QV_TEST_OUT) / "palette-pictures";
  std::filesystem::create_directories(out);
  const PictureTable& table = picture_table();
  for (int kind = 0; kind < kPaletteKinds; ++kind)
    for (int g = 0; g < kPaletteGroups; ++g) {
      const PaletteGroup* pg = palette_group(kind, g);
      const ArgbImage img = RenderGridPicture(kind, g, 100);
      ASSERT_EQ(img.width, pg->grid_w);
      ASSERT_EQ(img.height, pg->grid_h);
      // One flag per pixel, row by row. Only the squares of shown cells get set, so the stray
      // count below catches ink in the gaps between cells as well as in empty ones.
      std::vector<bool> inside(img.pixels.size(), false);
      for (int item = 0; item < pg->cells(); ++item) {
        const Rect sq = CellPictureSquare(pg->columns(), item, 100);
        const bool shown = IsListedItem(kind, g, item) || table.rule(kind, g, item);
        if (shown) {
          EXPECT_TRUE(ink_in(img, sq)) << kind << " " << g << " " << item;
          for (int y = sq.top; y < sq.bottom; ++y)
            for (int x = sq.left; x < sq.right; ++x) inside[size_t(y) * size_t(img.width) + size_t(x)] = true;
        } else {
          EXPECT_FALSE(ink_in(img, sq)) << kind << " " << g << " " << item;
        }
      }
      int stray = 0;
      for (size_t i = 0; i < img.pixels.size(); ++i)
        if ((img.pixels[i] >> 24) && !inside[i]) ++stray;
      EXPECT_EQ(stray, 0) << kind << " " << g;
      const std::string k = kind ? "symbol" : "template";
      char name[64];
      std::snprintf(name, sizeof name, "%s-%02d-grid.png", k.c_str(), g);
      EXPECT_TRUE(WriteArgbPng(img, (out / name).string()));
      const ArgbImage button = RenderButtonPicture(kind, g, 100);
      EXPECT_EQ(button.width, kButtonSize);
      EXPECT_TRUE(ink_in(button, {2, 2, 30, 30})) << kind << " " << g;
      EXPECT_FALSE(ink_in(button, {0, 0, 32, 2}));
      EXPECT_FALSE(ink_in(button, {30, 0, 32, 32}));
      std::snprintf(name, sizeof name, "%s-%02d-button.png", k.c_str(), g);
      EXPECT_TRUE(WriteArgbPng(button, (out / name).string()));
    }
}

TEST_F(Pictures, SameSizesAsTheGridAtEveryZoomAndRepeatable) {
  // The 8 x 8 arrow group at 150 %: drawn at its size, not stretched.
  const ArgbImage a = RenderGridPicture(kSymbolPaletteKind, 2, 150);
  // 243 x 1.5 = 364.5, cut to 364.
  EXPECT_EQ(a.width, 364);
  EXPECT_EQ(a.height, 364);
  EXPECT_EQ(RenderGridPicture(kSymbolPaletteKind, 2, 150), a);
  const ItemGrid g = MakeItemGrid(243, 243, 150);
  // Each square lies inside its popup cell's frame (the popup draws the
  // picture 3 right and 2 down).
  for (int item = 0; item < g.count(); ++item) {
    const Rect sq = CellPictureSquare(g.columns, item, 150);
    const Rect cell = PopupCellRect(g, item);
    // The square is in picture coordinates and the cell in popup ones, hence the offset. The
    // strict comparisons leave at least one pixel of the cell free on each side.
    EXPECT_GT(sq.left + kPopupPictureOffset.x, cell.left);
    EXPECT_GT(sq.top + kPopupPictureOffset.y, cell.top);
    EXPECT_LT(sq.right + kPopupPictureOffset.x, cell.right);
    EXPECT_LT(sq.bottom + kPopupPictureOffset.y, cell.bottom);
  }
  EXPECT_EQ(RenderButtonPicture(0, 0, 200).width, 64);
}

TEST(PictureTableText, RulesAndButtons) {
  // The "*" line makes one rule for the whole group, while the range 0-2 makes three. The UTF-8
  // pair C3 97 is stored as the single byte D7. The last four lines are dropped without stopping
  // the parse: no rule form, group 99, a range running backwards, and an "as" target with two
  // numbers instead of three.
  const PictureTable t = ParsePictureTable(
      "# comment\n0 3 * on x\n0 4 0-2 on =\n0 13 9 label m\xC3\x97n|...\n0 1 2 as 1 0 3\nbutton 1 2 7\n"
      "bad line\n0 99 1 label x\n0 1 5-2 on y\n0 1 1 as 1 2\n");
  ASSERT_TRUE(t.rule(0, 3, 17));
  EXPECT_EQ(t.rule(0, 3, 17)->text, "x");
  EXPECT_TRUE(t.rule(0, 4, 2));
  EXPECT_FALSE(t.rule(0, 4, 3));
  EXPECT_EQ(t.rule(0, 13, 9)->text, "m\xD7n|...");
  EXPECT_EQ(t.rule(0, 1, 2)->as, (PaletteItemRef{1, 0, 3}));
  EXPECT_FALSE(t.rule(0, 1, 1));
  EXPECT_FALSE(t.rule(0, 1, 5));
  EXPECT_EQ(t.button_item(1, 2), 7);
  // The button line is kept apart from the rules, so the total is 6.
  EXPECT_EQ(t.rules.size(), 1u + 3u + 1u + 1u + 0u);
}

// The matrix dialog's items name the shape their dialog starts at, rows
// first: item 9 a row (4 columns, 1 row), item 10 a column (1 column, 4
// rows), item 11 both.
TEST(PictureTableText, MatrixDialogLabelsNameTheirShapes) {
  struct Case {
    int item;
    const char* label;
  };
  // The middle literal is split because a hex escape takes every hex digit that follows: unsplit,
  // the 1 would join D7. The n in the others is no hex digit and ends the escape itself.
  for (const Case& c : {Case{9, "1\xD7n|..."}, Case{10, "m\xD7" "1|..."}, Case{11, "m\xD7n|..."}}) {
    const PictureRule* r = picture_table().rule(kTemplatePaletteKind, kPaletteMatrix, c.item);
    ASSERT_NE(r, nullptr) << c.item;
    EXPECT_EQ(r->mode, PictureRule::Label) << c.item;
    EXPECT_EQ(r->text, c.label) << c.item;
  }
}

TEST(TransparentBitmapPicture, MagentaIsTransparentAndPartsScale) {
  const ArgbImage img = KeyedImage(2, 1, {0xFF00FF, 0x123456});
  EXPECT_EQ(img.at(0, 0), 0u);
  EXPECT_EQ(img.at(1, 0), 0xFF123456u);
  CTransparentBitmap bmp(ArgbImage(32, 32));
  bmp.SetZoom(150);
  EXPECT_EQ(bmp.image().width, 48);
  // Zoom counts from the original 32 pixels, not from the last size: 32 x 1.25 = 40, where 48 x
  // 1.25 would give 60.
  bmp.SetZoom(125);
  EXPECT_EQ(bmp.image().width, 40);
  // A part larger than the picture is clipped first, then scaled.
  EXPECT_EQ(bmp.ZoomedPart(0, 0, 100, 100), (Rect{0, 0, 40, 40}));
  bmp.SetZoom(100);
  // A part of 29 is not larger than the picture, so it keeps its size even though it ends at 60,
  // beyond the 32 pixels.
  EXPECT_EQ(bmp.ZoomedPart(31, 30, 29, 29), (Rect{31, 30, 31 + 29, 30 + 29}));
}

}  // namespace
}  // namespace qv
