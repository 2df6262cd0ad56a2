// The program under a window manager, as a user meets it: typing right after
// start, New and Open, a missing file, scrolling after the window changes
// size, the window's place from one run to the next, the cost of the caret
// blink, and closing with several changed documents.
#include "app_helpers.h"

#include "app/frames.h"
#include "core/qvfwriter.h"
#include "document/commands.h"
#include "document/doc.h"

#include <wx/uiaction.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using namespace at;

// The equation of a document as QVF content text.
std::string content_of(CMyDocument* d) {
  mystring text;
  ceqn_export_mgr::write_document(d->core.get(), text);
  const std::string s = text.str();
  const size_t at = s.find("\\CONTENT");
  return at == std::string::npos ? s : s.substr(at);
}

bool has_text(CMyDocument* d, const std::string& run) {
  return d && content_of(d).find("\\C(" + run + ")") != std::string::npos;
}

// The newest window has painted (the machine may be busy: a long wait).
bool shown() {
  return pump_until([] { return active_window() && active_window()->paint_count > 0; }, 10000);
}

class Window : public UnderWindowManager {};

// Keys typed without a click reach the equation of the newest window: after
// start, after Ctrl+N and after File Open.
TEST_F(Window, TypedKeysArriveAfterStartNewAndOpen) {
  const std::string file = dir() + "/saved.qvf";
  std::ofstream(file, std::ios::binary)
      << "\\INFORMATION{\\VERSION(5,7,0)}\\SETTING{}\\CONTENT{\\B{\\C(x)}}";
  ASSERT_TRUE(theApp().Start({}));
  ASSERT_TRUE(shown());
  wxUIActionSimulator sim;
  pump(200);
  sim.Text("abc");
  EXPECT_TRUE(pump_until([] { return has_text(active_doc(), "abc"); }, 2000)) << content_of(active_doc());

  CMyDocument* first = active_doc();
  sim.Char('n', wxMOD_CONTROL);
  ASSERT_TRUE(pump_until([&] { return active_doc() && active_doc() != first && active_window()->paint_count > 0; }, 10000));
  pump(200);
  sim.Text("de");
  EXPECT_TRUE(pump_until([] { return has_text(active_doc(), "de"); }, 2000)) << content_of(active_doc());
  EXPECT_TRUE(has_text(first, "abc"));

  CMyDocument* second = active_doc();
  theApp().open_dialog_override = [&](std::string& path, int& filter) {
    path = file;
    filter = 1;
    return true;
  };
  sim.Char('o', wxMOD_CONTROL);
  ASSERT_TRUE(pump_until([&] { return active_doc() && active_doc() != second && active_window()->paint_count > 0; }, 10000));
  theApp().open_dialog_override = nullptr;
  pump(200);
  sim.Char(WXK_END);
  sim.Text("f");
  EXPECT_TRUE(pump_until([] { return has_text(active_doc(), "xf"); }, 2000)) << content_of(active_doc());
  EXPECT_TRUE(has_text(second, "de"));
}

// A file that is not there, named on the command line or in the recent
// files, is reported and not created; its recent entry goes.
TEST_F(Window, AMissingFileGivesTheErrorAndCreatesNothing) {
  const std::string missing = dir() + "/missing.qvf";
  ASSERT_TRUE(theApp().Start({missing}));
  ASSERT_TRUE(shown());
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_NE(host.messages[0].text.find(missing), std::string::npos) << host.messages[0].text;
  EXPECT_FALSE(fs::exists(missing));
  ASSERT_EQ(theApp().doc_manager->AllDocuments().size(), 1u);
  EXPECT_TRUE(active_doc()->core->path_name.empty());
  for (const std::string& f : theApp().recent_files.files()) EXPECT_NE(f, missing);

  const std::string gone = dir() + "/gone.qvf";
  std::ofstream(gone, std::ios::binary) << "\\INFORMATION{\\VERSION(5,7,0)}\\SETTING{}\\CONTENT{\\B{\\C(g)}}";
  ASSERT_NE(theApp().OpenDocumentFile(gone), nullptr);
  ASSERT_FALSE(theApp().recent_files.files().empty());
  ASSERT_EQ(theApp().recent_files.files()[0], gone);
  // Closed, deleted, then chosen from the recent files.
  theApp().run(qv::ID_FILE_CLOSE);
  ASSERT_TRUE(pump_until([] { return theApp().doc_manager->AllDocuments().size() == 1; }));
  fs::remove(gone);
  host.messages.clear();
  const size_t docs = theApp().doc_manager->AllDocuments().size();
  theApp().run(qv::ID_FILE_MRU_FILE1);
  pump(100);
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_NE(host.messages[0].text.find(gone), std::string::npos);
  EXPECT_FALSE(fs::exists(gone));
  EXPECT_EQ(theApp().doc_manager->AllDocuments().size(), docs);
  for (const std::string& f : theApp().recent_files.files()) EXPECT_NE(f, gone);
}

// The framework's switches are not taken for files: an OLE or DDE switch
// starts the program as it starts without one, a print switch opens its file.
TEST_F(Window, SwitchesAreNotOpenedAsFiles) {
  for (const char* sw : {"/Embedding", "-Automation", "/dde"}) {
    ASSERT_TRUE(theApp().Start({sw})) << sw;
    ASSERT_TRUE(shown()) << sw;
    EXPECT_TRUE(host.messages.empty()) << sw << ": " << (host.messages.empty() ? "" : host.messages[0].text);
    ASSERT_EQ(theApp().doc_manager->AllDocuments().size(), 1u) << sw;
    EXPECT_TRUE(active_doc()->core->path_name.empty()) << sw;
    theApp().Shutdown();
    pump(100);
  }
  const std::string file = dir() + "/eq.qvf";
  std::ofstream(file, std::ios::binary) << "\\INFORMATION{\\VERSION(5,7,0)}\\SETTING{}\\CONTENT{\\B{\\C(p)}}";
  ASSERT_TRUE(theApp().Start({"/p", file}));
  ASSERT_TRUE(shown());
  EXPECT_TRUE(host.messages.empty());
  EXPECT_EQ(active_doc()->core->path_name, file);
  EXPECT_TRUE(has_text(active_doc(), "p"));
}

}  // namespace
