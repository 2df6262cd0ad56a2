// Dialogs as a user meets them: closing the main window while a dialog runs
// ends the dialog first and the program without an abort; a file the
// chosen filter refuses leaves the window as it was; after the message of a
// command that needs a selection, the next key reaches the equation; an
// input method's native mode types through "Input local statement".
#include "app_helpers.h"
#include "dialog_helpers.h"

#include "app/frames.h"
#include "app/ids.h"
#include "app/wxhost.h"
#include "dialogs/prefs_size_dlgs.h"
#include "document/commands.h"
#include "platform/appsettings.h"
#include "platform/profile.h"

#include <gtest/gtest.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <dlfcn.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace at;

void run_menu(int cmd) {
  CMainFrame* f = GetMainFrame();
  ASSERT_NE(f, nullptr);
  wxCommandEvent e(wxEVT_MENU, qvapp::wx_id_of(cmd));
  e.SetEventObject(f);
  f->GetEventHandler()->ProcessEvent(e);
}

class DialogsOnTop : public UnderWindowManager {};

// The developer switch that ends a run at its first paint closes the main
// window while the tip of the day may run: the run ends normally.
TEST_F(DialogsOnTop, EndingAtTheFirstPaintWithTheTipOnEndsNormally) {
  const std::string home = dir() + "/exit";
  fs::create_directories(home + "/quillvane");
  qv::IniProfileStore(home + "/quillvane/settings.ini").write_int(qv::kAppSection, "StartUp", 0);
  ProgramProcess program(home, {}, {"QUILLVANE_EXIT_AFTER_FIRST_PAINT=1"});
  int status = -1;
  ASSERT_TRUE(program.wait_exit(status));
  EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0);
  for (const std::string& c : program.log_complaints()) ADD_FAILURE() << c;
}

// The main window closed (as the session's end or the developer switch
// does) while a dialog runs: the dialog ends first, then the window goes.
TEST_F(DialogsOnTop, ClosingTheWindowWhileADialogRunsEndsTheDialogFirst) {
  ASSERT_TRUE(theApp().Start({}));
  ASSERT_TRUE(window_painted());
  bool closed_in_dialog = false;
  when_dialog_shows([&](qvwx::DialogView&) {
    closed_in_dialog = true;
    theApp().main_frame->Close(true);
  });
  run_menu(qv::ID_TIP_OF_DAY);
  EXPECT_TRUE(closed_in_dialog);
  EXPECT_TRUE(pump_until([] { return theApp().main_frame == nullptr; }));
}

// File Open of a file that the chosen filter refuses: the message, and the
// documents are the ones there were.
TEST_F(DialogsOnTop, ARefusedFileLeavesTheWindowAsItWas) {
  ASSERT_TRUE(theApp().Start({}));
  ASSERT_TRUE(window_painted());
  const std::string file = dir() + "/notes.png";
  std::ofstream(file, std::ios::binary) << "not a picture";
  CMyDocument* before = active_doc();
  const size_t docs = theApp().doc_manager->AllDocuments().size();
  theApp().open_dialog_override = [&](std::string& path, int& filter) {
    path = file;
    filter = 7;  // PNG
    return true;
  };
  run_menu(qv::ID_FILE_OPEN);
  theApp().open_dialog_override = nullptr;
  pump_until([&] { return !host.messages.empty(); });
  drain_events();
  ASSERT_EQ(host.messages.size(), 1u);
  // The message, under the path and with what the picture's reader found.
  EXPECT_EQ(host.messages[0].text, file +
                                       "\n\nDoes not Support this file format!\n\nThe file holds no hidden equation."
                                       "\n\nRead as \"PNG file (*.png)\".");
  EXPECT_EQ(theApp().doc_manager->AllDocuments().size(), docs);
  EXPECT_EQ(active_doc(), before);
  auto* notebook = dynamic_cast<wxAuiMDIClientWindow*>(GetMainFrame()->GetClientWindow());
  ASSERT_NE(notebook, nullptr);
  EXPECT_EQ(notebook->GetPageCount(), docs);
}

// Style > Text without a selection shows its message box; after OK the next
// key typed reaches the equation.
TEST_F(DialogsOnTop, TheNextKeyAfterTheSelectFirstMessageReachesTheEquation) {
  qvapp::WxHost boxes;
  qv::set_host(&boxes);
  ASSERT_TRUE(theApp().Start({}));
  ASSERT_TRUE(window_painted());
  wxUIActionSimulator sim;
  aim_at_view(sim);
  sim.Text("ab");
  ASSERT_TRUE(pump_until([] { return content_of(active_doc()).find("\\C(ab)") != std::string::npos; }));
  // The box is answered as a user does: once it has the keyboard, Enter.
  struct Answer : wxModalDialogHook {
    int Enter(wxDialog* d) override {
      wxTheApp->CallAfter([d] {
        pump_until([d] { return dialog_is_up(d); });
        wxUIActionSimulator().Char(WXK_RETURN);
      });
      return wxID_NONE;
    }
    void Exit(wxDialog*) override {}
  } answer;
  answer.Register();
  run_menu(qv::ID_STYLE_TEXT);
  answer.Unregister();
  qv::set_host(&host);
  pump_until(keys_reach_view);
  sim.Text("c");
  EXPECT_TRUE(pump_until([] { return content_of(active_doc()).find("\\C(abc)") != std::string::npos; }))
      << content_of(active_doc());
}

// A work thread's message (a converter on the paste's thread that cannot
// make its folder) neither waits there for the user nor touches the toolkit
// from that thread: the thread goes on at once, a question taking its safe
// answer, and the boxes come up in order from the window's thread.
TEST_F(DialogsOnTop, AMessageFromAWorkThreadIsShownByTheWindowsThread) {
  qvapp::WxHost boxes;
  qv::set_host(&boxes);
  ASSERT_TRUE(theApp().Start({}));
  ASSERT_TRUE(window_painted());
  struct Answer : wxModalDialogHook {
    int Enter(wxDialog* d) override {
      auto* box = dynamic_cast<wxMessageDialog*>(d);
      shown.push_back(box ? message_text(box) : "?");
      on_window_thread = on_window_thread && wxIsMainThread();
      return wxID_OK;
    }
    void Exit(wxDialog*) override {}
    std::vector<std::string> shown;
    bool on_window_thread = true;
  } answer;
  answer.Register();
  int told = 0, asked = 0;
  std::thread([&] {
    told = boxes.message_box("The folder cannot be made.", "", qv::MB_OK);
    asked = boxes.message_box("Go on?", "", qv::MB_YESNO);
    boxes.beep();
  }).join();
  EXPECT_EQ(told, qv::IDOK);
  EXPECT_EQ(asked, qv::IDCANCEL);
  EXPECT_TRUE(pump_until([&] { return answer.shown.size() == 2; }));
  answer.Unregister();
  qv::set_host(&host);
  EXPECT_EQ(answer.shown, (std::vector<std::string>{"The folder cannot be made.", "Go on?"}));
  EXPECT_TRUE(answer.on_window_thread);
}

// An input method begins to compose in the view: GTK's own method (dead
// keys, compose sequences) leaves the typing to the view; any other is a
// native script's method, whose line is typed in "Input local statement"
// and goes into the equation after OK (Cancel types nothing).
TEST_F(DialogsOnTop, ANativeInputMethodTypesThroughTheLocalStatementDialog) {
  // The signal the input method emits, through the toolkit's libraries.
  void* gtk = dlopen("libgtk-3.so.0", RTLD_LAZY | RTLD_NOLOAD);
  void* gobj = dlopen("libgobject-2.0.so.0", RTLD_LAZY | RTLD_NOLOAD);
  ASSERT_TRUE(gtk && gobj);
  auto set_id = reinterpret_cast<void (*)(void*, const char*)>(dlsym(gtk, "gtk_im_multicontext_set_context_id"));
  auto focus_in = reinterpret_cast<void (*)(void*)>(dlsym(gtk, "gtk_im_context_focus_in"));
  auto emit = reinterpret_cast<void (*)(void*, const char*, ...)>(dlsym(gobj, "g_signal_emit_by_name"));
  ASSERT_TRUE(set_id && focus_in && emit);

  ASSERT_TRUE(theApp().Start({}));
  ASSERT_TRUE(window_painted());
  wxUIActionSimulator sim;
  aim_at_view(sim);
  sim.Text("a");
  ASSERT_TRUE(pump_until([] { return content_of(active_doc()).find("\\C(a)") != std::string::npos; }));
  qvapp::ViewWindow* view = active_window();
  ASSERT_NE(view->m_imContext, nullptr);

  struct Case {
    const char* method;  // the input method's name
    const char* typed;   // typed into the dialog, then Enter; null: Esc
    bool dialog;
    const char* content;
  };
  // The native method goes on in the dialog's edit: it leaves digits as
  // they are (its letters are its own script's).
  const Case cases[] = {
      {"gtk-im-context-simple", nullptr, false, "\\C(a)"},
      {"am_et", "12", true, "\\C(a)\\C(12)"},
      {"am_et", nullptr, true, "\\C(a)\\C(12)}"},
  };
  // Every dialog that opens is answered as a user does, once it has the
  // keyboard: the line typed and Enter, or Esc.
  struct Answer : wxModalDialogHook {
    std::function<void(wxDialog*)> play;
    int shown = 0;
    std::string title;
    int Enter(wxDialog* d) override {
      ++shown;
      title = d->GetTitle().utf8_str().data();
      wxTheApp->CallAfter([this, d] { play(d); });
      return wxID_NONE;
    }
    void Exit(wxDialog*) override {}
  } answer;
  answer.Register();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method);
    // The user switches the input method while the view has the keyboard:
    // the method in force is made at once.
    set_id(view->m_imContext, c.method);
    focus_in(view->m_imContext);
    answer.shown = 0;
    answer.title.clear();
    bool was_focused = false;
    answer.play = [&](wxDialog* d) {
      pump_until([d] { return dialog_is_up(d); });
      // The typing goes on in the edit: it has the keyboard.
      auto* v = dynamic_cast<qvwx::DialogView*>(d);
      was_focused = v && wxWindow::FindFocus() == v->root()->existing(qv::dlg::kLocalInputEditId);
      if (c.typed) {
        sim.Text(c.typed);
        auto* edit = v ? dynamic_cast<wxTextCtrl*>(v->root()->existing(qv::dlg::kLocalInputEditId)) : nullptr;
        pump_until([&] { return edit && edit->GetValue() == wxString::FromUTF8(c.typed); });
        drain_events();
        screenshot("dialog-local-input", d);
        sim.Char(WXK_RETURN);
      } else {
        sim.Char(WXK_ESCAPE);
      }
    };
    emit(view->m_imContext, "preedit-start");
    // Without a dialog to come, the events that the switch set going run
    // and nothing more is awaited.
    if (c.dialog) pump_until([&] { return answer.shown > 0 && !qvwx::current_dialog_view(); });
    drain_events();
    EXPECT_EQ(answer.shown, c.dialog ? 1 : 0);
    if (c.dialog) {
      EXPECT_EQ(answer.title, "Input local statement");
      EXPECT_TRUE(was_focused);
    }
    EXPECT_NE(content_of(active_doc()).find(c.content), std::string::npos) << content_of(active_doc());
  }
  answer.Unregister();
  pump_until(keys_reach_view);
  // The keyboard is back in the view after the dialog (a digit, which the
  // method in force does not compose).
  sim.Text("3");
  EXPECT_TRUE(pump_until([] { return content_of(active_doc()).find("\\C(a)\\C(123)") != std::string::npos; }))
      << content_of(active_doc());
}

}  // namespace
