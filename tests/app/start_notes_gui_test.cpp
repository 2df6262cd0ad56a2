// The program's own files that it cannot read when it starts: it starts all
// the same, keeps what it could not read where no write of its own replaces
// it, and names every such file in one message over its window.
#include "app_helpers.h"

#include "core/ceqn.h"
#include "core/qvfwriter.h"
#include "dialogs/colorwindow.h"
#include "platform/appsettings.h"
#include "platform/clipfolder.h"
#include "platform/host.h"
#include "platform/profile.h"
#include "platform/startnotes.h"
#include "platform/userdata.h"
#include "tests/as_user.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace at;

// Bytes no file of the program's holds: high bytes and NULs.
std::string noise(size_t n) {
  std::string out;
  for (size_t i = 0; i < n; ++i) out += i % 100 == 0 ? '\0' : static_cast<char>(128 + (i * 7919 + 13) % 128);
  return out;
}

// The settings of a new document as a style set holds them.
std::string style_set_text() {
  ceqn doc;
  mystring text;
  ceqn_export_mgr::write_settings_document(&doc, text);
  return std::string(text.data() ? text.data() : "", text.length());
}

// The names of the files below a folder that end in `ending`.
std::vector<std::string> files_ending(const std::string& folder, const std::string& ending) {
  std::vector<std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(folder)) {
    const std::string n = e.path().string();
    if (n.size() >= ending.size() && n.compare(n.size() - ending.size(), ending.size(), ending) == 0) out.push_back(n);
  }
  return out;
}

class StartNotes : public Skeleton {
 protected:
  void SetUp() override {
    Skeleton::SetUp();
    // The user-data folder (and so the user colour file) of the test's own.
    for (const char* v : {"HOME", "XDG_CONFIG_HOME"}) {
      const char* old = std::getenv(v);
      saved_.emplace_back(v, old ? old : "");
    }
    setenv("HOME", dir().c_str(), 1);
    setenv("XDG_CONFIG_HOME", (dir() + "/config").c_str(), 1);
  }
  void TearDown() override {
    Skeleton::TearDown();
    for (const auto& [k, v] : saved_)
      if (v.empty()) unsetenv(k.c_str());
      else setenv(k.c_str(), v.c_str(), 1);
  }
  std::vector<std::pair<std::string, std::string>> saved_;
};

TEST_F(StartNotes, FilesThatCannotBeReadAreNamedInOneMessageAndKept) {
  // Random bytes as the settings file, read as the program reads it before
  // it starts; a colour file that holds no colours.
  std::string noise;
  for (int i = 0; i < 4096; ++i) noise += i % 100 == 0 ? '\0' : static_cast<char>(128 + (i * 7919 + 13) % 128);
  const std::string settings = dir() + "/settings.ini";
  qvtest::write_all(settings, noise);
  qv::begin_start_notes();
  qv::set_profile(std::make_unique<qv::IniProfileStore>(settings));
  qv::profile().write_int(qv::kAppSection, "StartUp", 1);
  const std::string colours = qv::UserColorsPath();
  ASSERT_FALSE(colours.empty());
  std::filesystem::create_directories(std::filesystem::path(colours).parent_path());
  qvtest::write_all(colours, std::string("no colours here"));

  host.messages.clear();
  ASSERT_TRUE(theApp().Start({}));
  ASSERT_TRUE(window_painted());
  ASSERT_TRUE(pump_until([this] { return !host.messages.empty(); }));
  drain_events();
  ASSERT_EQ(host.messages.size(), 1u) << host.messages.back().text;
  const std::string& said = host.messages[0].text;
  EXPECT_NE(said.find(settings + "\nIt holds lines that are no settings"), std::string::npos) << said;
  EXPECT_NE(said.find("kept as " + settings + ".unreadable"), std::string::npos) << said;
  EXPECT_NE(said.find(colours + "\nIt holds no colours the program can read. It was moved to " + colours +
                      ".unreadable"),
            std::string::npos)
      << said;
  // Both kept as they were; the program goes on with its own.
  EXPECT_EQ(read_all(settings + ".unreadable"), noise);
  EXPECT_EQ(read_all(colours + ".unreadable"), "no colours here");
  theApp().Shutdown();
  drain_events();

  // The next start reads what the first one wrote and has nothing to say.
  host.messages.clear();
  qv::begin_start_notes();
  qv::set_profile(std::make_unique<qv::IniProfileStore>(settings));
  ASSERT_TRUE(theApp().Start({}));
  ASSERT_TRUE(window_painted());
  drain_events();
  EXPECT_TRUE(host.messages.empty()) << host.messages[0].text;
}

TEST_F(StartNotes, DamagedListsStyleSetsAndDefaultSettingsAreNamedAndNoneIsReplaced) {
  std::string clips;
  ASSERT_TRUE(GetClipsFolder(clips));
  const std::string sets = GetStyleSetsFolder();
  ASSERT_FALSE(sets.empty());
  // A style set of random bytes and one cut short beside a good one, the
  // default settings of random bytes, and a clip list of 20 MB.
  const std::string defaults = sets + kDefaultSettingsFile, list = clips + "Clips.lst";
  const std::string bytes = noise(50000), set = style_set_text();
  qvtest::write_all(sets + "noise.qvs", bytes);
  qvtest::write_all(sets + "cut.qvs", set.substr(0, set.size() / 2));
  qvtest::write_all(sets + "good.qvs", set);
  qvtest::write_all(defaults, bytes);
  std::string names;
  while (names.size() < (size_t{20} << 20)) names += "some-clip\n";
  qvtest::write_all(list, names);

  host.messages.clear();
  qv::begin_start_notes();
  ASSERT_TRUE(theApp().Start({}));
  ASSERT_TRUE(window_painted());
  ASSERT_TRUE(pump_until([this] { return !host.messages.empty(); }));
  drain_events();
  ASSERT_EQ(host.messages.size(), 1u) << host.messages.back().text;
  const std::string said = host.messages[0].text;
  for (const std::string& told :
       {sets + "noise.qvs\nIt holds no style set the program can read. It is kept as it is",
        sets + "cut.qvs\nIt holds settings the program cannot read in full",
        defaults + "\nIt holds no settings the program can read in full. It is left as it is",
        list + "\nIt is larger than any list of clips. It was moved to " + list + ".unreadable"})
    EXPECT_NE(said.find(told), std::string::npos) << told << "\n---\n" << said;
  EXPECT_EQ(said.find("good.qvs"), std::string::npos) << said;
  // Every file of the user's is there as it was after the program has
  // ended.
  theApp().Shutdown();
  drain_events();
  EXPECT_TRUE(read_all(sets + "noise.qvs") == bytes);
  EXPECT_TRUE(read_all(sets + "cut.qvs") == set.substr(0, set.size() / 2));
  EXPECT_TRUE(read_all(defaults) == bytes);
  EXPECT_TRUE(read_all(list + ".unreadable") == names);

  // The default settings a folder: named as such, and left. The files moved
  // aside before are not told again.
  fs::remove(defaults);
  fs::create_directories(defaults);
  host.messages.clear();
  qv::begin_start_notes();
  ASSERT_TRUE(theApp().Start({}));
  ASSERT_TRUE(window_painted());
  ASSERT_TRUE(pump_until([this] { return !host.messages.empty(); }));
  drain_events();
  ASSERT_EQ(host.messages.size(), 1u);
  const std::string again = host.messages[0].text;
  EXPECT_NE(again.find(defaults + "\nIt is a folder, not a file. It is left as it is, and new documents start with "
                                  "the built-in settings."),
            std::string::npos)
      << again;
  EXPECT_EQ(again.find(list), std::string::npos) << again;
  EXPECT_TRUE(fs::is_directory(defaults));
}

TEST_F(StartNotes, FilesTheUserMayNotReadAreNamedAsSuchAndNoneIsMovedOrReplaced) {
  std::string clips;
  ASSERT_TRUE(GetClipsFolder(clips));
  const std::string sets = GetStyleSetsFolder();
  const std::string colours = qv::UserColorsPath();
  ASSERT_FALSE(sets.empty());
  ASSERT_FALSE(colours.empty());
  // Good files, each of a kind the program reads as it starts, that the
  // user may not read (made by another user, say).
  ceqn_color_table table;
  table.add_defaults();
  const std::string settings = dir() + "/config/settings.ini";
  fs::create_directories(dir() + "/config");
  const std::map<std::string, std::string> files{
      {settings, "[VEZudiriz]\nStartUp=1\nZoom=150\n"},
      {colours, qv::UserColorsText(table)},
      {sets + "thesis.qvs", style_set_text()},
      {sets + kDefaultSettingsFile, style_set_text()},
      {sets + "tips.txt", "Press Tab to move to the next box.\n"},
  };
  for (const auto& [path, text] : files) qvtest::write_all(path, text);
  ASSERT_TRUE(qv::WriteClipFile(clips + "sums-1.qvc", "\\INFORMATION{\\VERSION(5,7,0)}\\SETTING{}\\CONTENT{\\B{\\C(a)}}"));
  const std::string clip = clips + "sums-1.qvc";
  const std::string clip_bytes = read_all(clip);
  for (const auto& [path, text] : files) fs::permissions(path, fs::perms::none);
  fs::permissions(clip, fs::perms::none);

  {
    qvtest::AsUserNotRoot user;
    ASSERT_TRUE(user.ok()) << user.why();
    host.messages.clear();
    qv::begin_start_notes();
    qv::set_profile(std::make_unique<qv::IniProfileStore>(settings));
    // Held for this run only (the file is not written): the tip would wait
    // for a user.
    qv::profile().write_int(qv::kAppSection, "StartUp", 1);
    ASSERT_TRUE(theApp().Start({}));
    ASSERT_TRUE(window_painted());
    ASSERT_TRUE(pump_until([this] { return !host.messages.empty(); }));
    drain_events();
    theApp().Shutdown();
    drain_events();
  }
  ASSERT_EQ(host.messages.size(), 1u) << host.messages.back().text;
  const std::string said = host.messages[0].text;
  std::vector<std::string> paths{clip};
  for (const auto& [path, text] : files) paths.push_back(path);
  for (const std::string& path : paths)
    EXPECT_TRUE(told_in_full_or_counted(said, path, "Reading it was not permitted. It is ")) << path << "\n---\n" << said;
  EXPECT_EQ(said.find("moved"), std::string::npos) << said;
  // Nothing renamed, nothing written over.
  EXPECT_TRUE(files_ending(dir(), ".unreadable").empty());
  for (const auto& [path, text] : files) EXPECT_EQ(read_all(path), text) << path;
  EXPECT_EQ(read_all(clip), clip_bytes);
}

TEST_F(StartNotes, ASettingsFileThatBeginsWithAByteOrderMarkIsReadWhole) {
  // As an editor may save it.
  const std::string settings = dir() + "/settings.ini";
  qvtest::write_all(settings, "\xEF\xBB\xBF[VEZudiriz]\r\nStartUp=1\r\nZoom=150\r\n");
  qv::begin_start_notes();
  qv::set_profile(std::make_unique<qv::IniProfileStore>(settings));
  // Read before the start shows the tip that would wait for a user.
  ASSERT_EQ(qv::profile().get_int(qv::kAppSection, "StartUp", 0), 1);
  host.messages.clear();
  ASSERT_TRUE(theApp().Start({}));
  ASSERT_TRUE(window_painted());
  drain_events();
  EXPECT_TRUE(host.messages.empty()) << host.messages[0].text;
  ASSERT_TRUE(active_doc());
  EXPECT_EQ(active_doc()->core->view_rate, 150);
  // A setting written later keeps the others.
  qv::profile().write_int(qv::kAppSection, "SBound", 1);
  qv::IniProfileStore back(settings);
  EXPECT_EQ(back.get_int(qv::kAppSection, "Zoom", 0), 150);
  EXPECT_EQ(back.get_int(qv::kAppSection, "StartUp", 0), 1);
  EXPECT_FALSE(fs::exists(settings + ".unreadable"));
}

}  // namespace
