// Dialogs as a user meets them: closing the main window while a dialog runs
// ends the dialog first and the program without an abort; a file the
// chosen filter refuses leaves the window as it was; after the message of a
// command that needs a selection, the next key reaches the equation.
#include "app_helpers.h"
#include "dialog_helpers.h"

#include "app/frames.h"
#include "app/ids.h"
#include "app/wxhost.h"
#include "core/qvfwriter.h"
#include "document/commands.h"
#include "platform/appsettings.h"
#include "platform/profile.h"

#include <gtest/gtest.h>
#include <wx/modalhook.h>
#include <wx/uiaction.h>

#include <sys/wait.h>

#include <filesystem>
#include <fstream>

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

std::string content_of(CMyDocument* d) {
  mystring text;
  ceqn_export_mgr::write_document(d->core.get(), text);
  const std::string s = text.str();
  const size_t at = s.find("\\CONTENT");
  return at == std::string::npos ? s : s.substr(at);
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
  ASSERT_TRUE(program.wait_exit(status, 20000));
  EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0);
  for (const std::string& c : program.log_complaints()) ADD_FAILURE() << c;
}

// The main window closed (as the session's end or the developer switch
// does) while a dialog runs: the dialog ends first, then the window goes.
TEST_F(DialogsOnTop, ClosingTheWindowWhileADialogRunsEndsTheDialogFirst) {
  ASSERT_TRUE(theApp().Start({}));
  ASSERT_TRUE(pump_until([] { return active_window() && active_window()->paint_count > 0; }, 10000));
  bool closed_in_dialog = false;
  when_dialog_shows([&](qvwx::DialogView&) {
    closed_in_dialog = true;
    theApp().main_frame->Close(true);
  });
  run_menu(qv::ID_TIP_OF_DAY);
  EXPECT_TRUE(closed_in_dialog);
  EXPECT_TRUE(pump_until([] { return theApp().main_frame == nullptr; }, 5000));
}

// File Open of a file that the chosen filter refuses: the message, and the
// documents are the ones there were.
TEST_F(DialogsOnTop, ARefusedFileLeavesTheWindowAsItWas) {
  ASSERT_TRUE(theApp().Start({}));
  ASSERT_TRUE(pump_until([] { return active_window() && active_window()->paint_count > 0; }, 10000));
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
  pump(200);
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].text, "Does not Support this file format!");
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
  ASSERT_TRUE(pump_until([] { return active_window() && active_window()->paint_count > 0; }, 10000));
  wxUIActionSimulator sim;
  aim_at_view(sim);
  sim.Text("ab");
  ASSERT_TRUE(pump_until([] { return content_of(active_doc()).find("\\C(ab)") != std::string::npos; }, 3000));
  // The box is answered as a user does: once it has the keyboard, Enter.
  struct Answer : wxModalDialogHook {
    int Enter(wxDialog* d) override {
      wxTheApp->CallAfter([d] {
        pump_until([d] { return d->IsShownOnScreen() && d->IsActive(); }, 5000);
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
  pump(300);
  sim.Text("c");
  EXPECT_TRUE(pump_until([] { return content_of(active_doc()).find("\\C(abc)") != std::string::npos; }, 3000))
      << content_of(active_doc());
}

}  // namespace
