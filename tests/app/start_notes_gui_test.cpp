// The program's own files that it cannot read when it starts: it starts all
// the same, keeps what it could not read where no write of its own replaces
// it, and names every such file in one message over its window.
#include "app_helpers.h"

#include "dialogs/colorwindow.h"
#include "platform/appsettings.h"
#include "platform/host.h"
#include "platform/profile.h"
#include "platform/startnotes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace at;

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

}  // namespace
