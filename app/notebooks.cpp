#include "app/notebooks.h"

#include <dlfcn.h>

namespace qvapp {

namespace {

// The toolkit calls, looked up among the libraries the program has loaded
// already (it links only wxWidgets, which brings GTK and GObject).
struct NotebookCalls {
  unsigned long (*notebook_type)() = nullptr;
  void* (*class_ref)(unsigned long) = nullptr;
  unsigned (*signal_lookup)(const char*, unsigned long) = nullptr;
  using hook_fn = int (*)(void* hint, unsigned n_params, const void* params, void* data);
  unsigned long (*add_emission_hook)(unsigned, unsigned, hook_fn, void*, void (*)(void*)) = nullptr;
  void* (*value_get_object)(const void* value) = nullptr;
  int (*is_mapped)(void* widget) = nullptr;
  int (*show_tabs)(void* notebook) = nullptr;
  void (*set_show_tabs)(void* notebook, int show) = nullptr;

  bool complete() const {
    return notebook_type && class_ref && signal_lookup && add_emission_hook && value_get_object && is_mapped && show_tabs &&
           set_show_tabs;
  }
};

NotebookCalls& calls() {
  static NotebookCalls c = [] {
    NotebookCalls k;
    // The loaded libraries' own scope: opening a library by its name, the
    // first time in a process, costs more than the look-ups together.
    void* const gtk = RTLD_DEFAULT;
    void* const gobj = RTLD_DEFAULT;
    k.notebook_type = reinterpret_cast<decltype(k.notebook_type)>(dlsym(gtk, "gtk_notebook_get_type"));
    k.class_ref = reinterpret_cast<decltype(k.class_ref)>(dlsym(gobj, "g_type_class_ref"));
    k.signal_lookup = reinterpret_cast<decltype(k.signal_lookup)>(dlsym(gobj, "g_signal_lookup"));
    k.add_emission_hook = reinterpret_cast<decltype(k.add_emission_hook)>(dlsym(gobj, "g_signal_add_emission_hook"));
    k.value_get_object = reinterpret_cast<decltype(k.value_get_object)>(dlsym(gobj, "g_value_get_object"));
    k.is_mapped = reinterpret_cast<decltype(k.is_mapped)>(dlsym(gtk, "gtk_widget_get_mapped"));
    k.show_tabs = reinterpret_cast<decltype(k.show_tabs)>(dlsym(gtk, "gtk_notebook_get_show_tabs"));
    k.set_show_tabs = reinterpret_cast<decltype(k.set_show_tabs)>(dlsym(gtk, "gtk_notebook_set_show_tabs"));
    return k;
  }();
  return c;
}

// Runs when a notebook has taken a page out, before the signal's handlers
// (the accessibility layer's among them). The first parameter is the
// notebook. Returns true to stay installed.
int before_page_removed(void*, unsigned n_params, const void* params, void*) {
  NotebookCalls& c = calls();
  void* notebook = n_params > 0 ? c.value_get_object(params) : nullptr;
  if (notebook && !c.is_mapped(notebook) && c.show_tabs(notebook)) c.set_show_tabs(notebook, 0);
  return 1;
}

}  // namespace

void QuietNotebookTeardown() {
  static bool installed = false;
  if (installed) return;
  NotebookCalls& c = calls();
  if (!c.complete()) return;
  // The class makes its signals when first used; it stays for the process.
  const unsigned long type = c.notebook_type();
  c.class_ref(type);
  const unsigned signal = c.signal_lookup("page-removed", type);
  if (signal == 0) return;
  c.add_emission_hook(signal, 0, before_page_removed, nullptr, nullptr);
  installed = true;
}

}  // namespace qvapp
