// The tip of the day at a first start, under a window manager: it opens
// above the main window and its floating windows, whose keys and clicks it holds until it is closed,
// so a person who has never seen the program can see it and close it.
#include "app_helpers.h"

#include "platform/appsettings.h"
#include "platform/profile.h"

#include <gtest/gtest.h>
#include <wx/utils.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

namespace {

namespace fs = std::filesystem;
using namespace at;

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

}  // namespace
