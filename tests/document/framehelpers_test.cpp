// Button frames, the selection ring, display fonts and the colour check.
#include "core/ceq.h"
#include "core/kind_ids.h"
#include "document/framehelpers.h"
#include "platform/imagecanvas.h"
#include "platform/profile.h"

#include <gtest/gtest.h>

using namespace qv;

namespace {

int count(const ImageCanvas& c, COLORREF colour) {
  int n = 0;
  for (int y = 0; y < c.height(); ++y)
    for (int x = 0; x < c.width(); ++x) n += c.GetPixel(x, y) == colour;
  return n;
}

TEST(FrameHelpers, FlatFrameTakesARaisedOrPressedFrameAway) {
  for (auto draw : {DrawRaisedFrame, DrawPressedFrame}) {
    ImageCanvas c(40, 30);
    c.FillRect(Rect{0, 0, 40, 30}, Brush{BS_SOLID, RGB(10, 20, 30)});
    draw(c, 5, 5, 25, 20);
    EXPECT_GT(count(c, kButtonHighlight), 0);
    EXPECT_GT(count(c, kButtonShadow), 0);
    EXPECT_EQ(c.GetPixel(4, 4), RGB(10, 20, 30));
    EXPECT_EQ(c.GetPixel(25, 20), RGB(10, 20, 30));
    DrawFlatFrame(c, 5, 5, 25, 20);
    EXPECT_EQ(count(c, kButtonHighlight), 0);
    EXPECT_EQ(count(c, kButtonShadow), 0);
  }
  ImageCanvas c(40, 30);
  DrawRaisedFrame(c, 5, 5, 25, 20);
  EXPECT_EQ(c.GetPixel(5, 10), kButtonHighlight);   // left edge
  EXPECT_EQ(c.GetPixel(24, 10), kButtonShadow);     // right edge
  EXPECT_EQ(c.GetPixel(10, 19), kButtonShadow);     // bottom edge
}

TEST(FrameHelpers, SelectionRingAndItsEraser) {
  ImageCanvas c(60, 60);
  c.FillRect(Rect{0, 0, 60, 60}, StockBrush(WHITE_BRUSH));
  DrawSelectionRing(c, 20, 20, 40, 40);
  for (int x : {18, 19, 20, 21}) EXPECT_EQ(c.GetPixel(x, 30), kSelectionRingGrey) << x;
  EXPECT_EQ(c.GetPixel(30, 30), RGB(255, 255, 255));
  EraseSelectionRing(c, 20, 20, 40, 40);
  EXPECT_EQ(count(c, kSelectionRingGrey), 0);
}

TEST(FrameHelpers, DisplayFontAndColourUse) {
  set_profile(std::make_unique<MemoryProfileStore>());
  profile().write_int(kAppSection, "AntiAliasingOFF", 3);
  LoadAppSettings();
  const LogFont f = CreateDisplayFont(std::string(40, 'F'), kFontFlagBold | kFontFlagItalic, 12, 96);
  EXPECT_EQ(f.height, -16);
  EXPECT_EQ(f.weight, 700);
  EXPECT_TRUE(f.italic);
  EXPECT_EQ(f.quality, 3);
  EXPECT_EQ(f.face.size(), 31u);
  set_profile(nullptr);
  LoadAppSettings();

  // A box with a character coloured 4 and a framed box whose frame has the
  // background 6.
  ceq* root = new_ceq(kNodeBox, 0, 0);
  ceq* ch = new_ceq(kNodeChar, 0, 'x');
  ch->color = 4;
  root->child = ch;
  ch->parent = root;
  ceq* framed = new_ceq(kNodeTemplate, kTemplateBox, 0);
  ch->next = framed;
  framed->prev = ch;
  framed->parent = root;
  ceq* slot = new_ceq(kNodeBox, 0, 0);
  ceq* frame = new_ceq(kNodeBox, 0, 0);
  frame->bkcolor = 6;
  framed->child = slot;
  slot->parent = framed;
  slot->child = new_ceq(kNodeChar, 0, 'y');
  slot->child->parent = slot;
  slot->child->next = frame;
  frame->prev = slot->child;
  frame->parent = slot;
  for (int colour : {4, 6}) EXPECT_TRUE(IsColorUsed(colour, root)) << colour;
  for (int colour : {5, 7}) EXPECT_FALSE(IsColorUsed(colour, root)) << colour;
  EXPECT_FALSE(IsColorUsed(4, nullptr));
  delete_node_tree(root);
}

TEST(FrameHelpers, TextResources) {
  std::string text;
  EXPECT_FALSE(LoadRcDataText(987654, text));
}

}  // namespace
