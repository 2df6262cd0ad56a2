#include "app/app.h"
#include "app/aboutbox.h"
#include "app/accessibles.h"
#include "app/clipswindow.h"
#include "app/colorbar.h"
#include "app/docview.h"
#include "app/filedialogs.h"
#include "app/filenames.h"
#include "app/frames.h"
#include "app/ids.h"
#include "app/keys.h"
#include "app/mainbars.h"
#include "app/modaldialogs.h"
#include "app/notebooks.h"
#include "app/printing.h"
#include "app/textpaste.h"
#include "app/viewwindow.h"
#include "app/wxclipboard.h"
#include "app/wxhost.h"
#include "dialogs/mainboxes.h"
#include "dialogs/notice.h"
#include "dialogs/styleset.h"
#include "dialogs/tipsdlg.h"
#include "dialogs/wx/wxkit.h"
#include "core/hooks.h"
#include "core/myvm.h"
#include "document/autosave.h"
#include "document/barlayout.h"
#include "document/commands.h"
#include "document/updatecheck.h"
#include "document/filetypes.h"
#include "document/memory_guard.h"
#include "platform/browser.h"
#include "platform/codepage.h"
#include "platform/filenames.h"
#include "platform/fontlibrary.h"
#include "platform/host.h"
#include "platform/instancelink.h"
#include "platform/numfmt.h"
#include "platform/openbudget.h"
#include "platform/processstate.h"
#include "platform/profile.h"
#include "platform/resourcedir.h"
#include "platform/speech.h"
#include "platform/startnotes.h"
#include "platform/tips.h"
#include "platform/uihelpers.h"

#include <wx/accel.h>
#include <wx/aui/floatpane.h>
#include <wx/aui/framemanager.h>
#include <wx/filedlg.h>
#include <wx/textentry.h>
#include <wx/toplevel.h>
#include <wx/utils.h>

#include <dlfcn.h>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <iterator>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

CQuillvaneApp& theApp() { return *static_cast<CQuillvaneApp*>(wxApp::GetInstance()); }

wxAppConsole* CreateQuillvaneApp() { return new CQuillvaneApp; }

namespace {
qvapp::WxHost g_host;
qv::dlg::KitNoticeView g_notice_view;
qvwx::WxRunner g_dialogs;
qvapp::WxClipboard g_clipboard;
}

CMainFrame* GetMainFrame() {
  wxApp* app = wxTheApp;
  return app ? static_cast<CQuillvaneApp*>(app)->main_frame : nullptr;
}

CQuillvaneDoc* GetActiveDocument() {
  CQuillvaneApp* app = static_cast<CQuillvaneApp*>(wxTheApp);
  CMyDocument* d = app && app->main_frame && app->doc_manager ? app->doc_manager->ActiveDocument() : nullptr;
  return d ? d->core.get() : nullptr;
}

CQuillvaneView* GetActiveView() {
  CQuillvaneDoc* d = GetActiveDocument();
  return d ? d->view : nullptr;
}

void ReleasePaletteButtons(int flags) {
  if (!GetMainFrame()) return;
  if (const auto& release = qvapp::bar_registry().release_palette_buttons) release(flags);
}

wxDocTemplate* CMyDocManager::FindTemplateForPath(const wxString&) {
  return GetTemplates().empty() ? nullptr : static_cast<wxDocTemplate*>(GetTemplates().GetFirst()->GetData());
}

wxDocument* CMyDocManager::CreateDocument(const wxString& path, long flags) {
  if (!(flags & wxDOC_SILENT) || (flags & wxDOC_NEW) || path.empty()) return wxDocManager::CreateDocument(path, flags);
  wxDocTemplate* temp = FindTemplateForPath(path);
  if (!temp) return nullptr;
  if (wxDocument* open = FindOpenFile(path)) {
    open->Activate();
    return open;
  }
  wxDocument* doc = temp->CreateDocument(path, flags);
  if (!doc) return nullptr;
  doc->SetDocumentName(temp->GetDocumentName());
  doc->SetDocumentTemplate(temp);
  try {
    if (!doc->OnOpenDocument(path)) {
      doc->DeleteAllViews();
      return nullptr;
    }
  } catch (...) {
    doc->DeleteAllViews();
    throw;
  }
  doc->Activate();
  return doc;
}

wxDocument* CMyDocManager::FindOpenFile(const wxString& path) {
  struct stat file {};
  const bool there = stat(qvapp::PathFromWx(path).c_str(), &file) == 0;
  for (wxDocument* d : GetDocumentsVector()) {
    const wxString& name = d->GetFilename();
    if (name.empty()) continue;
    if (name == path) return d;
    struct stat other {};
    if (there && stat(qvapp::PathFromWx(name).c_str(), &other) == 0 && other.st_dev == file.st_dev &&
        other.st_ino == file.st_ino)
      return d;
  }
  return nullptr;
}

CMyDocument* CMyDocManager::ActiveDocument() { return dynamic_cast<CMyDocument*>(GetCurrentDocument()); }

std::vector<CMyDocument*> CMyDocManager::AllDocuments() {
  std::vector<CMyDocument*> out;
  for (wxDocument* d : GetDocumentsVector())
    if (auto* m = dynamic_cast<CMyDocument*>(d)) out.push_back(m);
  return out;
}

// Whether the keyboard is in a window of another program: the X server's
// input focus (or, while the focus follows the pointer, the window under
// the pointer) lies in no window of this program's. Nobody holding the
// focus (a window of ours closing, before the window manager gives the
// keyboard to the next) is no other program. The toolkit's own answer
// (none of the program's windows active) cannot tell a moment between two
// windows of ours from a switch to another program. Under another backend
// than X, that answer is all there is.
bool KeyboardInAnotherProgram() {
  using XWindow = unsigned long;
  constexpr XWindow kNone = 0, kPointerRoot = 1;
  struct Api {
    void* (*display_default)() = nullptr;
    unsigned long (*x11_display_type)() = nullptr;
    int (*instance_is_a)(void*, unsigned long) = nullptr;
    void* (*xdisplay_of)(void*) = nullptr;
    void* (*lookup)(void*, XWindow) = nullptr;
    void (*trap_push)(void*) = nullptr;
    int (*trap_pop)(void*) = nullptr;
    int (*get_input_focus)(void*, XWindow*, int*) = nullptr;
    int (*query_tree)(void*, XWindow, XWindow*, XWindow*, XWindow**, unsigned*) = nullptr;
    int (*query_pointer)(void*, XWindow, XWindow*, XWindow*, int*, int*, int*, int*, unsigned*) = nullptr;
    int (*free)(void*) = nullptr;
    XWindow (*root_of)(void*) = nullptr;
    bool ok() const {
      return display_default && x11_display_type && instance_is_a && xdisplay_of && lookup && trap_push &&
             trap_pop && get_input_focus && query_tree && query_pointer && free && root_of;
    }
  };
  static const Api api = [] {
    Api a;
    void* gdk = dlopen("libgdk-3.so.0", RTLD_LAZY | RTLD_NOLOAD);
    void* gobject = dlopen("libgobject-2.0.so.0", RTLD_LAZY | RTLD_NOLOAD);
    void* x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (!gdk || !gobject || !x11) return a;
    auto get = [](void* lib, const char* name, auto& fn) { fn = reinterpret_cast<std::decay_t<decltype(fn)>>(dlsym(lib, name)); };
    get(gdk, "gdk_display_get_default", a.display_default);
    get(gdk, "gdk_x11_display_get_type", a.x11_display_type);
    get(gobject, "g_type_check_instance_is_a", a.instance_is_a);
    get(gdk, "gdk_x11_display_get_xdisplay", a.xdisplay_of);
    get(gdk, "gdk_x11_window_lookup_for_display", a.lookup);
    get(gdk, "gdk_x11_display_error_trap_push", a.trap_push);
    get(gdk, "gdk_x11_display_error_trap_pop", a.trap_pop);
    get(x11, "XGetInputFocus", a.get_input_focus);
    get(x11, "XQueryTree", a.query_tree);
    get(x11, "XQueryPointer", a.query_pointer);
    get(x11, "XFree", a.free);
    get(x11, "XDefaultRootWindow", a.root_of);
    return a;
  }();
  void* display = api.ok() ? api.display_default() : nullptr;
  if (!display || !api.instance_is_a(display, api.x11_display_type())) {
    for (wxWindow* w : wxTopLevelWindows)
      if (auto* t = dynamic_cast<wxTopLevelWindow*>(w); t && t->IsActive()) return false;
    return true;
  }
  void* x = api.xdisplay_of(display);
  const XWindow root = api.root_of(x);
  // A window that goes away while it is looked at raises an X error, which
  // is no fault here.
  api.trap_push(display);
  XWindow focus = kNone;
  int revert = 0;
  api.get_input_focus(x, &focus, &revert);
  bool ours = false, known = focus != kNone;
  // The focus on the screen's root is no window of another program's: the X
  // server gives the keys to the window under the pointer then, as when the
  // focus follows the pointer. It lands there when the window that had it
  // goes away (a program that ends, without a window manager to pass the
  // keyboard on), and stays until someone moves it.
  if (focus == kPointerRoot || focus == root) {
    // The keyboard follows the pointer: down the windows under it.
    known = false;
    XWindow at = root;
    for (int depth = 0; at != kNone && depth < 64 && !ours; ++depth) {
      XWindow r = kNone, child = kNone;
      int rx = 0, ry = 0, wx = 0, wy = 0;
      unsigned mask = 0;
      if (!api.query_pointer(x, at, &r, &child, &rx, &ry, &wx, &wy, &mask)) break;
      if (child != kNone) known = true;
      if (child != kNone && api.lookup(display, child)) ours = true;
      at = child;
    }
  } else if (known) {
    // Up from the window that has the keyboard to the screen's root.
    XWindow at = focus;
    for (int depth = 0; at != kNone && at != root && depth < 64 && !ours; ++depth) {
      if (api.lookup(display, at)) {
        ours = true;
        break;
      }
      XWindow r = kNone, parent = kNone, *children = nullptr;
      unsigned count = 0;
      if (!api.query_tree(x, at, &r, &parent, &children, &count)) {
        known = false;
        break;
      }
      if (children) api.free(children);
      at = parent;
    }
  }
  api.trap_pop(display);
  return known && !ours;
}

namespace {

// A file name of the command line as a full one, relative to the folder
// the program started in ("." and ".." left as they are: the file system
// resolves them through links as it does for the name as given).
std::string full_path(const std::string& name) {
  if (name.empty()) return name;
  std::error_code ec;
  const std::filesystem::path full = std::filesystem::absolute(name, ec);
  return ec || full.empty() ? name : full.string();
}

// A batch of documents (CQuillvaneApp::BeginDocumentBatch) while it lives.
class DocumentBatch {
 public:
  explicit DocumentBatch(CQuillvaneApp& app) : app_(app) { app_.BeginDocumentBatch(); }
  ~DocumentBatch() { app_.EndDocumentBatch(); }
  DocumentBatch(const DocumentBatch&) = delete;
  DocumentBatch& operator=(const DocumentBatch&) = delete;

 private:
  CQuillvaneApp& app_;
};

// The command of a key that the main window's menus or its accelerator
// table give it, or 0.
int window_key_command(const wxKeyEvent& e) {
  if (const int cmd = qv::find_accelerator(qvapp::virtual_key(e), qvapp::key_snapshot(e, false))) return cmd;
  struct MenuKey {
    int flags, code, command;
  };
  static const std::vector<MenuKey> menu_keys = [] {
    std::vector<MenuKey> keys;
    std::vector<const std::vector<qv::MenuEntry>*> menus{&qv::main_menu()};
    while (!menus.empty()) {
      const std::vector<qv::MenuEntry>* items = menus.back();
      menus.pop_back();
      for (const qv::MenuEntry& m : *items) {
        if (m.is_popup()) menus.push_back(&m.items);
        else if (m.id && m.text.find('\t') != std::string::npos)
          if (std::unique_ptr<wxAcceleratorEntry> a{wxAcceleratorEntry::Create(wxString::FromUTF8(m.text))})
            keys.push_back({a->GetFlags(), a->GetKeyCode(), m.id});
      }
    }
    return keys;
  }();
  const int flags = (e.ControlDown() ? wxACCEL_CTRL : 0) | (e.ShiftDown() ? wxACCEL_SHIFT : 0) | (e.AltDown() ? wxACCEL_ALT : 0);
  int code = e.GetKeyCode();
  if (code >= 'a' && code <= 'z') code -= 'a' - 'A';
  for (const MenuKey& k : menu_keys)
    if (k.flags == flags && k.code == code) return k.command;
  return 0;
}

// Keys an edit uses itself: typing, deleting and its clipboard and undo
// keys.
bool edit_uses_key(const wxKeyEvent& e) {
  if (e.AltDown()) return false;
  const int k = e.GetKeyCode();
  if (!e.ControlDown()) return true;
  return k == 'A' || k == 'C' || k == 'V' || k == 'X' || k == 'Y' || k == 'Z' || k == 'a' || k == 'c' || k == 'v' ||
         k == 'x' || k == 'y' || k == 'z';
}

// A key typed in one of the main window's floating windows (the Clips,
// Color and Size windows, floating palette bars and torn-off groups), which
// the main window's menus do not see: the program's keys run their
// commands there as they do in the main window (Ctrl+N opens a document
// from anywhere), except the keys an edit being typed in uses. Answers
// whether the key ran a command.
bool run_tool_window_key(CMainFrame* main, const wxKeyEvent& e) {
  auto* from = dynamic_cast<wxWindow*>(e.GetEventObject());
  auto* floating = from ? dynamic_cast<wxAuiFloatingFrame*>(wxGetTopLevelParent(from)) : nullptr;
  if (!main || !floating || !floating->GetOwnerManager() || floating->GetOwnerManager()->GetManagedWindow() != main)
    return false;
  // A modal dialog keeps the keys to itself.
  if (!main->IsEnabled()) return false;
  const int cmd = window_key_command(e);
  if (!cmd) return false;
  if (auto* edit = dynamic_cast<wxTextEntry*>(from); edit && edit->IsEditable() && edit_uses_key(e)) return false;
  wxCommandEvent menu(wxEVT_MENU, qvapp::wx_id_of(cmd));
  menu.SetEventObject(main);
  main->GetEventHandler()->ProcessEvent(menu);
  return true;
}

}  // namespace

int CQuillvaneApp::FilterEvent(wxEvent& event) {
  if (event.GetEventType() == wxEVT_KEY_DOWN && run_tool_window_key(main_frame, static_cast<wxKeyEvent&>(event)))
    return Event_Processed;
  if (event.GetEventType() == wxEVT_ACTIVATE && !static_cast<wxActivateEvent&>(event).GetActive() &&
      !suspend_check_due_) {
    suspend_check_due_ = true;
    // After the events that came with it: a focus that moved from one of
    // the program's windows to another has arrived there by then.
    CallAfter([this] {
      suspend_check_due_ = false;
      if (main_frame && KeyboardInAnotherProgram()) main_frame->ProgramSuspended();
    });
  }
  return Event_Skip;
}

bool CQuillvaneApp::OnExceptionInMainLoop() {
  try {
    throw;
  } catch (const std::bad_alloc&) {
  } catch (unsigned code) {
    if (code != kQvErrAlloc) throw;
  }
  if (std::exchange(telling_out_of_memory_, true)) return true;
  qv::host().message_box(std::string("Memory ran out while the window was at work (") + qv::out_of_memory_text() +
                             "): what it was doing stopped there, and the editor goes on. Close some documents to "
                             "make room.",
                         "", qv::MB_OK | qv::MB_ICONWARNING);
  telling_out_of_memory_ = false;
  return true;
}

void CQuillvaneApp::ProcessPendingEvents() {
  try {
    wxApp::ProcessPendingEvents();
  } catch (...) {
    if (!OnExceptionInMainLoop()) throw;
  }
}

bool CQuillvaneApp::OnInit() {
  // The system's font configuration is read beside the rest of the start,
  // from here on and not while the toolkit sets itself up: the toolkit
  // (and the module that takes the OpenGL switch back) changes the
  // environment then, and the font library reads it from its thread; a
  // read while the environment grows follows a freed list.
  qv::start_reading_system_fonts();
  qv::set_host(&g_host);
  // The settings file is the first of the program's files the start reads.
  qv::begin_start_notes();
  qv::set_profile(std::make_unique<qv::IniProfileStore>(qv::default_profile_path()));
  // The arguments as bytes: a file's name is the file system's, which need
  // not be UTF-8.
  std::vector<wxString> left;
  for (int i = 1; i < argc; ++i) left.push_back(argv[i]);
  if (!Start(qvapp::CommandLineArguments(left))) return false;
  ListenForLaterStarts();
  return true;
}

void CQuillvaneApp::ListenForLaterStarts() {
  auto server = std::make_unique<qv::InstanceLinkServer>();
  if (!server->listen(qv::instance_link_path())) return;
  // The link is served on its own thread, so that a later start gets its
  // answer while the window is busy; the files wait for the window. A start
  // with more files than a message of the link holds hands them over in
  // parts, which come while the window opens the first: they open with
  // them, and what does not open is named in one message.
  const bool serving = server->serve_in_background([this](std::vector<std::string> paths) {
    std::lock_guard<std::mutex> lock(handed_mutex_);
    handed_.insert(handed_.end(), std::make_move_iterator(paths.begin()), std::make_move_iterator(paths.end()));
    if (std::exchange(handed_due_, true)) return;
    CallAfter([this] {
      std::vector<std::string> taken;
      {
        std::lock_guard<std::mutex> lock(handed_mutex_);
        handed_due_ = false;
        taken.swap(handed_);
      }
      OpenHandedFiles(taken);
    });
  });
  if (serving) link_ = std::move(server);
}

void CQuillvaneApp::StopListening() { link_.reset(); }

std::vector<std::string> CQuillvaneApp::TakeHandedFiles() {
  std::vector<std::string> taken;
  std::lock_guard<std::mutex> lock(handed_mutex_);
  taken.swap(handed_);
  return taken;
}

void CQuillvaneApp::OpenHandedFiles(const std::vector<std::string>& paths) {
  if (paths.empty()) return;
  OpenDocumentFiles(paths, [this] { return TakeHandedFiles(); });
  if (main_frame) {
    if (main_frame->IsIconized()) main_frame->Iconize(false);
    main_frame->Raise();
  }
}

bool CQuillvaneApp::Start(const std::vector<std::string>& args) {
  qv::CommandLine cl = qv::parse_command_line(args);
  if (cl.reg) return false;
  // A file named relative to the folder the program started in is that
  // folder's: the document and the recent files keep its full name, which
  // holds from any folder later.
  cl.file = full_path(cl.file);
  for (std::string& name : cl.files) name = full_path(name);
  // The program's own files it cannot read while it starts are gathered
  // from here (the settings file's note, made before, included).
  qv::begin_start_notes();
  // A start sees nothing of an earlier one in the same process (the tests
  // start the program many times).
  qv::reset_process_state();
  qv::set_notice_view(&g_notice_view);
  qv::set_clipboard(&g_clipboard);
  // Another program's text is read away from the window's events.
  qvapp::cancel_text_paste();
  qvapp::install_text_paste();
  qv::dlg::set_modal_runner(&g_dialogs);
  // The keyboard goes back to the equation after every dialog.
  qvapp::WatchModalDialogs();
  // Closing a tabbed dialog raises no complaint under a screen reader.
  qvapp::QuietNotebookTeardown();
  // Nor does a screen reader's later read of a closed window's objects.
  qvapp::AnswerForGoneWidgets();
  qvapp::SetAfterModalDialogs([] {
    if (CMainFrame* f = GetMainFrame()) f->FocusActiveViewLater();
  });
  recent_files.load();
  doc_manager = new CMyDocManager;
  new wxDocTemplate(doc_manager, "Quillvane Files (*.qvf)", "*.qvf", "", "qvf", "Quillvane", "Quillvane",
                    CLASSINFO(CMyDocument), CLASSINFO(CMyView));
  if (!qv::program_fonts()) qv::install_program_fonts(qv::FontSources::BundledAndSystem);
  qv::load_startup_settings();
  // What the documents may hold together: the setting's, or what the
  // machine's memory leaves room for now, before any document.
  qv::take_element_budget_from_memory();
  max_elements = qv::open_element_budget();
  // The voice is made when something is first spoken.
  qv::set_voice_factory(qv::CreateSystemVoice);
  qv::LoadBarState();
  // The program's tips go where the tip of the day looks for them, unless
  // the user keeps a file of their own there.
  qv::InstallTipsFile();
  // Style sets are read when chosen; one that cannot be read is told now.
  qv::dlg::NoteUnreadableStyleSets();
  qvapp::RegisterClipsWindow();
  // Windows of other parts register their bars before the frame is made.
  qvapp::RegisterColorWindow();
  // About once a week, quietly, before the main window.
  qv::RunWeeklyUpdateCheck(static_cast<int64_t>(std::time(nullptr)));
  main_frame = new CMainFrame(this);
  SetTopWindow(main_frame);
  qvapp::ViewWindow::after_input = [](CQuillvaneView& v) {
    if (CMainFrame* f = GetMainFrame())
      if (v.doc) f->UpdateBarsFromSelection(*v.doc);
  };
  qv::set_style_set_name_hook([] {
    CMainFrame* f = GetMainFrame();
    if (!f) return std::string();
    const qv::MainBoxes& b = f->boxes();
    return b.item(qv::kStyleSetBoxId, b.selection(qv::kStyleSetBoxId));
  });
  // Equations of runs that ended without closing them come back first.
  qv::set_autosave_armed(false);
  qv::set_shift_state([] { return wxGetKeyState(WXK_SHIFT); });
  if (GetAutoRecoverSetting()) {
    // Up to a hundred documents: their tabs laid out once.
    DocumentBatch batch(*this);
    // Past what the documents may hold, the rest wait in the folder for
    // the next start, and are named.
    RecoverAutosaved([this]() -> CQuillvaneDoc* {
      CMyDocument* d = RoomForFile() ? NewDocument() : nullptr;
      return d ? d->core.get() : nullptr;
    });
  }
  // A print switch only opens its file: printing from the command line waits
  // for printing itself.
  if (cl.files.size() > 1 && !cl.print && !cl.print_to) {
    // Several files open as a later start's do: a tab each, every one that
    // does not open named in one message; an empty document only when none
    // opened.
    const size_t before = doc_manager->AllDocuments().size();
    OpenDocumentFiles(cl.files);
    if (doc_manager->AllDocuments().size() == before) NewDocument();
  } else {
    CMyDocument* doc = cl.file.empty() ? NewDocument() : OpenDocumentFile(cl.file);
    if (!doc) {
      // A file that could not be opened (the open has said why) gives an
      // empty document.
      NewDocument();
    }
  }
  main_frame->Show(true);
  main_frame->AcceptDroppedFiles();
  main_frame->UpdateBarsFromActive();
  started_ok_ = true;
  // Every file of the program's that could not be read while it started,
  // in one message over the window, once the window and its bars are up;
  // the tip of the day only once it is closed, so that the message is the
  // first thing the user sees and no window covers it.
  main_frame->WhenLaidOut([] {
    const std::string text = qv::start_notes_text(qv::end_start_notes());
    if (!text.empty()) qv::host().message_box(text, "", qv::MB_OK | qv::MB_ICONWARNING);
    if (qv::profile().get_int(qv::kAppSection, "StartUp", 0) == 0) qv::dlg::ShowTipOfTheDay();
  });
  return true;
}

void CQuillvaneApp::Shutdown() {
  StopListening();
  qvapp::ViewWindow::after_input = nullptr;
  if (main_frame) main_frame->Close(true);
  main_frame = nullptr;
  delete doc_manager;
  doc_manager = nullptr;
}

int CQuillvaneApp::OnExit() {
  StopListening();
  if (started_ok_) {
    qv::save_exit_settings();
    recent_files.save();
  }
  qv::set_voice(nullptr);
  delete doc_manager;
  doc_manager = nullptr;
  return wxApp::OnExit();
}

namespace {
// The number of the last new document of the run; a start of the program
// begins at "Equation-1" again.
int g_new_documents = 0;
const qv::ProcessStateReset kNewDocumentsReset(qv::StateLayer::Document, "the new documents' numbering",
                                               [] { g_new_documents = 0; });
}  // namespace

// The documents a start recovers open before any file it names.
static_assert(static_cast<size_t>(qv::kRecoverMaxFiles) < kMaxOpenDocuments);

size_t CQuillvaneApp::RoomForDocuments() const {
  const size_t open = doc_manager ? doc_manager->GetDocuments().GetCount() : 0;
  return open < max_documents ? max_documents - open : 0;
}

namespace {

// Why a file was not opened when the documents open are as many as the
// program keeps open at once.
std::string no_room_reason(size_t most, bool several) {
  return qv::format("%zu documents are open, as many as the program keeps open at once. Close some of them, then "
                    "open %s again.",
                    most, several ? "these files" : "the file");
}

}  // namespace

int64_t CQuillvaneApp::ElementsOpen() const {
  int64_t total = 0;
  if (doc_manager)
    for (CMyDocument* d : doc_manager->AllDocuments()) total += d->core->ElementCount();
  return total;
}

bool CQuillvaneApp::RoomForFile() const {
  return RoomForDocuments() > 0 && (max_elements <= 0 || ElementsOpen() < max_elements);
}

bool CQuillvaneApp::KeepWithinBudget(CMyDocument* doc, int64_t* held) {
  if (!doc || max_elements <= 0) return true;
  const int64_t all = ElementsOpen();
  if (all <= max_elements) return true;
  if (held) *held = all - doc->core->ElementCount();
  doc->core->ClearModified();
  doc_manager->CloseDocument(doc, true);
  return false;
}

std::string CQuillvaneApp::NoRoomReason(bool several, int64_t held) const {
  if (RoomForDocuments() == 0) return no_room_reason(max_documents, several);
  return qv::format("the open documents hold %lld elements, and %s: %s would pass that. Close some of them, then "
                    "open %s again.",
                    static_cast<long long>(held >= 0 ? held : ElementsOpen()), ElementBound().c_str(),
                    several ? "the first of these files" : "this file", several ? "these files" : "the file");
}

std::string CQuillvaneApp::ElementBound() const {
  if (qv::max_open_elements_setting() > 0)
    return qv::format("the program keeps at most %lld open at once (setting \"MaxOpenElements\")",
                      static_cast<long long>(max_elements));
  return qv::format("the program keeps at most %lld open at once, as many as this machine's memory holds (the "
                    "setting \"MaxOpenElements\" sets another number)",
                    static_cast<long long>(max_elements));
}

void CQuillvaneApp::TellNoRoomFor(const std::string& path, int64_t held) {
  qv::host().message_box(qvapp::PathForMessage(path) + "\n\nThis file was not opened: " + NoRoomReason(false, held),
                         "", qv::MB_OK | qv::MB_ICONWARNING);
}

CMyDocument* CQuillvaneApp::NewDocument(bool numbered) {
  if (!doc_manager || RoomForDocuments() == 0) return nullptr;
  auto* doc = dynamic_cast<CMyDocument*>(doc_manager->CreateDocument(wxString(), wxDOC_NEW));
  if (!doc) {
    wxBell();
    return nullptr;
  }
  // Every new document of the run gets the next number, never one used
  // before in the run.
  if (numbered) doc->core->SetTitle(doc->core->doc_title + "-" + std::to_string(++g_new_documents));
  return doc;
}

namespace {

// The files a message about several that could not be opened names; the
// others are counted. Where it has several lists (files that failed, files
// left, files read in part), they share these, each naming a few at least.
constexpr size_t kFailuresListed = 12;
constexpr size_t kFewListed = 3;

// Keeps back the messages of the opens of several files, so that they make
// one message at the end; a question still goes to the user at once. It
// stands in for the user's host from its making until it gives it back, at
// the latest when it goes.
class GatheringHost : public qv::Host {
 public:
  GatheringHost() : user_(qv::host()) { qv::set_host(this); }
  ~GatheringHost() override { give_back(); }
  GatheringHost(const GatheringHost&) = delete;
  GatheringHost& operator=(const GatheringHost&) = delete;
  void give_back() { qv::set_host(&user_); }
  qv::Host& user() { return user_; }
  void beep() override { user_.beep(); }
  std::time_t now() override { return user_.now(); }
  int message_box(const std::string& text, const std::string& caption, unsigned style) override {
    if ((style & 0xF) != qv::MB_OK) return user_.message_box(text, caption, style);
    said.push_back({text, caption, style, {}});
    return qv::IDOK;
  }
  int ask_with_labels(const std::string& text, const std::string& caption, unsigned style,
                      const std::vector<std::string>& labels) override {
    return user_.ask_with_labels(text, caption, style, labels);
  }
  std::vector<qv::RecordingHost::Message> said;

 private:
  qv::Host& user_;
};

}  // namespace

CMyDocument* CQuillvaneApp::OpenFile(const std::string& path, NoRoom* no_room) {
  *no_room = NoRoom{};
  if (!doc_manager) return nullptr;
  if (!RoomForFile()) {
    no_room->left = true;
    return nullptr;
  }
  const wxString name = qvapp::PathToWx(path);
  if (name.empty()) {
    const std::string named = path.empty() ? std::string() : qvapp::PathForMessage(path) + "\n\n";
    qv::host().message_box(named + qvapp::kUnreadableFileName, "", qv::MB_OK | qv::MB_ICONWARNING);
    return nullptr;
  }
  const size_t before = doc_manager->GetDocuments().GetCount();
  CMyDocument* doc = nullptr;
  bool out_of_memory = false;
  // Memory that runs out while the file is read, laid out or drawn refuses
  // the file: the document made for it has gone with its views, and every
  // other document is as it was.
  qv::run_while_memory_lasts(
      [&] {
        doc = dynamic_cast<CMyDocument*>(doc_manager->CreateDocument(name, wxDOC_SILENT));
        return true;
      },
      &out_of_memory);
  if (out_of_memory) {
    qv::host().message_box(qvapp::PathForMessage(path) + "\n\n" + qv::out_of_memory_text(), "",
                           qv::MB_OK | qv::MB_ICONWARNING);
    return nullptr;
  }
  // A document made for the file (not one of it open already) that takes
  // the documents past the elements they may hold goes again.
  if (doc && doc_manager->GetDocuments().GetCount() > before && !doc->core->path_name.empty() &&
      !KeepWithinBudget(doc, &no_room->held)) {
    no_room->left = true;
    return nullptr;
  }
  return doc;
}

CMyDocument* CQuillvaneApp::OpenDocumentFile(const std::string& path) {
  NoRoom no_room;
  CMyDocument* doc = OpenFile(path, &no_room);
  if (no_room.left) TellNoRoomFor(path, no_room.held);
  return doc;
}

CMyDocument* CQuillvaneApp::OpenDocumentFileOrNone(const std::string& path) {
  // What the open says comes once a file that did not open has left no
  // document, as after File Open: no tab behind its message. A question
  // still comes at once.
  GatheringHost gathering;
  qv::Host& user = gathering.user();
  std::optional<DocumentBatch> batch(std::in_place, *this);
  NoRoom no_room;
  CMyDocument* doc = OpenFile(path, &no_room);
  if (doc && doc->core->path_name.empty()) {
    // The open handler keeps a file it could not read as an untitled empty
    // document (it has said why): here, as after File Open, the window
    // stays as it was.
    doc->core->ClearModified();
    doc_manager->CloseDocument(doc, true);
    doc = nullptr;
  }
  batch.reset();
  gathering.give_back();
  if (no_room.left) TellNoRoomFor(path, no_room.held);
  for (const qv::RecordingHost::Message& m : gathering.said) user.message_box(m.text, m.caption, m.style);
  return doc;
}

namespace {

// A message's lines, and the blank lines between them, as one line, without
// the blanks around it.
std::string one_line(const std::string& text) {
  std::string joined;
  for (char c : text) {
    const bool end = c == '\n' || c == '\r';
    if (!end) joined += c;
    else if (!joined.empty() && joined.back() != ' ') joined += ' ';
  }
  const size_t first = joined.find_first_not_of(' ');
  if (first == std::string::npos) return std::string();
  const size_t last = joined.find_last_not_of(' ');
  return joined.substr(first, last - first + 1);
}

// A message without the file's name it begins with; `named` tells whether it
// began with it.
std::string without_name(const std::string& path, const std::string& text, bool* named = nullptr) {
  if (named) *named = false;
  for (const std::string& name : {path, qvapp::PathForMessage(path)})
    if (!name.empty() && text.rfind(name, 0) == 0) {
      if (named) *named = true;
      return text.substr(name.size());
    }
  return text;
}

// Why an open failed, on one line: its messages without the file's name
// they begin with.
std::string failure_reason(const std::string& path, const std::vector<qv::RecordingHost::Message>& said) {
  std::string reason;
  for (const qv::RecordingHost::Message& m : said) {
    const std::string text = one_line(without_name(path, m.text));
    if (!text.empty()) reason += (reason.empty() ? "" : " ") + text;
  }
  return reason.empty() ? std::string("It could not be opened.") : reason;
}

}  // namespace

void CQuillvaneApp::OpenDocumentFiles(const std::vector<std::string>& given,
                                      const std::function<std::vector<std::string>()>& more) {
  std::vector<std::string> paths = given;
  const auto take_more = [&] {
    std::vector<std::string> further = more ? more() : std::vector<std::string>();
    paths.insert(paths.end(), std::make_move_iterator(further.begin()), std::make_move_iterator(further.end()));
    return !further.empty();
  };
  take_more();
  if (paths.size() == 1) {
    OpenDocumentFileOrNone(paths.front());
    if (!take_more()) return;
    paths.erase(paths.begin());
    OpenDocumentFiles(paths, more);
    return;
  }
  // Each file that does not open is named in one message at the end, and
  // leaves no document behind; so is each file past what the program keeps
  // open, and what the reading of the opened ones left out, file by file.
  // What they say besides (not of one file) comes in the same message, each
  // different text once.
  GatheringHost gathering;
  qv::Host& user = gathering.user();
  std::vector<std::string> failed, left, noted;
  int64_t left_held = -1;
  std::vector<std::string> notes;
  // The tabs are laid out once, when the last of them has come (and before
  // the message).
  std::optional<DocumentBatch> batch(std::in_place, *this);
  for (size_t i = 0; i < paths.size() || (i == paths.size() && take_more()); ++i) {
    const std::string path = paths[i];
    // Past the documents the program keeps open at once, or the elements
    // they may hold, the files are named and left as they are.
    if (!left.empty() || !RoomForFile()) {
      left.push_back(qvapp::PathForMessage(path));
      continue;
    }
    gathering.said.clear();
    // A name with no file behind it makes no document (and no tab that
    // comes and goes).
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) {
      failed.push_back(qvapp::PathForMessage(path) + ": " + std::strerror(errno));
      continue;
    }
    NoRoom no_room;
    CMyDocument* doc = OpenFile(path, &no_room);
    if (no_room.left) {
      // The file took the documents past the elements they may hold: it is
      // left as the files after it are, and what its read said goes with it.
      left_held = no_room.held;
      left.push_back(qvapp::PathForMessage(path));
      continue;
    }
    if (doc && !doc->core->path_name.empty()) {
      std::string of_file;
      for (const qv::RecordingHost::Message& note : gathering.said) {
        bool named = false;
        const std::string text = one_line(without_name(path, note.text, &named));
        if (named && !text.empty()) of_file += (of_file.empty() ? "" : " ") + text;
        else if (!named && std::find(notes.begin(), notes.end(), note.text) == notes.end()) notes.push_back(note.text);
      }
      if (!of_file.empty()) noted.push_back(qvapp::PathForMessage(path) + ": " + of_file);
      continue;
    }
    if (doc) {
      doc->core->ClearModified();
      doc_manager->CloseDocument(doc, true);
    }
    failed.push_back(qvapp::PathForMessage(path) + ": " + failure_reason(path, gathering.said));
  }
  batch.reset();
  gathering.give_back();
  // The first few names of each list and how many more it holds, so that
  // the message fits on the screen: a dozen in all, and at least a few of
  // each list.
  size_t named = 0;
  const auto listed = [&named](const std::vector<std::string>& names) {
    const size_t most = std::max(kFewListed, kFailuresListed > named ? kFailuresListed - named : 0);
    std::string text;
    for (size_t i = 0; i < names.size() && i < most; ++i) text += "\n" + names[i];
    if (names.size() > most) text += "\n\nand " + std::to_string(names.size() - most) + " more.";
    named += std::min(names.size(), most);
    return text;
  };
  std::string text;
  const auto paragraph = [&text](const std::string& more) { text += (text.empty() ? "" : "\n\n") + more; };
  if (!failed.empty())
    paragraph(std::string(failed.size() == 1 ? "This file could not be opened:\n" : "These files could not be opened:\n") +
              listed(failed));
  if (!left.empty())
    paragraph(std::string(left.size() == 1 ? "This file was not opened: " : "These files were not opened: ") +
              NoRoomReason(left.size() > 1, left_held) + "\n" + listed(left));
  if (!noted.empty())
    paragraph(std::string(noted.size() == 1 ? "What the reading of this file left out:\n"
                                            : "What the reading of these files left out:\n") +
              listed(noted));
  for (const std::string& note : notes) paragraph(note);
  if (!text.empty()) user.message_box(text, "", qv::MB_OK | qv::MB_ICONWARNING);
}

void CQuillvaneApp::AddRecentFile(const std::string& path) {
  recent_files.add(path);
  // Each write reads and writes the settings file again.
  if (batches_ > 0) {
    recent_files_due_ = true;
    return;
  }
  recent_files.save();
  if (main_frame) main_frame->UpdateRecentFiles();
}

void CQuillvaneApp::BeginDocumentBatch() {
  if (batches_++ > 0) return;
  // Nothing edits the documents open while others open with them.
  CQuillvaneDoc::HoldElementCounts(true);
  batch_frame_ = main_frame;
  if (batch_frame_) batch_frame_->HoldDocumentTabs();
}

void CQuillvaneApp::EndDocumentBatch() {
  if (batches_ == 0 || --batches_ > 0) return;
  CQuillvaneDoc::HoldElementCounts(false);
  // A main window closed meanwhile took its tabs with it.
  if (batch_frame_ && batch_frame_ == main_frame) batch_frame_->ReleaseDocumentTabs();
  batch_frame_ = nullptr;
  if (std::exchange(recent_files_due_, false)) {
    recent_files.save();
    if (main_frame) main_frame->UpdateRecentFiles();
  }
}

void CQuillvaneApp::OnFileOpen() {
  std::string path;
  int filter = 1;
  if (open_dialog_override) {
    if (!open_dialog_override(path, filter)) return;
  } else {
    const std::vector<qv::FileFilter> filters = qv::open_filters();
    // In the folder last used.
    wxFileDialog dlg(main_frame, "Open", qvapp::PathToWx(qvapp::LastFileFolder()), wxString(),
                     wxString::FromUTF8(qv::narrow_to_utf8(qv::filter_string(filters))),
                     wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    if (qvapp::ShowFileDialog(dlg) != wxID_OK) return;
    path = qvapp::PathFromWx(dlg.GetPath());
    const int chosen = dlg.GetFilterIndex();
    filter = chosen >= 0 && chosen < static_cast<int>(filters.size()) ? filters[static_cast<size_t>(chosen)].index : qv::kAllFilesFilter;
  }
  if (path.empty()) return;
  if (!qv::open_name_has_extension(path)) path += qv::open_default_extension(filter);
  for (CMyDocument* d : doc_manager->AllDocuments()) {
    if (!d->core->path_name.empty() && d->core->path_name == path) {
      qv::host().message_box("File aready opened!", "", qv::MB_OK | qv::MB_ICONWARNING);
      return;
    }
  }
  if (!RoomForFile()) {
    TellNoRoomFor(path);
    return;
  }
  const int format = qv::open_format(filter, path);
  // The document the file is read into shows no tab until the file has
  // opened, and what the open says comes once a file that did not open has
  // left no document: a refused file leaves the window as it was, without a
  // tab that comes and goes behind the message. A question still comes at
  // once.
  GatheringHost gathering;
  qv::Host& user = gathering.user();
  std::optional<DocumentBatch> batch(std::in_place, *this);
  // Taken from the run's numbers only when it stays an empty document; one
  // that opens is named after its file.
  CMyDocument* doc = NewDocument(false);
  if (!doc) return;
  std::vector<std::string> read_as;
  if (const std::string named = qv::format_description(format); !named.empty()) read_as.push_back(named);
  bool opened = false, out_of_memory = false, reported = false;
  qv::run_while_memory_lasts(
      [&] {
        opened = doc->core->OpenWithFormat(path, format);
        // A file that is not of the type the dialog showed (a PDF under the
        // first type, which it shows by default) is read as its name's
        // ending says, as a file named on the command line is.
        const qv::FileFormat* own = qv::format_by_ending(path, qv::kByOpenHandler);
        if (!opened && !CQuillvaneDoc::LastOpenReported() && own && own->format != format &&
            qv::can_open_format(own->format)) {
          read_as.push_back(qv::format_description(own->format));
          opened = doc->core->OpenWithFormat(path, own->format);
        }
        reported = CQuillvaneDoc::LastOpenReported();
        if (opened) {
          doc->SyncNames();
          if (doc->core->view) doc->core->view->RefreshEquation();
        }
        return true;
      },
      &out_of_memory);
  int64_t held = -1;
  const bool past_budget = opened && !out_of_memory && !KeepWithinBudget(doc, &held);
  if (!opened || out_of_memory) {
    // A refused file leaves the window as it was: the empty document made
    // for it goes again.
    doc->core->ClearModified();
    doc_manager->CloseDocument(doc, true);
  }
  batch.reset();
  gathering.give_back();
  if (past_budget) {
    TellNoRoomFor(path, held);
    return;
  }
  if (out_of_memory) {
    user.message_box(qvapp::PathForMessage(path) + "\n\n" + qv::out_of_memory_text(), "",
                     qv::MB_OK | qv::MB_ICONWARNING);
    return;
  }
  for (const qv::RecordingHost::Message& m : gathering.said) user.message_box(m.text, m.caption, m.style);
  // A file too large, or no regular file, was reported by the open itself.
  // Otherwise the message names the file, what a reader found wrong (a
  // picture's damaged block), and the types it was read as.
  if (!opened && !reported)
    user.message_box(CQuillvaneDoc::UnsupportedFileText(path, read_as), "", qv::MB_OK | qv::MB_ICONWARNING);
}

void CQuillvaneApp::OpenProgramPage(const std::string& path) {
  const std::string url = qv::ProgramWebAddress(path);
  if (url.empty() || !qv::OpenWebAddress(url))
    qv::host().message_box(url.empty() ? "The program's web pages have no address yet (setting \"WebHost\")."
                                       : "The web browser could not be started.",
                           "", qv::MB_OK | qv::MB_ICONWARNING);
}

void CQuillvaneApp::ShowShortcutKeys() {
  if (!qv::ProgramWebAddress("/").empty()) {
    OpenProgramPage("/support/WinShortcut.html");
    return;
  }
  // Without web pages, the guide that came with the program has the same
  // tables.
  const std::string guide = qv::user_guide_path();
  if (guide.empty()) {
    qv::host().message_box("The shortcut keys are listed in the user guide, USER-GUIDE.md, which is not installed "
                           "with the program, and the program's web pages have no address (setting \"WebHost\").",
                           "", qv::MB_OK | qv::MB_ICONWARNING);
    return;
  }
  const std::string where = "The shortcut keys are listed in the section \"Keyboard shortcuts\" of the user guide:\n\n" +
                            qv::FileNameForMessage(guide) + "\n\n";
  if (qv::OpenLocalFile(guide))
    qv::host().message_box(where + "It opens now in the program your desktop opens such files with.", "",
                           qv::MB_OK | qv::MB_ICONINFORMATION);
  else
    qv::host().message_box(where + "No program could be started to open it: open it with a text editor or a web "
                                   "browser.",
                           "", qv::MB_OK | qv::MB_ICONWARNING);
}

bool CQuillvaneApp::update(int id, qv::CmdUI& ui) {
  CMyDocument* doc = doc_manager ? doc_manager->ActiveDocument() : nullptr;
  switch (id) {
    case qv::ID_FILE_NEW:
    case qv::ID_FILE_OPEN:
    case qv::ID_APP_EXIT:
    case qv::ID_CHECK_UPDATE:
    case qv::ID_APP_ABOUT:
    case qv::ID_HOME_PAGE:
    case qv::ID_SHORTCUT_KEYS:
      return true;
    case qv::ID_CONVERT:
      // Nothing converts here yet.
      ui.enabled = false;
      return true;
    case qv::ID_FILE_PRINT_SETUP:
      ui.enabled = GetActiveDocument() && GetActiveView();
      return true;
    case qv::ID_FILE_PRINT:
    case qv::ID_FILE_PRINT_PREVIEW:
      ui.enabled = GetActiveDocument() != nullptr;
      return true;
    case qv::ID_FILE_CLOSE:
    case qv::ID_FILE_CLOSE_DOC:
    case qv::ID_CLOSE_ALL:
      ui.enabled = doc != nullptr;
      return true;
    default:
      break;
  }
  if (id >= qv::ID_FILE_MRU_FILE1 && id < qv::ID_FILE_MRU_FILE1 + 4) {
    return static_cast<size_t>(id - qv::ID_FILE_MRU_FILE1) < recent_files.files().size();
  }
  return doc && doc->core->update(id, ui);
}

bool CQuillvaneApp::run(int id) {
  CMyDocument* doc = doc_manager ? doc_manager->ActiveDocument() : nullptr;
  switch (id) {
    case qv::ID_FILE_NEW:
      if (RoomForDocuments() == 0)
        qv::host().message_box(qv::format("%zu documents are open, as many as the program keeps open at once. Close "
                                          "some of them, then make a new one.",
                                          max_documents),
                               "", qv::MB_OK | qv::MB_ICONWARNING);
      else NewDocument();
      return true;
    case qv::ID_FILE_OPEN:
      OnFileOpen();
      return true;
    case qv::ID_CHECK_UPDATE:
      qv::ReportUpdateCheck(false);
      return true;
    case qv::ID_APP_ABOUT:
      ShowAboutBox(main_frame);
      return true;
    case qv::ID_FILE_PRINT:
      PrintDocument(GetActiveDocument(), main_frame);
      return true;
    case qv::ID_FILE_PRINT_PREVIEW:
      PreviewDocument(GetActiveDocument(), main_frame);
      return true;
    case qv::ID_FILE_PRINT_SETUP:
      PrintSetup(main_frame);
      return true;
    case qv::ID_HOME_PAGE:
      OpenProgramPage("/");
      return true;
    case qv::ID_SHORTCUT_KEYS:
      ShowShortcutKeys();
      return true;
    case qv::ID_APP_EXIT:
      if (main_frame) CallAfter([this] {
          if (main_frame) main_frame->Close();
        });
      return true;
    case qv::ID_FILE_CLOSE:
    case qv::ID_FILE_CLOSE_DOC:
      // Closed after the key or menu event that asked for it has ended.
      if (doc) CallAfter([this, doc] {
          for (CMyDocument* d : doc_manager->AllDocuments())
            if (d == doc)
              if (wxView* v = d->GetFirstView())
                if (wxWindow* f = v->GetFrame()) f->Close();
        });
      return true;
    case qv::ID_CLOSE_ALL:
      CallAfter([this] {
        for (CMyDocument* d : doc_manager->AllDocuments()) {
          wxView* v = d->GetFirstView();
          wxWindow* f = v ? v->GetFrame() : nullptr;
          if (f && !f->Close()) break;
        }
      });
      return true;
    default:
      break;
  }
  if (id >= qv::ID_FILE_MRU_FILE1 && id < qv::ID_FILE_MRU_FILE1 + 4) {
    const size_t i = static_cast<size_t>(id - qv::ID_FILE_MRU_FILE1);
    if (i < recent_files.files().size()) {
      const std::string path = recent_files.files()[i];
      // No room for it: its entry stays.
      if (!RoomForFile()) {
        TellNoRoomFor(path);
        return true;
      }
      // A file that is there keeps its entry, whether it opens or not (the
      // open says why not: it does not read, it would take the documents
      // past what they may hold, memory ran out).
      struct stat st {};
      const bool there = stat(path.c_str(), &st) == 0;
      if (!OpenDocumentFileOrNone(path) && !there) {
        // The file is gone (the open has said so): its entry goes too.
        for (size_t k = 0; k < recent_files.files().size(); ++k)
          if (recent_files.files()[k] == path) {
            recent_files.remove(k);
            break;
          }
        recent_files.save();
        if (main_frame) main_frame->UpdateRecentFiles();
      }
    }
    return true;
  }
  return doc && doc->core->run(id);
}
