/*
 * Shows a notice box's message in a modal dialog built on the stack, and hands the answer and the
 * check box's state back to the caller's box.
 */
#include "app/noticeview.h"

#include "platform/codepage.h"
#include "platform/host.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dialog.h>
#include <wx/stattext.h>

namespace qvapp {

int WxNoticeView::run(NoticeBox& box) {
  wxWindow* parent = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
  wxDialog dlg(parent, qv::kNoticeDialogId, qv::kNoticeTitle);
  // Dialog units scale with the dialog's own font, so the dialog must exist before anything is
  // measured.
  auto du = [&](int x, int y) { return dlg.ConvertDialogToPixels(wxPoint(x, y)); };
  auto ds = [&](int w, int h) { return dlg.ConvertDialogToPixels(wxSize(w, h)); };
  dlg.SetClientSize(ds(qv::kNoticeWidthDu, qv::kNoticeHeightDu));
  new wxStaticText(&dlg, qv::kNoticeMessageId, wxString::FromUTF8(qv::narrow_to_utf8(box.message)), du(7, 7),
                   ds(363, 79));
  auto* check = new wxCheckBox(&dlg, qv::kNoticeDontShowId, qv::kNoticeDontShowText, du(17, 94), ds(138, 11));
  check->SetValue(box.dont_show);
  auto* ok = new wxButton(&dlg, wxID_OK, "OK", du(264, 91), ds(50, 15));
  new wxButton(&dlg, wxID_CANCEL, "Cancel", du(320, 91), ds(50, 15));
  ok->SetDefault();
  dlg.CentreOnParent();
  if (box.OnInitDialog()) ok->SetFocus();
  const int answer = dlg.ShowModal();
  // Any ending but OK, the close box included, counts as Cancel and leaves box.dont_show as it
  // was, even if the check box was changed.
  if (answer != wxID_OK) return qv::IDCANCEL;
  box.dont_show = check->GetValue();
  return qv::IDOK;
}

}  // namespace qvapp
