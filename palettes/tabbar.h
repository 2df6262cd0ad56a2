// The multi-row tab strip (owner-drawn, rows balanced and stretched; the
// layout is palettes/model/tabs.h), the tab strip that shows the page of
// the selected tab, the tabbed palette bar with the template and symbol
// palettes as its pages, and the small tip window.
#pragma once

#include "palettes/model/tabs.h"
#include "palettes/toolpalette.h"

#include <wx/popupwin.h>
#include <wx/window.h>

#include <string>
#include <vector>

namespace qvpal {

class HTabCtrl : public wxWindow {
 public:
  HTabCtrl(wxWindow* parent, wxWindowID id);
  void AddTab(const wxString& text, wxWindow* page);
  void Select(int index);
  int GetSelected() const { return selected_; }
  wxWindow* GetPage(int index) const;
  const qv::TabLayout& layout() const { return layout_; }

 protected:
  virtual void OnTabChanged(int index) { (void)index; }
  void LayoutTabs();

 private:
  void OnPaint(wxPaintEvent& e);
  void OnLeftDown(wxMouseEvent& e);

  struct Tab {
    wxString text;
    wxWindow* page;
  };
  std::vector<Tab> tabs_;
  qv::TabLayout layout_;
  int selected_ = 0;
};

class CToolTab : public HTabCtrl {
 public:
  CToolTab(wxWindow* parent, wxWindowID id);
  wxRect GetPageRect() const;

 protected:
  void OnTabChanged(int index) override;

 private:
  int shown_ = -1;
};

// The hidden-at-start bar with both palettes as tab pages (at 100 %).
class CTabDialogBar : public COccupiedBar {
 public:
  explicit CTabDialogBar(wxWindow* parent);
  CToolTab* tabs() { return tabs_; }
  CToolPalette* palette(int kind) { return kind == qv::kTemplatePaletteKind ? template_ : symbol_; }

 private:
  CToolTab* tabs_;
  CToolPalette* template_;
  CToolPalette* symbol_;
};

// A small tip: a thin border, a text centred on the tool-tip colour.
class CTipWnd : public wxPopupWindow {
 public:
  explicit CTipWnd(wxWindow* parent);
  void SetText(const wxString& text) {
    text_ = text;
    Refresh();
  }

 private:
  wxString text_;
};

}  // namespace qvpal
