// The notice box as the program shows it: a metafile export shows the
// notice about fonts once; ticking "Do not show again." and OK stores the
// key as 0 and the next export shows nothing. A screenshot of the dialog is
// kept in test-artifacts/app.
#include "app_helpers.h"
#include "dialog_helpers.h"

#include "app/app.h"
#include "app/docview.h"
#include "document/doc.h"
#include "document/noticebox.h"
#include "platform/appsettings.h"
#include "platform/profile.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/dialog.h>
#include <wx/stattext.h>

namespace {

using namespace at;

// The open notice dialog, or null.
wxDialog* notice_dialog() {
  for (wxWindow* w : wxTopLevelWindows)
    if (auto* d = dynamic_cast<wxDialog*>(w))
      if (d->IsShown() && d->GetTitle() == qv::kNoticeTitle) return d;
  return nullptr;
}

TEST_F(Skeleton, WmfNoticeShowsOnceAndRemembersDoNotShowAgain) {
  ASSERT_TRUE(theApp().Start({}));
  ASSERT_TRUE(pump_until([] { return active_window() && active_window()->paint_count > 0; }));
  CQuillvaneDoc* doc = active_doc()->core.get();
  const std::string text = "\\INFORMATION{}\\SETTING{}\\CONTENT{\\B{\\C(x+1)}}";
  ASSERT_TRUE(doc->LoadQvfStream(text.data(), text.size()));

  bool seen = false;
  std::string message;
  // Runs inside the dialog's own event loop: ticks the box and presses OK.
  when_dialog_shows([&](qvwx::DialogView& v) {
    if (v.GetTitle() != qv::kNoticeTitle) return;
    seen = true;
    if (auto* t = dynamic_cast<wxStaticText*>(v.root()->existing(qv::kNoticeMessageId)))
      message = std::string(t->GetLabel().utf8_str());
    click(v.root(), qv::kNoticeDontShowId);
    screenshot_window("notice-wmf", &v);
    click(v.root(), qv::IDOK);
  });
  ASSERT_TRUE(doc->ExportMetafile(dir() + "/eq.wmf"));
  EXPECT_TRUE(seen);
  EXPECT_NE(message.find("Quillvane fonts are not installed"), std::string::npos);
  EXPECT_EQ(qv::profile().get_int(qv::kAppSection, "NoticeFontWMF", -1), 0);
  // The next export asks nothing.
  ASSERT_TRUE(doc->ExportMetafile(dir() + "/again.wmf"));
  EXPECT_EQ(notice_dialog(), nullptr);
}

}  // namespace
