// The palettes in the running program under Xvfb: a click on a group
// button and then on an item inserts one undoable template; Alt+click puts
// an item in the user item palette, which keeps it across a restart; a
// right-click tears a group off; the Vane key presses a button by its
// letter. Screenshots of a popup, a group bar and the user palette are kept.
#include "app_helpers.h"
#include "dialog_helpers.h"

#include "app/frames.h"
#include "app/ids.h"
#include "app/mainbars.h"
#include "core/qvfwriter.h"
#include "document/barlayout.h"
#include "document/commands.h"
#include "palettes/model/geometry.h"
#include "palettes/tabbar.h"
#include "palettes/toolpalette.h"
#include "palettes/useritempalette.h"
#include "app/viewwindow.h"
#include "editor/keys.h"
#include "platform/appsettings.h"
#include "platform/profile.h"
#include "platform/startnotes.h"
#include "platform/userdata.h"
#include "tests/as_user.h"

#include <wx/settings.h>
#include <wx/uiaction.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

// Last: their macros would shadow names of the headers above.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace at {
namespace {

namespace fs = std::filesystem;

std::string doc_qvf() {
  mystring text;
  ceqn_export_mgr::write_document(active_doc()->core.get(), text);
  return text.str();
}

constexpr int kMatrixGroup = 13;
constexpr int kRowMatrixItem = 9;

wxPoint button_centre(qvpal::CToolPalette* p, int group) {
  const qv::Rect& r = p->machine().buttons()[static_cast<size_t>(group)];
  return p->ClientToScreen(wxPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
}

void click(wxUIActionSimulator& sim, const wxPoint& at, int button = wxMOUSE_BTN_LEFT) {
  sim.MouseMove(at);
  pump_until([at] { return wxGetMouseState().GetPosition() == at; });
  sim.MouseClick(button);
  drain_events();
}

// The user-data folder (and its "UserItemList.qvd") of the test.
void own_user_data(const std::string& dir) {
  setenv("HOME", dir.c_str(), 1);
  setenv("XDG_DOCUMENTS_DIR", (dir + "/docs").c_str(), 1);
  qv::reset_userdata_state();
}

// A palette bar shown on the screen with its buttons laid out.
bool laid_out(qvpal::CPaletteBar* bar) {
  return bar->IsShownOnScreen() && !bar->palette()->machine().buttons().empty();
}

// Starts the program with no file and waits for its first drawing (and the
// floating windows that follow it) and for what that set going.
::testing::AssertionResult started() {
  if (!theApp().Start({})) return ::testing::AssertionFailure() << "the program did not start";
  if (!window_painted()) return ::testing::AssertionFailure() << "the window was not drawn";
  drain_events();
  return ::testing::AssertionSuccess();
}

// started(), and the palette of the bar `which` (TemplateBar or SymbolBar)
// once the bar is laid out.
::testing::AssertionResult started_with(qvpal::CPaletteBar* (*which)(), qvpal::CToolPalette*& pal) {
  const ::testing::AssertionResult start = started();
  if (!start) return start;
  qvpal::CPaletteBar* bar = which();
  if (!bar) return ::testing::AssertionFailure() << "the palette bar is missing";
  if (!pump_until([bar] { return laid_out(bar); }))
    return ::testing::AssertionFailure() << "the palette bar was not laid out";
  pal = bar->palette();
  return ::testing::AssertionSuccess();
}

class Palettes : public Skeleton {
 protected:
  void SetUp() override {
    Skeleton::SetUp();
    own_user_data(dir());
  }
};

// Where the stacking of windows matters.
class PalettesUnderManager : public UnderWindowManager {
 protected:
  void SetUp() override {
    UnderWindowManager::SetUp();
    if (!IsSkipped() && !HasFatalFailure()) own_user_data(dir());
  }
};

TEST_F(Palettes, ClickInsertsOneUndoableTemplate) {
  qvpal::CToolPalette* pal = nullptr;
  ASSERT_TRUE(started_with(qvpal::TemplateBar, pal));
  wxUIActionSimulator sim;
  click(sim, button_centre(pal, 1));  // the fraction group
  ASSERT_TRUE(pump_until([pal] { return pal->popup()->IsShown(); }));
  EXPECT_EQ(pal->machine().active(), 1);
  screenshot("palettes-popup", wxRect(pal->GetScreenPosition(), wxSize(400, 200)));
  // Its first item.
  const qv::Rect cell = pal->popup()->cell_rect(0);
  click(sim, pal->popup()->ClientToScreen(wxPoint((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2)));
  ASSERT_TRUE(pump_until([pal] { return !pal->popup()->IsShown(); }));
  const std::string text = doc_qvf();
  EXPECT_NE(text.find("\\T(6)"), std::string::npos) << text;
  EXPECT_EQ(active_doc()->core->action_mgr.undo_count, 1);
  active_doc()->core->action_mgr.undo();
  EXPECT_EQ(doc_qvf().find("\\T(6)"), std::string::npos);
}

TEST_F(Palettes, AltClickKeepsAUserItemAcrossARestart) {
  qvpal::CToolPalette* pal = nullptr;
  ASSERT_TRUE(started_with(qvpal::SymbolBar, pal));
  wxUIActionSimulator sim;
  click(sim, button_centre(pal, 2));  // arrows
  ASSERT_TRUE(pump_until([pal] { return pal->popup()->IsShown(); }));
  const qv::Rect cell = pal->popup()->cell_rect(9);
  const wxPoint at = pal->popup()->ClientToScreen(wxPoint((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2));
  sim.MouseMove(at);
  pump_until([at] { return wxGetMouseState().GetPosition() == at; });
  sim.KeyDown(WXK_ALT);
  sim.MouseClick();
  sim.KeyUp(WXK_ALT);
  const std::vector<qv::PaletteItemRef> want{{1, 2, 9}};
  pump_until([&] { return qvpal::UserItemBar() && qvpal::UserItemBar()->palette()->strip().items() == want; });
  drain_events();
  qvpal::CUserItemDialogBar* user = qvpal::UserItemBar();
  ASSERT_NE(user, nullptr);
  ASSERT_EQ(user->palette()->strip().items(), want);
  EXPECT_NE(doc_qvf().find("\\B"), std::string::npos);
  screenshot("palettes-user-items", user->GetScreenRect());
  std::string path;
  ASSERT_TRUE(qv::UserItemListPath(path));
  EXPECT_EQ(read_all(path), "1\r\n2\r\n9\r\n123");
  // A restart reads it back.
  theApp().Shutdown();
  drain_events();
  ASSERT_TRUE(started());
  ASSERT_NE(qvpal::UserItemBar(), nullptr);
  EXPECT_EQ(qvpal::UserItemBar()->palette()->strip().items(), want);
}

TEST_F(Palettes, AUserItemListThatCannotBeReadIsNamedAtStartAndNeverReplaced) {
  std::string path;
  ASSERT_TRUE(qv::UserItemListPath(path));
  // Random bytes: named in the start's message and moved aside; the palette
  // starts empty, and its list is written anew beside the user's bytes.
  std::string bytes;
  for (int i = 0; i < 50000; ++i) bytes += static_cast<char>(i % 100 == 0 ? 0 : 128 + (i * 7919 + 13) % 128);
  qvtest::write_all(path, bytes);
  host.messages.clear();
  qv::begin_start_notes();
  ASSERT_TRUE(started());
  ASSERT_TRUE(pump_until([this] { return !host.messages.empty(); }));
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_NE(host.messages[0].text.find(path + "\nIt holds no list of palette items the program can read. The file "
                                              "as it was is kept as " + path + ".unreadable."),
            std::string::npos)
      << host.messages[0].text;
  ASSERT_NE(qvpal::UserItemBar(), nullptr);
  EXPECT_TRUE(qvpal::UserItemBar()->palette()->strip().items().empty());
  theApp().Shutdown();
  drain_events();
  EXPECT_TRUE(read_all(path + ".unreadable") == bytes);
  EXPECT_EQ(read_all(path), "123");

  // A good list the user may not read: named as such, neither moved nor
  // written over when the program ends.
  const std::string list = "1\r\n2\r\n9\r\n123";
  fs::remove(path + ".unreadable");
  qvtest::write_all(path, list);
  fs::permissions(path, fs::perms::none);
  {
    qvtest::AsUserNotRoot user;
    ASSERT_TRUE(user.ok()) << user.why();
    host.messages.clear();
    qv::begin_start_notes();
    ASSERT_TRUE(started());
    ASSERT_TRUE(pump_until([this] { return !host.messages.empty(); }));
    theApp().Shutdown();
    drain_events();
  }
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_NE(host.messages[0].text.find(path + "\nReading it was not permitted. It is left as it is"), std::string::npos)
      << host.messages[0].text;
  EXPECT_EQ(read_all(path), list);
  EXPECT_FALSE(fs::exists(path + ".unreadable"));
}

TEST_F(Palettes, RightClickTearsTheGroupOff) {
  qvpal::CToolPalette* pal = nullptr;
  ASSERT_TRUE(started_with(qvpal::TemplateBar, pal));
  wxUIActionSimulator sim;
  click(sim, button_centre(pal, 0), wxMOUSE_BTN_RIGHT);
  const int row = qv::group_bar_row(qv::kTemplatePaletteKind, 0);
  wxAuiManager& aui = GetMainFrame()->aui();
  ASSERT_TRUE(pump_until([&] {
    wxAuiPaneInfo& p = aui.GetPane(wxString::FromUTF8(qvapp::group_pane_name(row)));
    return p.IsOk() && p.IsShown() && p.window && p.window->IsShownOnScreen();
  }));
  wxAuiPaneInfo& p = aui.GetPane(wxString::FromUTF8(qvapp::group_pane_name(row)));
  auto* group = dynamic_cast<qvpal::CFloatDialogBar*>(p.window);
  ASSERT_NE(group, nullptr);
  // The whole grid shows: 123 x 183 at 100 %.
  EXPECT_EQ(group->grid()->GetGridSize(), wxSize(123, 183));
  EXPECT_GE(group->GetClientSize().x, 123);
  EXPECT_GE(group->GetClientSize().y, 183);
  drain_events();
  screenshot("palettes-group-bar", p.frame ? p.frame->GetScreenRect() : group->GetScreenRect());
}

// A right click on the first template button tears its group bar off: the
// bar once it is on the screen, null (with the failure) when it never is.
qvpal::CFloatDialogBar* tear_off_first_group(wxUIActionSimulator& sim, qvpal::CToolPalette* pal,
                                             const wxString& name) {
  click(sim, button_centre(pal, 0), wxMOUSE_BTN_RIGHT);
  wxAuiManager& aui = GetMainFrame()->aui();
  const bool shown = pump_until([&] {
    wxAuiPaneInfo& p = aui.GetPane(name);
    return p.IsOk() && p.IsShown() && p.window && p.window->IsShownOnScreen();
  });
  EXPECT_TRUE(shown) << "the group bar never came on the screen";
  return shown ? dynamic_cast<qvpal::CFloatDialogBar*>(aui.GetPane(name).window) : nullptr;
}

// View > Palette window in 150 % and 200 % with a group bar torn off: the
// bar shows its whole grid at the new size, and a click on the first item
// of its bottom row, below what the old size held, inserts that item.
void expect_zoomed_group_bars_whole(const std::string& name_prefix) {
  qvpal::CToolPalette* pal = nullptr;
  ASSERT_TRUE(started_with(qvpal::TemplateBar, pal));
  wxUIActionSimulator sim;
  const wxString name = wxString::FromUTF8(qvapp::group_pane_name(qv::group_bar_row(qv::kTemplatePaletteKind, 0)));
  wxAuiManager& aui = GetMainFrame()->aui();
  auto* group = tear_off_first_group(sim, pal, name);
  ASSERT_NE(group, nullptr);
  const qv::PaletteGroup* g = qv::palette_group(qv::kTemplatePaletteKind, 0);
  ASSERT_NE(g, nullptr);
  for (const int zoom : {150, 200}) {
    SCOPED_TRACE(zoom);
    wxCommandEvent e(wxEVT_MENU, qvapp::wx_id_of(qv::ID_PALETTE_WIN_100 + (zoom - 100) / 50));
    GetMainFrame()->GetEventHandler()->ProcessEvent(e);
    const wxSize want(g->grid_w * zoom / 100, g->grid_h * zoom / 100);
    // The bar is shown again at the new size, and its frame holds it.
    auto whole = [&] {
      wxAuiPaneInfo& p = aui.GetPane(name);
      return p.IsShown() && group->IsShownOnScreen() && group->grid()->GetGridSize() == want &&
             group->grid()->GetSize() == want && group->GetClientSize() == want &&
             (!p.frame || p.frame->GetClientSize() == want);
    };
    EXPECT_TRUE(pump_until(whole)) << "grid " << group->grid()->GetSize().x << "x" << group->grid()->GetSize().y
                                   << ", bar " << group->GetClientSize().x << "x" << group->GetClientSize().y;
    paint_pending();
    wxAuiPaneInfo& p = aui.GetPane(name);
    screenshot(name_prefix + std::to_string(zoom), p.frame ? p.frame->GetScreenRect() : group->GetScreenRect());
    const std::string before = doc_qvf();
    const qv::Rect cell = group->grid()->cell_rect(g->cells() - g->columns());
    ASSERT_GT(cell.bottom, g->grid_h);
    const wxPoint at = group->grid()->ClientToScreen(wxPoint((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2));
    // Its picture is drawn there: the bottom row is not the bare face.
    const wxImage shown = screen_image(wxRect(group->grid()->ClientToScreen(wxPoint(cell.left, cell.top)),
                                              wxSize(cell.right - cell.left, cell.bottom - cell.top)));
    ASSERT_TRUE(shown.IsOk());
    int dark = 0;
    for (int y = 0; y < shown.GetHeight(); ++y)
      for (int x = 0; x < shown.GetWidth(); ++x)
        if (shown.GetRed(x, y) + shown.GetGreen(x, y) + shown.GetBlue(x, y) < 3 * 100) ++dark;
    EXPECT_GT(dark, 0) << "the bottom row is not drawn";
    click(sim, at);
    EXPECT_TRUE(pump_until([&] { return doc_qvf() != before; })) << "a click on the bottom row inserted nothing";
  }
}

TEST_F(Palettes, APaletteWindowZoomRedrawsATornOffGroupWhole) {
  expect_zoomed_group_bars_whole("palettes-group-bar-");
}
// The window manager's frame adds a title and borders to the bar's frame.
TEST_F(PalettesUnderManager, APaletteWindowZoomRedrawsATornOffGroupWhole) {
  expect_zoomed_group_bars_whole("palettes-group-bar-managed-");
}

TEST_F(Palettes, VaneKeyPressesTheButtonOfItsLetter) {
  qv::profile().write_int(qv::kAppSection, "PaletteIconList", 150);
  ASSERT_TRUE(started());
  qvpal::CPaletteBar* bar = qvpal::TemplateBar();
  ASSERT_NE(bar, nullptr);
  ASSERT_TRUE(pump_until([bar] { return bar->IsShownOnScreen() && bar->palette()->zoom() == 150; }));
  drain_events();
  EXPECT_EQ(qv::KeyPressPoint(4, 150), (qv::Point{222, 24}));
  qv::app_settings().use_app_key = true;
  key_state keys;
  keys.app = true;
  active_window()->view()->OnKeyDown('5', keys);
  EXPECT_EQ(bar->palette()->machine().active(), 4);
  EXPECT_TRUE(bar->palette()->popup()->IsShown());
  // The same key again is the open button: nothing more.
  EXPECT_FALSE(bar->palette()->PressButtonAt(222, 24));
  ReleasePaletteButtons(qv::kReleaseAll);
  EXPECT_FALSE(bar->palette()->popup()->IsShown());
  qv::app_settings().use_app_key = false;
}

// A group bar docked at the top of the window has its own frame: the grid
// stands inside the gripper, the border and the sizing edge; dragging the
// edge down makes the bar taller by the drag; the float box floats it and
// the close box hides it.
TEST_F(Palettes, DockedGroupBarHasItsOwnFrame) {
  qvpal::CToolPalette* pal = nullptr;
  ASSERT_TRUE(started_with(qvpal::TemplateBar, pal));
  wxUIActionSimulator sim;
  const wxString name = wxString::FromUTF8(qvapp::group_pane_name(qv::group_bar_row(qv::kTemplatePaletteKind, 0)));
  wxAuiManager& aui = GetMainFrame()->aui();
  auto* group = tear_off_first_group(sim, pal, name);
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->Dock(), qv::BarDock::Floating);
  EXPECT_EQ(group->grid()->GetPosition(), wxPoint(0, 0));  // floating, the grid fills the bar
  // The toolkit moves a window in its next layout pass, which the bar's
  // next drawing follows: until then a press at the bar's new place goes to
  // the main window.
  int group_paints = 0;
  group->Bind(wxEVT_PAINT, [&](wxPaintEvent& e) {
    ++group_paints;
    e.Skip();
  });
  auto dock_top = [&](int height) {
    const int paints = group_paints;
    aui.GetPane(name).Dockable(true).Top().Layer(5).Row(0).Position(0).Dock().Show();
    aui.Update();
    return pump_until([&] {
      return group->Dock() == qv::BarDock::Top && group->IsShownOnScreen() && group->GetSize().y == height &&
             group_paints > paints;
    });
  };
  ASSERT_TRUE(dock_top(192));
  // The fence group's 123 x 183 grid: docked at the top, 192 high.
  EXPECT_EQ(group->grid()->GetPosition(), wxPoint(20, 3));
  // The bar runs along the dock; the grid keeps inside the gripper and the border.
  EXPECT_EQ(group->grid()->GetSize(), wxSize(group->GetSize().x - 23, 183));
  screenshot("palettes-group-bar-docked", group->GetScreenRect());

  // The sizing edge, dragged 40 pixels away from the top.
  const qv::FloatBarFrame f = group->Frame();
  const wxPoint edge = group->ClientToScreen(wxPoint((f.edge.left + f.edge.right) / 2, (f.edge.top + f.edge.bottom) / 2));
  sim.MouseMove(edge);
  ASSERT_TRUE(pump_until([&] { return wxGetMousePosition() == edge; }));
  sim.MouseDown();
  ASSERT_TRUE(pump_until([&] { return group->Tracking(); }));
  for (int dy = 10; dy <= 40; dy += 10) {
    sim.MouseMove(edge + wxPoint(0, dy));
    ASSERT_TRUE(pump_until([&] { return wxGetMousePosition() == edge + wxPoint(0, dy); }));
  }
  sim.MouseUp();
  ASSERT_TRUE(pump_until([&] { return !group->Tracking(); }));
  EXPECT_EQ(group->sizes().horz.cy, 192 + 40);
  EXPECT_TRUE(pump_until([&] { return group->GetSize().y == 232; })) << group->GetSize().y;

  // The float box.
  auto box_centre = [&](const qv::Rect& r) {
    return group->ClientToScreen(wxPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
  };
  click(sim, box_centre(group->Frame().float_box));
  EXPECT_TRUE(pump_until([&] { return aui.GetPane(name).IsFloating() && group->Dock() == qv::BarDock::Floating; }));

  // Docked again, dragged by the gripper out of the dock: it floats.
  ASSERT_TRUE(dock_top(232));  // the dragged size stays the bar's docked size
  const qv::Rect g = group->Frame().gripper;
  const wxPoint grip = box_centre(g);
  sim.MouseMove(grip);
  ASSERT_TRUE(pump_until([&] { return wxGetMousePosition() == grip; }));
  sim.MouseDown();
  drain_events();
  // The docking manager starts its drag from the motion events it sees:
  // each move is handled before the next.
  for (int d = 20; d <= 300; d += 20) {
    sim.MouseMove(grip + wxPoint(d, d));
    pump_until([&] { return wxGetMousePosition() == grip + wxPoint(d, d); });
    drain_events();
  }
  sim.MouseUp();
  EXPECT_TRUE(pump_until([&] { return aui.GetPane(name).IsFloating() && group->Dock() == qv::BarDock::Floating; }));

  // Docked again, the close box.
  ASSERT_TRUE(dock_top(232));
  click(sim, box_centre(group->Frame().close_box));
  EXPECT_TRUE(pump_until([&] { return !aui.GetPane(name).IsShown(); }));
}

// A click in the equation closes an open popup of either palette, and
// places the caret as any click there does.
TEST_F(Palettes, AClickInTheEquationClosesOpenPopups) {
  ASSERT_TRUE(started());
  wxUIActionSimulator sim;
  for (qvpal::CPaletteBar* bar : {qvpal::TemplateBar(), qvpal::SymbolBar()}) {
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(pump_until([bar] { return laid_out(bar); }));
    qvpal::CToolPalette* pal = bar->palette();
    click(sim, button_centre(pal, 1));
    ASSERT_TRUE(pump_until([pal] { return pal->popup()->IsShown(); }));
    const wxRect view = active_window()->GetScreenRect();
    click(sim, view.GetPosition() + wxPoint(view.width / 2, view.height / 2));
    EXPECT_TRUE(pump_until([pal] { return !pal->popup()->IsShown(); }));
    EXPECT_EQ(wxWindow::FindFocus(), active_window());
  }
}

// An item that opens a dialog (the matrix group's row matrix): the popup
// has closed when the dialog shows, so nothing floats over the dialog.
TEST_F(PalettesUnderManager, APopupItemsDialogIsNotCoveredByThePopup) {
  qvpal::CToolPalette* pal = nullptr;
  ASSERT_TRUE(started_with(qvpal::TemplateBar, pal));
  wxUIActionSimulator sim;
  click(sim, button_centre(pal, kMatrixGroup));
  ASSERT_TRUE(pump_until([pal] { return pal->popup()->IsShown(); }));
  bool popup_shown_with_dialog = true;
  std::vector<std::string> over;
  std::string title;
  const qv::Rect cell = pal->popup()->cell_rect(kRowMatrixItem);
  const wxPoint at = pal->popup()->ClientToScreen(wxPoint((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2));
  sim.MouseMove(at);
  pump_until([at] { return wxGetMouseState().GetPosition() == at; });
  drain_events();
  // Looked at from inside the dialog's run, which the click starts.
  when_dialog_shows([&](qvwx::DialogView& v) {
    title = std::string(v.GetTitle().utf8_str());
    popup_shown_with_dialog = pal->popup()->IsShown();
    over = windows_over(&v);
    screenshot("palettes-matrix-item-dialog", v.GetScreenRect().Union(pal->GetScreenRect()));
    v.model().user_key(VK_ESCAPE);
    v.acted();
  });
  sim.MouseClick();
  ASSERT_TRUE(pump_until([&] { return !title.empty(); }));
  EXPECT_EQ(title, "Matrix");
  EXPECT_FALSE(popup_shown_with_dialog);
  EXPECT_TRUE(over.empty()) << over.front();
  // Cancelled: nothing inserted.
  EXPECT_EQ(doc_qvf().find("\\T("), std::string::npos);
}

// The Vane key with a letter opens the group's popup through the view's key
// events, and the popup shows the items' key letters on their yellow.
TEST_F(Palettes, TheVaneKeysPopupShowsItsKeyLetters) {
  qvpal::CToolPalette* pal = nullptr;
  ASSERT_TRUE(started_with(qvpal::TemplateBar, pal));
  // The pointer on the view, wherever an earlier test left it: without a
  // window manager the keyboard follows the pointer, also onto a popup that
  // opens under it, and the view that loses the keyboard lets go of the
  // Vane key these events hold down (its letters leave).
  wxUIActionSimulator sim;
  aim_at_view(sim);
  if (HasFatalFailure()) return;
  qv::app_settings().use_app_key = true;
  qvapp::ViewWindow* view = active_window();
  ASSERT_NE(view, nullptr);
  auto send = [view](wxEventType type, int code) { send_key_to_view(view, type, code); };
  send(wxEVT_KEY_DOWN, WXK_WINDOWS_MENU);
  send(wxEVT_KEY_DOWN, '2');  // the fraction group
  qvpal::CToolPopup* popup = pal->popup();
  ASSERT_TRUE(pump_until([popup] { return popup->IsShownOnScreen(); }));
  EXPECT_EQ(pal->machine().active(), 1);
  // The letters' background, RGB(255, 222, 0), behind each of the six items'
  // letters, once the popup's paint is on the screen.
  wxImage shown;
  int yellow = 0;
  pump_until([&] {
    shown = screen_image(popup->GetScreenRect());
    yellow = 0;
    for (int y = 0; y < shown.GetHeight(); ++y)
      for (int x = 0; x < shown.GetWidth(); ++x)
        yellow += shown.GetRed(x, y) == 255 && shown.GetGreen(x, y) == 222 && shown.GetBlue(x, y) == 0;
    return yellow > 6 * 20;
  });
  ASSERT_TRUE(shown.IsOk());
  screenshot("palettes-vane-popup", popup->GetScreenRect().Inflate(4));
  EXPECT_GT(yellow, 6 * 20) << "key letters are missing";
  send(wxEVT_KEY_UP, WXK_WINDOWS_MENU);
  ReleasePaletteButtons(qv::kReleaseAll);
  qv::app_settings().use_app_key = false;
}

// The pixels of the key letters' yellow, RGB(255, 222, 0), in a picture.
int yellow_pixels(const wxImage& shown) {
  int n = 0;
  for (int y = 0; y < shown.GetHeight(); ++y)
    for (int x = 0; x < shown.GetWidth(); ++x)
      n += shown.GetRed(x, y) == 255 && shown.GetGreen(x, y) == 222 && shown.GetBlue(x, y) == 0;
  return n;
}

// The palette bars as they wait for a start: shown and laid out, the
// pointer and the keyboard on the view (no hover frames on the bars).
void bars_ready(wxUIActionSimulator& sim) {
  for (qvpal::CPaletteBar* bar : {qvpal::TemplateBar(), qvpal::SymbolBar()}) {
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(pump_until([bar] { return laid_out(bar); }));
  }
  aim_at_view(sim);
  drain_events();
}

// Pressing and releasing the Vane key (the Menu key, through the X server)
// leaves the bars as they were, also after Vane+A opened a popup, Escape
// (which leaves it open) and a click in the view closed it: the letters go
// with the key, from the rows and the popup, and what the popup covered
// comes back whole.
TEST_F(Palettes, TheVaneKeysLettersLeaveWithTheKey) {
  ASSERT_TRUE(started());
  wxUIActionSimulator sim;
  bars_ready(sim);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(qv::app_settings().use_app_key);
  qvpal::CToolPalette* pal = qvpal::TemplateBar()->palette();
  const wxRect rows = qvpal::TemplateBar()->GetScreenRect().Union(qvpal::SymbolBar()->GetScreenRect());
  // The rows and what the group popup of key A covers, above the view
  // (whose caret blinks).
  const int view_top = active_window()->GetScreenRect().y;
  const qv::Rect& a = pal->machine().buttons()[10];
  const wxPoint under_a = pal->ClientToScreen(wxPoint(a.left, a.bottom));
  wxRect area = rows.Union(wxRect(under_a, wxSize(160, 160)));
  area.height = std::min(area.GetBottom() + 1, view_top) - area.y;
  const wxImage before = screen_image(area);
  ASSERT_TRUE(before.IsOk());
  auto rows_yellow = [&] { return yellow_pixels(screen_image(rows)); };
  auto as_before = [&] {
    const wxImage now = screen_image(area);
    return now.IsOk() && std::memcmp(now.GetData(), before.GetData(), 3u * area.width * area.height) == 0;
  };

  sim.KeyDown(WXK_MENU);
  EXPECT_TRUE(pump_until([&] { return rows_yellow() > 36 * 20; })) << "no key letters while the key is held";
  screenshot("palettes-vane-letters", area);
  sim.KeyUp(WXK_MENU);
  EXPECT_TRUE(pump_until(as_before)) << "the letters stayed after the key went up";
  screenshot("palettes-vane-released", area);

  sim.KeyDown(WXK_MENU);
  sim.Char('a');
  qvpal::CToolPopup* popup = pal->popup();
  ASSERT_TRUE(pump_until([&] { return popup->IsShownOnScreen() && yellow_pixels(screen_image(popup->GetScreenRect())) > 16 * 20; }));
  EXPECT_EQ(pal->machine().active(), 10);
  sim.KeyUp(WXK_MENU);
  // Up: the popup stays open, without its letters, and so do the rows.
  EXPECT_TRUE(pump_until([&] { return yellow_pixels(screen_image(popup->GetScreenRect())) == 0 && rows_yellow() == 0; }));
  EXPECT_TRUE(popup->IsShown());
  sim.Char(WXK_ESCAPE);
  drain_events();
  EXPECT_TRUE(popup->IsShown()) << "Escape closed the group";
  EXPECT_EQ(yellow_pixels(screen_image(popup->GetScreenRect())), 0);
  const wxRect view = active_window()->GetScreenRect();
  click(sim, view.GetPosition() + wxPoint(view.width / 2, view.height / 2));
  EXPECT_TRUE(pump_until([&] { return !popup->IsShown(); }));
  EXPECT_TRUE(pump_until(as_before)) << "the bars did not come back whole";
  screenshot("palettes-vane-a-escape", area);
  EXPECT_EQ(pal->machine().active(), -1);
  // Nothing was typed.
  EXPECT_EQ(active_doc()->core->action_mgr.undo_count, 0);
}

// Every way a group popup leaves the screen closes it for the palette too,
// so the next press on a button opens that button's group, shown under it:
// a key, a click in the view, an item's click; and a press on another
// button while one is open only closes, as the popup goes with it. Escape
// (in the view, or with the pointer over the popup) leaves the group open,
// in either order with the presses.
TEST_F(Palettes, APressOpensTheGroupUnderThePointerAfterAPopupLeft) {
  ASSERT_TRUE(started());
  wxUIActionSimulator sim;
  bars_ready(sim);
  if (HasFatalFailure()) return;
  qvpal::CToolPalette* pal = qvpal::TemplateBar()->palette();
  qvpal::CToolPopup* popup = pal->popup();
  // The popup of a group, on the screen where it belongs: under its button.
  auto opened = [&](int group) {
    const qv::Point anchor = qv::PopupAnchor(pal->machine().buttons()[static_cast<size_t>(group)]);
    const wxPoint want = pal->ClientToScreen(wxPoint(anchor.x, anchor.y + qv::kPopupDropY));
    const bool shown = pump_until([&] { return shown_rect(popup).GetPosition() == want; });
    EXPECT_TRUE(shown) << "group " << group << " is not shown under its button: wanted at " << want.x << ","
                       << want.y << ", shown at " << shown_rect(popup).x << "," << shown_rect(popup).y;
    EXPECT_EQ(pal->machine().active(), group);
    EXPECT_TRUE(pal->machine().popup_open());
  };
  auto closed = [&] {
    EXPECT_TRUE(pump_until([&] { return shown_rect(popup).IsEmpty(); }));
    EXPECT_FALSE(pal->machine().popup_open());
    EXPECT_EQ(pal->machine().active(), -1);
  };
  const wxRect view = active_window()->GetScreenRect();

  click(sim, button_centre(pal, 2));
  opened(2);
  // A modifier alone stays with the popup: Shift or Alt changes what the
  // click on an item does.
  sim.KeyDown(WXK_SHIFT);
  sim.KeyUp(WXK_SHIFT);
  drain_events();
  EXPECT_FALSE(shown_rect(popup).IsEmpty());
  // Escape, then another button: the group stays open through Escape, and
  // the press only closes it; the next press opens.
  sim.Char(WXK_ESCAPE);
  drain_events();
  opened(2);
  click(sim, button_centre(pal, 4));
  closed();
  click(sim, button_centre(pal, 4));
  opened(4);
  // Along the row the open popup follows the pointer; Escape with the
  // pointer over the popup leaves it open too, and another key closes it.
  sim.MouseMove(button_centre(pal, 6));
  opened(6);
  const wxRect shown = shown_rect(popup);
  sim.MouseMove(shown.GetPosition() + wxPoint(shown.width / 2, shown.height / 2));
  pump_until([&] { return wxGetMouseState().GetPosition() == shown.GetPosition() + wxPoint(shown.width / 2, shown.height / 2); });
  sim.Char(WXK_ESCAPE);
  drain_events();
  opened(6);
  sim.Char(WXK_RIGHT);
  closed();
  click(sim, button_centre(pal, 2));
  opened(2);
  // Another button while one is open, then Escape: the press only closes,
  // Escape changes nothing, the next press opens.
  click(sim, button_centre(pal, 4));
  closed();
  sim.Char(WXK_ESCAPE);
  click(sim, button_centre(pal, 4));
  opened(4);
  click(sim, view.GetPosition() + wxPoint(view.width / 2, view.height / 2));
  closed();
  click(sim, button_centre(pal, 1));
  opened(1);
  const qv::Rect cell = popup->cell_rect(0);
  click(sim, popup->ClientToScreen(wxPoint((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2)));
  closed();
  EXPECT_EQ(active_doc()->core->action_mgr.undo_count, 1);
  click(sim, button_centre(pal, 2));
  opened(2);
}

// A click whose press and release reach the X server together, as a quick
// click's do: nothing of the program runs between the two.
void quick_click() {
  Display* d = XOpenDisplay(nullptr);
  ASSERT_NE(d, nullptr);
  XTestFakeButtonEvent(d, Button1, True, CurrentTime);
  XTestFakeButtonEvent(d, Button1, False, CurrentTime);
  XCloseDisplay(d);
}

// How long a click held the button is the time between its press and its
// release as they were made. A program slow to show the group (its first
// drawing, or a desktop busy with other programs) gets to the release of a
// quick click well after half a second: the group stays open all the same.
// A press held that long and released on the button closes it.
TEST_F(Palettes, AQuickClickKeepsItsGroupOpenThoughTheShowIsSlow) {
  ASSERT_TRUE(started());
  wxUIActionSimulator sim;
  bars_ready(sim);
  if (HasFatalFailure()) return;
  qvpal::CToolPalette* pal = qvpal::TemplateBar()->palette();
  qvpal::CToolPopup* popup = pal->popup();
  int slow_shows = 0;
  popup->Bind(wxEVT_SHOW, [&](wxShowEvent& e) {
    if (e.IsShown()) {
      ++slow_shows;
      wxMilliSleep(qv::kPopupHoldMs + 300);
    }
    e.Skip();
  });
  const wxPoint at = button_centre(pal, 2);
  sim.MouseMove(at);
  ASSERT_TRUE(pump_until([at] { return wxGetMouseState().GetPosition() == at; }));
  quick_click();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(pump_until([&] { return slow_shows == 1; }));
  drain_events();
  EXPECT_FALSE(shown_rect(popup).IsEmpty()) << "a quick click's group closed";
  EXPECT_EQ(pal->machine().active(), 2);
  EXPECT_TRUE(pal->machine().popup_open());
  // The same button: the press closes the group.
  quick_click();
  EXPECT_TRUE(pump_until([&] { return shown_rect(popup).IsEmpty(); }));
  // A press held past the time on the button, then released there.
  sim.MouseDown();
  ASSERT_TRUE(pump_until([&] { return slow_shows == 2; }));
  ASSERT_TRUE(pump_until([&] { return !shown_rect(popup).IsEmpty(); }));
  sim.MouseUp();
  EXPECT_TRUE(pump_until([&] { return shown_rect(popup).IsEmpty(); })) << "a held press left its group open";
  EXPECT_EQ(pal->machine().active(), -1);
}

// The X server leaves the keyboard's focus on the screen's root when the
// window that had it goes away without a window manager to pass it on (a
// program that ended); keys then go to the window under the pointer. That
// is no other program's window: a click on a button opens its group, and it
// stays open.
TEST_F(Palettes, AGroupStaysOpenWithTheFocusLeftOnTheScreensRoot) {
  ASSERT_TRUE(started());
  wxUIActionSimulator sim;
  bars_ready(sim);
  if (HasFatalFailure()) return;
  qvpal::CToolPalette* pal = qvpal::TemplateBar()->palette();
  qvpal::CToolPopup* popup = pal->popup();
  // On the root; afterwards following the pointer again, for the display's
  // next tests.
  struct RootFocus {
    static void set(bool on_root) {
      if (Display* d = XOpenDisplay(nullptr)) {
        XSetInputFocus(d, on_root ? DefaultRootWindow(d) : PointerRoot, RevertToNone, CurrentTime);
        XCloseDisplay(d);
      }
    }
    RootFocus() { set(true); }
    ~RootFocus() { set(false); }
  } root_focus;
  drain_events();
  for (int group : {2, 4}) {
    click(sim, button_centre(pal, group));
    ASSERT_TRUE(pump_until([&] { return !shown_rect(popup).IsEmpty(); })) << "group " << group;
    drain_events();
    EXPECT_FALSE(shown_rect(popup).IsEmpty()) << "group " << group << " closed";
    EXPECT_EQ(pal->machine().active(), group);
    click(sim, button_centre(pal, group));
    EXPECT_TRUE(pump_until([&] { return shown_rect(popup).IsEmpty(); }));
  }
}

// When the keyboard goes to another program the popup closes (it would
// float over that program's window) and the Vane key's letters leave (its
// release goes there); back in the window, a press opens a group again and
// a letter is typed as a letter.
TEST_F(PalettesUnderManager, FocusInAnotherProgramClosesThePopupAndEndsTheVaneKey) {
  ASSERT_TRUE(started());
  wxUIActionSimulator sim;
  bars_ready(sim);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(pump_until(keys_reach_view));
  qvpal::CToolPalette* pal = qvpal::TemplateBar()->palette();
  qvpal::CToolPopup* popup = pal->popup();
  const wxRect rows = qvpal::TemplateBar()->GetScreenRect().Union(qvpal::SymbolBar()->GetScreenRect());
  click(sim, button_centre(pal, 2));
  ASSERT_TRUE(pump_until([&] { return !shown_rect(popup).IsEmpty(); }));
  sim.KeyDown(WXK_MENU);
  ASSERT_TRUE(pump_until([&] { return yellow_pixels(screen_image(rows)) > 36 * 20; }));
  {
    // Another program's window, which the window manager gives the keyboard.
    ForeignWindow other(wxRect(40, 40, 300, 200));
    ASSERT_TRUE(other.ok());
    ASSERT_TRUE(pump_until([&] { return other.take_focus(); }));
    EXPECT_TRUE(pump_until([] { return !GetMainFrame()->IsActive(); }));
    EXPECT_TRUE(pump_until([&] { return shown_rect(popup).IsEmpty(); })) << "the popup floats over the other program";
    EXPECT_FALSE(pal->machine().popup_open());
    EXPECT_TRUE(pump_until([&] { return yellow_pixels(screen_image(rows)) == 0; })) << "the letters stayed";
    sim.KeyUp(WXK_MENU);
  }
  const wxRect view = active_window()->GetScreenRect();
  click(sim, view.GetPosition() + wxPoint(view.width / 2, view.height / 2));
  ASSERT_TRUE(pump_until(keys_reach_view));
  sim.Char('b');
  EXPECT_TRUE(pump_until([] { return active_doc()->core->action_mgr.undo_count == 1; }));
  EXPECT_NE(doc_qvf().find("b"), std::string::npos);
  EXPECT_FALSE(popup->IsShown());
  click(sim, button_centre(pal, 4));
  EXPECT_TRUE(pump_until([&] { return !shown_rect(popup).IsEmpty() && pal->machine().active() == 4; }));
}

// A group the Vane key opened (hold the Menu key, press 2, let go) closes on
// the first click of its own button, or of another one, which opens
// nothing; the button it belonged to loses its sunken frame at once.
TEST_F(Palettes, AClickClosesAGroupTheVaneKeyOpened) {
  ASSERT_TRUE(started());
  wxUIActionSimulator sim;
  bars_ready(sim);
  if (HasFatalFailure()) return;
  qvpal::CToolPalette* pal = qvpal::TemplateBar()->palette();
  qvpal::CToolPopup* popup = pal->popup();
  const qv::Rect& b = pal->machine().buttons()[1];
  const wxColour shadow = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW);
  // The sunken frame's left edge is the shadow colour.
  auto sunken = [&] {
    const wxImage im = screen_image(wxRect(pal->ClientToScreen(wxPoint(b.left, (b.top + b.bottom) / 2)), wxSize(1, 1)));
    return im.IsOk() && wxColour(im.GetRed(0, 0), im.GetGreen(0, 0), im.GetBlue(0, 0)) == shadow;
  };
  for (int clicked : {1, 4}) {
    aim_at_view(sim);
    sim.KeyDown(WXK_MENU);
    sim.Char('2');
    sim.KeyUp(WXK_MENU);
    ASSERT_TRUE(pump_until([&] { return !shown_rect(popup).IsEmpty() && pal->machine().active() == 1; }));
    EXPECT_TRUE(pump_until(sunken)) << "the open group's button is not drawn pressed";
    click(sim, button_centre(pal, clicked));
    EXPECT_TRUE(pump_until([&] { return shown_rect(popup).IsEmpty(); })) << "one click on button " << clicked;
    EXPECT_EQ(pal->machine().active(), -1);
    EXPECT_FALSE(pal->machine().popup_open());
    EXPECT_TRUE(pump_until([&] { return !sunken(); })) << "button 2 stays sunken after a click on " << clicked;
    screenshot("palettes-vane-group-closed-by-click-" + std::to_string(clicked), qvpal::TemplateBar()->GetScreenRect());
  }
  // The next click opens as ever.
  click(sim, button_centre(pal, 4));
  EXPECT_TRUE(pump_until([&] { return !shown_rect(popup).IsEmpty() && pal->machine().active() == 4; }));
  EXPECT_EQ(active_doc()->core->action_mgr.undo_count, 0);
}

}  // namespace
}  // namespace at

namespace at {
namespace {

double ms_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// Figures for the closing note, printed; a hang ends the test at CTest's
// time limit.
TEST_F(Palettes, PressToPaintedPopupAndClickToPaintedView) {
  qvpal::CToolPalette* pal = nullptr;
  ASSERT_TRUE(started_with(qvpal::SymbolBar, pal));
  const qv::Rect& b = pal->machine().buttons()[2];
  auto t0 = std::chrono::steady_clock::now();
  pal->machine().press((b.left + b.right) / 2, (b.top + b.bottom) / 2, qvpal::TickCount(), false);
  pal->popup()->Update();
  const double first = ms_since(t0);
  ReleasePaletteButtons(qv::kReleaseAll);
  drain_events();
  t0 = std::chrono::steady_clock::now();
  pal->machine().press((b.left + b.right) / 2, (b.top + b.bottom) / 2, qvpal::TickCount(), false);
  pal->popup()->Update();
  const double again = ms_since(t0);
  ReleasePaletteButtons(qv::kReleaseAll);
  // A 60-node equation, then one symbol inserted and the view painted.
  CQuillvaneDoc* doc = active_doc()->core.get();
  for (int i = 0; i < 60; ++i) doc->type_char('a' + i % 26);
  active_window()->view()->RefreshEquation();
  active_window()->Update();
  t0 = std::chrono::steady_clock::now();
  ASSERT_TRUE(qvpal::InsertPaletteItem({1, 2, 0}));
  active_window()->Update();
  const double click = ms_since(t0);
  std::printf("press to painted popup, first opening of the arrow group: %.2f ms; again: %.2f ms; "
              "item click to painted view (60 nodes): %.2f ms\n",
              first, again, click);
}

}  // namespace
}  // namespace at

namespace at {
namespace {

TEST_F(Palettes, TabBarShowsThePageOfTheClickedTab) {
  ASSERT_TRUE(started());
  wxAuiManager& aui = GetMainFrame()->aui();
  wxAuiPaneInfo& p = aui.GetPane(wxString::FromUTF8(qvapp::pane_name(qv::Bar::Tab)));
  ASSERT_TRUE(p.IsOk());
  EXPECT_FALSE(p.IsShown());
  // The View menu's toggle shows it, ticked.
  const int toggle = qvapp::wx_id_of(qv::ID_TAB_BAR);
  ASSERT_NE(GetMainFrame()->GetMenuBar()->FindItem(toggle), nullptr);
  wxCommandEvent run(wxEVT_MENU, toggle);
  GetMainFrame()->GetEventHandler()->ProcessEvent(run);
  EXPECT_TRUE(p.IsShown());
  wxUpdateUIEvent state(toggle);
  GetMainFrame()->GetEventHandler()->ProcessEvent(state);
  EXPECT_TRUE(state.GetEnabled());
  EXPECT_TRUE(state.GetChecked());
  auto* bar = dynamic_cast<qvpal::CTabDialogBar*>(p.window);
  ASSERT_NE(bar, nullptr);
  ASSERT_TRUE(pump_until([bar] { return bar->IsShownOnScreen() && bar->tabs()->layout().tabs.size() == 2; }));
  EXPECT_TRUE(bar->palette(qv::kTemplatePaletteKind)->IsShown());
  // Shown, it docks whole in a row of its own under the palette bars.
  EXPECT_EQ(bar->GetSize(), wxSize(qv::kTabBarSpec.cx, qv::kTabBarSpec.cy));
  for (qv::Bar other : {qv::Bar::EditBar, qv::Bar::Template, qv::Bar::Symbol}) {
    const wxAuiPaneInfo& o = aui.GetPane(wxString::FromUTF8(qvapp::pane_name(other)));
    ASSERT_TRUE(o.IsOk() && o.IsShown() && o.IsDocked()) << qvapp::pane_name(other);
    EXPECT_NE(o.dock_row, p.dock_row) << qvapp::pane_name(other);
    EXPECT_GE(bar->GetScreenRect().y, o.window->GetScreenRect().GetBottom()) << qvapp::pane_name(other);
  }
  EXPECT_EQ(bar->tabs()->layout().row_starts, (std::vector<int>{0, 2}));
  EXPECT_EQ(bar->tabs()->layout().tabs[0].tab.left, 4 - 2);  // selected: 2 wider
  const qv::Rect r = bar->tabs()->layout().tabs[1].tab;
  wxMouseEvent down(wxEVT_LEFT_DOWN);
  down.SetPosition(wxPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
  down.SetEventObject(bar->tabs());
  bar->tabs()->GetEventHandler()->ProcessEvent(down);
  drain_events();
  EXPECT_EQ(bar->tabs()->GetSelected(), 1);
  EXPECT_TRUE(bar->palette(qv::kSymbolPaletteKind)->IsShown());
  EXPECT_FALSE(bar->palette(qv::kTemplatePaletteKind)->IsShown());
  screenshot("palettes-tab-bar", bar->GetScreenRect());
  screenshot("palettes-tab-bar-window");
  GetMainFrame()->GetEventHandler()->ProcessEvent(run);
  EXPECT_FALSE(p.IsShown());
}

}  // namespace
// View > "Palette list in 200%" and back to 100%: the Template, Symbol and
// User Item bars come back to the sizes they had (none keeps the larger one
// until a restart).
TEST_F(Palettes, PaletteListZoomGoesBackToTheFirstSizes) {
  ASSERT_TRUE(started());
  CMainFrame* f = GetMainFrame();
  auto sizes = [f] {
    std::vector<wxSize> out;
    for (qv::Bar bar : {qv::Bar::Template, qv::Bar::Symbol, qv::Bar::UserItem}) {
      wxAuiPaneInfo& p = f->aui().GetPane(qvapp::pane_name(bar));
      out.push_back(p.IsOk() && p.window ? p.window->GetSize() : wxSize());
    }
    return out;
  };
  auto choose = [f](int id) {
    wxCommandEvent menu(wxEVT_MENU, qvapp::wx_id_of(id));
    menu.SetEventObject(f);
    f->GetEventHandler()->ProcessEvent(menu);
  };
  const std::vector<wxSize> first = sizes();
  choose(qv::ID_PALETTE_LIST_100 + 2);
  ASSERT_TRUE(pump_until([&] { return sizes()[2].y >= 2 * first[2].y; }));
  choose(qv::ID_PALETTE_LIST_100);
  pump_until([&] { return sizes() == first; });
  const std::vector<wxSize> back = sizes();
  for (size_t i = 0; i < first.size(); ++i)
    EXPECT_EQ(back[i].y, first[i].y) << "bar " << i << ": " << back[i].x << "x" << back[i].y << " against "
                                     << first[i].x << "x" << first[i].y;
}

}  // namespace at
