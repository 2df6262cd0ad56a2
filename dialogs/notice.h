// The notice box's dialog on the kit: dialog 1569 with the message, the
// check box "Do not show again.", OK and Cancel. The document asks for
// notices through its NoticeView seam; the program installs KitNoticeView,
// which runs this dialog modally through the kit's runner.
#pragma once

#include "dialogs/kit.h"
#include "document/noticebox.h"

namespace qv::dlg {

class NoticeDialog : public Dialog {
 public:
  explicit NoticeDialog(NoticeBox& box) : Dialog(kNoticeDialogId, kNoticeTitle), box_(box) {}

 protected:
  void build() override;
  bool on_init() override;
  // OK takes the check box into the notice.
  void OnOK() override;

 private:
  NoticeBox& box_;
};

class KitNoticeView : public NoticeView {
 public:
  int run(NoticeBox& box) override;
};

}  // namespace qv::dlg
