/*
 * Runs a NoticeBox as a modal dialog, filling the controls from the box and taking the check mark
 * back only on OK.
 */
#include "dialogs/notice.h"

namespace qv::dlg {

void NoticeDialog::build() {
  add(kNoticeMessageId, Kind::Label);
  add(kNoticeDontShowId, Kind::Check, kNoticeDontShowText);
  add(IDOK, Kind::Button, "OK");
  add(IDCANCEL, Kind::Button, "Cancel");
}

bool NoticeDialog::on_init() {
  set_text(kNoticeMessageId, box_.message);
  set_check(kNoticeDontShowId, box_.dont_show);
  set_focus(IDOK);
  return box_.OnInitDialog();
}

void NoticeDialog::OnOK() {
  box_.dont_show = checked(kNoticeDontShowId);
  Dialog::OnOK();
}

int KitNoticeView::run(NoticeBox& box) {
  NoticeDialog dialog(box);
  // Every result but IDOK, whatever it is, reaches the caller as IDCANCEL.
  return dialog.DoModal() == IDOK ? IDOK : IDCANCEL;
}

}  // namespace qv::dlg
