// The toolkit's share of the program's start: the main window's toolkit
// parts as the program makes them for its first drawing (the tabbed
// document frame with its docking manager, the menu bar's titles, the
// status bar, one document tab with a scrolling view) with none of the
// program's own work: the view draws one text. The toolbar, the zoom box
// and the docked bars come after the program's first drawing, and are not
// here. tools/start-times.py starts it beside the program and the least
// frame; the program's start less this one's is what the program itself
// adds. Obeys the same switches as the least frame (first_paint.h).
#include "first_paint.h"

#include <wx/app.h>
#include <wx/aui/aui.h>
#include <wx/aui/tabmdi.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/statusbr.h>

namespace {

// A document tab, realised as the plain child window it is (as the program's
// tabs are: the top window's handling would ask for a resize grip of it).
class Tab : public wxAuiMDIChildFrame {
 public:
  Tab(wxAuiMDIParentFrame* parent, const wxString& title) : wxAuiMDIChildFrame(parent, wxID_ANY, title) {}
  void GTKHandleRealized() override { wxWindow::GTKHandleRealized(); }
};

class Skeleton : public wxAuiMDIParentFrame {
 public:
  Skeleton()
      : wxAuiMDIParentFrame(nullptr, wxID_ANY, "Start skeleton", wxDefaultPosition, wxSize(1000, 700),
                            wxDEFAULT_FRAME_STYLE | wxFRAME_NO_WINDOW_MENU) {
    auto* menus = new wxMenuBar;
    for (const char* title : {"File", "Edit", "View", "Style", "Size", "Format", "Window", "Help"})
      menus->Append(new wxMenu, title);
    SetMenuBar(menus);
    wxStatusBar* status = CreateStatusBar(3);
    const int widths[3] = {140, 80, 55};
    status->SetStatusWidths(3, widths);
    status->SetMinHeight(28);
    // As the program does: shown at once, not after the window manager's
    // sizes (the toolkit lays a deferred window out at a few pixels first).
    SetClientSize(GetClientSize());

    aui_.SetManagedWindow(this);
    aui_.AddPane(GetClientWindow(), wxAuiPaneInfo().Name("documents").CenterPane());
    aui_.Update();

    auto* child = new Tab(this, "Equation-1");
    // The document's view: its first paint is the one reported, as the
    // program reports its view's.
    auto* view = new OneText<wxWindow>("start_skeleton", child, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                       wxHSCROLL | wxVSCROLL);
    view->SetBackgroundColour(*wxWHITE);
    auto* fill = new wxBoxSizer(wxVERTICAL);
    fill->Add(view, 1, wxEXPAND);
    child->SetSizer(fill);
  }
  ~Skeleton() override { aui_.UnInit(); }

 private:
  wxAuiManager aui_;
};

class StartSkeletonApp : public wxApp {
 public:
  bool OnInit() override {
    (new Skeleton)->Show(true);
    return true;
  }
};

}  // namespace

wxIMPLEMENT_APP(StartSkeletonApp);
