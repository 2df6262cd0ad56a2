// Paths that name no regular file (a pipe nobody writes to, a link to an
// endless device, a folder, a socket) given to the program: it refuses them
// at once with the reason and goes on, and nothing waits for the pipe.
#include "app_helpers.h"

#include "platform/safefile.h"
#include "tests/watched_fifos.h"

#include <gtest/gtest.h>

namespace {

using namespace at;

// On the command line: the program comes up with an empty equation that
// takes keys as usual.
using RefusedOpens = Skeleton;

TEST_F(RefusedOpens, APipeOrADeviceOnTheCommandLineIsRefusedAndTheWindowTakesKeys) {
  qvtest::NonRegularFiles others(dir(), {"eq.qvf"});
  ASSERT_TRUE(others.made());
  for (const std::string& path : others.paths()) {
    host.messages.clear();
    ASSERT_TRUE(theApp().Start({path})) << path;
    ASSERT_TRUE(window_painted()) << path;
    ASSERT_EQ(host.messages.size(), 1u) << path;
    EXPECT_EQ(host.messages[0].text, path + "\n\n" + qv::kNotRegularFileText);
    ASSERT_EQ(theApp().doc_manager->AllDocuments().size(), 1u) << path;
    EXPECT_TRUE(active_doc()->core->path_name.empty()) << path;
    wxUIActionSimulator sim;
    aim_at_view(sim);
    sim.Char('x');
    EXPECT_TRUE(pump_until([] { return content_of(active_doc()).find("\\C(x)") != std::string::npos; }))
        << path << ": " << content_of(active_doc());
    theApp().Shutdown();
    drain_events();
  }
  EXPECT_TRUE(others.opened().empty()) << others.opened()[0] << " was opened";
}

// Through File Open (Ctrl+O, the dialog's choice given by the test): one
// message, the reason, and the window as it was.
TEST_F(RefusedOpens, APipeOrADeviceChosenInFileOpenIsRefusedWithOneMessage) {
  qvtest::NonRegularFiles others(dir(), {"eq.qvf"});
  ASSERT_TRUE(others.made());
  ASSERT_TRUE(theApp().Start({}));
  ASSERT_TRUE(window_painted());
  std::string chosen;
  theApp().open_dialog_override = [&](std::string& path, int& filter) {
    path = chosen;
    filter = 13;
    return true;
  };
  wxUIActionSimulator sim;
  for (const std::string& path : others.paths()) {
    chosen = path;
    host.messages.clear();
    aim_at_view(sim);
    sim.Char('o', wxMOD_CONTROL);
    ASSERT_TRUE(pump_until([&] { return !host.messages.empty(); })) << path;
    drain_events();
    ASSERT_EQ(host.messages.size(), 1u) << path << ": " << host.messages.back().text;
    EXPECT_EQ(host.messages[0].text, path + "\n\n" + qv::kNotRegularFileText);
    EXPECT_EQ(theApp().doc_manager->AllDocuments().size(), 1u) << path;
  }
  theApp().open_dialog_override = nullptr;
  EXPECT_TRUE(others.opened().empty()) << others.opened()[0] << " was opened";
}

}  // namespace
