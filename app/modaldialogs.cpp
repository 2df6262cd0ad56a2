#include "app/modaldialogs.h"

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/modalhook.h>

#include <dlfcn.h>

#include <algorithm>
#include <vector>

namespace qvapp {

namespace {

std::vector<wxDialog*> g_open;
std::vector<std::function<void()>> g_then;
std::function<void()> g_after;

// A dialog that GTK runs itself (a message box, a file chooser) ends on a
// response; one of the toolkit's own ends by its close box.
void end_one(wxDialog* d) {
  using type_fn = unsigned long (*)();
  using is_a_fn = int (*)(void*, unsigned long);
  using response_fn = void (*)(void*, int);
  static void* gtk = dlopen("libgtk-3.so.0", RTLD_LAZY | RTLD_NOLOAD);
  static void* gobj = dlopen("libgobject-2.0.so.0", RTLD_LAZY | RTLD_NOLOAD);
  static auto dialog_type = gtk ? reinterpret_cast<type_fn>(dlsym(gtk, "gtk_dialog_get_type")) : nullptr;
  static auto respond = gtk ? reinterpret_cast<response_fn>(dlsym(gtk, "gtk_dialog_response")) : nullptr;
  static auto is_a = gobj ? reinterpret_cast<is_a_fn>(dlsym(gobj, "g_type_check_instance_is_a")) : nullptr;
  constexpr int kResponseCancel = -6;
  void* widget = d->GetHandle();
  if (widget && dialog_type && respond && is_a && is_a(widget, dialog_type())) {
    respond(widget, kResponseCancel);
    return;
  }
  // Forced: a dialog whose model would refuse a close still ends (as
  // Cancel).
  d->Close(true);
}

class Hook : public wxModalDialogHook {
 protected:
  int Enter(wxDialog* d) override {
    g_open.push_back(d);
    return wxID_NONE;
  }
  void Exit(wxDialog* d) override {
    auto it = std::find(g_open.rbegin(), g_open.rend(), d);
    if (it != g_open.rend()) g_open.erase(std::next(it).base());
    if (!g_open.empty()) return;
    // The dialog's run has returned; what waits for the last one runs once
    // the code that opened it has finished too.
    std::vector<std::function<void()>> then;
    then.swap(g_then);
    if (!wxTheApp) return;
    wxTheApp->CallAfter([then] {
      for (const auto& f : then) f();
      if (g_open.empty() && g_after) g_after();
    });
  }
};

}  // namespace

void WatchModalDialogs() {
  static Hook* hook = nullptr;
  if (hook) return;
  hook = new Hook;
  hook->Register();
}

int OpenModalDialogs() { return static_cast<int>(g_open.size()); }

bool EndModalDialogs(std::function<void()> then) {
  if (g_open.empty()) return false;
  if (then) g_then.push_back(std::move(then));
  // The innermost first: an outer dialog's run returns only after the inner
  // ones have.
  const std::vector<wxDialog*> open = g_open;
  for (auto it = open.rbegin(); it != open.rend(); ++it) end_one(*it);
  return true;
}

void SetAfterModalDialogs(std::function<void()> after) { g_after = std::move(after); }

}  // namespace qvapp
