#include "app/wxhost.h"
#include "document/appcore.h"
#include "platform/codepage.h"

#include <wx/app.h>
#include <wx/msgdlg.h>
#include <wx/thread.h>
#include <wx/utils.h>

#include <string>
#include <vector>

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

namespace {

int show_box(const std::string& text, const std::string& caption, unsigned style,
             const std::vector<std::string>& labels) {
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
  if (style & qv::MB_DEFBUTTON3) flags |= wxCANCEL_DEFAULT;
  else if (style & qv::MB_DEFBUTTON2) flags |= wxNO_DEFAULT;
  const std::string title = caption.empty() ? std::string(qv::kProductTitle) : caption;
  wxWindow* parent = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
  wxMessageDialog dlg(parent, wxString::FromUTF8(qv::narrow_to_utf8(text)),
                      wxString::FromUTF8(qv::narrow_to_utf8(title)), flags);
  const auto label = [&labels](size_t i) { return wxString::FromUTF8(qv::narrow_to_utf8(labels[i])); };
  if (labels.size() >= 3 && (style & 0xF) == qv::MB_YESNOCANCEL)
    dlg.SetYesNoCancelLabels(label(0), label(1), label(2));
  else if (labels.size() >= 2 && (style & 0xF) == qv::MB_YESNO)
    dlg.SetYesNoLabels(label(0), label(1));
  switch (dlg.ShowModal()) {
    case wxID_YES: return qv::IDYES;
    case wxID_NO: return qv::IDNO;
    case wxID_CANCEL: return qv::IDCANCEL;
    default: return qv::IDOK;
  }
}

// A box asked for on a work thread is shown by the window thread; no one is
// asked there, so a question takes its safe answer.
int ask(const std::string& text, const std::string& caption, unsigned style, const std::vector<std::string>& labels) {
  if (!wxIsMainThread()) {
    if (wxTheApp) wxTheApp->CallAfter([text, caption, style, labels] { show_box(text, caption, style, labels); });
    return (style & 0xF) == qv::MB_OK ? qv::IDOK : qv::IDCANCEL;
  }
  return show_box(text, caption, style, labels);
}

}  // namespace

int WxHost::message_box(const std::string& text, const std::string& caption, unsigned style) {
  return ask(text, caption, style, {});
}

int WxHost::ask_with_labels(const std::string& text, const std::string& caption, unsigned style,
                            const std::vector<std::string>& labels) {
  return ask(text, caption, style, labels);
}

}  // namespace qvapp
