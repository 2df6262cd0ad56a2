// The bar layout between runs over a host that records what the frame's
// windows would do: first start, what a close writes, what the next start
// floats and shows, and the group bars.
#include "document/barlayout.h"
#include "platform/appsettings.h"
#include "platform/profile.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace qv;

namespace {

struct FakeBar {
  bool exists = true;
  BarRect rect{0, 0, 100, 40};
  bool visible = true;
  bool floating = false;
  DockSide side = DockSide::Top;
  int zoom = 100;
};

// A frame whose bars are plain records. Floating a bar puts its window at
// the frame point plus the floating frame's offset, as a window system does.
class RecordingHost : public BarHost {
 public:
  RecordingHost() {
    for (Bar b : {Bar::Clips, Bar::Color, Bar::SizeInfo}) bars[b].floating = true, bars[b].side = DockSide::Float;
  }
  bool exists(Bar b) const override { return at(b).exists; }
  BarRect window_rect(Bar b) const override { return at(b).rect; }
  bool visible(Bar b) const override { return at(b).visible; }
  bool floating(Bar b) const override { return at(b).floating; }
  DockSide dock_side(Bar b) const override { return at(b).floating ? DockSide::Float : at(b).side; }
  void float_at(Bar b, int x, int y) override {
    FakeBar& f = bars[b];
    f.floating = true;
    f.rect.x = x + dx;
    f.rect.y = y + dy;
    floated[b] = {x, y};
  }
  void show(Bar b, bool on) override { bars[b].visible = on; }
  void set_bar_zoom(Bar b, int z) override { bars[b].zoom = z; }

  bool group_exists(int r) const override { return groups.count(r) > 0; }
  BarRect group_rect(int r) const override { return groups.at(r).rect; }
  bool group_visible(int r) const override { return groups.at(r).visible; }
  bool group_floating(int r) const override { return groups.at(r).floating; }
  bool create_group(int r) override {
    if (refuse_groups) return false;
    groups[r] = FakeBar{};
    groups[r].floating = true;
    groups[r].zoom = group_zoom[r];
    ++created;
    return true;
  }
  void show_group(int r, bool on) override { groups.at(r).visible = on; }
  void float_group(int r, int x, int y) override {
    groups.at(r).rect.x = x + dx;
    groups.at(r).rect.y = y + dy;
    group_points[r] = {x, y};
  }
  void destroy_group(int r) override { groups.erase(r); }
  void set_group_zoom(int r, int z) override {
    group_zoom[r] = z;
    if (groups.count(r)) groups[r].zoom = z;
  }
  BarRect virtual_screen() const override { return screen; }
  void float_offset(int& x, int& y) const override { x = dx, y = dy; }
  void clips_min_size(int& x, int& y) const override { x = bx, y = by; }
  BarRect main_rect() const override { return main; }

  FakeBar& at(Bar b) { return bars[b]; }
  const FakeBar& at(Bar b) const { return bars.at(b); }

  std::map<Bar, FakeBar> bars{{Bar::Tab, {}},      {Bar::Clips, {}},  {Bar::SizeInfo, {}}, {Bar::Color, {}},
                              {Bar::Template, {}}, {Bar::Symbol, {}}, {Bar::UserItem, {}}, {Bar::EditBar, {}}};
  std::map<Bar, std::pair<int, int>> floated;
  std::map<int, FakeBar> groups;
  std::map<int, int> group_zoom;
  std::map<int, std::pair<int, int>> group_points;
  BarRect screen{0, 0, 1920, 1080};
  BarRect main{};  // unknown unless a test sets it
  int dx = 4, dy = 22, bx = 167, by = 170;
  bool refuse_groups = false;
  int created = 0;
};

class BarLayoutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    set_profile(std::make_unique<MemoryProfileStore>());
    LoadBarState();
  }
  void TearDown() override { set_profile(nullptr); }
  static int rd(const std::string& key, int def = -12345) { return profile().get_int(kAppSection, key, def); }
  static void wr(const std::string& key, int v) { profile().write_int(kAppSection, key, v); }
};

int row_of(const char* key) {
  for (int i = 0; i < kGroupBarCount; ++i)
    if (std::string(group_bar_table()[static_cast<size_t>(i)].key) == key) return i;
  return -1;
}

TEST_F(BarLayoutTest, FirstStartFloatsToolWindowsAndDocksPalettes) {
  RecordingHost h;
  BarLayout l(h);
  int w = 0, ht = 0;
  l.ClipsCreateSize(w, ht);
  EXPECT_EQ(w, h.bx);
  EXPECT_EQ(ht, 550);
  h.by = 600;  // a frame taller than the stored default wins
  l.ClipsCreateSize(w, ht);
  EXPECT_EQ(ht, 600);
  for (Bar b : {Bar::Template, Bar::Symbol, Bar::UserItem}) EXPECT_EQ(l.CreationSide(b), DockSide::Top);

  l.RestoreBarLayout();
  EXPECT_EQ(h.floated[Bar::Clips], std::make_pair(740 - h.dx, 80 - h.dy));
  EXPECT_EQ(h.floated[Bar::Color], std::make_pair(600 - h.dx, 270 - h.dy));
  EXPECT_EQ(h.floated[Bar::SizeInfo], std::make_pair(670 - h.dx, 80 - h.dy));
  for (Bar b : {Bar::Template, Bar::Symbol, Bar::UserItem, Bar::EditBar}) {
    EXPECT_FALSE(h.at(b).floating);
    EXPECT_EQ(h.floated.count(b), 0u);
  }
  for (auto& [b, f] : h.bars) EXPECT_TRUE(f.visible);

  // On a small screen the first places are clamped into the floating area.
  RecordingHost small;
  small.screen = {0, 0, 640, 300};
  BarLayout(small).RestoreBarLayout();
  EXPECT_EQ(small.floated[Bar::Clips], std::make_pair(640 - 50, 80 - small.dy < 5 ? 5 : 80 - small.dy));
  EXPECT_EQ(small.floated[Bar::Color], std::make_pair(590, 5 + 300 - 75));
}

TEST_F(BarLayoutTest, CloseWritesWhatTheNextStartRestores) {
  RecordingHost h;
  BarLayout l(h);
  h.at(Bar::Clips).rect = {900, 100, 120, 90};  // narrowed below 160
  h.at(Bar::Color).visible = false;
  h.at(Bar::Symbol).side = DockSide::Bottom;
  h.at(Bar::UserItem).floating = true;
  h.at(Bar::UserItem).rect = {300, 400, 620, 60};
  h.at(Bar::Template).visible = false;
  wr("CurPos", kDockBottomValue);  // the side the User Item bar stood at before it floated
  wr("OtherSize", 7);
  l.SaveToolWindowLayout();
  l.SaveDockedBarLayout();

  EXPECT_EQ(rd("rMx2"), 160);
  EXPECT_EQ(rd("rMy2"), 160);
  EXPECT_EQ(rd("TLx"), 900);
  EXPECT_EQ(rd("CShow"), 0);
  EXPECT_EQ(rd("CPSybl"), kDockBottomValue);
  EXPECT_EQ(rd("CPTemp"), kDockTopValue);
  EXPECT_EQ(rd("CurPos"), kDockBottomValue);  // a floating bar leaves its side
  EXPECT_EQ(rd("UserFloating"), 1);
  EXPECT_EQ(rd("Urx"), 300);
  EXPECT_EQ(rd("TShow"), 0);
  EXPECT_EQ(rd("OtherSize"), 0);

  RecordingHost next;
  BarLayout n(next);
  int w = 0, ht = 0;
  n.ClipsCreateSize(w, ht);
  EXPECT_EQ(w, next.bx);  // 160 stored, made at least the least width
  EXPECT_EQ(ht, next.by);
  EXPECT_EQ(n.CreationSide(Bar::Symbol), DockSide::Bottom);
  EXPECT_EQ(n.CreationSide(Bar::UserItem), DockSide::Bottom);
  // Before the first drawing only the docked bars come: a bar stored
  // floating waits hidden, nothing floats yet.
  {
    RecordingHost early;
    BarLayout(early).ShowDockedBars();
    EXPECT_FALSE(early.at(Bar::UserItem).visible);
    EXPECT_FALSE(early.at(Bar::UserItem).floating);
    EXPECT_FALSE(early.at(Bar::Template).visible);
    EXPECT_TRUE(early.at(Bar::Symbol).visible);
    EXPECT_TRUE(early.at(Bar::EditBar).visible);
    EXPECT_TRUE(early.floated.empty());
  }
  n.RestoreBarLayout();
  EXPECT_EQ(next.floated[Bar::UserItem], std::make_pair(300 - next.dx, 400 - next.dy));
  EXPECT_FALSE(next.at(Bar::Template).visible);
  EXPECT_FALSE(next.at(Bar::Template).floating);
  EXPECT_FALSE(next.at(Bar::Color).visible);
  EXPECT_TRUE(next.at(Bar::Clips).visible);
  // The window comes back where it was: the frame point plus the offset.
  EXPECT_EQ(next.at(Bar::UserItem).rect.x, 300);
  EXPECT_EQ(next.at(Bar::Clips).rect.y, 100);
}

TEST_F(BarLayoutTest, BarsWithoutWindowsWriteNothingAndAreGrey) {
  RecordingHost h;
  for (Bar b : {Bar::Tab, Bar::Clips, Bar::Color, Bar::Template, Bar::Symbol, Bar::UserItem}) h.at(b).exists = false;
  BarLayout l(h);
  l.SaveToolWindowLayout();
  l.SaveDockedBarLayout();
  for (const char* key : {"MShow", "TLx", "rMx2", "CShow", "CLx", "Srx", "SShow", "CPSybl", "CPTemp", "CurPos", "UShow"})
    EXPECT_EQ(rd(key), -12345) << key;
  EXPECT_EQ(rd("SizeBarShow"), 1);
  EXPECT_EQ(rd("EShow"), 1);
  struct Case {
    int id;
    bool enabled, checked;
  };
  h.at(Bar::SizeInfo).visible = false;
  for (const Case& c : {Case{ID_CLIPS_WINDOW, false, false}, Case{ID_TEMPLATE_BAR, false, false},
                        Case{ID_SIZE_INFO_WINDOW, true, false}, Case{ID_VIEW_TOOLBAR, true, true},
                        Case{ID_NUDGE_WINDOW, false, false}, Case{ID_MATH_INPUT_PANEL, false, false},
                        Case{ID_RESET_LOCATIONS, true, false}, Case{ID_PALETTE_LIST_100, true, true},
                        Case{ID_PALETTE_WIN_100 + 1, true, false}}) {
    CmdUI ui;
    ASSERT_TRUE(l.update(c.id, ui)) << c.id;
    EXPECT_EQ(ui.enabled, c.enabled) << c.id;
    EXPECT_EQ(ui.checked, c.checked) << c.id;
  }
  CmdUI ui;
  EXPECT_FALSE(l.update(ID_FILE_OPEN, ui));
  l.run(ID_SIZE_INFO_WINDOW);
  EXPECT_TRUE(h.at(Bar::SizeInfo).visible);
  l.run(ID_CLIPS_WINDOW);  // no window: nothing
}

TEST_F(BarLayoutTest, TablesInBothOrders) {
  const auto& t = group_bar_table();
  EXPECT_STREQ(t[0].key, "Cup");
  EXPECT_STREQ(t[10].key, "Ellipces");
  EXPECT_STREQ(t[35].key, "Align");
  std::string order;
  for (int r : group_bar_save_order()) order += std::string(t[static_cast<size_t>(r)].key) + ",";
  EXPECT_EQ(order,
            "Cup,NCup,Operator,ExOperator,Triang,SArrow,Relation,RelationB,RelationC,Logic,Ellipces,GreekA,GreekB,"
            "GreekC,Shap,Blkbd,Callig,Frakt,Fence,Fraction,Root,Subscript,Limit,Sum,Integral,Product,Bar,ArrowA,"
            "ArrowB,Matrix,Box,Not,Accent,Align,TSpace,AlignV,");
  // Every palette button has exactly one row.
  for (int kind = 0; kind < 2; ++kind)
    for (int g = 0; g < 18; ++g) {
      const int r = group_bar_row(kind, g);
      ASSERT_GE(r, 0);
      EXPECT_EQ(t[static_cast<size_t>(r)].group, g);
    }
  EXPECT_EQ(group_bar_row(0, 18), -1);
}

TEST_F(BarLayoutTest, GroupBarsAcrossRuns) {
  const int cup = row_of("Cup"), root = row_of("Root"), frakt = row_of("Frakt"), logic = row_of("Logic");
  wr("Logic x", 77);  // an earlier run's place
  RecordingHost h;
  BarLayout l(h);
  l.OpenGroupBar(cup, 100, 200);
  l.OpenGroupBar(root, 300, 200);
  l.OpenGroupBar(logic, 500, 200);
  EXPECT_TRUE(bar_state().group_bar_detached);
  l.OpenGroupBar(cup, 120, 220);  // a second open moves the bar
  EXPECT_EQ(h.created, 3);
  EXPECT_EQ(h.group_points[cup], std::make_pair(120, 220));
  h.groups[logic].visible = false;  // closed by its close box
  l.SaveGroupBarLayout();
  EXPECT_EQ(rd("Cup"), 1);
  EXPECT_EQ(rd("Cup x"), 120 + h.dx);
  EXPECT_EQ(rd("Cup y"), 220 + h.dy);
  EXPECT_EQ(rd("Logic"), 0);
  EXPECT_EQ(rd("Logic x"), 77);
  EXPECT_EQ(rd("Frakt"), 0);  // never opened

  // Next run: the open bars come back where they were; K = 1 without a
  // place opens at (10 - dx, 10 - dy), clamped; a place on a missing monitor
  // is clamped.
  wr("Frakt", 1);
  wr("Root x", -3000);
  wr("Root y", 5000);
  LoadBarState();
  RecordingHost n;
  BarLayout nl(n);
  nl.RestoreGroupBarLayout();
  EXPECT_EQ(n.groups.count(logic), 0u);
  EXPECT_EQ(n.groups.at(cup).rect.x, 120 + h.dx);
  EXPECT_EQ(n.groups.at(cup).rect.y, 220 + h.dy);
  const BarRect a = floating_area(n.screen);
  EXPECT_EQ(n.group_points[frakt], std::make_pair(ClampToAreaX(10 - n.dx, a), ClampToAreaY(10 - n.dy, a)));
  EXPECT_EQ(n.group_points[root], std::make_pair(a.x, a.bottom()));
  EXPECT_TRUE(bar_state().group_bar_detached);
}

TEST_F(BarLayoutTest, HideAllCloseAllAndZoom) {
  RecordingHost h;
  BarLayout l(h);
  const int a = row_of("Sum"), b = row_of("GreekA");
  CmdUI ui;
  l.update(ID_HIDE_DETACHED, ui);
  EXPECT_FALSE(ui.enabled);
  l.OpenGroupBar(a, 10, 10);
  l.OpenGroupBar(b, 50, 10);
  l.run(ID_HIDE_DETACHED);
  EXPECT_FALSE(h.groups[a].visible);
  EXPECT_TRUE(bar_state().group_bars_hidden);
  ui = {};
  l.update(ID_HIDE_DETACHED, ui);
  EXPECT_TRUE(ui.enabled && ui.checked);
  // Hidden by the command, they are written open and reappear next time.
  l.SaveGroupBarLayout();
  EXPECT_EQ(rd("Sum"), 1);
  EXPECT_EQ(rd("GreekA"), 1);
  RecordingHost n;
  BarLayout(n).RestoreGroupBarLayout();
  EXPECT_TRUE(n.groups.at(a).visible && n.groups.at(b).visible);

  // The window zoom is stored, set on all 36, and the hidden-by-user state
  // is not kept by the walks around it.
  l.run(ID_HIDE_DETACHED);
  l.run(ID_PALETTE_WIN_100 + 1);
  EXPECT_EQ(rd("PaletteIconWin"), 150);
  EXPECT_EQ(h.group_zoom.size(), 36u);
  EXPECT_EQ(h.groups[a].zoom, 150);
  EXPECT_TRUE(h.groups[a].visible);
  l.run(ID_PALETTE_LIST_100 + 2);
  EXPECT_EQ(rd("PaletteIconList"), 200);
  EXPECT_EQ(h.at(Bar::Symbol).zoom, 200);
  EXPECT_TRUE(h.at(Bar::Symbol).visible);

  l.run(ID_CLOSE_DETACHED);
  EXPECT_TRUE(h.groups.empty());
  for (int id : {ID_HIDE_DETACHED, ID_CLOSE_DETACHED}) {
    ui = {};
    l.update(id, ui);
    EXPECT_FALSE(ui.enabled) << id;
  }
  // A later bar is made at the zoom stored before.
  l.OpenGroupBar(a, 0, 0);
  EXPECT_EQ(h.groups[a].zoom, 150);
}

TEST_F(BarLayoutTest, GroupBarThatCannotBeMadeStaysClosed) {
  RecordingHost h;
  h.refuse_groups = true;
  BarLayout l(h);
  l.OpenGroupBar(row_of("Box"), 10, 10);
  l.OpenGroupBar(-1, 0, 0);
  l.OpenGroupBar(kGroupBarCount, 0, 0);
  EXPECT_TRUE(h.groups.empty());
  EXPECT_FALSE(bar_state().group_bar_detached);
  l.SaveGroupBarLayout();
  EXPECT_EQ(rd("Box"), 0);
}

TEST_F(BarLayoutTest, ResetLocationsAndClampedClipsSize) {
  RecordingHost h;
  h.at(Bar::Symbol).floating = true;
  BarLayout l(h);
  l.run(ID_RESET_LOCATIONS);
  EXPECT_EQ(h.floated[Bar::SizeInfo], std::make_pair(670, 80));
  EXPECT_EQ(h.floated[Bar::Clips], std::make_pair(740, 80));
  EXPECT_EQ(h.floated[Bar::Color], std::make_pair(600, 270));
  EXPECT_EQ(h.floated[Bar::Symbol], std::make_pair(30, 305));
  EXPECT_EQ(h.floated.count(Bar::Template), 0u);  // docked bars stay

  wr("rMx2", 5000);
  wr("rMy2", 9000);
  int w = 0, ht = 0;
  l.ClipsCreateSize(w, ht);
  EXPECT_EQ(w, 1920);
  EXPECT_EQ(ht, 1080);
}

// With the main window known, a first start puts the Size, Color and Clips
// windows beside it where the screen has room, clear of it and of each
// other; where nothing fits, a window takes its classic point moved with
// the main window. Reset Locations puts them at the same places.
TEST_F(BarLayoutTest, FirstPlacesStandBesideTheMainWindow) {
  struct Case {
    const char* name;
    BarRect screen, main;
    bool room;          // all three fit beside the main window
    bool size_classic;  // the Size window fits nowhere
  };
  const Case cases[] = {
      {"1280x1024, the classic first window", {0, 0, 1280, 1024}, {1, 1, 1002, 725}, true, false},
      {"1920x1080", {0, 0, 1920, 1080}, {1, 1, 1002, 725}, true, false},
      {"1280x1024, a window moved right", {0, 0, 1280, 1024}, {200, 40, 1002, 725}, false, false},
      {"1024x768, no room", {0, 0, 1024, 768}, {1, 1, 1002, 725}, false, true},
  };
  auto frame_of = [](const RecordingHost& h, Bar b, std::pair<int, int> at) {
    const BarRect& r = h.at(b).rect;
    return BarRect{at.first, at.second, r.w + 2 * h.dx, r.h + h.dy + h.dx};
  };
  auto overlap = [](const BarRect& a, const BarRect& b) {
    return a.x < b.right() && b.x < a.right() && a.y < b.bottom() && b.y < a.bottom();
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    set_profile(std::make_unique<MemoryProfileStore>());
    RecordingHost h;
    h.screen = c.screen;
    h.main = c.main;
    h.at(Bar::SizeInfo).rect = {0, 0, 90, 190};
    h.at(Bar::Color).rect = {0, 0, 310, 260};
    h.at(Bar::Clips).rect = {0, 0, 160, 550};
    BarLayout l(h);
    l.RestoreBarLayout();
    std::vector<BarRect> frames;
    for (Bar b : {Bar::SizeInfo, Bar::Color, Bar::Clips}) frames.push_back(frame_of(h, b, h.floated[b]));
    const std::map<Bar, std::pair<int, int>> first = h.floated;
    bool clear = true;
    for (size_t i = 0; i < frames.size(); ++i) {
      const BarRect& f = frames[i];
      EXPECT_TRUE(f.x >= c.screen.x && f.y >= c.screen.y) << i;
      if (overlap(f, c.main)) clear = false;
      for (size_t j = 0; j < i; ++j)
        if (overlap(f, frames[j])) clear = false;
      if (c.room) {
        EXPECT_LE(f.right(), c.screen.right()) << i;
        EXPECT_LE(f.bottom(), c.screen.bottom()) << i;
      }
    }
    EXPECT_EQ(clear, c.room);
    // Whatever else, the first window placed stands clear when it fits.
    EXPECT_EQ(overlap(frames[0], c.main), c.size_classic);
    if (c.size_classic) {
      // The Size window, which fits nowhere beside a window this wide,
      // keeps its classic point against the main window.
      EXPECT_EQ(h.floated[Bar::SizeInfo], std::make_pair(670 + c.main.x - 1, 80 + c.main.y - 1));
    }
    // Nothing stored yet: the same places again after Reset Locations.
    h.floated.clear();
    l.run(ID_RESET_LOCATIONS);
    for (Bar b : {Bar::SizeInfo, Bar::Color, Bar::Clips}) EXPECT_EQ(h.floated[b], first.at(b));
    // Closed there, the next start puts them back at the same places.
    l.SaveToolWindowLayout();
    h.floated.clear();
    BarLayout(h).RestoreBarLayout();
    for (Bar b : {Bar::SizeInfo, Bar::Color, Bar::Clips})
      EXPECT_EQ(h.floated[b], first.at(b)) << "bar " << static_cast<int>(b) << " moved at the next start";
  }
}

}  // namespace
