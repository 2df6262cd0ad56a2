// The clipboard between the running program and other X clients under the
// X virtual frame buffer: what Ctrl+C offers (listed and read back by
// xclip), the PNG that carries the equation, and pastes of the program's
// own data and of text that another client holds.
#include "app_helpers.h"

#include "app/frames.h"
#include "app/ids.h"
#include "app/textpaste.h"
#include "app/wxclipboard.h"
#include "core/qvfwriter.h"
#include "document/commands.h"
#include "document/doc.h"
#include "platform/impexp.h"

#include <gtest/gtest.h>
#include <wx/evtloop.h>
#include <wx/image.h>
#include <wx/menu.h>
#include <wx/statusbr.h>
#include <wx/timer.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace at;

bool have_xclip() { return std::system("command -v xclip > /dev/null 2>&1") == 0; }

// Runs a shell command in the background while the program keeps serving
// the clipboard; its standard output, or false when it did not end in time.
bool run_beside(const std::string& command, const std::string& out, std::string& result) {
  const std::string rc = out + ".rc";
  fs::remove(rc);
  const std::string line = "(" + command + " > '" + out + "' 2>/dev/null; echo $? > '" + rc + ".tmp'; mv '" + rc +
                           ".tmp' '" + rc + "') &";
  if (std::system(line.c_str()) != 0) return false;
  if (!pump_until([&] { return fs::exists(rc); })) return false;
  result = read_all(out);
  return read_all(rc).rfind("0", 0) == 0;
}

// The clipboard's other clients are xclip, which CI installs.
class Clipboard : public Skeleton {
 protected:
  void SetUp() override {
    Skeleton::SetUp();
    if (have_xclip()) return;
    if (std::getenv("CI")) FAIL() << "xclip is missing";
    GTEST_SKIP() << "xclip is missing";
  }

  // What another client reads from the clipboard as `target`, through the
  // file `name` of the test's folder; false when it failed or did not end
  // in time.
  bool read_as(const std::string& target, const std::string& name, std::string& out) {
    return run_beside("xclip -selection clipboard -t '" + target + "' -o", dir() + "/" + name, out);
  }

  // Ctrl+A and Ctrl+C in the equation; the clipboard's targets as another
  // client reads them once they hold `target` (the program has then made
  // the copy), or as last read when the patience ran out.
  std::string copy_all(wxUIActionSimulator& sim, const std::string& target) {
    aim_at_view(sim);
    sim.Char('a', wxMOD_CONTROL);
    sim.Char('c', wxMOD_CONTROL);
    std::string targets;
    pump_until([&] { return read_as("TARGETS", "targets", targets) && targets.find(target) != std::string::npos; });
    return targets;
  }

  // Another client takes the clipboard: `command` leaves xclip serving
  // what it was given. The program hears that it no longer holds it.
  static ::testing::AssertionResult other_client_holds(const std::string& command) {
    const int status = serve_clipboard(command);
    if (status != 0) return ::testing::AssertionFailure() << command << " exited with " << status;
    return ::testing::AssertionSuccess();
  }
};

std::string tree_of(const CQuillvaneDoc& d) {
  mystring out;
  ceqn_export_mgr::write_node(const_cast<CQuillvaneDoc*>(&d), out, d.root, nullptr);
  return out.str();
}

TEST_F(Clipboard, CopiesToOtherClientsAndPastesWhatTheyHold) {
  const std::string file = dir() + "/fraction.qvf";
  {
    CQuillvaneDoc d;
    const std::string bare =
        "\\INFORMATION{\\VERSION(5,7,0)}\\SETTING{}\\CONTENT{\\B{\\C(a)\\T(6){\\B{\\C(x)}\\B{\\C(y)}\\V(23)}}}";
    ASSERT_TRUE(d.LoadQvfStream(bare.data(), bare.size()));
    mystring text;
    ceqn_export_mgr::write_document(&d, text);
    std::ofstream(file, std::ios::binary) << text.str();
  }
  ASSERT_TRUE(theApp().Start({file}));
  ASSERT_TRUE(pump_until([] { return active_window() && active_window()->paint_count > 0; }));
  CQuillvaneDoc* core = active_doc()->core.get();
  const std::string equation = tree_of(*core);

  wxUIActionSimulator sim;
  // The program answers for the clipboard with its own kind of data.
  const std::string targets = copy_all(sim, "VI_VIDAZIDID");
  ASSERT_TRUE(core->block_mode);
  mystring selection;
  ASSERT_TRUE(ceqn_export_mgr::write_selection(core, selection));
  for (const char* t : {"VI_VIDAZIDID", "PNG", "image/png", "image/bmp", "image/x-emf"})
    EXPECT_NE(targets.find(t), std::string::npos) << t << " in " << targets;

  std::string native;
  ASSERT_TRUE(read_as("VI_VIDAZIDID", "native", native));
  EXPECT_EQ(native, selection.str() + std::string(1, '\0'));

  std::string png;
  ASSERT_TRUE(read_as("image/png", "copied.png", png));
  const std::string png_file = dir() + "/copied.png";
  if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
  wxImage image;
  EXPECT_TRUE(image.LoadFile(wxString::FromUTF8(png_file), wxBITMAP_TYPE_PNG));
  EXPECT_GT(image.GetWidth(), 10);
  const std::string opened = dir() + "/from-png.qvf";
  const std::string open_cmd = std::string(QVTOOL_BIN) + " open " + png_file + " " + opened + " > /dev/null 2>&1";
  ASSERT_EQ(std::system(open_cmd.c_str()), 0);
  EXPECT_NE(read_all(opened).find("\\T(6)"), std::string::npos);

  // Another client holds the program's own data: the paste gives the same
  // equation after what is there.
  std::ofstream(dir() + "/native.bin", std::ios::binary) << native;
  ASSERT_TRUE(other_client_holds("xclip -selection clipboard -t VI_VIDAZIDID -i '" + dir() + "/native.bin'"));
  sim.Char(WXK_END, wxMOD_CONTROL);
  sim.Char('v', wxMOD_CONTROL);
  ASSERT_TRUE(pump_until([&] { return tree_of(*core).size() > equation.size(); }));
  const std::string twice = tree_of(*core);
  EXPECT_EQ(std::count(twice.begin(), twice.end(), 'T'), 2) << twice;

  // Text from another client is read or typed at the caret.
  ASSERT_TRUE(other_client_holds("printf 'www.example.org' | xclip -selection clipboard -i"));
  sim.Char('v', wxMOD_CONTROL);
  ASSERT_TRUE(pump_until([&] { return tree_of(*core).find("(org)") != std::string::npos ||
                                      tree_of(*core).find("org") != std::string::npos; }));
  drain_events();
  screenshot("clipboard-pasted");
}

// With a text form on, Ctrl+C offers the text under every target that
// other programs ask for, each giving the same text.
TEST_F(Clipboard, CopiedTextServesEveryTextTarget) {
  const std::string file = dir() + "/fraction.qvf";
  std::ofstream(file, std::ios::binary)
      << "\\INFORMATION{\\VERSION(5,7,0)}\\SETTING{}\\CONTENT{\\B{\\C(a)\\T(6){\\B{\\C(x)}\\B{\\C(y)}\\V(23)}}}";
  ASSERT_TRUE(theApp().Start({file}));
  ASSERT_TRUE(window_painted());
  // The LaTeX form, as the Import/Export Options sheet sets it.
  constexpr int kTextFormLatex = 3;
  ImpExpOptionValues options = qv::impexp_options().GetOptionValues();
  options.ClipboardText = 1;
  options.ClipboardTextIdx = kTextFormLatex;
  qv::impexp_options().SetOptionValues(options);

  wxUIActionSimulator sim;
  // The program answers for the clipboard with its text.
  const std::string targets = copy_all(sim, "UTF8_STRING\n");
  std::string first;
  for (const char* t : {"UTF8_STRING", "STRING", "text/plain;charset=utf-8", "text/plain"}) {
    SCOPED_TRACE(t);
    EXPECT_NE(targets.find(std::string(t) + "\n"), std::string::npos) << targets;
    std::string text;
    ASSERT_TRUE(read_as(t, "text", text));
    EXPECT_NE(text.find("\\frac"), std::string::npos) << text;
    if (first.empty()) first = text;
    EXPECT_EQ(text, first);
  }
}

// Copy with MathML as the clipboard's text gives other programs each accent
// as the character they draw as that accent: the caron for the check (it
// was the check mark), the grave (the reversed prime), the ring above (the
// degree sign), and for the wide hat the circumflex made to stretch (it was
// the logical and, spaced as an operator).
TEST_F(Clipboard, CopiedMathMLHasTheAccentCharactersOtherProgramsDraw) {
  const std::string file = dir() + "/accents.qvf";
  std::ofstream(file, std::ios::binary) << "\\INFORMATION{\\VERSION(5,7,0)}\\SETTING{}\\CONTENT{\\B{\\A(2,11){\\C(x)}"
                                           "\\A(2,16){\\C(y)}\\A(2,20){\\C(z)}\\T(53){\\B{\\C(ab)}\\VS(523)}}}";
  ASSERT_TRUE(theApp().Start({file}));
  ASSERT_TRUE(window_painted());
  // The MathML form, as the Import/Export Options sheet sets it, with
  // characters written as numbers.
  constexpr int kTextFormMathML = 1;
  ImpExpOptionValues options = qv::impexp_options().GetOptionValues();
  options.ClipboardText = 1;
  options.ClipboardTextIdx = kTextFormMathML;
  options.MathMLExpEntity = 0;
  qv::impexp_options().SetOptionValues(options);

  wxUIActionSimulator sim;
  copy_all(sim, "UTF8_STRING\n");
  std::string text;
  ASSERT_TRUE(read_as("UTF8_STRING", "text", text));
  for (const char* accent : {"<mo accent=\"true\">&#x2c7;</mo>", "<mo accent=\"true\">&#x60;</mo>",
                             "<mo accent=\"true\">&#x2da;</mo>", "<mo accent=\"true\" stretchy=\"true\">&#x5e;</mo>"})
    EXPECT_NE(text.find(accent), std::string::npos) << accent << " in " << text;
  for (const char* old : {"&#x2713;", "&#x2035;", "&#xb0;", "&#x2227;", "thickmathspace"})
    EXPECT_EQ(text.find(old), std::string::npos) << old << " in " << text;
}

// Copy As AsciiMath and Copy As Speech Text, chosen from the Edit menu,
// give other programs every character as it is: a letter of the code page,
// a Cyrillic letter, a symbol and a character beyond U+FFFF, in UTF-8.
TEST_F(Clipboard, CopyAsTextGivesOtherProgramsEveryCharacterAsItIs) {
  const std::string file = dir() + "/letters.qvf";
  std::ofstream(file, std::ios::binary)
      << "\\INFORMATION{\\VERSION(5,7,0)}\\SETTING{}\\CONTENT{\\B{\\C(\xE9)\\S(23)\\u(1078)\\u(128512)}}";
  ASSERT_TRUE(theApp().Start({file}));
  ASSERT_TRUE(window_painted());
  wxUIActionSimulator sim;
  aim_at_view(sim);
  sim.Char('a', wxMOD_CONTROL);
  ASSERT_TRUE(pump_until([] { return active_doc()->core->block_mode; }));
  struct Case {
    int command;
    std::vector<std::string> kept;  // in UTF-8
  };
  const std::string e_acute = "\xC3\xA9", zhe = "\xD0\xB6", emoji = "\xF0\x9F\x98\x80";
  const std::vector<Case> cases = {{qv::ID_COPY_AS_ASCIIMATH, {e_acute, "\xE2\x9F\xB8", zhe, emoji}},
                                   {qv::ID_COPY_AS_SPEECH, {e_acute, zhe, emoji}}};
  std::string before;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    // The item as the toolkit sends it when it is clicked.
    wxMenu* owner = nullptr;
    const int id = qvapp::wx_id_of(c.command);
    ASSERT_NE(GetMainFrame()->GetMenuBar()->FindItem(id, &owner), nullptr);
    ASSERT_TRUE(owner->SendEvent(id));
    std::string text;
    // The copy is made once another program reads a new text.
    pump_until([&] { return read_as("UTF8_STRING", "text", text) && !text.empty() && text != before; });
    for (const std::string& k : c.kept) EXPECT_NE(text.find(k), std::string::npos) << k << " in " << text;
    before = text;
    drain_events();
  }
}

// Plain words from another program, as the user guide tells: Paste reads
// them as a formula (AsciiMath: a lone "o" an omicron, "or" the word, the
// blank gone), Paste as Text types them in, the blank as a space.
TEST_F(Clipboard, PastedWordsAreReadAsAFormulaUnlessPastedAsText) {
  ASSERT_TRUE(theApp().Start({}));
  ASSERT_TRUE(window_painted());
  CQuillvaneDoc* core = active_doc()->core.get();
  ASSERT_TRUE(other_client_holds("printf 'hello world' | xclip -selection clipboard -i"));
  wxUIActionSimulator sim;
  aim_at_view(sim);
  sim.Char('v', wxMOD_CONTROL);
  ASSERT_TRUE(pump_until([&] { return tree_of(*core).find("(ld)") != std::string::npos; })) << tree_of(*core);
  constexpr char kOmicron[] = "\\S(348)";
  const std::string read = tree_of(*core);
  EXPECT_NE(read.find(std::string("\\C(hell)") + kOmicron + "\\C(w)"), std::string::npos) << read;
  EXPECT_NE(read.find("(or)\\C(ld)"), std::string::npos) << read;

  sim.Char('a', wxMOD_CONTROL);
  sim.Char(WXK_DELETE);
  sim.Char('v', wxMOD_CONTROL | wxMOD_SHIFT);
  ASSERT_TRUE(pump_until([&] { return tree_of(*core).find("world") != std::string::npos; })) << tree_of(*core);
  const std::string typed = tree_of(*core);
  EXPECT_EQ(typed.find(kOmicron), std::string::npos) << typed;
  EXPECT_NE(typed.find("hello"), std::string::npos) << typed;
}

// Ctrl+C of a row of 3,000 terms, too wide for a picture: other programs
// get the equation, and the user is told which pictures could not be made
// (not that nothing was copied).
TEST_F(Clipboard, AnEquationTooLargeForAPictureIsCopiedWithoutIt) {
  std::string terms;
  for (int i = 0; i < 3000; ++i) terms += i ? "+a" : "a";
  const std::string file = dir() + "/long-row.qvf";
  std::ofstream(file, std::ios::binary) << "\\INFORMATION{\\VERSION(5,7,0)}\\SETTING{}\\CONTENT{\\B{\\C(" << terms
                                        << ")}}";
  ASSERT_TRUE(theApp().Start({file}));
  ASSERT_TRUE(window_painted());
  CQuillvaneDoc* core = active_doc()->core.get();
  wxUIActionSimulator sim;
  const std::string targets = copy_all(sim, "VI_VIDAZIDID");
  ASSERT_NE(targets.find("VI_VIDAZIDID"), std::string::npos) << "nothing was copied: " << targets;
  for (const char* t : {"PNG", "image/png", "image/bmp", "image/x-emf"})
    EXPECT_EQ(targets.find(t), std::string::npos) << t << " in " << targets;
  mystring selection;
  ASSERT_TRUE(ceqn_export_mgr::write_selection(core, selection));
  std::string native;
  ASSERT_TRUE(read_as("VI_VIDAZIDID", "native", native));
  EXPECT_EQ(native, selection.str() + std::string(1, '\0'));
  ASSERT_TRUE(pump_until([&] { return !host.messages.empty(); }));
  drain_events();
  ASSERT_EQ(host.messages.size(), 1u);
  // With the size the picture would have had.
  const std::string head = "The equation was copied without the metafile, the bitmap and the PNG picture.\n"
                           "The picture would be too large: ";
  const std::string& said = host.messages[0].text;
  long long width = 0;
  EXPECT_EQ(said.rfind(head, 0), 0u) << said;
  EXPECT_EQ(std::sscanf(said.c_str() + std::min(head.size(), said.size()), "%lld x", &width), 1) << said;
  EXPECT_GT(width, 20000) << said;
}

// The characters of an equation's runs of characters, in order.
std::string characters_of(const std::string& tree) {
  std::string out;
  for (size_t at = tree.find("\\C("); at != std::string::npos; at = tree.find("\\C(", at)) {
    const size_t end = tree.find(')', at + 3);
    if (end == std::string::npos) break;
    out += tree.substr(at + 3, end - at - 3);
    at = end;
  }
  return out;
}

// A text another program holds with a NUL inside pastes whole: the NUL
// parts it, and what comes after it is not lost.
TEST_F(Clipboard, ATextWithANulInsidePastesWhole) {
  ASSERT_TRUE(theApp().Start({}));
  ASSERT_TRUE(window_painted());
  CQuillvaneDoc* core = active_doc()->core.get();
  ASSERT_TRUE(other_client_holds("printf 'p+q\\000r+s' | xclip -selection clipboard -i"));
  wxUIActionSimulator sim;
  aim_at_view(sim);
  sim.Char('v', wxMOD_CONTROL);
  EXPECT_TRUE(pump_until([&] { return characters_of(tree_of(*core)).find('p') != std::string::npos; }))
      << tree_of(*core);
  drain_events();
  EXPECT_EQ(characters_of(tree_of(*core)), "pqrs") << tree_of(*core);
  EXPECT_TRUE(host.messages.empty()) << host.messages.front().text;
}

// Another client that takes the clipboard and then answers no question
// until it is let go, as a program does that has stopped, or that is in
// the middle of a transfer to a reader that went away. Its own connection,
// served on a thread of its own.
class SilentOwner {
 public:
  SilentOwner() {
    display_ = XOpenDisplay(nullptr);
    if (!display_) return;
    window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
    clipboard_ = XInternAtom(display_, "CLIPBOARD", False);
    XSetSelectionOwner(display_, clipboard_, window_, CurrentTime);
    XSync(display_, False);
    owns_ = XGetSelectionOwner(display_, clipboard_) == window_;
    thread_ = std::thread([this] { serve(); });
  }
  ~SilentOwner() {
    if (!display_) return;
    done_ = true;
    thread_.join();
    XDestroyWindow(display_, window_);
    XCloseDisplay(display_);
  }
  SilentOwner(const SilentOwner&) = delete;
  SilentOwner& operator=(const SilentOwner&) = delete;

  bool ok() const { return owns_; }
  // From now on it answers, the questions held back first.
  void answer() { answering_ = true; }
  int asked() const { return asked_; }

 private:
  void serve() {
    std::vector<XSelectionRequestEvent> held;
    while (!done_) {
      pollfd p{ConnectionNumber(display_), POLLIN, 0};
      poll(&p, 1, 5);
      while (XPending(display_)) {
        XEvent e;
        XNextEvent(display_, &e);
        if (e.type != SelectionRequest) continue;
        ++asked_;
        held.push_back(e.xselectionrequest);
      }
      if (!answering_) continue;
      for (const XSelectionRequestEvent& r : held) reply(r);
      held.clear();
      XFlush(display_);
    }
  }
  void reply(const XSelectionRequestEvent& r) {
    const Atom targets = XInternAtom(display_, "TARGETS", False);
    const Atom utf8 = XInternAtom(display_, "UTF8_STRING", False);
    XSelectionEvent n{};
    n.type = SelectionNotify;
    n.requestor = r.requestor;
    n.selection = r.selection;
    n.target = r.target;
    n.time = r.time;
    n.property = r.property ? r.property : r.target;
    if (r.target == targets) {
      const Atom offered[] = {targets, utf8};
      XChangeProperty(display_, r.requestor, n.property, XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(offered), 2);
    } else if (r.target == utf8) {
      static const char kText[] = "silent";
      XChangeProperty(display_, r.requestor, n.property, utf8, 8, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(kText), sizeof kText - 1);
    } else {
      n.property = None;
    }
    XSendEvent(display_, r.requestor, False, 0, reinterpret_cast<XEvent*>(&n));
  }

  Display* display_ = nullptr;
  Window window_ = 0;
  Atom clipboard_ = 0;
  bool owns_ = false;
  std::thread thread_;
  std::atomic<bool> done_{false}, answering_{false};
  std::atomic<int> asked_{0};
};

// Whether the Edit menu shows Paste, once opened as the toolkit opens it.
bool paste_shown() {
  CMainFrame* f = GetMainFrame();
  wxMenu* menu = nullptr;
  wxMenuItem* paste = f->GetMenuBar()->FindItem(qvapp::wx_id_of(qv::ID_EDIT_PASTE), &menu);
  if (!paste || !menu) return false;
  wxMenuEvent open(wxEVT_MENU_OPEN, 0, menu);
  open.SetEventObject(menu);
  f->HandleWindowEvent(open);
  return paste->IsEnabled();
}

// A clipboard owner that does not answer holds neither the menus nor the
// window: the Edit menu opens at once, without asking the owner again
// while its answer is under way; once the owner answers, the program has
// learnt what it offers, and Paste as Text pastes it. Whether the program
// waits for the owner is seen from inside such a wait (the toolkit runs
// a nested event loop while it waits for an answer), and only there is
// the owner let go: a program that waits would otherwise wait for good.
TEST_F(Clipboard, AnOwnerThatDoesNotAnswerHoldsNoMenu) {
  ASSERT_TRUE(theApp().Start({}));
  ASSERT_TRUE(window_painted());
  SilentOwner owner;
  ASSERT_TRUE(owner.ok());
  drain_events();
  bool waited = false;
  wxTimer watch;
  watch.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    if (wxEventLoopBase* loop = wxEventLoopBase::GetActive(); loop && loop->IsYielding()) {
      waited = true;
      owner.answer();
    }
  });
  watch.Start(5);
  paste_shown();
  watch.Stop();
  EXPECT_FALSE(waited) << "the Edit menu waited for the clipboard's owner";
  EXPECT_LE(owner.asked(), 1) << "the clipboard's owner was asked more than once what it offers";

  owner.answer();
  CQuillvaneDoc* core = active_doc()->core.get();
  wxUIActionSimulator sim;
  aim_at_view(sim);
  sim.Char('v', wxMOD_CONTROL | wxMOD_SHIFT);
  EXPECT_TRUE(pump_until([&] { return tree_of(*core).find("silent") != std::string::npos; })) << tree_of(*core);
}

}  // namespace

namespace {

std::string status_text() {
  wxStatusBar* bar = GetMainFrame()->GetStatusBar();
  return bar ? bar->GetStatusText(0).utf8_string() : "";
}

// Starts the window and a clipboard owner that holds back its answers, and
// waits until the program has heard of the change of hands and asked the
// owner: the owner, or none (with the failure added).
std::unique_ptr<SilentOwner> start_beside_a_silent_owner() {
  if (!theApp().Start({}) || !window_painted()) {
    ADD_FAILURE() << "the window did not start";
    return nullptr;
  }
  auto owner = std::make_unique<SilentOwner>();
  auto& wx = dynamic_cast<qvapp::WxClipboard&>(qv::clipboard());
  if (!owner->ok() || !pump_until([&] { return wx.answer_pending(); })) {
    ADD_FAILURE() << "the owner did not take the clipboard, or the program did not ask it";
    return nullptr;
  }
  return owner;
}

// Ctrl+V while the clipboard's owner has not said what it offers waits for
// its answer without holding the window: no wait that holds the user's
// input runs (seen from inside it, as above), the status bar says what the
// paste waits for, typed keys go in, and Escape stops it. A paste that
// waits until the owner answers pastes what it then offers.
TEST_F(Clipboard, APasteWaitsForASilentOwnerWithoutHoldingTheWindow) {
  const std::unique_ptr<SilentOwner> owner = start_beside_a_silent_owner();
  ASSERT_TRUE(owner);
  CQuillvaneDoc* core = active_doc()->core.get();
  bool waited = false;
  wxTimer watch;
  watch.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    // The simulator's own yields let the user's input through.
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    if (loop && loop->IsYielding() && !loop->IsEventAllowedInsideYield(wxEVT_CATEGORY_USER_INPUT)) {
      waited = true;
      owner->answer();
    }
  });
  watch.Start(5);
  wxUIActionSimulator sim;
  aim_at_view(sim);
  sim.Char('v', wxMOD_CONTROL);
  ASSERT_TRUE(pump_until([&] { return waited || status_text().find("waiting for") != std::string::npos; }))
      << status_text();
  EXPECT_FALSE(waited) << "the paste held the window while it waited for the clipboard's owner";
  sim.Char('q');
  EXPECT_TRUE(pump_until([&] { return tree_of(*core).find("\\C(q)") != std::string::npos; })) << tree_of(*core);
  sim.Char(WXK_ESCAPE);
  EXPECT_TRUE(pump_until([] { return !qvapp::text_paste_running() && status_text().find("Pasting") == std::string::npos; }))
      << status_text();

  sim.Char('v', wxMOD_CONTROL | wxMOD_SHIFT);
  EXPECT_TRUE(pump_until([&] { return qvapp::text_paste_running() || waited; }));
  owner->answer();
  EXPECT_TRUE(pump_until([&] { return tree_of(*core).find("silent") != std::string::npos; })) << tree_of(*core);
  watch.Stop();
  drain_events();
  // Typed once, by the paste that waited; the one Escape stopped added nothing.
  EXPECT_NE(tree_of(*core).find("\\C(qsilent)}"), std::string::npos) << tree_of(*core);
  EXPECT_TRUE(host.messages.empty()) << host.messages.front().text;
}

// An owner that never answers: the toolkit stops asking it after half a
// minute, and the paste that waited says that nothing was pasted, and why. The
// window answers all the while, and the document keeps what was typed.
TEST_F(Clipboard, APasteWhoseOwnerNeverAnswersSaysSoAndPastesNothing) {
  const std::unique_ptr<SilentOwner> owner = start_beside_a_silent_owner();
  ASSERT_TRUE(owner);
  CQuillvaneDoc* core = active_doc()->core.get();
  wxUIActionSimulator sim;
  aim_at_view(sim);
  sim.Char('v', wxMOD_CONTROL);
  ASSERT_TRUE(pump_until([&] { return status_text().find("waiting for") != std::string::npos; })) << status_text();
  sim.Char('q');
  EXPECT_TRUE(pump_until([&] { return tree_of(*core).find("\\C(q)") != std::string::npos; })) << tree_of(*core);
  // The toolkit's patience is as long as a test's wait: two of them.
  auto told = [&] { return !host.messages.empty(); };
  ASSERT_TRUE(pump_until(told) || pump_until(told)) << status_text();
  // The toolkit may answer for the owner as for one that offers nothing:
  // either message names the silence.
  EXPECT_NE(host.messages.front().text.find("did not answer"), std::string::npos) << host.messages.front().text;
  EXPECT_EQ(host.messages.size(), 1u);
  EXPECT_FALSE(qvapp::text_paste_running());
  EXPECT_EQ(status_text().find("Pasting"), std::string::npos) << status_text();
  EXPECT_NE(tree_of(*core).find("\\C(q)}"), std::string::npos) << tree_of(*core);
}

}  // namespace
