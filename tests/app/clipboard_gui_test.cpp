// The clipboard between the running program and other X clients under the
// X virtual frame buffer: what Ctrl+C offers (listed and read back by
// xclip), the PNG that carries the equation, and pastes of the program's
// own data and of text that another client holds.
#include "app_helpers.h"

#include "core/qvfwriter.h"
#include "document/doc.h"
#include "platform/impexp.h"

#include <gtest/gtest.h>
#include <wx/image.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using namespace at;

// Runs a shell command that leaves xclip behind to serve what it put on
// the clipboard until another client takes it. The server must hold none
// of the test's files (its output, or a copy the toolkit made of it), or
// the test runner waits for it after the test has ended; it ends with the
// display. Answers the command's exit status.
int serve_clipboard(const std::string& command) {
  const pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    const int null = open("/dev/null", O_RDWR);
    if (null >= 0) {
      dup2(null, 1);
      dup2(null, 2);
    }
    for (long fd = 3, end = sysconf(_SC_OPEN_MAX); fd < end && fd < 65536; ++fd) close(static_cast<int>(fd));
    execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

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
    drain_events();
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

// Plain words from another program, as the user guide tells: Paste reads
// them as a formula (AsciiMath: each "o" an omicron, the blank gone),
// Paste as Text types them in, the blank as a space.
TEST_F(Clipboard, PastedWordsAreReadAsAFormulaUnlessPastedAsText) {
  ASSERT_TRUE(theApp().Start({}));
  ASSERT_TRUE(window_painted());
  CQuillvaneDoc* core = active_doc()->core.get();
  ASSERT_TRUE(other_client_holds("printf 'hello world' | xclip -selection clipboard -i"));
  wxUIActionSimulator sim;
  aim_at_view(sim);
  sim.Char('v', wxMOD_CONTROL);
  ASSERT_TRUE(pump_until([&] { return tree_of(*core).find("rld") != std::string::npos; })) << tree_of(*core);
  constexpr char kOmicron[] = "\\S(348)";
  const std::string read = tree_of(*core);
  EXPECT_NE(read.find(std::string("\\C(hell)") + kOmicron + "\\C(w)" + kOmicron + "\\C(rld)"), std::string::npos)
      << read;

  sim.Char('a', wxMOD_CONTROL);
  sim.Char(WXK_DELETE);
  sim.Char('v', wxMOD_CONTROL | wxMOD_SHIFT);
  ASSERT_TRUE(pump_until([&] { return tree_of(*core).find("world") != std::string::npos; })) << tree_of(*core);
  const std::string typed = tree_of(*core);
  EXPECT_EQ(typed.find(kOmicron), std::string::npos) << typed;
  EXPECT_NE(typed.find("hello"), std::string::npos) << typed;
}

}  // namespace
