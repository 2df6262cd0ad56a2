#include "platform/safefile.h"

#include "platform/profile.h"
#include "platform/tips.h"
#include "tests/as_user.h"
#include "tests/read_all.h"
#include "tests/watched_fifos.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

class SafeSave : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/qvsafesaveXXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override { std::system(("rm -rf " + dir_).c_str()); }

  void put(const std::string& path, const std::string& text) { qvtest::write_all(path, text); }
  bool save(const std::string& path, const std::string& text) {
    std::string error;
    bool ok = qv::write_file_replacing(path, text, error);
    if (!ok) last_error_ = error;
    return ok;
  }
  // The names in the folder other than "." and "..", sorted.
  std::vector<std::string> names() {
    std::vector<std::string> out;
    DIR* d = opendir(dir_.c_str());
    while (const dirent* e = readdir(d))
      if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") out.push_back(e->d_name);
    closedir(d);
    std::sort(out.begin(), out.end());
    return out;
  }

  std::string dir_;
  std::string last_error_;
};

TEST_F(SafeSave, SymbolicLinksStayAndTheirTargetsChange) {
  // An absolute link, a relative one through a second link, and one whose
  // target does not exist yet.
  ASSERT_EQ(mkdir((dir_ + "/real").c_str(), 0755), 0);
  put(dir_ + "/real/doc.qvf", "old");
  ASSERT_EQ(symlink((dir_ + "/real/doc.qvf").c_str(), (dir_ + "/abs.qvf").c_str()), 0);
  ASSERT_EQ(symlink("abs.qvf", (dir_ + "/rel.qvf").c_str()), 0);
  ASSERT_EQ(symlink("real/new.qvf", (dir_ + "/dangling.qvf").c_str()), 0);

  ASSERT_TRUE(save(dir_ + "/rel.qvf", "new")) << last_error_;
  ASSERT_TRUE(save(dir_ + "/dangling.qvf", "made")) << last_error_;
  struct stat st;
  for (const char* link : {"/abs.qvf", "/rel.qvf", "/dangling.qvf"}) {
    ASSERT_EQ(lstat((dir_ + link).c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << link;
  }
  EXPECT_EQ(qvtest::read_all(dir_ + "/real/doc.qvf"), "new");
  EXPECT_EQ(qvtest::read_all(dir_ + "/real/new.qvf"), "made");

  ASSERT_EQ(symlink("loop1", (dir_ + "/loop2").c_str()), 0);
  ASSERT_EQ(symlink("loop2", (dir_ + "/loop1").c_str()), 0);
  EXPECT_FALSE(save(dir_ + "/loop1", "x"));
}

// In a folder anyone may write to with the sticky bit (as /tmp), a link
// another user planted is not followed, wherever it stands on the way to
// the file (the file itself, a folder of its path, a link of a chain the
// user's own link starts): the file it points to keeps its bytes, a
// dangling one makes no file, and the reason names the link. The user's
// own links there, and the folder owner's, are followed. Saved as a user
// who is not root.
TEST_F(SafeSave, ALinkAnotherUserPlantedInASharedFolderIsNotFollowed) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can plant a link as another user";
  const std::string home = dir_ + "/home", shared = dir_ + "/shared";
  constexpr uid_t kFolderOwner = 4321;
  ASSERT_EQ(chmod(dir_.c_str(), 0755), 0);
  ASSERT_EQ(mkdir(home.c_str(), 0755), 0);
  ASSERT_EQ(mkdir(shared.c_str(), 0755), 0);
  ASSERT_EQ(chown(shared.c_str(), kFolderOwner, kFolderOwner), 0);
  ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
  put(home + "/thesis.tex", "mine");
  ASSERT_TRUE(qvtest::PlantLinkAsAnotherUser(home + "/thesis.tex", shared + "/report.tex"));
  ASSERT_TRUE(qvtest::PlantLinkAsAnotherUser(home + "/made.tex", shared + "/dangling.tex"));
  ASSERT_TRUE(qvtest::PlantLinkAsAnotherUser(home, shared + "/folder"));
  ASSERT_TRUE(qvtest::PlantLinkAsAnotherUser("report.tex", shared + "/relative.tex"));
  ASSERT_EQ(symlink((shared + "/report.tex").c_str(), (home + "/chain.tex").c_str()), 0);
  // The user's own link and the folder owner's.
  ASSERT_EQ(symlink((home + "/own.tex").c_str(), (shared + "/own.tex").c_str()), 0);
  ASSERT_EQ(symlink((home + "/owner.tex").c_str(), (shared + "/owner.tex").c_str()), 0);
  ASSERT_EQ(lchown((shared + "/owner.tex").c_str(), kFolderOwner, kFolderOwner), 0);

  struct Case {
    std::string path, link;  // the path saved; the link refused ("": saved)
    std::string written;     // the file that then holds the bytes
  };
  const Case cases[] = {
      {shared + "/report.tex", shared + "/report.tex", ""},
      {shared + "/dangling.tex", shared + "/dangling.tex", ""},
      {shared + "/folder/thesis.tex", shared + "/folder", ""},
      {shared + "/relative.tex", shared + "/relative.tex", ""},
      {home + "/chain.tex", shared + "/report.tex", ""},
      {shared + "/own.tex", "", home + "/own.tex"},
      {shared + "/owner.tex", "", home + "/owner.tex"},
  };
  qvtest::AsUserNotRoot user;
  ASSERT_TRUE(user.ok()) << user.why();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    last_error_.clear();
    EXPECT_EQ(save(c.path, "replaced"), c.link.empty()) << last_error_;
    if (c.link.empty()) {
      EXPECT_EQ(qvtest::read_all(c.written), "replaced");
    } else {
      EXPECT_NE(last_error_.find("\"" + c.link + "\" is a symbolic link that another user made"), std::string::npos)
          << last_error_;
    }
  }
  EXPECT_EQ(qvtest::read_all(home + "/thesis.tex"), "mine");
  struct stat st;
  EXPECT_NE(lstat((home + "/made.tex").c_str(), &st), 0);
  for (const char* link : {"/report.tex", "/dangling.tex", "/folder"}) {
    ASSERT_EQ(lstat((shared + link).c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << link;
  }
  // Nothing half-made is left on either side.
  for (const std::string& folder : {home, shared}) {
    DIR* d = opendir(folder.c_str());
    ASSERT_NE(d, nullptr);
    while (const dirent* e = readdir(d)) EXPECT_NE(std::string(e->d_name).rfind(".qv", 0), 0u) << e->d_name;
    closedir(d);
  }
}

TEST_F(SafeSave, ModeAndOwnershipAreKept) {
  const std::string path = dir_ + "/settings.ini";
  put(path, "old");
  ASSERT_EQ(chmod(path.c_str(), 0600), 0);
  ASSERT_TRUE(save(path, "new")) << last_error_;
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  EXPECT_EQ(qvtest::read_all(path), "new");

  // A new file gets what an ordinary new file would.
  const mode_t mask = umask(022);
  ASSERT_TRUE(save(dir_ + "/fresh", "x"));
  umask(mask);
  ASSERT_EQ(stat((dir_ + "/fresh").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0644u);

  if (geteuid() == 0) {
    // Only an administrator can give a file away; the saved file keeps it.
    ASSERT_EQ(chown(path.c_str(), 4321, 4322), 0);
    ASSERT_TRUE(save(path, "again"));
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 4321u);
    EXPECT_EQ(st.st_gid, 4322u);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
  }
}

TEST_F(SafeSave, LongestNamesSaveAndNothingIsLeftBehind) {
  const std::string path = dir_ + "/" + std::string(250, 'n') + ".qvf";  // 254 bytes
  ASSERT_TRUE(save(path, "a")) << last_error_;
  ASSERT_TRUE(save(path, "b")) << last_error_;
  EXPECT_EQ(qvtest::read_all(path), "b");
  EXPECT_EQ(names().size(), 1u);

  // A failed fill keeps the old file and removes its temporary.
  std::string error;
  EXPECT_FALSE(qv::write_file_replacing(
      path, [](qv::FileSink& out, std::string& why) { out.write("partial"); why = "stopped"; return false; }, error));
  EXPECT_EQ(error, "stopped");
  EXPECT_EQ(qvtest::read_all(path), "b");
  EXPECT_EQ(names().size(), 1u);

  EXPECT_FALSE(save(dir_, "a folder is not replaced"));
}

TEST_F(SafeSave, AFileThatHoldsTheBytesAlreadyIsLeftAlone) {
  const std::string path = dir_ + "/list.qvd";
  auto inode = [&] {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? st.st_ino : ino_t{0};
  };
  struct Case {
    const char* before;  // nullptr: no file
    const char* bytes;
    bool replaced;
  };
  const Case cases[] = {
      {nullptr, "123", true},    // made
      {"123", "123", false},     // the same: not written again
      {"12", "123", true},       // shorter
      {"1234", "123", true},     // longer
      {"124", "123", true},      // as long, other bytes
      {"", "", false},           // empty stays empty
  };
  for (const Case& c : cases) {
    std::remove(path.c_str());
    if (c.before) put(path, c.before);
    const ino_t was = inode();
    std::string error;
    ASSERT_TRUE(qv::write_file_if_changed(path, c.bytes, error)) << error;
    EXPECT_EQ(qvtest::read_all(path), c.bytes) << (c.before ? c.before : "(none)");
    // A replaced file is a new file renamed over the old one.
    EXPECT_EQ(inode() != was, c.replaced) << (c.before ? c.before : "(none)");
  }
  // Nothing but the file is left in the folder.
  EXPECT_EQ(names(), std::vector<std::string>{"list.qvd"});
}

TEST_F(SafeSave, StaleTemporariesGoOnTheNextSave) {
  const std::string path = dir_ + "/eq.qvf";
  put(path, "old");
  // What a save killed before its rename leaves: a temporary under the
  // prefix the next save uses. One held by a save still running stays.
  std::string stale, running;
  ASSERT_FALSE(qv::write_file_replacing(
      path,
      [&](qv::FileSink&, std::string&) {
        for (const std::string& n : names())
          if (n != "eq.qvf") stale = n;
        return false;
      },
      last_error_));
  ASSERT_EQ(stale.size(), 18u) << stale;
  put(dir_ + "/" + stale, "left by a killed save");
  running = stale.substr(0, 12) + "RUNNER";
  put(dir_ + "/" + running, "being written");
  const int held = open((dir_ + "/" + running).c_str(), O_RDONLY);
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  put(dir_ + "/.other.qvf.abcdef", "not ours");

  ASSERT_TRUE(save(path, "new")) << last_error_;
  close(held);
  EXPECT_EQ(names(), (std::vector<std::string>{".other.qvf.abcdef", running, "eq.qvf"}));
}

TEST_F(SafeSave, SettingsStoresOfTwoProcessesKeepEachOthersKeys) {
  const std::string path = dir_ + "/settings.ini";
  qv::IniProfileStore first(path), second(path);
  ASSERT_TRUE(first.write_int("Window", "left", 10));
  ASSERT_TRUE(second.write_int("Recent", "file1", 7));
  ASSERT_TRUE(first.write_int("Window", "top", 20));
  qv::IniProfileStore reader(path);
  EXPECT_EQ(reader.get_int("Window", "left", 0), 10);
  EXPECT_EQ(reader.get_int("Window", "top", 0), 20);
  EXPECT_EQ(reader.get_int("Recent", "file1", 0), 7);
  ASSERT_TRUE(second.remove("Window", "left"));
  EXPECT_EQ(qv::IniProfileStore(path).get_int("Window", "left", 0), 0);
  EXPECT_EQ(qv::IniProfileStore(path).get_int("Window", "top", 0), 20);

  // A settings file that is a link to a private file stays both.
  const std::string real = dir_ + "/real.ini";
  put(real, "[S]\nk=1\n");
  ASSERT_EQ(chmod(real.c_str(), 0600), 0);
  ASSERT_EQ(symlink("real.ini", (dir_ + "/linked.ini").c_str()), 0);
  qv::IniProfileStore linked(dir_ + "/linked.ini");
  ASSERT_TRUE(linked.write_int("S", "k", 2));
  struct stat st;
  ASSERT_EQ(lstat((dir_ + "/linked.ini").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  ASSERT_EQ(stat(real.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  EXPECT_EQ(qv::IniProfileStore(real).get_int("S", "k", 0), 2);
}

// The files the program names itself in its own folders (the autosave
// files): whatever else stands at such a name is neither read nor written
// through, and it stays as it was; a file of the user's own is read and
// replaced. Files that must be new (clips) are made only where nothing
// stands. Tried as a user who is not root.
TEST_F(SafeSave, OwnAndNewFilesAreNeverReachedThroughWhatStandsAtTheirName) {
  const std::string elsewhere = dir_ + "/elsewhere";
  ASSERT_EQ(mkdir(elsewhere.c_str(), 0755), 0);
  put(elsewhere + "/mine.qvf", "mine");
  ASSERT_EQ(symlink((elsewhere + "/mine.qvf").c_str(), (dir_ + "/link.qvf").c_str()), 0);
  ASSERT_EQ(symlink((elsewhere + "/made.qvf").c_str(), (dir_ + "/dangling.qvf").c_str()), 0);
  ASSERT_EQ(symlink(elsewhere.c_str(), (dir_ + "/folder-link.qvf").c_str()), 0);
  ASSERT_EQ(mkdir((dir_ + "/folder.qvf").c_str(), 0755), 0);
  qvtest::WatchedFifos pipe({dir_ + "/pipe.qvf"});
  ASSERT_TRUE(pipe.made());
  struct Case {
    const char* name;
    qv::FileRead read;  // what the reader says of it
    int err;
  };
  const Case cases[] = {
      {"link.qvf", qv::FileRead::NotRegular, ELOOP},      {"dangling.qvf", qv::FileRead::NotRegular, ELOOP},
      {"folder-link.qvf", qv::FileRead::NotRegular, ELOOP}, {"folder.qvf", qv::FileRead::NotRegular, EISDIR},
      {"pipe.qvf", qv::FileRead::NotRegular, EINVAL},
  };
  qvtest::AsUserNotRoot user;
  ASSERT_TRUE(user.ok()) << user.why();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir_ + "/" + c.name;
    std::string text = "old", error;
    EXPECT_EQ(qv::read_own_regular_file(path, text), c.read);
    EXPECT_EQ(errno, c.err);
    EXPECT_TRUE(text.empty());
    EXPECT_FALSE(qv::write_own_file_replacing(path, "written", error));
    EXPECT_NE(error.find(c.err == ELOOP ? "is a symbolic link: it is not followed here" : "Not a regular file"),
              std::string::npos)
        << error;
    error.clear();
    EXPECT_FALSE(qv::write_new_file(path, "written", error));
    EXPECT_EQ(error, std::strerror(EEXIST));
  }
  EXPECT_TRUE(pipe.opened().empty()) << "the pipe was opened";
  EXPECT_EQ(qvtest::read_all(elsewhere + "/mine.qvf"), "mine");
  EXPECT_EQ(names(), (std::vector<std::string>{"dangling.qvf", "elsewhere", "folder-link.qvf", "folder.qvf",
                                               "link.qvf", "pipe.qvf"}));
  std::vector<std::string> there;
  for (DIR* d = opendir(elsewhere.c_str()); d; d = (closedir(d), nullptr))
    while (const dirent* e = readdir(d)) there.push_back(e->d_name);
  EXPECT_EQ(there.size(), 3u) << "only mine.qvf was to be there";

  // The user's own files: a new one is made, an own file replaced.
  const std::string own = dir_ + "/1-1.qvf", clip = dir_ + "/clip.qvc";
  std::string error, text;
  ASSERT_TRUE(qv::write_own_file_replacing(own, "first", error)) << error;
  ASSERT_TRUE(qv::write_own_file_replacing(own, "second", error)) << error;
  EXPECT_EQ(qv::read_own_regular_file(own, text), qv::FileRead::Ok);
  EXPECT_EQ(text, "second");
  ASSERT_TRUE(qv::write_new_file(clip, "clip", error)) << error;
  EXPECT_FALSE(qv::write_new_file(clip, "again", error));
  EXPECT_EQ(qvtest::read_all(clip), "clip");
  for (const std::string& n : names()) EXPECT_NE(n.rfind(".qv", 0), 0u) << n << " was left behind";

  // Another user's file there is not read as the program's own (only root
  // can give a file away), though a reader of a file the user chose reads
  // it.
  if (geteuid() == 0) {
    const std::string theirs = dir_ + "/2-1.qvf";
    put(theirs, "theirs");
    ASSERT_EQ(chmod(theirs.c_str(), 0644), 0);
    ASSERT_EQ(lchown(theirs.c_str(), 4321, 4321), 0);
    EXPECT_EQ(qv::read_own_regular_file(theirs, text), qv::FileRead::NotOwned);
    EXPECT_EQ(errno, EPERM);
    EXPECT_EQ(qv::read_regular_file(theirs, text), qv::FileRead::Ok);
  }
}

// Readers of a path read regular files only: a pipe (which nobody writes
// to), a link to an endless device, a folder and a socket are refused at
// once, each without being opened for reading; the settings and the tips,
// which read through the same calls, start empty over them.
TEST_F(SafeSave, OnlyRegularFilesAreRead) {
  qvtest::NonRegularFiles others(dir_, {"x.ini"});
  ASSERT_TRUE(others.made());
  for (const std::string& path : others.paths()) {
    qv::FileRead why = qv::FileRead::Ok;
    EXPECT_EQ(qv::open_regular_file(path, &why), -1) << path;
    EXPECT_EQ(why, qv::FileRead::NotRegular) << path;
    EXPECT_EQ(qv::fopen_regular_file(path), nullptr) << path;
    std::string text = "old";
    EXPECT_EQ(qv::read_regular_file(path, text, 1 << 20), qv::FileRead::NotRegular) << path;
    EXPECT_TRUE(text.empty()) << path;
    std::vector<uint8_t> bytes;
    EXPECT_FALSE(qv::read_file_bytes(path, bytes)) << path;
    EXPECT_EQ(qv::IniProfileStore(path).get_int("S", "k", 5), 5) << path;
    EXPECT_FALSE(qv::TipOfTheDay(path).has_file()) << path;
  }
  EXPECT_TRUE(others.opened().empty()) << others.opened()[0] << " was opened";
  EXPECT_EQ(qv::file_read_failure_text(qv::FileRead::NotRegular, 0), qv::kNotRegularFileText);

  // A regular file reads whole, up to the limit; a missing one says so.
  const std::string file = dir_ + "/f.txt";
  put(file, "0123456789");
  std::string text;
  EXPECT_EQ(qv::read_regular_file(file, text, 10), qv::FileRead::Ok);
  EXPECT_EQ(text, "0123456789");
  EXPECT_EQ(qv::read_regular_file(file, text, 9), qv::FileRead::TooLarge);
  EXPECT_TRUE(text.empty());
  EXPECT_EQ(qv::read_regular_file(dir_ + "/none", text), qv::FileRead::Missing);
  // A file whose size says nothing of what it holds stops at the limit as
  // it is read.
  struct stat st;
  ASSERT_EQ(stat("/proc/self/maps", &st), 0);
  ASSERT_EQ(st.st_size, 0);
  EXPECT_EQ(qv::read_regular_file("/proc/self/maps", text, 64), qv::FileRead::TooLarge);
  EXPECT_EQ(qv::read_regular_file("/proc/self/maps", text, 1 << 20), qv::FileRead::Ok);
  EXPECT_GT(text.size(), 64u);
}

// Every file the program and its tools write goes through the safe writer
// above, which refuses what another user planted, never waits on a pipe and
// never shows a half-written file. The sources are searched for every other
// way to make or write a file; each place that has one is listed here with
// why it may, so that a new writer cannot slip past. (The test programs,
// benchmarks and fuzz targets write their own fixtures and are not
// searched.)
TEST(FileWriters, EveryWriterOutsideTheSafeWriterIsListedWithItsReason) {
  namespace fs = std::filesystem;
  struct Way {
    const char* name;
    std::vector<const char*> words;  // one of which the line holds, looked for first (a cheap test)
    std::regex pattern;
  };
  const Way ways[] = {
      {"open for writing", {"O_"}, std::regex(R"(\bO_(WRONLY|RDWR|CREAT|TRUNC|APPEND)\b)")},
      {"C stream for writing", {"open"}, std::regex(R"(\b(fopen|freopen|fdopen|popen)\s*\([^;]*"[^"]*[wa+][^"]*")")},
      {"output stream", {"stream", "wxF", "wxT"},
       std::regex(R"(\b(ofstream|fstream|basic_ofstream|basic_fstream|wxFile|wxFFile|wxTempFile|wxTextFile|)"
                  R"(wxFileOutputStream|wxFFileOutputStream)\b)")},
      {"rename", {"rename"}, std::regex(R"((^|[^\w:.>])(::|std::)?(rename|renameat2?)\s*\(|\b(filesystem|fs)::rename\b)")},
      {"copy or resize", {"copy_", "resize_file", "creat", "truncate"},
       std::regex(R"(\b(copy_file|copy_symlink|resize_file|creat|truncate|ftruncate)\s*\()")},
      {"temporary file", {"mk", "tmp"}, std::regex(R"(\b(mkstemps?|mkostemps?|tmpfile|mktemp|tmpnam)\s*\()")},
      {"library writing a file", {"HPDF_", "cairo_", "png_", "pixbuf", "g_file", "SaveFile"},
       std::regex(R"(\b(HPDF_SaveToFile|cairo_(pdf|ps|svg)_surface_create|cairo_surface_write_to_png|png_init_io|)"
                  R"(png_image_write_to_(file|stdio)|gdk_pixbuf_save\w*|g_file_set_contents|SaveFile)\s*\()")},
  };
  // Where another way is used, and why that is safe.
  const std::map<std::pair<std::string, std::string>, std::string> allowed = {
      {{"platform/safefile.cpp", "rename"}, "the safe writer itself"},
      {{"platform/safefile.cpp", "temporary file"}, "the safe writer itself"},
      {{"document/autosave.cpp", "open for writing"},
       "the lock files beside the autosave files, opened without following a link or waiting, never written"},
      {{"export/pdfwriter.cpp", "temporary file"},
       "a private copy of a font face under a new name mkstemp made, removed at once, for the PDF library to read"},
      {{"tools/qvtool/cmd_batch.cpp", "open for writing"}, "/dev/null, where a batch command's dropped output goes"},
      {{"platform/clipfolder.h", "rename"}, "declares the clip folder's rename of a clip, which moves its file with "
                                            "RenameNoReplace"},
  };
  std::set<std::pair<std::string, std::string>> seen;
  const fs::path root(QV_SOURCE_DIR);
  for (const char* top : {"platform", "core", "layout", "convert", "editor", "export", "document", "dialogs", "app",
                          "palettes", "tools"}) {
    for (const auto& entry : fs::recursive_directory_iterator(root / top)) {
      const std::string ext = entry.path().extension().string();
      if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h" && ext != ".cc" && ext != ".c")) continue;
      const std::string file = fs::relative(entry.path(), root).generic_string();
      std::ifstream in(entry.path());
      std::string line;
      for (int n = 1; std::getline(in, line); ++n) {
        // What comments and includes say is no code.
        const size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line.compare(first, 2, "//") == 0 || line.compare(first, 1, "#") == 0)
          continue;
        const size_t comment = line.find(" // ");
        if (comment != std::string::npos) line.erase(comment);
        for (const Way& way : ways) {
          if (std::none_of(way.words.begin(), way.words.end(),
                           [&](const char* w) { return line.find(w) != std::string::npos; }) ||
              !std::regex_search(line, way.pattern))
            continue;
          const auto key = std::make_pair(file, std::string(way.name));
          seen.insert(key);
          EXPECT_TRUE(allowed.count(key)) << file << ":" << n << " writes a file outside the safe writer ("
                                          << way.name << "): " << line;
        }
      }
    }
  }
  // Each listed place still has its writer: a list that outlives its code
  // would let the next one in unnoticed.
  for (const auto& [key, why] : allowed)
    EXPECT_TRUE(seen.count(key)) << key.first << " (" << key.second << ") is listed but has no such writer";
}

}  // namespace
