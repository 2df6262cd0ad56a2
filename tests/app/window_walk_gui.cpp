// The window as a user reaches it, under a window manager: every item of the
// menu bar and of the right-click menus (the view's, a clip card's, a user
// item's) goes through the toolkit's own update-UI and command events in
// four places of an equation: a new empty document, the caret in a fraction
// with text, a selection of several characters, the caret in a matrix cell
// with two lines. What each item shows must be its update rule; choosing a
// representative item of each group changes what the menu shows and Undo
// takes it back; every modal dialog that opens stands above every other
// window and closes with Esc; the toolkit raises no assertion and GTK no
// critical (the fixture's TearDown). Pictures of the dialogs and of the
// contexts are kept in test-artifacts/app.
#include "app_helpers.h"

#include "app/clipswindow.h"
#include "app/frames.h"
#include "app/ids.h"
#include "app/wxclipboard.h"
#include "document/commands.h"
#include "document/doc.h"
#include "document/macropalette.h"
#include "document/view.h"
#include "palettes/toolpalette.h"
#include "palettes/useritempalette.h"
#include "platform/appsettings.h"
#include "platform/clipboard.h"
#include "platform/profile.h"
#include "platform/userdata.h"

#include <gtest/gtest.h>
#include <wx/menu.h>
#include <wx/modalhook.h>
#include <wx/uiaction.h>

#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cctype>
#include <cstdlib>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace at {
namespace {

using clock_type = std::chrono::steady_clock;
constexpr int kMatrixGroup = 13, kMatrix3x3 = 5;

std::string plain(const wxString& label) { return std::string(wxMenuItem::GetLabelText(label).utf8_str()); }

// ---------------------------------------------------------------------------
// Keys, as the toolkit hands them to the view window.

void key(int code, int mods = wxMOD_NONE, wxChar ch = 0) {
  qvapp::ViewWindow* w = active_window();
  ASSERT_NE(w, nullptr);
  wxKeyEvent down(wxEVT_KEY_DOWN);
  down.m_keyCode = code;
  down.SetControlDown(mods & wxMOD_CONTROL);
  down.SetShiftDown(mods & wxMOD_SHIFT);
  down.SetAltDown(mods & wxMOD_ALT);
  down.SetEventObject(w);
  const bool handled = w->GetEventHandler()->ProcessEvent(down);
  if (ch && !handled) {
    wxKeyEvent typed(down);
    typed.SetEventType(wxEVT_CHAR);
    typed.m_uniChar = ch;
    typed.m_keyCode = ch;
    w->GetEventHandler()->ProcessEvent(typed);
  }
  wxKeyEvent up(down);
  up.SetEventType(wxEVT_KEY_UP);
  w->GetEventHandler()->ProcessEvent(up);
}

void type(const std::string& text) {
  for (char c : text) {
    if (c == '\r') key(WXK_RETURN);
    else key(static_cast<unsigned char>(c), wxMOD_NONE, static_cast<wxChar>(c));
  }
}

// ---------------------------------------------------------------------------
// Modal dialogs: each one that opens is watched from inside its own run.

class DialogWatch : public wxModalDialogHook {
 public:
  std::vector<wxDialog*> open;

 protected:
  int Enter(wxDialog* d) override {
    open.push_back(d);
    return wxID_NONE;
  }
  void Exit(wxDialog* d) override {
    for (size_t i = open.size(); i-- > 0;)
      if (open[i] == d) {
        open.erase(open.begin() + static_cast<std::ptrdiff_t>(i));
        break;
      }
  }
};

// Once a dialog has come up (shown, and given the keyboard by the window
// manager): nothing stands over it, none of its texts is cut off, its
// picture is kept; then Esc, which must end it.
class EscCloser : public wxEvtHandler {
 public:
  explicit EscCloser(DialogWatch& watch) : watch_(watch), timer_(this) {
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { tick(); });
    timer_.Start(40);
  }
  ~EscCloser() override { timer_.Stop(); }
  std::vector<std::string> failures;
  std::vector<std::string> titles;
  std::string context;

 private:
  struct Seen {
    clock_type::time_point first;
    bool pressed = false;
    clock_type::time_point esc;
  };
  void tick() {
    // A dialog that has ended is forgotten (a later one may reuse its
    // address).
    for (auto it = seen_.begin(); it != seen_.end();)
      it = std::find(watch_.open.begin(), watch_.open.end(), it->first) == watch_.open.end() ? seen_.erase(it)
                                                                                            : std::next(it);
    // The checks below run the toolkit's events, this timer's among them.
    if (busy_ || watch_.open.empty()) return;
    busy_ = true;
    step();
    busy_ = false;
  }
  void step() {
    wxDialog* d = watch_.open.back();
    auto [it, fresh] = seen_.try_emplace(d);
    Seen& s = it->second;
    const auto now = clock_type::now();
    if (fresh) s.first = now;
    const std::string title(d->GetTitle().utf8_str());
    if (!s.pressed) {
      const bool up = dialog_is_up(d);
      // A window manager gives a new dialog the keyboard; a dialog that never
      // gets it is reported (generous: a busy machine is slow, not wrong).
      if (!up && now - s.first < kPatience) return;
      if (!up) failures.push_back(context + ": \"" + title + "\" never came to the front");
      // The manager stacks the dialog some time after it activates it.
      pump_until([d] { return windows_over(d).empty(); });
      for (const std::string& o : windows_over(d)) failures.push_back(context + ": over \"" + title + "\": " + o);
      for (const std::string& c : cut_labels(d)) failures.push_back(context + ": in \"" + title + "\": " + c);
      if (shot_.insert(title).second) {
        std::string name = "walk-dialog-";
        for (char c : title) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '-';
        screenshot(name, d);
      }
      titles.push_back(title);
      s.pressed = true;
      s.esc = now;
      wxUIActionSimulator sim;
      sim.Char(WXK_ESCAPE);
      return;
    }
    if (now - s.esc > kPatience) {
      failures.push_back(context + ": \"" + title + "\" did not close with Esc");
      d->EndModal(wxID_CANCEL);
    }
  }
  DialogWatch& watch_;
  wxTimer timer_;
  bool busy_ = false;
  std::map<wxDialog*, Seen> seen_;
  std::set<std::string> shot_;
};

// ---------------------------------------------------------------------------
// Menus

struct ItemState {
  bool enabled = false, checked = false;
  std::string label;
};

// Every command item of a menu and its submenus, with what it shows.
void collect(wxMenu* m, std::map<int, ItemState>& out, std::map<int, wxMenu*>* owner = nullptr) {
  for (wxMenuItem* it : m->GetMenuItems()) {
    if (it->IsSeparator()) continue;
    if (wxMenu* sub = it->GetSubMenu()) {
      collect(sub, out, owner);
      continue;
    }
    out[it->GetId()] = {it->IsEnabled(), it->IsCheckable() && it->IsChecked(), plain(it->GetItemLabel())};
    if (owner) (*owner)[it->GetId()] = m;
  }
}

// What the menus must show: the document's own update rule where it has
// one, else the rule the main window routes the command to.
ItemState rule_of(int cmd) {
  qv::CmdUI ui;
  CMyDocument* d = active_doc();
  bool handled = d && d->core->update(cmd, ui);
  if (!handled) {
    ui = qv::CmdUI();
    handled = GetMainFrame()->CommandState(cmd, ui);
  }
  ItemState s;
  s.enabled = handled && ui.enabled;
  s.checked = qv::is_check_command(cmd) && ui.checked;
  if (ui.text) s.label = qv::plain_menu_text(*ui.text);
  return s;
}

// The menu bar's menus as the toolkit updates them when the user opens one.
std::map<int, ItemState> menu_bar_states(std::map<int, wxMenu*>* owner = nullptr) {
  CMainFrame* f = GetMainFrame();
  std::map<int, ItemState> out;
  wxMenuBar* bar = f->GetMenuBar();
  for (size_t i = 0; i < bar->GetMenuCount(); ++i) {
    wxMenu* m = bar->GetMenu(i);
    wxMenuEvent open(wxEVT_MENU_OPEN, 0, m);
    open.SetEventObject(m);
    f->HandleWindowEvent(open);
    collect(m, out, owner);
  }
  return out;
}

void check_against_rules(const std::string& context, const std::map<int, ItemState>& shown) {
  for (const auto& [wx_id, s] : shown) {
    const int cmd = qvapp::command_of(wx_id);
    if (!cmd) {
      ADD_FAILURE() << context << ": menu item \"" << s.label << "\" has an id of no command";
      continue;
    }
    const ItemState want = rule_of(cmd);
    EXPECT_EQ(s.enabled, want.enabled) << context << ": " << s.label << " (" << cmd << ")";
    EXPECT_EQ(s.checked, want.checked) << context << ": " << s.label << " (" << cmd << ")";
    if (!want.label.empty()) {
      EXPECT_EQ(s.label, want.label) << context << ": " << cmd;
    }
  }
}

// Chooses a menu bar item as the toolkit does when it is clicked.
void choose(int cmd) {
  std::map<int, wxMenu*> owner;
  const std::map<int, ItemState> shown = menu_bar_states(&owner);
  const int id = qvapp::wx_id_of(cmd);
  ASSERT_TRUE(owner.count(id)) << cmd;
  ASSERT_TRUE(shown.at(id).enabled) << cmd << " is grey";
  wxMenuItem* it = owner[id]->FindItem(id);
  owner[id]->SendEvent(id, it && it->IsCheckable() ? !it->IsChecked() : -1);
  drain_events();
}

// A right-click menu: opened by `open` (which sends the window the event a
// right click gives), looked at while it is up, closed again, and the item
// `pick` (a command number, 0 for none) activated as a click on it would.
struct PopupSeen {
  bool opened = false;
  std::map<int, ItemState> items;
};

PopupSeen right_click(wxWindow* w, const std::function<void()>& open, int pick) {
  PopupSeen seen;
  using item_fn = void (*)(void*);
  static void* gtk = dlopen("libgtk-3.so.0", RTLD_LAZY | RTLD_NOLOAD);
  static auto popdown = gtk ? reinterpret_cast<item_fn>(dlsym(gtk, "gtk_menu_popdown")) : nullptr;
  static auto activate = gtk ? reinterpret_cast<item_fn>(dlsym(gtk, "gtk_menu_item_activate")) : nullptr;
  auto on_open = [&](wxMenuEvent& e) {
    e.Skip();
    wxMenu* m = e.GetMenu();
    if (!m || seen.opened) return;
    seen.opened = true;
    // Looked at once the menu is up (the toolkit updates it as it shows).
    wxTheApp->CallAfter([m, pick, &seen] {
      collect(m, seen.items);
      wxMenuItem* it = pick ? m->FindItem(qvapp::wx_id_of(pick)) : nullptr;
      screenshot("walk-popup-" + std::to_string(pick), wxRect(wxGetMousePosition() - wxPoint(300, 300), wxSize(700, 700)));
      if (popdown) popdown(m->m_menu);
      if (it && activate) activate(it->GetMenuItem());
    });
  };
  w->Bind(wxEVT_MENU_OPEN, on_open);
  open();
  drain_events();
  w->Unbind(wxEVT_MENU_OPEN, on_open);
  return seen;
}

// ---------------------------------------------------------------------------
// The fixture: the program under openbox with two clips and a user item.

class Walk : public UnderWindowManager {
 protected:
  void SetUp() override {
    UnderWindowManager::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    setenv("HOME", dir().c_str(), 1);
    setenv("XDG_DOCUMENTS_DIR", (dir() + "/docs").c_str(), 1);
    qv::reset_userdata_state();
    watch_.Register();
  }
  void TearDown() override {
    watch_.Unregister();
    theApp().open_dialog_override = nullptr;
    theApp().save_dialog_override = nullptr;
    theApp().save_copy_dialog_override = nullptr;
    UnderWindowManager::TearDown();
  }

  // A fresh document made by File New, then keys.
  void enter(int context) {
    if (CMyDocument* old = active_doc()) {
      old->core->ClearModified();
      theApp().doc_manager->CloseDocument(old, true);
    }
    choose(qv::ID_FILE_NEW);
    ASSERT_TRUE(pump_until([] { return active_window() != nullptr; }));
    switch (context) {
      case 0:  // empty
        break;
      case 1:  // the caret in the numerator of a fraction, after "12"
        key('F', wxMOD_CONTROL);
        type("12");
        break;
      case 2:  // "abcd" with "bcd" selected
        type("abcd");
        for (int i = 0; i < 3; ++i) key(WXK_LEFT, wxMOD_SHIFT);
        break;
      case 3:  // a 3 x 3 matrix (the palette's item), its first cell holding two lines
        active_doc()->core->insert_template(kMatrixGroup, kMatrix3x3);
        type("x\ry");
        break;
    }
    drain_events();
    // Until the clipboard's owner has said what it offers, Paste shows
    // enabled; the menus are compared with their rules once it has.
    auto* board = dynamic_cast<qvapp::WxClipboard*>(&qv::clipboard());
    ASSERT_NE(board, nullptr);
    ASSERT_TRUE(pump_until([board] { return board->settled(); }));
  }
  static const char* name(int context) {
    static const char* const names[] = {"empty", "fraction", "selection", "matrix cell"};
    return names[context];
  }

  DialogWatch watch_;
};

// Commands the walk does not run: they end the program or the document,
// print, reach the network or a voice, or change what the run depends on.
bool left_out(int cmd) {
  switch (cmd) {
    case qv::ID_APP_EXIT: case qv::ID_FILE_CLOSE: case qv::ID_FILE_CLOSE_DOC: case qv::ID_CLOSE_ALL:
    case qv::ID_FILE_NEW: case qv::ID_FILE_PRINT: case qv::ID_FILE_PRINT_PREVIEW: case qv::ID_FILE_PRINT_SETUP:
    case qv::ID_CHECK_UPDATE: case qv::ID_SPEAK: case qv::ID_HOME_PAGE: case qv::ID_SHORTCUT_KEYS:
      return true;
    default:
      return cmd >= qv::ID_FILE_MRU_FILE1 && cmd < qv::ID_FILE_MRU_FILE1 + 4;
  }
}

TEST_F(Walk, EveryMenuItemThroughTheToolkitsEvents) {
  qv::profile().write_int(qv::kAppSection, "Check", 0);
  ASSERT_TRUE(theApp().Start({}));
  ASSERT_TRUE(window_painted());
  drain_events();
  // File dialogs answer Cancel.
  theApp().open_dialog_override = [](std::string&, int&) { return false; };
  theApp().save_dialog_override = [](std::string&, int&) { return false; };
  theApp().save_copy_dialog_override = [](std::string&, int&) { return false; };
  qvapp::CMacroItemDialogBar* clips = qvapp::ClipsWindow();
  ASSERT_NE(clips, nullptr);
  for (const char* t : {"a+b", "x^2"})
    ASSERT_TRUE(clips->grid()->grid().AddClip(
        std::string("\\INFORMATION{\\VERSION(5,7,0)\\TITLE(walk)}\\SETTING{}\\CONTENT{\\B{\\C(") + t + ")}}"));
  qvpal::CUserItemDialogBar* user = qvpal::UserItemBar();
  ASSERT_NE(user, nullptr);
  user->palette()->AddItem({0, 1, 0});
  drain_events();

  EscCloser closer(watch_);
  std::set<int> dialog_seen;  // commands whose dialog has been walked
  for (int context = 0; context < 4; ++context) {
    SCOPED_TRACE(name(context));
    closer.context = name(context);
    enter(context);
    screenshot(std::string("walk-context-") + std::to_string(context));

    // What every item shows is its rule.
    const std::map<int, ItemState> shown = menu_bar_states();
    check_against_rules(name(context), shown);
    auto shows = [&](int cmd) { return shown.at(qvapp::wx_id_of(cmd)); };
    // Some of the rules, as the edit commands' table gives them.
    const bool selection = context == 2, empty = context == 0;
    for (int cmd : {qv::ID_EDIT_CUT, qv::ID_EDIT_COPY, qv::ID_EDIT_DELETE, qv::ID_COPY_AS_PNG, qv::ID_COPY_AS_ASCIIMATH,
                    qv::ID_COPY_AS_SPEECH, qv::ID_COPY_AS_EDMODO, qv::ID_EDIT_MAKE_CLIP})
      EXPECT_EQ(shows(cmd).enabled, selection) << cmd;
    EXPECT_EQ(shows(qv::ID_EDIT_SELECT_ALL).enabled, !empty);
    EXPECT_EQ(shows(qv::ID_EDIT_UNDO).enabled, !empty);
    EXPECT_EQ(shows(qv::ID_SPEAK).label, selection ? "Speak Selection" : "Speak All");
    // Lines between boxes need the caret in a box of lines (a matrix cell).
    EXPECT_EQ(shows(qv::ID_LINE_ABOVE).enabled, context == 3);
    for (int cmd : {qv::ID_COPY_AS_MATHML, qv::ID_COPY_AS_AMS_LATEX, qv::ID_COPY_AS_LATEX, qv::ID_COPY_AS_PLAIN_TEX,
                    qv::ID_COPY_AS_MEDIAWIKI, qv::ID_COPY_AS_GOOGLE_DOCS, qv::ID_COPY_AS_ZOHO,
                    qv::ID_COPY_AS_WOLFRAM, qv::ID_SEE_IN_WOLFRAM}) {
      ASSERT_TRUE(shown.count(qvapp::wx_id_of(cmd))) << cmd << " is not in the Edit menu";
      EXPECT_FALSE(shows(cmd).enabled) << cmd;
    }
    int checked_zooms = 0;
    for (int cmd : {qv::ID_ZOOM_100, qv::ID_ZOOM_150, qv::ID_ZOOM_200, qv::ID_ZOOM_300, qv::ID_ZOOM_400})
      checked_zooms += shows(cmd).checked;
    EXPECT_EQ(checked_zooms, 1);

    // The right-click menus.
    {
      qvapp::ViewWindow* view = active_window();
      const PopupSeen p = right_click(view, [view] {
        wxMouseEvent up(wxEVT_RIGHT_UP);
        up.SetPosition(wxPoint(40, 40));
        up.SetEventObject(view);
        view->GetEventHandler()->ProcessEvent(up);
      }, 0);
      ASSERT_TRUE(p.opened) << "the view's menu";
      check_against_rules(std::string(name(context)) + ", the view's menu", p.items);
    }
    {
      qvapp::ClipGridWindow* grid = clips->grid();
      const qv::GridRect cell = grid->grid().layout().cells.at(0);
      const PopupSeen p = right_click(grid, [grid, cell] {
        wxContextMenuEvent e(wxEVT_CONTEXT_MENU, grid->GetId(),
                             grid->ClientToScreen(wxPoint((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2)));
        e.SetEventObject(grid);
        grid->GetEventHandler()->ProcessEvent(e);
      }, 0);
      ASSERT_TRUE(p.opened) << "a clip card's menu";
      EXPECT_EQ(p.items.size(), 6u);
      for (const auto& [id, s] : p.items) EXPECT_TRUE(s.enabled) << "clip menu: " << s.label;
    }
    {
      qvpal::CUserItemPalette* pal = user->palette();
      const qv::Rect cell = pal->strip().cells().at(0);
      const PopupSeen p = right_click(pal, [pal, cell] {
        wxContextMenuEvent e(wxEVT_CONTEXT_MENU, pal->GetId(),
                             pal->ClientToScreen(wxPoint((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2)));
        e.SetEventObject(pal);
        pal->GetEventHandler()->ProcessEvent(e);
      }, 0);
      ASSERT_TRUE(p.opened) << "a user item's menu";
      ASSERT_EQ(p.items.size(), 1u);
      EXPECT_TRUE(p.items.begin()->second.enabled) << "user item menu: Delete";
    }

    // Every item that may run here runs once, from a menu event; what
    // changed the equation is taken back by Undo, and the next item starts
    // from the context again. The dialogs of the first context are walked
    // there; later contexts walk only those not met before.
    for (const auto& [wx_id, s] : menu_bar_states()) {
      const int cmd = qvapp::command_of(wx_id);
      if (!s.enabled || left_out(cmd)) continue;
      const bool opens_dialog = s.label.size() > 3 && s.label.compare(s.label.size() - 3, 3, "...") == 0;
      if (context > 0 && (!opens_dialog || dialog_seen.count(cmd))) continue;
      SCOPED_TRACE(s.label);
      const std::string before = content_of(active_doc());
      const int undo_before = active_doc()->core->action_mgr.undo_count;
      const size_t dialogs_before = closer.titles.size();
      choose(cmd);
      if (closer.titles.size() > dialogs_before) {
        dialog_seen.insert(cmd);
      }
      // Toggles and zooms go back by a second run.
      const bool toggle = qv::is_check_command(cmd) && active_doc()->core->action_mgr.undo_count == undo_before;
      if (cmd > qv::ID_PALETTE_LIST_100 && cmd <= qv::ID_PALETTE_LIST_100 + 2) choose(qv::ID_PALETTE_LIST_100);
      else if (cmd > qv::ID_PALETTE_WIN_100 && cmd <= qv::ID_PALETTE_WIN_100 + 2) choose(qv::ID_PALETTE_WIN_100);
      else if (toggle) choose(cmd);
      if (active_doc()->core->action_mgr.undo_count > undo_before) {
        choose(qv::ID_EDIT_UNDO);
        EXPECT_EQ(content_of(active_doc()), before) << "Undo after " << s.label;
      }
      enter(context);
    }

    // A representative item of each group: the menu shows its effect, and
    // Undo takes the equation and the menu back.
    std::vector<int> picks;
    if (context == 2) picks = {qv::ID_EDIT_CUT, qv::ID_BOLD, qv::ID_STYLE_FUNCTION, qv::ID_SIZE_6 + 8};
    if (context == 3) picks = {qv::ID_LINE_ABOVE, qv::ID_ALIGN_CENTER};
    for (int cmd : picks) {
      SCOPED_TRACE(cmd);
      const std::string before = content_of(active_doc());
      const ItemState was = menu_bar_states().at(qvapp::wx_id_of(cmd));
      choose(cmd);
      const ItemState now = menu_bar_states().at(qvapp::wx_id_of(cmd));
      EXPECT_NE(content_of(active_doc()), before);
      if (qv::is_check_command(cmd)) {
        EXPECT_TRUE(now.checked);
      }
      if (cmd == qv::ID_EDIT_CUT) {
        EXPECT_FALSE(now.enabled);  // nothing is selected any more
      }
      choose(qv::ID_EDIT_UNDO);
      EXPECT_EQ(content_of(active_doc()), before);
      const ItemState back = menu_bar_states().at(qvapp::wx_id_of(cmd));
      EXPECT_EQ(back.checked, was.checked);
      enter(context);
    }
    // The zoom is no edit: the View menu ticks the new rate, and the rate
    // chosen before comes back by its own item.
    if (context == 1) {
      const ItemState was = menu_bar_states().at(qvapp::wx_id_of(qv::ID_ZOOM_200));
      ASSERT_FALSE(was.checked);
      choose(qv::ID_ZOOM_200);
      EXPECT_TRUE(menu_bar_states().at(qvapp::wx_id_of(qv::ID_ZOOM_200)).checked);
      EXPECT_EQ(active_doc()->core->view_rate, 200);
    }
  }
  for (const std::string& f : closer.failures) ADD_FAILURE() << f;
  std::string all;
  for (const std::string& t : closer.titles) all += t + "; ";
  std::printf("dialogs walked: %s\n", all.c_str());
  EXPECT_GE(closer.titles.size(), 10u);
}

}  // namespace
}  // namespace at
