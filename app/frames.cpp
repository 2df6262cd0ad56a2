#include "app/frames.h"
#include "app/app.h"
#include "app/docview.h"
#include "app/ids.h"
#include "app/viewwindow.h"
#include "document/appcore.h"
#include "document/commands.h"
#include "platform/codepage.h"

#include <wx/aui/auibook.h>
#include <wx/menu.h>
#include <wx/statusbr.h>

#include <dlfcn.h>

namespace {

wxString to_ui(const std::string& narrow) { return wxString::FromUTF8(qv::narrow_to_utf8(narrow)); }

wxMenu* build_menu(const std::vector<qv::MenuEntry>& items) {
  auto* menu = new wxMenu;
  for (const qv::MenuEntry& e : items) {
    if (e.is_popup()) menu->AppendSubMenu(build_menu(e.items), to_ui(e.text));
    else if (e.id == 0) menu->AppendSeparator();
    else menu->Append(qvapp::wx_id_of(e.id), to_ui(e.text), wxString(),
                      qv::is_check_command(e.id) ? wxITEM_CHECK : wxITEM_NORMAL);
  }
  return menu;
}

// Moves a top-level window's outer top-left corner to (x, y) through the
// toolkit library underneath (found at run time, as the program links only
// the portable toolkit); false when that library is not there.
bool move_toplevel(wxTopLevelWindow* w, int x, int y) {
  using move_fn = void (*)(void*, int, int);
  static const move_fn move = [] {
    void* gtk = dlopen("libgtk-3.so.0", RTLD_LAZY | RTLD_NOLOAD);
    return gtk ? reinterpret_cast<move_fn>(dlsym(gtk, "gtk_window_move")) : nullptr;
  }();
  if (!move || !w->GetHandle()) return false;
  move(w->GetHandle(), x, y);
  return true;
}

}  // namespace

CMainFrame::CMainFrame(CQuillvaneApp* app)
    : wxAuiMDIParentFrame(nullptr, wxID_ANY, qv::kProductTitle, wxDefaultPosition, wxDefaultSize,
                          wxDEFAULT_FRAME_STYLE | wxFRAME_NO_WINDOW_MENU),
      app_(app) {
  SetTitle(qv::kProductTitle);
  BuildMenus();
  wxStatusBar* bar = CreateStatusBar(3);
  const int widths[3] = {100, 55, 55};
  bar->SetStatusWidths(3, widths);
  // The placement of the last run, or the first start's rectangle.
  const qv::WindowPlacement p = qv::read_placement();
  normal_rect_ = stored_rect_ = wxRect(p.left, p.top, p.right - p.left, p.bottom - p.top);
  SetSize(normal_rect_);
  if (p.iconic) Iconize(true);
  else if (p.maximized) Maximize(true);
  Bind(wxEVT_CLOSE_WINDOW, &CMainFrame::OnClose, this);
  Bind(wxEVT_MENU, &CMainFrame::OnCommand, this, qvapp::kFirstId, qvapp::kLastId);
  Bind(wxEVT_UPDATE_UI, &CMainFrame::OnUpdateCommand, this, qvapp::kFirstId, qvapp::kLastId);
  Bind(wxEVT_MOVE, &CMainFrame::OnMoveOrSize, this);
  Bind(wxEVT_SIZE, &CMainFrame::OnMoveOrSize, this);
  Bind(wxEVT_ACTIVATE, &CMainFrame::OnActivate, this);
  Bind(wxEVT_SHOW, &CMainFrame::OnMapped, this);
  Bind(wxEVT_CHILD_FOCUS, &CMainFrame::OnChildFocus, this);
}

void CMainFrame::FocusActiveViewLater() {
  CallAfter([this] {
    CMyDocument* d = app_->doc_manager ? app_->doc_manager->ActiveDocument() : nullptr;
    auto* v = d ? dynamic_cast<CMyView*>(d->GetFirstView()) : nullptr;
    if (v && v->window && wxWindow::FindFocus() != v->window) v->window->SetFocus();
  });
}

void CMainFrame::OnMapped(wxShowEvent& e) {
  e.Skip();
  if (!e.IsShown() || placed_) return;
  placed_ = true;
  // A window manager places a new window by its own rules and honours a
  // position only for a window it already manages, so the stored rectangle
  // is asked for again once the window is up. The toolkit believes the
  // window is where it asked it to be, so the move goes to the window
  // system directly.
  const wxRect want = stored_rect_;
  CallAfter([this, want] {
    tracking_ = true;
    if (IsIconized() || IsMaximized()) return;
    SetSize(want.GetSize());
    if (!move_toplevel(this, want.x, want.y)) SetPosition(want.GetPosition());
  });
}

void CMainFrame::OnActivate(wxActivateEvent& e) {
  if (e.GetActive()) FocusActiveViewLater();
  e.Skip();
}

void CMainFrame::OnChildFocus(wxChildFocusEvent& e) {
  // The document tabs take the keyboard when a tab appears or is clicked;
  // typing belongs to the equation of the tab.
  if (dynamic_cast<wxAuiTabCtrl*>(e.GetWindow())) FocusActiveViewLater();
  e.Skip();
}

void CMainFrame::BuildMenus() {
  auto* bar = new wxMenuBar;
  for (const qv::MenuEntry& e : qv::main_menu()) {
    wxMenu* menu = build_menu(e.items);
    if (e.text == "&File") file_menu_ = menu;
    bar->Append(menu, to_ui(e.text));
  }
  SetMenuBar(bar);
  UpdateRecentFiles();
}

void CMainFrame::UpdateRecentFiles() {
  if (!file_menu_) return;
  const int first = qvapp::wx_id_of(qv::ID_FILE_MRU_FILE1);
  if (recent_pos_ < 0) {
    // The placeholder entry marks the place.
    size_t pos = 0;
    if (file_menu_->FindChildItem(first, &pos)) {
      recent_pos_ = static_cast<int>(pos);
      file_menu_->Delete(first);
    } else {
      recent_pos_ = static_cast<int>(file_menu_->GetMenuItemCount());
    }
    recent_count_ = 0;
  }
  for (int i = 0; i < recent_count_; ++i) file_menu_->Delete(qvapp::wx_id_of(qv::ID_FILE_MRU_FILE1 + i));
  const auto& files = app_->recent_files.files();
  recent_count_ = static_cast<int>(files.size());
  if (recent_count_ == 0) {
    // An empty list shows the greyed placeholder.
    file_menu_->Insert(static_cast<size_t>(recent_pos_), first, "Recent File");
    recent_count_ = 1;
    return;
  }
  for (int i = 0; i < recent_count_; ++i) {
    // File names are the file system's bytes; shown as they are.
    std::string text = app_->recent_files.menu_text(static_cast<size_t>(i));
    file_menu_->Insert(static_cast<size_t>(recent_pos_ + i), qvapp::wx_id_of(qv::ID_FILE_MRU_FILE1 + i),
                       wxString::FromUTF8(text));
  }
}

qv::WindowPlacement CMainFrame::CurrentPlacement() const {
  qv::WindowPlacement p;
  p.left = normal_rect_.x;
  p.top = normal_rect_.y;
  p.right = normal_rect_.x + normal_rect_.width;
  p.bottom = normal_rect_.y + normal_rect_.height;
  p.iconic = IsIconized();
  p.maximized = IsMaximized();
  return p;
}

void CMainFrame::OnMoveOrSize(wxEvent& e) {
  // Sizes and places the window passes through while it appears are not the
  // user's; the normal rectangle follows the window once it is placed.
  if (tracking_ && !IsIconized() && !IsMaximized() && IsShown()) normal_rect_ = GetRect();
  e.Skip();
}

void CMainFrame::OnClose(wxCloseEvent& e) {
  // The placement is written first, also when the close is then cancelled.
  qv::write_placement(CurrentPlacement());
  if (e.CanVeto()) {
    for (CMyDocument* d : app_->doc_manager->AllDocuments()) {
      if (!d->OnSaveModified()) {
        e.Veto();
        return;
      }
    }
  }
  for (CMyDocument* d : app_->doc_manager->AllDocuments()) d->core->ClearModified();
  app_->doc_manager->Clear(true);
  app_->main_frame = nullptr;
  Destroy();
}

void CMainFrame::OnCommand(wxCommandEvent& e) {
  const int cmd = qvapp::command_of(e.GetId());
  if (!cmd) {
    e.Skip();
    return;
  }
  qv::CmdUI ui;
  if (app_->update(cmd, ui) && ui.enabled) app_->run(cmd);
}

void CMainFrame::OnUpdateCommand(wxUpdateUIEvent& e) {
  const int cmd = qvapp::command_of(e.GetId());
  qv::CmdUI ui;
  if (!cmd || !app_->update(cmd, ui)) {
    e.Enable(false);
    return;
  }
  e.Enable(ui.enabled);
  if (qv::is_check_command(cmd)) e.Check(ui.checked);
  if (ui.text) e.SetText(to_ui(*ui.text));
}

CChildFrame::CChildFrame(wxDocument* doc, wxView* view, wxAuiMDIParentFrame* parent, const wxString& title)
    : wxDocChildFrameAny<wxAuiMDIChildFrame, wxAuiMDIParentFrame>(doc, view, parent, wxID_ANY, title) {}
