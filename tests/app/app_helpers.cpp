// The toolkit for the GUI tests: one application object for the whole test
// process, started once before the first test and ended after the last; and
// the fixtures every GUI test shares.
#include "app_helpers.h"

#include "app/app.h"
#include "app/frames.h"
#include "core/qvfwriter.h"
#include "document/doc.h"
#include "platform/processstate.h"
#include "platform/appsettings.h"
#include "platform/profile.h"

#include <gtest/gtest.h>
#include <wx/aui/auibook.h>
#include <wx/aui/tabmdi.h>
#include <wx/event.h>
#include <wx/evtloop.h>
#include <wx/dialog.h>
#include <wx/image.h>
#include <wx/msgdlg.h>
#include <wx/stattext.h>
#include <wx/toplevel.h>
#include <wx/utils.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <pthread.h>

#include <algorithm>
#include <regex>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <filesystem>
#include <initializer_list>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

extern char** environ;

namespace {

// The toolkit's complaints of the running test: its assertions (which
// would otherwise open a box and wait for a user) and GLib's criticals and
// warnings (which GTK prints when a call gets what it cannot use). GLib may
// log from its own threads.
std::mutex g_complaints_lock;
std::vector<std::string> g_complaints;

void complain(std::string line) {
  std::lock_guard<std::mutex> hold(g_complaints_lock);
  g_complaints.push_back(std::move(line));
}

void record_assert(const wxString& file, int line, const wxString& func, const wxString& cond, const wxString& msg) {
  complain("toolkit assertion at " + std::string(file.utf8_str()) + ":" + std::to_string(line) + " in " +
           std::string(func.utf8_str()) + ": " + std::string(cond.utf8_str()) + " " + std::string(msg.utf8_str()));
}

// Messages of the test machine's desktop services, not of the program: the
// accessibility bus and the session bus that Xvfb runs lack.
bool environment_noise(const std::string& line) {
  return line.find("dbind-") != std::string::npos || line.find("session bus") != std::string::npos ||
         line.find("accessibility bus") != std::string::npos;
}

bool is_complaint(const std::string& line) {
  return (line.find("-CRITICAL **") != std::string::npos || line.find("-WARNING **") != std::string::npos) &&
         !environment_noise(line);
}

// GLib writes its criticals and warnings to the standard error, by more
// than one route (some parts of GTK log through GLib's structured writer,
// which the toolkit may own): the process's standard error goes through a
// pipe whose reader passes every line on and keeps the complaints. A mark
// line written through the pipe tells when all before it has been read.
constexpr char kMark[] = "\x01qv-stderr-mark";
int g_stderr_out = -1;
std::mutex g_marks_lock;
std::condition_variable g_marks_read;
unsigned g_marks_sent = 0, g_marks_seen = 0;

void watch_stderr() {
  int fds[2];
  if (pipe(fds) != 0) return;
  g_stderr_out = dup(STDERR_FILENO);
  dup2(fds[1], STDERR_FILENO);
  close(fds[1]);
  std::thread([in = fds[0]] {
    FILE* f = fdopen(in, "r");
    char* buf = nullptr;
    size_t cap = 0;
    ssize_t n = 0;
    while (f && (n = getline(&buf, &cap, f)) > 0) {
      std::string line(buf, static_cast<size_t>(n));
      if (line.rfind(kMark, 0) == 0) {
        std::lock_guard<std::mutex> hold(g_marks_lock);
        ++g_marks_seen;
        g_marks_read.notify_all();
        continue;
      }
      const ssize_t passed = write(g_stderr_out, line.data(), line.size());
      (void)passed;
      if (!line.empty() && line.back() == '\n') line.pop_back();
      if (is_complaint(line)) complain(line);
    }
    free(buf);
  }).detach();
}

// Waits until the pipe's reader has read everything written so far.
void drain_stderr() {
  if (g_stderr_out < 0) return;
  std::fflush(stderr);
  unsigned want = 0;
  {
    std::lock_guard<std::mutex> hold(g_marks_lock);
    want = ++g_marks_sent;
  }
  const std::string mark = std::string(kMark) + "\n";
  if (write(STDERR_FILENO, mark.data(), mark.size()) < 0) return;
  std::unique_lock<std::mutex> hold(g_marks_lock);
  g_marks_read.wait_for(hold, std::chrono::seconds(5), [want] { return g_marks_seen >= want; });
}

// Every wait of a GUI test ends with the common patience, so a test still
// running long after that is stuck in a call that does not return (a
// toolkit call waiting on a service, a blocking read of its events). Rather
// than be ended by the runner's time limit without a word, it prints where
// its main thread waits and fails.
constexpr auto kStuckAfter = 10 * at::kPatience;
pthread_t g_main_thread;
int g_stack_out = STDERR_FILENO;

void print_main_stack(int) {
  void* frames[64];
  const int n = backtrace(frames, 64);
  static const char kHead[] = "the main thread's calls:\n";
  if (write(g_stack_out, kHead, sizeof kHead - 1) >= 0) backtrace_symbols_fd(frames, n, g_stack_out);
  // Before the interrupted call returns and the test goes on as if nothing
  // had happened.
  _exit(1);
}

// The running test, as the watching thread sees it. Never freed: the
// thread outlives the test program's objects.
struct RunningTest {
  std::mutex lock;
  std::string name;
  std::chrono::steady_clock::time_point started;
  bool running = false;
};
RunningTest& running_test() {
  static auto* const test = new RunningTest;
  return *test;
}

[[noreturn]] void watch_for_stuck_tests() {
  using std::chrono::duration_cast;
  using std::chrono::seconds;
  for (;;) {
    std::this_thread::sleep_for(seconds(5));
    RunningTest& t = running_test();
    std::string name;
    {
      std::lock_guard<std::mutex> hold(t.lock);
      if (!t.running || std::chrono::steady_clock::now() - t.started < kStuckAfter) continue;
      name = t.name;
    }
    const std::string head = "\n" + name + " is stuck: it has run " +
                             std::to_string(duration_cast<seconds>(kStuckAfter).count()) +
                             " s, and every wait of a test gives up after " +
                             std::to_string(duration_cast<seconds>(at::kPatience).count()) + " s.\n";
    if (write(g_stack_out, head.data(), head.size()) >= 0) {
      pthread_kill(g_main_thread, SIGUSR2);
      // The handler ends the program; a main thread that cannot take the
      // signal says nothing more.
      std::this_thread::sleep_for(seconds(10));
    }
    std::fflush(stdout);
    std::_Exit(1);
  }
}

class StuckTestWatch : public ::testing::EmptyTestEventListener {
 public:
  StuckTestWatch() {
    g_main_thread = pthread_self();
    // The first backtrace loads the unwinder; the signal handler must not.
    void* warm[1];
    backtrace(warm, 1);
    signal(SIGUSR2, print_main_stack);
    std::thread(watch_for_stuck_tests).detach();
  }
  void OnTestStart(const ::testing::TestInfo& test) override {
    RunningTest& t = running_test();
    std::lock_guard<std::mutex> hold(t.lock);
    t.name = std::string(test.test_suite_name()) + "." + test.name();
    t.started = std::chrono::steady_clock::now();
    t.running = true;
  }
  void OnTestEnd(const ::testing::TestInfo&) override {
    RunningTest& t = running_test();
    std::lock_guard<std::mutex> hold(t.lock);
    t.running = false;
  }
};

class ToolkitEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    wxSetAssertHandler(record_assert);
    watch_stderr();
    if (g_stderr_out >= 0) g_stack_out = g_stderr_out;
    ::testing::UnitTest::GetInstance()->listeners().Append(new StuckTestWatch);
    wxApp::SetInitializerFunction(CreateQuillvaneApp);
    static int argc = 1;
    static char name[] = "app_tests";
    static char* argv[] = {name, nullptr};
    ASSERT_TRUE(wxEntryStart(argc, argv));
    // The tests run the events themselves through an active loop.
    loop_ = std::make_unique<wxGUIEventLoop>();
    wxEventLoopBase::SetActive(loop_.get());
  }
  void TearDown() override {
    if (wxTheApp) wxTheApp->OnExit();
    wxEventLoopBase::SetActive(nullptr);
    loop_.reset();
    wxEntryCleanup();
  }

 private:
  std::unique_ptr<wxGUIEventLoop> loop_;
};

const auto* const env = ::testing::AddGlobalTestEnvironment(new ToolkitEnvironment);

}  // namespace

namespace at {

namespace fs = std::filesystem;
using clock_type = std::chrono::steady_clock;

std::vector<std::string> take_toolkit_complaints() {
  drain_stderr();
  std::lock_guard<std::mutex> hold(g_complaints_lock);
  std::vector<std::string> out;
  out.swap(g_complaints);
  return out;
}

void expect_no_toolkit_complaints() {
  for (const std::string& c : take_toolkit_complaints()) ADD_FAILURE() << c;
}

std::string out_dir() {
  const std::string d = std::string(QV_TEST_OUT) + "/app";
  fs::create_directories(d);
  return d;
}

namespace {
bool pump_until_time(const std::function<bool()>& done, clock_type::time_point end) {
  while (clock_type::now() < end) {
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    // A source that is always ready (an idle handler that keeps asking for
    // more) would keep this inner loop going for ever: the deadline holds
    // here too.
    while (loop->Pending() && clock_type::now() < end) loop->Dispatch();
    wxTheApp->ProcessPendingEvents();
    loop->ProcessIdle();
    if (done()) return true;
    wxMilliSleep(5);
  }
  return done();
}
}  // namespace

bool pump_until(const std::function<bool()>& done) { return pump_until_time(done, clock_type::now() + kPatience); }

bool pump_until(const std::function<bool()>& done, int ms) {
  return pump_until_time(done, clock_type::now() + std::chrono::milliseconds(ms));
}

void pump(int ms) {
  pump_until_time([] { return false; }, clock_type::now() + std::chrono::milliseconds(ms));
}

namespace {

// Waits until the X server has handled every request the toolkit sent and
// has sent back its answers and events (a round trip on the toolkit's own
// connection), through the toolkit libraries underneath.
void sync_with_server() {
  using display_fn = void* (*)();
  using sync_fn = void (*)(void*);
  static void* gdk = dlopen("libgdk-3.so.0", RTLD_LAZY | RTLD_NOLOAD);
  static auto display = gdk ? reinterpret_cast<display_fn>(dlsym(gdk, "gdk_display_get_default")) : nullptr;
  static auto sync = gdk ? reinterpret_cast<sync_fn>(dlsym(gdk, "gdk_display_sync")) : nullptr;
  if (display && sync)
    if (void* d = display()) sync(d);
}

}  // namespace

void drain_events() {
  wxEventLoopBase* loop = wxEventLoopBase::GetActive();
  // Each pass may set more going (a size event queues a layout, a layout a
  // paint); an idle handler that always asks for more would not end, so the
  // passes are counted, and a pass ends with the common patience.
  const auto end = clock_type::now() + kPatience;
  for (int pass = 0; pass < 50; ++pass) {
    sync_with_server();
    bool ran = false;
    while (loop->Pending() && clock_type::now() < end) {
      loop->Dispatch();
      ran = true;
    }
    if (wxTheApp->HasPendingEvents()) {
      wxTheApp->ProcessPendingEvents();
      ran = true;
    }
    if (loop->ProcessIdle()) ran = true;
    if (!ran && !loop->Pending() && !wxTheApp->HasPendingEvents()) return;
  }
}

void paint_pending() {
  drain_events();
  for (wxWindow* w : wxTopLevelWindows)
    if (w->IsShown()) w->Update();
  drain_events();
}

CMyDocument* active_doc() { return theApp().doc_manager ? theApp().doc_manager->ActiveDocument() : nullptr; }

qvapp::ViewWindow* active_window() {
  CMyDocument* d = active_doc();
  auto* v = d ? dynamic_cast<CMyView*>(d->GetFirstView()) : nullptr;
  return v ? v->window : nullptr;
}

bool shown_tab_in_strip() {
  CMainFrame* main = theApp().main_frame;
  wxAuiMDIClientWindow* tabs = main ? main->GetClientWindow() : nullptr;
  const int shown = tabs ? tabs->GetSelection() : wxNOT_FOUND;
  if (shown == wxNOT_FOUND) return false;
  wxWindow* page = tabs->GetPage(static_cast<size_t>(shown));
  wxAuiTabCtrl* strip = nullptr;
  int index = 0;
  if (!tabs->FindTab(page, &strip, &index) || !strip || !strip->IsShownOnScreen()) return false;
  const wxSize size = strip->GetClientSize();
  for (int x = 0; x < size.x; x += 4) {
    wxWindow* hit = nullptr;
    if (strip->TabHitTest(x, size.y / 2, &hit) && hit == page) return true;
  }
  return false;
}

bool window_painted() {
  // The start is whole once the bars and the floating windows, which come
  // after the first equation, have come too and the window has been laid
  // out around them, and the view's scroll bars.
  const bool whole = pump_until([] {
    return active_window() && active_window()->paint_count > 0 && active_window()->scroll_bars() &&
           theApp().main_frame && theApp().main_frame->IsLaidOut();
  });
  if (whole) drain_events();
  return whole;
}

std::string content_of(CMyDocument* d) {
  mystring text;
  ceqn_export_mgr::write_document(d->core.get(), text);
  const std::string s = text.str();
  const size_t at = s.find("\\CONTENT");
  return at == std::string::npos ? s : s.substr(at);
}

bool told_in_full_or_counted(const std::string& said, const std::string& path, const std::string& why) {
  if (said.find(path + "\n" + why) != std::string::npos) return true;
  // Not named before its folder's count of the others.
  if (said.find(path + "\n") != std::string::npos) return false;
  const std::string folder = "\n" + path.substr(0, path.rfind('/') + 1) + "\n";
  const std::regex counted("^[0-9]+ more files? in this folder w(as|ere) not read in full: ");
  for (size_t at = said.find(folder); at != std::string::npos; at = said.find(folder, at + 1))
    if (std::regex_search(said.substr(at + folder.size(), 80), counted)) return true;
  return false;
}

std::string message_text(wxMessageDialog* box) {
  std::string text = box->GetMessage().utf8_string();
  const std::string mark = "\xE2\x80\x8B";
  for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at)) text.erase(at, mark.size());
  return text;
}

void write_new_equation(const std::string& path) {
  CQuillvaneDoc blank;
  blank.OnNewDocument();
  mystring text;
  ceqn_export_mgr::write_document(&blank, text);
  std::ofstream(path, std::ios::binary) << text.str();
}

bool dialog_is_up(wxDialog* d) { return d->IsShownOnScreen() && d->IsActive(); }

void* toolkit_symbol(const char* name) {
  void* gtk = dlopen("libgtk-3.so.0", RTLD_LAZY | RTLD_NOLOAD);
  return gtk ? dlsym(gtk, name) : nullptr;
}

std::vector<void*> toolkit_toplevels() {
  struct List {
    void* data;
    List* next;
    List* prev;
  };
  static const auto toplevels = toolkit_call<List* (*)()>("gtk_window_list_toplevels");
  static const auto free_list = toolkit_call<void (*)(List*)>("g_list_free");
  std::vector<void*> out;
  if (!toplevels || !free_list) return out;
  List* all = toplevels();
  for (List* l = all; l; l = l->next) out.push_back(l->data);
  free_list(all);
  return out;
}

void screenshot(const std::string& name) { screenshot(name, theApp().main_frame); }

void screenshot(const std::string& name, wxWindow* window) {
  if (!window) return;
  screenshot(name, window->GetScreenRect());
}

wxImage image_of(const qv::ImageCanvas& canvas) {
  wxImage out(canvas.width(), canvas.height(), false);
  for (int y = 0; y < canvas.height(); ++y)
    for (int x = 0; x < canvas.width(); ++x) {
      const COLORREF p = canvas.GetPixel(x, y);
      out.SetRGB(x, y, GetRValue(p), GetGValue(p), GetBValue(p));
    }
  return out;
}

wxImage screen_image(const wxRect& frame) {
  paint_pending();
  // Read from the X server itself, frame and all, as it is on the screen.
  Display* d = XOpenDisplay(nullptr);
  if (!d) return wxImage();
  const int sw = DisplayWidth(d, DefaultScreen(d)), sh = DisplayHeight(d, DefaultScreen(d));
  const wxRect area = frame.Intersect(wxRect(0, 0, sw, sh));
  XImage* img = area.IsEmpty() ? nullptr
                               : XGetImage(d, DefaultRootWindow(d), area.x, area.y, static_cast<unsigned>(area.width),
                                           static_cast<unsigned>(area.height), AllPlanes, ZPixmap);
  wxImage out;
  if (img) {
    out.Create(area.width, area.height, false);
    for (int y = 0; y < area.height; ++y)
      for (int x = 0; x < area.width; ++x) {
        const unsigned long p = XGetPixel(img, x, y);
        out.SetRGB(x, y, static_cast<unsigned char>(p >> 16), static_cast<unsigned char>(p >> 8),
                   static_cast<unsigned char>(p));
      }
    XDestroyImage(img);
  }
  XCloseDisplay(d);
  return out;
}

void screenshot(const std::string& name, const wxRect& frame) {
  const wxImage out = screen_image(frame);
  if (!out.IsOk()) return;
  if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
  out.SaveFile(wxString::FromUTF8(out_dir() + "/" + name + ".png"), wxBITMAP_TYPE_PNG);
}

// Through the toolkit libraries underneath, found at run time, as the
// program links only wx.
unsigned long x_window_of(wxWindow* w) {
  using window_fn = void* (*)(void*);
  using xid_fn = unsigned long (*)(void*);
  static void* gtk = dlopen("libgtk-3.so.0", RTLD_LAZY | RTLD_NOLOAD);
  static void* gdk = dlopen("libgdk-3.so.0", RTLD_LAZY | RTLD_NOLOAD);
  static auto window_of = gtk ? reinterpret_cast<window_fn>(dlsym(gtk, "gtk_widget_get_window")) : nullptr;
  static auto xid = gdk ? reinterpret_cast<xid_fn>(dlsym(gdk, "gdk_x11_window_get_xid")) : nullptr;
  void* g = w && w->GetHandle() && window_of ? window_of(w->GetHandle()) : nullptr;
  return g && xid ? xid(g) : 0;
}

namespace {

int ignore_errors(Display*, XErrorEvent*) { return 0; }

// Asks the window manager, when one runs, to make `top` the active window
// (defined with the other requests to it below).
bool ask_manager_to_activate(wxWindow* top);

}  // namespace

wxRect shown_rect(wxWindow* w) {
  const Window xw = x_window_of(w);
  Display* d = xw ? XOpenDisplay(nullptr) : nullptr;
  if (!d) return wxRect();
  XErrorHandler old = XSetErrorHandler(ignore_errors);
  wxRect out;
  XWindowAttributes a;
  Window child = 0;
  int x = 0, y = 0;
  if (XGetWindowAttributes(d, xw, &a) && a.map_state == IsViewable &&
      XTranslateCoordinates(d, xw, DefaultRootWindow(d), 0, 0, &x, &y, &child))
    out = wxRect(x, y, a.width, a.height);
  XSetErrorHandler(old);
  XCloseDisplay(d);
  return out;
}

void give_keyboard_to(wxWindow* w) {
  const Window xw = x_window_of(w);
  Display* d = xw ? XOpenDisplay(nullptr) : nullptr;
  if (!d) return;
  XSetInputFocus(d, xw, RevertToParent, CurrentTime);
  XSync(d, False);
  XCloseDisplay(d);
}

bool x_focus_in(wxWindow* top) {
  const Window target = x_window_of(top);
  Display* d = target ? XOpenDisplay(nullptr) : nullptr;
  if (!d) return false;
  XErrorHandler old = XSetErrorHandler(ignore_errors);
  Window at = None;
  int revert = 0;
  XGetInputFocus(d, &at, &revert);
  bool in = false;
  // Up from the focus window (the toolkit keeps it on a window inside its
  // top-level one) to the screen's root.
  for (int depth = 0; at != None && at != PointerRoot && at != DefaultRootWindow(d) && depth < 64 && !in; ++depth) {
    in = at == target;
    Window root = None, parent = None, *kids = nullptr;
    unsigned n = 0;
    if (!XQueryTree(d, at, &root, &parent, &kids, &n)) break;
    if (kids) XFree(kids);
    at = parent;
  }
  XSync(d, False);
  XSetErrorHandler(old);
  XCloseDisplay(d);
  return in;
}

ForeignWindow::ForeignWindow(const wxRect& r) {
  Display* d = XOpenDisplay(nullptr);
  if (!d) return;
  display_ = d;
  window_ = XCreateSimpleWindow(d, DefaultRootWindow(d), r.x, r.y, static_cast<unsigned>(r.width),
                                static_cast<unsigned>(r.height), 0, BlackPixel(d, DefaultScreen(d)),
                                WhitePixel(d, DefaultScreen(d)));
  XStoreName(d, window_, "another program");
  XMapWindow(d, window_);
  XFlush(d);
}

bool ForeignWindow::take_focus() {
  auto* d = static_cast<Display*>(display_);
  XWindowAttributes a;
  if (!d || !window_ || !XGetWindowAttributes(d, window_, &a) || a.map_state != IsViewable) return false;
  XSetInputFocus(d, window_, RevertToPointerRoot, CurrentTime);
  XFlush(d);
  return true;
}

bool ForeignWindow::has_keyboard() const {
  auto* d = static_cast<Display*>(display_);
  if (!d || !window_) return false;
  Window focus = None;
  int revert = 0;
  XGetInputFocus(d, &focus, &revert);
  return focus == window_;
}

ForeignWindow::~ForeignWindow() {
  auto* d = static_cast<Display*>(display_);
  if (!d) return;
  if (window_) XDestroyWindow(d, window_);
  XCloseDisplay(d);
}

ActivationRequests::ActivationRequests() {
  Display* d = XOpenDisplay(nullptr);
  if (!d) return;
  // A request to the manager is a client message sent to the root for the
  // clients that listen for changes of its children there.
  XSelectInput(d, DefaultRootWindow(d), SubstructureNotifyMask);
  XSync(d, False);
  display_ = d;
}

ActivationRequests::~ActivationRequests() {
  if (display_) XCloseDisplay(static_cast<Display*>(display_));
}

int ActivationRequests::take(wxWindow* top) {
  auto* d = static_cast<Display*>(display_);
  if (!d) return 0;
  const Window target = x_window_of(top);
  const Atom activate = XInternAtom(d, "_NET_ACTIVE_WINDOW", False);
  // Whatever the server had sent before it answers this round trip.
  XSync(d, False);
  int n = 0;
  while (XPending(d) > 0) {
    XEvent e{};
    XNextEvent(d, &e);
    n += e.type == ClientMessage && e.xclient.message_type == activate && e.xclient.window == target;
  }
  return n;
}

std::vector<std::string> windows_over(wxWindow* w) {
  std::vector<std::string> out;
  const Window target = x_window_of(w ? wxGetTopLevelParent(w) : nullptr);
  if (!target) return {"no X window for " + std::string(w ? w->GetName().utf8_str() : "null")};
  Display* d = XOpenDisplay(nullptr);
  if (!d) return {"no display"};
  auto* old = XSetErrorHandler(ignore_errors);
  const Window root = DefaultRootWindow(d);
  // The child of the root that holds the window (a manager's frame).
  Window top = target;
  for (;;) {
    Window r = 0, parent = 0, *kids = nullptr;
    unsigned n = 0;
    if (!XQueryTree(d, top, &r, &parent, &kids, &n)) break;
    if (kids) XFree(kids);
    if (parent == root || parent == 0) break;
    top = parent;
  }
  XWindowAttributes ta{};
  XGetWindowAttributes(d, top, &ta);
  const wxRect mine(ta.x, ta.y, ta.width, ta.height);
  Window r = 0, parent = 0, *kids = nullptr;
  unsigned n = 0;
  if (XQueryTree(d, root, &r, &parent, &kids, &n)) {
    bool above = false;  // children come bottom first
    for (unsigned i = 0; i < n; ++i) {
      if (kids[i] == top) {
        above = true;
        continue;
      }
      XWindowAttributes a{};
      if (!above || !XGetWindowAttributes(d, kids[i], &a) || a.map_state != IsViewable || a.c_class == InputOnly)
        continue;
      const wxRect other(a.x, a.y, a.width, a.height);
      if (!other.Intersects(mine)) continue;
      char text[160];
      std::snprintf(text, sizeof text, "window 0x%lx at (%d, %d) %dx%d%s", kids[i], a.x, a.y, a.width, a.height,
                    a.override_redirect ? " (not managed: a popup)" : "");
      out.emplace_back(text);
    }
    if (kids) XFree(kids);
  }
  XSync(d, False);
  XSetErrorHandler(old);
  XCloseDisplay(d);
  return out;
}

std::vector<std::string> cut_labels(wxWindow* w) {
  std::vector<std::string> out;
  if (!w) return out;
  if (auto* t = dynamic_cast<wxStaticText*>(w))
    if (t->IsShown() && t->GetSize().x < t->GetBestSize().x)
      out.push_back("\"" + std::string(t->GetLabel().utf8_str()) + "\" is " + std::to_string(t->GetSize().x) +
                    " pixels wide of " + std::to_string(t->GetBestSize().x));
  for (wxWindow* c : w->GetChildren()) {
    if (c->IsTopLevel()) continue;
    for (std::string& l : cut_labels(c)) out.push_back(std::move(l));
  }
  return out;
}

bool keys_reach_view() {
  qvapp::ViewWindow* w = active_window();
  wxWindow* top = w ? wxGetTopLevelParent(w) : nullptr;
  return w && wxWindow::FindFocus() == w && top && static_cast<wxTopLevelWindow*>(top)->IsActive();
}

void send_key_to_view(qvapp::ViewWindow* view, wxEventType type, int code) {
  wxKeyEvent e(type);
  e.m_keyCode = code;
  e.SetEventObject(view);
  view->GetEventHandler()->ProcessEvent(e);
}

void aim_at_view(wxUIActionSimulator& sim) {
  qvapp::ViewWindow* w = active_window();
  ASSERT_NE(w, nullptr);
  const wxRect r = w->GetScreenRect();
  sim.MouseMove(r.x + r.width / 2, r.y + r.height / 2);
  // Under a window manager a program cannot take the keyboard back from
  // another program's window that the manager made active (the other
  // editor of a test with two): the manager is asked to activate this
  // window, as a click on it does.
  const bool managed = ask_manager_to_activate(wxGetTopLevelParent(w));
  w->SetFocus();
  ASSERT_TRUE(pump_until([w] { return wxWindow::FindFocus() == w; }))
      << "the keyboard did not come to the view" << (managed ? " (the window manager was asked for it)" : "");
}

void Skeleton::SetUp() {
  // What happened before this test (the toolkit's start) is not its fault.
  for (const std::string& c : take_toolkit_complaints()) std::fprintf(stderr, "before the test: %s\n", c.c_str());
  qv::set_host(&host);
  qv::reset_process_state();
  fs::remove_all(dir());
  fs::create_directories(dir());
  qv::set_profile(std::make_unique<qv::IniProfileStore>(dir() + "/settings.ini"));
  // The tip of the day would wait for a user at every start.
  qv::profile().write_int(qv::kAppSection, "StartUp", 1);
}

namespace {

std::vector<pid_t>& clipboard_servers() {
  static std::vector<pid_t> groups;
  return groups;
}

}  // namespace

int serve_clipboard(const std::string& command) {
  const pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    setpgid(0, 0);
    // The server must hold none of the test's files (its output, or a copy
    // the toolkit made of it), or the test runner waits for it.
    const int null = open("/dev/null", O_RDWR);
    if (null >= 0) {
      dup2(null, 0);
      dup2(null, 1);
      dup2(null, 2);
    }
    for (long fd = 3, end = sysconf(_SC_OPEN_MAX); fd < end && fd < 65536; ++fd) close(static_cast<int>(fd));
    execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  // Set from both sides: whichever runs first, the group exists before the
  // command can start its server.
  setpgid(pid, pid);
  clipboard_servers().push_back(pid);
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  drain_events();
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void end_clipboard_servers() {
  for (pid_t group : clipboard_servers()) kill(-group, SIGKILL);
  clipboard_servers().clear();
}

void Skeleton::TearDown() {
  end_clipboard_servers();
  theApp().Shutdown();
  // A test may have lowered the documents kept open at once.
  theApp().max_documents = kMaxOpenDocuments;
  drain_events();
  qv::set_host(nullptr);
  expect_no_toolkit_complaints();
}

std::string Skeleton::dir() {
  return out_dir() + "/" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
}

namespace {

// The path of a program found in PATH, or empty.
std::string find_program(const char* name) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "");
  std::string d;
  while (std::getline(dirs, d, ':')) {
    const std::string p = d + "/" + name;
    if (!d.empty() && access(p.c_str(), X_OK) == 0) return p;
  }
  return std::string();
}

// The window named by a window's _NET_SUPPORTING_WM_CHECK property, or None
// (also when the window is gone).
Window check_window(Display* d, Window w) {
  const Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  Window found = None;
  if (XGetWindowProperty(d, w, check, 0, 1, False, XA_WINDOW, &type, &format, &count, &after, &data) == Success &&
      type == XA_WINDOW && count == 1 && data)
    found = *reinterpret_cast<Window*>(data);
  if (data) XFree(data);
  return found;
}

int ignore_x_errors(Display*, XErrorEvent*) { return 0; }

// Whether a window manager runs on the display: the root window names a
// check window that still exists and names itself (a manager that ended
// leaves the root's property behind).
bool window_manager_running() {
  Display* d = XOpenDisplay(nullptr);
  if (!d) return false;
  auto* old = XSetErrorHandler(ignore_x_errors);
  const Window w = check_window(d, DefaultRootWindow(d));
  const bool running = w != None && check_window(d, w) == w;
  XSync(d, False);
  XSetErrorHandler(old);
  XCloseDisplay(d);
  return running;
}

}  // namespace

void UnderWindowManager::SetUp() {
  // A manager that already runs on the display (a desktop's, or the one
  // tools/gui-load.sh --wm keeps for a whole series) serves as well; it is
  // left running after the test.
  if (window_manager_running()) {
    Skeleton::SetUp();
    return;
  }
  const std::string openbox = find_program("openbox");
  if (openbox.empty()) {
    if (std::getenv("CI")) FAIL() << "openbox is missing (tools/install-deps.sh installs it)";
    GTEST_SKIP() << "openbox is not installed: the window-manager tests are skipped";
  }
  Skeleton::SetUp();
  const std::string log = dir() + "/openbox.log";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  char* argv[] = {const_cast<char*>(openbox.c_str()), const_cast<char*>("--sm-disable"), nullptr};
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, openbox.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  ASSERT_EQ(rc, 0) << "openbox did not start";
  wm_pid_ = pid;
  const auto end = clock_type::now() + kPatience;
  while (!window_manager_running() && clock_type::now() < end) wxMilliSleep(20);
  ASSERT_TRUE(window_manager_running()) << "openbox did not take the display; see " << log;
  // The manager holds the display's window requests from the moment it
  // announces itself, and answers them once its start is over: the windows
  // a test shows wait for it, and the test waits for what it needs of them.
}

void UnderWindowManager::TearDown() {
  Skeleton::TearDown();
  if (wm_pid_ > 0) {
    kill(wm_pid_, SIGTERM);
    int status = 0;
    waitpid(wm_pid_, &status, 0);
    wm_pid_ = -1;
    const auto end = clock_type::now() + kPatience;
    while (window_manager_running() && clock_type::now() < end) wxMilliSleep(20);
    // The toolkit hears of the manager's end.
    drain_events();
  }
}

// ---------------------------------------------------------------------------
// The program as a process

namespace {

// A whole property of 32-bit items (as longs), or empty.
std::vector<long> property(Display* d, Window w, const char* name, Atom type) {
  std::vector<long> out;
  Atom actual = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(d, w, XInternAtom(d, name, False), 0, 1024, False, type, &actual, &format, &count, &after,
                         &data) == Success &&
      data && format == 32)
    out.assign(reinterpret_cast<long*>(data), reinterpret_cast<long*>(data) + count);
  if (data) XFree(data);
  return out;
}

std::string window_name(Display* d, Window w) {
  Atom actual = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::string name;
  if (XGetWindowProperty(d, w, XInternAtom(d, "_NET_WM_NAME", False), 0, 1024, False,
                         XInternAtom(d, "UTF8_STRING", False), &actual, &format, &count, &after, &data) == Success &&
      data)
    name.assign(reinterpret_cast<char*>(data), count);
  if (data) XFree(data);
  return name;
}

// A request about window w to the window manager (a client message to the
// root window), with up to five 32-bit items.
void send_to_manager(Display* d, Window w, const char* message, std::initializer_list<long> items) {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = w;
  e.xclient.message_type = XInternAtom(d, message, False);
  e.xclient.format = 32;
  int i = 0;
  for (long v : items)
    if (i < 5) e.xclient.data.l[i++] = v;
  XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
  XFlush(d);
}

// The X server's time now: the time of a change to a property of a window
// of this connection.
Time server_time(Display* d) {
  const Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
  XSelectInput(d, w, PropertyChangeMask);
  const Atom name = XInternAtom(d, "WM_NAME", False);
  XChangeProperty(d, w, name, XA_STRING, 8, PropModeAppend, nullptr, 0);
  XEvent e{};
  XWindowEvent(d, w, PropertyChangeMask, &e);
  XDestroyWindow(d, w);
  return e.xproperty.time;
}

bool ask_manager_to_activate(wxWindow* top) {
  const Window w = x_window_of(top);
  if (!w || !window_manager_running()) return false;
  Display* d = XOpenDisplay(nullptr);
  if (!d) return false;
  // A pager's request (source 2), as a user's click is, at the time now:
  // a manager that keeps programs from taking the keyboard grants it.
  send_to_manager(d, w, "_NET_ACTIVE_WINDOW", {2, static_cast<long>(server_time(d)), 0});
  XCloseDisplay(d);
  return true;
}

}  // namespace

void activate_as_a_click_does(wxWindow* top) {
  if (!ask_manager_to_activate(top)) give_keyboard_to(top);
}

ProgramProcess::ProgramProcess(const std::string& config_home, const std::vector<std::string>& args,
                               const std::vector<std::string>& extra_env) {
  {
    // The tip of the day would wait for a user at the program's start.
    qv::IniProfileStore settings(config_home + "/quillvane/settings.ini");
    if (settings.get_int(qv::kAppSection, "StartUp", -1) == -1) settings.write_int(qv::kAppSection, "StartUp", 1);
  }
  // Entries of `extra_env` without "=" name variables left out.
  std::vector<std::string> dropped{"XDG_CONFIG_HOME=", "XDG_RUNTIME_DIR="};
  for (const std::string& e : extra_env)
    if (e.find('=') == std::string::npos) dropped.push_back(e + "=");
  std::vector<std::string> env_strings;
  for (char** e = environ; *e; ++e)
    if (std::none_of(dropped.begin(), dropped.end(), [&](const std::string& d) { return std::string(*e).rfind(d, 0) == 0; }))
      env_strings.emplace_back(*e);
  env_strings.push_back("XDG_CONFIG_HOME=" + config_home);
  // A runtime folder of the test's own (unless the test gives one or none):
  // the program hands files to a program that runs on the same display in
  // the same runtime folder, and must find none of another test's or the
  // user's.
  bool own_runtime = false;
  for (const std::string& e : extra_env)
    own_runtime = own_runtime || e == "XDG_RUNTIME_DIR" || e.rfind("XDG_RUNTIME_DIR=", 0) == 0;
  if (!own_runtime) {
    const std::string runtime = config_home + "/runtime";
    fs::create_directories(runtime);
    fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
    env_strings.push_back("XDG_RUNTIME_DIR=" + runtime);
  }
  for (const std::string& e : extra_env)
    if (e.find('=') != std::string::npos) env_strings.push_back(e);
  std::vector<char*> env;
  for (std::string& e : env_strings) env.push_back(e.data());
  env.push_back(nullptr);
  std::vector<std::string> argv_strings{QUILLVANE_BIN};
  argv_strings.insert(argv_strings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : argv_strings) argv.push_back(a.data());
  argv.push_back(nullptr);
  const std::string log = config_home + "/program.log";
  log_ = log;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  pid_t pid = -1;
  if (posix_spawn(&pid, QUILLVANE_BIN, &actions, nullptr, argv.data(), env.data()) == 0) pid_ = pid;
  posix_spawn_file_actions_destroy(&actions);
}

ProgramProcess::~ProgramProcess() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
}

unsigned long ProgramProcess::find_window() {
  if (window_) return window_;
  Display* d = XOpenDisplay(nullptr);
  if (!d) return 0;
  // The managed windows of the program's process with the main title.
  for (long w : property(d, DefaultRootWindow(d), "_NET_CLIENT_LIST", XA_WINDOW)) {
    const std::vector<long> pid = property(d, static_cast<Window>(w), "_NET_WM_PID", XA_CARDINAL);
    if (pid.size() == 1 && pid[0] == pid_ && window_name(d, static_cast<Window>(w)).rfind("Quillvane", 0) == 0)
      window_ = static_cast<unsigned long>(w);
  }
  XCloseDisplay(d);
  return window_;
}

bool ProgramProcess::outer_rect(wxRect& r) {
  const auto end = clock_type::now() + kPatience;
  wxRect last;
  int same = 0;
  while (clock_type::now() < end) {
    if (Window w = find_window()) {
      Display* d = XOpenDisplay(nullptr);
      auto* old = XSetErrorHandler(ignore_x_errors);
      XWindowAttributes a{};
      int x = 0, y = 0;
      Window child = None;
      const std::vector<long> ext = property(d, w, "_NET_FRAME_EXTENTS", XA_CARDINAL);  // left, right, top, bottom
      if (XGetWindowAttributes(d, w, &a) && XTranslateCoordinates(d, w, DefaultRootWindow(d), 0, 0, &x, &y, &child) &&
          ext.size() == 4 && a.map_state == IsViewable) {
        const wxRect now(x - ext[0], y - ext[2], a.width + ext[0] + ext[1], a.height + ext[2] + ext[3]);
        same = now == last ? same + 1 : 0;
        last = now;
      }
      XSync(d, False);
      XSetErrorHandler(old);
      XCloseDisplay(d);
      if (same >= 10) {
        r = last;
        return true;
      }
    }
    wxMilliSleep(30);
  }
  r = last;
  return false;
}

void ProgramProcess::move_to(const wxRect& r) {
  Window w = find_window();
  if (!w) return;
  Display* d = XOpenDisplay(nullptr);
  // The move a window manager makes for a user: the outer rectangle's corner
  // and the client's size, given as a user action (source 2).
  const std::vector<long> ext = property(d, w, "_NET_FRAME_EXTENTS", XA_CARDINAL);  // left, right, top, bottom
  const long dw = ext.size() == 4 ? ext[0] + ext[1] : 0, dh = ext.size() == 4 ? ext[2] + ext[3] : 0;
  send_to_manager(d, w, "_NET_MOVERESIZE_WINDOW",
                  {NorthWestGravity | (0xF << 8) | (2 << 12), r.x, r.y, r.width - dw, r.height - dh});
  XCloseDisplay(d);
}

std::map<std::string, wxRect> ProgramProcess::window_rects() {
  std::map<std::string, wxRect> out;
  Display* d = XOpenDisplay(nullptr);
  if (!d) return out;
  auto* old = XSetErrorHandler(ignore_x_errors);
  for (long id : property(d, DefaultRootWindow(d), "_NET_CLIENT_LIST", XA_WINDOW)) {
    const auto w = static_cast<Window>(id);
    const std::vector<long> pid = property(d, w, "_NET_WM_PID", XA_CARDINAL);
    if (pid.size() != 1 || pid[0] != pid_) continue;
    const std::vector<long> ext = property(d, w, "_NET_FRAME_EXTENTS", XA_CARDINAL);  // left, right, top, bottom
    XWindowAttributes a{};
    int x = 0, y = 0;
    Window child = None;
    if (ext.size() == 4 && XGetWindowAttributes(d, w, &a) && a.map_state == IsViewable &&
        XTranslateCoordinates(d, w, DefaultRootWindow(d), 0, 0, &x, &y, &child))
      out[window_name(d, w)] = wxRect(static_cast<int>(x - ext[0]), static_cast<int>(y - ext[2]),
                                      static_cast<int>(a.width + ext[0] + ext[1]),
                                      static_cast<int>(a.height + ext[2] + ext[3]));
  }
  XSync(d, False);
  XSetErrorHandler(old);
  XCloseDisplay(d);
  return out;
}

std::vector<std::string> ProgramProcess::stacked_titles() {
  std::vector<std::string> out;
  Display* d = XOpenDisplay(nullptr);
  if (!d) return out;
  auto* old = XSetErrorHandler(ignore_x_errors);
  for (long w : property(d, DefaultRootWindow(d), "_NET_CLIENT_LIST_STACKING", XA_WINDOW)) {
    const std::vector<long> pid = property(d, static_cast<Window>(w), "_NET_WM_PID", XA_CARDINAL);
    if (pid.size() == 1 && pid[0] == pid_) out.push_back(window_name(d, static_cast<Window>(w)));
  }
  XSync(d, False);
  XSetErrorHandler(old);
  XCloseDisplay(d);
  return out;
}

double ProgramProcess::cpu_seconds() const {
  // Fields 14 and 15 of /proc/PID/stat, after the name in parentheses: user
  // and system time in clock ticks.
  const std::string stat = read_all("/proc/" + std::to_string(pid_) + "/stat");
  const size_t close = stat.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream in(stat.substr(close + 2));
  std::string field;
  long long user = 0, system = 0;
  for (int i = 3; i <= 15 && in >> field; ++i) {
    if (i == 14) user = std::stoll(field);
    if (i == 15) system = std::stoll(field);
  }
  return static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

bool ProgramProcess::wait_exit(int& status) {
  const auto end = clock_type::now() + kPatience;
  while (clock_type::now() < end) {
    if (pid_ > 0 && waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      return true;
    }
    wxMilliSleep(20);
  }
  return false;
}

std::vector<std::string> ProgramProcess::log_complaints() const {
  std::vector<std::string> out;
  std::istringstream in(read_all(log_));
  std::string line;
  while (std::getline(in, line))
    if (is_complaint(line) || line.find("assert") != std::string::npos) out.push_back(line);
  return out;
}

void ProgramProcess::maximize() {
  Window w = find_window();
  if (!w) return;
  Display* d = XOpenDisplay(nullptr);
  // _NET_WM_STATE_ADD of both maximized states, as a user's action (source 2).
  send_to_manager(d, w, "_NET_WM_STATE",
                  {1, static_cast<long>(XInternAtom(d, "_NET_WM_STATE_MAXIMIZED_VERT", False)),
                   static_cast<long>(XInternAtom(d, "_NET_WM_STATE_MAXIMIZED_HORZ", False)), 2});
  XCloseDisplay(d);
}

void ProgramProcess::minimize() {
  Window w = find_window();
  if (!w) return;
  Display* d = XOpenDisplay(nullptr);
  // ICCCM's request to iconify, which the title bar's button makes.
  send_to_manager(d, w, "WM_CHANGE_STATE", {IconicState});
  XCloseDisplay(d);
}

void ProgramProcess::restore() {
  Window w = find_window();
  if (!w) return;
  Display* d = XOpenDisplay(nullptr);
  send_to_manager(d, w, "_NET_ACTIVE_WINDOW", {2, CurrentTime, 0});  // a user's choice (source 2)
  XCloseDisplay(d);
}

ProgramProcess::State ProgramProcess::window_state() {
  State s;
  Window w = find_window();
  if (!w) return s;
  Display* d = XOpenDisplay(nullptr);
  if (!d) return s;
  auto* old = XSetErrorHandler(ignore_x_errors);
  const Atom wm_state = XInternAtom(d, "WM_STATE", False);
  const std::vector<long> state = property(d, w, "WM_STATE", wm_state);
  s.found = !state.empty();
  s.iconic = !state.empty() && state[0] == IconicState;
  const Atom max_v = XInternAtom(d, "_NET_WM_STATE_MAXIMIZED_VERT", False);
  const Atom max_h = XInternAtom(d, "_NET_WM_STATE_MAXIMIZED_HORZ", False);
  int maxed = 0;
  for (long a : property(d, w, "_NET_WM_STATE", XA_ATOM)) maxed += static_cast<Atom>(a) == max_v || static_cast<Atom>(a) == max_h;
  s.maximized = maxed == 2;
  const std::vector<long> active = property(d, DefaultRootWindow(d), "_NET_ACTIVE_WINDOW", XA_WINDOW);
  s.active = !active.empty() && static_cast<Window>(active[0]) == w;
  if (!active.empty() && !s.active) {
    const std::vector<long> pid = property(d, static_cast<Window>(active[0]), "_NET_WM_PID", XA_CARDINAL);
    s.other_window_active = pid.size() == 1 && pid[0] == pid_;
  }
  XSync(d, False);
  XSetErrorHandler(old);
  XCloseDisplay(d);
  return s;
}

bool ProgramProcess::close_and_wait() {
  if (Window w = find_window()) {
    Display* d = XOpenDisplay(nullptr);
    send_to_manager(d, w, "_NET_CLOSE_WINDOW", {0, 2});  // as a user's close button (source 2)
    XCloseDisplay(d);
  }
  const auto end = clock_type::now() + kPatience;
  while (clock_type::now() < end) {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      return true;
    }
    wxMilliSleep(20);
  }
  return false;
}

}  // namespace at
