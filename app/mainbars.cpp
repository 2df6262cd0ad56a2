#include "app/mainbars.h"
#include "app/flatcombo.h"
#include "app/ids.h"
#include "app/keys.h"
#include "dialogs/wx/wxkit.h"
#include "document/commands.h"

#include <wx/app.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/dcmemory.h>
#include <wx/display.h>
#include <wx/graphics.h>
#include <wx/settings.h>

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace qvapp {

namespace {

// The Clips window's least content size, before the frame is added.
constexpr int kClipsContent = 165;
constexpr int kButtonSide = 16;

// A box's edit takes Ctrl+. and Ctrl+; for itself (the toolkit opens its
// emoji chooser) before the window's menus see them. Where the window has a
// key of that name (Ctrl+. grows the size), the window's command runs
// instead, as from anywhere else in the window; answers whether it did.
bool run_window_key(wxWindow* from, const wxKeyEvent& e) {
  const int k = e.GetKeyCode();
  if (!e.ControlDown() || e.AltDown() || e.ShiftDown() || (k != '.' && k != ';')) return false;
  const int cmd = qv::find_accelerator(virtual_key(e), key_snapshot(e, false));
  wxWindow* top = wxGetTopLevelParent(from);
  if (!cmd || !top) return false;
  wxCommandEvent menu(wxEVT_MENU, wx_id_of(cmd));
  menu.SetEventObject(from);
  top->ProcessWindowEvent(menu);
  return true;
}

const char* const kBarNames[qv::kBarCount] = {"Tab",      "Clips",  "Size",     "Color",
                                              "Template", "Symbol", "UserItem", "Main Toolbar"};

wxBitmap letter_bitmap(const wxString& text) {
  wxBitmap bmp(kButtonSide, kButtonSide);
  wxMemoryDC dc(bmp);
  dc.SetBackground(*wxWHITE_BRUSH);
  dc.Clear();
  dc.SetFont(wxFont(wxFontInfo(8).Bold()));
  dc.SetTextForeground(*wxBLACK);
  const wxSize ext = dc.GetTextExtent(text);
  dc.DrawText(text, (kButtonSide - ext.x) / 2, (kButtonSide - ext.y) / 2);
  dc.SelectObject(wxNullBitmap);
  return bmp;
}

// The pictures of the file and history buttons, drawn as the desktop's
// symbolic icons are (one dark line colour on a clear ground). Drawn here
// rather than taken from the icon theme: the theme's first look-up reads
// its whole index, a tenth of the start.
enum class Picture { Open, Save, Undo, Redo, Refresh };

wxBitmap drawn_bitmap(Picture picture) {
  wxImage image(kButtonSide, kButtonSide);
  image.InitAlpha();
  std::fill_n(image.GetAlpha(), kButtonSide * kButtonSide, 0);
  {
    std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(image));
    if (!gc) return letter_bitmap("?");
    gc->SetAntialiasMode(wxANTIALIAS_DEFAULT);
    const wxColour ink(46, 52, 54);
    gc->SetPen(gc->CreatePen(wxGraphicsPenInfo(ink, 1.5).Join(wxJOIN_ROUND).Cap(wxCAP_ROUND)));
    gc->SetBrush(*wxTRANSPARENT_BRUSH);
    auto path_through = [&](std::initializer_list<wxPoint2DDouble> points, bool closed = false) {
      wxGraphicsPath path = gc->CreatePath();
      for (const wxPoint2DDouble& p : points) {
        if (&p == points.begin()) path.MoveToPoint(p);
        else path.AddLineToPoint(p);
      }
      if (closed) path.CloseSubpath();
      return path;
    };
    auto arrow_head = [&](double tip_x, double tip_y, double dx, double dy) {
      // A filled head pointing along (dx, dy) from the tip back.
      gc->SetBrush(wxBrush(ink));
      gc->FillPath(path_through({{tip_x, tip_y},
                                 {tip_x - 4 * dx - 3 * dy, tip_y - 4 * dy + 3 * dx},
                                 {tip_x - 4 * dx + 3 * dy, tip_y - 4 * dy - 3 * dx}},
                                true));
      gc->SetBrush(*wxTRANSPARENT_BRUSH);
    };
    switch (picture) {
      case Picture::Open: {
        gc->StrokePath(path_through({{1.75, 13.25}, {1.75, 3.25}, {5.75, 3.25}, {7.25, 4.75}, {12.75, 4.75}, {12.75, 7.25}}));
        gc->SetBrush(wxBrush(wxColour(ink.Red(), ink.Green(), ink.Blue(), 70)));
        gc->DrawPath(path_through({{1.75, 13.25}, {4.25, 7.25}, {15.0, 7.25}, {12.5, 13.25}}, true));
        break;
      }
      case Picture::Save: {
        gc->StrokePath(path_through({{2.25, 2.25}, {11.5, 2.25}, {13.75, 4.5}, {13.75, 13.75}, {2.25, 13.75}}, true));
        gc->SetBrush(wxBrush(ink));
        gc->DrawRectangle(5.0, 2.25, 5.5, 3.5);   // the shutter
        gc->SetBrush(*wxTRANSPARENT_BRUSH);
        gc->DrawRectangle(4.75, 8.75, 6.5, 5.0);  // the label
        break;
      }
      case Picture::Undo:
      case Picture::Redo: {
        // Drawn for undo; redo is its mirror.
        if (picture == Picture::Redo) gc->ConcatTransform(gc->CreateMatrix(-1, 0, 0, 1, kButtonSide, 0));
        wxGraphicsPath line = gc->CreatePath();
        line.MoveToPoint(13.0, 13.0);
        line.AddCurveToPoint(13.0, 8.0, 10.0, 5.5, 6.0, 5.5);
        line.AddLineToPoint(5.0, 5.5);
        gc->StrokePath(line);
        arrow_head(1.5, 5.5, -1.0, 0.0);
        break;
      }
      case Picture::Refresh: {
        constexpr double kPi = 3.14159265358979323846;
        // Clockwise from just right of the top round to just left of it.
        const double start = -kPi / 2 + 0.6, end = 3 * kPi / 2 - 0.9;
        wxGraphicsPath ring = gc->CreatePath();
        ring.AddArc(8.0, 8.5, 5.25, start, end, true);
        gc->StrokePath(ring);
        // The head at the ring's end, pointing along it.
        const double tx = 8.0 + 5.25 * std::cos(end), ty = 8.5 + 5.25 * std::sin(end);
        arrow_head(tx + 2.0 * -std::sin(end), ty + 2.0 * std::cos(end), -std::sin(end), std::cos(end));
        break;
      }
    }
  }
  return wxBitmap(image);
}

}  // namespace

BarRegistry& bar_registry() {
  static BarRegistry r;
  return r;
}

std::string pane_name(qv::Bar bar) { return kBarNames[static_cast<int>(bar)]; }
std::string group_pane_name(int row) {
  return std::string("group:") + qv::group_bar_table()[static_cast<size_t>(row)].key;
}

wxAuiPaneInfo* WxBarHost::pane(const std::string& name) const {
  wxAuiPaneInfo& p = mgr_.GetPane(wxString::FromUTF8(name));
  return p.IsOk() ? &p : nullptr;
}

bool WxBarHost::exists(qv::Bar bar) const { return pane(pane_name(bar)) != nullptr; }

namespace {

// Where the window system has a shown top-level window's outer top-left
// corner, its borders included, asked through the toolkit library
// underneath (found at run time, as the program links only the portable
// toolkit). False, and `at` left as it is, for a window that is not on the
// screen or without that library.
bool shown_corner(const wxWindow* w, wxPoint& at) {
  struct Rectangle {
    int x, y, width, height;
  };
  struct Calls {
    void* (*window_of)(void*) = nullptr;
    int (*viewable)(void*) = nullptr;
    void (*extents)(void*, Rectangle*) = nullptr;
  };
  static const Calls calls = [] {
    Calls c;
    void* gtk = dlopen("libgtk-3.so.0", RTLD_LAZY | RTLD_NOLOAD);
    void* gdk = dlopen("libgdk-3.so.0", RTLD_LAZY | RTLD_NOLOAD);
    if (!gtk || !gdk) return c;
    c.window_of = reinterpret_cast<void* (*)(void*)>(dlsym(gtk, "gtk_widget_get_window"));
    c.viewable = reinterpret_cast<int (*)(void*)>(dlsym(gdk, "gdk_window_is_viewable"));
    c.extents = reinterpret_cast<void (*)(void*, Rectangle*)>(dlsym(gdk, "gdk_window_get_frame_extents"));
    return c;
  }();
  if (!calls.window_of || !calls.viewable || !calls.extents || !w || !w->IsShown() || !w->GetHandle()) return false;
  void* window = calls.window_of(w->GetHandle());
  if (!window || !calls.viewable(window)) return false;
  Rectangle r{};
  calls.extents(window, &r);
  at = wxPoint(r.x, r.y);
  return true;
}

}  // namespace

namespace {
qv::BarRect screen_rect(const wxWindow* w) {
  if (!w) return {};
  const wxRect r = w->GetScreenRect();
  return {r.x, r.y, r.width, r.height};
}
}  // namespace

qv::BarRect WxBarHost::window_rect(qv::Bar bar) const {
  const wxAuiPaneInfo* p = pane(pane_name(bar));
  return p ? rect_of(*p) : qv::BarRect{};
}

bool WxBarHost::visible(qv::Bar bar) const {
  const wxAuiPaneInfo* p = pane(pane_name(bar));
  return p && p->IsShown();
}

bool WxBarHost::floating(qv::Bar bar) const {
  const wxAuiPaneInfo* p = pane(pane_name(bar));
  return p && p->IsFloating();
}

qv::DockSide WxBarHost::dock_side(qv::Bar bar) const {
  const wxAuiPaneInfo* p = pane(pane_name(bar));
  if (!p || p->IsFloating()) return qv::DockSide::Float;
  return p->dock_direction == wxAUI_DOCK_BOTTOM ? qv::DockSide::Bottom : qv::DockSide::Top;
}

void WxBarHost::update() {
  if (held_) pending_ = true;
  else mgr_.Update();
}

void WxBarHost::hold_updates() { held_ = true; }

void WxBarHost::release_updates() {
  if (!held_) return;
  held_ = false;
  if (pending_) mgr_.Update();
  pending_ = false;
  settle_all();
}

void WxBarHost::float_pane(wxAuiPaneInfo& p, int x, int y) {
  p.Float().FloatingPosition(x, y);
  update();
  if (!held_) settle(p);
}

void WxBarHost::settle(wxAuiPaneInfo& p) {
  // The layout counts on one offset between a floating frame and the bar
  // in it; frames of toolbar panes hold their bar further in (behind a
  // gripper), so the frame is placed where that offset puts the bar.
  if (!p.IsFloating() || !p.frame || !p.window) return;
  watch_size(p);
  int dx = 0, dy = 0;
  float_offset(dx, dy);
  wxPoint want = p.floating_pos + wxPoint(dx, dy) - pane_offset(p);
  // The frame stands whole on its screen. A window manager pulls a window
  // that runs past the screen's edge back in, but not every time (it
  // depends on when it learns the window's final size): the place stored
  // at the close then differed from one run to the next, and the window
  // crept by its overhang.
  int index = wxDisplay::GetFromWindow(p.frame);
  if (index == wxNOT_FOUND) index = wxDisplay::GetFromPoint(want);
  const wxRect screen = wxDisplay(index == wxNOT_FOUND ? 0u : static_cast<unsigned>(index)).GetGeometry();
  const wxSize size = p.frame->GetSize();
  if (!screen.IsEmpty()) {
    want.x = std::max(screen.x, std::min(want.x, screen.x + screen.width - size.x));
    want.y = std::max(screen.y, std::min(want.y, screen.y + screen.height - size.y));
  }
  if (p.frame->GetPosition() != want) p.frame->Move(want);
}

void WxBarHost::watch_size(wxAuiPaneInfo& p) {
  wxWindow* frame = p.frame;
  if (!frame) return;
  watched_.erase(std::remove_if(watched_.begin(), watched_.end(), [](const wxWeakRef<wxWindow>& w) { return !w; }),
                 watched_.end());
  for (const wxWeakRef<wxWindow>& w : watched_)
    if (w.get() == frame) return;
  watched_.emplace_back(frame);
  // A frame gets its final size only once the window manager has told its
  // borders, after it is shown: it is placed again then. The frame may
  // outlive this host (its deletion waits for an idle moment).
  const std::weak_ptr<int> alive = alive_;
  const wxString name = p.name;
  frame->Bind(wxEVT_SIZE, [this, alive, name](wxSizeEvent& e) {
    e.Skip();
    if (alive.expired() || !wxTheApp) return;
    wxTheApp->CallAfter([this, alive, name] {
      if (alive.expired()) return;
      wxAuiPaneInfo& q = mgr_.GetPane(name);
      if (q.IsOk() && !held_ && q.frame && q.frame->IsShown()) settle(q);
    });
  });
}

void WxBarHost::settle_all() {
  wxAuiPaneInfoArray& panes = mgr_.GetAllPanes();
  for (size_t i = 0; i < panes.GetCount(); ++i) settle(panes.Item(i));
}

wxPoint WxBarHost::pane_offset(const wxAuiPaneInfo& p) const {
  // From the sizes the toolkit keeps (screen places of windows in a frame
  // that is not yet up are not known): the frame's border is even at the
  // sides and the bottom, its title adds the rest at the top. The bar is
  // the frame's whole inside, its gripper included, which the toolkit adds
  // to toolbar panes once their frame is laid out.
  if (!p.frame) return wxPoint();
  const wxSize outer = p.frame->GetSize(), inner = p.frame->GetClientSize();
  const int side = std::max(0, (outer.x - inner.x) / 2);
  const int top = std::max(0, outer.y - inner.y - side);
  return wxPoint(side, top);
}

qv::BarRect WxBarHost::rect_of(const wxAuiPaneInfo& p) const {
  if (!p.window) return {};
  if (p.IsFloating() && p.frame) {
    // A frame on the screen is where the window system has it: the
    // toolkit's own note of the place can lag behind the window manager's
    // moves (it was seen at 0,0 while the frame stood elsewhere).
    wxPoint corner = p.frame->GetPosition();
    shown_corner(p.frame, corner);
    const wxPoint at = corner + pane_offset(p);
    const wxSize sz = p.frame->GetClientSize();
    return {at.x, at.y, sz.x, sz.y};
  }
  return screen_rect(p.window);
}

void WxBarHost::float_at(qv::Bar bar, int x, int y) {
  if (wxAuiPaneInfo* p = pane(pane_name(bar))) float_pane(*p, x, y);
}

void WxBarHost::show(qv::Bar bar, bool on) {
  if (wxAuiPaneInfo* p = pane(pane_name(bar))) {
    p->Show(on);
    update();
    if (!held_) settle(*p);
  }
}

void WxBarHost::set_bar_zoom(qv::Bar bar, int percent) {
  wxAuiPaneInfo* p = pane(pane_name(bar));
  if (p && p->window && bar_registry().set_bar_zoom) bar_registry().set_bar_zoom(bar, p->window, percent);
}

bool WxBarHost::group_exists(int row) const { return pane(group_pane_name(row)) != nullptr; }
qv::BarRect WxBarHost::group_rect(int row) const {
  const wxAuiPaneInfo* p = pane(group_pane_name(row));
  return p ? rect_of(*p) : qv::BarRect{};
}
bool WxBarHost::group_visible(int row) const {
  const wxAuiPaneInfo* p = pane(group_pane_name(row));
  return p && p->IsShown();
}
bool WxBarHost::group_floating(int row) const {
  const wxAuiPaneInfo* p = pane(group_pane_name(row));
  return p && p->IsFloating();
}

bool WxBarHost::create_group(int row) {
  const GroupBarFactory& make = bar_registry().group_bars;
  if (!make) return false;
  const int zoom = group_zoom_[row] ? group_zoom_[row] : 100;
  wxWindow* w = make(frame_, row, zoom);
  if (!w) return false;
  // A group bar floats by itself; it never docks.
  mgr_.AddPane(w, wxAuiPaneInfo()
                      .Name(wxString::FromUTF8(group_pane_name(row)))
                      .Caption(" ")
                      .ToolbarPane()
                      .Gripper(false)  // docked, the bar draws its own
                      .PaneBorder(false)
                      .Float()
                      .Dockable(false)
                      .Fixed()
                      .FloatingSize(w->GetBestSize())
                      .DestroyOnClose(false));
  mgr_.Update();
  // The floating frame holds the whole bar: its caption comes on top.
  wxAuiPaneInfo& made = mgr_.GetPane(w);
  if (made.IsOk() && made.frame) {
    made.frame->SetClientSize(w->GetBestSize());
    // The frame's own layout (a gripper, borders) may take part of it.
    made.frame->Layout();
    const wxSize lack = w->GetBestSize() - w->GetSize();
    if (lack.x > 0 || lack.y > 0)
      made.frame->SetSize(made.frame->GetSize() + wxSize(std::max(0, lack.x), std::max(0, lack.y)));
    made.FloatingSize(made.frame->GetSize());
  }
  return true;
}

void WxBarHost::show_group(int row, bool on) {
  if (wxAuiPaneInfo* p = pane(group_pane_name(row))) {
    p->Show(on);
    update();
    if (!held_) settle(*p);
  }
}

void WxBarHost::float_group(int row, int x, int y) {
  if (wxAuiPaneInfo* p = pane(group_pane_name(row))) float_pane(*p, x, y);
}

void WxBarHost::destroy_group(int row) {
  wxAuiPaneInfo* p = pane(group_pane_name(row));
  if (!p) return;
  wxWindow* w = p->window;
  mgr_.DetachPane(w);
  mgr_.Update();
  if (w) w->Destroy();
}

void WxBarHost::set_group_zoom(int row, int percent) {
  group_zoom_[row] = percent;
  wxAuiPaneInfo* p = pane(group_pane_name(row));
  if (p && p->window && bar_registry().set_group_zoom) {
    bar_registry().set_group_zoom(p->window, row, percent);
    refit_pane(mgr_, p->window);
  }
}

void refit_pane(wxAuiManager& mgr, wxWindow* w) {
  wxAuiPaneInfo& p = mgr.GetPane(w);
  if (!p.IsOk()) return;
  const wxSize best = w->GetBestSize();
  // A fixed pane is laid out at its best size (its least size when it has
  // one), so both follow the window.
  p.BestSize(best);
  if (p.min_size != wxDefaultSize) p.MinSize(best);
  if (!p.IsFloating() || !p.frame) return;
  // The frame's own manager is the first docking manager among the frame's
  // event handlers (a manager handles the window it manages).
  for (wxEvtHandler* h = p.frame->GetEventHandler(); h && h != p.frame; h = h->GetNextHandler()) {
    auto* inner = wxDynamicCast(h, wxAuiManager);
    if (!inner) continue;
    wxAuiPaneInfo& held = inner->GetPane(w);
    if (held.IsOk()) {
      held.BestSize(best);
      if (held.min_size != wxDefaultSize) held.MinSize(best);
      inner->Update();
    }
    break;
  }
  p.frame->SetClientSize(best);
  p.frame->Layout();
  // The next layout pass gives the frame its floating size: the whole frame
  // now, title and borders included.
  p.FloatingSize(p.frame->GetSize());
}

qv::BarRect WxBarHost::virtual_screen() const {
  wxRect all;
  for (unsigned i = 0; i < wxDisplay::GetCount(); ++i) all.Union(wxDisplay(i).GetGeometry());
  if (all.IsEmpty()) all = wxRect(0, 0, wxSystemSettings::GetMetric(wxSYS_SCREEN_X), wxSystemSettings::GetMetric(wxSYS_SCREEN_Y));
  return {all.x, all.y, all.width, all.height};
}

void WxBarHost::float_offset(int& dx, int& dy) const {
  // The offset of a plain floating frame, as the Size window's shows it.
  dx = dy = 0;
  const wxAuiPaneInfo* p = pane(pane_name(qv::Bar::SizeInfo));
  if (!p || !p->frame) return;
  const wxPoint off = pane_offset(*p);
  dx = off.x;
  dy = off.y;
}

qv::BarRect WxBarHost::main_rect() const {
  if (!main_outer) return {};
  const wxRect r = main_outer();
  return {r.x, r.y, r.width, r.height};
}

void WxBarHost::clips_min_size(int& bx, int& by) const {
  const int fx = wxSystemSettings::GetMetric(wxSYS_FRAMESIZE_X, frame_);
  const int fy = wxSystemSettings::GetMetric(wxSYS_FRAMESIZE_Y, frame_);
  const int ex = wxSystemSettings::GetMetric(wxSYS_EDGE_X, frame_);
  const int ey = wxSystemSettings::GetMetric(wxSYS_EDGE_Y, frame_);
  bx = kClipsContent + std::max(0, fx - ex);
  by = kClipsContent + std::max(0, fy - ey);
}

// ---------------------------------------------------------------- toolbar

void SyncItems(wxItemContainer* w, const qv::dlg::Panel& model, int id, unsigned& items_seen) {
  const qv::dlg::Control* c = model.find(id);
  if (!c) return;
  if (c->items_revision != items_seen) {
    items_seen = c->items_revision;
    wxArrayString items;
    for (const std::string& t : c->items) items.Add(qvwx::to_wx(t));
    w->Set(items);
  }
  const int sel = model.selection(id);
  if (w->GetSelection() != sel) w->SetSelection(sel);
}

MainToolbar::MainToolbar(wxWindow* parent, qv::MainBoxes& boxes)
    : wxAuiToolBar(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                   wxAUI_TB_DEFAULT_STYLE | wxAUI_TB_HORZ_LAYOUT | wxAUI_TB_GRIPPER),
      boxes_(boxes) {
  SetToolBitmapSize(wxSize(kButtonSide, kButtonSide));
  font_ = new FontComboBox(this, wxSize(150, -1), boxes_);
  style_ = new FlatComboBox(this, wxSize(110, -1), wxCB_READONLY);
  size_ = new FlatComboBox(this, wxSize(95, -1), wxTE_PROCESS_ENTER);
  style_set_ = new FlatComboBox(this, wxSize(125, -1), wxCB_READONLY);
  // The lists may be wider than their boxes.
  font_->SetPopupMinWidth(boxes_.find(qv::kFontBoxId)->drop_width);
  style_set_->SetPopupMinWidth(boxes_.find(qv::kStyleSetBoxId)->drop_width);
  font_->SetToolTip("Font name of the current location");
  style_->SetToolTip("Font Style for the current location");
  size_->SetToolTip("Font Size for the current location");
  style_set_->SetToolTip("StyleSet list");
  AddControl(font_);
  AddControl(style_);
  AddControl(size_);
  AddControl(style_set_);
  AddButton(qv::ID_FILE_OPEN, "Open File", drawn_bitmap(Picture::Open));
  SetToolDropDown(wx_id_of(qv::ID_FILE_OPEN), true);
  AddButton(qv::ID_FILE_SAVE, "Save", drawn_bitmap(Picture::Save));
  AddSeparator();
  AddButton(qv::ID_ALIGN_LEFT, "Align Left for multi-lined equation", letter_bitmap("L"));
  AddButton(qv::ID_ALIGN_CENTER, "Align Center for multi-lined equation", letter_bitmap("C"));
  AddButton(qv::ID_ALIGN_RIGHT, "Align Right for multi-lined equation", letter_bitmap("R"));
  AddSeparator();
  AddButton(qv::ID_BOLD, "Bold", letter_bitmap("B"));
  AddButton(qv::ID_ITALIC, "Italic", letter_bitmap("I"));
  AddSeparator();
  AddButton(qv::ID_EDIT_UNDO, "Undo", drawn_bitmap(Picture::Undo));
  AddButton(qv::ID_EDIT_REDO, "Redo", drawn_bitmap(Picture::Redo));
  AddButton(qv::ID_REFRESH, "Refresh top-most editor window", drawn_bitmap(Picture::Refresh));
  AddSeparator();
  AddButton(qv::ID_DEFINE_SPACING, "Preferences - Define Spacing dialog", letter_bitmap("P"));
  AddButton(qv::ID_CLIPS_WINDOW, "Show/Hide Clips window", letter_bitmap("K"));
  AddButton(qv::ID_USER_ITEM_BAR, "Show/Hide User defined toolbar", letter_bitmap("U"));
  AddButton(qv::ID_COLOR_WINDOW, "Show/Hide Color window", letter_bitmap("c"));
  AddButton(qv::ID_NUDGE_WINDOW, "Show/Hide Nudge window", letter_bitmap("N"));
  AddButton(qv::ID_HIDE_DETACHED, "Show/Hide All detached floating Palette windows", letter_bitmap("D"));
  Realize();
  // The buttons' states come from UpdateToolStates, not from idle time.
  Bind(wxEVT_IDLE, [](wxIdleEvent&) {});

  for (FlatComboBox* box : {static_cast<FlatComboBox*>(font_), size_})
    if (wxTextCtrl* edit = box->GetTextCtrl())
      edit->Bind(wxEVT_KEY_DOWN, [edit](wxKeyEvent& e) {
        if (!run_window_key(edit, e)) e.Skip();
      });

  font_->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) {
    if (!syncing_) boxes_.user_select(qv::kFontBoxId, font_->GetSelection());
    Sync();
  });
  // Typing completes the start to the first family with the rest selected
  // (not while deleting); a text of no family is emptied when the list
  // closes.
  font_->Bind(wxEVT_TEXT, [this](wxCommandEvent&) {
    if (!syncing_) font_->CompleteTyped([this](const std::string& t) { return boxes_.CompleteFontText(t); });
  });
  font_->Bind(wxEVT_COMBOBOX_CLOSEUP, [this](wxCommandEvent&) {
    const std::string kept = boxes_.ValidateFontText(qvwx::from_wx(font_->GetValue()));
    if (kept.empty()) font_->ChangeValue(wxString());
    font_->ForgetTyped();
  });
  style_->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) {
    if (!syncing_) boxes_.user_select(qv::kStyleBoxId, style_->GetSelection());
    Sync();
  });
  size_->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) {
    if (!syncing_) boxes_.user_select(qv::kSizeBoxId, size_->GetSelection());
    Sync();
  });
  size_->Bind(wxEVT_COMBOBOX_DROPDOWN, [this](wxCommandEvent&) {
    boxes_.OnSizeBoxDropDown();
    Sync();
  });
  // The size box completes a typed start to its first entry beginning with
  // it, as the font box does; the text then goes to the model.
  size_->Bind(wxEVT_TEXT, [this](wxCommandEvent&) {
    if (syncing_) return;
    auto keep = [this] { boxes_.set_text(qv::kSizeBoxId, qvwx::from_wx(size_->GetValue())); };
    keep();
    size_->CompleteTyped(
        [this](const std::string& t) {
          const int i = boxes_.find_prefix(qv::kSizeBoxId, t);
          return i < 0 ? std::string() : boxes_.item(qv::kSizeBoxId, i);
        },
        keep);
  });
  // Enter applies the size only when it is typed into the size box.
  size_->Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&) {
    boxes_.set_text(qv::kSizeBoxId, qvwx::from_wx(size_->GetValue()));
    boxes_.ApplySizeText();
    Sync();
  });
  style_set_->Bind(wxEVT_COMBOBOX_DROPDOWN, [this](wxCommandEvent&) {
    boxes_.FillStyleSetList();
    Sync();
  });
  style_set_->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) {
    if (syncing_) return;
    boxes_.user_select(qv::kStyleSetBoxId, style_set_->GetSelection());
    boxes_.OnStyleSetBoxCloseUp();
    // The list is cut back after the toolkit has finished with it.
    CallAfter([this] { Sync(); });
  });
  Sync();
}

void MainToolbar::AddButton(int command, const wxString& tip, const wxBitmap& bitmap) {
  AddTool(wx_id_of(command), wxString(), bitmap, tip);
  commands_.push_back(command);
}

void MainToolbar::UpdateToolStates(const std::function<bool(int, qv::CmdUI&)>& state) {
  bool changed = false;
  for (int cmd : commands_) {
    qv::CmdUI ui;
    state(cmd, ui);
    const int id = wx_id_of(cmd);
    if (GetToolEnabled(id) != ui.enabled) {
      EnableTool(id, ui.enabled);
      changed = true;
    }
  }
  if (changed) Refresh(false);
}

void MainToolbar::Sync() {
  if (syncing_ || seen_ == boxes_.revision()) return;
  syncing_ = true;
  SyncItems(font_, boxes_, qv::kFontBoxId, items_seen_[qv::kFontBoxId]);
  SyncItems(style_, boxes_, qv::kStyleBoxId, items_seen_[qv::kStyleBoxId]);
  SyncItems(style_set_, boxes_, qv::kStyleSetBoxId, items_seen_[qv::kStyleSetBoxId]);
  SyncItems(size_, boxes_, qv::kSizeBoxId, items_seen_[qv::kSizeBoxId]);
  const wxString size_text = qvwx::to_wx(boxes_.text(qv::kSizeBoxId));
  if (size_->GetValue() != size_text) {
    size_->ChangeValue(size_text);
    size_->ForgetTyped();
  }
  seen_ = boxes_.revision();
  syncing_ = false;
}

}  // namespace qvapp
