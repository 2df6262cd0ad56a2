#include "palettes/toolpalette.h"

#include "palettes/model/geometry.h"
#include "palettes/model/tables.h"

#include <wx/aui/framemanager.h>
#include <wx/aui/floatpane.h>
#include <wx/dcbuffer.h>
#include <wx/dcclient.h>
#include <wx/settings.h>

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
  self_->Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& e) {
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
  Bind(wxEVT_SHOW, [this](wxShowEvent& e) {
    if (!e.IsShown()) key_letters_ = false;
    e.Skip();
  });
  BindMouse();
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
  SetSize(screen.x, screen.y + qv::kPopupDropY, size.x, size.y);
  if (!IsShown()) Show();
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
    for (const qv::KeyLetterCell& k : qv::PopupKeyLetters(grid_, zoom_)) draw_letter(dc, k.letter, k.rect);
  }
}

void CToolPopup::DrawKeyLetters() {
  key_letters_ = true;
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
  machine_.press(e.GetX(), e.GetY(), TickCount(), e.ControlDown());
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
  machine_.release(TickCount());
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
  if (!layout_valid_) LayoutButtons();
  wxClientDC dc(this);
  prepare_letters(dc, zoom_);
  const std::string_view letters = kind_ == qv::kTemplatePaletteKind ? qv::kTemplateKeyLetters : qv::kSymbolKeyLetters;
  const auto& buttons = machine_.buttons();
  for (size_t i = 0; i < buttons.size() && i < letters.size(); ++i)
    draw_letter(dc, letters[i], qv::ButtonKeyLetterRect(buttons[i], zoom_));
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
    grid_->SetSize(GetClientSize());
    e.Skip();
  });
}

void CFloatDialogBar::SetZoom(int percent) {
  grid_->SetZoom(percent);
  const wxSize s = grid_->GetGridSize();
  sizes_.set_grid(s.x, s.y);
  InvalidateBestSize();
  SetClientSize(s);
}

wxSize CFloatDialogBar::DoGetBestSize() const { return {sizes_.floating.cx, sizes_.floating.cy}; }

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
