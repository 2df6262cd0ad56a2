/*
 * Shows the user's own palette items as one horizontally scrolling row and puts that row into a
 * docking bar. Mouse, scroll, menu and drop events go to strip_, which holds the items, the cells,
 * the first visible index and the insertion point; the window draws from that state. LoadItemList
 * has to run before edits can reach the disk, since it sets the path that Save writes to. A size
 * or zoom change passes through repaint, which lays the strip out again before the scroll bar and
 * the picture are updated.
 */
#include "palettes/useritempalette.h"

#include "app/ids.h"
#include "app/wxclipboard.h"
#include "palettes/model/geometry.h"
#include "platform/clipboard.h"
#include "platform/host.h"
#include "platform/appsettings.h"
#include "platform/profile.h"

#include <wx/dataobj.h>
#include <wx/dcbuffer.h>
#include <wx/dnd.h>
#include <wx/menu.h>
#include <wx/settings.h>

namespace qvpal {

namespace {

constexpr int kDeleteCommand = 32894;
// Side of an item's square picture before zoom; OnPaint scales it.
constexpr int kCellPicture = 29;

// Takes palette items dropped on the strip: the dropped bytes themselves
// are read (not whatever the clipboard holds by then), and only a valid
// 12-byte item is taken.
class UserItemDropTarget : public wxDropTarget {
 public:
  // SetDataObject hands ownership to the drop target base; data_ stays as a typed pointer for
  // reading the bytes and must not be deleted here.
  explicit UserItemDropTarget(CUserItemPalette* p) : palette_(p) {
    data_ = new wxCustomDataObject(qvapp::WxClipboard::target_of(qv::kClipItem));
    SetDataObject(data_);
  }
  wxDragResult OnDragOver(wxCoord x, wxCoord y, wxDragResult def) override {
    if (def == wxDragNone) return wxDragNone;
    // Scrolling comes first because it can change which item lies under the pointer, and the
    // insertion point is worked out from that.
    palette_->strip().auto_scroll(x, y, TickCount());
    palette_->strip().set_insertion_at(x, y);
    return wxDragCopy;
  }
  void OnLeave() override { palette_->ClearInsertionPoint(); }
  wxDragResult OnData(wxCoord x, wxCoord y, wxDragResult def) override {
    // GetData fills data_ from the drop, so it must succeed before the bytes are decoded.
    if (!GetData()) return wxDragNone;
    const auto ref = qv::DecodePaletteItemRef(data_->GetData(), data_->GetSize());
    if (!ref) return wxDragNone;
    palette_->strip().set_insertion_at(x, y);
    palette_->strip().drop(*ref);
    // A move is reported as a copy, because a move result would tell the source that it may remove
    // its own item.
    return def == wxDragMove ? wxDragCopy : def;
  }

 private:
  CUserItemPalette* palette_;
  wxCustomDataObject* data_;
};

}  // namespace

CUserItemPalette::CUserItemPalette(wxWindow* parent, wxWindowID id)
    : wxWindow(parent, id, wxDefaultPosition, wxDefaultSize, wxHSCROLL | wxALWAYS_SHOW_SB | wxFULL_REPAINT_ON_RESIZE),
      strip_(*this), store_([](const std::string& m) { qv::host().message_box(m, "", qv::MB_OK); }) {
  // wxAutoBufferedPaintDC requires this style; OnPaint then has to fill the whole background
  // itself.
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  Bind(wxEVT_PAINT, &CUserItemPalette::OnPaint, this);
  for (auto type : {wxEVT_SCROLLWIN_LINEUP, wxEVT_SCROLLWIN_LINEDOWN, wxEVT_SCROLLWIN_PAGEUP,
                    wxEVT_SCROLLWIN_PAGEDOWN, wxEVT_SCROLLWIN_THUMBTRACK, wxEVT_SCROLLWIN_THUMBRELEASE,
                    wxEVT_SCROLLWIN_TOP, wxEVT_SCROLLWIN_BOTTOM})
    Bind(type, &CUserItemPalette::OnScroll, this);
  Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& e) {
    strip_.press(e.GetX(), e.GetY());
    FocusActiveView(nullptr);
  });
  Bind(wxEVT_LEFT_UP, [this](wxMouseEvent& e) {
    // The "Check" setting is read at each release, so a changed value counts from the next one;
    // kCheckAsk applies when none is stored.
    strip_.release(e.GetX(), e.GetY(), e.AltDown(), qv::profile().get_int(qv::kAppSection, "Check", qv::kCheckAsk));
  });
  Bind(wxEVT_MOTION, [this](wxMouseEvent& e) { strip_.move(e.GetX(), e.GetY()); });
  Bind(wxEVT_MOUSEWHEEL, [this](wxMouseEvent& e) {
    // Turns rotation into whole notches: -240 with a delta of 120 gives -2. The test keeps a zero
    // delta from dividing.
    if (e.GetWheelDelta() > 0) strip_.scroll_by(e.GetWheelRotation() / e.GetWheelDelta());
  });
  Bind(wxEVT_CONTEXT_MENU, &CUserItemPalette::OnContextMenu, this);
  // The item menu's "Delete": the command number goes through the toolkit's
  // id table like every menu's; the strip answers its update request itself
  // (the main window knows no such command).
  const int delete_id = qvapp::wx_id_of(kDeleteCommand);
  Bind(wxEVT_MENU, [this](wxCommandEvent&) {
    strip_.delete_item_at_mouse(qv::profile().get_int(qv::kAppSection, "Check", qv::kCheckAsk));
  }, delete_id);
  Bind(wxEVT_UPDATE_UI, [](wxUpdateUIEvent& e) { e.Enable(true); }, delete_id);
  Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
    repaint();
    e.Skip();
  });
  SetDropTarget(new UserItemDropTarget(this));
}

CUserItemPalette::~CUserItemPalette() {
  // Written whole once more at the end of the run.
  if (loaded_) Save();
}

// loaded_ records that a path was found, not that the file could be read. Without a path the strip
// keeps the items it has.
void CUserItemPalette::LoadItemList() {
  loaded_ = qv::UserItemListPath(path_);
  if (loaded_) strip_.set_items(store_.load(path_));
  repaint();
}

// With an empty path nothing is written, and edits last only as long as the window.
void CUserItemPalette::Save() {
  if (!path_.empty()) store_.save(path_, strip_.items());
}

void CUserItemPalette::ClearInsertionPoint() {
  if (strip_.insertion() < 0) return;
  strip_.clear_insertion();
  repaint();
}

void CUserItemPalette::SetZoom(int percent) {
  zoom_ = percent;
  repaint();
}

// Takes screen coordinates. The result says whether the pointer was over the strip, not whether
// the row moved.
bool CUserItemPalette::ScrollByWheel(int notches, const wxPoint& screen) {
  if (!IsShownOnScreen() || !GetScreenRect().Contains(screen)) return false;
  strip_.scroll_by(notches);
  return true;
}

bool CUserItemPalette::start_drag(const qv::PaletteItemRef& ref) {
  const bool ok = DragPaletteItem(this, ref);
  if (!ok) ShowClipboardFailure();
  return ok;
}

bool CUserItemPalette::confirm_delete() {
  return qv::host().message_box("Do you really want to delete this item?", "", qv::MB_OKCANCEL) == qv::IDOK;
}

// Writes the whole list at each change, so the file does not wait for the destructor.
void CUserItemPalette::changed() {
  Save();
  repaint();
}

void CUserItemPalette::repaint() {
  const wxSize c = GetClientSize();
  strip_.layout(c.x, c.y, zoom_);
  SyncScrollBar();
  // No background erase is needed, as OnPaint clears the full client area.
  Refresh(false);
}

void CUserItemPalette::SyncScrollBar() {
  const int count = static_cast<int>(strip_.items().size());
  const int page = strip_.scroll_page();
  // The range is at least 1, so an empty list still gives the bar a valid range. With 10 items and
  // a page of 4, the thumb runs from 0 to 6.
  SetScrollbar(wxHORIZONTAL, strip_.first_visible(), page, std::max(count, 1));
}

void CUserItemPalette::OnScroll(wxScrollWinEvent& e) {
  using S = qv::UserItemStrip::Scroll;
  const wxEventType t = e.GetEventType();
  // Top and bottom events keep the code Other. Thumb tracking and release share one code, so the
  // row follows the thumb while it is dragged.
  S code = S::Other;
  if (t == wxEVT_SCROLLWIN_LINEUP) code = S::LineLeft;
  else if (t == wxEVT_SCROLLWIN_LINEDOWN) code = S::LineRight;
  else if (t == wxEVT_SCROLLWIN_PAGEUP) code = S::PageLeft;
  else if (t == wxEVT_SCROLLWIN_PAGEDOWN) code = S::PageRight;
  else if (t == wxEVT_SCROLLWIN_THUMBTRACK || t == wxEVT_SCROLLWIN_THUMBRELEASE) code = S::Thumb;
  strip_.scroll(code, e.GetPosition());
}

void CUserItemPalette::OnContextMenu(wxContextMenuEvent& e) {
  wxPoint p = e.GetPosition();
  // A menu opened from the keyboard carries no position, so the last mouse point stands in for it.
  p = p == wxDefaultPosition ? wxPoint(strip_.last_mouse().x, strip_.last_mouse().y) : ScreenToClient(p);
  if (strip_.index_at(p.x, p.y) < 0) return;
  // The Delete handler acts on the strip's last mouse point, so it must be set before the menu
  // opens.
  strip_.set_last_mouse(p.x, p.y);
  wxMenu menu;
  menu.Append(qvapp::wx_id_of(kDeleteCommand), "&Delete");
  PopupMenu(&menu, p);
}

void CUserItemPalette::OnPaint(wxPaintEvent&) {
  const wxSize c = GetClientSize();
  strip_.layout(c.x, c.y, zoom_);
  wxAutoBufferedPaintDC dc(this);
  dc.SetBackground(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE)));
  dc.Clear();
  const double f = qv::zoom_factor(zoom_);
  const int s = qv::zoom_trunc(kCellPicture * f);
  const auto& items = strip_.items();
  const auto& cells = strip_.cells();
  // i walks the items from the first visible one and k walks the cells from 0. With first visible
  // 3, 10 items and 5 cells, items 3 to 7 are drawn.
  size_t i = static_cast<size_t>(strip_.first_visible()), k = 0;
  for (; i < items.size() && k < cells.size(); ++i, ++k) {
    const qv::PaletteItemRef& ref = items[i];
    const qv::Rect& cell = cells[k];
    // Centres the picture in its cell: a cell from 0 to 40 with s = 29 starts it at 5.
    const int x0 = (cell.left + cell.right - s) / 2, y0 = (cell.top + cell.bottom - s) / 2;
    if (const qv::PaletteGroup* g = qv::palette_group(ref.kind, ref.group)) {
      // With 4 columns, item 7 is at column 3, row 1; at f = 1 its square starts at (91, 30). An
      // unknown group draws no picture, but its marks still appear.
      const int col = ref.item % g->columns(), row = ref.item / g->columns();
      // The 29-pixel square at (30 col + 1, 30 row) of the group's grid.
      const int sx = qv::zoom_trunc(f * (qv::kGridCell * col + 1)), sy = qv::zoom_trunc(f * qv::kGridCell * row);
      const wxBitmap part = PartBitmap(PalettePicture(ref.kind, ref.group, true, zoom_), {sx, sy, sx + s, sy + s});
      if (part.IsOk()) dc.DrawBitmap(part, x0, y0, true);
    }
    if (static_cast<int>(i) == strip_.insertion()) {
      dc.SetPen(wxPen(*wxBLACK, 2));
      dc.DrawLine(x0, y0, x0, y0 + s);
    }
    if (strip_.dragging() && static_cast<int>(i) == strip_.dragged_index()) {
      dc.SetPen(*wxBLACK_PEN);
      dc.SetBrush(*wxTRANSPARENT_BRUSH);
      // The extra pixel puts the right and bottom lines just outside the picture.
      dc.DrawRectangle(x0, y0, s + 1, s + 1);
    }
  }
  // The line after the last item.
  if (!items.empty() && strip_.insertion() == static_cast<int>(items.size()) && i == items.size() && k > 0) {
    // The loop ended with i past the last item, so that item is on screen and k - 1 is its cell.
    const qv::Rect& cell = cells[k - 1];
    const int x = (cell.left + cell.right - kCellPicture) / 2 + kCellPicture;
    const int y = (cell.top + cell.bottom - kCellPicture) / 2;
    dc.SetPen(wxPen(*wxBLACK, 2));
    dc.DrawLine(x, y, x, y + kCellPicture);
  }
}

// ---------------------------------------------------------------------------

CUserItemDialogBar::CUserItemDialogBar(wxWindow* parent)
    : COccupiedBar(parent, qv::kUserItemBarSpec.title, qv::kUserItemBarSpec.cx, qv::kUserItemBarSpec.cy) {
  palette_ = new CUserItemPalette(this, 1000);
  Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
    const wxSize c = GetClientSize();
    const qv::Rect r = qv::PlacePalette(c.x, c.y, IsFloating());
    // An empty rectangle, as in a very small bar, leaves the palette at its previous size.
    if (r.right > r.left && r.bottom > r.top) palette_->SetSize(r.left, r.top, r.right - r.left, r.bottom - r.top);
    e.Skip();
  });
}

void CUserItemDialogBar::SetZoom(int percent) {
  zoom_ = percent;
  palette_->SetZoom(percent);
  // The toolkit caches the best size, so it must be dropped for DoGetBestSize to see the new zoom.
  InvalidateBestSize();
}

bool CUserItemDialogBar::ScrollByWheel(int notches, const wxPoint& screen) {
  if (!IsShownOnScreen() || !GetScreenRect().Contains(screen)) return false;
  return palette_->ScrollByWheel(notches, screen);
}

wxSize CUserItemDialogBar::DoGetBestSize() const {
  qv::LayoutAsk ask;
  // The best size is the floating one even while the bar is docked.
  ask.dock = qv::BarDock::Floating;
  const qv::BarSize s = qv::PaletteBarLayout(qv::PaletteBarKind::UserItem, sizes_, zoom_, ask);
  return {s.cx, s.cy};
}

}  // namespace qvpal
