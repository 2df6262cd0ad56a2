// Shared fixtures of the GUI tests: the event pump, the active document and
// view, the test's own folder, and a window manager for the tests that need
// one (started by the test on the test display and stopped after it).
#pragma once

#include "app/app.h"
#include "app/docview.h"
#include "app/viewwindow.h"
#include "platform/host.h"
#include "tests/qvf_text.h"
#include "tests/read_all.h"

#include <gtest/gtest.h>
#include <wx/event.h>
#include <wx/image.h>
#include <wx/uiaction.h>

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <vector>

class wxDialog;
class wxMessageDialog;

namespace at {

// What the toolkit complained about since the last call: its assertions and
// the GLib criticals and warnings of the process (GTK's and ours), one line
// each. Every GUI test fails on them (the fixtures' TearDown); a test that
// provokes one on purpose takes them first.
std::vector<std::string> take_toolkit_complaints();
// Fails the running test with the complaints gathered so far.
void expect_no_toolkit_complaints();

std::string out_dir();
using qvtest::read_all;
// QVF text without its \DATE and \TITLE lines (the time of writing, the
// name then), so that two writings compare equal.
using qvtest::without_date;
// How long the waits for something to happen (pump_until and the waits of
// ProgramProcess and the window manager) wait before they give up. It is
// generous on purpose: a busy machine takes long to start a program, to
// place a window or to paint it, and a wait that succeeds ends as soon as
// its condition holds, so only a failing test pays for it.
constexpr std::chrono::milliseconds kPatience{30000};
// Runs the toolkit's events until `done` holds or the patience is up;
// answers whether `done` holds. Tests wait for what their next assertion
// needs this way, never for a fixed time.
bool pump_until(const std::function<bool()>& done);
// Runs the events that are due until none is left: what the X server has
// for the program (after a round trip to it), the posted events and an
// idle pass. For the moments when a test only needs what it has set going
// to have run (no new event comes from outside), or before it checks that
// something did not happen.
void drain_events();
// Paints now what waits to be painted in every top-level window, after the
// events that are due.
void paint_pending();
// A wait of a fixed time: what a test asserts after it must not depend on
// it (a busy machine is slower than any time chosen).
[[deprecated("wait for a condition with pump_until, or for the queue with drain_events")]] void pump(int ms);
[[deprecated("pump_until waits up to the common patience")]] bool pump_until(const std::function<bool()>& done,
                                                                             int ms);
CMyDocument* active_doc();
qvapp::ViewWindow* active_window();
// Whether the tab of the document shown is in the tab strip, where a click
// finds it (the strip scrolls to show it when there are more tabs than fit).
bool shown_tab_in_strip();
// Waits until the active window has painted and the main window has its
// floating windows (they come after the first equation); whether it has.
bool window_painted();
// The equation of a document as the content part of its QVF text.
std::string content_of(CMyDocument* d);
// Whether the message of the files not read in full (`said`) tells the file
// at `path` in full, with `why` right after its path, or counts it among
// the others of its folder (those it tells by their number, when not all
// fit on the screen).
bool told_in_full_or_counted(const std::string& said, const std::string& path, const std::string& why);
// The text of a message box as the user reads it: without the marks (zero-
// width spaces) that let a long word, a file's name, break between lines.
std::string message_text(wxMessageDialog* box);
// Writes the file of an empty equation, as a new document saves it: the
// file a start names to type into and save (an empty file holds no
// equation and is refused).
void write_new_equation(const std::string& path);
// Whether a dialog is up for the user: shown, and given the keyboard by the
// window manager.
bool dialog_is_up(wxDialog* d);
// Saves a picture of the main window as it is on the screen (frame included
// when a window manager draws one) as out_dir()/name.png.
void screenshot(const std::string& name);
// The same of any top-level window (a dialog, say).
void screenshot(const std::string& name, wxWindow* window);
// The same of a rectangle of the screen (windows that float over the main
// window included).
void screenshot(const std::string& name, const wxRect& area);
// What the screen shows in a rectangle (clipped to the screen), after the
// pending paints.
wxImage screen_image(const wxRect& area);
// A canvas's pixels as an image.
wxImage image_of(const qv::ImageCanvas& canvas);
// Where the X server shows a window: its rectangle on the screen, empty
// when it is not viewable there (the toolkit's own idea of a window's
// place can differ from it).
wxRect shown_rect(wxWindow* w);
// The X window of a toolkit window (0 before it has one). A top-level
// window's is the one that carries its title and hints, also where a
// window manager has put it into a frame of its own.
unsigned long x_window_of(wxWindow* w);
// Gives a shown top-level window the keyboard through the X server, at
// the server's time, as a window manager or another program would.
void give_keyboard_to(wxWindow* w);
// Gives the top-level window `top` the keyboard as a click on it does: asks
// the window manager to activate it when one runs (a program cannot take the
// keyboard from another program's window there), and gives it the X focus
// when none runs.
void activate_as_a_click_does(wxWindow* top);
// Whether the X server gives the keys to the top-level window `top` now: its
// input focus is that window or one inside it, whatever the toolkit has
// heard of it so far.
bool x_focus_in(wxWindow* top);
// The requests to the window manager to activate a window (the toolkit sends
// one when a control of a window that is not active is given the focus), as
// the X server hands them to everyone who listens at the screen's root:
// those made since the object was made or last asked.
class ActivationRequests {
 public:
  ActivationRequests();
  ~ActivationRequests();
  ActivationRequests(const ActivationRequests&) = delete;
  ActivationRequests& operator=(const ActivationRequests&) = delete;
  bool ok() const { return display_ != nullptr; }
  // How many of them asked for `top` since the last call: those of this
  // process once its toolkit's requests have reached the server (after
  // drain_events).
  int take(wxWindow* top);

 private:
  void* display_ = nullptr;
};
// The windows on the screen that stand above `w`'s top-level window (its
// window manager's frame included) and overlap it, one line each: empty
// when `w` is the topmost there.
std::vector<std::string> windows_over(wxWindow* w);
// A window of another X client on the test display (a connection of its
// own), mapped while the object lives: under a window manager it takes the
// keyboard from the program, as another program's window does.
class ForeignWindow {
 public:
  explicit ForeignWindow(const wxRect& r);
  ~ForeignWindow();
  ForeignWindow(const ForeignWindow&) = delete;
  ForeignWindow& operator=(const ForeignWindow&) = delete;
  bool ok() const { return window_ != 0; }
  // Gives it the keyboard once the window manager has put it on the
  // screen; false until then.
  bool take_focus();
  // Whether the X server gives the keys to it now.
  bool has_keyboard() const;

 private:
  void* display_ = nullptr;
  unsigned long window_ = 0;
};
// Texts of a window and its children that are shown narrower than they
// need (a label cut off), one line each.
std::vector<std::string> cut_labels(wxWindow* w);
// A function of the toolkit library (or of the libraries it uses), found at
// run time: the tests link only the portable toolkit. Null when it is not
// there.
void* toolkit_symbol(const char* name);
template <typename Call>
Call toolkit_call(const char* name) {
  return reinterpret_cast<Call>(toolkit_symbol(name));
}
// The toolkit's own top-level windows (its dialogs among them), as it lists
// them.
std::vector<void*> toolkit_toplevels();
// Whether keys typed now reach the active view: it has the focus and its
// frame is the active window.
bool keys_reach_view();
// Puts the pointer over the view (without a window manager the keyboard
// follows the pointer) and gives it the focus, its window activated as a
// click on it does.
void aim_at_view(wxUIActionSimulator& sim);
// Hands a key event to the view as the toolkit would: for keys the display's
// simulated keyboard lacks (the Vane key).
void send_key_to_view(qvapp::ViewWindow* view, wxEventType type, int code);

// Runs a shell command that leaves a clipboard server behind (xclip takes
// the clipboard, then goes on in the background to serve it): answers the
// command's exit status, -1 when it could not run. The servers live in a
// process group of their own, which the fixtures' TearDown ends: a server
// left over would hold the clipboard for every later test on the display,
// and one stopped in the middle of a transfer answers no one again.
int serve_clipboard(const std::string& command);
// Ends every server serve_clipboard started.
void end_clipboard_servers();

// The program started and ended by each test, with a settings file and a
// folder of the test's own (the tests may run in parallel processes).
class Skeleton : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  static std::string dir();
  qv::RecordingHost host;
};

// As Skeleton, under a small window manager (openbox) running on the test
// display for the test's length, or under the manager that already runs
// there. Without openbox the test is skipped, unless it runs in CI (the
// variable CI is set), where it fails.
class UnderWindowManager : public Skeleton {
 protected:
  void SetUp() override;
  void TearDown() override;

 private:
  int wm_pid_ = -1;
};

// The program as its own process on the test display, seen through the X
// server: its main window's outer rectangle (frame included) as the window
// manager placed it.
class ProgramProcess {
 public:
  // Starts the program with `args` and the further environment `env`
  // ("NAME=value", or "NAME" to leave NAME out), its settings under
  // `config_home` and its runtime folder config_home/runtime unless `env`
  // names one or none; what it writes to stderr goes to
  // config_home/program.log.
  ProgramProcess(const std::string& config_home, const std::vector<std::string>& args,
                 const std::vector<std::string>& env = {});
  ~ProgramProcess();
  // The main window's outer rectangle once it has held still for a while;
  // false when no main window appeared in time.
  bool outer_rect(wxRect& r);
  // The outer rectangles (borders included) of the program's managed
  // windows that are shown, by title.
  std::map<std::string, wxRect> window_rects();
  // Moves and sizes the main window as a user would, its outer rectangle to r.
  void move_to(const wxRect& r);
  // Maximizes and minimizes the main window as its title bar's buttons do,
  // and brings it back as a click on its task-bar entry does.
  void maximize();
  void minimize();
  void restore();
  // The main window's state as the window manager keeps it: whether it is
  // minimized (iconic), maximized, and whether it is the active window;
  // and whether another window of the program is (a dialog it shows).
  struct State {
    bool found = false;
    bool iconic = false;
    bool maximized = false;
    bool active = false;
    bool other_window_active = false;
  };
  State window_state();
  // Asks the main window to close (as its close button does) and waits for
  // the program to end; false when it did not end in time.
  bool close_and_wait();
  // Waits for the program to end by itself; false when it did not in time.
  // `status` is waitpid's.
  bool wait_exit(int& status);
  // The toolkit's complaints in what the program wrote to stderr (GLib
  // criticals and warnings, assertion reports), one line each.
  std::vector<std::string> log_complaints() const;
  // The processor time the program has used so far, in seconds.
  double cpu_seconds() const;
  // The titles of the program's windows that the window manager manages, in
  // its stacking order, the bottom one first.
  std::vector<std::string> stacked_titles();
  int pid() const { return pid_; }

 private:
  unsigned long find_window();
  std::string log_;
  int pid_ = -1;
  unsigned long window_ = 0;
};

}  // namespace at
