// A small program from which the GUI tests drag files onto the program's
// window, as a user drags them from a file manager: another process, so
// that the drag's own event loop runs here and the program under test
// keeps its normal one. It also drags, or holds on the clipboard, data of
// formats named by the test, as another program's equation object comes.
//
// Usage: file_drag_source X Y FILE...
//        file_drag_source X Y --offer FORMAT=FILE...
//        file_drag_source X Y --clipboard FORMAT=FILE...
//
// Shows an 80x80 window with its top-left corner at the screen point X,Y.
// A press of the left button on it starts a drag of the files (a file list:
// text/uri-list; their names may be any bytes), or with --offer of each
// FILE's bytes under its FORMAT (the format "text": the FILE's UTF-8 text,
// offered as the toolkit offers text). With --clipboard those formats go on the
// clipboard once the window is up, and stay there while the program runs.
// The test moves the pointer and the button itself; what it waits for comes
// on stdout, one line each:
//   ready CX CY     the window is on the screen (and the clipboard set);
//                   CX,CY is its centre
//   dragging        the drag has begun and holds the pointer: a release
//                   from now on ends it
//   action A        the target under the pointer answered with A (copy,
//                   move, none), each time the answer changes
//   done R          the drag ended with R (copy: the target took the files;
//                   none, cancel or error); the program then ends
#include <wx/app.h>
#include <wx/clipbrd.h>
#include <wx/dnd.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/timer.h>

#include <dlfcn.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

std::vector<std::string> g_files;

void say(const std::string& line) {
  std::fputs((line + "\n").c_str(), stdout);
  std::fflush(stdout);
}

const char* result_name(wxDragResult r) {
  switch (r) {
    case wxDragCopy: return "copy";
    case wxDragMove: return "move";
    case wxDragLink: return "link";
    case wxDragNone: return "none";
    case wxDragCancel: return "cancel";
    default: return "error";
  }
}

// The toolkit's functions that the wrapper does not offer, from the
// libraries it has loaded.
template <class Fn>
Fn toolkit_function(const char* name) {
  return reinterpret_cast<Fn>(dlsym(RTLD_DEFAULT, name));
}

// Keeps the drag's context alive while the watch reads it: the drag lets
// go of it when it ends, which may be just before the watch's last look.
void hold(GdkDragContext* context, bool on) {
  using ref_fn = void* (*)(void*);
  using unref_fn = void (*)(void*);
  static auto ref = toolkit_function<ref_fn>("g_object_ref");
  static auto unref = toolkit_function<unref_fn>("g_object_unref");
  if (context && ref && unref) on ? (void)ref(context) : unref(context);
}

// The action the drag's target has chosen so far, as the drag context
// holds it (the wrapper keeps no record of the target's answers on this
// side).
const char* chosen_action(GdkDragContext* context) {
  using get_fn = int (*)(GdkDragContext*);
  static auto get = toolkit_function<get_fn>("gdk_drag_context_get_selected_action");
  if (!get || !context) return "none";
  constexpr int kCopy = 1 << 1, kMove = 1 << 2;  // GdkDragAction's bits
  const int action = get(context);
  return (action & kCopy) ? "copy" : (action & kMove) ? "move" : "none";
}

// Data of named formats: (format, bytes).
using Offers = std::vector<std::pair<std::string, std::string>>;

wxDataObject* make_offer(const Offers& offers) {
  auto* all = new wxDataObjectComposite;
  for (const auto& [format, bytes] : offers) {
    if (format == "text") {
      all->Add(new wxTextDataObject(wxString::FromUTF8(bytes)));
      continue;
    }
    auto* one = new wxCustomDataObject(wxDataFormat(wxString::FromUTF8(format)));
    one->SetData(bytes.size(), bytes.data());
    all->Add(one);
  }
  return all;
}

// The FORMAT=FILE arguments read; false (with a message) when one is not.
bool read_offers(const std::vector<std::string>& args, Offers& offers) {
  for (const std::string& arg : args) {
    const size_t eq = arg.find('=');
    std::ifstream in(arg.substr(eq == std::string::npos ? 0 : eq + 1), std::ios::binary);
    if (eq == std::string::npos || !in) {
      std::fprintf(stderr, "file_drag_source: no FORMAT=FILE in %s\n", arg.c_str());
      return false;
    }
    offers.emplace_back(arg.substr(0, eq), std::string(std::istreambuf_iterator<char>(in), {}));
  }
  return true;
}

class SourceFrame : public wxFrame {
 public:
  SourceFrame(wxPoint at, std::vector<std::string> files, Offers offers, bool clipboard)
      : wxFrame(nullptr, wxID_ANY, "file drag source", at, wxSize(80, 80), wxBORDER_NONE | wxFRAME_NO_TASKBAR),
        files_(std::move(files)), offers_(std::move(offers)), clipboard_(clipboard) {
    panel_ = new wxPanel(this);
    panel_->SetBackgroundColour(*wxBLUE);
    panel_->Bind(wxEVT_PAINT, &SourceFrame::OnPaint, this);
    panel_->Bind(wxEVT_LEFT_DOWN, &SourceFrame::OnDown, this);
    watch_.Bind(wxEVT_TIMER, &SourceFrame::OnWatch, this);
  }

 private:
  // The first paint: the window is mapped and takes the pointer's presses.
  void OnPaint(wxPaintEvent& e) {
    e.Skip();
    if (ready_) return;
    ready_ = true;
    CallAfter([this] {
      if (clipboard_) {
        wxClipboardLocker lock;
        if (!lock || !wxTheClipboard->SetData(make_offer(offers_))) {
          std::fputs("file_drag_source: the clipboard refused the data\n", stderr);
          return;
        }
      }
      const wxRect r = panel_->GetScreenRect();
      say("ready " + std::to_string(r.x + r.width / 2) + " " + std::to_string(r.y + r.height / 2));
    });
  }

  void OnDown(wxMouseEvent&) {
    if (dragging_ || clipboard_) return;
    dragging_ = true;
    // A file list as file managers offer it: one URI a line, each byte of
    // the name that is not a plain character written as %XX (the toolkit's
    // own list would write a name that is not UTF-8 wrongly).
    std::string list;
    for (const std::string& f : files_) {
      list += "file://";
      for (unsigned char c : f) {
        if (std::isalnum(c) || std::strchr("/-._~", c)) list += static_cast<char>(c);
        else list += wxString::Format("%%%02X", c).ToStdString();
      }
      list += "\r\n";
    }
    wxCustomDataObject files(wxDataFormat("text/uri-list"));
    files.SetData(list.size(), list.data());
    std::unique_ptr<wxDataObject> offered(offers_.empty() ? nullptr : make_offer(offers_));
    wxDropSource source(offered ? *offered : static_cast<wxDataObject&>(files), panel_);
    source_ = &source;
    // The drag runs an event loop of its own until it ends; the watch
    // reports from inside it.
    watch_.Start(10);
    const wxDragResult result = source.DoDragDrop(wxDrag_CopyOnly);
    watch_.Stop();
    hold(context_, false);
    source_ = nullptr;
    say(std::string("done ") + result_name(result));
    Close(true);
  }

  void OnWatch(wxTimerEvent&) {
    // The drag holds the pointer once it has a context: the grab is taken
    // before the context is handed back.
    if (!source_ || !source_->m_dragContext) return;
    if (!context_) {
      context_ = source_->m_dragContext;
      hold(context_, true);
      say("dragging");
    }
    const std::string action = chosen_action(context_);
    if (action != last_action_) {
      last_action_ = action;
      say("action " + action);
    }
  }

  std::vector<std::string> files_;
  Offers offers_;
  bool clipboard_;
  wxPanel* panel_;
  wxTimer watch_;
  wxDropSource* source_ = nullptr;
  GdkDragContext* context_ = nullptr;
  bool ready_ = false;
  bool dragging_ = false;
  std::string last_action_ = "none";
};

class SourceApp : public wxApp {
 public:
  bool OnInit() override {
    long x = 0, y = 0;
    if (argc < 3 || g_files.empty() || !argv[1].ToLong(&x) || !argv[2].ToLong(&y)) {
      std::fputs("usage: file_drag_source X Y FILE... | --offer FORMAT=FILE... | --clipboard FORMAT=FILE...\n",
                 stderr);
      return false;
    }
    const std::string mode = g_files.front();
    Offers offers;
    if (mode == "--offer" || mode == "--clipboard") {
      if (!read_offers(std::vector<std::string>(g_files.begin() + 1, g_files.end()), offers)) return false;
      g_files.clear();
    }
    (new SourceFrame(wxPoint(int(x), int(y)), g_files, std::move(offers), mode == "--clipboard"))->Show();
    return true;
  }
};

}  // namespace

wxIMPLEMENT_APP_NO_MAIN(SourceApp);

// The files' names as the file system's bytes: the toolkit would leave out
// a name that is not UTF-8 from the arguments it converts to its text.
int main(int argc, char** argv) {
  g_files.assign(argv + std::min(argc, 3), argv + argc);
  int toolkit_argc = std::min(argc, 3);
  argv[toolkit_argc] = nullptr;
  return wxEntry(toolkit_argc, argv);
}
