/*
 * Passes the mouse, key, scroll, menu and drag events of the clip grid to the palette object grid_
 * and shows what that object draws. Answers come back through the MacroPaletteWindow overrides,
 * which set the scroll bar, open or close the rename edit and have the bar renew its labels. The
 * bar around the grid chooses the folder shown and places the combo, grid and labels. A rename
 * ends through focus: a handler that takes the focus for the grid makes the edit lose it, which
 * commits the name. grid_.dragging_own marks a drag started here, so its drop moves a clip instead
 * of adding one.
 */
#include "app/clipswindow.h"

#include "app/app.h"
#include "app/frames.h"
#include "app/ids.h"
#include "app/mainbars.h"
#include "app/wxclipboard.h"
#include "dialogs/clipfolders.h"
#include "document/clipwriter.h"
#include "document/doc.h"
#include "document/view.h"
#include "platform/clipboard.h"
#include "platform/clipgrid.h"
#include "platform/imagecanvas.h"
#include "platform/userdata.h"

#include <wx/aui/floatpane.h>
#include <wx/dcbuffer.h>
#include <wx/dnd.h>
#include <wx/menu.h>
#include <wx/settings.h>

#include <chrono>

namespace qvapp {

namespace {

// Combo items before the folders.
constexpr int kDefaultItem = 0;
constexpr int kManageItem = 1;
// The folder at index i of the sorted-out list stands at item 2 + i; RefillFolderCombo and
// OnFolderSelected both depend on the two fixed items staying in front.
constexpr int kFirstFolderItem = 2;
constexpr int kComboTop = 2, kGridTop = 34, kBottomSpace = 58, kLabelHeight = 20, kLabelRise = 22;
constexpr int kComboItemHeight = 18;
// The least room between the count's text and the sort order.
constexpr int kLabelGap = 8;
constexpr int kWheelNotch = 120;
// The clipboard flags of a drag or copy of a clip: every format.
constexpr uint32_t kDragFlags = 0xFF;
constexpr int kRenameEditId = 1010;
// How long the floating frame's size must hold still before a width between
// two column steps is snapped.
constexpr int kSnapDelayMs = 150;

// Set at the end of the bar's constructor and cleared by its destructor. It does not own the bar,
// which belongs to its parent window.
CMacroItemDialogBar* g_clips = nullptr;

// A steady clock keeps the drag's scroll timing free of changes to the system time. The cut to 32
// bits wraps after about 49.7 days, so these values are good for differences, not as dates.
uint32_t now_ms() {
  using namespace std::chrono;
  return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

wxBitmap to_bitmap(const qv::ImageCanvas& picture) {
  const int w = picture.width(), h = picture.height();
  wxImage image(w, h, false);
  unsigned char* out = image.GetData();
  for (int row = 0; row < h; ++row) {
    // Rows of the canvas lie stride() bytes apart, which need not be width * 4, so the start is
    // worked out anew for each row. Red is taken from bits 16 to 23: a pixel 0x00FF8000 becomes
    // the bytes 255, 128, 0.
    const uint32_t* p = reinterpret_cast<const uint32_t*>(picture.data() + static_cast<size_t>(row) * picture.stride());
    for (int col = 0; col < w; ++col) {
      *out++ = static_cast<unsigned char>(p[col] >> 16);
      *out++ = static_cast<unsigned char>(p[col] >> 8);
      *out++ = static_cast<unsigned char>(p[col]);
    }
  }
  return wxBitmap(image);
}

// The drop target of the grid: the program's equations, read from the
// dropped data itself. It offers no other format, so file lists and text
// are refused by the toolkit before they reach it.
class ClipDropTarget : public wxDropTarget {
 public:
  // The base class takes ownership of the data object; OnData gets it back through GetDataObject.
  explicit ClipDropTarget(ClipGridWindow* w)
      : wxDropTarget(new wxCustomDataObject(WxClipboard::target_of(qv::kClipNative))), w_(w) {}
  wxDragResult OnEnter(wxCoord x, wxCoord y, wxDragResult def) override { return OnDragOver(x, y, def); }
  // Runs for every move of a drag over the grid. The copy result is given for a drag of the grid's
  // own clip too, since DragSelected allows copies only; whether the clip is moved is decided in
  // OnData.
  wxDragResult OnDragOver(wxCoord x, wxCoord y, wxDragResult def) override {
    w_->grid().AutoScrollAt(x, y, now_ms());
    w_->grid().ShowInsertionBar(x, y);
    return def == wxDragNone ? wxDragNone : wxDragCopy;
  }
  void OnLeave() override { w_->grid().HideInsertionBar(); }
  wxDragResult OnData(wxCoord x, wxCoord y, wxDragResult def) override {
    qv::CMacroPalette& g = w_->grid();
    g.HideInsertionBar();
    // GetData fills the data object from the drop, so it has to succeed before the object is read.
    if (!GetData()) return wxDragNone;
    auto* data = static_cast<wxCustomDataObject*>(GetDataObject());
    if (!data || !data->GetData()) return wxDragNone;
    std::string text(static_cast<const char*>(data->GetData()), data->GetSize());
    // The native data ends with a NUL; the clip keeps the text alone.
    if (const size_t nul = text.find('\0'); nul != std::string::npos) text.resize(nul);
    // DragSelected is still waiting in DoDragDrop when its own drop arrives here, so the flag
    // tells a clip moved within the grid from one that comes from elsewhere. Without this branch a
    // move would leave a second copy.
    if (g.dragging_own) {
      g.MoveClip(x, y);
      return def;
    }
    return g.AddClip(text, std::make_pair(int(x), int(y))) ? wxDragCopy : wxDragNone;
  }

 private:
  ClipGridWindow* w_;
};

}  // namespace

// ---- the grid

ClipGridWindow::ClipGridWindow(wxWindow* parent, CMacroItemDialogBar* bar)
    : wxWindow(parent, 1005, wxDefaultPosition, wxDefaultSize, wxVSCROLL | wxALWAYS_SHOW_SB | wxWANTS_CHARS),
      grid_(this),
      bar_(bar) {
  // The toolkit no longer erases the background, which avoids flicker but makes OnPaint
  // responsible for the whole client area.
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  edit_ = new wxTextCtrl(this, kRenameEditId, "", wxPoint(0, 0), wxSize(0, 0), wxTE_MULTILINE | wxTE_NO_VSCROLL);
  // A multi-line edit has no length limit of its own on this toolkit.
  edit_->Bind(wxEVT_TEXT, [this](wxCommandEvent&) {
    const wxString v = edit_->GetValue();
    if (v.length() > static_cast<size_t>(qv::kClipRenameLimit)) {
      // ChangeValue sends no text event, so this handler is not entered again by its own change.
      // The caret is put back at the end because replacing the text loses its place.
      edit_->ChangeValue(v.Left(qv::kClipRenameLimit));
      edit_->SetInsertionPointEnd();
    }
  });
  edit_->Hide();
  edit_->Bind(wxEVT_KILL_FOCUS, &ClipGridWindow::OnEditKillFocus, this);
  edit_->Bind(wxEVT_CHAR_HOOK, &ClipGridWindow::OnEditKey, this);
  Bind(wxEVT_PAINT, &ClipGridWindow::OnPaint, this);
  Bind(wxEVT_SIZE, &ClipGridWindow::OnSize, this);
  Bind(wxEVT_LEFT_DOWN, &ClipGridWindow::OnLeftDown, this);
  Bind(wxEVT_LEFT_UP, &ClipGridWindow::OnLeftUp, this);
  Bind(wxEVT_MOTION, &ClipGridWindow::OnMotion, this);
  Bind(wxEVT_LEFT_DCLICK, &ClipGridWindow::OnDoubleClick, this);
  Bind(wxEVT_CONTEXT_MENU, &ClipGridWindow::OnContextMenu, this);
  Bind(wxEVT_MOUSEWHEEL, &ClipGridWindow::OnWheel, this);
  Bind(wxEVT_MIDDLE_DOWN, [this](wxMouseEvent&) { SetFocus(); });
  for (auto type : {wxEVT_SCROLLWIN_LINEUP, wxEVT_SCROLLWIN_LINEDOWN, wxEVT_SCROLLWIN_PAGEUP, wxEVT_SCROLLWIN_PAGEDOWN,
                    wxEVT_SCROLLWIN_THUMBTRACK, wxEVT_SCROLLWIN_THUMBRELEASE, wxEVT_SCROLLWIN_TOP,
                    wxEVT_SCROLLWIN_BOTTOM})
    Bind(type, &ClipGridWindow::OnScroll, this);
  for (int id : {qv::ID_CLIP_INSERT, qv::ID_CLIP_COPY, qv::ID_CLIP_RENAME, qv::ID_CLIP_DELETE, qv::ID_CLIP_ASCEND,
                 qv::ID_CLIP_DESCEND}) {
    // The popup menu's choices arrive here, and id is captured by value because the loop variable
    // is gone by then.
    Bind(wxEVT_MENU, [this, id](wxCommandEvent&) { RunCommand(id); }, wx_id_of(id));
    // The card menu's items are the grid's own: their update requests stop
    // here instead of rising to the main window, which knows none of them.
    // They are always offered (each does nothing without its clip or
    // document).
    Bind(wxEVT_UPDATE_UI, [](wxUpdateUIEvent& e) { e.Enable(true); }, wx_id_of(id));
  }
  // The window takes ownership of the drop target.
  SetDropTarget(new ClipDropTarget(this));
  // This runs while the bar is still in its constructor, before its labels exist. A count_changed
  // or order_changed sent from here is harmless because the bar's update methods return when their
  // label is null.
  grid_.SetFolder();
}

ClipGridWindow::~ClipGridWindow() = default;

// The toolkit's largest position is the range less the thumb. With 10 rows in total and 4 in view
// the range is 11, so the bar reaches position 7.
void ClipGridWindow::set_scroll(int total_rows, int rows, int position) {
  SetScrollbar(wxVERTICAL, position, rows, total_rows + 1);
}

void ClipGridWindow::count_changed() {
  if (bar_) bar_->UpdateCountLabel();
}

void ClipGridWindow::order_changed() {
  if (bar_) bar_->UpdateSortLabel();
}

// The text is set with ChangeValue, so the length handler does not run for it. The edit is shown
// before it is given the focus, since a hidden window cannot take it.
void ClipGridWindow::open_rename(const qv::GridRect& where, const std::string& text) {
  edit_->ChangeValue(wxString::FromUTF8(text));
  edit_->SetSize(where.left, where.top, where.right - where.left, where.bottom - where.top);
  edit_->SelectAll();
  edit_->Show();
  edit_->SetFocus();
}

void ClipGridWindow::close_rename() {
  edit_->Hide();
  edit_->SetSize(0, 0, 0, 0);
}

void ClipGridWindow::OnEditKillFocus(wxFocusEvent& e) {
  // The focus is also lost when the edit is hidden after a rename has ended. The test keeps such a
  // loss from committing the text again.
  if (grid_.renaming()) grid_.CommitRename(edit_->GetValue().utf8_string());
  e.Skip();
}

void ClipGridWindow::OnEditKey(wxKeyEvent& e) {
  if (e.GetKeyCode() == WXK_ESCAPE) {
    // Esc keeps the name: the edit closes without taking what was typed.
    grid_.CancelRename();
    SetFocus();
    return;
  }
  e.Skip();
}

void ClipGridWindow::OnPaint(wxPaintEvent&) {
  // The paint context is made before the early returns because the toolkit requires one in every
  // paint handler; without it some platforms keep sending the event.
  wxPaintDC dc(this);
  int w = 0, h = 0;
  GetClientSize(&w, &h);
  if (w < 1 || h < 1) return;
  qv::ImageCanvas picture(w, h);
  if (!picture.ok()) return;
  grid_.PaintGrid(picture);
  dc.DrawBitmap(to_bitmap(picture), 0, 0);
}

void ClipGridWindow::OnSize(wxSizeEvent& e) {
  int w = 0, h = 0;
  // Only a change of width goes back to the top; a change of height alone keeps the first row.
  // last_width_ starts at -1, so the first size event always counts as a new width.
  GetClientSize(&w, &h);
  // A new width makes new columns: the grid starts again at its first row.
  if (w != last_width_) grid_.SetFirstRow(0);
  last_width_ = w;
  grid_.SetClientSize(w, h);
  Refresh(false);
  e.Skip();
}

// The press is only noted here; a drag starts later, in OnMotion, once the pointer has left
// press_. The focus moves before the grid sees the click, so a pending rename is committed while
// its clip is still the selected one.
void ClipGridWindow::OnLeftDown(wxMouseEvent& e) {
  ReleasePaletteButtons(0xFF);
  pressed_ = true;
  press_ = e.GetPosition();
  // Taking the focus ends a rename (the edit commits on losing it).
  SetFocus();
  grid_.OnLButtonDown(press_.x, press_.y);
}

void ClipGridWindow::OnLeftUp(wxMouseEvent&) { pressed_ = false; }

void ClipGridWindow::OnMotion(wxMouseEvent& e) {
  // One pixel away from press_ is enough to start a drag. The button's state is asked for as well
  // as pressed_, because a release outside the window may never reach OnLeftUp.
  if (grid_.renaming() || !pressed_ || !e.LeftIsDown() || e.GetPosition() == press_) return;
  if (!grid_.IsOnSelected(e.GetX(), e.GetY()) || !grid_.ActiveClip() || !GetActiveDocument()) return;
  DragSelected();
}

// Drags the selected clip by way of the clipboard object: the equation is first copied there, and
// the drag's data is then made from it. A failed copy ends the method before any drag state is
// set.
void ClipGridWindow::DragSelected() {
  CQuillvaneDoc* doc = GetActiveDocument();
  const qv::Clip* clip = grid_.ActiveClip();
  auto* board = dynamic_cast<WxClipboard*>(&qv::clipboard());
  if (!doc || !clip || !board) return;
  if (!CopyEquationToClipboard(*doc, clip->text, kDragFlags)) return;
  // Both fields must be set before DoDragDrop, which returns only when the drag is over.
  // ClipDropTarget::OnData runs inside that call and reads dragging_own.
  grid_.drag_source = grid_.selected();
  grid_.dragging_own = true;
  {
    // The drop source does not own its data, so the pointer keeps it alive. Being declared first,
    // it is also destroyed after the source.
    std::unique_ptr<wxDataObject> data(board->make_data_object());
    wxDropSource source(*data, this);
    source.DoDragDrop(wxDrag_CopyOnly);
  }
  grid_.dragging_own = false;
  grid_.drag_source = -1;
  // The release that ended the drag went to the drag loop and not to OnLeftUp, so the press is
  // cleared by hand. Otherwise the next motion could be taken for a new drag.
  pressed_ = false;
  grid_.LayoutCells();
  Refresh(false);
}

// Returns false and refreshes nothing when there is no document, no view or nothing was inserted.
// The view is renewed first, then the document's modified state, then the main window's bars.
bool ClipGridWindow::InsertSelected() {
  CQuillvaneDoc* doc = GetActiveDocument();
  CQuillvaneView* view = GetActiveView();
  if (!doc || !view || !grid_.InsertInto(*doc)) return false;
  view->RefreshEquation();
  // Hands the document its present modified state again instead of forcing it to true.
  doc->SetModifiedFlag(doc->modified != 0);
  if (CMainFrame* f = GetMainFrame()) f->UpdateBarsFromSelection(*doc);
  return true;
}

void ClipGridWindow::OnDoubleClick(wxMouseEvent& e) {
  // The second click inserts only over the selected clip, so a double click on an empty part of
  // the grid does nothing.
  if (grid_.IsOnSelected(e.GetX(), e.GetY())) InsertSelected();
}

void ClipGridWindow::OnContextMenu(wxContextMenuEvent& e) {
  wxPoint p = e.GetPosition();
  // A menu asked for from the keyboard carries no position and is opened for the grid's top left
  // corner. A mouse position comes in screen coordinates and has to be converted.
  p = p == wxDefaultPosition ? wxPoint(0, 0) : ScreenToClient(p);
  // The clip under the pointer is selected first because the menu's commands act on the selection.
  // Where there is no clip, no menu opens.
  if (!grid_.SelectAt(p.x, p.y)) return;
  SetFocus();
  wxMenu menu;
  menu.Append(wx_id_of(qv::ID_CLIP_INSERT), "Insert Equation");
  menu.Append(wx_id_of(qv::ID_CLIP_COPY), "Copy to Clipboard");
  menu.AppendSeparator();
  menu.Append(wx_id_of(qv::ID_CLIP_RENAME), "Rename");
  menu.Append(wx_id_of(qv::ID_CLIP_DELETE), "Delete");
  menu.AppendSeparator();
  menu.Append(wx_id_of(qv::ID_CLIP_ASCEND), "Ascend");
  menu.Append(wx_id_of(qv::ID_CLIP_DESCEND), "Descend");
  // The call lasts until the menu is closed, so the menu can live on the stack. The choice reaches
  // RunCommand through the handlers bound in the constructor.
  PopupMenu(&menu, p);
}

void ClipGridWindow::RunCommand(int id) {
  switch (id) {
    case qv::ID_CLIP_INSERT: InsertSelected(); break;
    case qv::ID_CLIP_COPY:
      if (CQuillvaneDoc* doc = GetActiveDocument())
        if (const qv::Clip* c = grid_.ActiveClip()) CopyEquationToClipboard(*doc, c->text, kDragFlags);
      break;
    case qv::ID_CLIP_RENAME: grid_.BeginRename(); break;
    case qv::ID_CLIP_DELETE: grid_.DeleteSelected(); break;
    case qv::ID_CLIP_ASCEND: grid_.SortClips(false); break;
    case qv::ID_CLIP_DESCEND: grid_.SortClips(true); break;
    default: break;
  }
}

void ClipGridWindow::OnWheel(wxMouseEvent& e) {
  SetFocus();
  // A positive rotation means the wheel turned away from the user, so a positive argument to
  // ScrollRows moves towards the first row. OnScroll uses the same sign.
  if (e.GetWheelRotation() == kWheelNotch) grid_.ScrollRows(1);
  else if (e.GetWheelRotation() == -kWheelNotch) grid_.ScrollRows(-1);
}

void ClipGridWindow::OnScroll(wxScrollWinEvent& e) {
  const int rows = grid_.layout().rows;
  // A page keeps one row of the old view: with 5 rows in view it moves 4. With 2 rows or fewer it
  // moves 1, so a page step is never zero.
  const int page = rows > 2 ? rows - 1 : 1;
  const wxEventType t = e.GetEventType();
  if (t == wxEVT_SCROLLWIN_LINEUP) grid_.ScrollRows(1);
  else if (t == wxEVT_SCROLLWIN_LINEDOWN) grid_.ScrollRows(-1);
  else if (t == wxEVT_SCROLLWIN_PAGEUP) grid_.ScrollRows(page);
  else if (t == wxEVT_SCROLLWIN_PAGEDOWN) grid_.ScrollRows(-page);
  else if (t == wxEVT_SCROLLWIN_THUMBTRACK || t == wxEVT_SCROLLWIN_THUMBRELEASE) grid_.SetFirstRow(e.GetPosition());
  else if (t == wxEVT_SCROLLWIN_TOP) grid_.SetFirstRow(0);
  else if (t == wxEVT_SCROLLWIN_BOTTOM) grid_.SetFirstRow(grid_.layout().total_rows);
  // Taking the focus commits an open rename, whose edit would otherwise stay in place while the
  // clips move beneath it.
  if (grid_.renaming()) SetFocus();
}

// ---- the folder combo

void CSeparatorComboBox::OnDrawItem(wxDC& dc, const wxRect& rect, int item, int flags) const {
  if (item == wxNOT_FOUND) return;
  // The control flag means the closed combo's own field is being drawn. The highlight colour is
  // for the selected row of the open list only.
  dc.SetTextForeground((flags & wxODCB_PAINTING_SELECTED) && !(flags & wxODCB_PAINTING_CONTROL)
                           ? wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT)
                           : GetForegroundColour());
  // The text is centred in height: in a row of 18 pixels, a font 14 high starts 2 pixels down.
  dc.DrawText(GetString(static_cast<unsigned>(item)), rect.x + 3, rect.y + (rect.height - dc.GetCharHeight()) / 2);
  // With separator_ at -1 no line is drawn, since item -1 has already returned above.
  if (item == separator_ && !(flags & wxODCB_PAINTING_CONTROL)) {
    dc.SetPen(wxPen(*wxBLACK, 1, wxPENSTYLE_DOT));
    dc.DrawLine(rect.x, rect.GetBottom(), rect.GetRight(), rect.GetBottom());
  }
}

wxCoord CSeparatorComboBox::OnMeasureItem(size_t) const { return kComboItemHeight; }

// ---- the bar

CMacroItemDialogBar::CMacroItemDialogBar(wxWindow* parent) : wxPanel(parent, wxID_ANY) {
  SetMinSize(wxSize(qv::kClipsWindowMinSize, qv::kClipsWindowMinSize));
  combo_ = new CSeparatorComboBox(this, 1006, "", wxPoint(0, 0), wxSize(200, -1), 0, nullptr, wxCB_READONLY);
  combo_->Append("Default Clips");
  combo_->Append("Manage Clip Folders...");
  // The grid is made before the two labels, so calls it makes to the bar meanwhile find null
  // labels and return.
  grid_ = new ClipGridWindow(this, this);
  count_ = new wxStaticText(this, wxID_ANY, "", wxPoint(0, 0), wxSize(150, kLabelHeight), wxST_NO_AUTORESIZE);
  sort_ = new wxStaticText(this, 1007, "", wxPoint(0, 0), wxSize(150, kLabelHeight), wxALIGN_RIGHT);
  const wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
  combo_->SetFont(font);
  count_->SetFont(font);
  sort_->SetFont(font);
  // Needs both the combo and the grid, as it selects the folder the grid shows.
  RefillFolderCombo();
  combo_->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) { OnFolderSelected(combo_->GetSelection()); });
  sort_->Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent&) { grid_->grid().SortClips(!grid_->grid().descending()); });
  UpdateCountLabel();
  UpdateSortLabel();
  // Leaves room for a count of four digits. It is measured after SetFont, because the width
  // depends on the font; a layout made earlier uses the field's initial 30.
  count_width_ = count_->GetTextExtent("0000 clips").GetWidth();
  Bind(wxEVT_SIZE, &CMacroItemDialogBar::OnSize, this);
  snap_timer_.SetOwner(this);
  Bind(wxEVT_TIMER, [this](wxTimerEvent&) { SnapFloatingWidth(); });
  g_clips = this;
  // The sink holds this bar, so the destructor has to remove it. Clips that come this way are
  // added without a drop position.
  qv::set_clip_sink([this](const std::string& qvf) { return grid_->grid().AddClip(qvf); });
}

CMacroItemDialogBar::~CMacroItemDialogBar() {
  // A bar made later has replaced both the pointer and the sink. The test keeps the end of an
  // older bar from cutting off the newer one.
  if (g_clips == this) {
    g_clips = nullptr;
    qv::set_clip_sink(nullptr);
  }
}

void CMacroItemDialogBar::UpdateCountLabel() {
  if (!count_) return;
  count_->SetLabel(qv::ClipCountLabel(grid_ ? grid_->grid().count() : 0));
  PlaceChildren();
}

void CMacroItemDialogBar::UpdateSortLabel() {
  if (!sort_) return;
  sort_->SetLabel(qv::ClipSortLabel(grid_ && grid_->grid().descending()));
  PlaceChildren();
}

void CMacroItemDialogBar::RefillFolderCombo() {
  while (combo_->GetCount() > kFirstFolderItem) combo_->Delete(combo_->GetCount() - 1);
  const std::vector<std::string> names = qv::ListClipFolders(false);
  for (const std::string& n : names) combo_->Append(wxString::FromUTF8(n));
  combo_->SetSeparator(names.empty() ? -1 : kManageItem);
  // The combo names the folder the grid shows.
  int shown = kDefaultItem;
  // One branch is a temporary, so the reference holds a string of its own that lives to the end of
  // the method. An empty name stands for the default folder and leaves item 0 selected; a match at
  // names[1] selects item 3.
  const std::string& current = grid_ ? grid_->grid().folder_name() : std::string();
  for (size_t i = 0; i < names.size(); ++i)
    if (!current.empty() && names[i] == current) shown = kFirstFolderItem + static_cast<int>(i);
  // Selecting from code sends no combo event, so OnFolderSelected is not called from here.
  combo_->SetSelection(shown);
}

void CMacroItemDialogBar::OnFolderSelected(int item) {
  qv::CMacroPalette& g = grid_->grid();
  if (item == kManageItem) {
    qv::dlg::CMacroItemFolderDialog dialog;
    const int result = dialog.DoModal();
    // A renamed folder is followed; a deleted one gives way to the default
    // folder (it is never made again under its old name).
    const std::string follow = dialog.Follow(g.folder_name());
    if (follow != g.folder_name()) g.SetFolder(follow);
    (void)result;
    // The combo still stands on the manage item, and folders may have been added or removed.
    // Refilling puts the name of the folder shown back in its field.
    RefillFolderCombo();
    return;
  }
  count_->SetLabel("");
  // The combo names the folder shown, also when the switch came from code.
  if (item >= 0 && combo_->GetSelection() != item) combo_->SetSelection(item);
  // Item -1, meaning no selection, also goes to the default folder.
  if (item <= kDefaultItem) g.SetFolder();
  else g.SetFolder(combo_->GetString(static_cast<unsigned>(item)).utf8_string());
  UpdateCountLabel();
  UpdateSortLabel();
}

void CMacroItemDialogBar::OnSize(wxSizeEvent& e) {
  PlaceChildren();
  // The top-level parent changes when the pane is put into a floating frame, and the size event
  // that comes with it is where the new frame is noticed.
  WatchFloatingFrame();
  // Starting the timer again cancels the earlier wait, so a run of size events leads to one snap,
  // 150 ms after the last.
  if (floating_frame_) snap_timer_.StartOnce(kSnapDelayMs);
  e.Skip();
}

void CMacroItemDialogBar::WatchFloatingFrame() {
  auto* frame = dynamic_cast<wxAuiFloatingFrame*>(wxGetTopLevelParent(this));
  // Stops here while the frame is the same, so that it is bound and given its hints once and not
  // at each size event.
  if (frame == floating_frame_) return;
  floating_frame_ = frame;
  if (!frame) return;
  frame->Bind(wxEVT_DESTROY, [this, frame](wxWindowDestroyEvent& e) {
    // Destroy events of child windows rise to the frame as well, so the sender is checked. The
    // second test keeps the end of an old frame from clearing a newer one.
    if (e.GetEventObject() == frame && floating_frame_ == frame) {
      floating_frame_ = nullptr;
      snap_timer_.Stop();
    }
    e.Skip();
  });
  // Steps of one column from the narrowest whole-column width; the frame's
  // own parts (its title, its edges) come on top of the bar's sizes.
  const wxSize extra = frame->GetSize() - GetSize();
  const qv::WindowSize narrowest = qv::ClipsFloatingSize({}, 0, false);
  const int first_step = qv::ClipsFloatingSize({}, qv::kClipCellPitchX, false).width;
  // The arguments are the least size, no greatest size, and the steps. Widths go up by one column
  // pitch from the least width, while the height moves by single pixels.
  frame->SetSizeHints(wxSize(first_step + extra.x, narrowest.height + extra.y), wxDefaultSize,
                      wxSize(qv::kClipCellPitchX, 1));
}

void CMacroItemDialogBar::SnapFloatingWidth() {
  if (!floating_frame_ || !floating_frame_->IsShown()) return;
  // Still dragging: the size is the user's until the button comes up.
  if (wxGetMouseState().LeftIsDown()) {
    snap_timer_.StartOnce(kSnapDelayMs);
    return;
  }
  const wxSize now = GetSize();
  const qv::WindowSize want = qv::ClipsFloatingSize({now.x, now.y}, now.x, false);
  // The resize below brings another size event and so another timer run. That run ends here once
  // the sizes agree.
  if (want.width == now.x && want.height == now.y) return;
  // The frame changes by the bar's difference, which leaves room for its own edges: a bar at 300
  // that should be 290 makes the frame 10 narrower.
  floating_frame_->SetSize(floating_frame_->GetSize() + wxSize(want.width - now.x, want.height - now.y));
}

void CMacroItemDialogBar::PlaceChildren() {
  int cx = 0, cy = 0;
  GetClientSize(&cx, &cy);
  // Labels are updated during construction too, when the panel may have no usable size yet.
  if (cx <= 0 || cy <= 0 || !combo_) return;
  // The bar always floats here (its pane does not dock).
  const int x = 4, w = cx - 8;
  combo_->SetSize(x, kComboTop, w, -1);
  // In a bar 300 high the grid runs from 34 to 276 and the labels from 278 to 298. A bar lower
  // than 58 gives the grid no height rather than a negative one.
  grid_->SetSize(x, kGridTop, w, std::max(0, cy - kBottomSpace));
  count_->SetSize(0, cy - kLabelRise, count_width_, kLabelHeight);
  const int t = sort_->GetTextExtent(sort_->GetLabel()).GetWidth();
  // The sort order stands at the right, but never on or against the count's
  // text (a narrow bar would run "2 clips" and "Ascending View" together).
  const int count_end = count_->GetTextExtent(count_->GetLabel()).GetWidth();
  // For a sort text 90 wide and a count text 40 wide, a bar of 200 puts the sort order at 90. A
  // bar of 140 would give 30, so it goes to 48 instead.
  sort_->SetSize(std::max(cx - t - 20, count_end + kLabelGap), cy - kLabelRise, t, kLabelHeight);
  sort_->Refresh();
}

void RegisterClipsWindow() {
  // A factory registered before (a test's stand-in) stays.
  BarFactory& make = bar_registry().bars[qv::Bar::Clips];
  // The lookup above leaves an empty factory where none was registered, and an empty one tests as
  // false. make is a reference, so the assignment goes into the registry itself.
  if (!make) make = [](wxWindow* parent) -> wxWindow* { return new CMacroItemDialogBar(parent); };
}

CMacroItemDialogBar* ClipsWindow() { return g_clips; }

}  // namespace qvapp
