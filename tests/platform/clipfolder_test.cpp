// Clip files, "Clips.lst" and the ordered clips of a folder.
#include "platform/clipfolder.h"
#include "platform/filenames.h"
#include "platform/host.h"
#include "platform/startnotes.h"
#include "platform/userdata.h"
#include "temphome_helpers.h"
#include "tests/as_user.h"
#include "tests/watched_fifos.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string clip_bytes(std::string_view text) {
  const auto n = static_cast<uint32_t>(text.size());
  std::string out = {static_cast<char>(n & 0xFF), static_cast<char>((n >> 8) & 0xFF),
                     static_cast<char>((n >> 16) & 0xFF), static_cast<char>(n >> 24)};
  return out + std::string(text);
}

class ClipFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/qv-clips-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root_ = tmpl;
    folder_ = root_ + "/Clips/";
    fs::create_directory(folder_);
  }
  void TearDown() override { fs::remove_all(root_); }

  void put(const std::string& file, const std::string& bytes) {
    std::ofstream(folder_ + file, std::ios::binary) << bytes;
  }
  std::string get(const std::string& file) {
    std::ifstream in(folder_ + file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::vector<std::string> names(const qv::ClipFolder& f) {
    std::vector<std::string> out;
    for (const qv::Clip& c : f.clips()) out.push_back(c.name);
    return out;
  }
  // What a fresh load of the folder shows: the order survives a restart.
  std::vector<std::string> reloaded() {
    qv::ClipFolder f;
    f.load(folder_);
    return names(f);
  }
  // Every entry below the temporary root other than the Clips folder and
  // its direct files: a hostile name that escaped would show up here.
  std::vector<std::string> strays() {
    std::vector<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(root_)) {
      const std::string p = e.path().string();
      if (p + "/" == folder_) continue;
      if (e.path().parent_path().string() + "/" != folder_) out.push_back(p);
    }
    return out;
  }

  std::string root_, folder_;
};

using V = std::vector<std::string>;

TEST(ClipNames, OneCheckForClipAndFolderNames) {
  struct Case {
    std::string name;
    bool clip, folder;
  };
  const std::string longest(qv::kMaxFileNameBytes - 4, 'x');
  const Case cases[] = {
      {"Title-1", true, true},      {"caf\xC3\xA9", true, true},   {"", false, false},
      {".", false, false},          {"..", false, false},          {"../x", false, false},
      {"a/b", false, false},        {" lead", false, false},       {"trail ", false, false},
      {"a\nb", false, false},       {std::string("a\0b", 3), false, false},
      {longest, true, true},        {longest + "x", false, true},  {longest + "xxxxx", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(qv::IsValidClipName(c.name), c.clip) << c.name;
    EXPECT_EQ(qv::IsValidClipFolderName(c.name), c.folder) << c.name;
  }
}

TEST(ClipNames, TitlesAreCleanedAndCutOnCharacterBoundaries) {
  EXPECT_EQ(qv::CleanClipTitle("Area"), "Area");
  EXPECT_EQ(qv::CleanClipTitle("../x"), ".._x");
  EXPECT_EQ(qv::CleanClipTitle("a/b\tc"), "a_b_c");
  EXPECT_EQ(qv::CleanClipTitle("  padded  "), "padded");
  EXPECT_EQ(qv::CleanClipTitle(""), "clip");
  EXPECT_EQ(qv::CleanClipTitle(".."), "clip");
  // 300 bytes of two-byte characters: cut short enough for "-N.qvc", never
  // inside a character.
  std::string title;
  for (int i = 0; i < 150; ++i) title += "\xC3\xA9";
  const std::string base = qv::CleanClipTitle(title);
  EXPECT_LE(base.size() + 11 + 4, qv::kMaxFileNameBytes);
  EXPECT_EQ(base.size() % 2, 0u);
  EXPECT_TRUE(qv::IsValidClipName(base + "-2147483647"));
  EXPECT_EQ(qv::CutUtf8("a\xE2\x82\xAC", 3), "a");  // the euro sign is dropped whole
  EXPECT_EQ(qv::CutUtf8("a\xE2\x82\xAC", 4), "a\xE2\x82\xAC");
}

TEST_F(ClipFolderTest, ListOrderThenTheRestWithCaseBlindLookUp) {
  put("a.qvc", clip_bytes("A"));
  put("b.qvc", clip_bytes("B"));
  put("c.qvc", clip_bytes("C"));
  put("Title-1.qvc", clip_bytes("T"));
  put("Clips.lst", "b\r\nA\n\ngone\nTITLE-1");  // CRLF, empty line, a listed name without file
  qv::ClipFolder f;
  f.load(folder_);
  const V got = names(f);
  ASSERT_EQ(got.size(), 4u);
  // Listed names keep their name on disk, in list order; "c" follows.
  EXPECT_EQ((V{got[0], got[1], got[2]}), (V{"b", "a", "Title-1"}));
  EXPECT_EQ(got[3], "c");
  EXPECT_EQ(f.clips()[1].text, "A");
}

TEST_F(ClipFolderTest, OnlyFilesOfLengthCountPlusFourAreRead) {
  struct Case {
    std::string bytes;
    bool ok;
  };
  std::string huge_count = {'\xFF', '\xFF', '\xFF', '\xFF'};  // 2^32 - 1: must not wrap to a match
  std::string over_limit = {'\x01', '\x00', '\x00', '\x01', 'x'};  // 16 MiB + 1
  const Case cases[] = {
      {clip_bytes("text"), true},       {clip_bytes(""), true},
      {clip_bytes("text") + "x", false}, {clip_bytes("text").substr(0, 6), false},
      {"\x01\x00", false},               {huge_count, false},
      {over_limit, false},
  };
  for (const Case& c : cases) {
    put("x.qvc", c.bytes);
    std::string text = "stale";
    EXPECT_EQ(qv::ReadClipFile(folder_ + "x.qvc", text), c.ok) << c.bytes.size();
    if (c.ok) {
      EXPECT_EQ(clip_bytes(text), c.bytes);
    }
  }
  EXPECT_EQ(reloaded(), V{});  // the last, bad file is skipped when loading
}

TEST_F(ClipFolderTest, AddsUniqueNamesAndKeepsTheListInStep) {
  qv::ClipFolder f;
  f.load(folder_);
  size_t at = 99;
  ASSERT_TRUE(f.add("one", "T", SIZE_MAX, &at));
  EXPECT_EQ(at, 0u);
  ASSERT_TRUE(f.add("two", "T", SIZE_MAX));
  ASSERT_TRUE(f.add("three", "", 0, &at));  // a drop on the first clip goes in front
  EXPECT_EQ(at, 0u);
  EXPECT_EQ(names(f), (V{"clip-1", "T-1", "T-2"}));
  EXPECT_EQ(get("T-2.qvc"), clip_bytes("two"));
  EXPECT_EQ(get("Clips.lst"), "clip-1\nT-1\nT-2\n");
  // A file of another case takes its name too.
  put("t-3.qvc", clip_bytes("x"));
  EXPECT_EQ(f.unique_name("T"), "T-4");
}

TEST_F(ClipFolderTest, HostileNamesStayInsideTheFolder) {
  qv::ClipFolder f;
  f.load(folder_);
  const std::string titles[] = {"../x", "a/b", "..", std::string(300, 'z'), "/etc/passwd"};
  for (const std::string& t : titles) EXPECT_TRUE(f.add("eq", t, SIZE_MAX)) << t;
  ASSERT_TRUE(f.add("eq", "Safe", SIZE_MAX));
  const size_t last = f.size() - 1;
  for (const char* typed : {"../x", "a/b", "..", ".", "/tmp/evil", "", "\n"})
    EXPECT_FALSE(f.rename(last, typed)) << typed;
  EXPECT_FALSE(f.rename(last, std::string(300, 'y')));
  EXPECT_EQ(f.clips()[last].name, "Safe-1");
  EXPECT_EQ(strays(), V{});
  EXPECT_EQ(reloaded(), names(f));
}

TEST_F(ClipFolderTest, RenamesNeverReplaceAFile) {
  qv::ClipFolder f;
  f.load(folder_);
  ASSERT_TRUE(f.add("one", "A", SIZE_MAX));
  ASSERT_TRUE(f.add("two", "B", SIZE_MAX));
  EXPECT_FALSE(f.rename(0, "B-1"));  // another clip's name
  EXPECT_FALSE(f.rename(0, "b-1"));  // ... in another case
  EXPECT_EQ(get("B-1.qvc"), clip_bytes("two"));
  EXPECT_EQ(f.clips()[0].name, "A-1");
  // The typed line break is cut off; a change of case of its own name works.
  EXPECT_TRUE(f.rename(0, "New name\r\n"));
  EXPECT_TRUE(f.rename(1, "b-1"));
  EXPECT_EQ(names(f), (V{"New name", "b-1"}));
  EXPECT_EQ(get("New name.qvc"), clip_bytes("one"));
  EXPECT_FALSE(fs::exists(folder_ + "A-1.qvc"));
  EXPECT_EQ(reloaded(), names(f));
  // The low-level move refuses an existing target outright.
  put("p.qvc", "p");
  put("q.qvc", "q");
  EXPECT_FALSE(qv::RenameNoReplace(folder_ + "p.qvc", folder_ + "q.qvc"));
  EXPECT_EQ(get("q.qvc"), "q");
}

TEST_F(ClipFolderTest, DropMovesSortAndDelete) {
  qv::ClipFolder f;
  f.load(folder_);
  for (const char* t : {"a", "b", "c", "d"}) ASSERT_TRUE(f.add(t, t, SIZE_MAX));
  struct Case {
    size_t source, target, result;
    V order;
  };
  // Each case starts from a-1 b-1 c-1 d-1.
  const Case cases[] = {
      {2, 0, 0, {"c-1", "a-1", "b-1", "d-1"}},  // on the first clip: to the front
      {1, 4, 3, {"a-1", "c-1", "d-1", "b-1"}},  // after the last: to the end
      {1, 1, 1, {"a-1", "b-1", "c-1", "d-1"}},  // on itself: nothing
      {1, 2, 1, {"a-1", "b-1", "c-1", "d-1"}},  // on its right neighbour: nothing
      {0, 3, 2, {"b-1", "c-1", "a-1", "d-1"}},
  };
  for (const Case& c : cases) {
    f.sort(false);
    EXPECT_EQ(f.move(c.source, c.target), c.result) << c.source << "->" << c.target;
    EXPECT_EQ(names(f), c.order) << c.source << "->" << c.target;
    EXPECT_EQ(reloaded(), c.order);
  }
  f.sort(true);
  EXPECT_EQ(names(f), (V{"d-1", "c-1", "b-1", "a-1"}));
  EXPECT_TRUE(f.remove(1));
  EXPECT_FALSE(fs::exists(folder_ + "c-1.qvc"));
  EXPECT_EQ(reloaded(), (V{"d-1", "b-1", "a-1"}));
}

TEST_F(ClipFolderTest, VanishedFolderAddsAndRenamesNothing) {
  qv::ClipFolder f;
  f.load(folder_);
  ASSERT_TRUE(f.add("eq", "Kept", SIZE_MAX));
  fs::remove_all(folder_);
  EXPECT_FALSE(f.add("eq", "New", SIZE_MAX));
  EXPECT_FALSE(f.rename(0, "Other"));
  EXPECT_EQ(names(f), V{"Kept-1"});
}

TEST_F(ClipFolderTest, UnwritableFolderAddsAndRemovesNothing) {
  qv::ClipFolder f;
  f.load(folder_);
  ASSERT_TRUE(f.add("eq", "Kept", SIZE_MAX));
  {
    qvtest::AsUserNotRoot user;
    ASSERT_TRUE(user.ok()) << user.why();
    ASSERT_EQ(chmod(folder_.c_str(), 0500), 0);
    EXPECT_FALSE(f.add("eq", "New", SIZE_MAX));
    EXPECT_FALSE(f.remove(0));  // the file cannot go, so the clip stays
    EXPECT_FALSE(f.rename(0, "Other"));
    chmod(folder_.c_str(), 0700);
  }
  EXPECT_EQ(names(f), V{"Kept-1"});
  EXPECT_EQ(reloaded(), V{"Kept-1"});
}

TEST_F(ClipFolderTest, WhatCannotBeReadIsToldAndKeptWhileTheRestLoads) {
  put("good.qvc", clip_bytes("eq"));
  put("short.qvc", "\x01");
  // A pipe, a link to a device, a folder and a socket, each named like a
  // clip: the load neither waits for the pipe nor reads the device.
  qvtest::NonRegularFiles others(root_ + "/Clips", {"a.qvc"});
  ASSERT_TRUE(others.made());
  qv::begin_start_notes();
  qv::end_start_notes();
  qv::begin_start_notes();
  qv::ClipFolder f;
  f.load(folder_);
  EXPECT_EQ(names(f), V{"good"});
  std::map<std::string, std::string> told;
  for (const qv::StartNote& n : qv::end_start_notes()) told[fs::path(n.path).filename().string()] = n.what;
  const std::map<std::string, std::string> want{
      {"short.qvc", "It is no clip the program can read: it is left out of the clips and kept as it is."},
      {"pipe-a.qvc", "It is not a regular file (a device, a pipe or a socket). It is left out of the clips and kept as it is."},
      {"socket-a.qvc", "It is not a regular file (a device, a pipe or a socket). It is left out of the clips and kept as it is."},
      {"folder-a.qvc", "It is a folder, not a file. It is left out of the clips and kept as it is."},
      {"device-a.qvc", "It is a symbolic link, which is not followed here. It is left out of the clips and kept as it is."},
  };
  EXPECT_EQ(told, want);
  EXPECT_EQ(get("short.qvc"), "\x01");
  // A folder loaded later (the user turns to it) tells them at once, in
  // one message.
  qv::RecordingHost host;
  qv::set_host(&host);
  qv::ClipFolder later;
  later.load(folder_);
  qv::set_host(nullptr);
  qv::begin_start_notes();
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].text.rfind("Files the program did not read in full:\n\n", 0), 0u) << host.messages[0].text;
  for (const auto& [name, what] : want) EXPECT_NE(host.messages[0].text.find(name + "\n" + what), std::string::npos) << name;
}

// Clips past the folder's bound are left out unread, whatever their place
// (a small one after them still loads), named in one note, and kept in the
// list through the changes the shown clips go through.
TEST_F(ClipFolderTest, ClipsPastTheBoundAreLeftOutNamedAndKeptInTheList) {
  // The largest clips there are, as files with holes: their count, then
  // 16 MiB that take no disk.
  const auto n = static_cast<uint32_t>(qv::kMaxClipTextBytes);
  const std::string count = {static_cast<char>(n & 0xFF), static_cast<char>((n >> 8) & 0xFF),
                             static_cast<char>((n >> 16) & 0xFF), static_cast<char>(n >> 24)};
  for (const char* name : {"big-1", "big-2", "big-3", "big-4", "big-5"}) {
    put(std::string(name) + ".qvc", count);
    fs::resize_file(folder_ + name + ".qvc", qv::kMaxClipTextBytes + 4);
  }
  put("small.qvc", clip_bytes("eq"));
  put("Clips.lst", "big-1\nbig-2\nbig-3\nbig-4\nsmall\nbig-5\n");
  qv::begin_start_notes();
  qv::end_start_notes();
  qv::begin_start_notes();
  qv::ClipFolder f;
  f.load(folder_);
  EXPECT_EQ(names(f), (V{"big-1", "big-2", "big-3", "small"}));
  EXPECT_EQ(f.left_out(), (V{"big-4", "big-5"}));
  const std::vector<qv::StartNote> notes = qv::end_start_notes();
  qv::begin_start_notes();
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].path, folder_);
  EXPECT_NE(notes[0].what.find("2 clips are left out of the window and kept as they are: big-4.qvc, big-5.qvc."),
            std::string::npos)
      << notes[0].what;
  f.sort(true);
  ASSERT_TRUE(f.add("eq", "new", SIZE_MAX));
  EXPECT_EQ(get("Clips.lst"), "small\nbig-3\nbig-2\nbig-1\nnew-1\nbig-4\nbig-5\n");
  EXPECT_EQ(fs::file_size(folder_ + "big-5.qvc"), qv::kMaxClipTextBytes + 4);
}

TEST_F(ClipFolderTest, AListTheUserMayNotReadIsToldAndNeverWrittenOver) {
  put("a.qvc", clip_bytes("a"));
  put("b.qvc", clip_bytes("b"));
  put("Clips.lst", "b\na\n");
  chmod((folder_ + "Clips.lst").c_str(), 0);
  {
    qvtest::AsUserNotRoot user;
    ASSERT_TRUE(user.ok()) << user.why();
    qv::begin_start_notes();
    qv::ClipFolder f;
    f.load(folder_);
    const std::vector<qv::StartNote> notes = qv::end_start_notes();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].path, folder_ + "Clips.lst");
    EXPECT_EQ(notes[0].what, "Reading it was not permitted. It is left as it is: the clips are shown in the folder's "
                             "order, and an order changed in this run is not kept.");
    qv::begin_start_notes();
    EXPECT_EQ(f.size(), 2u);
    // The clip itself is kept; the list is not written over.
    ASSERT_TRUE(f.add("eq", "New", SIZE_MAX));
    EXPECT_TRUE(fs::exists(folder_ + "New-1.qvc"));
  }
  chmod((folder_ + "Clips.lst").c_str(), 0600);
  EXPECT_EQ(get("Clips.lst"), "b\na\n");
}

using ClipFolders = TempHome;

TEST_F(ClipFolders, CreateRenameDelete) {
  std::string clips;
  ASSERT_TRUE(GetClipsFolder(clips));
  EXPECT_EQ(qv::CreateClipFolder("Physics"), 0);
  EXPECT_TRUE(fs::is_regular_file(clips + "Physics/Clips.lst"));
  EXPECT_EQ(fs::file_size(clips + "Physics/Clips.lst"), 0u);
  struct Case {
    int (*op)(std::string_view);
    std::string name;
    int message;
  };
  const Case creates[] = {
      {qv::CreateClipFolder, "", qv::kMsgEnterFolderName},
      {qv::CreateClipFolder, "Physics", qv::kMsgFolderExists},
      {qv::CreateClipFolder, "../x", qv::kMsgFolderCreateFailed},
      {qv::CreateClipFolder, "..", qv::kMsgFolderCreateFailed},
      {qv::CreateClipFolder, " pad", qv::kMsgFolderCreateFailed},
      {qv::CreateClipFolder, std::string(300, 'f'), qv::kMsgFolderCreateFailed},
      {qv::DeleteClipFolder, "..", qv::kMsgFolderDeleteFailed},
      {qv::DeleteClipFolder, "Missing", qv::kMsgFolderDeleteFailed},
  };
  for (const Case& c : creates) EXPECT_EQ(c.op(c.name), c.message) << c.name;

  EXPECT_EQ(qv::RenameClipFolder("Physics", "Physics"), qv::kMsgFolderExists);
  EXPECT_EQ(qv::RenameClipFolder("Physics", "../Physics"), qv::kMsgFolderRenameFailed);
  EXPECT_EQ(qv::RenameClipFolder("Physics", ""), qv::kMsgEnterFolderName);
  EXPECT_EQ(qv::RenameClipFolder("Physics", "Maths"), 0);
  EXPECT_TRUE(fs::is_regular_file(clips + "Maths/Clips.lst"));
  EXPECT_FALSE(fs::exists(clips + "Physics"));

  // A folder holding a subfolder keeps every file.
  fs::create_directory(clips + "Maths/inner");
  std::ofstream(clips + "Maths/a.qvc") << "x";
  EXPECT_EQ(qv::DeleteClipFolder("Maths"), qv::kMsgFolderDeleteFailed);
  EXPECT_TRUE(fs::exists(clips + "Maths/a.qvc"));
  fs::remove(clips + "Maths/inner");
  EXPECT_EQ(qv::DeleteClipFolder("Maths"), 0);
  EXPECT_FALSE(fs::exists(clips + "Maths"));
  EXPECT_TRUE(fs::is_directory(clips));
  EXPECT_EQ(qv::ListClipFolders(), std::vector<std::string>{});
}

}  // namespace
