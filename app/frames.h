// The main window with its documents as tabs, and the window of one
// document.
#pragma once

#include "document/placement.h"

#include <wx/defs.h>
#include <wx/aui/auibar.h>
#include <wx/aui/framemanager.h>
#include <wx/aui/tabmdi.h>
#include <wx/docview.h>
#include <wx/timer.h>
#include <wx/weakref.h>

#include <functional>
#include <memory>
#include <vector>

class CQuillvaneApp;
class ceqn_editor;
namespace qv {
struct CmdUI;
struct MenuEntry;
}
class wxChoice;
class wxMenu;

// A menu of the toolkit built from a menu model (items by their command
// numbers, which reach the frame's command handler).
wxMenu* BuildMenu(const std::vector<qv::MenuEntry>& items);

namespace qv {
enum class Bar : int;
class BarLayout;
class BarSnapshot;
class MainBoxes;
class SizeInfoPanel;
}
namespace qvwx {
class PanelView;
}
namespace qvapp {
class FlatComboBox;
class MainToolbar;
class WxBarHost;
}

class CMainFrame : public wxAuiMDIParentFrame {
 public:
  explicit CMainFrame(CQuillvaneApp* app);
  ~CMainFrame() override;
  // Rebuilds the recent-file entries of the File menu.
  void UpdateRecentFiles();
  // The placement of the normal (not minimized or maximized) window.
  qv::WindowPlacement CurrentPlacement() const;
  // Gives the keyboard to the view of the active document, once the events
  // that are running have ended (the toolkit moves the focus after a window
  // or tab appears, and would take it back); not when the keyboard has gone
  // to another program's window by then.
  void FocusActiveViewLater();
  // While held, the window neither draws nor lays out its document tabs: a
  // new tab would have the strip lay itself out and draw at once, passing
  // over every tab, so that opening n documents one after another cost n
  // squared. Documents opened together (files handed over or dropped at
  // once, the documents a start recovers, the formulas of a page) get their
  // tabs laid out once, when the last hold ends; the tab shown is then
  // brought into the strip once it has drawn. Holds nest.
  void HoldDocumentTabs();
  void ReleaseDocumentTabs();
  // Holds the tabs until the events under way are over (for documents made
  // in the middle of an open, whose end is not known there).
  void HoldDocumentTabsForNow();
  // Runs `f` once the bars and the floating windows have come too (at once
  // when they have): a dialog of the start shown before them could end up
  // under them.
  void WhenLaidOut(std::function<void()> f);
  bool IsLaidOut() const { return layout_restored_; }
  // A document's view has drawn its equation for the first time: the bars
  // and the floating windows, left out of the start, come now.
  void ViewDrawn();

  // The boxes, the status pane, the Color and Size windows show the
  // selection of an editor, or (without one) the empty state.
  void UpdateBarsFromSelection(ceqn_editor& e);
  void UpdateBarsFromActive();
  void SetZoomCombo(int percent);
  // Files dropped on the window (outside the equation views, which take
  // only equations and text) open as the command line's do.
  void AcceptDroppedFiles();
  // Tears a palette group off as a floating bar at a screen point.
  void OpenGroupBar(int row, int x, int y);
  // The keyboard went to another program: the group popups close and the
  // view worked in is suspended (its changed file may be saved).
  void ProgramSuspended();
  // Brings the toolbar, zoom box, status pane and Size window in line with
  // their models.
  void SyncBars();
  // The update rule of a command as the frame routes it; false when no
  // one handles it (the command is then grey).
  bool CommandState(int cmd, qv::CmdUI& ui);

  wxAuiManager& aui() { return aui_; }
  qv::BarLayout& layout() { return *layout_; }
  qv::MainBoxes& boxes() { return *boxes_; }
  qv::SizeInfoPanel& size_info() { return *size_info_; }
  qvapp::MainToolbar* toolbar() { return toolbar_; }
  qvapp::FlatComboBox* zoom_box() { return zoom_box_; }

 private:
  // Before the window is shown: the docking manager with the documents'
  // pane, and the boxes' and bars' models.
  void CreateBars();
  // The toolbar, the zoom box and the docked bars, docked, shown and hidden
  // and at the zooms the last run left them (the bar host's updates held).
  void MakeBars();
  // After the first drawing (once): the menus' items, the bars, the tool
  // windows, and every bar floated, shown or hidden as the last run left
  // them.
  void RestoreLayout();
  void AddRegisteredBars();
  // The window of a bar that registered itself; null when none did.
  wxWindow* MakeRegisteredBar(qv::Bar bar);
  // The Clips, Color and Size windows' panes, floating and hidden.
  void AddToolWindows();
  void PlaceZoomBox();
  void OnOpenDropDown(wxAuiToolBarEvent& e);
  void BuildMenus();
  // The menus' items, left out of the start (once).
  void FillMenus();
  void OnClose(wxCloseEvent& e);
  void OnCommand(wxCommandEvent& e);
  void OnUpdateCommand(wxUpdateUIEvent& e);
  void OnMoveOrSize(wxEvent& e);
  void OnActivate(wxActivateEvent& e);
  void OnActivateApp(wxActivateEvent& e);
  void OnMapped(wxShowEvent& e);
  void OnIconize(wxIconizeEvent& e);
  // Asks for the stored rectangle again once the window is up (a window
  // manager places a new window by its own rules), and starts the wait for
  // the first drawing, after which the bars come.
  void PlaceAsStored();
  void OnChildFocus(wxChildFocusEvent& e);
  // Brings the tab of the document shown into the strip once the strip has
  // drawn: only from its drawing on does it know where its tabs are.
  void ShowActiveTabWhenDrawn();
  void OnStripDrawn(wxPaintEvent& e);
  void OnBordersTimer(wxTimerEvent& e);
  // Timer 5: the autosave of the active document.
  void OnAutosaveTimer(wxTimerEvent& e);

  CQuillvaneApp* app_;
  wxAuiManager aui_;
  std::unique_ptr<qv::MainBoxes> boxes_;
  std::unique_ptr<qv::SizeInfoPanel> size_info_;
  std::unique_ptr<qvapp::WxBarHost> host_;
  std::unique_ptr<qv::BarLayout> layout_;
  qvapp::MainToolbar* toolbar_ = nullptr;
  qvapp::FlatComboBox* zoom_box_ = nullptr;
  qvwx::PanelView* size_view_ = nullptr;
  unsigned zoom_items_seen_ = 0;
  bool layout_restored_ = false;
  bool menus_filled_ = false;
  wxMenu* file_menu_ = nullptr;
  int recent_pos_ = -1;  // where the recent files stand in the File menu
  int recent_count_ = 0;
  wxRect normal_rect_;
  wxRect stored_rect_;   // the placement read at creation
  bool placed_ = false;    // it was asked for again once the window was up
  bool tracking_ = false;  // moves and sizes are the user's from then on
  bool settled_ = false;   // placed where the last run left it
  // A window started minimized is placed, and its bars come, when it is
  // first restored: until then it shows nothing.
  bool place_when_restored_ = false;
  // While the window is minimized: what its bars showed as it went (the
  // window system moves and shrinks the floating frames meanwhile, and a
  // close writes what the user last saw), and whether it was maximized.
  std::unique_ptr<qv::BarSnapshot> shown_layout_;
  bool was_maximized_ = false;
  std::vector<std::function<void()>> when_laid_out_;
  // The frame's borders may be told after the window was placed: its size
  // is asked for again once they are known.
  wxTimer borders_timer_;
  int borders_checks_ = 0;
  wxSize placed_size_;
  wxTimer autosave_timer_;
  // Restores the rest of the layout should no view draw after the start.
  wxTimer tools_timer_;
  int tabs_held_ = 0;
  bool held_for_now_ = false;
  // The strip whose next drawing brings the tab shown into it.
  wxWeakRef<wxWindow> strip_watched_;
};

class CChildFrame : public wxDocChildFrameAny<wxAuiMDIChildFrame, wxAuiMDIParentFrame> {
 public:
  CChildFrame(wxDocument* doc, wxView* view, wxAuiMDIParentFrame* parent, const wxString& title);
#ifdef __WXGTK__
  // A document tab is a frame class made as a plain child window: the top
  // window's handling of its realisation would ask GTK for a window's
  // resize grip on something that is not a window (a GTK critical at every
  // start). It is realised as the child window it is.
  void GTKHandleRealized() override { wxWindow::GTKHandleRealized(); }
#endif
  // The keyboard belongs to the equation: a click on this window where its
  // view does not cover it (at the start, before the view is laid out to
  // fill it) would give it the keyboard, and what is typed next would go
  // nowhere.
  bool AcceptsFocus() const override { return false; }
};
