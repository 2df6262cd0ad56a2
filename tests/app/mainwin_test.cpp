// The main window's bars on the screen: stand-in panels take the places of
// the palette bars (which are not built yet), bars are moved, floated and
// hidden, group bars are opened, and the next start shows the same layout.
#include "app_helpers.h"

#include "app/frames.h"
#include "app/ids.h"
#include "app/flatcombo.h"
#include "app/mainbars.h"
#include "dialogs/mainboxes.h"
#include "dialogs/sizeinfo.h"
#include "document/barlayout.h"
#include "document/commands.h"
#include "document/doc.h"
#include "platform/appsettings.h"
#include "platform/imagecanvas.h"
#include "platform/profile.h"

#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/panel.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

namespace {

using namespace at;
using qv::Bar;

// A coloured panel of a fixed size in place of a palette bar.
wxWindow* stand_in(wxWindow* parent, const wxColour& colour, wxSize size) {
  auto* p = new wxPanel(parent, wxID_ANY, wxDefaultPosition, size);
  p->SetBackgroundColour(colour);
  p->SetMinSize(size);
  return p;
}

class MainWindow : public Skeleton {
 protected:
  void SetUp() override {
    Skeleton::SetUp();
    qvapp::BarRegistry& r = qvapp::bar_registry();
    saved_ = r;
    r.bars[Bar::Template] = [](wxWindow* p) { return stand_in(p, wxColour(200, 220, 255), wxSize(615, 44)); };
    r.bars[Bar::Symbol] = [](wxWindow* p) { return stand_in(p, wxColour(220, 255, 200), wxSize(615, 44)); };
    r.bars[Bar::UserItem] = [](wxWindow* p) { return stand_in(p, wxColour(255, 230, 200), wxSize(620, 60)); };
    r.bars[Bar::Clips] = [](wxWindow* p) { return stand_in(p, wxColour(240, 240, 180), wxSize(165, 300)); };
    r.bars[Bar::Color] = [](wxWindow* p) { return stand_in(p, wxColour(255, 200, 220), wxSize(320, 273)); };
    r.group_bars = [](wxWindow* p, int row, int zoom) {
      const int side = 24 * zoom / 100;
      return stand_in(p, wxColour(100 + 4 * row, 150, 200), wxSize(4 * side, 2 * side));
    };
    r.set_group_zoom = [](wxWindow* w, int, int zoom) {
      const int side = 24 * zoom / 100;
      w->SetMinSize(wxSize(4 * side, 2 * side));
      w->SetSize(wxSize(4 * side, 2 * side));
    };
  }
  void TearDown() override {
    Skeleton::TearDown();
    qvapp::bar_registry() = saved_;
  }
  static CMainFrame* frame() { return theApp().main_frame; }
  static wxAuiPaneInfo& pane(Bar b) { return frame()->aui().GetPane(qvapp::pane_name(b)); }
  static wxAuiPaneInfo& group(int row) { return frame()->aui().GetPane(qvapp::group_pane_name(row)); }
  static void command(int id) {
    wxCommandEvent e(wxEVT_MENU, qvapp::wx_id_of(id));
    frame()->GetEventHandler()->ProcessEvent(e);
  }
  static int rd(const char* key) { return qv::profile().get_int(qv::kAppSection, key, -12345); }
  bool start() {
    if (!theApp().Start({})) return false;
    if (!window_painted()) return false;
    drain_events();  // the bars take their places once the window is up
    return true;
  }

  struct Seen {
    wxRect rect;
    bool shown, floating;
    int side;
  };
  static Seen seen(const wxAuiPaneInfo& p) {
    return {p.window ? p.window->GetScreenRect() : wxRect(), p.IsShown(), p.IsFloating(), p.dock_direction};
  }

 private:
  qvapp::BarRegistry saved_;
};

int row_of(const char* key) {
  for (int i = 0; i < qv::kGroupBarCount; ++i)
    if (std::string(qv::group_bar_table()[static_cast<size_t>(i)].key) == key) return i;
  return -1;
}

TEST_F(MainWindow, LayoutComesBackAtTheNextStart) {
  ASSERT_TRUE(start());
  // First start: the tool windows float, the palette bars are docked at the
  // top, everything is shown.
  for (Bar b : {Bar::Clips, Bar::Color, Bar::SizeInfo}) EXPECT_TRUE(pane(b).IsFloating()) << qvapp::pane_name(b);
  for (Bar b : {Bar::Template, Bar::Symbol, Bar::UserItem, Bar::EditBar}) {
    EXPECT_FALSE(pane(b).IsFloating()) << qvapp::pane_name(b);
    EXPECT_EQ(pane(b).dock_direction, wxAUI_DOCK_TOP) << qvapp::pane_name(b);
    EXPECT_TRUE(pane(b).IsShown()) << qvapp::pane_name(b);
  }
  // The user moves the bars about.
  pane(Bar::Symbol).Float().FloatingPosition(420, 330);
  pane(Bar::Template).Bottom();
  frame()->aui().Update();
  command(qv::ID_COLOR_WINDOW);  // hidden
  command(qv::ID_USER_ITEM_BAR);
  if (wxWindow* f = pane(Bar::SizeInfo).frame) f->Move(510, 140);
  const int rows[] = {row_of("Cup"), row_of("Integral"), row_of("GreekB")};
  frame()->OpenGroupBar(rows[0], 60, 420);
  frame()->OpenGroupBar(rows[1], 200, 420);
  frame()->OpenGroupBar(rows[2], 340, 420);
  pump_until([&] {
    for (int r : rows)
      if (!group(r).IsOk() || !group(r).IsShown() || !group(r).window->IsShownOnScreen()) return false;
    return true;
  });
  drain_events();
  EXPECT_FALSE(pane(Bar::Color).IsShown());
  for (int r : rows) EXPECT_TRUE(group(r).IsOk() && group(r).IsShown());

  std::map<std::string, Seen> before;
  for (Bar b : {Bar::Clips, Bar::Color, Bar::SizeInfo, Bar::Template, Bar::Symbol, Bar::UserItem, Bar::EditBar})
    before[qvapp::pane_name(b)] = seen(pane(b));
  for (int r : rows) before[qvapp::group_pane_name(r)] = seen(group(r));
  screenshot("mainwin-layout", wxRect(0, 0, 1100, 760));

  theApp().Shutdown();
  drain_events();
  EXPECT_EQ(rd("CPTemp"), qv::kDockBottomValue);
  EXPECT_EQ(rd("SymbolFloating"), 1);
  EXPECT_EQ(rd("CShow"), 0);
  EXPECT_EQ(rd("Cup"), 1);
  EXPECT_EQ(rd("OtherSize"), 0);

  ASSERT_TRUE(start());
  auto near = [](const wxRect& a, const wxRect& b) {
    return std::abs(a.x - b.x) <= 1 && std::abs(a.y - b.y) <= 1 && std::abs(a.width - b.width) <= 1 &&
           std::abs(a.height - b.height) <= 1;
  };
  // The floating windows reach their places some time after the start.
  pump_until([&] {
    for (int r : rows)
      if (!group(r).IsOk() || !near(seen(group(r)).rect, before[qvapp::group_pane_name(r)].rect)) return false;
    for (Bar b : {Bar::Clips, Bar::Color, Bar::SizeInfo, Bar::Template, Bar::Symbol, Bar::UserItem, Bar::EditBar}) {
      const Seen now = seen(pane(b)), was = before[qvapp::pane_name(b)];
      if (now.shown && now.floating && !near(now.rect, was.rect)) return false;
    }
    return true;
  });
  for (Bar b : {Bar::Clips, Bar::Color, Bar::SizeInfo, Bar::Template, Bar::Symbol, Bar::UserItem, Bar::EditBar}) {
    const std::string n = qvapp::pane_name(b);
    const Seen now = seen(pane(b)), was = before[n];
    EXPECT_EQ(now.shown, was.shown) << n;
    EXPECT_EQ(now.floating, was.floating) << n;
    if (!now.floating) {
      EXPECT_EQ(now.side, was.side) << n;
    }
    if (now.shown && now.floating) {
      EXPECT_TRUE(near(now.rect, was.rect)) << n << " was " << was.rect.x << "," << was.rect.y << " now " << now.rect.x
                                            << "," << now.rect.y;
    }
  }
  for (int r : rows) {
    const std::string n = qvapp::group_pane_name(r);
    ASSERT_TRUE(group(r).IsOk()) << n;
    const Seen now = seen(group(r)), was = before[n];
    EXPECT_TRUE(now.shown) << n;
    EXPECT_TRUE(near(now.rect, was.rect)) << n << " was " << was.rect.x << "," << was.rect.y << " now " << now.rect.x
                                          << "," << now.rect.y;
  }
}

// The first drawing shows the equation with the menu titles and the status
// bar; the toolbar, the zoom box and the docked bars are made just after it.
// Once they have come, every part of the window is in its place: the
// toolbar over the palette bars, each docked at the top in its row above
// the equation, the zoom box over the status bar's second pane, the menus
// with their items.
TEST_F(MainWindow, TheBarsComeJustAfterTheFirstDrawing) {
  ASSERT_TRUE(theApp().Start({}));
  qvapp::ViewWindow* view = active_window();
  ASSERT_NE(view, nullptr);
  int bars_at_first_drawing = -1;
  view->on_first_paint = [&, next = view->on_first_paint] {
    bars_at_first_drawing = (frame()->toolbar() != nullptr) + (frame()->zoom_box() != nullptr) +
                            pane(Bar::Template).IsOk() + pane(Bar::Symbol).IsOk() + pane(Bar::UserItem).IsOk();
    if (next) next();
  };
  ASSERT_TRUE(window_painted());
  EXPECT_EQ(bars_at_first_drawing, 0);

  // What is not yet in its place, or empty. The bars are made after the
  // first drawing, and the frame lays them out, and the status bar its
  // panes, as their sizes come in (later still under a window manager,
  // which frames and places the window first): the layout is read once it
  // has come, and fails the test only when it never does.
  const auto misplaced = [&]() -> std::string {
    if (!frame()->toolbar() || !frame()->zoom_box()) return "no toolbar or zoom box";
    int above = -1;
    for (Bar b : {Bar::EditBar, Bar::Template, Bar::Symbol, Bar::UserItem}) {
      const std::string n = qvapp::pane_name(b);
      const wxAuiPaneInfo& p = pane(b);
      if (!p.IsOk() || !p.IsShown()) return n + " is not shown";
      if (p.IsFloating() || p.dock_direction != wxAUI_DOCK_TOP) return n + " is not docked at the top";
      const wxRect r = p.window->GetScreenRect();
      if (r.GetTop() < above) return n + " is not below the bar of the row above";
      above = r.GetBottom();
    }
    if (pane(Bar::EditBar).dock_row != 0) return "the edit bar is not in the first row";
    if (pane(Bar::Tab).IsOk() && pane(Bar::Tab).IsShown()) return "the tabbed bar is shown";
    qvapp::ViewWindow* v = active_window();
    if (v->GetScreenRect().GetTop() <= above) return "the equation is not under the bars";
    if (v->GetClientSize().GetHeight() <= 100) return "the equation's window is too low";
    wxStatusBar* status = frame()->GetStatusBar();
    wxRect field;
    if (!status || !status->IsShown() || !status->GetFieldRect(1, field)) return "no status bar";
    if (frame()->zoom_box()->GetRect() != field || !frame()->zoom_box()->IsShown())
      return "the zoom box is not over the status bar's second pane";
    return "";
  };
  pump_until([&] { return misplaced().empty(); });
  EXPECT_EQ(misplaced(), "");

  wxMenuBar* menus = frame()->GetMenuBar();
  ASSERT_NE(menus, nullptr);
  for (size_t i = 0; i < menus->GetMenuCount(); ++i)
    EXPECT_GT(menus->GetMenu(i)->GetMenuItemCount(), 0u) << menus->GetMenuLabelText(i);
  screenshot("bars-after-the-first-drawing");
}

TEST_F(MainWindow, CancelledCloseKeepsTheWindowWithTheLayoutWritten) {
  ASSERT_TRUE(start());
  frame()->OpenGroupBar(row_of("Matrix"), 100, 500);
  active_doc()->core->type_char('x');
  active_doc()->core->SetModifiedFlag(true);
  host.answers = {qv::IDCANCEL};
  EXPECT_FALSE(frame()->Close(false));
  drain_events();
  ASSERT_NE(frame(), nullptr);
  EXPECT_TRUE(frame()->IsShown());
  EXPECT_EQ(rd("Matrix"), 1);
  EXPECT_EQ(rd("SizeBarShow"), 1);
  EXPECT_NE(qv::profile().get_string("window size", "rect"), "");
  active_doc()->core->ClearModified();
}

TEST_F(MainWindow, PaletteWindowZoomAndGroupCommands) {
  ASSERT_TRUE(start());
  const int row = row_of("Fraction");
  frame()->OpenGroupBar(row, 100, 500);
  drain_events();
  const wxSize small = group(row).window->GetSize();
  command(qv::ID_PALETTE_WIN_100 + 1);
  pump_until([&] { return group(row).IsOk() && group(row).window->GetSize().x > small.x; });
  drain_events();
  EXPECT_EQ(rd("PaletteIconWin"), 150);
  EXPECT_TRUE(group(row).IsShown());
  EXPECT_GT(group(row).window->GetSize().x, small.x);

  command(qv::ID_HIDE_DETACHED);
  EXPECT_FALSE(group(row).IsShown());
  command(qv::ID_CLOSE_DETACHED);
  EXPECT_FALSE(group(row).IsOk());
  wxUpdateUIEvent u(qvapp::wx_id_of(qv::ID_CLOSE_DETACHED));
  frame()->GetEventHandler()->ProcessEvent(u);
  EXPECT_FALSE(u.GetEnabled());
}

TEST_F(MainWindow, BoxesFollowTheSelectionAndApply) {
  ASSERT_TRUE(start());
  float applied = 0;
  const qv::BoxOps saved = qv::box_ops();
  qv::box_ops().apply_font_size = [&](CQuillvaneDoc&, float p) { applied = p; };
  frame()->UpdateBarsFromActive();
  auto* zoom = frame()->zoom_box();
  ASSERT_NE(zoom, nullptr);
  EXPECT_EQ(zoom->GetCount(), 6u);
  frame()->SetZoomCombo(250);
  EXPECT_EQ(zoom->GetString(5), "250%");
  EXPECT_EQ(zoom->GetSelection(), 5);

  // Enter typed into the size box applies it.
  auto* size = frame()->toolbar()->size_box();
  size->SetValue("14");
  wxCommandEvent enter(wxEVT_TEXT_ENTER, size->GetId());
  enter.SetEventObject(size);
  size->GetEventHandler()->ProcessEvent(enter);
  EXPECT_FLOAT_EQ(applied, 14);

  // The Size window shows the equation.
  active_doc()->core->type_char('x');
  frame()->UpdateBarsFromActive();
  EXPECT_FALSE(frame()->size_info().text(qv::kSizeWidthId).empty());
  screenshot("mainwin-boxes", wxRect(0, 0, 1100, 760));
  qv::box_ops() = saved;
}

// The Size window shows a picture of what each value measures beside the
// value (the picture's tip names it), on the screen as its painter draws it.
TEST_F(MainWindow, TheSizeWindowShowsAPictureBesideEachValue) {
  ASSERT_TRUE(start());
  struct Row {
    const char* name;
    int value;
  };
  const Row rows[7] = {{"Width", qv::kSizeWidthId},          {"Height", qv::kSizeHeightId},
                       {"Ascent", qv::kSizeAscentId},        {"Top margin", qv::kSizeTopMarginId},
                       {"Left margin", qv::kSizeLeftMarginId}, {"Right margin", qv::kSizeRightMarginId},
                       {"Bottom margin", qv::kSizeBottomMarginId}};
  std::vector<std::vector<unsigned char>> shots;
  for (int i = 0; i < 7; ++i) {
    SCOPED_TRACE(rows[i].name);
    wxWindow* pic = wxWindow::FindWindowById(qv::kSizeWidthPictureId + i, frame());
    ASSERT_NE(pic, nullptr);
    ASSERT_TRUE(pump_until([&] { return pic->IsShownOnScreen(); }));
    EXPECT_EQ(pic->GetToolTipText(), rows[i].name);
    wxWindow* value = wxWindow::FindWindowById(rows[i].value, pic->GetParent());
    ASSERT_NE(value, nullptr);
    const wxRect pr = pic->GetScreenRect(), vr = value->GetScreenRect();
    EXPECT_LT(pr.GetRight(), vr.x) << "the picture stands left of its value";
    EXPECT_TRUE(pr.y <= vr.GetBottom() && vr.y <= pr.GetBottom()) << "on the value's line";
    const wxColour bg = pic->GetParent()->GetBackgroundColour();
    qv::ImageCanvas want(pr.width, pr.height);
    want.FillRect(qv::Rect{0, 0, pr.width, pr.height}, qv::Brush{qv::BS_SOLID, RGB(bg.Red(), bg.Green(), bg.Blue())});
    qv::PaintSizeInfoPicture(want, pr.width, pr.height, i);
    wxImage shot;
    int same = 0, ink = 0;
    // The screen shows the picture once its paint has run.
    pump_until([&] {
      shot = screen_image(pr);
      same = ink = 0;
      if (!shot.IsOk()) return false;
      for (int y = 0; y < pr.height; ++y)
        for (int x = 0; x < pr.width; ++x) {
          const COLORREF c = want.GetPixel(x, y);
          if (c != RGB(bg.Red(), bg.Green(), bg.Blue())) ++ink;
          same += shot.GetRed(x, y) == GetRValue(c) && shot.GetGreen(x, y) == GetGValue(c) &&
                  shot.GetBlue(x, y) == GetBValue(c);
        }
      return same == pr.width * pr.height;
    });
    ASSERT_TRUE(shot.IsOk());
    EXPECT_GT(ink, 20);
    EXPECT_EQ(same, pr.width * pr.height);
    shots.emplace_back(shot.GetData(), shot.GetData() + 3 * pr.width * pr.height);
  }
  screenshot("mainwin-size-window", wxWindow::FindWindowById(qv::kSizeWidthPictureId, frame())->GetParent());
  for (size_t i = 0; i < shots.size(); ++i)
    for (size_t j = 0; j < i; ++j) EXPECT_NE(shots[i], shots[j]) << "pictures " << i << " and " << j << " look alike";
}

TEST_F(MainWindow, StartUpToFirstPaint) {
  const auto t0 = std::chrono::steady_clock::now();
  const std::clock_t c0 = std::clock();
  ASSERT_TRUE(theApp().Start({}));
  ASSERT_TRUE(pump_until([] { return active_window() && active_window()->paint_count > 0; }));
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  const double cpu_ms = double(std::clock() - c0) * 1000 / CLOCKS_PER_SEC;
  std::printf("start to first paint with all bars: %.1f ms (%.1f ms of processor time)\n", ms, cpu_ms);
  RecordProperty("start_ms", static_cast<int>(ms));
}

TEST_F(MainWindow, KeyToPaintWithAllBars) {
  // Typing and erasing with every bar shown: each key ends in the boxes'
  // update and a paint of the view. The figure is printed beside the
  // skeleton's own (Program test); the check is only that every key paints.
  ASSERT_TRUE(start());
  wxUIActionSimulator sim;
  aim_at_view(sim);
  std::vector<double> ms;
  for (int i = 0; i < 12; ++i) {
    qvapp::ViewWindow* w = active_window();
    w->key_to_paint_ms = -1;
    sim.Char(i % 2 ? static_cast<int>(WXK_BACK) : 'a');
    pump_until([&] { return w->key_to_paint_ms >= 0; });
    if (w->key_to_paint_ms >= 0) ms.push_back(w->key_to_paint_ms);
  }
  ASSERT_EQ(ms.size(), 12u);
  std::sort(ms.begin(), ms.end());
  std::printf("key to paint with all bars: median %.1f ms, max %.1f ms\n", ms[ms.size() / 2], ms.back());
  RecordProperty("key_to_paint_median_us", static_cast<int>(ms[ms.size() / 2] * 1000));
}

// A first start where the window manager has not told the main window's
// borders (here: there is none), with the program's own tool windows: the
// Size, Color and Clips windows stand beside or below the main window, where
// a 1280x1024 screen has room, not over the equation.
class FirstStart : public Skeleton {};

TEST_F(FirstStart, ToolWindowsLeaveTheMainWindowFreeBeforeItsBordersAreKnown) {
  if (wxGetDisplaySize().x < 1280 || wxGetDisplaySize().y < 1024) GTEST_SKIP() << "a screen under 1280x1024";
  ASSERT_TRUE(theApp().Start({}));
  ASSERT_TRUE(window_painted());
  drain_events();  // the bars take their places once the window is up
  CMainFrame* frame = theApp().main_frame;
  const wxRect main = frame->GetScreenRect();
  const wxRect screen(wxPoint(0, 0), wxGetDisplaySize());
  int shown = 0;
  for (Bar b : {Bar::SizeInfo, Bar::Color, Bar::Clips}) {
    const std::string n = qvapp::pane_name(b);
    const wxAuiPaneInfo& p = frame->aui().GetPane(n);
    if (!p.IsOk()) continue;  // a bar this program is built without
    ASSERT_TRUE(p.IsShown() && p.frame) << n;
    ++shown;
    const wxRect r = p.frame->GetScreenRect();
    EXPECT_FALSE(r.Intersects(main)) << n << " at " << r.x << "," << r.y << " " << r.width << "x" << r.height
                                     << " covers the main window " << main.x << "," << main.y << " " << main.width
                                     << "x" << main.height;
    EXPECT_TRUE(screen.Contains(r)) << n << " leaves the screen";
  }
  EXPECT_GE(shown, 2);
}

// Tool windows whose stored places run past the screen's bottom or right
// edge (a larger screen before, or a window manager that let them hang
// over) come back whole on the screen: a manager that pulls them in only
// sometimes would otherwise have them stored a few pixels apart from one
// run to the next.
TEST_F(FirstStart, StoredToolWindowsPastTheScreensEdgeComeBackWhole) {
  if (wxGetDisplaySize().x < 1280 || wxGetDisplaySize().y < 1024) GTEST_SKIP() << "a screen under 1280x1024";
  struct Stored {
    Bar bar;
    const char *x_key, *y_key;
    int x, y;
  };
  // Each within the area the stored corners are kept in, the window past
  // the screen's edge all the same.
  const Stored stored[] = {{Bar::Color, "CLx", "CLy", 5, 900},
                           {Bar::Clips, "TLx", "TLy", 1200, 300},
                           {Bar::SizeInfo, "SzBx", "SzBy", 1220, 940}};
  for (const Stored& s : stored) {
    qv::profile().write_int(qv::kAppSection, s.x_key, s.x);
    qv::profile().write_int(qv::kAppSection, s.y_key, s.y);
  }
  ASSERT_TRUE(theApp().Start({}));
  ASSERT_TRUE(window_painted());
  CMainFrame* frame = theApp().main_frame;
  const wxRect screen(wxPoint(0, 0), wxGetDisplaySize());
  for (const Stored& s : stored) {
    const std::string n = qvapp::pane_name(s.bar);
    const wxAuiPaneInfo& p = frame->aui().GetPane(n);
    if (!p.IsOk()) continue;  // a bar this program is built without
    ASSERT_TRUE(pump_until([&] { return p.IsShown() && p.frame && p.frame->IsShown(); })) << n;
    wxRect r;
    EXPECT_TRUE(pump_until([&] {
      r = p.frame->GetScreenRect();
      return screen.Contains(r);
    })) << n << " at " << r.x << "," << r.y << " " << r.width << "x" << r.height << " leaves the screen";
  }
}

}  // namespace
