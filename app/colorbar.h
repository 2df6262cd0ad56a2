// The Color window on the toolkit: a floating bar of 320 x 273 pixels that
// never docks, holding the two colour lists, the six buttons and the arrows
// of the toolkit-free Color window (dialogs/colorwindow.h), which decides
// everything; this file only shows it and passes the user's acts on.
#pragma once

#include "dialogs/colorwindow.h"

#include <wx/panel.h>

#include <memory>

class wxButton;
class CQuillvaneDoc;

namespace qvapp {

class ColorListWindow;

class ColorBar : public wxPanel {
 public:
  explicit ColorBar(wxWindow* parent);
  ~ColorBar() override;

  qv::ColorWindow& model() { return *model_; }
  // Shows the active document's table when it changed (a view was
  // activated, a document closed): the table shown is never one of a
  // document that is gone.
  void FollowActiveDocument();
  // Brings the buttons' captions and states in line with the model.
  void SyncButtons();
  ColorListWindow* app_list() { return lists_[0]; }
  ColorListWindow* doc_list() { return lists_[1]; }

 private:
  void OnPaint(wxPaintEvent& e);

  std::unique_ptr<qv::ColorWindow> model_;
  ColorListWindow* lists_[2] = {};
  std::vector<wxButton*> buttons_;
  CQuillvaneDoc* shown_doc_ = nullptr;
  ceqn_color_table* shown_table_ = nullptr;
};

// Registers the bar's factory in the bar registry, the selection display in
// the boxes' operations, the colour picker and the colour dialog's window;
// before the main frame is made.
void RegisterColorWindow();
// The Color window of the main frame, or null.
ColorBar* color_bar();
// Called when the active document may have changed.
void ColorWindowFollowActive();

}  // namespace qvapp
