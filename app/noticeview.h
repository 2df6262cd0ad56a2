// The notice box's window: dialog 1569 with the message, the check box
// "Do not show again.", OK and Cancel, laid out in dialog units.
#pragma once

#include "document/noticebox.h"

namespace qvapp {

class WxNoticeView : public qv::NoticeView {
 public:
  int run(NoticeBox& box) override;
};

}  // namespace qvapp
