#include "app/wxhost.h"
#include "document/appcore.h"
#include "platform/codepage.h"

#include <wx/app.h>
#include <wx/msgdlg.h>
#include <wx/thread.h>
#include <wx/utils.h>

namespace qvapp {

// The toolkit is the window thread's alone: a work thread's beep or message
// is handed to it, and the thread goes on without an answer.
void WxHost::beep() {
  if (!wxIsMainThread()) {
    if (wxTheApp) wxTheApp->CallAfter([] { wxBell(); });
    return;
  }
  wxBell();
}

std::time_t WxHost::now() { return std::time(nullptr); }

int WxHost::message_box(const std::string& text, const std::string& caption, unsigned style) {
  if (!wxIsMainThread()) {
    if (wxTheApp) wxTheApp->CallAfter([this, text, caption, style] { message_box(text, caption, style); });
    // No one is asked: a question takes its safe answer.
    return (style & 0xF) == qv::MB_OK ? qv::IDOK : qv::IDCANCEL;
  }
  long flags = 0;
  switch (style & 0xF) {
    case qv::MB_OKCANCEL: flags |= wxOK | wxCANCEL; break;
    case qv::MB_YESNOCANCEL: flags |= wxYES_NO | wxCANCEL; break;
    case qv::MB_YESNO: flags |= wxYES_NO; break;
    default: flags |= wxOK; break;
  }
  switch (style & 0xF0) {
    case qv::MB_ICONERROR: flags |= wxICON_ERROR; break;
    case qv::MB_ICONQUESTION: flags |= wxICON_QUESTION; break;
    case qv::MB_ICONWARNING: flags |= wxICON_WARNING; break;
    case qv::MB_ICONINFORMATION: flags |= wxICON_INFORMATION; break;
    default: break;
  }
  const std::string title = caption.empty() ? std::string(qv::kProductTitle) : caption;
  wxWindow* parent = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
  wxMessageDialog dlg(parent, wxString::FromUTF8(qv::narrow_to_utf8(text)),
                      wxString::FromUTF8(qv::narrow_to_utf8(title)), flags);
  switch (dlg.ShowModal()) {
    case wxID_YES: return qv::IDYES;
    case wxID_NO: return qv::IDNO;
    case wxID_CANCEL: return qv::IDCANCEL;
    default: return qv::IDOK;
  }
}

}  // namespace qvapp
