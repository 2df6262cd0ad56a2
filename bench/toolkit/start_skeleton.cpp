// The toolkit's share of the program's start: the main window's toolkit
// parts as the program makes them for its first drawing (the tabbed
// document frame, the menu bar's titles, the toolbar with its four boxes and
// buttons, three docked bars, the status bar with its zoom box, one document
// tab) with none of the program's own work: the bars draw plain cells and
// the view one text. tools/start-times.py starts it beside the program and
// the least frame; the program's start less this one's is what the program
// itself adds. Obeys the same switches as the least frame (first_paint.h).
#include "first_paint.h"

#include <wx/app.h>
#include <wx/aui/aui.h>
#include <wx/aui/tabmdi.h>
#include <wx/image.h>
#include <wx/menu.h>
#include <wx/odcombo.h>
#include <wx/sizer.h>
#include <wx/statusbr.h>

namespace {

// A docked bar of `cells` square cells, each with one letter.
class Cells : public wxWindow {
 public:
  Cells(wxWindow* parent, int cells, int side) : wxWindow(parent, wxID_ANY), cells_(cells), side_(side) {
    SetInitialSize(wxSize(cells * side, side));
    Bind(wxEVT_PAINT, &Cells::OnPaint, this);
  }

 private:
  void OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    for (int i = 0; i < cells_; ++i) dc.DrawText(wxString(wxUniChar('A' + i % 26)), i * side_ + side_ / 3, side_ / 4);
  }
  int cells_, side_;
};

// A document tab, realised as the plain child window it is (as the program's
// tabs are: the top window's handling would ask for a resize grip of it).
class Tab : public wxAuiMDIChildFrame {
 public:
  Tab(wxAuiMDIParentFrame* parent, const wxString& title) : wxAuiMDIChildFrame(parent, wxID_ANY, title) {}
  void GTKHandleRealized() override { wxWindow::GTKHandleRealized(); }
};

wxBitmap plain_bitmap(unsigned char shade) {
  wxImage image(16, 16);
  image.SetRGB(wxRect(0, 0, 16, 16), shade, shade, shade);
  return wxBitmap(image);
}

wxOwnerDrawnComboBox* box(wxWindow* parent, int width, long style, int items, const char* stem) {
  wxArrayString list;
  for (int i = 0; i < items; ++i) list.Add(wxString::Format("%s %d", stem, i + 1));
  auto* b = new wxOwnerDrawnComboBox(parent, wxID_ANY, list[0], wxDefaultPosition, wxSize(width, -1), list,
                                     style | wxBORDER_NONE);
  b->SetSelection(0);
  return b;
}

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
    auto* tools = new wxAuiToolBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                   wxAUI_TB_DEFAULT_STYLE | wxAUI_TB_HORZ_LAYOUT | wxAUI_TB_GRIPPER);
    tools->SetToolBitmapSize(wxSize(16, 16));
    tools->AddControl(box(tools, 150, 0, 40, "Family"));
    tools->AddControl(box(tools, 110, wxCB_READONLY, 10, "Style"));
    tools->AddControl(box(tools, 95, wxTE_PROCESS_ENTER, 12, "Size"));
    tools->AddControl(box(tools, 125, wxCB_READONLY, 3, "Set"));
    for (int i = 0; i < 16; ++i) {
      if (i == 2 || i == 5 || i == 7 || i == 10) tools->AddSeparator();
      tools->AddTool(wxID_HIGHEST + i, "Tool", plain_bitmap(static_cast<unsigned char>(40 + 10 * i)));
    }
    tools->Realize();
    aui_.AddPane(tools, wxAuiPaneInfo().Name("tools").ToolbarPane().Top().Row(0));
    const int rows[3][2] = {{18, 42}, {18, 42}, {1, 58}};
    for (int r = 0; r < 3; ++r) {
      auto* bar = new Cells(this, rows[r][0], rows[r][1]);
      aui_.AddPane(bar, wxAuiPaneInfo().Name(wxString::Format("bar%d", r)).ToolbarPane().Top().Row(r + 1)
                            .BestSize(bar->GetBestSize()));
    }
    zoom_ = box(status, 70, wxCB_READONLY, 8, "Zoom");
    zoom_->SetFont(wxFont(wxFontInfo(8)));
    status->Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
      PlaceZoom();
      e.Skip();
    });
    aui_.Update();
    PlaceZoom();

    auto* child = new Tab(this, "Equation-1");
    // The document's view: its first paint is the one reported, as the
    // program reports its view's.
    auto* view = new OneText<wxWindow>("start_skeleton", child, wxID_ANY);
    view->SetBackgroundColour(*wxWHITE);
    auto* fill = new wxBoxSizer(wxVERTICAL);
    fill->Add(view, 1, wxEXPAND);
    child->SetSizer(fill);
  }
  ~Skeleton() override { aui_.UnInit(); }

 private:
  void PlaceZoom() {
    wxRect r;
    if (GetStatusBar()->GetFieldRect(1, r)) zoom_->SetSize(r);
  }
  wxAuiManager aui_;
  wxOwnerDrawnComboBox* zoom_ = nullptr;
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
