// The Clips window on the toolkit: the bar with the folder combo, the clip
// grid and its two labels. The grid's logic is CMacroPalette's
// (document/macropalette.h); these windows forward events to it, paint
// what it draws and do what needs the toolkit (menus, the rename edit,
// drags and drops).
#pragma once

#include "document/macropalette.h"

#include <wx/odcombo.h>
#include <wx/panel.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/toplevel.h>

#include <memory>
#include <string>

namespace qvapp {

class CMacroItemDialogBar;

class ClipGridWindow : public wxWindow, public qv::MacroPaletteWindow {
 public:
  ClipGridWindow(wxWindow* parent, CMacroItemDialogBar* bar);
  ~ClipGridWindow() override;

  qv::CMacroPalette& grid() { return grid_; }
  // Runs a command of the clip menu (1449).
  void RunCommand(int id);
  // Inserts the selected clip into the active document as one step.
  bool InsertSelected();
  wxTextCtrl* rename_edit() const { return edit_; }

  // qv::MacroPaletteWindow
  void invalidate() override { Refresh(false); }
  void set_scroll(int total_rows, int rows, int position) override;
  void count_changed() override;
  void order_changed() override;
  void open_rename(const qv::GridRect& where, const std::string& text) override;
  void close_rename() override;

 private:
  void OnPaint(wxPaintEvent& e);
  void OnSize(wxSizeEvent& e);
  void OnLeftDown(wxMouseEvent& e);
  void OnLeftUp(wxMouseEvent& e);
  void OnMotion(wxMouseEvent& e);
  void OnDoubleClick(wxMouseEvent& e);
  void OnContextMenu(wxContextMenuEvent& e);
  void OnWheel(wxMouseEvent& e);
  void OnScroll(wxScrollWinEvent& e);
  void OnEditKillFocus(wxFocusEvent& e);
  void OnEditKey(wxKeyEvent& e);
  void DragSelected();

  qv::CMacroPalette grid_;
  CMacroItemDialogBar* bar_;
  wxTextCtrl* edit_ = nullptr;
  bool pressed_ = false;
  wxPoint press_;
  int last_width_ = -1;
};

// The folder combo: "Default Clips", "Manage Clip Folders..." and the
// folders, with a dotted line under the second item when folders follow.
class CSeparatorComboBox : public wxOwnerDrawnComboBox {
 public:
  using wxOwnerDrawnComboBox::wxOwnerDrawnComboBox;
  void SetSeparator(int item) { separator_ = item; }

 protected:
  void OnDrawItem(wxDC& dc, const wxRect& rect, int item, int flags) const override;
  wxCoord OnMeasureItem(size_t item) const override;

 private:
  int separator_ = -1;
};

class CMacroItemDialogBar : public wxPanel {
 public:
  explicit CMacroItemDialogBar(wxWindow* parent);
  ~CMacroItemDialogBar() override;

  ClipGridWindow* grid() const { return grid_; }
  CSeparatorComboBox* combo() const { return combo_; }
  void UpdateCountLabel();
  void UpdateSortLabel();
  void RefillFolderCombo();
  // Switches to the folder of a combo item (0: default, 1: the manager).
  void OnFolderSelected(int item);
  wxString count_label() const { return count_->GetLabel(); }
  wxStaticText* count_text() const { return count_; }
  wxStaticText* sort_text() const { return sort_; }
  wxString sort_label() const { return sort_->GetLabel(); }
  // Whether a snap of the floating width is still to come (the sizes have
  // not held still long enough yet).
  bool snap_pending() const { return snap_timer_.IsRunning(); }

 private:
  void OnSize(wxSizeEvent& e);
  void PlaceChildren();
  // Floating widths hold whole grid columns. The floating frame asks the
  // window manager for width steps of one column, so a drag snaps as it
  // goes; a width that still comes out between steps (a manager that
  // ignores the steps, a size set from code) is snapped once the sizes
  // stop changing and no button is held, never while the user drags.
  void WatchFloatingFrame();
  void SnapFloatingWidth();

  wxTopLevelWindow* floating_frame_ = nullptr;
  wxTimer snap_timer_;
  CSeparatorComboBox* combo_ = nullptr;
  ClipGridWindow* grid_ = nullptr;
  wxStaticText* count_ = nullptr;
  wxStaticText* sort_ = nullptr;
  int count_width_ = 30;
};

// Registers the Clips window's bar with the main window (unless a bar is
// registered already); called before the main frame is made. The bar, once
// made, receives "Make a Clip".
void RegisterClipsWindow();
// The Clips window of the main frame, or null.
CMacroItemDialogBar* ClipsWindow();

}  // namespace qvapp
