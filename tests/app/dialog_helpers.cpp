#include "dialog_helpers.h"

#include "app_helpers.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/listbox.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

namespace at {

void screenshot_window(const std::string& name, wxWindow* window) {
  if (!window) return;
  screenshot(name, window);  // after the window's pending paints
}

bool click(qvwx::PanelView* panel, int id) {
  wxWindow* w = panel ? panel->existing(id) : nullptr;
  if (auto* b = dynamic_cast<wxButton*>(w)) {
    wxCommandEvent e(wxEVT_BUTTON, b->GetId());
    e.SetEventObject(b);
    b->ProcessWindowEvent(e);
    return true;
  }
  if (auto* c = dynamic_cast<wxCheckBox*>(w)) {
    c->SetValue(!c->GetValue());
    wxCommandEvent e(wxEVT_CHECKBOX, c->GetId());
    e.SetEventObject(c);
    e.SetInt(c->GetValue() ? 1 : 0);
    c->ProcessWindowEvent(e);
    return true;
  }
  if (auto* r = dynamic_cast<wxRadioButton*>(w)) {
    r->SetValue(true);
    wxCommandEvent e(wxEVT_RADIOBUTTON, r->GetId());
    e.SetEventObject(r);
    e.SetInt(1);
    r->ProcessWindowEvent(e);
    return true;
  }
  return false;
}

bool type(qvwx::PanelView* panel, int id, const std::string& text) {
  auto* t = dynamic_cast<wxTextCtrl*>(panel ? panel->existing(id) : nullptr);
  if (!t) return false;
  t->SetFocus();
  t->SetValue(wxString::FromUTF8(text));
  return true;
}

bool choose(qvwx::PanelView* panel, int id, int index) {
  wxWindow* w = panel ? panel->existing(id) : nullptr;
  auto* items = dynamic_cast<wxItemContainer*>(w);
  if (!items) return false;
  if (auto* ch = dynamic_cast<wxChoice*>(w)) ch->SetSelection(index);
  else if (auto* lb = dynamic_cast<wxListBox*>(w)) lb->SetSelection(index);
  wxCommandEvent e(dynamic_cast<wxListBox*>(w) ? wxEVT_LISTBOX : wxEVT_CHOICE, w->GetId());
  e.SetEventObject(w);
  e.SetInt(index);
  w->ProcessWindowEvent(e);
  return true;
}

bool type_keys(qvwx::PanelView* panel, int id, const std::function<void(wxUIActionSimulator&)>& keys) {
  auto* t = dynamic_cast<wxTextCtrl*>(panel ? panel->existing(id) : nullptr);
  if (!t) return false;
  const qv::dlg::Panel& model = panel->model();
  wxUIActionSimulator sim;
  const wxRect r = t->GetScreenRect();
  const wxPoint at(r.x + r.width / 2, r.y + r.height / 2);
  sim.MouseMove(at);
  if (!pump_until([at] { return wxGetMouseState().GetPosition() == at; })) return false;
  sim.MouseClick();
  if (!pump_until([&] { return model.focus() == id && t->HasFocus(); })) return false;
  keys(sim);
  sim.Char(WXK_TAB);
  return pump_until([&] { return model.focus() != id; });
}

void when_dialog_shows(std::function<void(qvwx::DialogView&)> script) {
  qvwx::DialogView* before = qvwx::current_dialog_view();
  wxTheApp->CallAfter([script = std::move(script), before] {
    qvwx::DialogView* v = nullptr;
    pump_until([&] {
      v = qvwx::current_dialog_view();
      return v && v != before && v->IsModal() && v->IsShownOnScreen();
    });
    if (!v || v == before) return;
    // A dialog is shown before the window manager has put it in its place
    // (later still on a busy machine): a click at the place the toolkit
    // gave it would land beside it. Its place on the screen must hold still.
    wxRect last;
    int same = 0;
    pump_until([&] {
      const wxRect r = shown_rect(v);
      same = !r.IsEmpty() && r == last ? same + 1 : 0;
      last = r;
      return same >= 10;
    });
    script(*v);
    // A script that failed half-way leaves its dialog open, and the modal
    // run would wait for it for ever: the test fails at once instead.
    if (::testing::Test::HasFailure() && qvwx::current_dialog_view() == v && v->IsModal()) {
      ADD_FAILURE() << "the dialog stayed open after its script failed";
      v->EndModal(wxID_CANCEL);
    }
  });
}

}  // namespace at
