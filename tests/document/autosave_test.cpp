// Autosave and recovery without windows: a clock of the test's own, the
// timer's ticks called directly, the user-data folder under the test's
// folder. What autosave writes is read back by the recovery and by the
// document's own loader.
#include "document_helpers.h"

#include "core/qvfwriter.h"
#include "tests/watched_fifos.h"
#include "document/autosave.h"
#include "platform/profile.h"
#include "platform/startnotes.h"
#include "platform/userdata.h"
#include "tests/as_user.h"
#include "tests/read_all.h"
#include "tests/refused_locks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

using qvtest::read_all;

std::string qvf_of(CQuillvaneDoc& d) {
  mystring text;
  EXPECT_TRUE(ceqn_export_mgr::write_document(&d, text));
  return std::string(text.data() ? text.data() : "", text.length());
}

// The equation and its settings: the text without the lines that name the
// document and the time of writing.
std::string equation_of(CQuillvaneDoc& d) {
  std::istringstream in(qvf_of(d));
  std::string line, out;
  while (std::getline(in, line, '\r'))
    if (line.rfind("\\TITLE", 0) != 0 && line.rfind("\\DATE", 0) != 0) out += line + "\n";
  return out;
}

class Autosave : public dt::DocTest {
 protected:
  void SetUp() override {
    dt::DocTest::SetUp();
    const char* home = std::getenv("HOME");
    saved_home_ = home ? home : "";
    setenv("HOME", tmp.c_str(), 1);
    setenv("XDG_DOCUMENTS_DIR", (tmp + "/docs").c_str(), 1);
    qv::reset_userdata_state();
    ASSERT_TRUE(GetAutoRecoveryFolder(folder));
    qv::set_autosave_clock([this] { return now; });
    qv::set_shift_state([this] { return shift; });
    qv::set_autosave_armed(false);
    switch_on(true);
  }
  void TearDown() override {
    others.clear();
    qv::set_autosave_clock(nullptr);
    qv::set_shift_state(nullptr);
    setenv("HOME", saved_home_.c_str(), 1);
    unsetenv("XDG_DOCUMENTS_DIR");
    qv::reset_userdata_state();
    dt::DocTest::TearDown();
  }
  // The setting, and the main document armed anew under it.
  void switch_on(bool on) {
    qv::profile().write_int("VEZudiriz", "CheckAutoRecover2", on ? 1 : 0);
    doc->OnNewDocument();
  }
  std::vector<std::string> files(const std::string& ext = ".qvf") const {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec))
      if (e.path().extension() == ext) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }
  // A further document with a typed equation, armed as new ones are.
  CQuillvaneDoc* another(const std::string& text) {
    others.push_back(std::make_unique<CQuillvaneDoc>());
    CQuillvaneDoc* d = others.back().get();
    d->OnNewDocument();
    for (char c : text) d->type_char(static_cast<unsigned char>(c));
    return d;
  }
  void tick() { AutosaveTick({doc.get()}); }
  // The start's recovery without documents to open into: it counts in
  // `made` the documents it asked for.
  std::function<CQuillvaneDoc*()> no_documents() {
    return [this]() -> CQuillvaneDoc* {
      ++made;
      return nullptr;
    };
  }

  std::string folder;
  int64_t now = 1700000000;
  bool shift = false;
  int made = 0;
  std::vector<std::unique_ptr<CQuillvaneDoc>> others;

 private:
  std::string saved_home_;
};

TEST_F(Autosave, SettingOffWritesNothing) {
  switch_on(false);
  press("x+1");
  for (int i = 0; i < 4; ++i, now += 20) tick();
  EXPECT_FALSE(doc->autosave.on());
  EXPECT_TRUE(files().empty());
  EXPECT_TRUE(files(".lock").empty());
}

// The switch covers the documents made or opened after it, as the user
// guide says: one already open when autosave is switched on is never
// saved, and one armed while it was on goes on being saved after it is
// switched off.
TEST_F(Autosave, TheSwitchCoversTheDocumentsArmedAfterIt) {
  switch_on(false);
  qv::profile().write_int("VEZudiriz", "CheckAutoRecover2", 1);
  CQuillvaneDoc* later = another("y");
  press("x");
  const auto tick_both = [&] { AutosaveTick({doc.get(), later}); };
  tick_both();
  tick_both();
  EXPECT_FALSE(doc->autosave.on());
  ASSERT_EQ(files().size(), 1u);
  EXPECT_EQ(fs::path(later->autosave.path()).filename().string(), files()[0]);
  qv::profile().write_int("VEZudiriz", "CheckAutoRecover2", 0);
  later->type_char('z');
  now += 20;
  tick_both();
  EXPECT_EQ(later->autosave_pending, 0);
  EXPECT_NE(read_all(later->autosave.path()).find("yz"), std::string::npos);
}

TEST_F(Autosave, EditedDocumentGetsOneFileAtTheFirstTickAfterTheChange) {
  tick();  // arms only
  tick();  // nothing changed: nothing written
  EXPECT_TRUE(files().empty());
  press("a=b");
  EXPECT_EQ(doc->autosave_pending, 1);
  tick();
  ASSERT_EQ(files().size(), 1u);
  const std::string name = files()[0];
  EXPECT_EQ(name, std::to_string(now) + "-1.qvf");
  EXPECT_EQ(doc->autosave_pending, 0);
  // The content is the document's QVF text, as Save writes it.
  EXPECT_EQ(read_all(folder + name), qvf_of(*doc));
  // Untouched since: the file is not rewritten, whatever the clock says.
  const auto written = fs::last_write_time(folder + name);
  now += 60;
  tick();
  EXPECT_EQ(fs::last_write_time(folder + name), written);
  // A change is saved at the next tick; a further change within 15 s of
  // that save waits, and after them the same file is rewritten.
  press("+c");
  tick();
  EXPECT_EQ(doc->autosave_pending, 0);
  press("+d");
  now += 5;
  tick();
  EXPECT_EQ(doc->autosave_pending, 1);
  now += 10;
  tick();
  EXPECT_EQ(doc->autosave_pending, 0);
  EXPECT_EQ(files(), std::vector<std::string>{name});
  EXPECT_EQ(read_all(folder + name), qvf_of(*doc));
  // What autosave wrote opens as a document.
  CQuillvaneDoc reopened;
  reopened.OnNewDocument();
  ASSERT_EQ(reopened.LoadNativeFile(folder + name), 1);
  EXPECT_EQ(equation_of(reopened), equation_of(*doc));
}

TEST_F(Autosave, FirstTickAfterCreationOrCloseOnlyArms) {
  press("x");
  tick();
  EXPECT_TRUE(files().empty());
  tick();
  EXPECT_EQ(files().size(), 1u);
  // Another document closes: the next tick arms again.
  CQuillvaneDoc* other = another("y");
  other->OnCloseDocument();
  press("z");
  now += 20;
  tick();
  EXPECT_EQ(doc->autosave_pending, 1);
  tick();
  EXPECT_EQ(doc->autosave_pending, 0);
}

TEST_F(Autosave, SameSecondGetsTheNextCounterAndCloseDeletes) {
  CQuillvaneDoc* a = another("a");
  CQuillvaneDoc* b = another("b");
  ASSERT_TRUE(a->autosave.SaveIfDue());
  ASSERT_TRUE(b->autosave.SaveIfDue());
  const std::string t = std::to_string(now);
  EXPECT_EQ(files(), (std::vector<std::string>{t + "-1.qvf", t + "-2.qvf"}));
  EXPECT_EQ(files(".lock").size(), 2u);
  a->OnCloseDocument();
  EXPECT_FALSE(a->autosave.on());
  EXPECT_EQ(files(), std::vector<std::string>{t + "-2.qvf"});
  EXPECT_EQ(files(".lock").size(), 1u);
  // A record that was never saved has nothing to delete, but switches off.
  CQuillvaneDoc* c = another("");
  EXPECT_TRUE(c->autosave.Delete());
  EXPECT_FALSE(c->autosave.Delete());
}

TEST_F(Autosave, UnusableFolderWritesNothingUntilItIsUsableAgain) {
  press("x");
  tick();
  // The folder is replaced by a plain file: no save, the change stays
  // pending.
  fs::remove_all(folder);
  std::ofstream(folder.substr(0, folder.size() - 1)) << "not a folder";
  qv::reset_userdata_state();
  now += 20;
  tick();
  EXPECT_EQ(doc->autosave_pending, 1);
  EXPECT_TRUE(doc->autosave.path().empty());
  // Usable again: the next due tick writes.
  fs::remove(folder.substr(0, folder.size() - 1));
  qv::reset_userdata_state();
  now += 20;
  tick();
  EXPECT_EQ(doc->autosave_pending, 0);
  EXPECT_EQ(files().size(), 1u);
  // A folder the user may not write.
  {
    qvtest::AsUserNotRoot user;
    ASSERT_TRUE(user.ok()) << user.why();
    press("y");
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    now += 20;
    tick();
    EXPECT_EQ(doc->autosave_pending, 1);
    fs::permissions(folder, fs::perms::owner_all);
    now += 20;
    tick();
    EXPECT_EQ(doc->autosave_pending, 0);
  }
}

TEST_F(Autosave, RecoveryOpensEachEquationWhichKeepsItsFileUntilItCloses) {
  // Two documents whose program ended without closing them, and an empty
  // equation.
  for (const char* text : {"a+b", "x=1"}) {
    CQuillvaneDoc* d = another(text);
    ASSERT_TRUE(d->autosave.SaveIfDue());
    ++now;
  }
  const std::string first = equation_of(*others[0]), second = equation_of(*others[1]);
  CQuillvaneDoc* empty = another("");
  empty->autosave_pending = 1;
  ASSERT_TRUE(empty->autosave.SaveIfDue());
  others.clear();  // destroyed, not closed: the files stay
  ASSERT_EQ(files().size(), 3u);
  EXPECT_TRUE(files(".lock").empty());

  std::vector<std::unique_ptr<CQuillvaneDoc>> opened;
  const int n = RecoverAutosaved([&] {
    opened.push_back(std::make_unique<CQuillvaneDoc>());
    opened.back()->OnNewDocument();
    return opened.back().get();
  });
  ASSERT_EQ(n, 2);
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(opened[0]->doc_title, "Recovered Equation-1");
  EXPECT_EQ(opened[1]->doc_title, "Recovered Equation-2");
  std::vector<std::string> texts{equation_of(*opened[0]), equation_of(*opened[1])};
  std::sort(texts.begin(), texts.end());
  std::vector<std::string> want{first, second};
  std::sort(want.begin(), want.end());
  EXPECT_EQ(texts, want);
  for (auto& d : opened) {
    // No path: Save asks where; changed, so that closing asks.
    EXPECT_TRUE(d->path_name.empty());
    EXPECT_TRUE(d->IsModified());
  }
  // The empty equation's file is gone; each recovered one keeps its file,
  // locked as its own, so that a second crash before any save loses
  // nothing. A recovery run now passes them by.
  ASSERT_EQ(files().size(), 2u);
  EXPECT_EQ(files(".lock").size(), 2u);
  std::vector<std::string> owned;
  for (auto& d : opened) owned.push_back(fs::path(d->autosave.path()).filename().string());
  std::sort(owned.begin(), owned.end());
  EXPECT_EQ(owned, files());
  EXPECT_EQ(RecoverAutosaved([]() -> CQuillvaneDoc* { return nullptr; }), 0);
  EXPECT_EQ(files().size(), 2u);
  // The tick saves every document with changes, the active one or not,
  // into the files they came from.
  tick();  // arms
  AutosaveTick({doc.get(), opened[0].get(), opened[1].get()});
  EXPECT_FALSE(opened[0]->autosave_pending || opened[1]->autosave_pending);
  EXPECT_EQ(files().size(), 2u);
  EXPECT_EQ(read_all(opened[1]->autosave.path()), qvf_of(*opened[1]));
  // A normal close deletes the file.
  for (auto& d : opened) d->OnCloseDocument();
  EXPECT_TRUE(files().empty());
  EXPECT_TRUE(files(".lock").empty());
}

// Shift throws away the equations it would open, at most a hundred a start;
// a file that does not read is no equation known to be the user's to throw
// away: it is kept aside.
TEST_F(Autosave, ShiftDiscardsAtMostAHundredEquationsAndKeepsWhatDoesNotRead) {
  press("x");
  const std::string text = qvf_of(*doc);
  for (int i = 0; i < 101; ++i) std::ofstream(folder + std::to_string(i) + "-1.qvf", std::ios::binary) << text;
  shift = true;
  const auto file_new = no_documents();
  EXPECT_EQ(RecoverAutosaved(file_new), 0);
  EXPECT_EQ(made, 0);
  ASSERT_EQ(files().size(), 1u);
  std::ofstream(folder + "7-1.qvf") << "junk";
  EXPECT_EQ(RecoverAutosaved(file_new), 0);
  EXPECT_EQ(files(), std::vector<std::string>{"7-1.unreadable.qvf"});
  EXPECT_EQ(read_all(folder + "7-1.unreadable.qvf"), "junk");
  // Kept aside, it is not looked at again.
  EXPECT_EQ(RecoverAutosaved(file_new), 0);
  EXPECT_EQ(files(), std::vector<std::string>{"7-1.unreadable.qvf"});
}

TEST_F(Autosave, ARunningInstancesFileSurvivesRecovery) {
  CQuillvaneDoc* live = another("q");
  ASSERT_TRUE(live->autosave.SaveIfDue());
  // A lock left by a killed run without its file is cleaned up.
  std::ofstream(folder + "5-1.qvf.lock") << "";
  EXPECT_EQ(RecoverAutosaved(no_documents()), 0);
  EXPECT_EQ(made, 0);
  EXPECT_EQ(files().size(), 1u);
  EXPECT_EQ(files(".lock").size(), 1u);
  // A new name in the same second steps past the held one.
  CQuillvaneDoc* next = another("r");
  ASSERT_TRUE(next->autosave.SaveIfDue());
  EXPECT_NE(next->autosave.path(), live->autosave.path());
}

// A folder the user may not write takes no lock: its equations are not
// opened, and each is named at the start and left as it is.
TEST_F(Autosave, AFolderThatTakesNoLockLeavesItsFilesAndNamesThem) {
  CQuillvaneDoc* d = another("a+b");
  ASSERT_TRUE(d->autosave.SaveIfDue());
  const std::string path = d->autosave.path(), text = read_all(path);
  others.clear();
  fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
  qv::end_start_notes();  // what earlier tests noted
  qv::begin_start_notes();
  {
    qvtest::AsUserNotRoot user;
    ASSERT_TRUE(user.ok()) << user.why();
    EXPECT_EQ(RecoverAutosaved(no_documents()), 0);
    EXPECT_EQ(made, 0);
  }
  fs::permissions(folder, fs::perms::owner_all);
  const std::vector<qv::StartNote> notes = qv::end_start_notes();
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].path, path);
  EXPECT_EQ(notes[0].what, "No lock for it can be made in its folder (Permission denied), so it was not opened. It "
                           "is left as it is: open it with File > Open.");
  EXPECT_EQ(read_all(path), text);
}

// On a file system without locks, autosave and the start's recovery leave
// the folder as they found it, however many ticks pass: no lock file of
// theirs stays behind. Autosave names the reason once it fails; the
// recovery names the equation it could not take and leaves it as it is,
// and takes away the lock files that earlier versions left there (no
// instance can hold a lock there). Once locks work again, autosave does.
TEST_F(Autosave, AFolderWithoutLocksIsLeftAsItWas) {
  CQuillvaneDoc* ended = another("a+b");
  ASSERT_TRUE(ended->autosave.SaveIfDue());
  const std::string left = ended->autosave.path(), text = read_all(left);
  others.clear();  // its run ended without closing it
  for (const char* stale : {"1600000000-1.qvf.lock", "1600000000-2.qvf.lock"}) std::ofstream(folder + stale) << "";
  const std::vector<std::string> before = files(".lock");
  {
    qvtest::LocksRefusedIn no_locks(folder);
    ASSERT_TRUE(no_locks.ok());
    press("x");
    for (int i = 0; i < 5; ++i, now += qv::kAutosaveMinGapSeconds) tick();
    EXPECT_GT(no_locks.refused(), 0);
    EXPECT_EQ(doc->autosave_pending, 1);
    EXPECT_TRUE(doc->autosave.path().empty());
    EXPECT_EQ(doc->autosave.failure(), folder + "\nNo file can be made there: No locks available.");
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_NE(host.messages[0].text.find("No file can be made there: No locks available."), std::string::npos)
        << host.messages[0].text;
    EXPECT_EQ(files(".lock"), before);
    EXPECT_EQ(files(), std::vector<std::string>{fs::path(left).filename().string()});

    qv::end_start_notes();  // what earlier tests noted
    qv::begin_start_notes();
    EXPECT_EQ(RecoverAutosaved(no_documents()), 0);
    EXPECT_EQ(made, 0);
    const std::vector<qv::StartNote> notes = qv::end_start_notes();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].path, left);
    EXPECT_EQ(notes[0].what, "No lock for it can be made in its folder (No locks available), so it was not opened. "
                             "It is left as it is: open it with File > Open.");
    EXPECT_EQ(read_all(left), text);
    EXPECT_TRUE(files(".lock").empty());
  }
  now += qv::kAutosaveMinGapSeconds;
  tick();
  EXPECT_EQ(doc->autosave_pending, 0);
  EXPECT_EQ(read_all(doc->autosave.path()), qvf_of(*doc));
  EXPECT_EQ(files(".lock").size(), 1u);
}

// Pipes in the recovery folder, one named as an equation file and one as
// the lock of another, hold nothing up and are never opened: the equation
// whose lock is a pipe stays for a later recovery, the one beside it opens.
TEST_F(Autosave, PipesInTheFolderHoldNothingUp) {
  std::vector<std::string> paths, texts;
  for (const char* text : {"a+b", "x=1"}) {
    CQuillvaneDoc* d = another(text);
    ASSERT_TRUE(d->autosave.SaveIfDue());
    ++now;
    paths.push_back(d->autosave.path());
    texts.push_back(equation_of(*d));
  }
  others.clear();
  qvtest::WatchedFifos pipes({folder + "7-1.qvf", paths[0] + ".lock"});
  ASSERT_TRUE(pipes.made());
  std::vector<std::unique_ptr<CQuillvaneDoc>> opened;
  EXPECT_EQ(RecoverAutosaved([&] {
              opened.push_back(std::make_unique<CQuillvaneDoc>());
              opened.back()->OnNewDocument();
              return opened.back().get();
            }),
            1);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(equation_of(*opened[0]), texts[1]);
  EXPECT_TRUE(fs::exists(paths[0]));
  EXPECT_TRUE(pipes.opened().empty()) << pipes.opened()[0] << " was opened";
}

// What the recovery reads in its folder is a regular file of the user's
// own: a link named as an autosave file, pointing at a document of the
// user's elsewhere, is not followed (no document opens from it, and the
// document behind it keeps its bytes), nor is a pipe opened, nor a file the
// user may not read or another user's file read. Each is kept aside and
// named with the reason. A document whose autosave file became a link is
// not saved through it either. As a user who is not root.
TEST_F(Autosave, OnlyTheUsersOwnRegularFilesAreRecovered) {
  press("x");
  const std::string mine = tmp + "/mine.qvf", text = qvf_of(*doc);
  std::ofstream(mine, std::ios::binary) << text;
  fs::create_symlink(mine, folder + "1-1.qvf");
  qvtest::WatchedFifos pipe({folder + "2-1.qvf"});
  ASSERT_TRUE(pipe.made());
  std::ofstream(folder + "3-1.qvf", std::ios::binary) << text;
  fs::permissions(folder + "3-1.qvf", fs::perms::none);
  const std::string moved = " It was not opened. It was moved to " + folder;
  std::map<std::string, std::string> want{
      {"1-1.qvf", "It is a symbolic link, which is not followed here." + moved + "1-1.unreadable.qvf."},
      {"2-1.qvf", "It is not a regular file (a device, a pipe or a socket)." + moved + "2-1.unreadable.qvf."},
      {"3-1.qvf", "Reading it was not permitted." + moved + "3-1.unreadable.qvf."},
  };
  if (geteuid() == 0) {
    // Only root can give a file away.
    std::ofstream(folder + "4-1.qvf", std::ios::binary) << text;
    ASSERT_EQ(chown((folder + "4-1.qvf").c_str(), 4321, 4321), 0);
    want["4-1.qvf"] = "It belongs to another user, so it is not read here." + moved + "4-1.unreadable.qvf.";
  }
  qv::end_start_notes();  // what earlier tests noted
  qv::begin_start_notes();
  {
    qvtest::AsUserNotRoot user;
    ASSERT_TRUE(user.ok()) << user.why();
    EXPECT_EQ(RecoverAutosaved(no_documents()), 0);
  }
  EXPECT_EQ(made, 0);
  std::map<std::string, std::string> told;
  for (const qv::StartNote& n : qv::end_start_notes()) told[fs::path(n.path).filename().string()] = n.what;
  EXPECT_EQ(told, want);
  EXPECT_TRUE(pipe.opened().empty()) << "the pipe was opened";
  EXPECT_TRUE(fs::is_symlink(folder + "1-1.unreadable.qvf"));
  EXPECT_EQ(read_all(mine), text);

  CQuillvaneDoc* d = another("a");
  ASSERT_TRUE(d->autosave.SaveIfDue());
  const std::string path = d->autosave.path();
  fs::remove(path);
  fs::create_symlink(mine, path);
  d->type_char('b');
  now += qv::kAutosaveMinGapSeconds;
  EXPECT_FALSE(d->autosave.SaveIfDue());
  EXPECT_NE(d->autosave.failure().find("is a symbolic link: it is not followed here"), std::string::npos)
      << d->autosave.failure();
  EXPECT_TRUE(fs::is_symlink(path));
  EXPECT_EQ(read_all(mine), text);
}

TEST_F(Autosave, ProbeEquationFile) {
  press("a");
  const std::string full = tmp + "/full.qvf", blank = tmp + "/blank.qvf", junk = tmp + "/junk.qvf";
  std::ofstream(full, std::ios::binary) << qvf_of(*doc);
  CQuillvaneDoc fresh;
  fresh.OnNewDocument();
  std::ofstream(blank, std::ios::binary) << qvf_of(fresh);
  std::ofstream(junk, std::ios::binary) << "\\QVF not really";
  struct Case {
    std::string path;
    bool ok, empty;
  } cases[] = {{full, true, false}, {blank, true, true}, {junk, false, true}, {tmp + "/missing.qvf", false, true}};
  for (const Case& c : cases) {
    bool empty = !c.empty;
    EXPECT_EQ(ProbeEquationFile(c.path, empty), c.ok) << c.path;
    EXPECT_EQ(empty, c.empty) << c.path;
  }
}

}  // namespace
