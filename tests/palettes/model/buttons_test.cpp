// The press, release and move machine of the group buttons and of the item
// windows, on an injected clock, with every effect recorded.
#include "palettes/model/buttons.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qv {
namespace {

std::string str(const Rect& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

class Recorder : public PaletteEffects, public ItemWindowEffects {
 public:
  void show_popup(int group, const Rect& b) override {
    log.push_back("show " + std::to_string(group) + " at " + std::to_string(PopupAnchor(b).x) + "," +
                  std::to_string(PopupAnchor(b).y));
  }
  void hide_popup() override { log.push_back("hide"); }
  void draw_popup_key_letters() override { log.push_back("letters"); }
  void draw_pressed(const Rect& r) override { log.push_back("pressed " + str(r)); }
  void draw_raised(const Rect& r) override { log.push_back("raised " + str(r)); }
  void draw_flat(const Rect& r) override { log.push_back("flat " + str(r)); }
  void release_palettes(int flags) override { log.push_back("release " + std::to_string(flags)); }
  void tear_off(int group, const Rect& b) override {
    log.push_back("tear " + std::to_string(group) + " at " + std::to_string(PopupAnchor(b).x) + "," +
                  std::to_string(PopupAnchor(b).y));
  }
  // Item windows.
  Rect cell_rect(int item) const override { return PopupCellRect(grid, item); }
  void add_user_item(const PaletteItemRef& r) override {
    log.push_back("user " + std::to_string(r.kind) + "," + std::to_string(r.group) + "," + std::to_string(r.item));
  }
  bool insert_item(const PaletteItemRef& r) override {
    ++inserts;
    log.push_back("insert " + std::to_string(r.group) + "," + std::to_string(r.item));
    return has_document;
  }
  bool start_drag(const PaletteItemRef& r) override {
    log.push_back("drag " + std::to_string(r.item));
    return drag_ok;
  }
  bool has(const std::string& s) const {
    for (const auto& l : log)
      if (l == s) return true;
    return false;
  }

  std::vector<std::string> log;
  ItemGrid grid = MakeItemGrid(123, 183, 100);
  bool has_document = true;
  bool drag_ok = true;
  int inserts = 0;
};

class Buttons : public ::testing::Test {
 protected:
  void SetUp() override { pal.layout(44, 100); }
  Recorder fx;
  PaletteButtons pal{kTemplatePaletteKind, fx};
  // Button n's centre at 100 %.
  static int cx(int n) { return 3 + 33 * n + 16; }
};

TEST_F(Buttons, ClickKeepsPopupOpenUntilHeldLongerThan500ms) {
  pal.press(cx(1), 20, 1000, false);
  EXPECT_EQ(fx.log, (std::vector<std::string>{"release 254", "show 1 at 36,39", "pressed 36,5,69,38"}));
  EXPECT_TRUE(pal.popup_open());
  EXPECT_EQ(pal.active(), 1);
  pal.release(1500);  // exactly 500 ms: stays
  EXPECT_TRUE(pal.popup_open());
  fx.log.clear();
  pal.release(1501);  // 501 ms: closes, and its button no longer looks pressed
  EXPECT_FALSE(pal.popup_open());
  EXPECT_EQ(pal.active(), -1);
  EXPECT_EQ(fx.log, (std::vector<std::string>{"hide", "flat 36,5,69,38"}));
  // The tick count may wrap between press and release.
  pal.press(cx(0), 20, 0xFFFFFF00u, false);
  pal.release(0x0);
  EXPECT_TRUE(pal.popup_open());
  pal.release(0x100);
  EXPECT_FALSE(pal.popup_open());
}

TEST_F(Buttons, SecondPressOnlyCloses) {
  pal.press(cx(0), 20, 0, false);
  fx.log.clear();
  pal.press(cx(3), 20, 10, false);  // another button while open: only closes
  EXPECT_FALSE(pal.popup_open());
  EXPECT_FALSE(fx.has("show 3 at 102,39"));
  // A press off the buttons opens nothing but counts as open.
  pal.press(1, 1, 20, false);
  EXPECT_TRUE(pal.popup_open());
  EXPECT_EQ(pal.active(), -1);
  pal.press(cx(5), 20, 30, false);
  EXPECT_FALSE(pal.popup_open());
  // The symbol palette closes the others but not itself.
  Recorder sfx;
  PaletteButtons sym(kSymbolPaletteKind, sfx);
  sym.layout(44, 100);
  sym.press(cx(0), 20, 0, false);
  EXPECT_EQ(sfx.log.front(), "release 253");
}

TEST_F(Buttons, MovingAlongTheRowSwitchesGroups) {
  pal.press(cx(0), 20, 0, false);
  fx.log.clear();
  pal.move(cx(1), 20);
  EXPECT_TRUE(fx.has("show 1 at 36,39"));
  EXPECT_EQ(pal.active(), 1);
  fx.log.clear();
  pal.move(cx(1) + 2, 21);  // back over the active button: nothing
  EXPECT_TRUE(fx.log.empty());
  pal.move(cx(2), 20);
  EXPECT_EQ(pal.active(), 2);
  EXPECT_TRUE(pal.popup_open());
}

TEST_F(Buttons, HoverFramesWhileClosed) {
  pal.move(cx(0), 20);
  EXPECT_EQ(fx.log, (std::vector<std::string>{"flat -1,-1,-1,-1", "raised 3,5,36,38"}));
  fx.log.clear();
  pal.move(cx(0) + 1, 20);  // same button: nothing
  EXPECT_TRUE(fx.log.empty());
  pal.move(1, 1);  // off the buttons: the frame goes
  EXPECT_EQ(fx.log, (std::vector<std::string>{"flat 3,5,36,38"}));
  EXPECT_EQ(pal.hover(), kNoRect);
}

TEST_F(Buttons, PressButtonAtOpensWithoutMouseState) {
  const Point p = KeyPressPoint(4, 100);
  EXPECT_TRUE(pal.press_button_at(p.x, p.y));
  EXPECT_FALSE(pal.popup_open());
  EXPECT_EQ(pal.active(), 4);
  EXPECT_EQ(fx.log.back(), "letters");
  fx.log.clear();
  EXPECT_FALSE(pal.press_button_at(p.x, p.y));  // the active one
  EXPECT_TRUE(fx.log.empty());
  EXPECT_FALSE(pal.press_button_at(1, 1));
  pal.release_button();
  EXPECT_EQ(pal.active(), -1);
}

// A group the Vane key opened closes on the first press, on its own button
// or another, and its button is repainted flat; the pointer crossing the row
// on the way neither covers nor erases its pressed frame.
TEST_F(Buttons, APressClosesAGroupTheVaneKeyOpened) {
  for (int target : {4, 6}) {
    const Point p = KeyPressPoint(4, 100);
    ASSERT_TRUE(pal.press_button_at(p.x, p.y));
    fx.log.clear();
    pal.move(cx(4), 20);  // over its own button: no hover frame on it
    EXPECT_EQ(fx.log, (std::vector<std::string>{"flat -1,-1,-1,-1"}));
    pal.move(cx(target), 20);
    fx.log.clear();
    pal.press(cx(target), 20, 0, false);
    EXPECT_EQ(pal.active(), -1) << target;
    EXPECT_FALSE(pal.popup_open()) << target;
    EXPECT_FALSE(fx.has("show " + std::to_string(target) + " at " + std::to_string(PopupAnchor(pal.buttons()[static_cast<size_t>(target)]).x) + ",39"));
    EXPECT_TRUE(fx.has("hide")) << target;
    EXPECT_TRUE(fx.has("flat 135,5,168,38")) << target;  // button 4, pressed until now
    pal.release(10);
    pal.move(1, 1);
  }
}

TEST_F(Buttons, TearOffByRightClickOrCtrlPress) {
  pal.right_press(cx(2), 20);
  EXPECT_EQ(fx.log, (std::vector<std::string>{"pressed 69,5,102,38"}));
  fx.log.clear();
  pal.right_release(cx(2), 20);
  EXPECT_EQ(fx.log, (std::vector<std::string>{"flat 69,5,102,38", "tear 2 at 69,39", "release 255"}));
  fx.log.clear();
  pal.press(cx(3), 20, 0, true);
  EXPECT_EQ(fx.log, (std::vector<std::string>{"flat 102,5,135,38", "tear 3 at 102,39", "release 255"}));
  EXPECT_FALSE(pal.popup_open());
  fx.log.clear();
  pal.right_release(1, 1);  // off the buttons: still closes every popup
  EXPECT_EQ(fx.log, (std::vector<std::string>{"release 255"}));
}

TEST(ItemWindowMachine, ClickInsertsOnceAndClosesWithADocument) {
  Recorder fx;
  ItemWindow w(fx);
  const ItemGrid g = MakeItemGrid(123, 183, 100);
  w.set_grid(g, PopupWidth(g), PopupHeight(g));
  w.set_source(0, 0);
  w.press(40, 40);
  EXPECT_TRUE(fx.has("pressed 34,34,64,63"));
  w.release(40, 40, false);
  EXPECT_EQ(fx.inserts, 1);
  EXPECT_TRUE(fx.has("insert 0,5"));
  EXPECT_EQ(fx.log.back(), "release 255");
  EXPECT_FALSE(w.pressed());
  // Without a document: nothing closes.
  fx.log.clear();
  fx.has_document = false;
  w.release(40, 40, false);
  EXPECT_EQ(fx.log.back(), "insert 0,5");
  // Alt adds to the user palette instead of inserting.
  fx.log.clear();
  fx.inserts = 0;
  w.release(40, 40, true);
  EXPECT_EQ(fx.inserts, 0);
  EXPECT_TRUE(fx.has("user 0,0,5"));
  // Off the grid: nothing at all.
  fx.log.clear();
  w.release(125, 10, false);
  EXPECT_TRUE(fx.log.empty());
}

TEST(ItemWindowMachine, HoverAndDrag) {
  Recorder fx;
  ItemWindow w(fx);
  const ItemGrid g = MakeItemGrid(123, 183, 100);
  w.set_grid(g, PopupWidth(g), PopupHeight(g));
  w.set_source(1, 2);
  w.move(40, 40);
  EXPECT_EQ(fx.log, (std::vector<std::string>{"raised 34,34,64,63", "flat -1,-1,-1,-1"}));
  // One pixel with the button down starts a drag of the item under it.
  w.press(40, 40);
  fx.log.clear();
  w.move(41, 40);
  EXPECT_EQ(fx.log, (std::vector<std::string>{"flat 34,34,64,63", "drag 5"}));
  EXPECT_FALSE(w.dragging());
  EXPECT_FALSE(w.pressed());
  EXPECT_FALSE(w.drag_failed);
  fx.drag_ok = false;
  w.press(10, 10);
  w.move(11, 10);
  EXPECT_TRUE(w.drag_failed);
}

}  // namespace
}  // namespace qv
