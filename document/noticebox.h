// The notice box: an informational notice the user can switch off for
// good. Each notice has a key in the settings section "VEZudiriz"; while
// its value (default 1) is not 0 the notice is shown, and OK writes 0 when
// "Do not show again." is ticked, 1 when it is not. Cancel writes nothing.
//
// This is the dialog without the toolkit: its values, control ids and the
// run of one notice. The window is a NoticeView that the program installs;
// without one (tools, tests that install none) a notice counts as
// cancelled, so nothing is shown and nothing is written.
#pragma once

#include <string>

class NoticeBox;

namespace qv {

// Dialog 1569 and its controls.
enum : int {
  kNoticeDialogId = 1569,
  kNoticeMessageId = 1151,
  kNoticeDontShowId = 1150,
};
constexpr const char* kNoticeTitle = "Quillvane Notice";
constexpr const char* kNoticeDontShowText = "Do not show again.";
// The dialog's size in dialog units.
constexpr int kNoticeWidthDu = 377, kNoticeHeightDu = 114;

// Shows the dialog modally for a notice; returns IDOK or IDCANCEL and
// leaves the check box's state in the box.
class NoticeView {
 public:
  virtual ~NoticeView() = default;
  virtual int run(NoticeBox& box) = 0;
};

// Installs the window of notices (not owned); nullptr removes it.
void set_notice_view(NoticeView* view);
NoticeView* notice_view();

}  // namespace qv

class NoticeBox {
 public:
  NoticeBox() = default;

  // Shows the notice unless the key is 0; after OK stores the key.
  void Notify(const std::string& message, const std::string& key);
  // The dialog's initialisation: the focus goes to the first control.
  bool OnInitDialog() { return true; }

  std::string message;    // control 1151
  bool dont_show = false; // control 1150
};
