// The dialog kit's wx side: windows that mirror the kit's control models.
//
// A PanelView is a wx panel over a model panel. A dialog's view (a
// function registered for its template id) lays the panel out in code with
// sizers: widget(id) makes the widget of a control (the kind decides the
// widget), label() a fixed text. The user's acts on the widgets go to the
// model as user_* calls; after each act the dialog's views are brought in
// line with the model (sync) and the modal run ends once the model has
// ended. Closing by the title bar is the model's Cancel (OnClose); Enter and
// Esc go to the model first (PreTranslateKey).
//
// WxRunner is the kit's modal runner in the running program. A dialog
// without a registered view gets a plain column of its controls.
#pragma once

#include "dialogs/kit.h"

#include <wx/dialog.h>
#include <wx/panel.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

class wxSizer;
class wxStaticText;

namespace qvwx {

class DialogView;

class PanelView : public wxPanel {
 public:
  PanelView(wxWindow* parent, qv::dlg::Panel& model, DialogView* dialog);
  ~PanelView() override;

  qv::dlg::Panel& model() { return model_; }
  DialogView* dialog() { return dialog_; }

  // The widget of a control, made on first use as a child of `parent`
  // (this panel when null); null for an id the model lacks.
  wxWindow* widget(int id, wxWindow* parent = nullptr);
  // A widget that already exists, or null.
  wxWindow* existing(int id) const;
  // A text that is not a control of the model.
  wxStaticText* label(const std::string& text, wxWindow* parent = nullptr);
  // A row: a label, then the widgets of the ids, centred vertically.
  wxSizer* row(const std::string& text, std::initializer_list<int> ids, int label_width = -1);

  // Brings every widget in line with the model.
  void sync();
  // The user acted: the dialog syncs its views and ends when the model has.
  void acted();

 private:
  struct Bound {
    wxWindow* window = nullptr;
    unsigned revision = 0;
    unsigned items_revision = 0;
    unsigned caret_revision = 0;
  };
  wxWindow* make(const qv::dlg::Control& c, wxWindow* parent);
  void sync_one(const qv::dlg::Control& c, Bound& b);

  qv::dlg::Panel& model_;
  DialogView* dialog_;
  std::map<int, Bound> bound_;
  int focus_seen_ = 0;
  bool syncing_ = false;
};

class DialogView : public wxDialog {
 public:
  DialogView(wxWindow* parent, qv::dlg::Dialog& model);
  ~DialogView() override;

  qv::dlg::Dialog& model() { return model_; }
  // The dialog's own panel (its controls).
  PanelView* root() { return root_; }
  // A view of another model panel (a page) under `parent`; synced with the
  // dialog.
  PanelView* add_view(qv::dlg::Panel& panel, wxWindow* parent);
  PanelView* view_of(const qv::dlg::Panel& panel);

  void sync();
  // A widget was shown or hidden: the next sync grows the dialog to hold
  // what is now shown.
  void shown_changed() { shown_changed_ = true; }
  // After an act of the user: sync, and end the run when the model ended.
  void acted();
  // Runs the dialog modally and returns the model's result.
  int run();

 private:
  void OnCharHook(wxKeyEvent& e);
  void OnCloseWindow(wxCloseEvent& e);

  qv::dlg::Dialog& model_;
  PanelView* root_ = nullptr;
  std::vector<PanelView*> views_;
  bool shown_changed_ = false;
};

// Lays out a page that its book may not have sized yet (a page made the
// first time it shows): at least at the page's own best size, so that no
// widget reaches the screen without room (GTK warns of negative sizes).
void LayoutNewPage(wxWindow* page);

// Lays out a dialog's view: called with the dialog's view after the model
// was created; widgets go into `view.root()` (or page views).
using ViewFactory = std::function<void(DialogView& view)>;
void register_dialog_view(int template_id, ViewFactory factory);

class WxRunner : public qv::dlg::ModalRunner {
 public:
  int run(qv::dlg::Dialog& dialog) override;
};

// The innermost dialog view being shown, or null (for tests and nested
// dialogs' parents).
DialogView* current_dialog_view();

// Texts between the model's code page and the toolkit.
wxString to_wx(const std::string& narrow);
std::string from_wx(const wxString& s);

}  // namespace qvwx
