// What a text's reader leaves out or changes (a command it does not know,
// the formulas of a page after the one it read) reaches the user in the
// window: File Open names the file in one message after the open, and a
// paste of another program's text tells it once the equation is in place.
// A clean file or text says nothing.
#include "app_helpers.h"

#include "app/frames.h"
#include "app/ids.h"
#include "app/textpaste.h"
#include "document/commands.h"
#include "platform/host.h"
#include "platform/impexp.h"
#include "tests/mtef_text.h"

#include <gtest/gtest.h>
#include <wx/aui/tabmdi.h>
#include <wx/uiaction.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace at;

// Records messages as the fixture's host does, and lets a test look at the
// window at the moment each message comes.
class WatchingHost : public qv::RecordingHost {
 public:
  std::function<void()> on_message;
  int message_box(const std::string& text, const std::string& caption, unsigned style) override {
    if (on_message) on_message();
    return RecordingHost::message_box(text, caption, style);
  }
};

class ReadWarnings : public Skeleton {
 protected:
  void SetUp() override {
    Skeleton::SetUp();
    qv::set_host(&watch);
  }
  void TearDown() override {
    theApp().open_dialog_override = nullptr;
    Skeleton::TearDown();
  }
  void start() {
    ASSERT_TRUE(theApp().Start({}));
    ASSERT_TRUE(window_painted());
  }
  std::string write(const std::string& name, const std::string& bytes) {
    const std::string path = dir() + "/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  // Presses Ctrl+O; the dialog chooses `path` under its `filter`.
  void press_file_open(const std::string& path, int filter) {
    theApp().open_dialog_override = [path, filter](std::string& chosen, int& index) {
      chosen = path;
      index = filter;
      return true;
    };
    wxUIActionSimulator sim;
    aim_at_view(sim);
    sim.Char('o', wxMOD_CONTROL);
  }
  // File Open of `path` (press_file_open); waits until a document holds the
  // file.
  void file_open(const std::string& path, int filter) {
    ASSERT_NO_FATAL_FAILURE(press_file_open(path, filter));
    ASSERT_TRUE(pump_until([&] { return active_doc() && active_doc()->core->path_name == path; })) << path;
    drain_events();
  }
  WatchingHost watch;
};

TEST_F(ReadWarnings, FileOpenOfTextSaysWhatItsReaderLeftOut) {
  ASSERT_NO_FATAL_FAILURE(start());
  // The page's blocks are not each opened in a document of their own.
  ImpExpOptionValues v = qv::impexp_options().GetOptionValues();
  v.MathMLImpAllMathtags = 0;
  qv::impexp_options().SetOptionValues(v);
  const std::string math = "<math><mi>x</mi></math>";
  struct Case {
    std::string name, text;
    int filter;
    const char* said;  // nullptr: nothing
  };
  const Case cases[] = {
      {"unknown.tex", "$\\foo{a}+b$", 10, "The Command was kept as its letters : \\foo"},
      {"ends.tex", "$\\begin{matrix} a & b \\end{pmatrix}$", 10,
       "The environment was closed by an \\end of another name : \\begin{matrix} ... \\end{pmatrix}"},
      {"rows.tex", "$\\begin{pmatrix}1\\\\[1ex]2\\end{pmatrix}$", 10, "The Command was left out : \\\\[1ex]"},
      {"two.html", "<html><body><p>" + math + "</p><p>" + math + "</p></body></html>", 9,
       "The text holds 2 formulas; only the first was read. : 1 formula left out"},
      {"clean.tex", "$a+b$", 10, nullptr},
  };
  for (const Case& c : cases) {
    const std::string path = write(c.name, c.text);
    watch.messages.clear();
    ASSERT_NO_FATAL_FAILURE(file_open(path, c.filter));
    EXPECT_NE(content_of(active_doc()).find("\\C("), std::string::npos) << c.name << ": " << content_of(active_doc());
    if (!c.said) {
      EXPECT_TRUE(watch.messages.empty()) << c.name << ": " << watch.messages.front().text;
      continue;
    }
    ASSERT_EQ(watch.messages.size(), 1u) << c.name;
    EXPECT_EQ(watch.messages[0].text, path + "\n\n" + c.said);
  }
}

// A page whose formulas each open in a document of their own, with room for
// fewer documents than it holds: the documents kept open at once lowered
// here to two more than the one open, or the elements they may hold to
// what two formulas more make. The first open, and the message counts the
// others and names the bound.
TEST_F(ReadWarnings, APageOfMoreFormulasThanDocumentsMayOpenCountsThoseLeftOut) {
  ASSERT_NO_FATAL_FAILURE(start());
  ImpExpOptionValues v = qv::impexp_options().GetOptionValues();
  v.MathMLImpAllMathtags = 1;
  qv::impexp_options().SetOptionValues(v);
  const size_t documents = theApp().doc_manager->AllDocuments().size();
  std::string page = "<html><body>";
  for (int i = 0; i < 4; ++i) page += "<p><math><mi>x</mi><mo>+</mo><mi>y</mi></math></p>";
  const std::string path = write("four.html", page + "</body></html>");
  const int64_t held = theApp().ElementsOpen();
  struct Case {
    const char* bound;
    std::function<void()> lower;
    std::string why;
  } cases[] = {
      {"documents", [&] { theApp().max_documents = documents + 2; },
       std::to_string(documents + 2) + " documents are open, as many as the program keeps open at once."},
      // Each formula's document: its box and three characters.
      {"elements", [&] { theApp().max_elements = held + 2 * 4 + 3; },
       "The open documents hold " + std::to_string(held + 2 * 4) + " elements, and the program keeps at most " +
           std::to_string(held + 2 * 4 + 3) +
           " open at once, as many as this machine's memory holds (the setting \"MaxOpenElements\" sets another "
           "number): the next formula would pass that."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bound);
    c.lower();
    watch.messages.clear();
    ASSERT_NO_FATAL_FAILURE(press_file_open(path, 9));
    ASSERT_TRUE(pump_until([&] { return !watch.messages.empty(); }));
    drain_events();
    ASSERT_EQ(watch.messages.size(), 1u) << watch.messages.back().text;
    EXPECT_EQ(watch.messages[0].text,
              path + "\n\nThe text holds 4 formulas; only the first 2 were read. : 2 formulas left out\n" + c.why);
    EXPECT_EQ(theApp().doc_manager->AllDocuments().size(), documents + 2);
    EXPECT_EQ(theApp().ElementsOpen(), held + 2 * 4);
    // Closed again for the next bound.
    for (CMyDocument* d : theApp().doc_manager->AllDocuments())
      if (d->core->path_name.rfind(dir(), 0) == 0) theApp().doc_manager->CloseDocument(d, true);
    drain_events();
    theApp().max_documents = kMaxOpenDocuments;
    theApp().max_elements = 0;
  }
}

// Files named together on the command line that each read with a warning,
// and one that does not open: one message names the file that failed with
// its reason and the first of the others with what their reading left out,
// and counts the rest; every file that reads has its tab.
TEST_F(ReadWarnings, FilesOpenedTogetherThatReadWithWarningsGiveOneMessage) {
  std::vector<std::string> paths;
  const std::string bad = write("bad.tex", "\\[\\frac{a}{\\]");
  paths.push_back(bad);
  for (int i = 10; i < 28; ++i) paths.push_back(write("w" + std::to_string(i) + ".tex", "$\\foo{a}+b_{" + std::to_string(i) + "}$"));
  ASSERT_TRUE(theApp().Start(paths));
  ASSERT_TRUE(window_painted());
  ASSERT_TRUE(pump_until([&] { return !watch.messages.empty(); }));
  drain_events();
  ASSERT_EQ(watch.messages.size(), 1u) << watch.messages.back().text;
  std::string expected = "This file could not be opened:\n\n" + bad +
                         ": Error while Importing LaTeX!!\nThe group opened by \"{\" at byte 10 is not closed before "
                         "the math ends from " + bad + ".\n\nWhat the reading of these files left out:\n";
  expected.replace(expected.find("!!\n"), 3, "!! ");
  // A dozen names in all: the failed one and eleven of the others.
  for (size_t i = 1; i <= 11; ++i) expected += "\n" + paths[i] + ": The Command was kept as its letters : \\foo";
  expected += "\n\nand 7 more.";
  EXPECT_EQ(watch.messages[0].text, expected);
  EXPECT_EQ(theApp().doc_manager->AllDocuments().size(), paths.size() - 1);
}

// A file that does not open, by File Open (twice) and from the recent-file
// list: when its message comes, the window is as it was (no tab for the file
// behind the message), and the documents made for it took no number from
// the new documents.
TEST_F(ReadWarnings, AFileThatDoesNotOpenShowsNoTabBehindItsMessageAndTakesNoNumber) {
  ASSERT_NO_FATAL_FAILURE(start());
  auto* tabs = dynamic_cast<wxAuiMDIClientWindow*>(GetMainFrame()->GetClientWindow());
  ASSERT_NE(tabs, nullptr);
  const size_t pages = tabs->GetPageCount();
  ASSERT_EQ(active_doc()->core->doc_title, "Equation-1");
  std::vector<size_t> pages_at_message;
  watch.on_message = [&] { pages_at_message.push_back(tabs->GetPageCount()); };
  const std::string cut = write("cut.qvf", "\\INFORMATION{\\VERSION(5,7,0)}\\SETTING{}\\CONTENT{\\B{\\C(a)");
  const auto said_once = [&] {
    ASSERT_TRUE(pump_until([&] { return !watch.messages.empty(); }));
    drain_events();
    ASSERT_EQ(watch.messages.size(), 1u);
    watch.messages.clear();
  };
  for (int i = 0; i < 2; ++i) {
    ASSERT_NO_FATAL_FAILURE(press_file_open(cut, 1));
    ASSERT_NO_FATAL_FAILURE(said_once());
  }
  theApp().AddRecentFile(cut);
  wxCommandEvent recent(wxEVT_MENU, qvapp::wx_id_of(qv::ID_FILE_MRU_FILE1));
  theApp().main_frame->GetEventHandler()->ProcessEvent(recent);
  ASSERT_NO_FATAL_FAILURE(said_once());
  EXPECT_EQ(pages_at_message, std::vector<size_t>(3, pages));
  EXPECT_EQ(tabs->GetPageCount(), pages);
  watch.on_message = nullptr;
  wxUIActionSimulator sim;
  aim_at_view(sim);
  sim.Char('n', wxMOD_CONTROL);
  ASSERT_TRUE(pump_until([&] { return tabs->GetPageCount() == pages + 1; }));
  EXPECT_EQ(active_doc()->core->doc_title, "Equation-2");
}

// A speech text whose table goes on past its size, chosen in File Open: one
// message with the table's counts and where, and no document of it. Its
// last cell held the words of the row past it as letters ("drow3column1t"),
// and text after its last cell before its "end table" was read as letters
// after the table ("cend").
TEST_F(ReadWarnings, FileOpenOfASpeechTableGoingPastItsSizeSaysTheCounts) {
  ASSERT_NO_FATAL_FAILURE(start());
  const struct {
    const char* file;
    const char* text;
    const char* said;
    const char* letters;  // what the text's words made as letters
  } cases[] = {
      {"table.mathtxt", "table 2 by 2 row 1 column 1 a column 2 b row 2 column 1 c column 2 d row 3 column 1 t\n",
       "The table has 2 rows and 2 columns, and its text goes on to row 3 (at byte 69)", "(drow"},
      {"past.mathtxt", "table 1 by 2 row 1 a, b, c end table\n",
       "The table has 1 row and 2 columns, and its text goes on past its last cell (at byte 25)", "(cend"},
  };
  for (const auto& c : cases) {
    const std::string path = write(c.file, c.text);
    watch.messages.clear();
    ASSERT_NO_FATAL_FAILURE(press_file_open(path, 12));  // Speech Text
    ASSERT_TRUE(pump_until([&] { return !watch.messages.empty(); })) << c.file;
    drain_events();
    ASSERT_EQ(watch.messages.size(), 1u) << watch.messages.back().text;
    EXPECT_EQ(watch.messages[0].text,
              std::string("Error while Importing Speech!!\n") + c.said + " from " + path + ".");
    for (CMyDocument* d : theApp().doc_manager->AllDocuments()) {
      EXPECT_NE(d->core->path_name, path);
      EXPECT_EQ(content_of(d).find(c.letters), std::string::npos) << content_of(d);
    }
  }
}

// An EPS picture whose comment lines hold MTEF that only the fallback
// converter reads, chosen in File Open: the character the converter left
// out is named with its position after the open, and its harpoon is not
// kept over an empty slot (the converter said nothing of it).
TEST_F(ReadWarnings, FileOpenOfAnMtefPictureSaysWhatItsConverterLeftOut) {
  ASSERT_NO_FATAL_FAILURE(start());
  const std::string header("\x05\x01\x00\x06\x09KEY\x00\x00\x01\x00", 12);
  // A limit template without its limits, which the main reader refuses.
  std::string limit("\x03\x00\x17\x00\x00", 5);
  for (char d : std::string("123")) limit += std::string("\x01\x00\x02\x00\x88", 5) + d + std::string("\x00\x00", 2);
  limit += '\0';
  // No character value, the symbol typeface's position 100 (which no table
  // has), a right harpoon above; then the variable f.
  const std::string unnamed("\x02\x25\x86\x64\x06\x00\x0e\x00\x02\x00\x83" "f\x00", 14);
  const std::string path =
      write("unnamed.eps", "%!PS-Adobe-3.0 EPSF-3.0\r%%BoundingBox: 0 0 40 20\r%" +
                               std::string(mtef_marks::kTextFormHeader) + "5!1!+-\r%" +
                               qvtest::mtef_alphabet_text(header + '\x01' + '\0' + limit + unnamed +
                                                          std::string("\x00\x00", 2)) +
                               "!\rnewpath\r");
  watch.messages.clear();
  ASSERT_NO_FATAL_FAILURE(file_open(path, 13));  // All Files
  const std::string content = content_of(active_doc());
  EXPECT_NE(content.find("(f)"), std::string::npos) << content;
  EXPECT_EQ(content.find("\\T(44)"), std::string::npos) << content;
  ASSERT_EQ(watch.messages.size(), 1u);
  EXPECT_EQ(watch.messages[0].text, path + "\n\nThe Equation was not converted : Symbol at font position 100");
}

// Another program's text, pasted with Ctrl+V: the message comes once the
// paste is in place (the equation holds it and the paste is a step to
// undo), once; a clean text says nothing.
TEST_F(ReadWarnings, APastedTextSaysWhatItsReaderLeftOutOnceThePasteIsIn) {
  if (std::system("command -v xclip > /dev/null 2>&1") != 0) {
    if (std::getenv("CI")) FAIL() << "xclip is missing";
    GTEST_SKIP() << "xclip is missing";
  }
  ASSERT_NO_FATAL_FAILURE(start());
  CMyDocument* doc = active_doc();
  std::string content_then;
  bool undo_then = false;
  watch.on_message = [&] {
    content_then = content_of(doc);
    undo_then = doc->core->action_mgr.can_undo();
  };
  wxUIActionSimulator sim;
  const std::string path = write("unknown.tex", "$\\foo{a}+b$");
  ASSERT_EQ(serve_clipboard("xclip -selection clipboard -i '" + path + "'"), 0);
  aim_at_view(sim);
  sim.Char('v', wxMOD_CONTROL);
  ASSERT_TRUE(pump_until([&] { return !watch.messages.empty() && !qvapp::text_paste_running(); }));
  drain_events();
  ASSERT_EQ(watch.messages.size(), 1u);
  EXPECT_EQ(watch.messages[0].text, "The Command was kept as its letters : \\foo");
  EXPECT_NE(content_then.find("\\C(b)"), std::string::npos) << content_then;
  EXPECT_TRUE(undo_then);

  // A clean text: the paste ends with nothing said.
  end_clipboard_servers();
  watch.messages.clear();
  const std::string clean = write("clean.tex", "$c+d$");
  ASSERT_EQ(serve_clipboard("xclip -selection clipboard -i '" + clean + "'"), 0);
  aim_at_view(sim);
  sim.Char('v', wxMOD_CONTROL);
  ASSERT_TRUE(pump_until([&] { return !qvapp::text_paste_running() && content_of(doc).find("\\C(d)") != std::string::npos; }))
      << content_of(doc);
  drain_events();
  EXPECT_TRUE(watch.messages.empty()) << watch.messages.front().text;
}

// A pasted formula whose math is opened and never closed is refused with
// its opening named, once, and nothing of it is typed: read again as a
// bare formula it drew the opening as characters.
TEST_F(ReadWarnings, APastedFormulaWhoseMathIsNeverClosedIsRefusedWithItsOpening) {
  if (std::system("command -v xclip > /dev/null 2>&1") != 0) {
    if (std::getenv("CI")) FAIL() << "xclip is missing";
    GTEST_SKIP() << "xclip is missing";
  }
  ASSERT_NO_FATAL_FAILURE(start());
  CMyDocument* doc = active_doc();
  const std::string before = content_of(doc);
  wxUIActionSimulator sim;
  const std::string path = write("open.tex", "\\[x+1");
  ASSERT_EQ(serve_clipboard("xclip -selection clipboard -i '" + path + "'"), 0);
  aim_at_view(sim);
  sim.Char('v', wxMOD_CONTROL);
  ASSERT_TRUE(pump_until([&] { return !watch.messages.empty() && !qvapp::text_paste_running(); }));
  drain_events();
  ASSERT_EQ(watch.messages.size(), 1u) << watch.messages.back().text;
  EXPECT_EQ(watch.messages[0].text,
            "Error while Importing LaTeX!!\nThe math opened by \"\\[\" at byte 0 is not closed by \"\\]\" from the "
            "pasted text.");
  EXPECT_EQ(content_of(doc), before);
}

}  // namespace
