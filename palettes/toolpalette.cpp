#include "palettes/toolpalette.h"

#include "palettes/model/geometry.h"
#include "palettes/model/pictures.h"
#include "palettes/model/tables.h"

#include <wx/aui/framemanager.h>
#include <wx/aui/floatpane.h>
#include <wx/dcbuffer.h>
#include <wx/dcclient.h>
#include <wx/settings.h>

#include <dlfcn.h>

#include <map>
#include <tuple>

namespace qvpal {

namespace {

const wxColour kKeyLetterBack(255, 222, 0);

// Pictures by (kind, group, grid, zoom), drawn on first use.
struct PictureCache {
  std::map<std::tuple<int, int, bool, int>, qv::ArgbImage> images;
  std::map<std::tuple<int, int, bool, int>, wxBitmap> bitmaps;
};
PictureCache& cache() {
  static PictureCache c;
  return c;
}

// Without a window manager the keyboard follows the pointer, also onto a
// popup, which takes no keys of its own: they go to the main window, as if
// typed there (so that Escape closes the popup and typing goes on). The
// toolkit's calls are looked up in its libraries, which the program
// already has loaded.
struct GtkKeyCalls {
  using callback = void (*)();
  unsigned long (*connect)(void*, const char*, callback, void*, void*, int) = nullptr;
  int (*event)(void*, void*) = nullptr;
};
const GtkKeyCalls& gtk_key_calls() {
  static const GtkKeyCalls calls = [] {
    GtkKeyCalls c;
    void* gtk = dlopen("libgtk-3.so.0", RTLD_LAZY | RTLD_NOLOAD);
    void* gobj = dlopen("libgobject-2.0.so.0", RTLD_LAZY | RTLD_NOLOAD);
    if (gtk && gobj) {
      c.connect = reinterpret_cast<decltype(c.connect)>(dlsym(gobj, "g_signal_connect_data"));
      c.event = reinterpret_cast<decltype(c.event)>(dlsym(gtk, "gtk_widget_event"));
    }
    return c;
  }();
  return calls;
}

int key_to_main_window(void* /*widget*/, void* event, void* /*data*/) {
  wxWindow* view = ActiveViewWindow();
  wxWindow* top = view ? wxGetTopLevelParent(view) : nullptr;
  const GtkKeyCalls& gtk = gtk_key_calls();
  return top && top->GetHandle() && gtk.event ? gtk.event(top->GetHandle(), event) : 0;
}

void PassKeysToTheView(wxWindow* popup) {
  const GtkKeyCalls& gtk = gtk_key_calls();
  if (!gtk.connect || !popup->GetHandle()) return;
  for (const char* signal : {"key-press-event", "key-release-event"})
    gtk.connect(popup->GetHandle(), signal, reinterpret_cast<GtkKeyCalls::callback>(&key_to_main_window), nullptr,
                nullptr, 0);
}

void draw_letter(wxDC& dc, char letter, const qv::Rect& r) {
  dc.DrawLabel(wxString(letter), wxRect(r.left, r.top, r.right - r.left, r.bottom - r.top),
               wxALIGN_RIGHT | wxALIGN_BOTTOM);
}

wxFont key_letter_font(int zoom) {
  return wxFont(wxFontInfo(std::max(1, qv::KeyLetterPoints(zoom))).FaceName("Arial"));
}

void prepare_letters(wxDC& dc, int zoom) {
  dc.SetFont(key_letter_font(zoom));
  dc.SetBackgroundMode(wxBRUSHSTYLE_SOLID);
  dc.SetTextBackground(kKeyLetterBack);
  dc.SetTextForeground(*wxBLACK);
}

}  // namespace

const qv::ArgbImage& PalettePicture(int kind, int group, bool grid, int zoom) {
  const auto key = std::make_tuple(kind, group, grid, zoom);
  auto& images = cache().images;
  auto it = images.find(key);
  if (it == images.end())
    it = images
             .emplace(key, grid ? qv::RenderGridPicture(kind, group, zoom) : qv::RenderButtonPicture(kind, group, zoom))
             .first;
  return it->second;
}

const wxBitmap& PaletteBitmap(int kind, int group, bool grid, int zoom) {
  const auto key = std::make_tuple(kind, group, grid, zoom);
  auto& bitmaps = cache().bitmaps;
  auto it = bitmaps.find(key);
  if (it == bitmaps.end()) it = bitmaps.emplace(key, ToBitmap(PalettePicture(kind, group, grid, zoom))).first;
  return it->second;
}

size_t PalettePictureBytes() {
  size_t n = 0;
  for (const auto& [key, img] : cache().images) n += img.pixels.size() * sizeof(uint32_t);
  return n;
}

// ---------------------------------------------------------------------------
// Item windows

void ItemWindowBase::BindMouse() {
  // The second press of a quick double click is a press too.
  for (const auto& down : {wxEVT_LEFT_DOWN, wxEVT_LEFT_DCLICK})
    self_->Bind(down, [this](wxMouseEvent& e) {
      machine_.press(e.GetX(), e.GetY());
      e.Skip();
    });
  self_->Bind(wxEVT_LEFT_UP, [this](wxMouseEvent& e) {
    machine_.release(e.GetX(), e.GetY(), e.AltDown());
    e.Skip();
  });
  self_->Bind(wxEVT_MOTION, [this](wxMouseEvent& e) {
    machine_.move(e.GetX(), e.GetY());
    CheckDrag();
    e.Skip();
  });
  self_->Bind(wxEVT_ERASE_BACKGROUND, [](wxEraseEvent&) {});
}

CToolPopup::CToolPopup(CToolPalette* owner) : wxPopupWindow(owner, wxBORDER_NONE), ItemWindowBase(this) {
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  Bind(wxEVT_PAINT, &CToolPopup::OnPaint, this);
  Bind(wxEVT_SHOW, [this, owner](wxShowEvent& e) {
    if (!e.IsShown()) {
      key_letters_ = false;
      owner->PopupHidden();
    }
    e.Skip();
  });
  BindMouse();
  PassKeysToTheView(this);
}

void CToolPopup::SetSource(int kind, int group) {
  kind_ = kind;
  group_ = group;
  machine_.set_source(kind, group);
}

void CToolPopup::ShowAt(const wxPoint& screen) {
  const qv::PaletteGroup* g = qv::palette_group(kind_, group_);
  if (!g) return;
  grid_ = qv::MakeItemGrid(g->grid_w, g->grid_h, zoom_);
  const wxSize size(qv::PopupWidth(grid_), qv::PopupHeight(grid_));
  machine_.set_grid(grid_, size.x, size.y);
  machine_.clear_hover();
  key_letters_ = false;
  // Shown first, then placed: the toolkit maps a popup that has been on
  // the screen before where it last stood there, whatever it was told while
  // hidden, so a group opened after the row was crossed came up under
  // another button.
  if (!IsShown()) Show();
  SetSize(screen.x, screen.y + qv::kPopupDropY, size.x, size.y);
  Refresh();
  Update();
}

void CToolPopup::OnPaint(wxPaintEvent&) {
  wxAutoBufferedPaintDC dc(this);
  const wxSize size = GetClientSize();
  dc.SetBackground(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE)));
  dc.Clear();
  DrawFrame(dc, {0, 0, size.x - 1, size.y - 1}, Frame::Raised);
  if (group_ < 0) return;
  const wxBitmap& bmp = PaletteBitmap(kind_, group_, true, zoom_);
  if (bmp.IsOk()) dc.DrawBitmap(bmp, qv::kPopupPictureOffset.x, qv::kPopupPictureOffset.y, true);
  if (key_letters_) {
    prepare_letters(dc, zoom_);
    // An empty cell stays empty: its letter names no item (the key types
    // itself), so it gets none.
    for (const qv::KeyLetterCell& k : qv::PopupKeyLetters(grid_, zoom_))
      if (qv::IsListedItem(kind_, group_, k.item)) draw_letter(dc, k.letter, k.rect);
  }
}

void CToolPopup::DrawKeyLetters() {
  key_letters_ = true;
  Refresh();
  Update();
}

void CToolPopup::ClearKeyLetters() {
  if (!key_letters_) return;
  key_letters_ = false;
  Refresh();
  Update();
}

// ---------------------------------------------------------------------------
// The palette

CToolPalette::CToolPalette(wxWindow* parent, int kind, wxWindowID id)
    : wxWindow(parent, id, wxDefaultPosition, wxDefaultSize, wxFULL_REPAINT_ON_RESIZE), kind_(kind),
      machine_(kind, *this) {
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  popup_ = new CToolPopup(this);
  Bind(wxEVT_PAINT, &CToolPalette::OnPaint, this);
  Bind(wxEVT_LEFT_DOWN, &CToolPalette::OnLeftDown, this);
  // The toolkit reports the second press of a quick double click as a
  // double click alone: here it is a press like any other (two quick
  // clicks on a button close its popup and open it again).
  Bind(wxEVT_LEFT_DCLICK, &CToolPalette::OnLeftDown, this);
  Bind(wxEVT_LEFT_UP, &CToolPalette::OnLeftUp, this);
  Bind(wxEVT_MOTION, &CToolPalette::OnMotion, this);
  Bind(wxEVT_RIGHT_DOWN, &CToolPalette::OnRightDown, this);
  Bind(wxEVT_RIGHT_UP, &CToolPalette::OnRightUp, this);
  Bind(wxEVT_SIZE, &CToolPalette::OnSize, this);
  // The popup goes with the window it belongs to.
  Bind(wxEVT_SHOW, [this](wxShowEvent& e) {
    if (!e.IsShown()) machine_.release_button();
    e.Skip();
  });
}

CToolPalette::~CToolPalette() {
  if (popup_) popup_->Destroy();
  popup_ = nullptr;
}

void CToolPalette::SetZoom(int percent) {
  zoom_ = percent;
  if (popup_) popup_->SetZoom(percent);
  layout_valid_ = false;
  Refresh();
}

wxSize CToolPalette::ButtonsExtent() const {
  const auto b = qv::LayoutButtons(qv::kPaletteGroups, qv::zoom_nearest(qv::kButtonSize * qv::zoom_factor(zoom_)) + 2,
                                   zoom_);
  return {b.back().right + 2, b.back().bottom - b.front().top + 2};
}

void CToolPalette::LayoutButtons() {
  machine_.layout(GetClientSize().y, zoom_);
  layout_valid_ = true;
}

void CToolPalette::OnSize(wxSizeEvent& e) {
  layout_valid_ = false;
  Refresh();
  e.Skip();
}

void CToolPalette::OnPaint(wxPaintEvent&) {
  if (!layout_valid_) LayoutButtons();
  wxAutoBufferedPaintDC dc(this);
  dc.SetBackground(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE)));
  dc.Clear();
  const auto& buttons = machine_.buttons();
  for (size_t i = 0; i < buttons.size(); ++i) {
    const wxBitmap& bmp = PaletteBitmap(kind_, static_cast<int>(i), false, zoom_);
    if (bmp.IsOk()) dc.DrawBitmap(bmp, buttons[i].left + 1, buttons[i].top + 1, true);
  }
  if (key_letters_) {
    prepare_letters(dc, zoom_);
    const std::string_view letters = kind_ == qv::kTemplatePaletteKind ? qv::kTemplateKeyLetters : qv::kSymbolKeyLetters;
    for (size_t i = 0; i < buttons.size() && i < letters.size(); ++i)
      draw_letter(dc, letters[i], qv::ButtonKeyLetterRect(buttons[i], zoom_));
  }
}

bool CToolPalette::OverPopup(const wxPoint& p, wxPoint& in_popup) const {
  if (!popup_ || !popup_->IsShown()) return false;
  const wxPoint screen = ClientToScreen(p);
  if (!popup_->GetScreenRect().Contains(screen)) return false;
  in_popup = popup_->ScreenToClient(screen);
  return true;
}

void CToolPalette::OnLeftDown(wxMouseEvent& e) {
  if (!layout_valid_) LayoutButtons();
  press_tick_ = TickCount();
  press_stamp_ = e.GetTimestamp();
  machine_.press(e.GetX(), e.GetY(), press_tick_, e.ControlDown());
  // The keyboard stays with the equation.
  FocusActiveView(nullptr);
}

void CToolPalette::OnLeftUp(wxMouseEvent& e) {
  wxPoint in;
  // A press held on a button and released over the popup chooses there;
  // the toolkit sends the release to the window that had the press.
  if (OverPopup(e.GetPosition(), in)) {
    popup_->machine().release(in.x, in.y, e.AltDown());
    return;
  }
  machine_.release(ReleaseTick(e));
}

uint32_t CToolPalette::ReleaseTick(const wxMouseEvent& e) const {
  // How long the button was held is the time between the press and the
  // release as the user made them, which the events carry (the X server's
  // milliseconds, 0 on an event made by the program). Measured as the
  // program gets to them, a quick click on a busy desktop (the group's first
  // drawing, other programs taking the processor) would count as held and
  // close the group it opened.
  const long stamp = e.GetTimestamp();
  if (press_stamp_ == 0 || stamp == 0) return TickCount();
  return press_tick_ + (static_cast<uint32_t>(stamp) - static_cast<uint32_t>(press_stamp_));
}

void CToolPalette::OnMotion(wxMouseEvent& e) {
  if (!layout_valid_) LayoutButtons();
  wxPoint in;
  if (e.LeftIsDown() && OverPopup(e.GetPosition(), in)) {
    // Hover frames while the press is held over the popup.
    popup_->machine().move(in.x, in.y);
    return;
  }
  machine_.move(e.GetX(), e.GetY());
}

void CToolPalette::OnRightDown(wxMouseEvent& e) {
  if (!layout_valid_) LayoutButtons();
  machine_.right_press(e.GetX(), e.GetY());
}

void CToolPalette::OnRightUp(wxMouseEvent& e) {
  if (!layout_valid_) LayoutButtons();
  machine_.right_release(e.GetX(), e.GetY());
}

void CToolPalette::show_popup(int group, const qv::Rect& button) {
  const qv::Point a = qv::PopupAnchor(button);
  popup_->SetSource(kind_, group);
  popup_->ShowAt(ClientToScreen(wxPoint(a.x, a.y)));
}

void CToolPalette::hide_popup() {
  if (popup_ && popup_->IsShown()) popup_->Hide();
}

void CToolPalette::draw_popup_key_letters() {
  if (popup_) popup_->DrawKeyLetters();
}

void CToolPalette::tear_off(int group, const qv::Rect& button) {
  const qv::Point a = qv::PopupAnchor(button);
  OpenGroupBarAt(kind_, group, ClientToScreen(wxPoint(a.x, a.y)));
}

void CToolPalette::DrawKeyLetters() {
  // The Vane key repeats while it is held.
  if (key_letters_) return;
  key_letters_ = true;
  Repaint();
}

void CToolPalette::ClearKeyLetters() {
  if (popup_) popup_->ClearKeyLetters();
  if (!key_letters_) return;
  key_letters_ = false;
  Repaint();
}

void CToolPalette::Repaint() {
  Refresh();
  Update();
  // The button of an open popup stays pressed.
  const int active = machine_.active();
  if (active >= 0 && active < static_cast<int>(machine_.buttons().size()) && popup_ && popup_->IsShown())
    draw_pressed(machine_.buttons()[static_cast<size_t>(active)]);
}

void CToolPalette::draw_flat(const qv::Rect& r) {
  // Repainted rather than drawn over: the toolkit smooths the ends of the
  // frame's lines into the pixels around them, and only a repaint gives
  // those back.
  if (r.right - r.left <= 0 || r.bottom - r.top <= 0) return;
  RefreshRect(wxRect(r.left - 1, r.top - 1, r.right - r.left + 2, r.bottom - r.top + 2), false);
  Update();
}

void CToolPalette::PopupHidden() {
  if (machine_.popup_open() || machine_.active() >= 0) machine_.release_button();
}

// ---------------------------------------------------------------------------
// The torn-off grid

CToolFloat::CToolFloat(wxWindow* parent, int kind, int group, int zoom)
    : wxWindow(parent, wxID_ANY), ItemWindowBase(this), kind_(kind), group_(group), zoom_(zoom) {
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  machine_.set_source(kind, group);
  Bind(wxEVT_PAINT, &CToolFloat::OnPaint, this);
  Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
    Sync();
    e.Skip();
  });
  BindMouse();
  Sync();
}

void CToolFloat::Sync() {
  const qv::PaletteGroup* g = qv::palette_group(kind_, group_);
  if (!g) return;
  grid_ = qv::MakeItemGrid(g->grid_w, g->grid_h, zoom_);
  const wxSize c = GetClientSize();
  machine_.set_grid(grid_, c.x, c.y);
  machine_.clear_hover();
}

void CToolFloat::SetZoom(int percent) {
  zoom_ = percent;
  Sync();
  Refresh();
}

void CToolFloat::OnPaint(wxPaintEvent&) {
  wxAutoBufferedPaintDC dc(this);
  const wxSize size = GetClientSize();
  dc.SetBackground(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE)));
  dc.Clear();
  DrawFrame(dc, {0, 0, size.x - 1, size.y - 1}, Frame::Raised);
  const wxBitmap& bmp = PaletteBitmap(kind_, group_, true, zoom_);
  if (bmp.IsOk()) dc.DrawBitmap(bmp, 0, 0, true);
}

// ---------------------------------------------------------------------------
// Bars

COccupiedBar::COccupiedBar(wxWindow* parent, const char* title, int cx, int cy)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxSize(cx, cy), wxTAB_TRAVERSAL | wxFULL_REPAINT_ON_RESIZE,
              title) {
  sizes_.create(cx, cy);
  Bind(wxEVT_PAINT, &COccupiedBar::OnPaintGrip, this);
}

bool COccupiedBar::IsFloating() const {
  // A floating pane lives in a frame of its own; a docked one in the main
  // window.
  return dynamic_cast<wxAuiFloatingFrame*>(wxGetTopLevelParent(const_cast<COccupiedBar*>(this))) != nullptr;
}

bool COccupiedBar::IsHorzDocked() const { return !IsFloating(); }

void COccupiedBar::OnPaintGrip(wxPaintEvent&) {
  wxPaintDC dc(this);
  if (IsFloating()) return;
  // A 3-pixel grip at the left edge, one pixel in, full height.
  const int h = GetClientSize().y;
  dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNHIGHLIGHT)));
  dc.DrawLine(1, h - 1, 1, 0);
  dc.DrawLine(1, 0, 4, 0);
  dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW)));
  dc.DrawLine(3, 0, 3, h - 1);
  dc.DrawLine(3, h - 1, 0, h - 1);
}

CFloatDialogBar::CFloatDialogBar(wxWindow* parent, int kind, int group, int zoom)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, " ") {
  grid_ = new CToolFloat(this, kind, group, zoom);
  const wxSize s = grid_->GetGridSize();
  sizes_.create(s.x, s.y);
  SetClientSize(s);
  grid_->SetSize(s);
  Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
    Place();
    e.Skip();
  });
  Bind(wxEVT_PAINT, &CFloatDialogBar::OnPaint, this);
  Bind(wxEVT_LEFT_DOWN, &CFloatDialogBar::OnLeftDown, this);
  Bind(wxEVT_LEFT_DCLICK, &CFloatDialogBar::OnLeftDClick, this);
  Bind(wxEVT_MOTION, &CFloatDialogBar::OnMotion, this);
  Bind(wxEVT_LEFT_UP, &CFloatDialogBar::OnLeftUp, this);
  Bind(wxEVT_MOUSE_CAPTURE_LOST, &CFloatDialogBar::OnCaptureLost, this);
}

CFloatDialogBar::~CFloatDialogBar() {
  if (HasCapture()) ReleaseMouse();
  if (tracker_window_) tracker_window_->Destroy();
}

void CFloatDialogBar::SetZoom(int percent) {
  grid_->SetZoom(percent);
  const wxSize s = grid_->GetGridSize();
  sizes_.set_grid(s.x, s.y);
  InvalidateBestSize();
  SetClientSize(s);
}

qv::BarDock CFloatDialogBar::Dock() const {
  auto* self = const_cast<CFloatDialogBar*>(this);
  wxAuiManager* mgr = wxAuiManager::GetManager(self);
  if (!mgr) return qv::BarDock::Floating;
  const wxAuiPaneInfo& p = mgr->GetPane(self);
  if (!p.IsOk() || p.IsFloating()) return qv::BarDock::Floating;
  switch (p.dock_direction) {
    case wxAUI_DOCK_BOTTOM: return qv::BarDock::Bottom;
    case wxAUI_DOCK_LEFT: return qv::BarDock::Left;
    case wxAUI_DOCK_RIGHT: return qv::BarDock::Right;
    default: return qv::BarDock::Top;
  }
}

qv::FloatBarFrame CFloatDialogBar::Frame() const {
  const wxSize s = GetSize();
  return qv::FloatBarFrameLayout(s.x, s.y, Dock());
}

wxSize CFloatDialogBar::DoGetBestSize() const {
  const qv::BarDock d = Dock();
  if (d == qv::BarDock::Floating) return {sizes_.floating.cx, sizes_.floating.cy};
  if (qv::IsHorzDock(d)) return {sizes_.floating.cx + qv::FloatBarSizes::kGripper + qv::FloatBarSizes::kBorder,
                                 sizes_.horz.cy};
  return {sizes_.vert.cx, sizes_.floating.cy + qv::FloatBarSizes::kGripper + qv::FloatBarSizes::kBorder};
}

void CFloatDialogBar::Place() {
  const qv::BarDock d = Dock();
  if (d != placed_dock_) {
    // Docked, the frame adds to the grid's size; the manager learns it
    // once its own layout pass is over.
    placed_dock_ = d;
    if (d != qv::BarDock::Floating) CallAfter(&CFloatDialogBar::FitPane);
  }
  const qv::Rect c = Frame().client;
  grid_->SetSize(c.left, c.top, std::max(0, c.width()), std::max(0, c.height()));
  Refresh();
}

namespace {

// A sunken-or-raised 3-D rectangle: highlight on the top and left.
void draw_3d(wxDC& dc, const qv::Rect& r, const wxColour& light, const wxColour& dark) {
  if (r.empty()) return;
  dc.SetPen(wxPen(light));
  dc.DrawLine(r.left, r.bottom - 1, r.left, r.top);
  dc.DrawLine(r.left, r.top, r.right - 1, r.top);
  dc.SetPen(wxPen(dark));
  dc.DrawLine(r.right - 1, r.top, r.right - 1, r.bottom - 1);
  dc.DrawLine(r.right - 1, r.bottom - 1, r.left - 1, r.bottom - 1);
}

}  // namespace

void CFloatDialogBar::OnPaint(wxPaintEvent&) {
  wxPaintDC dc(this);
  // Docking or floating moves the bar to another window, often at the same
  // size and so without a size event: the first paint there places it.
  if (Dock() != placed_dock_) Place();
  const qv::BarDock d = Dock();
  if (d == qv::BarDock::Floating) return;
  const qv::FloatBarFrame f = Frame();
  const wxColour face = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
  const wxColour light = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNHIGHLIGHT);
  const wxColour dark = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW);
  const wxColour text = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT);
  dc.SetBackground(wxBrush(face));
  dc.Clear();
  draw_3d(dc, f.edge, light, dark);
  for (const qv::Rect& line : f.grip_lines) draw_3d(dc, line, light, dark);
  // The close box carries a cross, the float box a window: the title-bar
  // buttons they act as.
  for (const qv::Rect* box : {&f.close_box, &f.float_box}) {
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(face));
    dc.DrawRectangle(box->left, box->top, box->width(), box->height());
    draw_3d(dc, *box, light, dark);
    dc.SetPen(wxPen(text));
    const int l = box->left + 3, t = box->top + 3, r = box->right - 4, b = box->bottom - 4;
    if (box == &f.close_box) {
      dc.DrawLine(l, t, r + 1, b + 1);
      dc.DrawLine(l, b, r + 1, t - 1);
    } else {
      dc.SetBrush(*wxTRANSPARENT_BRUSH);
      dc.DrawRectangle(l, t, r - l + 1, b - t + 1);
      dc.DrawLine(l, t + 1, r + 1, t + 1);
    }
  }
}

void CFloatDialogBar::OnLeftDown(wxMouseEvent& e) {
  if (tracker_.tracking()) return;
  const qv::BarDock d = Dock();
  const qv::FloatBarFrame f = Frame();
  switch (qv::FloatBarHitTest(f, d, e.GetX(), e.GetY())) {
    case qv::BarHit::Close: HidePane(); return;
    case qv::BarHit::Float: FloatPane(); return;
    case qv::BarHit::Edge:
      tracker_.start(f, d);
      CaptureMouse();
      ShowTracker();
      return;
    case qv::BarHit::Gripper:
      // The docking manager drags the bar as it drags its own panes.
      if (wxAuiManager* mgr = wxAuiManager::GetManager(this)) {
        mgr->StartPaneDrag(this, e.GetPosition());
        return;
      }
      break;
    case qv::BarHit::Client:
      // The bar's own client area drags it too. The item grid fills that
      // area, so a press there reaches the bar only where the grid does not
      // (a press on the grid picks an item).
      if (wxAuiManager* mgr = wxAuiManager::GetManager(this)) {
        mgr->StartPaneDrag(this, e.GetPosition());
        return;
      }
      break;
    case qv::BarHit::None: break;
  }
  e.Skip();
}

void CFloatDialogBar::OnLeftDClick(wxMouseEvent& e) {
  // A double click on the gripper or the bar's own client area floats it.
  const qv::BarHit hit = qv::FloatBarHitTest(Frame(), Dock(), e.GetX(), e.GetY());
  if (!tracker_.tracking() && (hit == qv::BarHit::Gripper || hit == qv::BarHit::Client)) {
    FloatPane();
    return;
  }
  e.Skip();
}

void CFloatDialogBar::OnMotion(wxMouseEvent& e) {
  if (tracker_.tracking()) {
    tracker_.move(e.GetX(), e.GetY());
    ShowTracker();
    return;
  }
  const qv::BarDock d = Dock();
  if (qv::FloatBarHitTest(Frame(), d, e.GetX(), e.GetY()) == qv::BarHit::Edge)
    SetCursor(wxCursor(qv::IsHorzDock(d) ? wxCURSOR_SIZENS : wxCURSOR_SIZEWE));
  else
    SetCursor(wxNullCursor);
  e.Skip();
}

void CFloatDialogBar::OnLeftUp(wxMouseEvent& e) {
  if (tracker_.tracking()) {
    EndTracking(false);
    return;
  }
  e.Skip();
}

void CFloatDialogBar::OnCaptureLost(wxMouseCaptureLostEvent&) { EndTracking(true); }

void CFloatDialogBar::ShowTracker() {
  if (!tracker_window_) {
    tracker_window_ = new wxPopupWindow(this, wxBORDER_NONE);
    tracker_window_->SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW));
  }
  // The tracker one pixel inside the edge's place, in screen coordinates.
  const qv::Rect& r = tracker_.rect();
  const wxPoint at = ClientToScreen(wxPoint(r.left + 1, r.top + 1)) - GetClientAreaOrigin();
  tracker_window_->SetSize(at.x, at.y, std::max(1, r.width() - 2), std::max(1, r.height() - 2));
  if (!tracker_window_->IsShown()) tracker_window_->Show();
}

void CFloatDialogBar::EndTracking(bool cancelled) {
  if (tracker_window_) tracker_window_->Hide();
  if (HasCapture()) ReleaseMouse();
  const qv::BarDock d = Dock();
  wxWindow* top = wxGetTopLevelParent(this);
  const wxSize frame = top ? top->GetClientSize() : wxSize();
  if (!tracker_.end(sizes_, qv::IsHorzDock(d) ? frame.y : frame.x, cancelled) || cancelled) return;
  FitPane();
}

wxAuiPaneInfo* CFloatDialogBar::Pane(wxAuiManager*& mgr) {
  mgr = wxAuiManager::GetManager(this);
  if (!mgr) return nullptr;
  wxAuiPaneInfo& p = mgr->GetPane(this);
  return p.IsOk() ? &p : nullptr;
}

void CFloatDialogBar::FitPane() {
  wxAuiManager* mgr = nullptr;
  wxAuiPaneInfo* p = Pane(mgr);
  if (!p || Dock() == qv::BarDock::Floating) return;
  InvalidateBestSize();
  const wxSize best = GetBestSize();
  p->BestSize(best).MinSize(best);
  mgr->Update();
}

void CFloatDialogBar::FloatPane() {
  wxAuiManager* mgr = nullptr;
  wxAuiPaneInfo* p = Pane(mgr);
  if (!p) return;
  const wxSize floating(sizes_.floating.cx, sizes_.floating.cy);
  p->BestSize(floating).MinSize(floating).FloatingSize(floating).Float();
  mgr->Update();
}

void CFloatDialogBar::HidePane() {
  wxAuiManager* mgr = nullptr;
  wxAuiPaneInfo* p = Pane(mgr);
  if (!p) return;
  p->Hide();
  mgr->Update();
}

CPaletteBar::CPaletteBar(wxWindow* parent, int kind)
    : COccupiedBar(parent, kind == qv::kTemplatePaletteKind ? qv::kTemplateBarSpec.title : qv::kSymbolBarSpec.title,
                   qv::kTemplateBarSpec.cx, qv::kTemplateBarSpec.cy) {
  palette_ = new CToolPalette(this, kind, kind == qv::kTemplatePaletteKind ? 1000 : 1001);
  Bind(wxEVT_SIZE, &CPaletteBar::OnSize, this);
}

void CPaletteBar::SetZoom(int percent) {
  zoom_ = percent;
  palette_->SetZoom(percent);
  InvalidateBestSize();
  SetMinSize(DoGetBestSize());
  wxSizeEvent e(GetSize());
  OnSize(e);
}

wxSize CPaletteBar::DoGetBestSize() const {
  qv::LayoutAsk ask;
  ask.dock = qv::BarDock::Floating;
  const qv::BarSize s = qv::PaletteBarLayout(
      palette_->kind() == qv::kTemplatePaletteKind ? qv::PaletteBarKind::Template : qv::PaletteBarKind::Symbol, sizes_,
      zoom_, ask);
  return {s.cx, s.cy};
}

void CPaletteBar::OnSize(wxSizeEvent& e) {
  const wxSize c = GetClientSize();
  const qv::Rect r = qv::PlacePalette(c.x, c.y, IsFloating());
  if (r.right > r.left && r.bottom > r.top) palette_->SetSize(r.left, r.top, r.right - r.left, r.bottom - r.top);
  ReleasePalettes(qv::kReleaseAll);
  e.Skip();
}

}  // namespace qvpal
