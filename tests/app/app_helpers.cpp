// The toolkit for the GUI tests: one application object for the whole test
// process, started once before the first test and ended after the last; and
// the fixtures every GUI test shares.
#include "app_helpers.h"

#include "app/app.h"
#include "core/hooks.h"
#include "platform/profile.h"

#include <gtest/gtest.h>
#include <wx/evtloop.h>
#include <wx/utils.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

extern char** environ;

namespace {

class ToolkitEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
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

std::string out_dir() {
  const std::string d = std::string(QV_TEST_OUT) + "/app";
  fs::create_directories(d);
  return d;
}

std::string read_all(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

bool pump_until(const std::function<bool()>& done, int ms) {
  const auto end = clock_type::now() + std::chrono::milliseconds(ms);
  while (clock_type::now() < end) {
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    while (loop->Pending()) loop->Dispatch();
    wxTheApp->ProcessPendingEvents();
    loop->ProcessIdle();
    if (done()) return true;
    wxMilliSleep(5);
  }
  return done();
}

void pump(int ms) {
  pump_until([] { return false; }, ms);
}

CMyDocument* active_doc() { return theApp().doc_manager ? theApp().doc_manager->ActiveDocument() : nullptr; }

qvapp::ViewWindow* active_window() {
  CMyDocument* d = active_doc();
  auto* v = d ? dynamic_cast<CMyView*>(d->GetFirstView()) : nullptr;
  return v ? v->window : nullptr;
}

void aim_at_view(wxUIActionSimulator& sim) {
  qvapp::ViewWindow* w = active_window();
  ASSERT_NE(w, nullptr);
  const wxRect r = w->GetScreenRect();
  sim.MouseMove(r.x + r.width / 2, r.y + r.height / 2);
  w->SetFocus();
  ASSERT_TRUE(pump_until([w] { return wxWindow::FindFocus() == w; }));
}

void Skeleton::SetUp() {
  qv::set_host(&host);
  qv::reset_core_hooks();
  fs::remove_all(dir());
  fs::create_directories(dir());
  qv::set_profile(std::make_unique<qv::IniProfileStore>(dir() + "/settings.ini"));
}

void Skeleton::TearDown() {
  theApp().Shutdown();
  pump(100);
  qv::set_host(nullptr);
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
  const std::string openbox = find_program("openbox");
  if (openbox.empty()) {
    if (std::getenv("CI")) FAIL() << "openbox is missing (tools/install-deps.sh installs it)";
    GTEST_SKIP() << "openbox is not installed: the window-manager tests are skipped";
  }
  ASSERT_FALSE(window_manager_running()) << "another window manager runs on this display";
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
  const auto end = clock_type::now() + std::chrono::seconds(10);
  while (!window_manager_running() && clock_type::now() < end) wxMilliSleep(20);
  ASSERT_TRUE(window_manager_running()) << "openbox did not take the display; see " << log;
}

void UnderWindowManager::TearDown() {
  Skeleton::TearDown();
  if (wm_pid_ > 0) {
    kill(wm_pid_, SIGTERM);
    int status = 0;
    waitpid(wm_pid_, &status, 0);
    wm_pid_ = -1;
    const auto end = clock_type::now() + std::chrono::seconds(5);
    while (window_manager_running() && clock_type::now() < end) wxMilliSleep(20);
  }
}

}  // namespace at
