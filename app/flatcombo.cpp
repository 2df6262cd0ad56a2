#include "app/flatcombo.h"

#include "dialogs/wx/wxkit.h"
#include "platform/appsettings.h"

#include <wx/combobox.h>
#include <wx/dcclient.h>
#include <wx/display.h>
#include <wx/popupwin.h>
#include <wx/settings.h>
#include <wx/textctrl.h>
#include <wx/vlbox.h>

#include <algorithm>

namespace qvapp {

namespace {

constexpr int kItemTextLeft = 3;
constexpr int kItemPadding = 4;
constexpr int kTipGap = 4;
constexpr int kTipDpi = 96;
constexpr int kArrowHalf = 3;
// Keys below this are controls; the box eats Alt with a printable key (the
// list's own Alt+Down still opens it).
constexpr int kFirstPrintable = 32, kPastPrintable = 127;

COLORREF to_colorref(const wxColour& c) { return RGB(c.Red(), c.Green(), c.Blue()); }
wxColour to_wx(COLORREF c) { return wxColour(GetRValue(c), GetGValue(c), GetBValue(c)); }

wxBitmap to_bitmap(const qv::ImageCanvas& picture, bool magenta_key) {
  const int w = picture.width(), h = picture.height();
  wxImage image(w, h, false);
  unsigned char* out = image.GetData();
  for (int row = 0; row < h; ++row) {
    const auto* p = reinterpret_cast<const uint32_t*>(picture.data() + static_cast<size_t>(row) * picture.stride());
    for (int col = 0; col < w; ++col) {
      *out++ = static_cast<unsigned char>(p[col] >> 16);
      *out++ = static_cast<unsigned char>(p[col] >> 8);
      *out++ = static_cast<unsigned char>(p[col]);
    }
  }
  if (magenta_key) image.SetMaskColour(255, 0, 255);
  return wxBitmap(image);
}

// A 1-pixel rectangle, top and left in one colour, bottom and right in the
// other (the right column and bottom row take the second colour whole).
void draw_ring(wxDC& dc, const qv::FrameRing& ring) {
  const qv::Rect& r = ring.r;
  if (r.empty()) return;
  dc.SetPen(*wxTRANSPARENT_PEN);
  dc.SetBrush(wxBrush(to_wx(ring.top_left)));
  dc.DrawRectangle(r.left, r.top, r.width() - 1, 1);
  dc.DrawRectangle(r.left, r.top, 1, r.height() - 1);
  dc.SetBrush(wxBrush(to_wx(ring.bottom_right)));
  dc.DrawRectangle(r.right - 1, r.top, 1, r.height());
  dc.DrawRectangle(r.left, r.bottom - 1, r.width(), 1);
}

}  // namespace

// ---- flat boxes

namespace {
// The colours the toolkit gives its own combo box. Asking makes a hidden
// combo box of the toolkit's every time (a twenty-fifth of the start for the
// six boxes of the main window), so the answer is kept until the theme
// changes.
struct ThemeColours {
  wxVisualAttributes attrs;
  bool known = false;
};
ThemeColours& theme_colours() {
  static ThemeColours c;
  return c;
}
// The size the toolkit's combo code gives a box around an empty text. The
// toolkit keeps the height of the last font only and makes a hidden combo
// box of its own for any other font, so boxes of different fonts sized in
// turn made one each time; kept here for every font until the theme
// changes.
struct Around {
  wxSize size;  // what the toolkit answered for a box with these
  int button, indent, margin_x, margin_y;
};
std::map<std::string, Around>& sizes_around_text() {
  static std::map<std::string, Around> sizes;
  return sizes;
}
}  // namespace

FlatComboBox::FlatComboBox(wxWindow* parent, const wxSize& size, long style, bool always_raised)
    : state_(always_raised), always_raised_(always_raised) {
  // Made in two steps, so that the making already asks this class for the
  // theme's colours.
  creating_ = true;
  Create(parent, wxID_ANY, wxString(), wxDefaultPosition, size, 0, nullptr, style | wxBORDER_NONE);
  creating_ = false;
  Bind(wxEVT_PAINT, &FlatComboBox::OnPaint, this);
  Follow(this);
  if (wxTextCtrl* t = GetTextCtrl()) Follow(t);
}

void FlatComboBox::OnThemeChange() {
  // As the toolkit's own box does, with the colours kept: a box being made
  // takes them, a change of theme asks again.
  ThemeColours& theme = theme_colours();
  if (!creating_ || !theme.known) {
    theme.attrs = wxComboBox::GetClassDefaultAttributes();
    theme.known = true;
    sizes_around_text().clear();
  }
  if (!m_hasTcBgCol) m_tcBgCol = theme.attrs.colBg;
  if (!m_hasFgCol) SetOwnForegroundColour(theme.attrs.colFg);
  if (!HasTransparentBackground()) SetOwnBackgroundColour(GetParent()->GetBackgroundColour());
}

wxSize FlatComboBox::SizeAroundText() const {
  // The toolkit's size is the font's height and the text's width plus the
  // button, the text's indent and the margins: what one box of a font
  // measured serves every other box of that font.
  const wxPoint margins = GetMargins();
  const Around here{wxSize(), m_btnArea.width, GetNativeTextIndent(), std::max(0, margins.x), std::max(0, margins.y)};
  const std::string font = (GetFont().IsOk() ? GetFont().GetNativeFontInfoDesc() : wxString()).ToStdString(wxConvUTF8);
  auto [it, added] = sizes_around_text().try_emplace(font);
  if (added) {
    it->second = here;
    it->second.size = GetSizeFromTextSize(0);
  }
  const Around& seen = it->second;
  return wxSize(seen.size.x - seen.button - seen.indent - seen.margin_x + here.button + here.indent + here.margin_x,
                seen.size.y - seen.margin_y + here.margin_y);
}

wxSize FlatComboBox::DoGetBestSize() const {
  // The toolkit's width is the text's plus a constant: the same answers as
  // its own, from the kept size around an empty text.
  const wxSize around = SizeAroundText();
  const int width = GetMinSize().x;
  if (width > 0 && GetCount() > 0) return wxSize(width, around.y);
  int text = 0;
  if (GetCount() > 0) text = const_cast<FlatComboBox*>(this)->GetWidestItemWidth();
  else text = m_mainWindow && m_mainWindow->GetHandle() ? m_mainWindow->GetBestSize().x : FromDIP(80);
  return wxSize(around.x + text, around.y);
}

void FlatComboBox::Follow(wxWindow* w) {
  // The pointer may go from the box onto its edit and back: it is over the
  // box while it is inside the box's rectangle.
  auto pointer = [this](wxMouseEvent& e) {
    CheckPointer();
    e.Skip();
  };
  w->Bind(wxEVT_ENTER_WINDOW, pointer);
  w->Bind(wxEVT_LEAVE_WINDOW, pointer);
  // The focus has moved once the event is over.
  auto focus = [this](wxFocusEvent& e) {
    e.Skip();
    CallAfter([this] { CheckFocus(); });
  };
  w->Bind(wxEVT_SET_FOCUS, focus);
  w->Bind(wxEVT_KILL_FOCUS, focus);
  w->Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& e) {
    SetButtonDown(true);
    e.Skip();
  });
  w->Bind(wxEVT_LEFT_UP, [this](wxMouseEvent& e) {
    SetButtonDown(false);
    e.Skip();
  });
  w->Bind(wxEVT_KEY_DOWN, [](wxKeyEvent& e) {
    const int k = e.GetKeyCode();
    if (e.AltDown() && !e.ControlDown() && k >= kFirstPrintable && k < kPastPrintable) return;
    e.Skip();
  });
}

void FlatComboBox::CheckPointer() {
  // Before its window is on the screen (the list closing while the bars are
  // made) the box has no place on the screen, and the pointer is not over it.
  SetPointerOver(IsShownOnScreen() && GetScreenRect().Contains(wxGetMousePosition()));
}

void FlatComboBox::CheckFocus() {
  const wxWindow* f = FindFocus();
  SetFocusLook(f && (f == this || f == GetTextCtrl()));
}

void FlatComboBox::SetPointerOver(bool over) {
  if (state_.set_pointer_over(over)) Refresh(false);
}
void FlatComboBox::SetFocusLook(bool has) {
  if (state_.set_focus(has)) Refresh(false);
}
void FlatComboBox::SetButtonDown(bool down) {
  if (state_.set_button_down(down)) Refresh(false);
}

void FlatComboBox::CompleteTyped(std::function<std::string(const std::string&)> complete,
                                 std::function<void()> then) {
  const wxString typed = GetValue();
  const size_t before = typed_length_;
  typed_length_ = typed.length();
  if (typed.length() <= before) return;
  // The edit moves its caret after it has told of the change: the rest is
  // looked at once the key is done.
  CallAfter([this, typed, complete = std::move(complete), then = std::move(then)] {
    if (GetValue() != typed || GetInsertionPoint() != static_cast<long>(typed.length())) return;
    const std::string full = complete(qvwx::from_wx(typed));
    const wxString whole = qvwx::to_wx(full);
    if (full.empty() || whole.length() <= typed.length()) return;
    ChangeValue(typed + whole.Mid(typed.length()));
    SetSelection(static_cast<long>(typed.length()), static_cast<long>(whole.length()));
    typed_length_ = whole.length();
    if (then) then();
  });
}

void FlatComboBox::ForgetTyped() { typed_length_ = GetValue().length(); }

void FlatComboBox::ShowPopup() {
  // The release of the button that opened the list goes to the list.
  SetButtonDown(false);
  if (always_raised_) {
    // The status bar's box: its whole list as far as the screen allows.
    const wxRect r = GetScreenRect();
    const int display = wxDisplay::GetFromWindow(this);
    const wxRect screen = wxDisplay(display == wxNOT_FOUND ? 0u : static_cast<unsigned>(display)).GetGeometry();
    SetPopupMaxHeight(qv::StatusListHeight(OnMeasureItem(0), static_cast<int>(GetCount()), 0, r.y - screen.y,
                                           r.GetBottom() + 1 - screen.y, screen.height));
  }
  wxOwnerDrawnComboBox::ShowPopup();
}

void FlatComboBox::HidePopup(bool generate_event) {
  wxOwnerDrawnComboBox::HidePopup(generate_event);
  SetButtonDown(false);
  CheckPointer();
}

namespace {
qv::FlatColors flat_colors() {
  return {to_colorref(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNHIGHLIGHT)),
          to_colorref(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW)),
          to_colorref(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE))};
}
}  // namespace

void FlatComboBox::DrawButton(wxDC& dc, const wxRect& rect, int) {
  dc.SetPen(*wxTRANSPARENT_PEN);
  dc.SetBrush(wxBrush(to_wx(flat_colors().face)));
  dc.DrawRectangle(rect);
  // The arrow, one pixel down and right while pressed.
  const int shift = state_.look() == qv::FlatLook::Pressed ? 1 : 0;
  const int cx = rect.x + rect.width / 2 + shift, cy = rect.y + rect.height / 2 + shift;
  const wxPoint arrow[3] = {{cx - kArrowHalf, cy - 1}, {cx + kArrowHalf + 1, cy - 1}, {cx, cy + kArrowHalf}};
  dc.SetBrush(wxBrush(wxSystemSettings::GetColour(IsEnabled() ? wxSYS_COLOUR_BTNTEXT : wxSYS_COLOUR_GRAYTEXT)));
  dc.DrawPolygon(3, arrow);
}

void FlatComboBox::OnPaint(wxPaintEvent& e) {
  wxGenericComboCtrl::OnPaintEvent(e);
  wxPaintDC dc(this);
  DrawFrame(dc);
}

void FlatComboBox::DrawFrame(wxDC& dc) {
  // Colours are read at every painting, so a change of the desktop's
  // colours shows at the next one.
  const wxSize all = GetClientSize();
  for (const qv::FrameRing& ring :
       qv::FlatComboFrame(all.x, all.y, GetButtonSize().x - 2, state_.look(), IsEnabled(), flat_colors()))
    draw_ring(dc, ring);
}

wxColour FlatComboBox::ItemTextColour(int flags) const {
  if ((flags & wxODCB_PAINTING_SELECTED) && !(flags & wxODCB_PAINTING_CONTROL))
    return wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT);
  return IsEnabled() ? GetForegroundColour() : wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT);
}

void FlatComboBox::OnDrawItem(wxDC& dc, const wxRect& rect, int item, int flags) const {
  if (item == wxNOT_FOUND) return;
  dc.SetTextForeground(ItemTextColour(flags));
  dc.DrawText(GetString(static_cast<unsigned>(item)), rect.x + kItemTextLeft,
              rect.y + (rect.height - dc.GetCharHeight()) / 2);
}

wxCoord FlatComboBox::OnMeasureItem(size_t) const { return GetCharHeight() + kItemPadding; }

// ---- the font box

FontComboBox::FontComboBox(wxWindow* parent, const wxSize& size, const qv::MainBoxes& boxes)
    : FlatComboBox(parent, size, 0), boxes_(boxes) {}

// The tip is a child of the box and goes with it.
FontComboBox::~FontComboBox() = default;

const wxBitmap& FontComboBox::Icon(qv::FontKind kind) const {
  auto it = icons_.find(kind);
  if (it != icons_.end()) return it->second;
  wxBitmap b;
  if (auto picture = qv::RenderFontKindIcon(kind); picture && picture->ok()) b = to_bitmap(*picture, true);
  return icons_[kind] = b;
}

wxCoord FontComboBox::OnMeasureItem(size_t) const { return qv::FontItemHeight(GetCharHeight()); }

void FontComboBox::OnDrawItem(wxDC& dc, const wxRect& rect, int item, int flags) const {
  if (item == wxNOT_FOUND) return;
  const bool in_list = !(flags & wxODCB_PAINTING_CONTROL);
  // The highlighted item's tip follows the highlight, by pointer or keys.
  if (in_list && (flags & wxODCB_PAINTING_SELECTED) && item != highlighted_) {
    highlighted_ = item;
    auto* self = const_cast<FontComboBox*>(this);
    self->CallAfter([self, item] {
      if (self->IsPopupShown() && self->highlighted_ == item) self->ShowTip(item);
    });
  }
  const int text_height = dc.GetCharHeight();
  const qv::FontItemLook look = qv::LookOfFontItem(boxes_, item, text_height, rect.height);
  if (look.icon) {
    const wxBitmap& icon = Icon(look.kind);
    if (icon.IsOk()) dc.DrawBitmap(icon, rect.x, rect.y + (rect.height - icon.GetHeight()) / 2, true);
  }
  const wxColour text = ItemTextColour(flags);
  dc.SetTextForeground(text);
  // The name at the item's top, so the double line falls under it.
  dc.DrawText(GetString(static_cast<unsigned>(item)), rect.x + qv::kFontTextLeft, rect.y);
  if (look.double_line && in_list) {
    dc.SetPen(wxPen(text));
    for (int y : look.line_y) dc.DrawLine(rect.x, rect.y + y, rect.x + rect.width, rect.y + y);
  }
}

void FontComboBox::ShowTip(int item) {
  if (item < 0 || !IsPopupShown() || !qv::HasFontTip(boxes_, item)) {
    if (tip_) tip_->Hide();
    tip_item_ = -1;
    return;
  }
  const auto picture = qv::RenderFontTip(qv::FontTipFor(boxes_.item(qv::kFontBoxId, item), kTipDpi));
  if (!picture || !picture->ok()) return;
  tip_picture_ = to_bitmap(*picture, false);
  if (!tip_) {
    tip_ = new wxPopupWindow(this, wxBORDER_NONE);
    tip_->Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
      wxPaintDC dc(tip_);
      if (tip_picture_.IsOk()) dc.DrawBitmap(tip_picture_, 0, 0);
    });
  }
  tip_->SetSize(tip_picture_.GetSize());
  // Beside the list, level with the item; on the list's left when the
  // screen ends first.
  wxPoint at = ClientToScreen(wxPoint(GetSize().x + kTipGap, GetSize().y));
  int list_left = at.x;
  if (auto* list = dynamic_cast<wxVListBox*>(GetPopupControl() ? GetPopupControl()->GetControl() : nullptr)) {
    const wxRect r = list->GetItemRect(static_cast<size_t>(item));
    at = list->ClientToScreen(wxPoint(list->GetSize().x + kTipGap, r.y));
    list_left = list->GetScreenPosition().x;
  }
  const int display = wxDisplay::GetFromWindow(this);
  const wxRect screen = wxDisplay(display == wxNOT_FOUND ? 0u : static_cast<unsigned>(display)).GetGeometry();
  if (at.x + tip_picture_.GetWidth() > screen.GetRight()) at.x = list_left - kTipGap - tip_picture_.GetWidth();
  tip_->Move(at);
  tip_->Show();
  tip_->Refresh();
  tip_item_ = item;
}

void FontComboBox::HidePopup(bool generate_event) {
  FlatComboBox::HidePopup(generate_event);
  highlighted_ = -1;
  if (tip_) tip_->Hide();
  tip_item_ = -1;
}

}  // namespace qvapp
