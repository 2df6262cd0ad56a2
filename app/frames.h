// The main window with its documents as tabs, and the window of one
// document.
#pragma once

#include "document/placement.h"

#include <wx/defs.h>
#include <wx/aui/tabmdi.h>
#include <wx/docview.h>

class CQuillvaneApp;

class CMainFrame : public wxAuiMDIParentFrame {
 public:
  explicit CMainFrame(CQuillvaneApp* app);
  // Rebuilds the recent-file entries of the File menu.
  void UpdateRecentFiles();
  // The placement of the normal (not minimized or maximized) window.
  qv::WindowPlacement CurrentPlacement() const;
  // Gives the keyboard to the view of the active document, once the events
  // that are running have ended (the toolkit moves the focus after a window
  // or tab appears, and would take it back).
  void FocusActiveViewLater();

 private:
  void BuildMenus();
  void OnClose(wxCloseEvent& e);
  void OnCommand(wxCommandEvent& e);
  void OnUpdateCommand(wxUpdateUIEvent& e);
  void OnMoveOrSize(wxEvent& e);
  void OnActivate(wxActivateEvent& e);
  void OnMapped(wxShowEvent& e);
  void OnChildFocus(wxChildFocusEvent& e);

  CQuillvaneApp* app_;
  wxMenu* file_menu_ = nullptr;
  int recent_pos_ = -1;  // where the recent files stand in the File menu
  int recent_count_ = 0;
  wxRect normal_rect_;
  wxRect stored_rect_;   // the placement read at creation
  bool placed_ = false;    // it was asked for again once the window was up
  bool tracking_ = false;  // moves and sizes are the user's from then on
};

class CChildFrame : public wxDocChildFrameAny<wxAuiMDIChildFrame, wxAuiMDIParentFrame> {
 public:
  CChildFrame(wxDocument* doc, wxView* view, wxAuiMDIParentFrame* parent, const wxString& title);
};
