#include "dialog_helpers.h"

#include "app_helpers.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/image.h>
#include <wx/listbox.h>
#include <wx/textctrl.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace at {

void screenshot_window(const std::string& name, wxWindow* window) {
  if (!window) return;
  pump(150);
  const wxRect r = window->GetScreenRect();
  Display* d = XOpenDisplay(nullptr);
  if (!d) return;
  const int sw = DisplayWidth(d, DefaultScreen(d)), sh = DisplayHeight(d, DefaultScreen(d));
  const wxRect area = r.Intersect(wxRect(0, 0, sw, sh));
  XImage* img = area.IsEmpty() ? nullptr
                               : XGetImage(d, DefaultRootWindow(d), area.x, area.y, static_cast<unsigned>(area.width),
                                           static_cast<unsigned>(area.height), AllPlanes, ZPixmap);
  if (img) {
    wxImage out(area.width, area.height, false);
    for (int y = 0; y < area.height; ++y)
      for (int x = 0; x < area.width; ++x) {
        const unsigned long p = XGetPixel(img, x, y);
        out.SetRGB(x, y, static_cast<unsigned char>(p >> 16), static_cast<unsigned char>(p >> 8),
                   static_cast<unsigned char>(p));
      }
    XDestroyImage(img);
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
    out.SaveFile(wxString::FromUTF8(out_dir() + "/" + name + ".png"), wxBITMAP_TYPE_PNG);
  }
  XCloseDisplay(d);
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
