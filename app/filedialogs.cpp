#include "app/filedialogs.h"
#include "app/filenames.h"
#include "platform/processstate.h"

#include <wx/filedlg.h>

#include <dlfcn.h>

namespace qvapp {

namespace {

// The toolkit library's call that chooses where a new window comes up,
// found at run time (the program links only the portable toolkit); null
// where that library is not there.
using SetPosition = void (*)(void*, int);
SetPosition set_position_call() {
  static const SetPosition call = [] {
    void* gtk = dlopen("libgtk-3.so.0", RTLD_LAZY | RTLD_NOLOAD);
    return gtk ? reinterpret_cast<SetPosition>(dlsym(gtk, "gtk_window_set_position")) : nullptr;
  }();
  return call;
}
// The toolkit's "centred on the screen" placement of a new window.
constexpr int kPlaceCentred = 1;

// The toolkit library's calls that find the name box of its file dialog
// and its completion, found as above; any missing leaves the box as it is.
struct NameBoxCalls {
  using TypeCall = unsigned long (*)();
  using IsA = int (*)(void*, unsigned long);
  using ForAll = void (*)(void*, void (*)(void*, void*), void*);
  using GetCompletion = void* (*)(void*);
  using Connect = unsigned long (*)(void*, const char*, void (*)(), void*, void*, int);
  TypeCall container_type = nullptr;
  TypeCall entry_type = nullptr;
  IsA is_a = nullptr;
  ForAll for_all = nullptr;
  GetCompletion completion = nullptr;
  Connect connect = nullptr;
  bool usable() const { return container_type && entry_type && is_a && for_all && completion && connect; }
};
const NameBoxCalls& name_box_calls() {
  static const NameBoxCalls calls = [] {
    NameBoxCalls c;
    void* gtk = dlopen("libgtk-3.so.0", RTLD_LAZY | RTLD_NOLOAD);
    void* gobject = dlopen("libgobject-2.0.so.0", RTLD_LAZY | RTLD_NOLOAD);
    if (!gtk || !gobject) return c;
    c.container_type = reinterpret_cast<NameBoxCalls::TypeCall>(dlsym(gtk, "gtk_container_get_type"));
    c.entry_type = reinterpret_cast<NameBoxCalls::TypeCall>(dlsym(gtk, "gtk_entry_get_type"));
    c.is_a = reinterpret_cast<NameBoxCalls::IsA>(dlsym(gobject, "g_type_check_instance_is_a"));
    c.for_all = reinterpret_cast<NameBoxCalls::ForAll>(dlsym(gtk, "gtk_container_forall"));
    c.completion = reinterpret_cast<NameBoxCalls::GetCompletion>(dlsym(gtk, "gtk_entry_get_completion"));
    c.connect = reinterpret_cast<NameBoxCalls::Connect>(dlsym(gobject, "g_signal_connect_data"));
    return c;
  }();
  return calls;
}

// Answers the completion's request to add the common start of the folder's
// names after the text: handled, so nothing is added.
int refuse_prefix(void*, const char*, void*) { return 1; }

// Every entry with a completion under `widget` (the dialog's name box) adds
// no more than the user types or completes with Tab.
void refuse_added_prefixes(void* widget, void*) {
  const NameBoxCalls& c = name_box_calls();
  if (c.is_a(widget, c.entry_type()))
    if (void* completion = c.completion(widget))
      c.connect(completion, "insert-prefix", reinterpret_cast<void (*)()>(&refuse_prefix), nullptr, nullptr, 0);
  if (c.is_a(widget, c.container_type())) c.for_all(widget, &refuse_added_prefixes, nullptr);
}

std::string& last_folder() {
  static std::string folder;
  return folder;
}
// A start of the program knows no folder of an earlier run.
const qv::ProcessStateReset kReset(qv::StateLayer::Document, "the file dialogs' folder last used",
                                   [] { last_folder().clear(); });

}  // namespace

int ShowFileDialog(wxFileDialog& dialog) {
  // The toolkit's dialog opens over its parent, at the size it kept from
  // its last use, and so runs past the screen's bottom when the main window
  // stands low: it comes up in the middle of the screen instead (the one
  // the pointer is on), where the window manager keeps it whole.
  if (const SetPosition set_position = set_position_call(); set_position && dialog.GetHandle())
    set_position(dialog.GetHandle(), kPlaceCentred);
  // A save dialog shows the name the program gives it, all of it selected,
  // so that a typed name replaces it. When the dialog's folder finishes
  // loading after the name box has the keyboard (a busy machine, a large or
  // slow folder), the toolkit adds the rest of a file name that starts with
  // the shown one ("gauss" becomes "gauss.qvf", with only ".qvf" selected),
  // and a name typed then lands after the shown one ("gaussfig.png"); an
  // untouched name becomes an existing file's. The name box keeps what it
  // shows; Tab still completes a typed name.
  if (dialog.HasFdFlag(wxFD_SAVE) && dialog.GetHandle() && name_box_calls().usable())
    refuse_added_prefixes(dialog.GetHandle(), nullptr);
  const int answer = dialog.ShowModal();
  if (answer == wxID_OK) RememberFileFolder(PathFromWx(dialog.GetPath()));
  return answer;
}

const std::string& LastFileFolder() { return last_folder(); }

void RememberFileFolder(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return;
  last_folder() = slash == 0 ? std::string("/") : path.substr(0, slash);
}

}  // namespace qvapp
