// The start's recovery and autosave as a user who is not root meets them,
// with the program's message boxes on the screen: autosave files that do
// not open are named at the start and kept aside (only an empty one goes);
// an autosave that cannot write says so once, and again only after one
// has worked; a clip folder past its bound shows what fits and names the
// rest, which stay on disk as they were.
#include "app_helpers.h"

#include "app/clipswindow.h"
#include "app/wxhost.h"
#include "document/autosave.h"
#include "document/macropalette.h"
#include "platform/appsettings.h"
#include "platform/clipfolder.h"
#include "platform/profile.h"
#include "platform/startnotes.h"
#include "platform/userdata.h"
#include "tests/as_user.h"
#include "tests/refused_locks.h"
#include "tests/watched_fifos.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wx/gdicmn.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace at;

// The toolkit's message dialog that is on the screen (mapped and viewable
// there), or null.
void* message_dialog_on_screen(wxRect* where) {
  static const auto mapped = toolkit_call<int (*)(void*)>("gtk_widget_get_mapped");
  static const auto window_of = toolkit_call<void* (*)(void*)>("gtk_widget_get_window");
  static const auto viewable = toolkit_call<int (*)(void*)>("gdk_window_is_viewable");
  static const auto origin = toolkit_call<int (*)(void*, int*, int*)>("gdk_window_get_origin");
  static const auto width = toolkit_call<int (*)(void*)>("gdk_window_get_width");
  static const auto height = toolkit_call<int (*)(void*)>("gdk_window_get_height");
  static const auto message_type = toolkit_call<unsigned long (*)()>("gtk_message_dialog_get_type");
  static const auto is_a = toolkit_call<int (*)(void*, unsigned long)>("g_type_check_instance_is_a");
  if (!mapped || !window_of || !viewable || !origin || !width || !height || !message_type || !is_a) return nullptr;
  for (void* w : toolkit_toplevels()) {
    if (!is_a(w, message_type()) || !mapped(w)) continue;
    void* gdk = window_of(w);
    if (!gdk || !viewable(gdk)) continue;
    int x = 0, y = 0;
    origin(gdk, &x, &y);
    *where = wxRect(x, y, width(gdk), height(gdk));
    return w;
  }
  return nullptr;
}

// The program's message boxes as the user meets them: each comes up on the
// screen as the toolkit's own message dialog, its text is kept, a picture
// of it goes to the test's artifacts, and it is answered as its OK button
// answers.
class MessagesOnScreen : public wxModalDialogHook {
 public:
  explicit MessagesOnScreen(std::string name) : name_(std::move(name)) {
    poll_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { answer_when_shown(); });
    Register();
  }
  ~MessagesOnScreen() override { Unregister(); }
  std::vector<std::string> shown;
  // Where each box stood on the screen.
  std::vector<wxRect> places;
  // The boxes that came up have all been answered.
  bool answered() const { return answered_ == shown.size(); }
  // The one box that came up stood wholly on the screen.
  void expect_one_on_screen() const {
    const wxRect screen(wxPoint(0, 0), wxGetDisplaySize());
    ASSERT_EQ(places.size(), 1u);
    EXPECT_TRUE(screen.Contains(places[0]))
        << "the message stands at " << places[0].x << "," << places[0].y << " and is " << places[0].width << "x"
        << places[0].height << " on a screen of " << screen.width << "x" << screen.height;
  }

 protected:
  int Enter(wxDialog* d) override {
    auto* box = dynamic_cast<wxMessageDialog*>(d);
    if (!box) return wxID_NONE;
    shown.push_back(message_text(box));
    waiting_since_ = std::chrono::steady_clock::now();
    // Runs inside the box's own loop.
    poll_.Start(20);
    return wxID_NONE;
  }
  void Exit(wxDialog*) override {
    poll_.Stop();
    answered_ = shown.size();
  }

 private:
  void answer_when_shown() {
    static const auto respond = toolkit_call<void (*)(void*, int)>("gtk_dialog_response");
    constexpr int kOkResponse = -5;
    wxRect where;
    void* box = message_dialog_on_screen(&where);
    if (!box || !respond) {
      if (std::chrono::steady_clock::now() - waiting_since_ < kPatience) return;
      ADD_FAILURE() << "the message box did not come up on the screen: " << shown.back();
      poll_.Stop();
      // Ends the box's run all the same, so that the test goes on.
      if (respond && (box = message_dialog_on_screen(&where))) respond(box, kOkResponse);
      return;
    }
    poll_.Stop();
    places.push_back(where);
    screenshot(name_ + "-" + std::to_string(shown.size()), where);
    respond(box, kOkResponse);
  }

  std::string name_;
  wxTimer poll_;
  size_t answered_ = 0;
  std::chrono::steady_clock::time_point waiting_since_;
};

// The smallest QVF text of an equation, holding `content`.
std::string equation(const std::string& content) {
  return "\\INFORMATION{\\VERSION(5,7,0)}\\SETTING{}\\CONTENT{\\B{" + content + "}}";
}

// A program whose home and settings folder are the test's own, with the
// toolkit's message boxes.
class StartAndAutosave : public Skeleton {
 protected:
  void SetUp() override {
    Skeleton::SetUp();
    for (const char* v : {"HOME", "XDG_CONFIG_HOME", "XDG_DOCUMENTS_DIR"}) {
      const char* old = std::getenv(v);
      saved_.emplace_back(v, old ? std::optional<std::string>(old) : std::nullopt);
    }
    setenv("HOME", dir().c_str(), 1);
    setenv("XDG_CONFIG_HOME", (dir() + "/config").c_str(), 1);
    unsetenv("XDG_DOCUMENTS_DIR");
    qv::reset_userdata_state();
    qv::set_host(&boxes_);
    qv::profile().write_int(qv::kAppSection, "CheckAutoRecover2", 1);
    ASSERT_TRUE(GetAutoRecoveryFolder(folder_));
  }
  void TearDown() override {
    fs::permissions(folder_, fs::perms::owner_all);
    Skeleton::TearDown();
    qv::set_autosave_clock(nullptr);
    for (const auto& [k, v] : saved_)
      if (v) setenv(k.c_str(), v->c_str(), 1);
      else unsetenv(k.c_str());
    qv::reset_userdata_state();
  }
  // The start as the program makes it, from its settings file.
  bool start() {
    qv::begin_start_notes();
    qv::set_profile(std::make_unique<qv::IniProfileStore>(dir() + "/settings.ini"));
    return theApp().Start({}) && window_painted();
  }

  // The active document's autosave file holds `text`.
  static bool autosaved_with(const std::string& text) {
    const std::string& path = active_doc()->core->autosave.path();
    return !path.empty() && read_all(path).find(text) != std::string::npos;
  }
  // Types into the active document through the X server, as the user does.
  static void type(const char* text) {
    wxUIActionSimulator sim;
    aim_at_view(sim);
    sim.Text(text);
  }

  qvapp::WxHost boxes_;
  std::string folder_;
  int64_t clock_ = 1700000000;
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(StartAndAutosave, AutosaveFilesThatDoNotOpenAreNamedAtTheStartAndKeptAside) {
  qv::profile().write_int(qv::kAppSection, "MaxQvfFileMB", 1);
  // A whole equation larger than the limit (60,000 nudged letters, 1.1 MB),
  // one cut short, one of other bytes, one the user may not read, a pipe,
  // an empty file, and an equation that opens.
  std::string letters;
  for (int i = 0; i < 60000; ++i) letters += "\\C[100,,,,,,,,,](a)";
  const std::map<std::string, std::string> kept{
      {"1799999980-1.qvf", equation(letters)},
      {"1799999981-1.qvf", equation("\\C(x+y)").substr(0, 40)},
      {"1799999982-1.qvf", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\xff\xfe", 20)},
      {"1799999983-1.qvf", equation("\\C(secret)")},
  };
  ASSERT_GT(kept.at("1799999980-1.qvf").size(), size_t{1} << 20);
  for (const auto& [name, bytes] : kept) qvtest::write_all(folder_ + name, bytes);
  fs::permissions(folder_ + "1799999983-1.qvf", fs::perms::none);
  qvtest::write_all(folder_ + "1799999984-1.qvf", std::string());
  qvtest::write_all(folder_ + "1799999985-1.qvf", equation("\\C(b)"));
  qvtest::WatchedFifos pipe({folder_ + "1799999986-1.qvf"});
  ASSERT_TRUE(pipe.made());

  MessagesOnScreen messages("recovery-start");
  {
    qvtest::AsUserNotRoot user;
    ASSERT_TRUE(user.ok()) << user.why();
    ASSERT_TRUE(start());
    ASSERT_TRUE(pump_until([&] { return !messages.shown.empty() && messages.answered(); }));
    drain_events();
  }
  EXPECT_TRUE(pipe.opened().empty()) << "the pipe was opened";
  ASSERT_EQ(messages.shown.size(), 1u) << messages.shown.back();
  const std::string said = messages.shown[0];
  const std::string aside = ".unreadable.qvf";
  // The first by name is told in full whatever its length (with what opens
  // it); the others in full as long as the message fits on the screen, the
  // rest by their count.
  EXPECT_NE(said.find(folder_ + "1799999980-1.qvf\n"), std::string::npos) << said;
  for (const auto& [name, why] : std::vector<std::pair<std::string, std::string>>{
           {"1799999980-1", "It is larger (1.1 MiB) than the equation files the program opens (setting "
                            "\"MaxQvfFileMB\", now 1 MiB), so it was not opened. It was moved to " + folder_ +
                                "1799999980-1" + aside + ". To open it, end the editor, set MaxQvfFileMB=2 in the "
                                "section [VEZudiriz] of " + dir() + "/settings.ini, start the editor again and open " +
                                folder_ + "1799999980-1" + aside + " with File > Open."},
           {"1799999981-1", "It holds no equation the program can read (error "},
           {"1799999982-1", "It holds no equation the program can read (error "},
           {"1799999983-1", "Reading it was not permitted. It was not opened."},
           {"1799999986-1", "It is not a regular file (a device, a pipe or a socket). It was not opened."},
       }) {
    EXPECT_TRUE(told_in_full_or_counted(said, folder_ + name + ".qvf", why)) << name << "\n---\n" << said;
    const size_t told = said.find(folder_ + name + ".qvf\n" + why);
    const std::string moved = "It was moved to " + folder_ + name + aside + ".";
    if (told != std::string::npos) {
      EXPECT_NE(said.find(moved, told), std::string::npos) << moved << "\n---\n" << said;
    }
  }
  // The empty file alone is gone, and the equation that opens is the
  // recovered document.
  EXPECT_EQ(said.find("1799999984-1"), std::string::npos) << said;
  EXPECT_EQ(said.find("1799999985-1"), std::string::npos) << said;
  EXPECT_FALSE(fs::exists(folder_ + "1799999984-1.qvf"));
  ASSERT_TRUE(active_doc());
  bool recovered = false;
  for (CMyDocument* d : theApp().doc_manager->AllDocuments())
    recovered = recovered || (d->core->doc_title == "Recovered Equation-1" && content_of(d).find("\\C(b)") != std::string::npos);
  EXPECT_TRUE(recovered);
  // Every other file as it was, under its new name.
  fs::permissions(folder_ + "1799999983-1" + aside, fs::perms::owner_read | fs::perms::owner_write);
  for (const auto& [name, bytes] : kept)
    EXPECT_TRUE(read_all(folder_ + name.substr(0, name.size() - 4) + aside) == bytes) << name;
  EXPECT_TRUE(fs::is_fifo(folder_ + "1799999986-1" + aside));
  fs::remove(folder_ + "1799999986-1" + aside);
  theApp().Shutdown();
  drain_events();

  // As the message says: the setting raised, the next start tells nothing
  // again, and File Open opens the equation.
  qv::IniProfileStore(dir() + "/settings.ini").write_int(qv::kAppSection, "MaxQvfFileMB", 2);
  ASSERT_TRUE(start());
  drain_events();
  EXPECT_EQ(messages.shown.size(), 1u) << messages.shown.back();
  const std::string big = folder_ + "1799999980-1" + aside;
  theApp().open_dialog_override = [&](std::string& path, int&) {
    path = big;
    return true;
  };
  wxUIActionSimulator sim;
  aim_at_view(sim);
  sim.Char('o', wxMOD_CONTROL);
  EXPECT_TRUE(pump_until([&] { return active_doc() && active_doc()->core->path_name == big; }));
  theApp().open_dialog_override = nullptr;
  EXPECT_EQ(messages.shown.size(), 1u) << messages.shown.back();
  const std::string content = content_of(active_doc());
  EXPECT_NE(content.find("\\C[100,,,,,,,,,](a"), std::string::npos) << content.substr(0, 200);
}

// A link in the recovery folder named as an autosave file, pointing at a
// document of the user's elsewhere, beside more autosave files that do not
// open than one message has room for: the start opens nothing from the
// link, names it with the reason in a message that stays on the screen
// (the files past the first few by their count and folder), and what the
// user types then is autosaved into a file of the program's own, never
// into the document behind the link.
TEST_F(StartAndAutosave, ALinkInTheFolderIsNeverWrittenThroughAndTheMessageStaysOnTheScreen) {
  qv::profile().write_int(qv::kAppSection, "AutosaveTimerMs", 100);
  qv::set_autosave_clock([this] { return clock_ += qv::kAutosaveMinGapSeconds; });
  const std::string mine = dir() + "/elsewhere/mine.qvf", link = folder_ + "1700000007-1.qvf";
  fs::create_directories(dir() + "/elsewhere");
  qvtest::write_all(mine, equation("\\C(mine)"));
  fs::create_symlink(mine, link);
  for (int i = 10; i < 23; ++i) qvtest::write_all(folder_ + "17999999" + std::to_string(i) + "-1.qvf", "damaged");

  MessagesOnScreen messages("recovery-link");
  qvtest::AsUserNotRoot user;
  ASSERT_TRUE(user.ok()) << user.why();
  ASSERT_TRUE(start());
  ASSERT_TRUE(pump_until([&] { return !messages.shown.empty() && messages.answered(); }));
  ASSERT_EQ(messages.shown.size(), 1u) << messages.shown.back();
  const std::string said = messages.shown[0];
  const std::string aside = folder_ + "1700000007-1.unreadable.qvf";
  EXPECT_NE(said.find(link + "\nIt is a symbolic link, which is not followed here. It was not opened. It was moved "
                             "to " + aside + "."),
            std::string::npos)
      << said;
  EXPECT_NE(said.find("more files in this folder were not read in full: "), std::string::npos) << said;
  ASSERT_NO_FATAL_FAILURE(messages.expect_one_on_screen());
  for (CMyDocument* d : theApp().doc_manager->AllDocuments())
    EXPECT_EQ(d->core->doc_title.find("Recovered"), std::string::npos) << d->core->doc_title;

  type("a");
  ASSERT_TRUE(pump_until([] { return autosaved_with("\\C(a)"); }));
  EXPECT_NE(active_doc()->core->autosave.path(), link);
  EXPECT_EQ(read_all(mine), equation("\\C(mine)"));
  EXPECT_TRUE(fs::is_symlink(aside));
  EXPECT_FALSE(fs::exists(fs::symlink_status(link)));
}

// The start's message of files with long names (the user-data folder in a
// home whose name is 176 letters, which the box's lines do not break
// between): each name breaks between lines where it must, so that the box
// stays on the screen, as wide as its lines, as it stays as high as the
// files past the first few would make it.
TEST_F(StartAndAutosave, TheStartsMessageOfLongNamesStaysOnTheScreen) {
  std::string deep = dir() + "/";
  for (int i = 0; i < 16; ++i) deep += "AFolderName";
  fs::create_directories(deep);
  setenv("HOME", deep.c_str(), 1);
  qv::reset_userdata_state();
  ASSERT_TRUE(GetAutoRecoveryFolder(folder_));
  for (int i = 0; i < 3; ++i) qvtest::write_all(folder_ + "17999999" + std::to_string(70 + i) + "-1.qvf", "damaged");
  MessagesOnScreen messages("long-names");
  ASSERT_TRUE(start());
  ASSERT_TRUE(pump_until([&] { return !messages.shown.empty() && messages.answered(); }));
  ASSERT_EQ(messages.shown.size(), 1u) << messages.shown.back();
  EXPECT_NE(messages.shown[0].find(folder_ + "1799999970-1.qvf\nIt holds no equation"), std::string::npos)
      << messages.shown[0];
  ASSERT_NO_FATAL_FAILURE(messages.expect_one_on_screen());
}

// Autosave into a folder the user may not write: typing and the timer's
// ticks bring one message that names the file and the reason; more typing
// brings none until a save has worked; the next failure is told again.
TEST_F(StartAndAutosave, AnAutosaveThatCannotWriteIsToldOnceAndAgainOnlyAfterOneWorked) {
  qv::profile().write_int(qv::kAppSection, "AutosaveTimerMs", 100);
  // Each save comes the least gap after the one before.
  qv::set_autosave_clock([this] { return clock_ += qv::kAutosaveMinGapSeconds; });
  MessagesOnScreen messages("autosave-failed");
  qvtest::AsUserNotRoot user;
  ASSERT_TRUE(user.ok()) << user.why();
  ASSERT_TRUE(start());
  type("a");
  ASSERT_TRUE(pump_until([] { return autosaved_with("\\C(a)"); }));
  const std::string file = active_doc()->core->autosave.path();
  EXPECT_TRUE(messages.shown.empty()) << messages.shown[0];

  const fs::perms read_only = fs::perms::owner_read | fs::perms::owner_exec;
  fs::permissions(folder_, read_only);
  type("b");
  ASSERT_TRUE(pump_until([&] { return messages.shown.size() == 1 && messages.answered(); }));
  const std::string told = file + "\nPermission denied.\n\nUntil autosave works again, a crash loses the changes";
  EXPECT_NE(messages.shown[0].find("could not be autosaved:\n\n" + told), std::string::npos) << messages.shown[0];
  // Typed on, and saves tried again after it: nothing more is said.
  pump_until(keys_reach_view);
  type("c");
  ASSERT_TRUE(pump_until([] { return content_of(active_doc()).find("\\C(abc)") != std::string::npos; }));
  const int64_t tried = active_doc()->core->autosave.last_save();
  ASSERT_TRUE(pump_until([&] { return active_doc()->core->autosave.last_save() != tried; }));
  drain_events();
  EXPECT_EQ(messages.shown.size(), 1u) << messages.shown.back();
  EXPECT_EQ(read_all(file).find("\\C(ab"), std::string::npos);

  // It works again, and fails once more: told again.
  fs::permissions(folder_, fs::perms::owner_all);
  type("d");
  ASSERT_TRUE(pump_until([] { return autosaved_with("\\C(abcd)"); }));
  EXPECT_EQ(messages.shown.size(), 1u) << messages.shown.back();
  fs::permissions(folder_, read_only);
  type("e");
  ASSERT_TRUE(pump_until([&] { return messages.shown.size() == 2 && messages.answered(); }));
  EXPECT_NE(messages.shown[1].find(told), std::string::npos) << messages.shown[1];
}

// The lock files of the recovery folder, by name.
std::vector<std::string> lock_files(const std::string& folder) {
  std::vector<std::string> out;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec))
    if (e.path().extension() == ".lock") out.push_back(e.path().filename().string());
  return out;
}

// On a file system without locks: the start names the equation an ended
// run left, which stays as it was; typing brings one message that names
// the folder and the reason; the saves tried at the ticks after it say
// nothing more, and leave no lock file behind.
TEST_F(StartAndAutosave, WithoutFileLocksNothingIsLeftBehindAndTheReasonIsToldOnce) {
  qv::profile().write_int(qv::kAppSection, "AutosaveTimerMs", 100);
  qv::set_autosave_clock([this] { return clock_ += qv::kAutosaveMinGapSeconds; });
  const std::string ended = folder_ + "1700000001-1.qvf";
  qvtest::write_all(ended, equation("\\C(before)"));
  MessagesOnScreen messages("no-locks");
  qvtest::LocksRefusedIn no_locks(folder_);
  ASSERT_TRUE(no_locks.ok());
  qvtest::AsUserNotRoot user;
  ASSERT_TRUE(user.ok()) << user.why();
  ASSERT_TRUE(start());
  ASSERT_TRUE(pump_until([&] { return messages.shown.size() == 1 && messages.answered(); }));
  EXPECT_NE(messages.shown[0].find(ended + "\nNo lock for it can be made in its folder (No locks available), so it "
                                           "was not opened. It is left as it is: open it with File > Open."),
            std::string::npos)
      << messages.shown[0];

  type("a");
  ASSERT_TRUE(pump_until([&] { return messages.shown.size() == 2 && messages.answered(); }));
  EXPECT_NE(messages.shown[1].find("could not be autosaved:\n\n" + folder_ +
                                   "\nNo file can be made there: No locks available.\n\nUntil autosave works again"),
            std::string::npos)
      << messages.shown[1];
  for (int tries = 0; tries < 3; ++tries) {
    const int64_t tried = active_doc()->core->autosave.last_save();
    ASSERT_TRUE(pump_until([&] { return active_doc()->core->autosave.last_save() != tried; }));
  }
  drain_events();
  EXPECT_EQ(messages.shown.size(), 2u) << messages.shown.back();
  EXPECT_EQ(lock_files(folder_), std::vector<std::string>{});
  EXPECT_EQ(read_all(ended), equation("\\C(before)"));
  EXPECT_TRUE(active_doc()->core->autosave.path().empty());
}

// The documents folder is a link that another user planted in a folder
// anyone may write to: the start says once why the user-data folder is not
// used, nothing is made through the link, and the saves tried after typing
// say nothing more.
TEST_F(StartAndAutosave, AUserDataPathThroughAnotherUsersLinkIsRefusedOnceWithTheReason) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can plant a link as another user";
  qv::profile().write_int(qv::kAppSection, "AutosaveTimerMs", 100);
  qv::set_autosave_clock([this] { return clock_ += qv::kAutosaveMinGapSeconds; });
  const std::string shared = dir() + "/shared", elsewhere = dir() + "/elsewhere";
  constexpr uid_t kFolderOwner = 4321;
  fs::create_directories(shared);
  fs::create_directories(elsewhere);
  ASSERT_EQ(chown(shared.c_str(), kFolderOwner, kFolderOwner), 0);
  ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
  ASSERT_TRUE(qvtest::PlantLinkAsAnotherUser(elsewhere, shared + "/docs"));
  setenv("XDG_DOCUMENTS_DIR", (shared + "/docs").c_str(), 1);
  qv::reset_userdata_state();

  MessagesOnScreen messages("user-data-link");
  qvtest::AsUserNotRoot user;
  ASSERT_TRUE(user.ok()) << user.why();
  ASSERT_TRUE(start());
  ASSERT_TRUE(pump_until([&] { return messages.shown.size() == 1 && messages.answered(); }));
  EXPECT_NE(messages.shown[0].find("\"" + shared + "/docs\" is a symbolic link that another user made in " + shared +
                                   ", a folder anyone may write to"),
            std::string::npos)
      << messages.shown[0];
  type("a");
  for (int tries = 0; tries < 3; ++tries) {
    const int64_t tried = active_doc()->core->autosave.last_save();
    ASSERT_TRUE(pump_until([&] { return active_doc()->core->autosave.last_save() != tried; }));
  }
  drain_events();
  EXPECT_EQ(messages.shown.size(), 1u) << messages.shown.back();
  EXPECT_TRUE(fs::is_empty(elsewhere));
  EXPECT_EQ(active_doc()->core->autosave_pending, 1);
}

// The default clip folder holds more than the Clips window shows of one
// folder: the start shows the clips that fit (in the user's order), names
// those left out, and leaves every file as it was; a new clip keeps the
// left-out ones in the folder's list.
using ClipsAtStart = StartAndAutosave;

TEST_F(ClipsAtStart, ClipsPastTheFoldersBoundAreNamedAndKept) {
  std::string clips;
  ASSERT_TRUE(GetClipsFolder(clips));
  // The largest clips there are, as files with holes (they take no disk):
  // a text of NULs, which draws an empty card.
  const auto largest = [&](const std::string& name) {
    const std::string path = clips + name + ".qvc";
    const uint32_t n = static_cast<uint32_t>(qv::kMaxClipTextBytes);
    const char head[4] = {static_cast<char>(n), static_cast<char>(n >> 8), static_cast<char>(n >> 16),
                          static_cast<char>(n >> 24)};
    qvtest::write_all(path, std::string_view(head, 4));
    fs::resize_file(path, qv::kMaxClipTextBytes + 4);
  };
  for (const char* name : {"big-1", "big-2", "big-3", "big-4", "big-5"}) largest(name);
  ASSERT_TRUE(qv::WriteClipFile(clips + "small-1.qvc", equation("\\C(x)")));
  const std::string listed = "big-1\nbig-2\nbig-3\nbig-4\nsmall-1\nbig-5\n";
  qvtest::write_all(clips + "Clips.lst", listed);

  MessagesOnScreen messages("clips-bound");
  ASSERT_TRUE(start());
  ASSERT_TRUE(pump_until([&] { return messages.shown.size() == 1 && messages.answered(); }));
  const std::string told = clips + "\nIts clips take more than the 64 MiB the Clips window shows of one folder (the "
                                   "text of each clip and 37 KB for its card). 2 clips are left out of the window "
                                   "and kept as they are: big-4.qvc, big-5.qvc.";
  EXPECT_NE(messages.shown[0].find(told), std::string::npos) << messages.shown[0];
  qvapp::CMacroItemDialogBar* bar = qvapp::ClipsWindow();
  ASSERT_NE(bar, nullptr);
  const auto names = [bar] {
    std::vector<std::string> out;
    for (const qv::Clip& c : bar->grid()->grid().folder().clips()) out.push_back(c.name);
    return out;
  };
  EXPECT_EQ(names(), (std::vector<std::string>{"big-1", "big-2", "big-3", "small-1"}));

  // A clip made from the equation: the list keeps the ones left out.
  type("y");
  wxUIActionSimulator sim;
  sim.Char('a', wxMOD_CONTROL);
  sim.Char('m', wxMOD_CONTROL);
  ASSERT_TRUE(pump_until([&] { return names().size() == 5; }));
  const std::string made = names()[4];
  EXPECT_EQ(read_all(clips + "Clips.lst"), "big-1\nbig-2\nbig-3\nsmall-1\n" + made + "\nbig-4\nbig-5\n");
  for (const char* name : {"big-4", "big-5"}) EXPECT_EQ(fs::file_size(clips + name + ".qvc"), qv::kMaxClipTextBytes + 4);
  EXPECT_EQ(messages.shown.size(), 1u) << messages.shown.back();
}

}  // namespace
