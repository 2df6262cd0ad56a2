// The toolbar's boxes on the toolkit: owner-drawn combo boxes with a flat
// frame that rises under the pointer or with the focus and looks pressed
// while the left button is held, and the font box, whose items carry the
// family's type picture and a double line under the recent names, with a
// tip beside the open list that shows the highlighted family in its own
// face. What they draw comes from dialogs/fontbox.h; these classes only
// follow the toolkit's events and paint it.
#pragma once

#include "dialogs/fontbox.h"

#include <wx/bitmap.h>
#include <wx/odcombo.h>

#include <functional>
#include <map>
#include <string>

class wxPopupWindow;

namespace qvapp {

class FlatComboBox : public wxOwnerDrawnComboBox {
 public:
  // `style`: wxCB_READONLY for a list box, wxTE_PROCESS_ENTER and the like
  // for an editable one. A box that is always raised (the status bar's zoom
  // box) drops its whole list as far as the screen allows.
  FlatComboBox(wxWindow* parent, const wxSize& size, long style, bool always_raised = false);

  const qv::FlatComboState& look_state() const { return state_; }
  // What the toolkit's events report; each redraws the box when its look
  // changed.
  void SetPointerOver(bool over);
  void SetFocusLook(bool has);
  void SetButtonDown(bool down);

  // After the edit's text changed: when the user typed at the end (not
  // deleted, not typed inside), completes the text to what `complete` finds
  // for it (program code page in and out; empty: nothing) with the added
  // rest selected, so that the next key replaces it; then runs `then`.
  void CompleteTyped(std::function<std::string(const std::string&)> complete, std::function<void()> then = {});
  // The text was set from code: the next change is measured from it.
  void ForgetTyped();

  void ShowPopup() override;
  void HidePopup(bool generate_event = false) override;

 protected:
  void DrawButton(wxDC& dc, const wxRect& rect, int flags) override;
  void OnDrawItem(wxDC& dc, const wxRect& rect, int item, int flags) const override;
  wxCoord OnMeasureItem(size_t item) const override;
  // A box made with its width keeps it: its best size then does not measure
  // every item (the font box holds every family of the system).
  wxSize DoGetBestSize() const override;
  // What the toolkit's GetSizeFromTextSize(0) answers, kept per font.
  wxSize SizeAroundText() const;
  // The colours of a toolkit combo box, asked for once for all the boxes
  // made until the theme changes.
  void OnThemeChange() override;
  // The text colour of an item as drawn in the list or the box.
  wxColour ItemTextColour(int flags) const;

 private:
  // The toolkit paints the box, then the frame goes over it.
  void OnPaint(wxPaintEvent& e);
  void DrawFrame(wxDC& dc);
  void Follow(wxWindow* w);
  void CheckPointer();
  void CheckFocus();

  qv::FlatComboState state_;
  bool always_raised_;
  size_t typed_length_ = 0;  // the edit's text length, to tell typing from deleting
  bool creating_ = false;
};

class FontComboBox : public FlatComboBox {
 public:
  FontComboBox(wxWindow* parent, const wxSize& size, const qv::MainBoxes& boxes);
  ~FontComboBox() override;

  // The item whose tip shows (-1 when none), and the tip window.
  int tip_item() const { return tip_item_; }
  wxPopupWindow* tip_window() const { return tip_; }
  // Shows the tip of an item beside the open list, or hides it (-1).
  void ShowTip(int item);

  void HidePopup(bool generate_event = false) override;

 protected:
  void OnDrawItem(wxDC& dc, const wxRect& rect, int item, int flags) const override;
  wxCoord OnMeasureItem(size_t item) const override;

 private:
  const wxBitmap& Icon(qv::FontKind kind) const;

  const qv::MainBoxes& boxes_;
  mutable std::map<qv::FontKind, wxBitmap> icons_;
  wxPopupWindow* tip_ = nullptr;
  wxBitmap tip_picture_;
  int tip_item_ = -1;
  mutable int highlighted_ = -1;  // the list's highlighted item, as last drawn
};

}  // namespace qvapp
