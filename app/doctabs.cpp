#include "app/doctabs.h"

#include <wx/aui/auibook.h>
#include <wx/aui/framemanager.h>
#include <wx/aui/tabmdi.h>
#include <wx/dcclient.h>
#include <wx/window.h>

#include <algorithm>
#include <atomic>

namespace qvapp {

namespace {

// Sizes kept at most: the titles of every document the program keeps open,
// in each state of their tabs, fit many times over. Past it (titles that
// changed many times), the sizes are measured anew.
constexpr size_t kKeptSizes = 4096;

std::atomic<size_t> g_titles_measured{0};
std::atomic<size_t> g_sizes_asked{0};

}  // namespace

size_t DocumentTabArt::titles_measured() { return g_titles_measured; }

size_t DocumentTabArt::sizes_asked() { return g_sizes_asked; }

bool DocumentTabArt::SameMeasure(wxWindow* wnd) {
  const double scale = wnd ? wnd->GetDPIScaleFactor() : 1.0;
  if (scale == scale_ && m_measuringFont == measured_with_) return true;
  sizes_.clear();
  heights_.clear();
  scale_ = scale;
  measured_with_ = m_measuringFont;
  return false;
}

wxSize DocumentTabArt::GetTabSize(wxDC& dc, wxWindow* wnd, const wxString& caption, const wxBitmapBundle& bitmap,
                                  bool active, int close_button_state, int* x_extent) {
  ++g_sizes_asked;
  SameMeasure(wnd);
  const wxSize picture = bitmap.IsOk() ? bitmap.GetPreferredLogicalSizeFor(wnd) : wxSize();
  // The width of a tab of fixed width is the strip's, which follows its size.
  const int fixed_width = (m_flags & wxAUI_NB_TAB_FIXED_WIDTH) ? m_fixedTabWidth : -1;
  const Key key{caption, active, close_button_state, picture.x, picture.y, fixed_width};
  if (auto found = sizes_.find(key); found != sizes_.end()) {
    if (x_extent) *x_extent = found->second.x_extent;
    return found->second.size;
  }
  ++g_titles_measured;
  Size measured;
  measured.size = wxAuiGenericTabArt::GetTabSize(dc, wnd, caption, bitmap, active, close_button_state,
                                                 &measured.x_extent);
  if (sizes_.size() >= kKeptSizes) sizes_.clear();
  sizes_.emplace(key, measured);
  if (x_extent) *x_extent = measured.x_extent;
  return measured.size;
}

int DocumentTabArt::GetBestTabCtrlSize(wxWindow* wnd, const wxAuiNotebookPageArray& pages,
                                       const wxSize& required_bitmap) {
  if (pages.IsEmpty()) return wxAuiGenericTabArt::GetBestTabCtrlSize(wnd, pages, required_bitmap);
  SameMeasure(wnd);
  // The toolkit measures every tab on one text with the tab's own picture
  // (or the size asked for, when there is one), and keeps the tallest.
  size_t tallest = 0;
  int tallest_height = -1;
  if (!required_bitmap.IsFullySpecified()) {
    for (size_t i = 0; i < pages.GetCount(); ++i) {
      const wxBitmapBundle& b = pages[i].bitmap;
      const int h = b.IsOk() ? b.GetPreferredLogicalSizeFor(wnd).y : 0;
      if (h > tallest_height) {
        tallest_height = h;
        tallest = i;
      }
    }
  }
  const std::tuple<int, int, int> key{required_bitmap.x, required_bitmap.y, tallest_height};
  if (auto found = heights_.find(key); found != heights_.end()) return found->second;
  wxAuiNotebookPageArray one;
  one.Add(pages[tallest]);
  const int height = wxAuiGenericTabArt::GetBestTabCtrlSize(wnd, one, required_bitmap);
  heights_.emplace(key, height);
  return height;
}

void ShowTabInStrip(wxAuiTabCtrl* strip, int index) {
  if (!strip || index < 0 || static_cast<size_t>(index) >= strip->GetPageCount()) return;
  wxClientDC dc(strip);
  if (strip->IsTabVisible(index, static_cast<int>(strip->GetTabOffset()), &dc, strip)) return;
  // The first tab the strip may start at to show it: the tab is shown from
  // some first tab on up to itself, and not before.
  int shows = index + 1, hides = -1;
  while (shows - hides > 1) {
    const int first = hides + (shows - hides) / 2;
    if (strip->IsTabVisible(index, first, &dc, strip)) shows = first;
    else hides = first;
  }
  if (shows > index) return;
  strip->SetTabOffset(static_cast<size_t>(shows));
  strip->Refresh();
}

void UseDocumentTabArt(wxAuiMDIParentFrame* frame) {
  if (frame) frame->SetArtProvider(new DocumentTabArt);
}

}  // namespace qvapp
