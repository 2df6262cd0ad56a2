#include "dialog_helpers.h"

#include "app_helpers.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/listbox.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>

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

void when_dialog_shows(std::function<void(qvwx::DialogView&)> script) {
  qvwx::DialogView* before = qvwx::current_dialog_view();
  wxTheApp->CallAfter([script = std::move(script), before] {
    qvwx::DialogView* v = nullptr;
    pump_until([&] {
      v = qvwx::current_dialog_view();
      return v && v != before && v->IsModal() && v->IsShownOnScreen();
    });
    if (!v || v == before) return;
    script(*v);
  });
}

}  // namespace at
