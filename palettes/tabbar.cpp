#include "palettes/tabbar.h"

#include <wx/control.h>
#include <wx/dcbuffer.h>
#include <wx/dcclient.h>
#include <wx/settings.h>

namespace qvpal {

namespace {
const wxColour kSelectedText(0, 0, 255);
const wxColour kUnselectedText(50, 50, 50);
}  // namespace

HTabCtrl::HTabCtrl(wxWindow* parent, wxWindowID id)
    : wxWindow(parent, id, wxDefaultPosition, wxDefaultSize, wxFULL_REPAINT_ON_RESIZE) {
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
  Bind(wxEVT_PAINT, &HTabCtrl::OnPaint, this);
  Bind(wxEVT_LEFT_DOWN, &HTabCtrl::OnLeftDown, this);
  Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
    LayoutTabs();
    OnTabChanged(selected_);
    Refresh();
    e.Skip();
  });
}

void HTabCtrl::AddTab(const wxString& text, wxWindow* page) {
  tabs_.push_back({text, page});
  LayoutTabs();
}

void HTabCtrl::Select(int index) {
  if (index < 0 || index >= static_cast<int>(tabs_.size())) return;
  selected_ = index;
  LayoutTabs();
}

wxWindow* HTabCtrl::GetPage(int index) const {
  return index >= 0 && index < static_cast<int>(tabs_.size()) ? tabs_[static_cast<size_t>(index)].page : nullptr;
}

void HTabCtrl::LayoutTabs() {
  if (tabs_.empty()) return;
  wxClientDC dc(this);
  dc.SetFont(GetFont());
  std::vector<int> widths;
  for (const Tab& t : tabs_) widths.push_back(dc.GetTextExtent(t.text).x);
  const wxSize c = GetClientSize();
  layout_ = qv::LayoutTabs(widths, dc.GetCharHeight(), {0, 0, c.x, c.y}, selected_, layout_.page);
}

void HTabCtrl::OnPaint(wxPaintEvent&) {
  wxAutoBufferedPaintDC dc(this);
  const wxColour face = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
  const wxColour hi = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNHIGHLIGHT);
  const wxColour shadow = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW);
  dc.SetBackground(wxBrush(face));
  dc.Clear();
  if (tabs_.empty() || layout_.tabs.size() != tabs_.size()) return;
  dc.SetFont(GetFont());
  auto draw_tab = [&](size_t i) {
    const qv::TabBox& b = layout_.tabs[i];
    const qv::Rect& r = b.tab;
    dc.SetPen(wxPen(face));
    dc.SetBrush(wxBrush(face));
    dc.DrawRectangle(r.left, r.top, r.right - r.left, r.bottom - r.top);
    dc.SetPen(wxPen(hi));
    dc.DrawLine(r.left, r.bottom, r.left, r.top + 2);
    dc.DrawLine(r.left, r.top + 2, r.left + 2, r.top);
    dc.DrawLine(r.left + 2, r.top, r.right - 2, r.top);
    dc.SetPen(wxPen(shadow));
    dc.DrawLine(r.right - 2, r.top, r.right, r.top + 2);
    dc.DrawLine(r.right, r.top + 2, r.right, r.bottom);
    dc.DrawLine(r.right - 1, r.top + 1, r.right - 1, r.bottom);
    dc.SetTextForeground(static_cast<int>(i) == selected_ ? kSelectedText : kUnselectedText);
    const wxRect text(r.left + b.text.left, r.top, b.text.right - b.text.left, r.bottom - r.top);
    dc.DrawLabel(wxControl::Ellipsize(tabs_[i].text, dc, wxELLIPSIZE_END, text.width), text,
                 wxALIGN_LEFT | wxALIGN_CENTER_VERTICAL);
  };
  for (size_t i = 0; i < tabs_.size(); ++i)
    if (static_cast<int>(i) != selected_) draw_tab(i);
  if (selected_ >= 0 && selected_ < static_cast<int>(tabs_.size())) draw_tab(static_cast<size_t>(selected_));
  // The page frame under the last row.
  const int w = GetClientSize().x - 2, bottom = GetClientSize().y;
  const int y = layout_.tabs.back().tab.bottom;
  dc.SetPen(wxPen(hi));
  dc.DrawLine(0, y, w, y);
  dc.DrawLine(0, y, 0, bottom - 1);
  dc.SetPen(wxPen(shadow));
  dc.DrawLine(w, y, w, bottom - 1);
  dc.DrawLine(0, bottom - 1, w, bottom - 1);
  if (selected_ >= 0 && selected_ < static_cast<int>(tabs_.size())) {
    const qv::Rect& s = layout_.tabs[static_cast<size_t>(selected_)].tab;
    if (s.bottom == y) {
      dc.SetPen(wxPen(face));
      dc.DrawLine(s.left + 1, y, s.right - 1, y);
    }
  }
}

void HTabCtrl::OnLeftDown(wxMouseEvent& e) {
  const int i = qv::HitTab(layout_, selected_, e.GetX(), e.GetY());
  if (i >= 0) {
    Select(i);
    Refresh();
    OnTabChanged(i);
  }
  e.Skip();
}

CToolTab::CToolTab(wxWindow* parent, wxWindowID id) : HTabCtrl(parent, id) {}

wxRect CToolTab::GetPageRect() const {
  const qv::Rect& p = layout().page;
  return wxRect(p.left, p.top, std::max(0, p.right - p.left), std::max(0, p.bottom - p.top));
}

void CToolTab::OnTabChanged(int index) {
  if (layout().tabs.empty()) return;
  if (wxWindow* old = GetPage(shown_); old && shown_ != index) old->Hide();
  if (wxWindow* page = GetPage(index)) {
    page->SetSize(GetPageRect());
    page->Show();
    page->Raise();
    page->Refresh();
    shown_ = index;
  }
}

CTabDialogBar::CTabDialogBar(wxWindow* parent)
    : COccupiedBar(parent, qv::kTabBarSpec.title, qv::kTabBarSpec.cx, qv::kTabBarSpec.cy) {
  tabs_ = new CToolTab(this, 1004);
  template_ = new CToolPalette(tabs_, qv::kTemplatePaletteKind, 1000);
  symbol_ = new CToolPalette(tabs_, qv::kSymbolPaletteKind, 1001);
  symbol_->Hide();
  tabs_->AddTab("Template", template_);
  tabs_->AddTab("Symbol", symbol_);
  Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
    const wxSize c = GetClientSize();
    const qv::Rect r = qv::PlaceTabStrip(c.x, c.y, IsFloating() ? qv::BarDock::Floating : qv::BarDock::Top);
    if (r.right > r.left && r.bottom > r.top) tabs_->SetSize(r.left, r.top, r.right - r.left, r.bottom - r.top);
    e.Skip();
  });
}

CTipWnd::CTipWnd(wxWindow* parent) : wxPopupWindow(parent, wxBORDER_SIMPLE) {
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    dc.SetBackground(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_INFOBK)));
    dc.Clear();
    dc.SetFont(GetFont());
    dc.SetTextForeground(wxSystemSettings::GetColour(wxSYS_COLOUR_INFOTEXT));
    dc.DrawLabel(text_, wxRect(GetClientSize()), wxALIGN_CENTER);
  });
}

}  // namespace qvpal
