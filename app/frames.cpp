#include "app/frames.h"
#include "app/app.h"
#include "app/colorbar.h"
#include "app/textpaste.h"
#include "app/docview.h"
#include "app/doctabs.h"
#include "app/filenames.h"
#include "app/flatcombo.h"
#include "app/ids.h"
#include "app/mainbars.h"
#include "app/modaldialogs.h"
#include "app/viewwindow.h"
#include "dialogs/mainboxes.h"
#include "dialogs/sizeinfo.h"
#include "dialogs/tipsdlg.h"
#include "dialogs/wx/wxkit.h"
#include "document/appcore.h"
#include "document/autosave.h"
#include "document/barlayout.h"
#include "document/commands.h"
#include "platform/codepage.h"
#include "platform/fontlibrary.h"

#include <wx/aui/auibook.h>
#include <wx/choice.h>
#include <wx/display.h>
#include <wx/dnd.h>
#include <wx/menu.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/wupdlock.h>

#include <dlfcn.h>

#include <memory>
#include <utility>

namespace {

wxString to_ui(const std::string& narrow) { return wxString::FromUTF8(qv::narrow_to_utf8(narrow)); }

void fill_menu(wxMenu* menu, const std::vector<qv::MenuEntry>& items);

wxMenu* build_menu(const std::vector<qv::MenuEntry>& items) {
  auto* menu = new wxMenu;
  fill_menu(menu, items);
  return menu;
}

void fill_menu(wxMenu* menu, const std::vector<qv::MenuEntry>& items) {
  for (const qv::MenuEntry& e : items) {
    if (e.is_popup()) menu->AppendSubMenu(build_menu(e.items), to_ui(e.text));
    else if (e.id == 0) menu->AppendSeparator();
    else menu->Append(qvapp::wx_id_of(e.id), to_ui(e.text), wxString(),
                      qv::is_check_command(e.id) ? wxITEM_CHECK : wxITEM_NORMAL);
  }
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

wxMenu* BuildMenu(const std::vector<qv::MenuEntry>& items) { return build_menu(items); }

namespace {

// Each dropped file opens through the open handler, after the drop has
// ended (an open may ask questions).
class FrameFileDrop : public wxFileDropTarget {
 public:
  bool OnDropFiles(wxCoord, wxCoord, const wxArrayString& names) override {
    std::vector<std::string> paths;
    for (const wxString& n : names) paths.push_back(qvapp::PathFromWx(n));
    theApp().CallAfter([paths] { theApp().OpenDocumentFiles(paths); });
    return true;
  }
};

}  // namespace

void CMainFrame::AcceptDroppedFiles() {
  if (GetDropTarget()) return;
  SetDropTarget(new FrameFileDrop);
  // The status bar stands beside the window's client area, not in it.
  if (wxStatusBar* bar = GetStatusBar()) bar->SetDropTarget(new FrameFileDrop);
}

CMainFrame::CMainFrame(CQuillvaneApp* app)
    : wxAuiMDIParentFrame(nullptr, wxID_ANY, qv::kProductTitle, wxDefaultPosition, wxDefaultSize,
                          wxDEFAULT_FRAME_STYLE | wxFRAME_NO_WINDOW_MENU),
      app_(app) {
  SetTitle(qv::kProductTitle);
  BuildMenus();
  wxStatusBar* bar = CreateStatusBar(3);
  // The zoom box covers the second pane; the toolkit's boxes need more room
  // than the classic 55 pixels.
  const int widths[3] = {140, 80, 55};
  bar->SetStatusWidths(3, widths);
  // Tall enough for the zoom box's text.
  bar->SetMinHeight(28);
  // The placement of the last run, or the first start's rectangle.
  qv::WindowPlacement p = qv::read_placement();
  {
    // A window last seen on a screen that is gone is brought onto these.
    wxRect all;
    for (unsigned i = 0; i < wxDisplay::GetCount(); ++i) all.Union(wxDisplay(i).GetGeometry());
    qv::clamp_placement(p, all.x, all.y, all.width, all.height);
  }
  normal_rect_ = stored_rect_ = wxRect(p.left, p.top, p.right - p.left, p.bottom - p.top);
  SetSize(normal_rect_);
#ifdef __WXGTK__
  // Shown at once rather than after the window manager has told the frame
  // sizes: the toolkit's deferred first show lays the window out at a few
  // pixels while it realises it, smaller than the menu bar and the boxes can
  // be (GTK criticals at every start). Setting the client size to what it
  // is turns that deferral off; the stored rectangle is asked for again
  // once the window is up (OnMapped).
  SetClientSize(GetClientSize());
#endif
  // A window closed while minimized starts minimized, and restores to
  // maximized when it was maximized before.
  if (p.maximized) Maximize(true);
  if (p.iconic) Iconize(true);
  Bind(wxEVT_CLOSE_WINDOW, &CMainFrame::OnClose, this);
  Bind(wxEVT_MENU, &CMainFrame::OnCommand, this, qvapp::kFirstId, qvapp::kLastId);
  Bind(wxEVT_UPDATE_UI, &CMainFrame::OnUpdateCommand, this, qvapp::kFirstId, qvapp::kLastId);
  Bind(wxEVT_MOVE, &CMainFrame::OnMoveOrSize, this);
  Bind(wxEVT_SIZE, &CMainFrame::OnMoveOrSize, this);
  Bind(wxEVT_ACTIVATE, &CMainFrame::OnActivate, this);
  wxTheApp->Bind(wxEVT_ACTIVATE_APP, &CMainFrame::OnActivateApp, this);
  Bind(wxEVT_SHOW, &CMainFrame::OnMapped, this);
  Bind(wxEVT_ICONIZE, &CMainFrame::OnIconize, this);
  Bind(wxEVT_CHILD_FOCUS, &CMainFrame::OnChildFocus, this);
  qvapp::UseDocumentTabArt(this);
  CreateBars();
  // The autosave timer runs from here until the close handling.
  autosave_timer_.SetOwner(this, qv::kAutosaveTimerId);
  Bind(wxEVT_TIMER, &CMainFrame::OnAutosaveTimer, this, qv::kAutosaveTimerId);
  autosave_timer_.Start(qv::AutosaveTimerMs());
  borders_timer_.Bind(wxEVT_TIMER, &CMainFrame::OnBordersTimer, this);
  tools_timer_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { RestoreLayout(); });
}

void CMainFrame::OnBordersTimer(wxTimerEvent&) {
#ifdef __WXGTK__
  const DecorSize& b = m_decorSize;
  const bool known = b.left != 0 || b.right != 0 || b.top != 0 || b.bottom != 0;
  // Without a window manager (or one that never tells) there are none; a
  // busy manager may tell them seconds late, so the checks go on for at
  // least 20 seconds.
  if (!known && ++borders_checks_ < 400) return;
  borders_timer_.Stop();
  if (known && !IsIconized() && !IsMaximized()) SetSize(placed_size_);
#endif
}

void CMainFrame::OnAutosaveTimer(wxTimerEvent&) {
  std::vector<CQuillvaneDoc*> open;
  if (theApp().doc_manager)
    for (CMyDocument* d : theApp().doc_manager->AllDocuments()) open.push_back(d->core.get());
  AutosaveTick(open);
}

CMainFrame::~CMainFrame() {
  wxTheApp->Unbind(wxEVT_ACTIVATE_APP, &CMainFrame::OnActivateApp, this);
  aui_.UnInit();
}

namespace {
// Room for a value of the Size window ("123.45"), and for the title of a
// floating frame over its content.
constexpr int kSizeValueWidth = 64;
constexpr int kFloatingTitle = 28;

CQuillvaneDoc* active_core() {
  CQuillvaneApp& app = theApp();
  CMyDocument* d = app.doc_manager ? app.doc_manager->ActiveDocument() : nullptr;
  return d ? d->core.get() : nullptr;
}
}  // namespace

void CMainFrame::CreateBars() {
  boxes_ = std::make_unique<qv::MainBoxes>(active_core);
  boxes_->focus_frame = [this] { FocusActiveViewLater(); };
  size_info_ = std::make_unique<qv::SizeInfoPanel>(active_core);
  boxes_->after_update = [this] { size_info_->UpdateSizeInfo(); };
  host_ = std::make_unique<qvapp::WxBarHost>(aui_, this);
  host_->main_outer = [this] {
    // The tool windows' first places are beside the main window: until it
    // is placed, where it is going; a maximized or minimized window leaves
    // them their classic points. Both are the outer rectangle, borders
    // included, whether or not the window manager has told the borders yet:
    // borders told late do not grow the window (OnBordersTimer brings it
    // back to this size). Room added for them here would push the Color
    // window off the bottom of a 1280x1024 screen, back to its classic
    // point over the equation, whenever the manager is slow to tell them.
    if (IsMaximized() || IsIconized()) return wxRect();
    return settled_ ? GetRect() : stored_rect_;
  };
  layout_ = std::make_unique<qv::BarLayout>(*host_);
}

void CMainFrame::MakeBars() {
  boxes_->FillFontList(InstalledFontFamilies(), InstalledFontKinds());
  toolbar_ = new qvapp::MainToolbar(this, *boxes_);
  toolbar_->Bind(wxEVT_AUITOOLBAR_TOOL_DROPDOWN, &CMainFrame::OnOpenDropDown, this);
  aui_.AddPane(toolbar_, wxAuiPaneInfo()
                             .Name(qvapp::pane_name(qv::Bar::EditBar))
                             .Caption("Main Toolbar")
                             .ToolbarPane()
                             .Top()
                             .LeftDockable(false)
                             .RightDockable(false));

  // The zoom box stands over the status bar's second pane.
  zoom_box_ = new qvapp::FlatComboBox(GetStatusBar(), wxDefaultSize, wxCB_READONLY, true);
  zoom_box_->SetFont(wxFont(wxFontInfo(8)));
  zoom_box_->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) {
    boxes_->user_select(qv::kZoomBoxId, zoom_box_->GetSelection());
    UpdateBarsFromActive();
  });
  GetStatusBar()->Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
    PlaceZoomBox();
    e.Skip();
  });

  AddRegisteredBars();
  layout_->ShowDockedBars();
  const qv::BarState& st = qv::bar_state();
  layout_->SetPaletteWindowZoom(st.palette_window_zoom);
  layout_->SetPaletteListZoom(st.palette_list_zoom);
  PlaceZoomBox();
}

void CMainFrame::RestoreLayout() {
  if (layout_restored_) return;
  layout_restored_ = true;
  tools_timer_.Stop();
  FillMenus();
  // One layout pass for the docked bars and the tool windows; the bars are
  // made before the window is held from drawing: a window made in a held
  // one is held with it, and stays held once moved into its floating frame.
  host_->hold_updates();
  // The docking manager takes the window over with the first bars: until
  // then the documents' pane fills it alone, as the frame lays out its one
  // child.
  aui_.SetManagedWindow(this);
  aui_.AddPane(GetClientWindow(), wxAuiPaneInfo().Name("documents").CenterPane());
  MakeBars();
  AddToolWindows();
  wxWindowUpdateLocker draw_once(this);
  aui_.Update();
  // The Clips window's bar gets the stored size, whatever its frame adds.
  {
    wxAuiPaneInfo& clips = aui_.GetPane(qvapp::pane_name(qv::Bar::Clips));
    if (clips.IsOk() && clips.frame) {
      int cw = 0, ch = 0;
      layout_->ClipsCreateSize(cw, ch);
      const wxSize extra = clips.frame->GetSize() - clips.window->GetSize();
      clips.frame->SetSize(wxSize(cw, ch) + extra);
      clips.frame->Layout();
      clips.FloatingSize(clips.frame->GetSize());
    }
  }
  // The layout of the last run, then the group bars, laid out together.
  layout_->RestoreBarLayout();
  layout_->RestoreGroupBarLayout();
  host_->release_updates();
  CallAfter([this] { host_->settle_all(); });
  UpdateBarsFromActive();
  for (std::function<void()>& f : std::exchange(when_laid_out_, {})) CallAfter(std::move(f));
}

wxWindow* CMainFrame::MakeRegisteredBar(qv::Bar bar) {
  const qvapp::BarRegistry& reg = qvapp::bar_registry();
  auto it = reg.bars.find(bar);
  return it == reg.bars.end() || !it->second ? nullptr : it->second(this);
}

void CMainFrame::AddToolWindows() {
  if (wxWindow* w = MakeRegisteredBar(qv::Bar::Clips)) {
    int cw = 0, ch = 0;
    layout_->ClipsCreateSize(cw, ch);
    aui_.AddPane(w, wxAuiPaneInfo()
                        .Name(qvapp::pane_name(qv::Bar::Clips))
                        .Caption("Clips")
                        .Float()
                        .Hide()
                        .Dockable(false)
                        .Resizable()
                        .FloatingSize(cw, ch)
                        .DestroyOnClose(false));
  }
  if (wxWindow* w = MakeRegisteredBar(qv::Bar::Color))
    aui_.AddPane(w, wxAuiPaneInfo()
                        .Name(qvapp::pane_name(qv::Bar::Color))
                        .Caption("Color")
                        .Float()
                        .Hide()
                        .Dockable(false)
                        .FloatingSize(320, 273)
                        .DestroyOnClose(false));

  // The Size window: its unit over the seven values, each beside a picture
  // of what it measures (the picture's tip names it).
  size_view_ = new qvwx::PanelView(this, *size_info_, nullptr);
  // The pictures are drawn on the colour the panel says it has: the panel
  // paints that colour itself, or the theme's own shade shows round them.
  size_view_->SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
  auto* col = new wxBoxSizer(wxVERTICAL);
  col->Add(size_view_->widget(qv::kSizeUnitBoxId), 0, wxALL | wxEXPAND, 3);
  struct Row {
    const char* name;
    int id;
  };
  auto add_row = [&](const Row& r, int picture) {
    auto* line = new wxBoxSizer(wxHORIZONTAL);
    wxWindow* pic = size_view_->widget(picture);
    pic->SetToolTip(r.name);
    line->Add(pic, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    wxWindow* value = size_view_->widget(r.id);
    value->SetMinSize(wxSize(kSizeValueWidth, -1));
    value->SetToolTip(r.name);
    line->Add(value, 1, wxALIGN_CENTER_VERTICAL);
    col->Add(line, 0, wxLEFT | wxRIGHT | wxTOP, 3);
  };
  int picture = qv::kSizeWidthPictureId;
  for (const Row& r : {Row{"Width", qv::kSizeWidthId}, Row{"Height", qv::kSizeHeightId}, Row{"Ascent", qv::kSizeAscentId}})
    add_row(r, picture++);
  col->Add(new wxStaticLine(size_view_), 0, wxEXPAND | wxTOP | wxLEFT | wxRIGHT, 4);
  col->Add(size_view_->label("Margin"), 0, wxTOP | wxLEFT, 3);
  for (const Row& r : {Row{"Top margin", qv::kSizeTopMarginId}, Row{"Left margin", qv::kSizeLeftMarginId},
                       Row{"Right margin", qv::kSizeRightMarginId}, Row{"Bottom margin", qv::kSizeBottomMarginId}})
    add_row(r, picture++);
  col->AddSpacer(3);
  size_view_->SetSizerAndFit(col);
  size_info_->UpdateSizeInfo();
  size_view_->sync();
  aui_.AddPane(size_view_, wxAuiPaneInfo()
                               .Name(qvapp::pane_name(qv::Bar::SizeInfo))
                               .Caption("Size")
                               .Float()
                               .Hide()
                               .Dockable(false)
                               .FloatingSize(size_view_->GetBestSize() + wxSize(8, kFloatingTitle))
                               .DestroyOnClose(false));
}

void CMainFrame::AddRegisteredBars() {
  auto docking = [](qv::DockSide side) {
    wxAuiPaneInfo p;
    p.ToolbarPane().LeftDockable(false).RightDockable(false);
    if (side == qv::DockSide::Bottom) p.Bottom();
    else p.Top();
    return p;
  };
  struct Palette {
    qv::Bar bar;
    const char* title;
    bool fixed;
    int row;
  };
  // Each palette bar docks in a row of its own under the main toolbar, in
  // the order they are docked in: Template, Symbol, the tabbed bar (hidden
  // at start), User Item. The manager takes a pane's size from its window
  // only when it is laid out, so each starts with the size its bar asks for.
  for (const Palette& p : {Palette{qv::Bar::Template, "Template", true, 1}, Palette{qv::Bar::Symbol, "Symbol", true, 2},
                           Palette{qv::Bar::Tab, "Tab", true, 3}, Palette{qv::Bar::UserItem, "UserItem", false, 4}}) {
    wxWindow* w = MakeRegisteredBar(p.bar);
    if (!w) continue;
    const qv::DockSide side = p.bar == qv::Bar::Tab ? qv::DockSide::Top : layout_->CreationSide(p.bar);
    wxAuiPaneInfo info =
        docking(side).Name(qvapp::pane_name(p.bar)).Caption(p.title).Row(p.row).BestSize(w->GetBestSize());
    if (p.fixed) info.Fixed();
    else info.Resizable();
    if (p.bar == qv::Bar::Tab) info.Hide();
    aui_.AddPane(w, info);
  }
}

void CMainFrame::PlaceZoomBox() {
  wxStatusBar* bar = GetStatusBar();
  if (!bar || !zoom_box_) return;
  wxRect r;
  if (!bar->GetFieldRect(1, r) || r.IsEmpty()) r = wxRect(bar->GetSize().x, 0, 1, bar->GetSize().y);
  zoom_box_->SetSize(r);
}

void CMainFrame::OnOpenDropDown(wxAuiToolBarEvent& e) {
  if (e.GetId() != qvapp::wx_id_of(qv::ID_FILE_OPEN) || !e.IsDropDownClicked()) {
    e.Skip();
    return;
  }
  // The recent files, below the Open button.
  wxMenu menu;
  const auto& files = app_->recent_files.files();
  if (files.empty()) menu.Append(qvapp::wx_id_of(qv::ID_FILE_MRU_FILE1), "Recent File")->Enable(false);
  for (size_t i = 0; i < files.size(); ++i)
    menu.Append(qvapp::wx_id_of(qv::ID_FILE_MRU_FILE1 + static_cast<int>(i)),
                qvapp::PathForDisplay(app_->recent_files.menu_text(i)));
  const wxRect r = toolbar_->GetToolRect(e.GetId());
  toolbar_->PopupMenu(&menu, r.GetBottomLeft());
}

void CMainFrame::SyncBars() {
  if (toolbar_) {
    toolbar_->Sync();
    toolbar_->UpdateToolStates([this](int cmd, qv::CmdUI& ui) { return CommandState(cmd, ui); });
  }
  if (zoom_box_) {
    qvapp::SyncItems(zoom_box_, *boxes_, qv::kZoomBoxId, zoom_items_seen_);
  }
  wxStatusBar* bar = GetStatusBar();
  // A paste under way tells how far it is instead.
  const std::string status = qvapp::text_paste_running() ? qvapp::text_paste_status() : boxes_->pane_text();
  const wxString pane = wxString::FromUTF8(qv::narrow_to_utf8(status));
  if (bar && bar->GetStatusText(0) != pane) bar->SetStatusText(pane, 0);
  if (size_view_) size_view_->sync();
}

void CMainFrame::UpdateBarsFromSelection(ceqn_editor& e) {
  boxes_->UpdateBarsFromSelection(e);
  SyncBars();
}

void CMainFrame::UpdateBarsFromActive() {
  // The Color window shows the table of the document now active.
  qvapp::ColorWindowFollowActive();
  if (CQuillvaneDoc* d = active_core()) {
    boxes_->UpdateBarsFromSelection(*d);
  } else {
    size_info_->UpdateSizeInfo();
  }
  SyncBars();
}

void CMainFrame::SetZoomCombo(int percent) {
  boxes_->SetZoomCombo(percent);
  SyncBars();
}

void CMainFrame::OpenGroupBar(int row, int x, int y) {
  layout_->OpenGroupBar(row, x, y);
  aui_.Update();
}

void CMainFrame::FocusActiveViewLater() {
  CallAfter([this] {
    // A window that floats on this one and keeps it disabled (Print
    // Preview) keeps the keyboard; a minimized window takes none (the
    // toolkit would bring it back to give it).
    if (!IsEnabled() || IsIconized()) return;
    // The toolkit brings a window that is not active to the front to give
    // a control of it the focus, and takes the keyboard for it. When the
    // user went to another program's window in the meantime (the call runs
    // late on a busy machine), that would take the keyboard from there, and
    // two copies of the program would take it from each other in turn, each
    // at its next activation. The view gets the focus when this window is
    // activated again.
    if (!IsActive() && KeyboardInAnotherProgram()) return;
    CMyDocument* d = app_->doc_manager ? app_->doc_manager->ActiveDocument() : nullptr;
    auto* v = d ? dynamic_cast<CMyView*>(d->GetFirstView()) : nullptr;
    if (v && v->window && wxWindow::FindFocus() != v->window) v->window->SetFocus();
  });
}

void CMainFrame::OnMapped(wxShowEvent& e) {
  e.Skip();
  if (!e.IsShown() || placed_) return;
  placed_ = true;
  CallAfter([this] {
    // A window started minimized stays so: its floating windows, shown now,
    // would bring it back (the window manager restores a window whose
    // transient windows appear). It is placed, and they come, when the user
    // restores it.
    if (IsIconized()) place_when_restored_ = true;
    else PlaceAsStored();
  });
}

void CMainFrame::PlaceAsStored() {
  // A window manager places a new window by its own rules and honours a
  // position only for a window it already manages, so the stored rectangle
  // is asked for again once the window is up. The toolkit believes the
  // window is where it asked it to be, so the move goes to the window
  // system directly.
  const wxRect want = stored_rect_;
  // Moves and sizes are the user's from here on.
  tracking_ = true;
  // The bars and the floating windows come just after the main window's
  // first drawing, so that the equation is up without waiting for them
  // (and a floating frame shown before its owner stays under it where no
  // window manager restacks); should no view draw for another reason, they
  // come anyway.
  tools_timer_.StartOnce(1000);
  if (!IsMaximized()) {
    SetSize(want.GetSize());
    if (!move_toplevel(this, want.x, want.y)) SetPosition(want.GetPosition());
#ifdef __WXGTK__
    // The size includes the borders, which the window manager tells some
    // time after it has framed the window; until then the toolkit takes
    // them as none, and adds them to the window when they come: the
    // window would grow by its borders at every start.
    const DecorSize& b = m_decorSize;
    if (b.left == 0 && b.right == 0 && b.top == 0 && b.bottom == 0) {
      placed_size_ = want.GetSize();
      borders_checks_ = 0;
      borders_timer_.Start(50);
    }
#endif
  }
  settled_ = true;
}

void CMainFrame::OnIconize(wxIconizeEvent& e) {
  e.Skip();
  if (e.IsIconized()) {
    // Taken as the window goes, before the window system moves the floating
    // frames with it; kept from the first minimizing on.
    if (!shown_layout_ && layout_restored_ && host_) shown_layout_ = std::make_unique<qv::BarSnapshot>(*host_);
    if (!was_maximized_) was_maximized_ = IsMaximized();
    return;
  }
  shown_layout_.reset();
  was_maximized_ = false;
  if (place_when_restored_) {
    place_when_restored_ = false;
    CallAfter([this] { PlaceAsStored(); });
  }
}

void CMainFrame::ViewDrawn() {
  if (layout_restored_) return;
  CallAfter([this] {
    // After the close that a start switch may have asked for at the same
    // drawing, nothing is made.
    if (app_->main_frame == this && !IsBeingDeleted()) RestoreLayout();
  });
}

void CMainFrame::WhenLaidOut(std::function<void()> f) {
  if (layout_restored_) CallAfter(std::move(f));
  else when_laid_out_.push_back(std::move(f));
}

void CMainFrame::OnActivate(wxActivateEvent& e) {
  if (e.GetActive()) FocusActiveViewLater();
  e.Skip();
}

void CMainFrame::OnActivateApp(wxActivateEvent& e) {
  if (!e.GetActive()) ProgramSuspended();
  e.Skip();
}

void CMainFrame::ProgramSuspended() {
  // The group popups float above every window on the screen: when the
  // keyboard goes to another program they close rather than cover it.
  ReleasePaletteButtons(kReleaseEveryPalette);
  // The view worked in stops being active.
  if (CMyDocument* d = app_->doc_manager ? app_->doc_manager->ActiveDocument() : nullptr)
    if (auto* v = dynamic_cast<CMyView*>(d->GetFirstView())) v->Suspended();
}

void CMainFrame::OnChildFocus(wxChildFocusEvent& e) {
  // The document tabs take the keyboard when a tab appears or is clicked;
  // typing belongs to the equation of the tab.
  if (dynamic_cast<wxAuiTabCtrl*>(e.GetWindow())) FocusActiveViewLater();
  e.Skip();
}

void CMainFrame::HoldDocumentTabs() {
  if (tabs_held_++ == 0) Freeze();
}

void CMainFrame::ReleaseDocumentTabs() {
  if (tabs_held_ == 0 || --tabs_held_ > 0) return;
  // The notebook lays its strip and its pages out as it thaws.
  Thaw();
  ShowActiveTabWhenDrawn();
}

void CMainFrame::HoldDocumentTabsForNow() {
  if (held_for_now_) return;
  held_for_now_ = true;
  HoldDocumentTabs();
  CallAfter([this] {
    held_for_now_ = false;
    ReleaseDocumentTabs();
  });
}

void CMainFrame::ShowActiveTabWhenDrawn() {
  wxAuiMDIClientWindow* tabs = GetClientWindow();
  const int shown = tabs ? tabs->GetSelection() : wxNOT_FOUND;
  wxAuiTabCtrl* strip = nullptr;
  int index = 0;
  if (shown == wxNOT_FOUND || !tabs->FindTab(tabs->GetPage(static_cast<size_t>(shown)), &strip, &index) || !strip)
    return;
  if (strip_watched_ == strip) return;
  if (strip_watched_) strip_watched_->Unbind(wxEVT_PAINT, &CMainFrame::OnStripDrawn, this);
  strip_watched_ = strip;
  strip->Bind(wxEVT_PAINT, &CMainFrame::OnStripDrawn, this);
  strip->Refresh();
}

void CMainFrame::OnStripDrawn(wxPaintEvent& e) {
  e.Skip();
  if (strip_watched_) strip_watched_->Unbind(wxEVT_PAINT, &CMainFrame::OnStripDrawn, this);
  strip_watched_ = nullptr;
  // Once the drawing is over; a hold taken meanwhile waits for its own end.
  CallAfter([this] {
    wxAuiMDIClientWindow* tabs = GetClientWindow();
    const int shown = tabs && tabs_held_ == 0 ? tabs->GetSelection() : wxNOT_FOUND;
    wxAuiTabCtrl* strip = nullptr;
    int index = 0;
    if (shown != wxNOT_FOUND && tabs->FindTab(tabs->GetPage(static_cast<size_t>(shown)), &strip, &index))
      qvapp::ShowTabInStrip(strip, index);
  });
}

void CMainFrame::BuildMenus() {
  // The menus' titles now, their items (and with them their keys) once the
  // window has drawn its first equation: nobody can open a menu sooner.
  auto* bar = new wxMenuBar;
  for (const qv::MenuEntry& e : qv::main_menu()) bar->Append(new wxMenu, to_ui(e.text));
  SetMenuBar(bar);
}

void CMainFrame::FillMenus() {
  if (menus_filled_) return;
  menus_filled_ = true;
  wxMenuBar* bar = GetMenuBar();
  const std::vector<qv::MenuEntry>& entries = qv::main_menu();
  for (size_t i = 0; i < entries.size() && i < bar->GetMenuCount(); ++i) {
    wxMenu* menu = bar->GetMenu(i);
    fill_menu(menu, entries[i].items);
    if (entries[i].text == "&File") file_menu_ = menu;
  }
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
    // File names are the file system's bytes, shown as UTF-8 text.
    file_menu_->Insert(static_cast<size_t>(recent_pos_ + i), qvapp::wx_id_of(qv::ID_FILE_MRU_FILE1 + i),
                       qvapp::PathForDisplay(app_->recent_files.menu_text(static_cast<size_t>(i))));
  }
}

qv::WindowPlacement CMainFrame::CurrentPlacement() const {
  qv::WindowPlacement p;
  p.left = normal_rect_.x;
  p.top = normal_rect_.y;
  p.right = normal_rect_.x + normal_rect_.width;
  p.bottom = normal_rect_.y + normal_rect_.height;
  p.iconic = IsIconized();
  // A minimized window that was maximized restores to maximized.
  p.maximized = IsMaximized() || (p.iconic && was_maximized_);
  return p;
}

void CMainFrame::OnMoveOrSize(wxEvent& e) {
  // Sizes and places the window passes through while it appears are not the
  // user's; the normal rectangle follows the window once it is placed.
  if (tracking_ && !IsIconized() && !IsMaximized() && IsShown()) normal_rect_ = GetRect();
  e.Skip();
}

void CMainFrame::OnClose(wxCloseEvent& e) {
  // The dialogs that run now end first (their windows are this window's
  // children, made on their callers' stacks); the close comes again after.
  const bool force = !e.CanVeto();
  if (qvapp::EndModalDialogs([this, force] { Close(force); })) {
    if (e.CanVeto()) e.Veto();
    return;
  }
  autosave_timer_.Stop();
  // The placement is written first, also when the close is then cancelled.
  qv::write_placement(CurrentPlacement());
  // A window closed before it was shown, or before its floating windows
  // came, has not shown the stored layout: what is stored stays. A
  // minimized window writes what its bars showed before it went.
  std::unique_ptr<qv::BarLayout> shown;
  if (IsIconized() && shown_layout_) shown = std::make_unique<qv::BarLayout>(*shown_layout_);
  qv::BarLayout* save = IsIconized() ? shown.get() : layout_restored_ ? layout_.get() : nullptr;
  if (save) {
    save->SaveToolWindowLayout();
    save->SaveDockedBarLayout();
    save->SaveGroupBarLayout();
  }
  if (e.CanVeto()) {
    for (CMyDocument* d : app_->doc_manager->AllDocuments()) {
      if (!d->OnSaveModified()) {
        e.Veto();
        // The window stays: so does its autosave.
        autosave_timer_.Start(qv::AutosaveTimerMs());
        return;
      }
    }
  }
  for (CMyDocument* d : app_->doc_manager->AllDocuments()) d->core->ClearModified();
  // Gone from the screen at once: the documents' windows closing one by
  // one would have the rest redrawn after each.
  Hide();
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
  if (layout_->update(cmd, ui)) {
    if (ui.enabled) layout_->run(cmd);
    aui_.Update();
  } else if (cmd == qv::ID_TIP_OF_DAY) {
    qv::dlg::ShowTipOfTheDay();
  } else if (cmd == qv::ID_VIEW_STATUS_BAR) {
    GetStatusBar()->Show(!GetStatusBar()->IsShown());
    SendSizeEvent();
  } else if (app_->update(cmd, ui) && ui.enabled) {
    app_->run(cmd);
  }
  UpdateBarsFromActive();
}

bool CMainFrame::CommandState(int cmd, qv::CmdUI& ui) {
  bool handled = cmd && layout_ && layout_->update(cmd, ui);
  if (cmd == qv::ID_TIP_OF_DAY) handled = true;
  if (cmd == qv::ID_VIEW_STATUS_BAR) {
    handled = true;
    ui.checked = GetStatusBar() && GetStatusBar()->IsShown();
  }
  if (!handled && (!cmd || !app_->update(cmd, ui))) {
    ui.enabled = false;
    return false;
  }
  return true;
}

void CMainFrame::OnUpdateCommand(wxUpdateUIEvent& e) {
  const int cmd = qvapp::command_of(e.GetId());
  qv::CmdUI ui;
  if (!CommandState(cmd, ui)) {
    e.Enable(false);
    return;
  }
  e.Enable(ui.enabled);
  if (qv::is_check_command(cmd)) e.Check(ui.checked);
  if (ui.text) e.SetText(to_ui(*ui.text));
}

CChildFrame::CChildFrame(wxDocument* doc, wxView* view, wxAuiMDIParentFrame* parent, const wxString& title) {
  // Made here rather than by the base's constructor, so that the window's
  // realisation during its creation already reaches this class.
  Create(doc, view, parent, wxID_ANY, title);
  // The tabs hide the page of every document but the one shown: a hidden
  // view lets its pictures go.
  Bind(wxEVT_SHOW, [this](wxShowEvent& e) {
    e.Skip();
    if (e.IsShown()) return;
    if (auto* v = dynamic_cast<CMyView*>(GetView()))
      if (v->window) v->window->Hidden();
  });
}
