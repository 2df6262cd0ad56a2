/*
 * Shows a notice through one shared view pointer and stores the user's answer under the notice's
 * key.
 */
#include "document/noticebox.h"

#include "platform/appsettings.h"
#include "platform/host.h"
#include "platform/profile.h"

namespace qv {

namespace {
NoticeView* g_view = nullptr;
}

void set_notice_view(NoticeView* view) { g_view = view; }
NoticeView* notice_view() { return g_view; }

}  // namespace qv

void NoticeBox::Notify(const std::string& text, const std::string& key) {
  if (qv::profile().get_int(qv::kAppSection, key, 1) == 0) return;
  message = text;
  qv::NoticeView* view = qv::notice_view();
  // The view must have set dont_show by the time run returns, since it is read next.
  if (!view || view->run(*this) != qv::IDOK) return;
  qv::profile().write_int(qv::kAppSection, key, dont_show ? 0 : 1);
}
