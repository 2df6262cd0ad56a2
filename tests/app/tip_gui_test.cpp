// The tip of the day at a first start, under a window manager: it opens
// above the main window and its floating windows, whose keys and clicks it holds until it is closed,
// so a person who has never seen the program can see it and close it.
#include "app_helpers.h"

#include "platform/appsettings.h"
#include "platform/profile.h"

#include <gtest/gtest.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace at;

// The program's windows, bottom to top, once `ready` holds for them and
// their order has held still for a while (the last order seen when that
// does not come in time).
using Ready = std::function<bool(const std::vector<std::string>&)>;
std::vector<std::string> settled_order(ProgramProcess& program, const Ready& ready) {
  std::vector<std::string> order, last;
  int same = 0;
  const auto end = std::chrono::steady_clock::now() + kPatience;
  while (std::chrono::steady_clock::now() < end && same < 20) {
    order = program.stacked_titles();
    same = ready(order) && order == last ? same + 1 : 0;
    last = order;
    wxMilliSleep(50);
  }
  return order;
}

TEST_F(UnderWindowManager, TipOfTheDayOpensAboveTheMainWindow) {
  const std::string home = dir() + "/home";
  fs::create_directories(home + "/quillvane");
  {
    qv::IniProfileStore settings(home + "/quillvane/settings.ini");
    settings.write_int(qv::kAppSection, "StartUp", 0);
  }
  ProgramProcess program(home, {}, {"HOME=" + home});
  wxRect r;
  ASSERT_TRUE(program.outer_rect(r)) << "no main window";
  // The windows the start opens have settled once the tip is up and the
  // order has held for a while.
  std::vector<std::string> order, last;
  int same = 0;
  const auto end = std::chrono::steady_clock::now() + kPatience;
  while (std::chrono::steady_clock::now() < end && same < 20) {
    order = program.stacked_titles();
    const bool tip = std::find(order.begin(), order.end(), "Tip of the Day") != order.end();
    same = tip && order == last ? same + 1 : 0;
    last = order;
    wxMilliSleep(50);
  }
  const auto tip = std::find(order.begin(), order.end(), "Tip of the Day");
  ASSERT_NE(tip, order.end()) << "no tip of the day";
  const auto main = std::find_if(order.begin(), order.end(),
                                 [](const std::string& t) { return t.rfind("Quillvane Sorrel", 0) == 0; });
  ASSERT_NE(main, order.end());
  std::string seen;
  for (const std::string& t : order) seen += "[" + t + "] ";
  EXPECT_GT(tip - order.begin(), main - order.begin()) << "bottom to top: " << seen;
  // Above the floating windows too, which come after the main window's
  // first drawing.
  for (const char* floating : {"Clips", "Color", "Size"}) {
    const auto at = std::find(order.begin(), order.end(), floating);
    ASSERT_NE(at, order.end()) << floating << " is not up: " << seen;
    EXPECT_GT(tip - order.begin(), at - order.begin()) << floating << ", bottom to top: " << seen;
  }
}

// The message that names the program's files it could not read at start
// comes first, above every window of the program's; the tip of the day
// opens once it is closed.
TEST_F(UnderWindowManager, TheStartMessageComesBeforeTheTipOfTheDay) {
  const std::string home = dir() + "/home";
  fs::create_directories(home + "/quillvane");
  {
    qv::IniProfileStore settings(home + "/quillvane/settings.ini");
    settings.write_int(qv::kAppSection, "StartUp", 0);
  }
  // A user item list of random bytes, which the start names.
  const std::string data = home + "/Quillvane Equation Editor/Quillvane Sorrel/Quillvane User Data v7";
  fs::create_directories(data);
  std::string bytes;
  for (int i = 0; i < 5000; ++i) bytes += static_cast<char>(128 + (i * 7919 + 13) % 128);
  qvtest::write_all(data + "/UserItemList.qvd", bytes);
  // The home of the test's own, in place of the test's.
  ProgramProcess program(home, {}, {"HOME", "HOME=" + home});
  wxRect r;
  ASSERT_TRUE(program.outer_rect(r)) << "no main window";
  const std::string kTitle = "Quillvane Sorrel v8.32";  // the main window's and the message's
  const Ready message_up = [kTitle](const std::vector<std::string>& order) {
    return std::count(order.begin(), order.end(), kTitle) == 2;
  };
  const Ready tip_up = [](const std::vector<std::string>& order) {
    return std::find(order.begin(), order.end(), "Tip of the Day") != order.end();
  };
  auto seen = [](const std::vector<std::string>& order) {
    std::string out;
    for (const std::string& t : order) out += "[" + t + "] ";
    return out;
  };
  // Settled once the message is up and the order has held for a while.
  std::vector<std::string> order = settled_order(program, message_up);
  ASSERT_TRUE(message_up(order)) << "no message, bottom to top: " << seen(order);
  EXPECT_EQ(order.back(), kTitle) << "bottom to top: " << seen(order);
  EXPECT_FALSE(tip_up(order)) << "bottom to top: " << seen(order);
  for (const char* floating : {"Clips", "Color", "Size"}) {
    const auto at = std::find(order.begin(), order.end(), floating);
    EXPECT_LT(at - order.begin(), static_cast<std::ptrdiff_t>(order.size()) - 1) << floating << ": " << seen(order);
  }
  // Closed with the keyboard, as the user does: the tip follows, on top.
  wxUIActionSimulator sim;
  sim.Char(WXK_RETURN);
  order = settled_order(program, [&](const std::vector<std::string>& o) { return tip_up(o) && !message_up(o); });
  ASSERT_TRUE(tip_up(order)) << "bottom to top: " << seen(order);
  EXPECT_FALSE(message_up(order)) << "bottom to top: " << seen(order);
  EXPECT_EQ(order.back(), "Tip of the Day") << "bottom to top: " << seen(order);
}

}  // namespace
