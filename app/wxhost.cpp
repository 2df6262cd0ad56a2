#include "app/wxhost.h"
#include "document/appcore.h"
#include "platform/codepage.h"

#include <wx/app.h>
#include <wx/msgdlg.h>
#include <wx/thread.h>
#include <wx/utils.h>

#include <algorithm>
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

// A message's text as the box shows it. The box wraps its lines at spaces
// only, so that a word longer than a line (a long file name) made it as
// wide as the word, past the screen's edge: such a word may break after
// each of its slashes, and where a part of it between two is itself longer
// than a line, after every line's worth of characters. The marks are
// zero-width spaces, which show nothing.
std::string breakable_words(const std::string& utf8) {
  constexpr size_t kLineChars = 40;
  constexpr const char* kMark = "\xE2\x80\x8B";
  std::string out;
  out.reserve(utf8.size());
  size_t at = 0;
  while (at < utf8.size()) {
    // A word: up to the next blank.
    const size_t end = std::min(utf8.find_first_of(" \t\r\n", at), utf8.size());
    size_t chars = 0;
    for (size_t i = at; i < end; ++i) chars += (static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80;
    if (chars <= kLineChars) {
      out.append(utf8, at, end - at);
    } else {
      size_t run = 0;
      for (size_t i = at; i < end; ++i) {
        const bool starts_character = (static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80;
        if (starts_character && run == kLineChars) {
          out += kMark;
          run = 0;
        }
        out += utf8[i];
        run += starts_character;
        if (utf8[i] == '/' && i + 1 < end) {
          out += kMark;
          run = 0;
        }
      }
    }
    if (end < utf8.size()) out += utf8[end];
    at = end + 1;
  }
  return out;
}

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
  wxMessageDialog dlg(parent, wxString::FromUTF8(breakable_words(qv::narrow_to_utf8(text))),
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
