// How the toolbar's boxes look without the toolkit: the font box's item
// pictures, the double line under the recent names, the tip in the family's
// own face, and the flat frame with its hover states.
#include "dialogs/fontbox.h"
#include "platform/appsettings.h"

#include <gtest/gtest.h>

using namespace qv;

namespace {

void need_fonts() {
  if (!program_fonts()) {
    ASSERT_TRUE(install_program_fonts(FontSources::Bundled));
  }
}

// Pixels of a picture that are not `back` (nor magenta).
int ink(const ImageCanvas& c, COLORREF back) {
  int n = 0;
  for (int y = 0; y < c.height(); ++y)
    for (int x = 0; x < c.width(); ++x) {
      const COLORREF p = c.GetPixel(x, y);
      if (p != back && p != RGB(255, 0, 255)) ++n;
    }
  return n;
}

TEST(FontBoxLook, KindsPicturesAndTheDoubleLine) {
  MainBoxes boxes{[]() -> CQuillvaneDoc* { return nullptr; }};
  boxes.create();
  using K = FontKind;
  boxes.FillFontList({"Fixed", "Liberation Sans", "Nimbus Roman", "Unknown Face"},
                     {{"Fixed", K::Bitmap}, {"Liberation Sans", K::TrueType}, {"Nimbus Roman", K::Scalable}});
  // Bitmap-only families are not listed; a family of no known kind is, without a picture.
  ASSERT_EQ(boxes.item_count(kFontBoxId), 4);
  EXPECT_EQ(boxes.item(kFontBoxId, 0), "Liberation Sans");
  const int text = 12, item = FontItemHeight(text);
  EXPECT_EQ(item, kFontItemHeight);
  EXPECT_EQ(FontItemHeight(12), 15);
  EXPECT_EQ(FontItemHeight(19), 22);  // a tall box font is never cut, the lines fit under it
  struct Row {
    int index;
    bool icon;
    K kind;
  };
  for (const Row& r : {Row{0, true, K::TrueType}, Row{1, true, K::Scalable}, Row{2, false, K::TrueType},
                       Row{3, false, K::TrueType}}) {
    const FontItemLook look = LookOfFontItem(boxes, r.index, text, item);
    EXPECT_EQ(look.icon, r.icon) << r.index;
    if (r.icon) {
      EXPECT_EQ(look.kind, r.kind) << r.index;
    }
    EXPECT_FALSE(look.double_line) << "no recent names yet";
  }
  EXPECT_FALSE(LookOfFontItem(boxes, 4, text, item).icon);  // out of range: nothing
  EXPECT_FALSE(LookOfFontItem(boxes, -1, text, item).double_line);

  // Two picks: the double line goes under the second recent name only.
  boxes.user_select(kFontBoxId, 1);  // Nimbus Roman
  boxes.user_select(kFontBoxId, 1);  // Liberation Sans (the list grew by one above it)
  ASSERT_EQ(boxes.recent_font_count(), 2);
  EXPECT_FALSE(LookOfFontItem(boxes, 0, text, item).double_line);
  const FontItemLook last = LookOfFontItem(boxes, 1, text, item);
  EXPECT_TRUE(last.double_line);
  EXPECT_EQ(last.kind, K::Scalable);
  EXPECT_FALSE(LookOfFontItem(boxes, 2, text, item).double_line);
  // The lines stand at the text's height and 2 pixels lower, raised to stay
  // inside the item.
  struct Lines {
    int text, item, y0, y1;
  };
  for (const Lines& l : {Lines{10, 15, 10, 12}, Lines{12, 15, 12, 14}, Lines{13, 15, 12, 14}, Lines{19, 19, 16, 18},
                         Lines{0, 1, 0, 2}}) {
    const FontItemLook look = LookOfFontItem(boxes, 1, l.text, l.item);
    EXPECT_EQ(look.line_y[0], l.y0) << l.text << "/" << l.item;
    EXPECT_EQ(look.line_y[1], l.y1) << l.text << "/" << l.item;
  }
  // The two-blank entry has no tip; families have.
  EXPECT_TRUE(HasFontTip(boxes, 0));
  EXPECT_FALSE(HasFontTip(boxes, boxes.item_count(kFontBoxId) - 1));
  EXPECT_FALSE(HasFontTip(boxes, boxes.item_count(kFontBoxId)));
}

TEST(FontBoxLook, KindPicturesAreDrawn) {
  need_fonts();
  const auto tt = RenderFontKindIcon(FontKind::TrueType);
  const auto sc = RenderFontKindIcon(FontKind::Scalable);
  ASSERT_TRUE(tt && sc);
  EXPECT_EQ(RenderFontKindIcon(FontKind::Bitmap), nullptr);
  for (const ImageCanvas* c : {tt.get(), sc.get()}) {
    EXPECT_EQ(c->width(), kFontIconSize);
    EXPECT_EQ(c->height(), kFontIconSize);
    EXPECT_EQ(c->GetPixel(0, 0), RGB(255, 0, 255));  // the transparent key around the tile
  }
  const COLORREF tile = tt->GetPixel(1, 1);
  EXPECT_NE(tile, RGB(255, 0, 255));
  EXPECT_NE(tile, sc->GetPixel(1, 1));
  // The letter is there: pixels other than the tile's colour inside it.
  EXPECT_GT(ink(*tt, tile), 6);
  EXPECT_GT(ink(*sc, RGB(255, 255, 255)) - 4 * (kFontIconSize - 2), 6);
}

TEST(FontBoxLook, TipShowsTheFamilyInItsOwnFace) {
  need_fonts();
  const FontTip serif = FontTipFor("Liberation Serif", 96);
  EXPECT_TRUE(serif.own_face);
  EXPECT_EQ(serif.font.face, "Liberation Serif");
  EXPECT_EQ(serif.text, "Liberation Serif");
  const FontTip mono = FontTipFor("Liberation Mono", 96);
  EXPECT_TRUE(mono.own_face);
  // A name that is no family reads in the plain face.
  const FontTip none = FontTipFor("No Such Family", 96);
  EXPECT_FALSE(none.own_face);
  EXPECT_EQ(none.text, "No Such Family");
  EXPECT_NE(none.font.face, "No Such Family");

  const auto a = RenderFontTip(serif);
  const auto b = RenderFontTip(mono);
  ASSERT_TRUE(a && b && a->ok() && b->ok());
  EXPECT_EQ(a->GetPixel(0, 0), RGB(0, 0, 0));  // the frame
  const COLORREF back = a->GetPixel(2, 2);
  EXPECT_GT(ink(*a, back) - 2 * (a->width() + a->height()), 50);  // the name is drawn
  // The faces differ: a monospaced name of about the same length is wider.
  EXPECT_GT(b->width(), a->width());
}

TEST(FlatBoxes, HoverFocusAndButtonStates) {
  FlatComboState s;
  EXPECT_EQ(s.look(), FlatLook::Flat);
  // Over: raised; pressed while the button is held; back to raised.
  EXPECT_TRUE(s.set_pointer_over(true));
  EXPECT_EQ(s.look(), FlatLook::Raised);
  EXPECT_FALSE(s.set_pointer_over(true));
  EXPECT_TRUE(s.set_button_down(true));
  EXPECT_EQ(s.look(), FlatLook::Pressed);
  EXPECT_TRUE(s.set_button_down(false));
  EXPECT_EQ(s.look(), FlatLook::Raised);
  // With the focus it stays raised when the pointer leaves.
  EXPECT_FALSE(s.set_focus(true));
  EXPECT_FALSE(s.set_pointer_over(false));
  EXPECT_EQ(s.look(), FlatLook::Raised);
  EXPECT_TRUE(s.set_focus(false));
  EXPECT_EQ(s.look(), FlatLook::Flat);
  // The zoom box of the status bar is always raised.
  FlatComboState zoom(true);
  EXPECT_EQ(zoom.look(), FlatLook::Raised);
  EXPECT_FALSE(zoom.set_button_down(true));
  EXPECT_FALSE(zoom.set_focus(false));
  EXPECT_EQ(zoom.look(), FlatLook::Raised);
}

TEST(FlatBoxes, FrameRingsFollowTheLook) {
  const COLORREF hi = RGB(255, 255, 255), sh = RGB(128, 128, 128), face = RGB(212, 208, 200);
  const FlatColors c{hi, sh, face};
  // A box 60 x 20 with a 15-pixel button: the outer ring, the face ring, the
  // button area's two face rings, then the button's edge.
  const std::vector<FrameRing> common = {
      {{0, 0, 60, 20}, sh, hi}, {{1, 1, 59, 19}, face, face}, {{43, 2, 58, 18}, face, face}, {{44, 3, 57, 17}, face, face}};
  auto raised = FlatComboFrame(60, 20, 15, FlatLook::Raised, true, c);
  ASSERT_EQ(raised.size(), 5u);
  EXPECT_EQ(std::vector<FrameRing>(raised.begin(), raised.begin() + 4), common);
  EXPECT_EQ(raised[4], (FrameRing{{44, 2, 57, 18}, hi, sh}));

  auto pressed = FlatComboFrame(60, 20, 15, FlatLook::Pressed, true, c);
  ASSERT_EQ(pressed.size(), 5u);
  EXPECT_EQ(pressed[0], common[0]);
  EXPECT_EQ(pressed[4], (FrameRing{{45, 3, 58, 19}, sh, hi}));

  auto flat = FlatComboFrame(60, 20, 15, FlatLook::Flat, true, c);
  ASSERT_EQ(flat.size(), 6u);
  EXPECT_EQ(flat[0], (FrameRing{{0, 0, 60, 20}, face, face}));
  EXPECT_EQ(flat[4], (FrameRing{{44, 2, 57, 18}, hi, hi}));
  EXPECT_EQ(flat[5], (FrameRing{{43, 2, 57, 18}, hi, hi}));

  // Disabled: the inner ring in the highlight colour, no button edge.
  auto off = FlatComboFrame(60, 20, 15, FlatLook::Raised, false, c);
  ASSERT_EQ(off.size(), 4u);
  EXPECT_EQ(off[1], (FrameRing{{1, 1, 59, 19}, hi, hi}));
  // No size, no frame; a button wider than the box stays inside it.
  EXPECT_TRUE(FlatComboFrame(0, 20, 15, FlatLook::Flat, true, c).empty());
  EXPECT_GE(FlatComboFrame(10, 20, 40, FlatLook::Flat, true, c)[2].r.left, 2);
}

// The zoom box's list: room for its items and two more, cut to whole items
// on the roomier side when the screen is short above or below.
TEST(FlatBoxes, StatusListHeight) {
  struct Case {
    int item, count, shown, top, bottom, screen, want;
  };
  for (const Case& c : {
           Case{20, 6, 0, 700, 720, 768, 160},  // not below (768 < 880): 35 whole items above, cut to the wanted
           Case{20, 6, 0, 300, 320, 768, 160},  // fits both ways
           Case{20, 6, 0, 100, 120, 200, 100},  // 5 whole items above, 4 below
           Case{20, 1, 0, 300, 320, 768, 80},   // at least 2 items, and 2 more
           Case{20, 6, 3, 0, 20, 40, 100},      // a fixed count is used as is
           Case{20, 6, 0, -50, -30, 40, 60},    // off the top: what fits below
           Case{0, 6, 0, 300, 320, 768, 0},
       })
    EXPECT_EQ(StatusListHeight(c.item, c.count, c.shown, c.top, c.bottom, c.screen), c.want)
        << c.top << "/" << c.bottom << "/" << c.screen;
}

}  // namespace
