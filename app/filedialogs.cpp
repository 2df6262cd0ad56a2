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
