// What the window says of an equation file it cannot open, by the routes a
// file takes into it (File Open, the recent-file list, the command line): a
// cut file gets the route's message with the reader's reason and the byte
// of the file where it stopped, an empty one is refused with its reason,
// and neither leaves a tab. The recent-file list names only files that are
// there.
#include "app_helpers.h"

#include "app/frames.h"
#include "app/ids.h"

#include <gtest/gtest.h>
#include <wx/menu.h>
#include <wx/uiaction.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace at;

size_t documents() { return theApp().doc_manager->AllDocuments().size(); }

bool is_open(const std::string& path) {
  for (CMyDocument* d : theApp().doc_manager->AllDocuments())
    if (d->core->path_name == path) return true;
  return false;
}

// File Open (Ctrl+O) with `path` chosen in its dialog under `filter`.
void file_open(const std::string& path, int filter) {
  theApp().open_dialog_override = [path, filter](std::string& chosen, int& chosen_filter) {
    chosen = path;
    chosen_filter = filter;
    return true;
  };
  wxUIActionSimulator sim;
  aim_at_view(sim);
  sim.Char('o', wxMOD_CONTROL);
}

// The first entry of the File menu's recent files, clicked.
bool click_first_recent_file() {
  wxMenu* owner = nullptr;
  const int recent = qvapp::wx_id_of(qv::ID_FILE_MRU_FILE1);
  return GetMainFrame()->GetMenuBar()->FindItem(recent, &owner) && owner->SendEvent(recent);
}

class OpenMessages : public Skeleton {
 protected:
  void SetUp() override {
    Skeleton::SetUp();
    const std::string text = "\\INFORMATION{\\VERSION(5,7,0)}\\SETTING{}\\CONTENT{\\B{\\C(a)\\C(b)}}";
    cut_text_ = text.substr(0, text.size() - 6);
    std::ofstream(cut(), std::ios::binary) << cut_text_;
    std::ofstream(empty(), std::ios::binary);
  }
  void TearDown() override {
    theApp().open_dialog_override = nullptr;
    Skeleton::TearDown();
  }
  std::string cut() const { return dir() + "/cut.qvf"; }
  std::string empty() const { return dir() + "/empty.qvf"; }
  // The reason of the cut file: it ends where its text does.
  std::string cut_reason() const {
    return "The text ends before its equation does (error 4 at byte " + std::to_string(cut_text_.size()) + ").";
  }
  // The one message the route gave, once it has come.
  std::string said() {
    EXPECT_TRUE(pump_until([this] { return !host.messages.empty(); }));
    drain_events();
    EXPECT_EQ(host.messages.size(), 1u);
    std::string text = host.messages.empty() ? std::string() : host.messages[0].text;
    host.messages.clear();
    return text;
  }

 private:
  std::string cut_text_;
};

TEST_F(OpenMessages, FileOpenAndTheRecentFilesGiveTheReasonAndLeaveNoTab) {
  ASSERT_TRUE(theApp().Start({}));
  ASSERT_TRUE(window_painted());
  const size_t before = documents();
  const std::string open_message = "\n\nDoes not Support this file format!\n\n";
  const std::string handler_message = "\n\nThis file has incorrect Quillvane Format.\n\n";
  file_open(cut(), 1);
  EXPECT_EQ(said(), cut() + open_message + cut_reason() + "\n\nRead as \"Quillvane file (*.qvf)\".");
  EXPECT_EQ(documents(), before);
  file_open(empty(), 1);
  EXPECT_EQ(said(), empty() + open_message + "The file is empty.");
  EXPECT_EQ(documents(), before);
  for (const auto& [path, reason] : {std::pair{cut(), cut_reason()}, std::pair{empty(), std::string("The file is empty.")}}) {
    theApp().AddRecentFile(path);
    ASSERT_TRUE(click_first_recent_file());
    EXPECT_EQ(said(), path + handler_message + reason);
    EXPECT_EQ(documents(), before) << path;
    EXPECT_FALSE(is_open(path));
    // The file is there: its entry stays.
    ASSERT_FALSE(theApp().recent_files.files().empty());
    EXPECT_EQ(theApp().recent_files.files()[0], path);
  }
}

// Past the elements the documents may hold (lowered here to what they hold
// and 50 more), File Open and the recent-file list leave a file of 101 as it
// is: the message says why, no tab stays, and the recent file's entry
// stays. With room for it, it opens.
TEST_F(OpenMessages, PastTheElementsKeptOpenAFileIsLeftAsItIs) {
  ASSERT_TRUE(theApp().Start({}));
  ASSERT_TRUE(window_painted());
  const size_t before = documents();
  const std::string path = dir() + "/row.qvf";
  std::string row;
  for (int i = 0; i < 100; ++i) row += "\\C(x)";
  std::ofstream(path, std::ios::binary) << "\\INFORMATION{\\VERSION(5,7,0)}\\SETTING{}\\CONTENT{\\B{" << row << "}}";
  const int64_t held = theApp().ElementsOpen();
  theApp().max_elements = held + 50;
  const std::string why = path + "\n\nThis file was not opened: the open documents hold " + std::to_string(held) +
                          " elements, and the program keeps at most " + std::to_string(held + 50) +
                          " open at once, as many as this machine's memory holds (the setting \"MaxOpenElements\" "
                          "sets another number): this file would pass that. Close some of them, then open the file "
                          "again.";
  file_open(path, 1);
  EXPECT_EQ(said(), why);
  EXPECT_EQ(documents(), before);
  theApp().AddRecentFile(path);
  ASSERT_TRUE(click_first_recent_file());
  EXPECT_EQ(said(), why);
  EXPECT_EQ(documents(), before);
  ASSERT_FALSE(theApp().recent_files.files().empty());
  EXPECT_EQ(theApp().recent_files.files()[0], path);
  theApp().max_elements = held + 200;
  ASSERT_TRUE(click_first_recent_file());
  EXPECT_TRUE(pump_until([&] { return is_open(path); }));
  EXPECT_TRUE(host.messages.empty()) << host.messages.front().text;
}

TEST_F(OpenMessages, TheCommandLineGivesTheReasonAndAnEmptyUntitledDocument) {
  for (const auto& [path, reason] : {std::pair{cut(), cut_reason()}, std::pair{empty(), std::string("The file is empty.")}}) {
    ASSERT_TRUE(theApp().Start({path}));
    ASSERT_TRUE(window_painted());
    EXPECT_EQ(said(), path + "\n\nThis file has incorrect Quillvane Format.\n\n" + reason);
    ASSERT_EQ(documents(), 1u) << path;
    EXPECT_TRUE(active_doc()->core->path_name.empty()) << path;
    theApp().Shutdown();
    drain_events();
  }
}

// A text file that its format's reader cannot read gets that reader's
// message, with the reason and its place, once, by File Open (all files),
// the recent-file list and the command line, and leaves no tab: no other
// reader makes an equation of its characters.
TEST_F(OpenMessages, ATextItsReaderCannotReadGivesThatReadersReasonByEveryRoute) {
  struct Case {
    const char* name;
    const char* text;
    const char* said;
  };
  const Case cases[] = {
      {"bad.tex", "\\[\\frac{a}{\\]",
       "Error while Importing LaTeX!!\nThe group opened by \"{\" at byte 10 is not closed before the math ends"},
      {"open.tex", "\\[x+1", "Error while Importing LaTeX!!\nThe math opened by \"\\[\" at byte 0 is not closed by \"\\]\""},
      {"bad.mathtxt", "x plus table with 1 row", "Error while Importing Speech!!\nNot a math speech data (at byte 7)"},
  };
  for (const Case& c : cases) {
    const std::string path = dir() + "/" + c.name;
    std::ofstream(path, std::ios::binary) << c.text;
    // The file is what the message names, not the reader's place.
    const std::string expected = c.said + (" from " + path + ".");
    ASSERT_TRUE(theApp().Start({path}));
    ASSERT_TRUE(window_painted());
    EXPECT_EQ(said(), expected) << c.name;
    ASSERT_EQ(documents(), 1u) << c.name;
    EXPECT_TRUE(active_doc()->core->path_name.empty()) << c.name;
    const size_t before = documents();
    file_open(path, 13);
    EXPECT_EQ(said(), expected) << c.name;
    EXPECT_EQ(documents(), before) << c.name;
    theApp().AddRecentFile(path);
    ASSERT_TRUE(click_first_recent_file());
    EXPECT_EQ(said(), expected) << c.name;
    EXPECT_EQ(documents(), before) << c.name;
    EXPECT_FALSE(is_open(path)) << c.name;
    theApp().Shutdown();
    drain_events();
  }
}

// An equation whose text holds a character no font has (U+0378, which
// Unicode leaves unassigned), named on the command line: the window names
// it once, after the document is shown; typing into it says nothing more.
TEST_F(OpenMessages, TheWindowNamesACharacterNoFontHasOnce) {
  const std::string path = dir() + "/lacking.qvf";
  std::ofstream(path, std::ios::binary)
      << "\\INFORMATION{\\VERSION(5,7,0)}\\SETTING{}\\CONTENT{\\B{\\C(x)\\u[,,,7,,,012,1,,](888)}}";
  ASSERT_TRUE(theApp().Start({path}));
  ASSERT_TRUE(window_painted());
  const std::string text = said();
  EXPECT_EQ(text.rfind(path + "\n\nThe font that sets this character has no glyph for it, so it shows as an empty box "
                              "or not at all: U+0378 (",
                       0),
            0u)
      << text;
  wxUIActionSimulator sim;
  aim_at_view(sim);
  ASSERT_TRUE(pump_until(keys_reach_view));
  sim.Text("ab");
  ASSERT_TRUE(pump_until([] { return content_of(active_doc()).find("\\C(abx)") != std::string::npos; }))
      << content_of(active_doc());
  paint_pending();
  drain_events();
  EXPECT_TRUE(host.messages.empty()) << host.messages.front().text;
}

using RecentFiles = Skeleton;

// A text of two formulas opens as two documents, the second named after
// the file with "-2" before its ending; no such file exists, and the
// recent-file list names only the file that was opened.
TEST_F(RecentFiles, TheFurtherDocumentsOfATextAreNotListed) {
  ASSERT_TRUE(theApp().Start({}));
  ASSERT_TRUE(window_painted());
  const std::string path = dir() + "/worksheet.tex", second = dir() + "/worksheet-2.tex";
  std::ofstream(path) << "First $a+b$, then $c-d$.\n";
  file_open(path, 13);
  ASSERT_TRUE(pump_until([&] { return is_open(path) && is_open(second); }));
  theApp().open_dialog_override = nullptr;
  drain_events();
  EXPECT_EQ(theApp().recent_files.files(), std::vector<std::string>{path});
}

}  // namespace
