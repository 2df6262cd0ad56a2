// The application's own commands in the running program: File New numbers
// every new document, Convert and the handwriting panel are grey, Print
// Setup needs a document and its view, and the About box (kept as a
// screenshot).
#include "app_helpers.h"

#include "app/aboutbox.h"
#include "app/app.h"
#include "app/docview.h"
#include "app/frames.h"
#include "app/ids.h"
#include "document/commands.h"
#include "platform/appsettings.h"
#include "platform/browser.h"
#include "platform/profile.h"

#include <gtest/gtest.h>
#include <wx/dialog.h>
#include <wx/menu.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using namespace at;
namespace fs = std::filesystem;

int number_of(const std::string& title) {
  const size_t dash = title.rfind('-');
  return dash == std::string::npos ? -1 : std::atoi(title.c_str() + dash + 1);
}

TEST_F(Skeleton, FileNewNumbersEveryNewDocument) {
  ASSERT_TRUE(theApp().Start({}));
  ASSERT_TRUE(window_painted());
  drain_events();
  std::vector<int> numbers;
  for (int i = 0; i < 3; ++i) {
    CMyDocument* before = active_doc();
    ASSERT_TRUE(theApp().run(qv::ID_FILE_NEW));
    pump_until([before] { return active_doc() && active_doc() != before; });
    drain_events();
    CMyDocument* d = active_doc();
    ASSERT_TRUE(d);
    const std::string title = d->core->doc_title;
    EXPECT_EQ(title.rfind("Equation-", 0), 0u) << title;
    numbers.push_back(number_of(title));
    // Closing a document does not give its number back.
    if (i == 1) d->GetFirstView()->GetFrame()->Close(true);
    drain_events();
  }
  EXPECT_EQ(numbers[1], numbers[0] + 1);
  EXPECT_EQ(numbers[2], numbers[1] + 1);
}

TEST_F(Skeleton, ApplicationCommandStates) {
  ASSERT_TRUE(theApp().Start({}));
  ASSERT_TRUE(window_painted());
  drain_events();
  CMainFrame* frame = theApp().main_frame;
  qv::CmdUI ui;
  frame->CommandState(qv::ID_CONVERT, ui);
  EXPECT_FALSE(ui.enabled);
  ui = qv::CmdUI();
  frame->CommandState(qv::ID_MATH_INPUT_PANEL, ui);
  EXPECT_FALSE(ui.enabled);
  for (int id : {qv::ID_FILE_PRINT_SETUP, qv::ID_FILE_PRINT, qv::ID_FILE_PRINT_PREVIEW, qv::ID_CHECK_UPDATE,
                 qv::ID_APP_ABOUT, qv::ID_HOME_PAGE}) {
    ui = qv::CmdUI();
    EXPECT_TRUE(frame->CommandState(id, ui)) << id;
    EXPECT_TRUE(ui.enabled) << id;
  }
  // Without a document there is nothing to set up a printer for.
  theApp().doc_manager->CloseDocuments(true);
  pump_until([] { return theApp().doc_manager->AllDocuments().empty(); });
  drain_events();
  ui = qv::CmdUI();
  frame->CommandState(qv::ID_FILE_PRINT_SETUP, ui);
  EXPECT_FALSE(ui.enabled);
  // The Help links without a web host, and Check for Update without an
  // update host, name the setting that is missing instead of opening or
  // asking anything (chosen from the Help menu).
  for (int id : {qv::ID_HOME_PAGE, qv::ID_CHECK_UPDATE}) {
    host.messages.clear();
    wxCommandEvent menu(wxEVT_MENU, qvapp::wx_id_of(id));
    menu.SetEventObject(frame);
    frame->GetEventHandler()->ProcessEvent(menu);
    drain_events();
    ASSERT_EQ(host.messages.size(), 1u) << id;
    EXPECT_NE(host.messages[0].text.find(id == qv::ID_HOME_PAGE ? "\"WebHost\"" : "\"UpdateCheckHost\""),
              std::string::npos)
        << host.messages[0].text;
  }
}

// Help > Shortcut Keys, chosen from the Help menu: without web pages it
// opens the user guide that came with the program (the source tree's, for
// a program run from its build folder) and names the section with the
// tables; when nothing can open the guide it says how to; with web pages
// it opens the keys' page instead.
TEST_F(Skeleton, HelpShortcutKeysLeadsToTheUserGuideOnDisk) {
  ASSERT_TRUE(theApp().Start({}));
  ASSERT_TRUE(window_painted());
  CMainFrame* frame = theApp().main_frame;
  wxMenuBar* menus = frame->GetMenuBar();
  ASSERT_NE(menus, nullptr);
  const int help = menus->FindMenu("Help");
  ASSERT_NE(help, wxNOT_FOUND);
  wxMenuItem* keys = nullptr;
  for (wxMenuItem* item : menus->GetMenu(static_cast<size_t>(help))->GetMenuItems())
    if (item->GetItemLabelText().Contains("Shortcut Keys")) keys = item;
  ASSERT_NE(keys, nullptr);

  std::vector<std::string> files, pages;
  bool opens = true;
  qv::set_file_opener([&](const std::string& path) {
    files.push_back(path);
    return opens;
  });
  qv::set_browser_launcher([&](const std::string& url) {
    pages.push_back(url);
    return true;
  });
  struct Restore {
    ~Restore() {
      qv::set_file_opener(nullptr);
      qv::set_browser_launcher(nullptr);
      qv::profile().write_string(qv::kAppSection, "WebHost", "");
    }
  } restore;
  const auto choose = [&] {
    host.messages.clear();
    wxCommandEvent menu(wxEVT_MENU, keys->GetId());
    menu.SetEventObject(frame);
    frame->GetEventHandler()->ProcessEvent(menu);
    drain_events();
  };

  const std::string guide = std::string(QV_SOURCE_DIR) + "/docs/USER-GUIDE.md";
  const std::string where =
      "The shortcut keys are listed in the section \"Keyboard shortcuts\" of the user guide:\n\n" + guide + "\n\n";
  choose();
  EXPECT_EQ(files, std::vector<std::string>{guide});
  EXPECT_TRUE(pages.empty());
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].text, where + "It opens now in the program your desktop opens such files with.");
  // The section it names holds the tables made from the key tables.
  const std::string text = read_all(guide);
  const size_t section = text.find("\n## Keyboard shortcuts\n");
  ASSERT_NE(section, std::string::npos);
  EXPECT_GT(text.find("\n#### Keys of the menus\n", section), section);

  opens = false;
  choose();
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].text,
            where + "No program could be started to open it: open it with a text editor or a web browser.");

  qv::profile().write_string(qv::kAppSection, "WebHost", "keys.example.org");
  choose();
  EXPECT_EQ(pages, std::vector<std::string>{"https://keys.example.org/support/WinShortcut.html"});
  EXPECT_EQ(files.size(), 2u);
  EXPECT_TRUE(host.messages.empty()) << host.messages[0].text;
}

TEST_F(Skeleton, AboutBox) {
  ASSERT_TRUE(theApp().Start({}));
  ASSERT_TRUE(window_painted());
  drain_events();
  wxDialog* about = CreateAboutBox(theApp().main_frame);
  EXPECT_EQ(std::string(about->GetTitle().utf8_str()), "Quillvane Sorrel v8.32");
  about->Show();
  pump_until([about] { return about->IsShownOnScreen(); });
  drain_events();
  EXPECT_GE(about->GetClientSize().GetWidth(), 792);
  screenshot("about-box", about);
  about->Destroy();
  drain_events();
}

}  // namespace
