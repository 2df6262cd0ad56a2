#include "app/docview.h"
#include "app/app.h"
#include "app/filedialogs.h"
#include "app/filenames.h"
#include "app/frames.h"
#include "app/textpaste.h"
#include "app/viewwindow.h"
#include "document/filetypes.h"
#include "document/naming.h"
#include "platform/host.h"
#include "platform/impexp.h"
#include "platform/numfmt.h"
#include "platform/codepage.h"

#include <wx/filedlg.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valtext.h>
#include <wx/utils.h>

#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

wxIMPLEMENT_DYNAMIC_CLASS(CMyDocument, wxDocument);
wxIMPLEMENT_DYNAMIC_CLASS(CMyView, wxView);

namespace {
wxString ui(const std::string& narrow) { return wxString::FromUTF8(qv::narrow_to_utf8(narrow)); }
}  // namespace

CMyDocument::CMyDocument() : core(std::make_unique<CQuillvaneDoc>()) { core->frame = this; }

CMyDocument::~CMyDocument() = default;

bool CMyDocument::OnNewDocument() {
  core->OnNewDocument();
  SyncNames();
  if (core->view) core->view->RefreshEquation();
  return true;
}

bool CMyDocument::OnOpenDocument(const wxString& filename) {
  const std::string path = qvapp::PathFromWx(filename);
  if (path.empty()) {
    qv::host().message_box(qvapp::kUnreadableFileName, "", qv::MB_OK | qv::MB_ICONWARNING);
    return false;
  }
  const bool ok = core->OnOpenDocument(path);
  SyncNames();
  if (core->view) core->view->RefreshEquation();
  return ok;
}

bool CMyDocument::OnSaveModified() {
  // The question names the document only by its title, which several may
  // share: the document asked about comes to the front first.
  if (core->IsModified())
    if (wxView* v = GetFirstView())
      if (auto* f = dynamic_cast<CChildFrame*>(v->GetFrame())) f->Activate();
  return core->SaveModified();
}

bool CMyDocument::IsModified() const { return core->IsModified(); }

void CMyDocument::Modify(bool mod) {
  core->SetModifiedFlag(mod);
  if (!mod) core->modified = 0;
}

bool CMyDocument::OnCloseDocument() {
  qvapp::forget_text_paste_of(core.get());
  core->OnCloseDocument();
  return wxDocument::OnCloseDocument();
}

namespace {

// The "File name format" panel of the Save As dialog: the default name or
// a format with macros, the name following each keystroke and click.
struct NamingState {
  wxFileDialog* dialog = nullptr;
  std::string default_name;
  qv::NamingChoices choices;
};
NamingState* g_naming = nullptr;

class NamingPanel : public wxPanel {
 public:
  explicit NamingPanel(wxWindow* parent) : wxPanel(parent) {
    auto* box = new wxStaticBoxSizer(wxVERTICAL, this, "File name format");
    default_ = new wxRadioButton(box->GetStaticBox(), wxID_ANY, "Default format", wxDefaultPosition, wxDefaultSize,
                                 wxRB_GROUP);
    user_ = new wxRadioButton(box->GetStaticBox(), wxID_ANY, "User defined format");
    format_ = new wxTextCtrl(box->GetStaticBox(), wxID_ANY, ui(g_naming->choices.format));
    next_ = new wxTextCtrl(box->GetStaticBox(), wxID_ANY, wxString::Format("%d", g_naming->choices.next_value),
                           wxDefaultPosition, wxDefaultSize, 0, wxTextValidator(wxFILTER_DIGITS));
    auto* row1 = new wxBoxSizer(wxHORIZONTAL);
    row1->Add(default_, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 12);
    row1->Add(new wxStaticText(box->GetStaticBox(), wxID_ANY, "Next value for {#} :"), 0,
              wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    row1->Add(next_, 0, wxALIGN_CENTER_VERTICAL);
    auto* row2 = new wxBoxSizer(wxHORIZONTAL);
    row2->Add(user_, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 12);
    row2->Add(format_, 1, wxALIGN_CENTER_VERTICAL);
    box->Add(row1, 0, wxEXPAND | wxALL, 4);
    box->Add(row2, 0, wxEXPAND | wxALL, 4);
    box->Add(new wxStaticText(box->GetStaticBox(), wxID_ANY,
                              "Macros : {DOCNAME}{#}-{#5}{Y}{M}{D}{H}{m}{S}\n{Y2}{M2}{D2}{H2}{m2}{S2}"),
             0, wxALL, 4);
    SetSizerAndFit(box);
    (g_naming->choices.use_default ? default_ : user_)->SetValue(true);
    for (wxRadioButton* r : {default_, user_}) r->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { Show(); });
    for (wxTextCtrl* t : {format_, next_}) t->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { Show(); });
  }

 private:
  // Takes the controls into the choices and shows the name they give.
  void Show() {
    if (!g_naming) return;
    qv::NamingChoices& c = g_naming->choices;
    c.use_default = default_->GetValue();
    c.format = qv::utf8_to_narrow(std::string(format_->GetValue().utf8_str()));
    long n = 0;
    c.next_value = next_->GetValue().ToLong(&n) && n >= 0 && n < qv::kNextValueWrap ? static_cast<int>(n) : 1;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    if (g_naming->dialog)
      g_naming->dialog->SetFilename(ui(qv::ExpandName(g_naming->default_name, c.use_default, c.format,
                                                       c.next_value, local)));
  }

  wxRadioButton* default_;
  wxRadioButton* user_;
  wxTextCtrl* format_;
  wxTextCtrl* next_;
};

wxWindow* make_naming_panel(wxWindow* parent) { return new NamingPanel(parent); }

}  // namespace

bool CMyDocument::save_as_dialog(std::string& path, int& filter_index) {
  if (theApp().save_dialog_override) return theApp().save_dialog_override(path, filter_index);
  const std::vector<qv::FileFilter> filters = qv::save_filters();
  int preselect = 0;
  for (size_t i = 0; i < filters.size(); ++i)
    if (filters[i].index == filter_index) preselect = static_cast<int>(i);
  // The folder of the document's file; for a new document, the folder last
  // used.
  std::string folder = path.find('/') != std::string::npos ? path.substr(0, path.find_last_of('/'))
                                                           : qvapp::LastFileFolder();
  // The default Save As folder of the options, when there is one.
  const CImportExportOptions& options = qv::impexp_options();
  const std::string own_folder = options.GetDefaultPathSaveAs();
  std::error_code ec;
  if (options.UseDefaultPathSaveAs == 1 && !own_folder.empty() && std::filesystem::is_directory(own_folder, ec))
    folder = own_folder;
  NamingState naming;
  naming.default_name = qv::DefaultFileName(qv::file_name_of(path));
  naming.choices = qv::LoadNamingChoices();
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  wxString name = ui(qv::ExpandName(naming.default_name, naming.choices.use_default, naming.choices.format,
                                    naming.choices.next_value, local));
  for (;;) {
    // The name box shows the name without an ending, as the file-name format
    // gives it; the save adds the chosen type's ending to a name without
    // one. Given to the toolkit's dialog as it is made, the name would get
    // the first type's ending with only the part before it selected, so
    // that a name typed with its ending ("gauss.qvf", "fig.png") got a
    // second one.
    wxFileDialog dlg(theApp().GetTopWindow(), "Save As", qvapp::PathToWx(folder), wxString(),
                     ui(qv::filter_string(filters)), wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    dlg.SetFilterIndex(preselect);
    dlg.SetFilename(name);
    naming.dialog = &dlg;
    g_naming = &naming;
    dlg.SetExtraControlCreator(make_naming_panel);
    const int answer = qvapp::ShowFileDialog(dlg);
    g_naming = nullptr;
    if (answer != wxID_OK) return false;
    const std::string chosen_path = qvapp::PathFromWx(dlg.GetPath());
    const int chosen = dlg.GetFilterIndex();
    const int index = chosen >= 0 && chosen < static_cast<int>(filters.size())
                          ? filters[static_cast<size_t>(chosen)].index
                          : filter_index;
    // The dialog asked about the name as typed; a name that gets its ending
    // from the save is asked about here, by the name the file will have.
    if (!qv::save_name_has_extension(chosen_path)) {
      const std::string target = chosen_path + qv::save_default_extension(index);
      std::error_code exists_error;
      if (std::filesystem::exists(target, exists_error) &&
          qv::host().message_box(qv::format("%s already exists.\nDo you want to replace it?",
                                            qvapp::PathForMessage(target).c_str()),
                                 "", qv::MB_YESNO | qv::MB_ICONWARNING) != qv::IDYES) {
        // As after the toolkit's own question: the dialog again, with the
        // name and type the user chose.
        folder = chosen_path.substr(0, chosen_path.find_last_of('/'));
        name = qvapp::PathToWx(qv::file_name_of(chosen_path));
        preselect = chosen >= 0 ? chosen : preselect;
        continue;
      }
    }
    qv::StoreNamingChoices(naming.choices);
    path = chosen_path;
    filter_index = index;
    return true;
  }
}

bool CMyDocument::save_copy_dialog(std::string& path, int& filter_position) {
  if (theApp().save_copy_dialog_override) return theApp().save_copy_dialog_override(path, filter_position);
  const std::vector<qv::FileFilter> filters = qv::save_copy_filters();
  // An empty name and the first filter each time, in the folder last used.
  wxFileDialog dlg(theApp().GetTopWindow(), "Save Copy As", qvapp::PathToWx(qvapp::LastFileFolder()), wxString(),
                   ui(qv::filter_string(filters)), wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
  if (qvapp::ShowFileDialog(dlg) != wxID_OK) return false;
  path = qvapp::PathFromWx(dlg.GetPath());
  const int chosen = dlg.GetFilterIndex();
  filter_position = chosen >= 0 && chosen < static_cast<int>(filters.size()) ? filters[static_cast<size_t>(chosen)].index : -1;
  return true;
}

void CMyDocument::SyncNames() {
  if (core->path_name.empty()) {
    SetFilename(wxString(), false);
    SetDocumentSaved(false);
  } else {
    SetFilename(qvapp::PathToWx(core->path_name), false);
    SetDocumentSaved(true);
  }
  SetTitle(qvapp::PathForDisplay(core->doc_title.empty() ? std::string("Equation") : core->doc_title));
  // A new title only: each has the tab strip draw again.
  if (wxView* v = GetFirstView())
    if (wxWindow* f = v->GetFrame(); f && f->GetLabel() != GetTitle()) f->SetLabel(GetTitle());
}

void CMyDocument::document_renamed() { SyncNames(); }

CQuillvaneDoc* CMyDocument::open_further_document() {
  // Past the documents or the elements the program keeps open at once, the
  // page's other formulas are left (and counted).
  further_held_ = -1;
  if (!theApp().RoomForFile()) return nullptr;
  // The formulas of a page, a document each: their tabs are laid out once,
  // after the open.
  if (CMainFrame* main = GetMainFrame()) main->HoldDocumentTabsForNow();
  CMyDocument* d = theApp().NewDocument();
  return d ? d->core.get() : nullptr;
}

bool CMyDocument::keep_read_block(CQuillvaneDoc* doc, bool further) {
  CQuillvaneApp& app = theApp();
  if (app.max_elements <= 0 || app.ElementsOpen() <= app.max_elements) return true;
  if (!further) return false;
  for (CMyDocument* d : app.doc_manager->AllDocuments())
    if (d->core.get() == doc) app.KeepWithinBudget(d, &further_held_);
  return false;
}

std::string CMyDocument::no_further_document_reason() {
  CQuillvaneApp& app = theApp();
  if (app.RoomForDocuments() == 0)
    return qv::format("%zu documents are open, as many as the program keeps open at once.", app.max_documents);
  return qv::format("The open documents hold %lld elements, and %s: the next formula would pass that.",
                    static_cast<long long>(further_held_ >= 0 ? further_held_ : app.ElementsOpen()),
                    app.ElementBound().c_str());
}

void CMyDocument::add_recent_file(const std::string& path) { theApp().AddRecentFile(path); }

void CMyDocument::update_frame_bars() {
  // Only the active document's selection is shown.
  CMainFrame* f = GetMainFrame();
  if (f && core && GetActiveDocument() == core.get()) f->UpdateBarsFromSelection(*core);
}

void CMyDocument::show_zoom(int percent) {
  CMainFrame* f = GetMainFrame();
  if (f && core && GetActiveDocument() == core.get()) f->SetZoomCombo(percent);
}

void CMyDocument::wait_cursor(bool on) {
  if (on) wxBeginBusyCursor();
  else if (wxIsBusy()) wxEndBusyCursor();
}

CMyView::~CMyView() {
  if (window) window->attach(nullptr);
}

namespace {

void report_mapped_libraries(bool list) {
  std::vector<std::string> names;
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* data) {
        if (info->dlpi_name && *info->dlpi_name) static_cast<std::vector<std::string>*>(data)->push_back(info->dlpi_name);
        return 0;
      },
      &names);
  std::fprintf(stderr, "quillvane: %zu shared libraries mapped at first paint\n", names.size());
  if (list)
    for (const std::string& n : names) std::fprintf(stderr, "quillvane:   %s\n", n.c_str());
}

// The toolkit's count of the frames it has finished drawing a window's top
// window in (each frame lays out and draws what changed); -1 where it cannot
// tell.
int64_t frames_drawn(wxWindow* w) {
#ifdef __WXGTK__
  void* gdk = dlopen("libgdk-3.so.0", RTLD_LAZY | RTLD_NOLOAD);
  if (!gdk) return -1;
  auto clock_of = reinterpret_cast<void* (*)(void*)>(dlsym(gdk, "gdk_window_get_frame_clock"));
  auto counter = reinterpret_cast<int64_t (*)(void*)>(dlsym(gdk, "gdk_frame_clock_get_frame_counter"));
  void* window = w->GTKGetDrawingWindow();
  void* clock = clock_of && counter && window ? clock_of(window) : nullptr;
  return clock ? counter(clock) : -1;
#else
  (void)w;
  return -1;
#endif
}

}  // namespace

bool CMyView::OnCreate(wxDocument* doc, long flags) {
  if (!wxView::OnCreate(doc, flags)) return false;
  auto* mydoc = static_cast<CMyDocument*>(doc);
  CMainFrame* main = theApp().main_frame;
  if (!main) return false;
  auto* frame = new CChildFrame(doc, this, main, "Equation");
  window = new qvapp::ViewWindow(frame);
  static bool first_view = true;
  std::function<void()> report;
  if (first_view) {
    first_view = false;
    // Developer and test switches: report how long the start took to its
    // first painted equation, and end the run there.
    report = [] {
      using namespace std::chrono;
      const long long ms = duration_cast<milliseconds>(steady_clock::now() - theApp().started).count();
      // The processor time too: on a busy machine the wall time mostly
      // measures the wait for a processor.
      const long long cpu_ms = static_cast<long long>(std::clock()) * 1000 / CLOCKS_PER_SEC;
      if (const char* report = wxGetenv("QUILLVANE_REPORT_STARTUP")) {
        std::fprintf(stderr, "quillvane: start to first paint %lld ms (%lld ms of processor time)\n", ms, cpu_ms);
        // The clock's reading, for a script that started the process to
        // measure the whole start, loading the libraries included.
        std::fprintf(stderr, "quillvane: first paint at %lld us of the monotonic clock\n",
                     static_cast<long long>(duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count()));
        // What the loader mapped by then: a count that does not depend on
        // the machine's speed ("libraries" lists them too).
        report_mapped_libraries(std::string(report) == "libraries");
        // 0 when the equation is in the window's first drawing: drawings
        // before it (a layout after the window was up, a held equation)
        // are drawings the equation waited for.
        if (CMainFrame* main = theApp().main_frame)
          std::fprintf(stderr, "quillvane: frames the main window drew before its first equation: %lld\n",
                       static_cast<long long>(frames_drawn(main)));
      }
      // Queued on the main window, ahead of what its first drawing starts
      // there (the floating windows): the close comes first, as a close at
      // that moment would.
      if (wxGetenv("QUILLVANE_EXIT_AFTER_FIRST_PAINT"))
        if (CMainFrame* main = theApp().main_frame)
          main->CallAfter([main] { main->Close(true); });
    };
  }
  window->on_first_paint = [report = std::move(report)] {
    if (report) report();
    // The tool windows held back at start come after the first equation.
    if (CMainFrame* m = theApp().main_frame) m->ViewDrawn();
  };
  core = std::make_unique<CQuillvaneView>(mydoc->core.get(), window, &theApp());
  window->attach(core.get());
  core->OnCreate();
  SetFrame(frame);
  frame->Show(true);
  core->OnInitialUpdate();
  window->SetFocus();
  main->FocusActiveViewLater();
  return true;
}

bool CMyView::OnClose(bool delete_window) {
  if (!wxView::OnClose(delete_window)) return false;
  closing_ = true;
  Activate(false);
  if (window) window->attach(nullptr);
  core.reset();
  // The bars show the document active once this one has gone (with none,
  // the Size window empties), after the close that is still under way.
  // A main window that is closing itself has nothing left to show.
  if (CMainFrame* main = theApp().main_frame)
    main->CallAfter([main] {
      if (theApp().main_frame == main) main->UpdateBarsFromActive();
    });
  return true;
}

void CMyView::OnActivateView(bool activate, wxView*, wxView*) {
  if (!activate) {
    Suspended();
    return;
  }
  if (!window) return;
  window->SetFocus();
  if (CMainFrame* main = theApp().main_frame) main->FocusActiveViewLater();
}

void CMyView::Suspended() {
  if (closing_ || !core) return;
  auto* doc = dynamic_cast<CMyDocument*>(GetDocument());
  if (!doc) return;
  // A save may report a failure in a message box: not from inside the
  // toolkit's activation or focus handling.
  theApp().CallAfter([doc] {
    if (!theApp().doc_manager) return;
    const std::vector<CMyDocument*> open = theApp().doc_manager->AllDocuments();
    if (std::find(open.begin(), open.end(), doc) == open.end()) return;
    auto* view = dynamic_cast<CMyView*>(doc->GetFirstView());
    if (view && view->core && view->core->OnDeactivate()) doc->SyncNames();
  });
}
