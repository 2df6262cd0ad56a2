// The documents' tab strip. The toolkit's strip measures the title of every
// tab each time it lays itself out: to find its height when a tab comes, to
// find whether the scroll buttons are needed when it draws, and, tab after
// tab from its first, to find the scroll position that shows the tab chosen.
// A title measured by the text library costs as much as a short layout, so
// that a new tab among n cost n such measures, and opening n documents n
// squared. The drawing here keeps what each title measured and measures it
// only once; everything else it draws as the toolkit's own does.
#pragma once

#include <wx/aui/tabart.h>
#include <wx/font.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

#include <cstddef>
#include <map>
#include <tuple>

class wxAuiMDIParentFrame;
class wxAuiTabCtrl;

namespace qvapp {

class DocumentTabArt : public wxAuiGenericTabArt {
 public:
  wxAuiTabArt* Clone() override { return new DocumentTabArt(*this); }
  // The toolkit's size of the tab, measured once for each title, state and
  // picture size (and again when the measuring font or the screen's scale
  // changes).
  wxSize GetTabSize(wxDC& dc, wxWindow* wnd, const wxString& caption, const wxBitmapBundle& bitmap, bool active,
                    int close_button_state, int* x_extent) override;
  // Every tab's height is measured on the same text: the tallest picture
  // of the tabs decides, so the strip's height is measured once for each
  // (instead of measuring every tab when one comes).
  int GetBestTabCtrlSize(wxWindow* wnd, const wxAuiNotebookPageArray& pages, const wxSize& required_bitmap) override;

  // The titles the text library measured for the strips, and how many sizes
  // a layout of a strip asked for (tests count both).
  static size_t titles_measured();
  static size_t sizes_asked();

 private:
  // What every kept size depends on besides the tab itself: when one
  // changes, the sizes are measured again.
  bool SameMeasure(wxWindow* wnd);

  using Key = std::tuple<wxString, bool, int, int, int, int>;
  struct Size {
    wxSize size;
    int x_extent = 0;
  };
  std::map<Key, Size> sizes_;
  std::map<std::tuple<int, int, int>, int> heights_;
  wxFont measured_with_;
  double scale_ = 0;
};

// Scrolls the strip, once it has drawn its tabs, so that the tab at `index`
// is in it, as the toolkit does when a tab is chosen, but in as many tries
// as the number of tabs has binary digits, instead of one for every tab
// before it.
void ShowTabInStrip(wxAuiTabCtrl* strip, int index);

// Gives the main window's document tabs this drawing.
void UseDocumentTabArt(wxAuiMDIParentFrame* frame);

}  // namespace qvapp
