// The notice box on the kit, played by a scripted user: the key decides
// whether it shows, OK stores the check box, Cancel stores nothing.
#include "dialogs/notice.h"
#include "platform/appsettings.h"
#include "platform/profile.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace qv::dlg;

class Notices : public ::testing::Test {
 protected:
  void SetUp() override {
    qv::set_host(&host);
    qv::set_profile(std::make_unique<qv::MemoryProfileStore>());
    qv::set_notice_view(&view);
    set_modal_runner(&runner);
  }
  void TearDown() override {
    set_modal_runner(nullptr);
    qv::set_notice_view(nullptr);
    qv::set_host(nullptr);
  }
  // Shows the notice once; the script ticks the box or not and ends with
  // OK or Cancel.
  void notify(bool tick, int button) {
    runner.scripts.push_back([tick, button](Dialog& d) {
      EXPECT_EQ(d.text(qv::kNoticeMessageId), "Fonts are drawn as outlines.");
      if (tick) d.user_click(qv::kNoticeDontShowId);
      d.user_click(button);
    });
    NoticeBox box;
    box.Notify("Fonts are drawn as outlines.", "NoticeFontWMF");
  }
  int stored() const { return qv::profile().get_int(qv::kAppSection, "NoticeFontWMF", -1); }

  qv::RecordingHost host;
  KitNoticeView view;
  ScriptedRunner runner;
};

TEST_F(Notices, TheKeyDecidesAndOnlyOkStores) {
  // Never written: shown. Cancel with the box ticked stores nothing.
  notify(true, qv::IDCANCEL);
  EXPECT_EQ(runner.shown.size(), 1u);
  EXPECT_EQ(stored(), -1);
  // OK with the box clear: shown again next time.
  notify(false, qv::IDOK);
  EXPECT_EQ(stored(), 1);
  notify(true, qv::IDOK);
  EXPECT_EQ(runner.shown.size(), 3u);
  EXPECT_EQ(stored(), 0);
  // Switched off for good.
  NoticeBox box;
  box.Notify("again", "NoticeFontWMF");
  EXPECT_EQ(runner.shown.size(), 3u);
}

}  // namespace
