// The palette windows: a row of 18 group buttons (template or symbol
// palette), the item popup it opens under a button, and the item grid of a
// torn-off group bar. The rules live in palettes/model (buttons.h); these
// windows feed them the toolkit's mouse events and draw what they ask.
#pragma once

#include "palettes/model/buttons.h"
#include "palettes/model/barsizes.h"
#include "palettes/wxutil.h"

#include <wx/bitmap.h>
#include <wx/event.h>
#include <wx/panel.h>
#include <wx/popupwin.h>
#include <wx/window.h>

#include <cstdint>
#include <map>
#include <memory>

class wxAuiManager;
class wxAuiPaneInfo;

namespace qvpal {

// The pictures of a palette kind, drawn once per zoom for the whole run
// and shared by every window that shows them.
const qv::ArgbImage& PalettePicture(int kind, int group, bool grid, int zoom);
const wxBitmap& PaletteBitmap(int kind, int group, bool grid, int zoom);
// Bytes held by the pictures drawn so far (for the benchmark's figures).
size_t PalettePictureBytes();

// Mouse rules of the popup and the floating grid, with the toolkit's
// drawing and the program's services.
class ItemWindowBase : public qv::ItemWindowEffects {
 public:
  explicit ItemWindowBase(wxWindow* self) : self_(self), machine_(*this) {}
  qv::ItemWindow& machine() { return machine_; }

  void focus_view() override { FocusActiveView(self_->GetParent()); }
  void draw_pressed(const qv::Rect& r) override { DrawFrame(self_, r, Frame::Pressed); }
  void draw_raised(const qv::Rect& r) override { DrawFrame(self_, r, Frame::Raised); }
  void draw_flat(const qv::Rect& r) override { DrawFrame(self_, r, Frame::Flat); }
  void add_user_item(const qv::PaletteItemRef& ref) override { AddUserItem(ref); }
  // The popups close before the item runs: an item that opens a dialog
  // (matrix, shape, fence and frame types) would otherwise stay under a
  // popup that floats above every window.
  bool insert_item(const qv::PaletteItemRef& ref) override {
    if (!HasActiveDocument()) return false;
    ReleasePalettes(qv::kReleaseAll);
    return InsertPaletteItem(ref);
  }
  void release_palettes(int flags) override { ReleasePalettes(flags); }
  bool start_drag(const qv::PaletteItemRef& ref) override { return DragPaletteItem(self_, ref); }

 protected:
  void BindMouse();
  // After a drag could not start.
  void CheckDrag() {
    if (machine_.drag_failed) {
      machine_.drag_failed = false;
      ShowClipboardFailure();
    }
  }
  wxWindow* self_;
  qv::ItemWindow machine_;
};

class CToolPalette;

// The item popup: borderless, never takes the keyboard focus.
class CToolPopup : public wxPopupWindow, public ItemWindowBase {
 public:
  explicit CToolPopup(CToolPalette* owner);
  void SetZoom(int percent) { zoom_ = percent; }
  void SetSource(int kind, int group);
  // Shows the group's grid with its top-left corner 2 pixels below the
  // screen point.
  void ShowAt(const wxPoint& screen);
  // Shows the key letters on the items until the popup is shown again or
  // hidden, or the letters are cleared. They are painted with the grid:
  // letters drawn straight into a popup that has just been shown are wiped
  // by its first paint.
  void DrawKeyLetters();
  void ClearKeyLetters();
  bool key_letters() const { return key_letters_; }
  qv::Rect cell_rect(int item) const override { return qv::PopupCellRect(grid_, item); }
  int kind() const { return kind_; }
  int group() const { return group_; }

 private:
  void OnPaint(wxPaintEvent& e);
  bool key_letters_ = false;
  int zoom_ = 100;
  int kind_ = 0, group_ = -1;
  qv::ItemGrid grid_;
};

// A row of group buttons with its popup. The two kinds differ only in the
// pictures, the letters and the items they insert.
class CToolPalette : public wxWindow, public qv::PaletteEffects {
 public:
  CToolPalette(wxWindow* parent, int kind, wxWindowID id = wxID_ANY);
  ~CToolPalette() override;

  void SetZoom(int percent);
  int zoom() const { return zoom_; }
  int kind() const { return kind_; }
  // The view's Vane key presses the button under a point.
  bool PressButtonAt(int x, int y) { return machine_.press_button_at(x, y); }
  void ReleaseButton() { machine_.release_button(); }
  // The key letters show on the buttons (and on a popup the Vane key
  // opened) from DrawKeyLetters until ClearKeyLetters, the time the Vane key
  // is held. They are painted with the buttons, so that whatever uncovers
  // the row while the key is held repaints them, and nothing after.
  void DrawKeyLetters();
  void ClearKeyLetters();
  bool key_letters() const { return key_letters_; }
  // The popup has left the screen: the machine closes with it, whoever hid
  // it, so that the next press opens the group under the pointer.
  void PopupHidden();
  qv::PaletteButtons& machine() { return machine_; }
  CToolPopup* popup() { return popup_; }
  // The width the 18 buttons take at the zoom.
  wxSize ButtonsExtent() const;

  // qv::PaletteEffects
  void show_popup(int group, const qv::Rect& button) override;
  void hide_popup() override;
  void draw_popup_key_letters() override;
  void draw_pressed(const qv::Rect& r) override { DrawFrame(this, r, Frame::Pressed); }
  void draw_raised(const qv::Rect& r) override { DrawFrame(this, r, Frame::Raised); }
  void draw_flat(const qv::Rect& r) override;
  void release_palettes(int flags) override { ReleasePalettes(flags); }
  void tear_off(int group, const qv::Rect& button) override;

 private:
  void LayoutButtons();
  // Paints the row now (with or without the letters).
  void Repaint();
  void OnPaint(wxPaintEvent& e);
  void OnLeftDown(wxMouseEvent& e);
  void OnLeftUp(wxMouseEvent& e);
  void OnMotion(wxMouseEvent& e);
  void OnRightDown(wxMouseEvent& e);
  void OnRightUp(wxMouseEvent& e);
  void OnSize(wxSizeEvent& e);
  // Whether a point of this window lies over the shown popup (a press held
  // from a button and released there chooses the item under it).
  bool OverPopup(const wxPoint& p, wxPoint& in_popup) const;
  // The tick count the machine measures a release by: the press's tick
  // plus the time between the two events.
  uint32_t ReleaseTick(const wxMouseEvent& e) const;

  int kind_;
  int zoom_ = 100;
  bool layout_valid_ = false;
  bool key_letters_ = false;
  // The last press: the tick count when it came, and its event's time.
  uint32_t press_tick_ = 0;
  long press_stamp_ = 0;
  qv::PaletteButtons machine_;
  CToolPopup* popup_ = nullptr;
};

// The item grid of a torn-off group.
class CToolFloat : public wxWindow, public ItemWindowBase {
 public:
  CToolFloat(wxWindow* parent, int kind, int group, int zoom);
  void SetZoom(int percent);
  // (0, 0, trunc(w f), trunc(h f)).
  wxSize GetGridSize() const { return {grid_.width, grid_.height}; }
  qv::Rect cell_rect(int item) const override { return qv::FloatCellRect(grid_, item, zoom_); }

 private:
  void OnPaint(wxPaintEvent& e);
  void Sync();
  int kind_, group_;
  int zoom_;
  qv::ItemGrid grid_;
};

// The docking bar base of the palette, Clips and Color windows: one size
// per docking state, a grip line while docked.
class COccupiedBar : public wxPanel {
 public:
  COccupiedBar(wxWindow* parent, const char* title, int cx, int cy);
  qv::OccupiedBarSizes& sizes() { return sizes_; }
  // Not floating: docked at the top or bottom of the main window.
  bool IsHorzDocked() const;
  bool IsFloating() const;

 protected:
  // The floating size, which is also the size the bar was made with; bars
  // whose content scales with a zoom ask for more or less.
  wxSize DoGetBestSize() const override { return {sizes_.floating.cx, sizes_.floating.cy}; }
  void OnPaintGrip(wxPaintEvent& e);
  qv::OccupiedBarSizes sizes_;
};

// A torn-off group: its item grid as a bar of its own. Floating, the grid
// fills it and the floating frame's title bar closes it; docked, it draws
// its own frame: a gripper with a close box and a float box, and a sizing
// edge on the side facing the document, dragged with a tracker.
class CFloatDialogBar : public wxPanel {
 public:
  CFloatDialogBar(wxWindow* parent, int kind, int group, int zoom);
  ~CFloatDialogBar() override;
  void SetZoom(int percent);
  CToolFloat* grid() { return grid_; }
  // Floating, or the side of the main window the bar is docked at.
  qv::BarDock Dock() const;
  const qv::FloatBarSizes& sizes() const { return sizes_; }
  // The frame's parts, in the bar's window coordinates.
  qv::FloatBarFrame Frame() const;
  bool Tracking() const { return tracker_.tracking(); }

 protected:
  wxSize DoGetBestSize() const override;

 private:
  void Place();
  void OnPaint(wxPaintEvent& e);
  void OnLeftDown(wxMouseEvent& e);
  void OnLeftDClick(wxMouseEvent& e);
  void OnMotion(wxMouseEvent& e);
  void OnLeftUp(wxMouseEvent& e);
  void OnCaptureLost(wxMouseCaptureLostEvent& e);
  void ShowTracker();
  void EndTracking(bool cancelled);
  // Floats the docked bar, or hides it; through its docking manager.
  void FloatPane();
  void HidePane();
  // Gives the docking manager the bar's size for where it now stands.
  void FitPane();
  // The docking manager that holds the bar and the bar's entry in it; null
  // when no manager holds it.
  wxAuiPaneInfo* Pane(wxAuiManager*& mgr);
  CToolFloat* grid_;
  qv::FloatBarSizes sizes_;
  qv::EdgeTracker tracker_;
  wxPopupWindow* tracker_window_ = nullptr;
  qv::BarDock placed_dock_ = qv::BarDock::Floating;
};

// The template or symbol palette bar.
class CPaletteBar : public COccupiedBar {
 public:
  CPaletteBar(wxWindow* parent, int kind);
  void SetZoom(int percent);
  CToolPalette* palette() { return palette_; }

 protected:
  wxSize DoGetBestSize() const override;

 private:
  void OnSize(wxSizeEvent& e);
  CToolPalette* palette_;
  int zoom_ = 100;
};

}  // namespace qvpal

namespace qvpal {
class CUserItemDialogBar;
// The bars the main window made through the registry (null before and
// after); for tests and the services of palettes_register.cpp.
CPaletteBar* TemplateBar();
CPaletteBar* SymbolBar();
CUserItemDialogBar* UserItemBar();
}  // namespace qvpal
