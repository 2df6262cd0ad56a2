// Every format the program writes opens by the ways the desktop hands a
// file to the program: the command line, the recent-file list and a file
// dropped on the main window. Each reaches the document's open handler,
// which reads the file by its endings. Another program's equation object,
// on the clipboard or dragged from that program, is pasted.
#include "app_helpers.h"

#include "app/frames.h"
#include "app/ids.h"
#include "convert/mtef/mlmtefconvert.h"
#include "convert/mtef/mtefmarks.h"
#include "core/qvfwriter.h"
#include "document/doc.h"
#include "document/filetypes.h"
#include "export/eps.h"
#include "platform/impexp.h"
#include "tests/read_all.h"
#include "tests/test_paths.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

// Last: their macros would shadow names of the headers above.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace {

namespace fs = std::filesystem;
using namespace at;

const char* const kEquation =
    "\\INFORMATION{\\VERSION(5,7,0)}\\SETTING{}\\CONTENT{\\B{\\C(a)\\T(6){\\B{\\C(x)}\\B{\\C(y)}\\V(23)}}}";

// One file of each format, as the program writes it.
struct Written {
  std::string ending;
  int save_type;  // the writer; 0: EPS, or a copy of the file of `copy_of`
  const char* copy_of = nullptr;
  bool html_page = false;
};

const Written kFiles[] = {
    {"qvf", qv::kSaveNative},   {"wmf", qv::kSaveMetafile}, {"emf", 0, "wmf"},          {"eps", 0},
    {"pdf", qv::kSavePdf},      {"bmp", qv::kSaveBmp},      {"jpg", qv::kSaveJpeg},     {"gif", qv::kSaveGif},
    {"png", qv::kSavePng},      {"svg", qv::kSaveSvg},      {"mml", qv::kSaveMathml},   {"xml", qv::kSaveMathml},
    {"html", qv::kSaveMathml, nullptr, true},               {"tex", qv::kSaveAmsLatex}, {"txt", qv::kSaveAsciimath},
    {"amath", qv::kSaveAsciimath},                          {"mathtxt", qv::kSaveSpeech},
};

std::string content_of(CQuillvaneDoc& d) {
  mystring text;
  ceqn_export_mgr::write_document(&d, text);
  const std::string s = text.str();
  const size_t at = s.find("\\CONTENT");
  return at == std::string::npos ? s : s.substr(at);
}

class OpenRoutes : public Skeleton {
 protected:
  void SetUp() override {
    Skeleton::SetUp();
    ImpExpOptionValues saved = qv::impexp_options().GetOptionValues();
    CQuillvaneDoc doc;
    doc.OnNewDocument();
    ASSERT_TRUE(doc.LoadQvfStream(kEquation, std::strlen(kEquation)));
    written_ = content_of(doc);
    for (const Written& w : kFiles) {
      const std::string path = file(w.ending);
      ImpExpOptionValues v = saved;
      // The text formats carry the equation's own data.
      v.MathMLExpQVFAnno = v.LaTeXExpQVFAnno = 1;
      v.MathMLExpHTMLHeader = w.html_page ? 1 : 0;
      qv::impexp_options().SetOptionValues(v);
      if (w.copy_of) {
        fs::copy_file(file(w.copy_of), path, fs::copy_options::overwrite_existing);
      } else if (w.save_type) {
        ASSERT_TRUE(doc.SaveByType(w.save_type, path)) << w.ending;
      } else {
        std::string eps, body;
        ASSERT_TRUE(WriteEps(&doc, eps, body));
        std::ofstream(path, std::ios::binary) << eps;
      }
      // What the document's open handler reads from it.
      CQuillvaneDoc back;
      back.OnNewDocument();
      ASSERT_TRUE(back.OnOpenDocument(path)) << w.ending;
      expected_[path] = content_of(back);
    }
    qv::impexp_options().SetOptionValues(saved);
    // The formats that carry the equation give it back whole.
    for (const char* carried : {"qvf", "wmf", "emf", "eps", "pdf", "bmp", "jpg", "gif", "png", "svg", "mml", "xml",
                                "html", "tex"})
      EXPECT_EQ(expected_[file(carried)], written_) << carried;
    host.messages.clear();
  }

  std::string file(const std::string& ending) const { return dir() + "/eq." + ending; }

  // The active document holds the file, and what the open handler read.
  void expect_opened(const std::string& path) {
    ASSERT_TRUE(pump_until([&] { return active_doc() && active_doc()->core->path_name == path; })) << path;
    EXPECT_EQ(at::content_of(active_doc()), expected_[path]) << path;
    EXPECT_TRUE(host.messages.empty()) << path << ": " << host.messages.front().text;
    host.messages.clear();
  }

  std::string written_;
  std::map<std::string, std::string> expected_;
};

TEST_F(OpenRoutes, EveryFormatOpensFromTheCommandLine) {
  for (const Written& w : kFiles) {
    const std::string path = file(w.ending);
    ASSERT_TRUE(theApp().Start({path})) << path;
    ASSERT_NO_FATAL_FAILURE(expect_opened(path));
    EXPECT_EQ(theApp().doc_manager->AllDocuments().size(), 1u) << path;
    theApp().Shutdown();
    drain_events();
  }
}

TEST_F(OpenRoutes, EveryFormatOpensFromTheRecentFiles) {
  ASSERT_TRUE(theApp().Start({}));
  ASSERT_TRUE(window_painted());
  for (const Written& w : kFiles) {
    const std::string path = file(w.ending);
    theApp().AddRecentFile(path);
    // The first entry of the File menu's recent files, as a click sends it.
    wxCommandEvent click(wxEVT_MENU, qvapp::wx_id_of(qv::ID_FILE_MRU_FILE1));
    theApp().main_frame->GetEventHandler()->ProcessEvent(click);
    ASSERT_NO_FATAL_FAILURE(expect_opened(path));
    // The entry stays.
    ASSERT_FALSE(theApp().recent_files.files().empty());
    EXPECT_EQ(theApp().recent_files.files()[0], path);
  }
}

// A file of another version opens with what the program holds, and the
// window says what was left out, in a message of its own after the open.
TEST_F(OpenRoutes, PartsOfAnotherVersionAreNamedInTheWindow) {
  ASSERT_TRUE(theApp().Start({}));
  ASSERT_TRUE(window_painted());
  const std::string path = dir() + "/other-version.qvf";
  std::ofstream(path, std::ios::binary)
      << "\\INFORMATION{\\VERSION(5,7,0)}\\SETTING{}\\CONTENT{\\B{\\C(a)\\T(9999){\\B{\\C(x)}}\\C(b)}}";
  theApp().AddRecentFile(path);
  wxCommandEvent click(wxEVT_MENU, qvapp::wx_id_of(qv::ID_FILE_MRU_FILE1));
  theApp().main_frame->GetEventHandler()->ProcessEvent(click);
  ASSERT_TRUE(pump_until([&] { return active_doc() && active_doc()->core->path_name == path; }));
  EXPECT_NE(at::content_of(active_doc()).find("\\C(a)\\B{\\C(x)}\\C(b)"), std::string::npos)
      << at::content_of(active_doc());
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_NE(host.messages[0].text.find("template this version does not know (number 9999)"), std::string::npos)
      << host.messages[0].text;
  host.messages.clear();
}

// The pointer of the test display, moved and pressed through XTest on a
// connection of the test's own, as a hand on the mouse would: the program
// only sees what the X server makes of it.
class Pointer {
 public:
  Pointer() : d_(XOpenDisplay(nullptr)) {}
  ~Pointer() {
    if (!d_) return;
    // A test that fails halfway leaves no button down for the next one.
    if (down_) press(false);
    XCloseDisplay(d_);
  }
  Pointer(const Pointer&) = delete;
  Pointer& operator=(const Pointer&) = delete;

  bool usable() const { return d_ != nullptr; }
  wxPoint position() const {
    Window root, child;
    int x = 0, y = 0, wx = 0, wy = 0;
    unsigned mask = 0;
    XQueryPointer(d_, DefaultRootWindow(d_), &root, &child, &x, &y, &wx, &wy, &mask);
    return {x, y};
  }
  // Moves to `p` and waits until the server has the pointer there.
  bool move_to(wxPoint p) {
    XTestFakeMotionEvent(d_, -1, p.x, p.y, CurrentTime);
    XSync(d_, False);
    return pump_until([&] { return position() == p; });
  }
  // The left button, down or up; the server has it when this returns.
  void press(bool down) {
    XTestFakeButtonEvent(d_, Button1, down ? True : False, CurrentTime);
    XSync(d_, False);
    down_ = down;
  }

 private:
  Display* d_;
  bool down_ = false;
};

// The other program from which files are dragged (tests/app/
// file_drag_source.cpp), as from a file manager: the drag runs in its
// process, and it says on its output how the drag goes.
class DragSourceProgram {
 public:
  DragSourceProgram(const std::vector<std::string>& files, wxPoint at, const std::string& log) {
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) return;
    from_ = out[0];
    fcntl(from_, F_SETFL, O_NONBLOCK);
    std::vector<std::string> args{FILE_DRAG_SOURCE_BIN, std::to_string(at.x), std::to_string(at.y)};
    args.insert(args.end(), files.begin(), files.end());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // No screen reader bridge: the other program's accessibility is not
    // what the test is about, and the bridge only slows its start.
    std::vector<std::string> env_strings{"NO_AT_BRIDGE=1"};
    for (char** e = environ; *e; ++e) env_strings.emplace_back(*e);
    std::vector<char*> env;
    for (std::string& e : env_strings) env.push_back(e.data());
    env.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    pid_t pid = -1;
    if (posix_spawn(&pid, FILE_DRAG_SOURCE_BIN, &actions, nullptr, argv.data(), env.data()) == 0) pid_ = pid;
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
  }
  ~DragSourceProgram() {
    // Whatever became of the drag, the program ends with the test's use
    // of it.
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (from_ >= 0) close(from_);
  }
  DragSourceProgram(const DragSourceProgram&) = delete;
  DragSourceProgram& operator=(const DragSourceProgram&) = delete;

  // Waits for the program's next line that begins with `word`; the rest of
  // that line. None when the program ended or the patience ran out first.
  std::optional<std::string> wait_for(const std::string& word) {
    std::optional<std::string> rest;
    pump_until([&] {
      read_lines();
      for (; next_ < lines_.size() && !rest; ++next_) {
        const std::string& l = lines_[next_];
        if (l == word || l.rfind(word + " ", 0) == 0) rest = l.substr(std::min(word.size() + 1, l.size()));
      }
      return rest || ended_;
    });
    return rest;
  }
  // Waits until the window under the pointer has last answered the drag
  // with `action`.
  bool wait_for_action(const std::string& action) {
    pump_until([&] {
      read_lines();
      return action_ == action || ended_;
    });
    return action_ == action;
  }
  // Everything the program has said, for a failure's message.
  std::string said() const {
    std::string all;
    for (const std::string& l : lines_) all += "\"" + l + "\" ";
    return all;
  }

 private:
  void read_lines() {
    if (from_ < 0) {
      ended_ = true;
      return;
    }
    char buf[256];
    ssize_t n;
    while ((n = read(from_, buf, sizeof buf)) > 0) partial_.append(buf, size_t(n));
    if (n == 0) ended_ = true;  // the program has gone
    for (size_t eol; (eol = partial_.find('\n')) != std::string::npos; partial_.erase(0, eol + 1)) {
      lines_.push_back(partial_.substr(0, eol));
      if (lines_.back().rfind("action ", 0) == 0) action_ = lines_.back().substr(7);
    }
  }

  int pid_ = -1;
  int from_ = -1;
  std::string partial_;
  std::vector<std::string> lines_;
  size_t next_ = 0;
  std::string action_ = "none";
  bool ended_ = false;
};

// Where the other program's window stands: near the screen's bottom-right
// corner, away from the main window's targets.
wxPoint source_place() {
  const wxSize screen = wxGetDisplaySize();
  return {screen.x - 180, screen.y - 174};
}

// Drags `files` from another program and lets them go over the screen
// point `to`, as a user does: the button goes down on the other program's
// window, the pointer goes to `to`, and the button comes up there once the
// window under it has taken the drag. Each step waits until the one before
// has arrived. What the other program saw of the drag's end ("copy": the
// files were taken), or what went wrong. `log` takes the other program's
// errors.
std::string drop_files(const std::vector<std::string>& files, wxPoint to, const std::string& log) {
  Pointer pointer;
  if (!pointer.usable()) return "no display";
  DragSourceProgram source(files, source_place(), log);
  const std::optional<std::string> ready = source.wait_for("ready");
  wxPoint centre;
  if (!ready || std::sscanf(ready->c_str(), "%d %d", &centre.x, &centre.y) != 2)
    return "the other program showed no window: " + source.said();
  if (!pointer.move_to(centre)) return "the pointer did not reach the other program";
  pointer.press(true);
  if (!source.wait_for("dragging")) return "no drag began: " + source.said();
  if (!pointer.move_to(to)) return "the pointer did not reach the target";
  // The window under the pointer has answered the drag's position before
  // the button comes up: a drop before that would find no taker.
  const bool taken = source.wait_for_action("copy");
  pointer.press(false);
  const std::optional<std::string> done = source.wait_for("done");
  if (!taken) return "the target did not take the drag: " + source.said();
  return done ? *done : "the drag did not end: " + source.said();
}

TEST_F(OpenRoutes, EveryFormatOpensWhenDroppedOnTheMainWindow) {
  ASSERT_TRUE(theApp().Start({}));
  ASSERT_TRUE(window_painted());
  const std::string log = dir() + "/drag_source.log";
  // The status bar's first pane: the main window, outside the equation.
  const wxRect bar = theApp().main_frame->GetStatusBar()->GetScreenRect();
  const wxPoint target(bar.x + 20, bar.y + bar.height / 2);
  for (const Written& w : kFiles) {
    const std::string path = file(w.ending);
    ASSERT_EQ(drop_files({path}, target, log), "copy") << path;
    ASSERT_NO_FATAL_FAILURE(expect_opened(path));
  }
  // A file dropped on an equation is not pasted into it: it opens as it
  // does anywhere else on the window.
  CMyDocument* last = active_doc();
  const std::string shown = at::content_of(last);
  const std::string another = dir() + "/another.png";
  fs::copy_file(file("png"), another);
  expected_[another] = expected_[file("png")];
  const wxRect view = active_window()->GetScreenRect();
  ASSERT_EQ(drop_files({another}, view.GetPosition() + wxPoint(view.width / 2, view.height / 2), log), "copy");
  ASSERT_NO_FATAL_FAILURE(expect_opened(another));
  EXPECT_EQ(at::content_of(last), shown);
}

TEST_F(OpenRoutes, AFileNameOfAnyBytesOpensFromTheRecentFilesAndWhenDropped) {
  ASSERT_TRUE(theApp().Start({}));
  ASSERT_TRUE(window_painted());
  // Names that are not UTF-8, as files copied from an old disk may have.
  const std::string recent = dir() + "/recent\xff\xfe.qvf", dropped = dir() + "/dropped\xe9.qvf";
  for (const std::string& p : {recent, dropped}) {
    fs::copy_file(file("qvf"), p);
    expected_[p] = expected_[file("qvf")];
  }
  theApp().AddRecentFile(recent);
  // The File menu shows the name, what is not UTF-8 as U+FFFD.
  wxMenuItem* item = theApp().main_frame->GetMenuBar()->FindItem(qvapp::wx_id_of(qv::ID_FILE_MRU_FILE1));
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->GetItemLabelText(), wxString::FromUTF8("1 recent\xef\xbf\xbd\xef\xbf\xbd.qvf"));
  wxCommandEvent click(wxEVT_MENU, qvapp::wx_id_of(qv::ID_FILE_MRU_FILE1));
  theApp().main_frame->GetEventHandler()->ProcessEvent(click);
  ASSERT_NO_FATAL_FAILURE(expect_opened(recent));
  const std::string log = dir() + "/drag_source.log";
  const wxRect bar = theApp().main_frame->GetStatusBar()->GetScreenRect();
  const wxPoint target(bar.x + 20, bar.y + bar.height / 2);
  ASSERT_EQ(drop_files({dropped}, target, log), "copy");
  ASSERT_NO_FATAL_FAILURE(expect_opened(dropped));
  // Files that are not there, dropped together: one message, no document.
  const size_t documents = theApp().doc_manager->AllDocuments().size();
  ASSERT_EQ(drop_files({dir() + "/gone\xff" "1.qvf", dir() + "/gone\xff" "2.qvf"}, target, log), "copy");
  ASSERT_TRUE(pump_until([&] { return !host.messages.empty(); }));
  drain_events();
  EXPECT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(theApp().doc_manager->AllDocuments().size(), documents);
}

// Files dropped past the documents the program keeps open at once (lowered
// here to two more than the one open) are named in one message, after those
// that do not open, and left as they are.
TEST_F(OpenRoutes, FilesDroppedPastTheDocumentsKeptOpenAreNamedInOneMessage) {
  ASSERT_TRUE(theApp().Start({}));
  ASSERT_TRUE(window_painted());
  const size_t documents = theApp().doc_manager->AllDocuments().size();
  theApp().max_documents = documents + 2;
  std::vector<std::string> dropped;
  for (const char* name : {"a", "b", "c", "d"}) {
    dropped.push_back(dir() + "/dropped-" + name + ".qvf");
    fs::copy_file(file("qvf"), dropped.back());
  }
  const std::string gone = dir() + "/gone.qvf";
  dropped.insert(dropped.begin() + 1, gone);
  const wxRect bar = theApp().main_frame->GetStatusBar()->GetScreenRect();
  ASSERT_EQ(drop_files(dropped, wxPoint(bar.x + 20, bar.y + bar.height / 2), dir() + "/drag_source.log"), "copy");
  ASSERT_TRUE(pump_until([&] { return !host.messages.empty(); }));
  drain_events();
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].text, "This file could not be opened:\n\n" + gone +
                                       ": No such file or directory\n\nThese files were not opened: " +
                                       std::to_string(documents + 2) +
                                       " documents are open, as many as the program keeps open at once. Close some "
                                       "of them, then open these files again.\n\n" +
                                       dropped[3] + "\n" + dropped[4]);
  EXPECT_EQ(theApp().doc_manager->AllDocuments().size(), documents + 2);
  std::vector<std::string> open;
  for (CMyDocument* d : theApp().doc_manager->AllDocuments()) open.push_back(d->core->path_name);
  for (size_t i : {0, 2}) EXPECT_NE(std::find(open.begin(), open.end(), dropped[i]), open.end()) << dropped[i];
}

// A text file opens as one equation whether it is in UTF-8 (what editors
// on this system write), in UTF-8 after a byte-order mark, or in the code
// page (as the program writes it; MathML names the encoding in its XML
// declaration): through File Open of its type, dropped on the window, on
// the command line, and as qvtool reads it.
class TextEncodings : public Skeleton {
 protected:
  struct TextFile {
    std::string path;
    int filter;        // File Open's type
    const char* from;  // qvtool's
    int segment;       // of a TeX file: the one that holds the equation
    // The document that opens with the equation.
    std::string name() const { return TextBlockName(path, segment); }
  };

  // Each text type File Open offers, with "@" for the letter ae, in each
  // encoding.
  std::vector<TextFile> write_files() const {
    const struct {
      const char* name;
      const char* ending;
      int filter;
      const char* from;
      const char* text;
      int segment = 1;
    } kinds[] = {
        {"latex", "tex", 10, "latex", "\\text{@}+x"},
        {"amslatex", "tex", 10, "latex",
         "\\documentclass{article}\n\\usepackage{amsmath}\n\\begin{document}\n\\[\\text{@}+x\\]\n\\end{document}\n"},
        // The plain-TeX dialect: a "$$" segment its writer wrote is handed
        // to its reader (the first, without the writer's mark, is LaTeX).
        {"plaintex", "tex", 10, "latex", "$$a$$ and $$\\relax\\eqcenter{@\\cr x}$$", 2},
        {"mathml", "mml", 9, "mathml", "<math><mtext>@</mtext><mo>+</mo><mi>x</mi></math>"},
        {"asciimath", "amath", 11, "asciimath", "text(@)+x"},
        {"speech", "mathtxt", 12, "speech", "x plus @"},
    };
    std::vector<TextFile> files;
    for (const auto& k : kinds) {
      for (const char* encoding : {"utf8", "bom", "cp1252"}) {
        const bool cp1252 = encoding[0] == 'c';
        std::string text = k.text;
        text.replace(text.find('@'), 1, cp1252 ? "\xE6" : "\xC3\xA6");
        if (encoding[0] == 'b') text = "\xEF\xBB\xBF" + text;
        if (cp1252 && k.filter == 9) text = "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n" + text;
        const std::string path = dir() + "/" + k.name + "-" + encoding + "." + k.ending;
        qvtest::write_all(path, text);
        files.push_back({path, k.filter, k.from, k.segment});
      }
    }
    return files;
  }

  // The equation qvtool reads from each file.
  std::map<std::string, std::string> qvtool_reads(const std::vector<TextFile>& files) const {
    std::string list;
    for (const TextFile& f : files)
      list += std::string("convert --from ") + f.from + (f.segment > 1 ? " --segment 2 " : " ") + f.path + " " + f.path +
              ".qvf\n";
    qvtest::write_all(dir() + "/convert.list", list);
    const std::string cmd = std::string(QVTOOL_BIN) + " batch " + dir() + "/convert.list > " + dir() + "/statuses";
    std::map<std::string, std::string> read;
    if (std::system(cmd.c_str()) != 0) return read;
    for (const TextFile& f : files) {
      const std::string qvf = read_all(f.path + ".qvf");
      const size_t at = qvf.find("\\CONTENT");
      if (at != std::string::npos) read[f.path] = qvf.substr(at);
    }
    return read;
  }
};

TEST_F(TextEncodings, EveryEncodingOpensAsOneEquationByEveryRouteAsQvtoolReadsIt) {
  const std::vector<TextFile> files = write_files();
  const std::map<std::string, std::string> expected = qvtool_reads(files);
  ASSERT_EQ(expected.size(), files.size()) << read_all(dir() + "/statuses");
  // qvtool reads the letter (code 230 of the code page) from every
  // encoding.
  for (size_t i = 0; i < files.size(); i += 3) {
    EXPECT_NE(expected.at(files[i].path).find("(230)"), std::string::npos) << files[i].path << ": "
                                                                           << expected.at(files[i].path);
    for (size_t j = i + 1; j < i + 3; ++j)
      EXPECT_EQ(expected.at(files[j].path), expected.at(files[i].path)) << files[j].path;
  }

  ASSERT_TRUE(theApp().Start({}));
  ASSERT_TRUE(window_painted());
  // File Open (Ctrl+O, the dialog's choice given by the test).
  const TextFile* chosen = nullptr;
  theApp().open_dialog_override = [&](std::string& path, int& filter) {
    path = chosen->path;
    filter = chosen->filter;
    return true;
  };
  wxUIActionSimulator sim;
  for (const TextFile& f : files) {
    chosen = &f;
    aim_at_view(sim);
    sim.Char('o', wxMOD_CONTROL);
    CMyDocument* opened = nullptr;
    ASSERT_TRUE(pump_until([&] {
      for (CMyDocument* d : theApp().doc_manager->AllDocuments())
        if (d->core->path_name == f.name()) opened = d;
      return opened != nullptr;
    })) << f.name();
    EXPECT_EQ(at::content_of(opened), expected.at(f.path)) << f.path;
  }
  theApp().open_dialog_override = nullptr;
  EXPECT_TRUE(host.messages.empty()) << host.messages.front().text;

  // The same files, dropped on the main window together, open by their
  // endings.
  std::vector<std::string> dropped;
  std::map<std::string, std::string> dropped_expected;
  for (const TextFile& f : files) {
    const std::string copy = dir() + "/dropped-" + fs::path(f.path).filename().string();
    fs::copy_file(f.path, copy);
    dropped.push_back(copy);
    dropped_expected[TextBlockName(copy, f.segment)] = expected.at(f.path);
  }
  const wxRect bar = theApp().main_frame->GetStatusBar()->GetScreenRect();
  ASSERT_EQ(drop_files(dropped, wxPoint(bar.x + 20, bar.y + bar.height / 2), dir() + "/drag_source.log"), "copy");
  std::map<std::string, std::string> opened;
  ASSERT_TRUE(pump_until([&] {
    opened.clear();
    for (CMyDocument* d : theApp().doc_manager->AllDocuments())
      if (dropped_expected.count(d->core->path_name)) opened[d->core->path_name] = at::content_of(d);
    return opened.size() == dropped.size();
  })) << opened.size() << " of " << dropped.size() << " opened";
  for (const auto& [path, content] : opened) EXPECT_EQ(content, dropped_expected.at(path)) << path;
  EXPECT_TRUE(host.messages.empty()) << host.messages.front().text;
  theApp().Shutdown();
  drain_events();

  // On the command line.
  ASSERT_TRUE(theApp().Start({files[0].path}));
  ASSERT_TRUE(pump_until([&] { return active_doc() && active_doc()->core->path_name == files[0].path; }));
  EXPECT_EQ(at::content_of(active_doc()), expected.at(files[0].path));
}

// Another program's equation objects, as that program offers them by
// format name: the object descriptor (its type name after the 52-byte
// fixed part) and the object's native data.
class ForeignObjects : public Skeleton {
 protected:
  std::string write(const std::string& name, const std::string& bytes) const {
    const std::string path = dir() + "/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  std::string descriptor(const std::u16string& type_name) const {
    std::string d(52, '\0');
    for (char16_t c : type_name) d += {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
    d.resize(120, '\0');
    return d;
  }
};

TEST_F(ForeignObjects, PastedAndDroppedObjectsBecomeTheirEquations) {
  ASSERT_TRUE(theApp().Start({}));
  ASSERT_TRUE(window_painted());
  const std::string log = dir() + "/object_source.log";
  wxUIActionSimulator sim;

  // An MTEF equation object on the clipboard, its data offered as "Embed
  // Source" only; Ctrl+V.
  const std::string mtef = read_all(std::string(QV_TEST_DATA) + "/convert/mtef/bench_200.mtef");
  std::string converted;
  CMlImportOptions options;
  ASSERT_TRUE(ConvertMtefToQvf(mtef.data(), static_cast<int>(mtef.size()), &converted, &options));
  CQuillvaneDoc pasted;
  pasted.OnNewDocument();
  pasted.paste_modes.drop_qvf = &converted;
  ASSERT_TRUE(pasted.paste());
  pasted.paste_modes = {};
  {
    const std::string object_data = std::string(40, '\xAA') + mtef;
    DragSourceProgram holder({"--clipboard",
                              "Object Descriptor=" + write("mtef.desc", descriptor(std::u16string(mtef_marks::kOleTypeName))),
                              "Embed Source=" + write("mtef.data", object_data)},
                             source_place(), log);
    ASSERT_TRUE(holder.wait_for("ready")) << holder.said();
    aim_at_view(sim);
    sim.Char('v', wxMOD_CONTROL);
    EXPECT_TRUE(pump_until([&] { return at::content_of(active_doc()) == content_of(pasted); }))
        << at::content_of(active_doc());
  }

  // Our own equation object dragged from the other program onto a new
  // equation: the header of the embedding, then the QVF text.
  ASSERT_TRUE(theApp().run(qv::ID_FILE_NEW));
  ASSERT_TRUE(pump_until([] { return active_doc() && at::content_of(active_doc()).find("\\C(") == std::string::npos; }));
  CQuillvaneDoc own;
  own.OnNewDocument();
  ASSERT_TRUE(own.LoadQvfStream(kEquation, std::strlen(kEquation)));
  std::string embedded(28, '\0');
  embedded += kEquation;
  const std::vector<std::string> offer = {"--offer",
                                          "Object Descriptor=" + write("own.desc", descriptor(u"Quillvane Equation")),
                                          "Embedded Object=" + write("own.data", embedded),
                                          "Embed Source=" + write("own.source", embedded)};
  const wxRect view = active_window()->GetScreenRect();
  ASSERT_EQ(drop_files(offer, view.GetPosition() + wxPoint(view.width / 2, view.height / 2), log), "copy");
  EXPECT_TRUE(pump_until([&] { return at::content_of(active_doc()) == content_of(own); }))
      << at::content_of(active_doc());
}

// Text another program drops, leaves on the clipboard beside a picture
// (which the window pastes at once) or alone, keeps the characters the code page
// lacks: the readers are given the text as it came, not its code page's
// form, in which they were all "?".
TEST_F(ForeignObjects, DroppedAndPastedTextKeepsTheCharactersTheCodePageLacks) {
  ASSERT_TRUE(theApp().Start({}));
  ASSERT_TRUE(window_painted());
  const std::string log = dir() + "/text_source.log";
  // LaTeX with a sign the symbol table has and a letter it has not; MathML
  // with the letter written as itself.
  const std::string latex = "\\frac{a}{b}\xE2\x89\xA4\xD0\xB6";
  const std::string mathml = "<math><mi>\xD0\xB6</mi><mo>=</mo><mn>2</mn></math>";
  auto holds_both = [](const std::string& content) {
    return content.find("(1078)") != std::string::npos && content.find("\\C(?)") == std::string::npos;
  };
  wxUIActionSimulator sim;
  for (const std::string& text : {latex, mathml}) {
    SCOPED_TRACE(text);
    ASSERT_TRUE(theApp().run(qv::ID_FILE_NEW));
    ASSERT_TRUE(pump_until([] { return active_doc() && at::content_of(active_doc()).find("\\C(") == std::string::npos; }));
    const wxRect view = active_window()->GetScreenRect();
    ASSERT_EQ(drop_files({"--offer", "text=" + write("dropped.txt", text)},
                         view.GetPosition() + wxPoint(view.width / 2, view.height / 2), log),
              "copy");
    EXPECT_TRUE(pump_until([&] { return holds_both(at::content_of(active_doc())); })) << at::content_of(active_doc());

    // A picture that carries no equation, and the text.
    ASSERT_TRUE(theApp().run(qv::ID_FILE_NEW));
    ASSERT_TRUE(pump_until([] { return active_doc() && at::content_of(active_doc()).find("\\C(") == std::string::npos; }));
    DragSourceProgram holder({"--clipboard", "text=" + write("held.txt", text),
                              "image/png=" + write("held.png", std::string("\x89PNG\r\n\x1A\n", 8) + std::string(64, 'x'))},
                             source_place(), log);
    ASSERT_TRUE(holder.wait_for("ready")) << holder.said();
    aim_at_view(sim);
    sim.Char('v', wxMOD_CONTROL);
    EXPECT_TRUE(pump_until([&] { return holds_both(at::content_of(active_doc())); })) << at::content_of(active_doc());

    // The text alone, which is read away from the window's event loop.
    ASSERT_TRUE(theApp().run(qv::ID_FILE_NEW));
    ASSERT_TRUE(pump_until([] { return active_doc() && at::content_of(active_doc()).find("\\C(") == std::string::npos; }));
    DragSourceProgram text_only({"--clipboard", "text=" + write("alone.txt", text)}, source_place(), log);
    ASSERT_TRUE(text_only.wait_for("ready")) << text_only.said();
    aim_at_view(sim);
    sim.Char('v', wxMOD_CONTROL);
    EXPECT_TRUE(pump_until([&] { return holds_both(at::content_of(active_doc())); })) << at::content_of(active_doc());
  }
  EXPECT_TRUE(host.messages.empty()) << host.messages.front().text;
}

}  // namespace
