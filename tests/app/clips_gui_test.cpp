// The Clips window on the screen: clips made from the view's selection,
// renamed through the edit over the card, reordered, deleted, inserted by
// a double click, kept across a restart, and a folder made in the manager
// showing up in the combo. Screenshots of the window are kept.
#include "app_helpers.h"

#include "app/clipswindow.h"
#include "app/frames.h"
#include "app/ids.h"
#include "app/mainbars.h"
#include "dialogs/clipfolders.h"
#include "document/doc.h"
#include "platform/clipfolder.h"
#include "platform/clipgrid.h"
#include "platform/profile.h"
#include "platform/userdata.h"

#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using namespace at;
namespace fs = std::filesystem;

// Waits until the Clips window's size holds still: its events have run and
// no snap of its width is still to come.
void settle_clips() {
  drain_events();
  if (qvapp::CMacroItemDialogBar* bar = qvapp::ClipsWindow()) pump_until([bar] { return !bar->snap_pending(); });
  drain_events();
}

class ClipsWindowTest : public Skeleton {
 protected:
  void SetUp() override {
    Skeleton::SetUp();
    const char* h = std::getenv("HOME");
    had_home_ = h != nullptr;
    if (h) saved_home_ = h;
    const std::string home = dir() + "/home";
    fs::create_directories(home);
    setenv("HOME", home.c_str(), 1);
    unsetenv("XDG_DOCUMENTS_DIR");
    qv::reset_userdata_state();
    // The real window, whatever an earlier test registered.
    qvapp::bar_registry().bars.erase(qv::Bar::Clips);
    qv::profile().write_int("VEZudiriz", "Check", 0);
  }
  void TearDown() override {
    Skeleton::TearDown();
    if (had_home_) setenv("HOME", saved_home_.c_str(), 1);
    else unsetenv("HOME");
    qv::reset_userdata_state();
  }
  bool start() {
    if (!theApp().Start({})) return false;
    if (!window_painted()) return false;
    drain_events();
    return true;
  }
  // Shows the Clips window (a fresh start may show it already).
  static void show_clips() {
    wxAuiPaneInfo& p = theApp().main_frame->aui().GetPane(qvapp::pane_name(qv::Bar::Clips));
    if (!p.IsShown()) command(qv::ID_CLIPS_WINDOW);
    pump_until([] { return qvapp::ClipsWindow() && qvapp::ClipsWindow()->IsShownOnScreen(); });
    settle_clips();
  }
  static void command(int id) {
    wxCommandEvent e(wxEVT_MENU, qvapp::wx_id_of(id));
    theApp().main_frame->GetEventHandler()->ProcessEvent(e);
  }
  // Types keys into the active document, selects it all and makes a clip.
  static void make_clip(const std::string& keys) {
    CQuillvaneDoc* d = active_doc()->core.get();
    d->select_all();
    for (char c : keys) d->type_char(static_cast<unsigned char>(c));
    d->select_all();
    command(qv::ID_EDIT_MAKE_CLIP);
  }
  static std::vector<std::string> names(qvapp::CMacroItemDialogBar* bar) {
    std::vector<std::string> out;
    for (const qv::Clip& c : bar->grid()->grid().folder().clips()) out.push_back(c.name);
    return out;
  }
  static std::string list_file() {
    std::string clips;
    GetClipsFolder(clips);
    std::ifstream in(clips + "Clips.lst", std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static void shoot(const std::string& name) {
    // The other floating windows could stand over the Clips window.
    wxAuiManager& aui = theApp().main_frame->aui();
    for (qv::Bar b : {qv::Bar::Color, qv::Bar::SizeInfo})
      if (aui.GetPane(qvapp::pane_name(b)).IsOk()) aui.GetPane(qvapp::pane_name(b)).Hide();
    aui.Update();
    drain_events();
    wxAuiPaneInfo& p = aui.GetPane(qvapp::pane_name(qv::Bar::Clips));
    wxWindow* w = p.frame ? static_cast<wxWindow*>(p.frame) : p.window;
    // Hiding the other panes may stack the main window over the Clips
    // window (no window manager keeps the order).
    w->Raise();
    drain_events();
    screenshot(name, w->GetScreenRect());
  }

 private:
  std::string saved_home_;
  bool had_home_ = false;
};

TEST_F(ClipsWindowTest, ClipsAreMadeRenamedMovedDeletedInsertedAndKept) {
  ASSERT_TRUE(start());
  show_clips();
  qvapp::CMacroItemDialogBar* bar = qvapp::ClipsWindow();
  ASSERT_NE(bar, nullptr);
  ASSERT_TRUE(bar->IsShownOnScreen());
  EXPECT_EQ(bar->count_label(), "   0 clip");
  EXPECT_EQ(bar->sort_label(), "Ascending View");
  // No folders: the two fixed items only.
  EXPECT_EQ(bar->combo()->GetCount(), 2u);

  // Two columns wide.
  {
    wxAuiPaneInfo& p = theApp().main_frame->aui().GetPane(qvapp::pane_name(qv::Bar::Clips));
    const wxSize before = bar->GetSize();
    if (p.frame) p.frame->SetSize(wxSize(290, 330));
    pump_until([&] { return bar->GetSize() != before; });
    settle_clips();
  }
  active_doc()->core->SetTitle("Pair");
  make_clip("x+y");
  make_clip("abc");
  make_clip("a+b+c+d+e+f+g+h+i+j");
  pump_until([&] { return names(bar).size() == 3 && bar->count_label() == "   3 clips"; });
  drain_events();
  EXPECT_EQ(names(bar), (std::vector<std::string>{"Pair-1", "Pair-2", "Pair-3"}));
  EXPECT_EQ(bar->count_label(), "   3 clips");
  shoot("clips-window");
  // The long one goes again ("Check" is 0: no question).
  qv::CMacroPalette& g = bar->grid()->grid();
  g.SelectClip(2);
  bar->grid()->RunCommand(qv::ID_CLIP_DELETE);
  ASSERT_EQ(g.count(), 2u);

  // Rename through the edit over the card: the edit loses the focus.
  g.SelectClip(0);
  bar->grid()->RunCommand(qv::ID_CLIP_RENAME);
  ASSERT_TRUE(bar->grid()->rename_edit()->IsShown());
  bar->grid()->rename_edit()->ChangeValue("Sum");
  shoot("clips-rename");
  bar->grid()->SetFocus();
  drain_events();
  if (g.renaming()) g.CommitRename("Sum");  // no focus change without a window manager
  EXPECT_EQ(names(bar)[0], "Sum");
  EXPECT_FALSE(bar->grid()->rename_edit()->IsShown());

  // A reorder as a drop of the grid's own second clip on the first.
  const qv::GridRect first = g.layout().cells.at(0);
  g.drag_source = 1;
  g.MoveClip(first.left + 4, first.top + 4);
  g.drag_source = -1;
  EXPECT_EQ(names(bar), (std::vector<std::string>{"Pair-2", "Sum"}));

  // A double click on the selected clip inserts it as one undo step.
  CQuillvaneDoc* d = active_doc()->core.get();
  d->select_all();
  d->type_char('q');
  const int32_t undo_before = d->action_mgr.undo_count;
  g.SelectClip(1);
  ASSERT_TRUE(bar->grid()->InsertSelected());
  EXPECT_EQ(d->action_mgr.undo_count, undo_before + 1);

  // Delete ("Check" is 0: no question), then a restart shows the same.
  g.SelectClip(0);
  bar->grid()->RunCommand(qv::ID_CLIP_DELETE);
  EXPECT_EQ(names(bar), std::vector<std::string>{"Sum"});
  EXPECT_EQ(list_file(), "Sum\n");
  EXPECT_EQ(bar->count_label(), "   1 clip");

  theApp().Shutdown();
  drain_events();
  ASSERT_TRUE(start());
  show_clips();
  bar = qvapp::ClipsWindow();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(names(bar), std::vector<std::string>{"Sum"});

  // A folder made in the manager shows up in the combo under the line.
  qv::dlg::ScriptedRunner runner;
  runner.scripts.push_back([](qv::dlg::Dialog& dlg) { dlg.user_click(qv::dlg::kFolderNewId); dlg.user_click(qv::IDOK); });
  runner.scripts.push_back([](qv::dlg::Dialog& dlg) {
    dlg.user_type(qv::dlg::kFolderNameEditId, "Physics");
    dlg.user_click(qv::IDOK);
  });
  qv::dlg::ModalRunner* saved = qv::dlg::modal_runner();
  qv::dlg::set_modal_runner(&runner);
  bar->OnFolderSelected(1);
  qv::dlg::set_modal_runner(saved);
  ASSERT_EQ(bar->combo()->GetCount(), 3u);
  EXPECT_EQ(bar->combo()->GetString(2), "Physics");
  EXPECT_EQ(bar->combo()->GetSelection(), 0);
  bar->OnFolderSelected(2);
  EXPECT_EQ(bar->grid()->grid().folder_name(), "Physics");
  EXPECT_EQ(bar->combo()->GetSelection(), 2);
  EXPECT_EQ(bar->count_label(), "   0 clip");
  shoot("clips-folder");
}

// The floating width holds whole columns: the frame asks the window manager
// for steps of one column, and a width set between two steps is snapped
// once the sizes hold still, the grid back at its first row.
TEST_F(ClipsWindowTest, FloatingWidthSnapsToWholeColumns) {
  ASSERT_TRUE(start());
  show_clips();
  qvapp::CMacroItemDialogBar* bar = qvapp::ClipsWindow();
  ASSERT_NE(bar, nullptr);
  wxAuiPaneInfo& p = theApp().main_frame->aui().GetPane(qvapp::pane_name(qv::Bar::Clips));
  ASSERT_TRUE(p.IsFloating());
  ASSERT_NE(p.frame, nullptr);
  for (int i = 0; i < 6; ++i) make_clip("x+" + std::to_string(i));
  qv::CMacroPalette& g = bar->grid()->grid();
  struct Case {
    int set, want;
  };
  for (const Case c : {Case{300, 279}, Case{420, 394}, Case{170, 164}, Case{279, 279}}) {
    const wxSize extra = p.frame->GetSize() - bar->GetSize();
    g.SetFirstRow(1);
    const bool scrolled = g.layout().first_row == 1;
    p.frame->SetSize(wxSize(c.set, 200) + extra);
    EXPECT_TRUE(pump_until([&] { return bar->GetSize().x == c.want; }))
        << c.set << " -> " << bar->GetSize().x << ", not " << c.want;
    settle_clips();  // and it stays there
    EXPECT_EQ(bar->GetSize().x, c.want) << c.set;
    if (scrolled) {
      EXPECT_EQ(g.layout().first_row, 0) << c.set;
    }
  }
  // What the window manager is asked for: width steps of one column.
  Display* d = XOpenDisplay(nullptr);
  ASSERT_NE(d, nullptr);
  const Window w = x_window_of(p.frame);
  XSizeHints hints{};
  long supplied = 0;
  const bool have = w != None && XGetWMNormalHints(d, w, &hints, &supplied);
  XCloseDisplay(d);
  ASSERT_TRUE(have) << "no hints on the floating frame";
  EXPECT_TRUE(hints.flags & PResizeInc);
  EXPECT_EQ(hints.width_inc, qv::kClipCellPitchX);
  EXPECT_EQ(hints.height_inc, 1);
  shoot("clips-snapped");
  // At the narrowest width the count ("   6 clips") and the sort order
  // ("Ascending View") keep a gap between them.
  p.frame->SetSize(wxSize(170, 300) + p.frame->GetSize() - bar->GetSize());
  ASSERT_TRUE(pump_until([&] { return bar->GetSize().x == 164; }));
  settle_clips();
  wxStaticText* count = bar->count_text();
  wxStaticText* sort = bar->sort_text();
  const int count_end = count->GetPosition().x + count->GetTextExtent(count->GetLabel()).GetWidth();
  EXPECT_GE(sort->GetPosition().x, count_end + 4) << "the labels run together";
  EXPECT_LE(sort->GetRect().GetRight(), bar->GetClientSize().x);
  shoot("clips-narrowest");
}

// Under a window manager the width steps do the snapping themselves: a
// resize asked for as a user's, with the left button held all the while
// (so the window's own snap after the drag cannot act), lands on whole
// columns at once.
class ClipsUnderManager : public UnderWindowManager {
 protected:
  void SetUp() override {
    UnderWindowManager::SetUp();
    qvapp::bar_registry().bars.erase(qv::Bar::Clips);
  }
};

// A managed top-level window titled `name` (from the manager's client list), or None.
Window client_titled(Display* d, const std::string& name) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  Window found = None;
  if (XGetWindowProperty(d, DefaultRootWindow(d), XInternAtom(d, "_NET_CLIENT_LIST", False), 0, 1024, False,
                         XA_WINDOW, &type, &format, &count, &after, &data) == Success &&
      data && format == 32) {
    const auto* list = reinterpret_cast<const unsigned long*>(data);
    for (unsigned long i = 0; i < count && found == None; ++i) {
      char* title = nullptr;
      if (XFetchName(d, list[i], &title) && title) {
        if (name == title) found = list[i];
        XFree(title);
      }
    }
  }
  if (data) XFree(data);
  return found;
}

TEST_F(ClipsUnderManager, TheManagerSnapsAUserResize) {
  ASSERT_TRUE(theApp().Start({}));
  ASSERT_TRUE(window_painted());
  drain_events();
  wxAuiPaneInfo& p = theApp().main_frame->aui().GetPane(qvapp::pane_name(qv::Bar::Clips));
  if (!p.IsShown()) {
    wxCommandEvent e(wxEVT_MENU, qvapp::wx_id_of(qv::ID_CLIPS_WINDOW));
    theApp().main_frame->GetEventHandler()->ProcessEvent(e);
  }
  qvapp::CMacroItemDialogBar* bar = qvapp::ClipsWindow();
  ASSERT_NE(bar, nullptr);
  ASSERT_TRUE(pump_until([bar] { return bar->IsShownOnScreen(); }));
  Display* d = XOpenDisplay(nullptr);
  ASSERT_NE(d, nullptr);
  // The manager takes the window on, frames it, and the program snaps it.
  pump_until([d] { return client_titled(d, "Clips") != None; });
  settle_clips();
  const Window w = client_titled(d, "Clips");
  ASSERT_NE(w, None) << "the Clips window is not among the manager's clients";
  XWindowAttributes at{};
  XGetWindowAttributes(d, w, &at);
  const int extra = at.width - bar->GetSize().x;
  const int before = bar->GetSize().x;
  ASSERT_NE(before, 279);
  // Hold the button where it does nothing: the main window's status bar.
  wxUIActionSimulator sim;
  const wxRect status = theApp().main_frame->GetStatusBar()->GetScreenRect();
  const wxPoint hold(status.GetLeft() + 5, status.GetTop() + status.height / 2);
  sim.MouseMove(hold);
  pump_until([hold] { return wxGetMouseState().GetPosition() == hold; });
  sim.MouseDown();
  pump_until([] { return wxGetMouseState().LeftIsDown(); });
  drain_events();
  XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask, [&] {
    static XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = XInternAtom(d, "_NET_MOVERESIZE_WINDOW", False);
    e.xclient.format = 32;
    // width only, as a user's request (source 2)
    e.xclient.data.l[0] = NorthWestGravity | (1 << 10) | (2 << 12);
    e.xclient.data.l[3] = 300 + extra;
    return &e;
  }());
  XFlush(d);
  const bool changed = pump_until([bar, before] { return bar->GetSize().x != before; });
  const int held = bar->GetSize().x;
  sim.MouseUp();
  pump_until([] { return !wxGetMouseState().LeftIsDown(); });
  settle_clips();
  XCloseDisplay(d);
  ASSERT_TRUE(changed) << "the manager did not resize the window: " << held;
  EXPECT_EQ(held, 279) << "while the button was held";
  EXPECT_EQ(bar->GetSize().x, 279);
}

}  // namespace
